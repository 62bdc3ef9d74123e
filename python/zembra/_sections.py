"""Section names and masks. The names come from the host helper
(``zembra_section_name``), which takes them from the engine's own table, so
this package keeps no list of its own; a section's bit in a mask is
``1 << id``."""

import threading

from . import _library

__all__ = ["section_names", "section_mask", "all_sections"]

_names = None
_lock = threading.Lock()
_masks = {}


def section_names():
    """The section names by id order (General, ..., HitObjects, Unknown), as
    the helper spells them; loads the helper on first use."""
    global _names
    if _names is None:
        with _lock:
            if _names is None:
                lib = _library.find_helper().held
                names, section = [], 1
                while True:
                    name = lib.zembra_section_name(section)
                    if name is None:
                        break
                    names.append(name.decode())
                    section += 1
                _names = tuple(names)
    return _names


def _bits():
    bits = _masks.get(None)
    if bits is None:
        bits = {name: 1 << (i + 1) for i, name in enumerate(section_names())}
        bits["all"] = sum(bits.values())
        _masks[None] = bits
    return bits


def section_mask(sections):
    """The section mask for ``sections``: ``"all"``, one name, a
    comma-separated string of names, or an iterable of names.

    >>> section_mask("HitObjects") == 1 << 8
    True
    """
    if isinstance(sections, str):
        mask = _masks.get(sections)
        if mask is not None:
            return mask
        names = sections.split(",")
    elif isinstance(sections, (bytes, bytearray)) or sections is None:
        raise TypeError(f"sections must be a name, an iterable of names or 'all', not {type(sections).__name__}")
    else:
        try:
            names = list(sections)
        except TypeError:
            raise TypeError("sections must be a name, an iterable of names or 'all', "
                            f"not {type(sections).__name__}") from None
    bits = _bits()
    mask = 0
    for name in names:
        if not isinstance(name, str):
            raise TypeError(f"a section name must be a str, not {type(name).__name__}")
        name = name.strip()
        if name in bits:
            mask |= bits[name]
        elif name:
            raise ValueError(f"unknown section name {name!r}; the names are {', '.join(section_names())} "
                             "and 'all'")
    if isinstance(sections, str) and len(_masks) < 256:
        _masks[sections] = mask
    return mask


def all_sections():
    return _bits()["all"]
