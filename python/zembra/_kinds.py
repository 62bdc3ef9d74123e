"""Hit-object kinds: the codes ``Beatmap.kinds`` gives and their names."""

import enum

import numpy as np

__all__ = ["ObjectKind", "KIND_NAMES", "object_kinds"]


class ObjectKind(enum.IntEnum):
    """The kind of a hit object, as ``Beatmap.kinds`` codes it."""

    CIRCLE = 0
    SLIDER = 1
    SPINNER = 2
    HOLD = 3


ObjectKind.__module__ = "zembra"

KIND_NAMES = tuple(kind.name.lower() for kind in ObjectKind)

# The type bit of each kind, in the order the engine tests them: the first
# bit set decides.
_KIND_BITS = ((1, ObjectKind.CIRCLE), (2, ObjectKind.SLIDER), (8, ObjectKind.SPINNER), (128, ObjectKind.HOLD))


def _kind_of(t):
    for bit, kind in _KIND_BITS:
        if t & bit:
            return kind
    return -1


# The kind depends on the low eight bits only.
KINDS_OF_LOW_BYTE = np.array([_kind_of(t) for t in range(256)], np.int8)


def object_kinds(types):
    """Kind codes (:class:`ObjectKind`, as ``int8``) of hit-object ``Type``
    values: the first of circle (bit 0), slider (bit 1), spinner (bit 3) and
    hold (bit 7) whose bit is set, as the engine decides it; -1 for none
    (a type the engine never stores).

    >>> object_kinds([1, 2, 12, 128, 3, 16]).tolist()
    [0, 1, 2, 3, 0, -1]
    """
    return np.take(KINDS_OF_LOW_BYTE, np.asarray(types) & 0xFF)
