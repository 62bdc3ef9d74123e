"""The parse result: the record's members as attributes, its arrays as NumPy
arrays over the memory the engine wrote."""

import collections
import ctypes

import numpy as np

import json

from . import _layout as L
from ._kinds import object_kinds
from ._text import decode

__all__ = ["Beatmap", "SliderPath"]


SliderPath = collections.namedtuple("SliderPath", ["points", "segments"])
SliderPath.__doc__ = """A slider's own control points (``path_points`` rows) and typed
segments (``path_segments`` rows; their ``first_point`` counts from the slider's
first point)."""

ELEMENT_TEXT = L.ELEMENT_TEXT

_TEXT_MEMBERS = {name: c_name for c_name, name, ctype in L.SCALARS if ctype is L.StrView}
_ARRAY_MEMBERS = {name: (c_name, L.DTYPES[name]) for c_name, name, _ in L.ARRAYS}


class Beatmap:
    """One parsed file: what :func:`zembra.parse` returns.

    Every scalar member of the engine's record is a read-only attribute
    (``format_version``, ``title``, ``circle_size``, ``approach_rate``, ...; the
    names are :attr:`SCALAR_NAMES`), as do the four line counters
    (``fast_object_lines``, ``general_object_lines``, ``rejected_lines``,
    ``skipped_event_lines``). Numbers are ``int`` or ``float``; text members
    are ``str`` (see :mod:`zembra` for how bytes that are not UTF-8 read), or
    ``None`` when the file did not set them; :meth:`raw` gives their bytes.

    The eight arrays (:attr:`ARRAY_NAMES`: ``hit_objects``, ``sliders``,
    ``path_points``, ``path_segments``, ``timing_points``, ``breaks``,
    ``combo_colours``, ``velocity_presets``) are read-only NumPy arrays over
    the memory the engine wrote, with structured dtypes laid out as the C
    records (:data:`zembra.DTYPES`), trimmed to the elements written. A text
    field of an element is two fields, ``NAME_data`` (its address, 0 for
    none) and ``NAME_size``; read it with :meth:`hit_sample`,
    :meth:`edge_sounds`, :meth:`edge_sets`, or in bulk with
    :meth:`text_offsets`, which gives byte offsets into :attr:`input`.

    ``input`` is the parsed bytes (a read-only ``memoryview``), ``path`` the
    file's path (or ``None``), ``library`` the path of the engine library that
    served the parse and ``engine_variant`` which one it was (``"avx2"`` or
    ``"baseline"``).

    >>> import zembra
    >>> m = zembra.parse(b"[Metadata]\\nTitle:Intro\\n"
    ...                  b"[HitObjects]\\n256,192,1000,1,0\\n")
    >>> m.title, m.format_version, len(m.hit_objects)
    ('Intro', 14, 1)
    >>> float(m.hit_objects["time"][0])
    1000.0
    """

    SCALAR_NAMES = tuple(name for _, name, _ in L.SCALARS if name is not None) + tuple(
        name for _, name in L.COUNTERS)
    ARRAY_NAMES = tuple(name for _, name, _ in L.ARRAYS)

    __slots__ = ("_record", "_block", "_address", "_input", "_base", "_mask", "_path", "_engine", "_cache", "_owner",
                 "_header")

    def __init__(self):
        raise TypeError("Beatmap objects come from zembra.parse()")

    @classmethod
    def _new(cls, record, block, address, data, base, mask, path, engine, owner=None):
        # ``block`` holds the arrays (``address`` is where it starts), ``data``
        # the input (bytes, or a uint8 array over the helper's copy; ``base``
        # is its address), ``engine`` the Engine that parsed it, ``owner``
        # whatever frees the memory the record is in.
        self = object.__new__(cls)
        self._owner = owner
        self._record = record
        self._block = block
        self._address = address
        self._input = data
        self._base = base
        self._mask = mask
        self._path = path
        self._engine = engine
        self._cache = {}
        self._header = None
        return self

    def __repr__(self):
        where = f" {self.path!r}" if self.path is not None else ""
        return (f"<zembra.Beatmap{where}: {self.title!r} [{self.version!r}], "
                f"{len(self.hit_objects)} hit objects>")

    def __reduce__(self):
        # A result pickles as its input and sections and parses again on the
        # other side (the arrays point into the input, so they cannot travel
        # on their own), with the engine asked for here: the default one (None)
        # is chosen there by that processor.
        return (_parse_again, (self._engine, bytes(self._data()), self._mask, self._path))

    @property
    def path(self):
        """The path of the parsed file, or ``None`` for bytes."""
        return self._path

    @property
    def library(self):
        """The path of the engine library that served the parse."""
        return self._engine.library

    @property
    def engine_variant(self):
        """Which engine library served the parse: ``"avx2"``, or
        ``"baseline"`` (the one for processors without AVX2). Both give the
        same results."""
        return self._engine.variant

    def _data(self):
        # The input: bytes, or (parsed from a file by the helper) a view of
        # the helper's copy, made when first needed.
        if self._input is None:
            view = self._engine._result_input(self._owner.pointer)
            self._base = view.data or 0
            self._input = _foreign(self._base, view.size, self._owner)
        return self._input

    @property
    def input(self):
        """The bytes that were parsed, as a read-only ``memoryview`` (text
        fields point into them)."""
        return memoryview(self._data()).toreadonly()

    @property
    def has_format_header(self):
        """Whether the input carries the format's header line (the host
        helper's rule): what tells a beatmap from any other file, since any
        bytes parse."""
        if self._header is None:
            if self._block is None:  # the helper's result knows
                self._header = bool(self._engine._result_has_header(self._owner.pointer))
            else:
                data = self._data()
                self._header = bool(self._engine._has_header(self._base if len(data) else None, len(data)))
        return self._header

    @property
    def sections(self):
        """The section mask the parse was given."""
        return self._mask

    # ---- text --------------------------------------------------------------

    def _view_bytes(self, data, size):
        if data == 0:
            return None
        input = self._data()
        start = data - self._base
        return bytes(input[start:start + size])

    def raw(self, name):
        """The bytes of the text member ``name`` (``"title"``, ...), or ``None``.

        >>> import zembra
        >>> zembra.parse(b"[Metadata]\\nTitle:Caf\\xe9\\n").raw("title")
        b'Caf\\xe9'
        """
        c_name = _TEXT_MEMBERS.get(name)
        if c_name is None:
            raise ValueError(f"{name!r} is not a text member; those are {', '.join(_TEXT_MEMBERS)}")
        view = getattr(self._record, c_name)
        return self._view_bytes(view.data or 0, view.size)

    def _element_text(self, field, i, raw):
        array = getattr(self, ELEMENT_TEXT[field])
        element = array[i]
        data = self._view_bytes(int(element[field + "_data"]), int(element[field + "_size"]))
        return data if raw or data is None else decode(data)

    def hit_sample(self, i, raw=False):
        """The hit sample text of hit object ``i`` (``str``, bytes with
        ``raw=True``, or ``None`` when the line has none)."""
        return self._element_text("hit_sample", i, raw)

    def edge_sounds(self, i, raw=False):
        """The edge sounds text of slider ``i`` (see :meth:`hit_sample`)."""
        return self._element_text("edge_sounds", i, raw)

    def edge_sets(self, i, raw=False):
        """The edge sets text of slider ``i`` (see :meth:`hit_sample`)."""
        return self._element_text("edge_sets", i, raw)

    def text_offsets(self, field):
        """Byte offsets into :attr:`input` of a text field of every element
        (``"hit_sample"``, ``"edge_sounds"`` or ``"edge_sets"``), as ``int64``,
        -1 where the element has none; the lengths are the array's
        ``FIELD_size`` field.

        >>> import zembra
        >>> m = zembra.parse(b"[HitObjects]\\n1,2,3,1,0,0:0:0:0:\\n")
        >>> start = int(m.text_offsets("hit_sample")[0])
        >>> bytes(m.input[start:start + int(m.hit_objects["hit_sample_size"][0])])
        b'0:0:0:0:'
        """
        if field not in ELEMENT_TEXT:
            raise ValueError(f"unknown text field {field!r}; the fields are {', '.join(ELEMENT_TEXT)}")
        data = getattr(self, ELEMENT_TEXT[field])[field + "_data"]
        self._data()
        offsets = data.astype(np.int64) - np.int64(self._base)
        offsets[data == 0] = -1
        return offsets

    def texts(self, field):
        """A text field of every element as a NumPy object array of ``str``
        (``None`` where absent): one Python object per element, for when
        strings are what is wanted."""
        array = getattr(self, ELEMENT_TEXT[field])
        out = np.empty(len(array), dtype=object)
        sizes = array[field + "_size"].tolist()
        data = self._data()
        for i, (start, size) in enumerate(zip(self.text_offsets(field).tolist(), sizes)):
            out[i] = None if start < 0 else decode(bytes(data[start:start + size]))
        return out

    # ---- arrays ------------------------------------------------------------

    def _array(self, name):
        array = self._cache.get(name)
        if array is None:
            c_name, dtype = _ARRAY_MEMBERS[name]
            out = getattr(self._record, c_name)
            if self._block is None:  # the helper's memory
                array = _foreign(out.items or 0, out.count * dtype.itemsize, self._owner).view(dtype)
            else:
                offset = (out.items or 0) - self._address
                array = np.ndarray((out.count,), dtype=dtype, buffer=self._block, offset=offset)
            array.flags.writeable = False
            self._cache[name] = array
        return array

    @property
    def kinds(self):
        """The kind of every hit object as an ``int8`` code
        (:class:`ObjectKind`: 0 circle, 1 slider, 2 spinner, 3 hold)."""
        kinds = self._cache.get("kinds")
        if kinds is None:
            kinds = object_kinds(self.hit_objects["type"])
            kinds.flags.writeable = False
            self._cache["kinds"] = kinds
        return kinds

    def slider_points(self, i):
        """The control points and typed segments of slider ``i`` (an index
        into ``sliders``, as a hit object's ``slider_index`` is).

        >>> import zembra
        >>> m = zembra.parse(b"[HitObjects]\\n0,0,10,2,0,B|10:20|30:40,1,100\\n")
        >>> m.slider_points(0).points.tolist()
        [(10.0, 20.0), (30.0, 40.0)]
        """
        sliders = self.sliders
        slider = sliders[i]  # IndexError past the end, as for any array
        first, count = int(slider["first_point"]), int(slider["point_count"])
        first_segment, segments = int(slider["first_segment"]), int(slider["segment_count"])
        return SliderPath(self.path_points[first:first + count],
                          self.path_segments[first_segment:first_segment + segments])

    # ---- pandas and JSON ---------------------------------------------------

    def frames(self):
        """The eight tables as pandas DataFrames, by array name: a mapping
        that builds a table when it is first asked for and keeps it (see
        :mod:`zembra` for the columns; a slider's ``end_time`` is NaN)."""
        from . import _frames  # pandas, imported on first use
        return _frames.frames(self)

    def frame(self, table, columns=None):
        """One table (``"hit_objects"``, ...) as a pandas DataFrame, with the
        ``columns`` asked for (default: the table's default columns; the
        text columns, such as ``hit_sample``, are asked for by name)."""
        from . import _frames  # pandas, imported on first use
        return _frames.result_frame(self, table, columns)

    def to_dict(self):
        """The whole result as ``zembra-dump FILE`` prints it as JSON, value for
        value: the host helper writes it (``zembra_write_json``, the one
        definition of the JSON form) and ``json`` reads it back. The C member
        names are the keys, NaN and the infinities the strings ``"NaN"``,
        ``"Infinity"`` and ``"-Infinity"``, ``None`` a text member the file
        did not set; text that is not valid UTF-8 reads as :mod:`zembra`
        says (one U+FFFD per maximal invalid subsequence)."""
        return json.loads(self.to_json())

    def to_json(self, one_line=False):
        """The JSON ``zembra-dump FILE`` prints (``one_line=True``: the one-line
        form of its JSON Lines, without the ``path`` member), as ``str``."""
        self._data()  # the text views point into the input: keep it at hand
        out, size = ctypes.c_void_p(), ctypes.c_uint64()
        message = ctypes.create_string_buffer(1024)
        status = self._engine._write_json(ctypes.addressof(self._record), int(self.has_format_header), None, 0,
                                          1 if one_line else 0, ctypes.byref(out), ctypes.byref(size), message,
                                          len(message))
        if status != 0:
            raise MemoryError(message.value.decode(errors="replace") or "cannot write the JSON")
        try:
            return ctypes.string_at(out.value, size.value).decode()
        finally:
            self._engine._free(out)


