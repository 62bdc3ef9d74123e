"""How the bytes of a text field become a ``str``: the standard lossy UTF-8
decoding. Valid sequences become their characters, and each maximal invalid
subsequence becomes one U+FFFD (as browsers, .NET and Rust's lossy
conversion do it; Python's ``"replace"`` handler follows the same rule).
Decoding never raises; the exact bytes stay at hand (``Beatmap.raw``,
``raw=True``)."""

__all__ = []  # internal module


def decode(raw):
    return raw.decode("utf-8", "replace")
