"""Comparison of a result with what zembra-dump prints."""

import json
import subprocess


def dump_json(tool, path, *options):
    out = subprocess.run([str(tool), *options, str(path)], check=True, capture_output=True).stdout
    return json.loads(out)


def assert_same_json(ours, theirs, where="$"):
    """Value for value, and type for type where JSON can tell: a JSON
    integer stands for an integer member or for a double that is whole, so
    ours may be a float there; a JSON string, list or object must be one on
    our side too; bools never stand in for numbers."""
    if isinstance(theirs, dict):
        assert isinstance(ours, dict), where
        assert list(ours) == list(theirs), f"{where}: keys {list(ours)} != {list(theirs)}"
        for key in theirs:
            assert_same_json(ours[key], theirs[key], f"{where}.{key}")
    elif isinstance(theirs, list):
        assert isinstance(ours, list), where
        assert len(ours) == len(theirs), f"{where}: {len(ours)} elements, the tool has {len(theirs)}"
        for i, (a, b) in enumerate(zip(ours, theirs)):
            assert_same_json(a, b, f"{where}[{i}]")
    elif isinstance(theirs, bool):
        assert type(ours) is bool and ours == theirs, f"{where}: {ours!r} != {theirs!r}"
    elif isinstance(theirs, int):
        assert type(ours) in (int, float) and ours == theirs, f"{where}: {ours!r} != {theirs!r}"
    elif isinstance(theirs, float):
        assert type(ours) is float and ours == theirs, f"{where}: {ours!r} != {theirs!r}"
    else:
        assert type(ours) is type(theirs) and ours == theirs, f"{where}: {ours!r} != {theirs!r}"
