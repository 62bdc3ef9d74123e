"""Which files a many-file read takes: the same walk for the readers, the
Dask readers and ``python -m zembra``."""

import fnmatch
import glob
import os
import stat

__all__ = ["list_files"]


def _patterns(name):
    if name is None:
        return None
    try:
        patterns = [name] if isinstance(name, str) else list(name)
    except TypeError:
        patterns = [name]
    if not all(isinstance(p, str) for p in patterns):
        raise TypeError("name must be a glob pattern (str) or a list of them")
    return patterns


def _walk(directory, patterns, out):
    # Regular files below ``directory`` (a link to one counts; a link to a
    # directory is not followed, so no loop is walked), sorted by name
    # within each directory as zembra-dump sorts them. An entry that cannot
    # be looked at (a link loop, a directory that cannot be listed) is one
    # error entry, and the walk goes on.
    try:
        with os.scandir(directory) as it:
            entries = sorted(it, key=lambda e: os.fsencode(e.name))
    except OSError as error:
        out.append((directory, f"cannot list {directory}: {error.strerror or error}"))
        return
    for e in entries:
        try:
            if e.is_dir(follow_symlinks=False):
                _walk(e.path, patterns, out)
                continue
            regular = stat.S_ISREG(e.stat().st_mode)
        except OSError as error:
            out.append((e.path, f"cannot read {e.path}: {error.strerror or error}"))
            continue
        if regular and (patterns is None or any(fnmatch.fnmatchcase(e.name, p) for p in patterns)):
            out.append((e.path, None))


def list_files(paths, name=None):
    """The files the readers read, as (path, error or None) in order: a path
    as given (named files always count), a directory's regular files
    (sorted, keeping those whose name matches a ``name`` glob when given), a
    glob pattern's regular files (sorted)."""
    if isinstance(paths, (str, bytes, os.PathLike)):
        items = [paths]
    else:
        try:
            items = list(paths)
        except TypeError:
            raise TypeError(f"paths must be a path, a glob pattern or an iterable of paths, "
                            f"not {type(paths).__name__}") from None
    patterns = _patterns(name)
    out = []
    for item in items:
        if not isinstance(item, (str, bytes, os.PathLike)):
            raise TypeError(f"a path must be str or os.PathLike, not {type(item).__name__}")
        item = os.fsdecode(os.fspath(item))
        if os.path.isdir(item):
            _walk(item, patterns, out)
        elif glob.has_magic(item) and not os.path.lexists(item):
            matches = sorted(p for p in glob.glob(item, recursive=True) if _regular(p))
            out.extend((p, None) for p in matches)
            if not matches:
                out.append((item, f"no file matches {item}"))
        else:
            out.append((item, None))
    return out


def _regular(path):
    try:
        return stat.S_ISREG(os.stat(path).st_mode)
    except OSError:
        return False