def _scalar_property(c_name, name, ctype):
    if ctype is L.StrView:
        def get(self):
            cached = self._cache.get(name, _MISSING)
            if cached is _MISSING:
                view = getattr(self._record, c_name)
                raw = self._view_bytes(view.data or 0, view.size)
                cached = None if raw is None else decode(raw)
                self._cache[name] = cached
            return cached
        doc = f"``{c_name}`` as ``str``, or ``None`` when the file does not set it."
    else:
        def get(self):
            return getattr(self._record, c_name)
        doc = f"``{c_name}``."
    return property(get, doc=doc)


def _array_property(name, c_name):
    def get(self):
        return self._array(name)
    return property(get, doc=f"``{c_name}``: a read-only array of dtype ``zembra.DTYPES[{name!r}]``.")


_MISSING = object()
for _c_name, _name, _ctype in L.SCALARS:
    if _name is not None:
        setattr(Beatmap, _name, _scalar_property(_c_name, _name, _ctype))
for _c_name, _name in L.COUNTERS:
    setattr(Beatmap, _name, _scalar_property(_c_name, _name, ctypes.c_uint32))
for _c_name, _name, _ in L.ARRAYS:
    setattr(Beatmap, _name, _array_property(_name, _c_name))
del _c_name, _name, _ctype




def _parse_again(engine, data, mask, path):
    return engine._parse_bytes(data, mask, path)


class _Foreign:
    # Memory NumPy may view through the array interface; the view keeps this
    # object, and so the owner, alive.
    __slots__ = ("__array_interface__", "_owner")

    def __init__(self, address, size, owner):
        self.__array_interface__ = {"data": (address, True), "shape": (size,), "typestr": "|u1", "version": 3}
        self._owner = owner


def _foreign(address, size, owner):
    """A read-only uint8 array over ``size`` bytes at ``address``."""
    if size == 0 or address == 0:
        return np.empty(0, np.uint8)
    return np.asarray(_Foreign(address, size, owner))
