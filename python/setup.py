"""The metadata is in pyproject.toml; this adds one generated module.

An install from a checkout (pip install ./python) writes zembra/_source_tree.py
into the built package, naming the checkout, so that the installed package
finds the libraries of the checkout's build tree (<checkout>/build) when
nothing else names them.
"""

import os

from setuptools import setup
from setuptools.command.build_py import build_py

CHECKOUT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


class BuildPyWithSourceTree(build_py):
    def run(self):
        super().run()
        target = os.path.join(self.build_lib, "zembra", "_source_tree.py")
        with open(target, "w", encoding="utf-8") as f:
            f.write("# Written by pip install: the checkout this package was installed from.\n")
            f.write(f"CHECKOUT = {CHECKOUT!r}\n")


setup(cmdclass={"build_py": BuildPyWithSourceTree})
