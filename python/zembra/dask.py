"""Dask readers: the hit objects and metadata of whole archives as
``dask.dataframe`` objects.

Each partition is a group of files parsed by one task; the meta (columns and
dtypes, and the ``file`` categories, which are the paths) is known before
any file is read, as ``dask.dataframe.read_csv`` knows it with
``include_path_column``. The tasks call functions of this module, so they
pickle by name and run on ``dask.distributed`` workers in other processes
(each worker loads the engine library once).

>>> import zembra.dask, pathlib, tempfile
>>> d = pathlib.Path(tempfile.mkdtemp())
>>> for i in range(3):
...     _ = (d / f"m{i}.txt").write_bytes(b"[HitObjects]\\n1,2,100,1,0\\n5,6,300,2,0,L|9:9,1,50\\n")
>>> ddf = zembra.dask.read_hit_objects(str(d / "*.txt"), files_per_partition=2)
>>> ddf.npartitions
2
>>> ddf.groupby("kind").time.mean().compute().to_dict()
{'circle': 100.0, 'slider': 300.0, 'spinner': nan, 'hold': nan}
"""

import dask.dataframe as dd

from . import _tables

__all__ = ["read_hit_objects", "read_metadata"]


def _groups(paths, files_per_partition):
    if isinstance(files_per_partition, bool) or not isinstance(files_per_partition, int) or files_per_partition < 1:
        raise ValueError(f"files_per_partition must be a positive int, not {files_per_partition!r}")
    paths = _tables.expand_paths(paths)
    if not paths:
        raise FileNotFoundError("no files to read")
    return paths, [paths[i:i + files_per_partition] for i in range(0, len(paths), files_per_partition)]


def _hit_objects_partition(paths, columns, categories, library, threads):
    with _tables._Pool(threads) as pool, _tables._Scratch() as scratch:
        _, rows = _tables._read_files(pool, scratch, paths, library, columns)
        return _tables._hit_object_frame(paths, rows, columns, categories, pool)


def _metadata_partition(paths, categories, library, threads):
    with _tables._Pool(threads) as pool:
        _, rows = _tables._read_files(pool, None, paths, library, metadata=True)
    return _tables._metadata_frame(paths, rows, categories)


def read_hit_objects(paths, columns=None, *, files_per_partition=16, threads=1, library=None):
    """The hit objects of many files as a ``dask.dataframe.DataFrame``: the
    columns of :func:`zembra.read_hit_objects` (same ``columns``), one
    partition per ``files_per_partition`` files, read with ``threads``
    threads per task.

    ``paths`` is a glob pattern, a directory, a path or an iterable of them.
    """
    paths, groups = _groups(paths, files_per_partition)
    columns = _tables._check_columns(columns)
    meta = _tables._hit_object_frame([], [], columns, paths)
    return dd.from_map(_hit_objects_partition, groups, args=(columns, paths, library, threads), meta=meta,
                       label="zembra-read-hit-objects", enforce_metadata=False)


def read_metadata(paths, *, files_per_partition=64, threads=1, library=None):
    """The per-file table of :func:`zembra.read_metadata` as a
    ``dask.dataframe.DataFrame``, one partition per ``files_per_partition``
    files."""
    paths, groups = _groups(paths, files_per_partition)
    meta = _tables._metadata_frame([], [], paths)
    return dd.from_map(_metadata_partition, groups, args=(paths, library, threads), meta=meta,
                       label="zembra-read-metadata", enforce_metadata=False)
