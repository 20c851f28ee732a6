"""The processors the tool may use (its CPU affinity), and the worker slots
that share them out: one processor per slot, each run of a slot pinned to it."""

from __future__ import annotations

import os


def usable() -> list[int]:
    """The processors this process may run on, in order (all of them where
    the machine does not say)."""
    try:
        return sorted(os.sched_getaffinity(0))
    except (AttributeError, OSError):
        return list(range(os.cpu_count() or 1))


def default_jobs() -> int:
    """Programs run at once by default: one per usable processor."""
    return len(usable())


def slots(jobs: int) -> list[tuple[int, ...]]:
    """A processor for each of `jobs` workers, while there are enough (the
    last ones first, the first one left for the tool itself when there are
    more than jobs); none when there are fewer: the kernel then shares them."""
    cpus = usable()
    if jobs > len(cpus):
        return []
    return [(core,) for core in cpus[len(cpus) - jobs:]]
