"""The package's exceptions."""

__all__ = ["ZembraError", "LibraryNotFoundError", "UnsupportedProcessorError"]


class ZembraError(Exception):
    """Base class of the errors this package raises itself."""


class LibraryNotFoundError(ZembraError, ImportError):
    """The host helper or the engine library is missing or cannot be loaded.

    ``places`` lists every place that was looked at, each with what was
    wrong there.
    """

    def __init__(self, message, places=()):
        self.places = list(places)
        if self.places:
            message += "\nlooked in:\n" + "\n".join(f"  {where}: {why}" for where, why in self.places)
        super().__init__(message)


class UnsupportedProcessorError(ZembraError, RuntimeError):
    """This processor (or its operating system) cannot run the engine library."""


for _error in (ZembraError, LibraryNotFoundError, UnsupportedProcessorError):
    _error.__module__ = "zembra"
del _error
