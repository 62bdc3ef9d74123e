"""The examples in the package's docstrings run and print what they show."""

import doctest
import importlib

import pytest

MODULES = ["zembra", "zembra._result", "zembra._frames", "zembra._readers", "zembra._kinds", "zembra._sections", "zembra.dask"]


@pytest.mark.parametrize("name", MODULES)
def test_docstring_examples(name):
    if name == "zembra.dask":
        pytest.importorskip("dask.dataframe")
    module = importlib.import_module(name)
    failed, attempted = doctest.testmod(module, optionflags=doctest.NORMALIZE_WHITESPACE)
    assert attempted > 0 and failed == 0
