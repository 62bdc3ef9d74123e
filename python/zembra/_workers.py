"""The readers' threads and the scratch memory they copy into."""

import ctypes
import itertools
import os
import queue
import threading

import numpy as np

__all__ = []  # internal module


class _Pool:
    """The threads of the readers. ``map`` runs ``fn`` on every item and
    returns the results in input order; the threads take the next item from
    a shared counter (no future per item: what runs under the GIL per file
    is kept small), the calling thread among them. The helper threads are
    started once per process and wait for work between reads, since
    starting them took a few percent of a read of a hundred files.

    A forked child starts with none (they do not survive a fork, and a queue
    or lock they held may be left locked): the class state is made anew in
    the child. An interrupt (ctrl-C) or an error stops every thread after the
    item it is on, so ``map`` returns within one item's time."""

    _helpers = []  # shared by every pool, grown to the largest thread count asked for
    _jobs = queue.SimpleQueue()
    _lock = threading.Lock()

    def __init__(self, threads):
        if threads is None:
            threads = os.cpu_count() or 1
        if isinstance(threads, bool) or not isinstance(threads, int) or threads < 1:
            raise ValueError(f"threads must be a positive int, not {threads!r}")
        self.threads = threads

    def __enter__(self):
        with _Pool._lock:
            while len(_Pool._helpers) < self.threads - 1:
                helper = threading.Thread(target=_Pool._serve, args=(_Pool._jobs,), name="zembra-reader",
                                          daemon=True)
                helper.start()
                _Pool._helpers.append(helper)
        return self

    def __exit__(self, *exc):
        pass

    @staticmethod
    def _serve(jobs):
        while True:
            jobs.get()()

    @classmethod
    def _reset_after_fork(cls):
        cls._helpers = []
        cls._jobs = queue.SimpleQueue()
        cls._lock = threading.Lock()

    def map(self, fn, items):
        items = list(items)
        helpers = min(self.threads - 1, len(items) - 1)
        if helpers <= 0:
            return [fn(item) for item in items]
        results = [None] * len(items)
        failures = []
        counter = itertools.count()
        finished = threading.Semaphore(0)

        def work():
            while not failures:
                i = next(counter)
                if i >= len(items):
                    return
                try:
                    results[i] = fn(items[i])
                except BaseException as error:  # handed to the caller below
                    failures.append((i, error))

        def helper_work():
            try:
                work()
            finally:
                finished.release()

        jobs = _Pool._jobs
        for _ in range(helpers):
            jobs.put(helper_work)
        waiting = helpers
        try:
            work()
            while waiting:
                finished.acquire()
                waiting -= 1
        except BaseException as error:  # an interrupt: stop the helpers, wait for them below
            failures.append((-1, error))
        # The helpers may still write into what the caller owns: wait until
        # each has finished the item it is on (an interrupt here again is
        # held back until then).
        while waiting:
            try:
                finished.acquire()
                waiting -= 1
            except BaseException as error:
                failures.append((-1, error))
        if failures:
            raise min(failures, key=lambda failure: failure[0])[1]
        return results


class _Scratch:
    """Where a read keeps what it copies of each file (the hit objects, the
    sliders) until the frame is built, so that each file's result can go at
    once. The memory is kept from one read to the next, up to
    ``_SCRATCH_KEPT`` bytes: memory that is new to the process costs a page
    fault per 4 KiB when first written, and the C library gives freed memory
    of this size back to the system: copies in memory of their own could
    take a third of the time of a read of many 64 KiB files. Threads copy into
    one instance at once; the copies are read-only views of it, and none of
    them may outlive the read (``release``)."""

    _free = []  # chunks kept between reads
    _free_lock = threading.Lock()

    def __init__(self):
        self._chunks = []
        self._chunk, self._address, self._used = None, 0, 0
        self._lock = threading.Lock()

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.release()

    def copy(self, address, size, dtype):
        """A copy of the ``size`` bytes at ``address``, as an array of ``dtype``."""
        if size == 0:
            return np.empty(0, dtype)
        room = -(-size // 8) * 8  # each copy 8-byte aligned
        with self._lock:
            if self._chunk is None or self._used + room > len(self._chunk):
                self._take(room)
            chunk, at = self._chunk, self._used
            self._used += room
            base = self._address
        ctypes.memmove(base + at, address, size)  # without the GIL
        view = chunk[at:at + size].view(dtype)
        view.flags.writeable = False
        return view

    def keep(self, array):
        """A copy of ``array`` (contiguous) here."""
        return self.copy(array.__array_interface__["data"][0], array.nbytes, array.dtype)

    def _take(self, size):
        with _Scratch._free_lock:
            fits = [i for i, (chunk, _) in enumerate(_Scratch._free) if len(chunk) >= size]
            chunk, address = _Scratch._free.pop(fits[0]) if fits else (None, 0)
        if chunk is None:
            chunk = np.empty(max(size, _SCRATCH_CHUNK), np.uint8)
            address = chunk.__array_interface__["data"][0]
        self._chunks.append((chunk, address))
        self._chunk, self._address, self._used = chunk, address, 0

    def release(self):
        """Hand the memory back for the next read: the copies must be gone."""
        with _Scratch._free_lock:
            kept = sum(len(chunk) for chunk, _ in _Scratch._free)
            for chunk, address in self._chunks:
                if kept + len(chunk) <= _SCRATCH_KEPT:
                    _Scratch._free.append((chunk, address))
                    kept += len(chunk)
        self._chunks, self._chunk = [], None


_SCRATCH_CHUNK = 4 << 20
_SCRATCH_KEPT = 32 << 20


def _reset_after_fork():
    _Pool._reset_after_fork()
    _Scratch._free_lock = threading.Lock()


os.register_at_fork(after_in_child=_reset_after_fork)
