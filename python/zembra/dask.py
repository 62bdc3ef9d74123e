"""Dask readers: every table of whole archives as ``dask.dataframe`` objects.

The files are listed once, when the frame is made (as the local readers list
them: :func:`zembra.read_table`), and grouped in order into partitions of
about ``partition_size`` bytes of input. The list travels once, as one piece
of the graph that every partition's task names: a task itself is a few
hundred bytes whatever the number of files. The ``file`` column is the
file's id (its place in the list, ``int32``, the same as the local readers
give), and ``with_files=True`` adds the files frame (path, size, header,
error), read by the same tasks. The meta (columns and dtypes) is known
without reading anything. The tasks call functions of this package, so they
pickle by name and run on ``dask.distributed`` workers in other processes
(each worker loads the engine library once).

>>> import zembra.dask, pathlib, tempfile
>>> d = pathlib.Path(tempfile.mkdtemp())
>>> for i in range(3):
...     _ = (d / f"m{i}.txt").write_bytes(b"[HitObjects]\\n1,2,100,1,0\\n5,6,300,2,0,L|9:9,1,50\\n")
>>> ddf = zembra.dask.read_hit_objects(str(d / "*.txt"), partition_size=100)
>>> ddf.npartitions
2
>>> ddf.groupby("kind").time.mean().compute().to_dict()
{'circle': 100.0, 'slider': 300.0, 'spinner': nan, 'hold': nan}
"""

import hashlib
import operator
import os

from dask.dataframe.core import new_dd_object
from dask.highlevelgraph import HighLevelGraph
from dask.utils import parse_bytes

from . import _frames, _readers

__all__ = ["read_table", "read_hit_objects", "read_metadata"]

#: Input bytes per partition, by default: a partition's frame then holds
#: some hundred thousand rows, and an archive of a few thousand small files
#: still makes partitions enough for every worker.
PARTITION_SIZE = 8 << 20


class _Files:
    """The listed files, as one value of the graph (a plain list there would
    be searched for keys and tasks)."""

    __slots__ = ("entries",)

    def __init__(self, entries):
        self.entries = entries

    def __getstate__(self):
        return self.entries

    def __setstate__(self, entries):
        self.entries = entries


def _read_partition(files, start, stop, request):
    frame, metadata, listing, _ = _readers.read_part(files.entries[start:stop], start, request)
    if request.on_error == "skip":
        _readers.warn_skipped(listing)
    return frame, metadata, listing


def _sizes(entries):
    sizes = []
    for path, error in entries:
        try:
            sizes.append(0 if error is not None else os.stat(path).st_size)
        except OSError:
            sizes.append(0)
    return sizes


def _groups(sizes, partition_size):
    """(start, stop) of runs of files of about ``partition_size`` bytes; one
    empty run for no files, so that the frame has a partition to compute."""
    groups, start, total = [], 0, 0
    for i, size in enumerate(sizes):
        if i > start and total + size > partition_size:
            groups.append((start, i))
            start, total = i, 0
        total += size
    groups.append((start, len(sizes)))
    return groups


def _collections(paths, request, partition_size, name, metas):
    if isinstance(partition_size, str):
        partition_size = parse_bytes(partition_size)
    if isinstance(partition_size, bool) or not isinstance(partition_size, int) or partition_size < 1:
        raise ValueError(f"partition_size must be a positive number of bytes, not {partition_size!r}")
    entries = _readers.list_files(paths, name)
    groups = _groups(_sizes(entries), partition_size)
    # The name of the graph: a digest of what it reads (dask's own tokenize
    # takes seconds over a hundred thousand entries).
    digest = hashlib.sha1(repr((request.__reduce__()[1], partition_size)).encode())
    for path, error in entries:
        digest.update(os.fsencode(path) + b"\0" + (error or "").encode(errors="surrogateescape") + b"\0")
    token = digest.hexdigest()
    files_key = "zembra-file-list-" + token
    read = "zembra-read-" + token
    layers = {files_key: {files_key: _Files(entries)},
              read: {(read, i): (_read_partition, files_key, start, stop, request)
                     for i, (start, stop) in enumerate(groups)}}
    dependencies = {files_key: set(), read: {files_key}}
    out = []
    for label, part, meta in metas:
        out_name = f"zembra-{label}-{token}"
        layers[out_name] = {(out_name, i): (operator.getitem, (read, i), part) for i in range(len(groups))}
        dependencies[out_name] = {read}
        graph = HighLevelGraph(dict(layers), dict(dependencies))
        out.append(new_dd_object(graph, out_name, meta, (None,) * (len(groups) + 1)))
    return out


def _options_request(table, columns, metadata, threads, require_header, on_error, library):
    if threads is not None:
        _readers._Pool(threads)  # checks the value
    return _readers.Request(table, columns, metadata, bool(require_header), _readers.check_on_error(on_error),
                            library, threads or 1)


def read_table(paths, table, columns=None, *, partition_size=PARTITION_SIZE, threads=1, name=None,
               require_header=False, on_error="skip", with_files=False, library=None):
    """:func:`zembra.read_table` as a ``dask.dataframe.DataFrame``: the same
    columns, dtypes and file ids, one partition per ``partition_size`` bytes
    of input (an int or a string such as ``"64MB"``), read with ``threads``
    threads per task. With ``with_files=True`` also the files frame, as a
    Dask frame made by the same tasks. ``on_error="skip"`` warns on the
    worker: the files frame is where errors are seen."""
    columns = _frames.check_columns(table, columns)
    request = _options_request(table, columns, False, threads, require_header, on_error, library)
    metas = [(table, 0, _frames.empty_frame(table, columns))]
    if with_files:
        metas.append(("files", 2, _readers.empty_files()))
    out = _collections(paths, request, partition_size, name, metas)
    return tuple(out) if with_files else out[0]


def read_hit_objects(paths, columns=None, *, partition_size=PARTITION_SIZE, threads=1, name=None,
                     require_header=False, on_error="skip", with_files=False, library=None):
    """:func:`read_table` of ``"hit_objects"`` (the columns of
    :func:`zembra.read_hit_objects`)."""
    return read_table(paths, "hit_objects", columns, partition_size=partition_size, threads=threads, name=name,
                      require_header=require_header, on_error=on_error, with_files=with_files, library=library)


def read_metadata(paths, *, partition_size=PARTITION_SIZE, threads=1, name=None, require_header=False,
                  on_error="skip", with_files=False, library=None):
    """The per-file table of :func:`zembra.read_metadata` as a
    ``dask.dataframe.DataFrame`` (see :func:`read_table`)."""
    request = _options_request(None, [], True, threads, require_header, on_error, library)
    metas = [("metadata", 1, _readers.empty_metadata())]
    if with_files:
        metas.append(("files", 2, _readers.empty_files()))
    out = _collections(paths, request, partition_size, name, metas)
    return tuple(out) if with_files else out[0]
