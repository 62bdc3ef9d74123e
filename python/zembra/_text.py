"""How the bytes of a text field become a ``str``.

Valid UTF-8 sequences become their characters; every byte that does not
belong to one becomes the character of the same number (U+0080 to U+00FF),
one character per byte. Decoding never raises, and it is the rule by which
``zembra-dump`` writes JSON (there such a byte is written as ``\\u00XX``), so
``to_dict()`` equals the tool's JSON. The bytes themselves are always
available (``raw=True``, ``Beatmap.raw``).
"""

import codecs

__all__ = []  # internal module

ERRORS = "zembra-bytes-as-code-points"


def _byte_as_code_point(error):
    if not isinstance(error, UnicodeDecodeError):
        raise error
    # Resume right after the first offending byte, as the tool's writer does:
    # a broken sequence costs one character per byte, never more.
    return chr(error.object[error.start]), error.start + 1


codecs.register_error(ERRORS, _byte_as_code_point)


def decode(raw):
    return raw.decode("utf-8", ERRORS)
