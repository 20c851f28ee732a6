"""The worker pool of a step: every item of the step run a number of jobs at
a time, with its progress shown, and every fault of the package it meets
collected, so that a step names all of them at once. Each worker is a slot
with a processor of its own (while there are as many as workers): every run
it starts is pinned there, as judges pin runs, so that runs at once do not
share a core and their CPU times stay as steady as one at a time."""

from __future__ import annotations

import threading
from concurrent.futures import ThreadPoolExecutor, as_completed
from typing import Callable, Optional, TypeVar

from ..errors import NoSpace, PackageError
from ..reporting import Reporter
from ..system import cores, processes, runner

Item = TypeVar("Item")
Done = TypeVar("Done")


def parallel(items: list[Item], work: Callable[[Item], Done], jobs: int, reporter: Reporter, label: str,
             reused: Optional[Callable[[Done], bool]] = None, many: str = "faults") -> list[Done]:
    """work(item) for every item, jobs at a time, with progress; the results in
    the items' order. reused(result): whether it came from the cache. A fault
    of the package in one item does not stop the others: the step ends with
    every fault it found, in the items' order, under a line that counts them
    ('3 faults:', or many for another word). Anything else stops every item
    at once."""
    if not items:
        return []
    progress = reporter.progress(label, len(items))
    results: list[Done] = [None] * len(items)   # type: ignore[list-item]  # each task sets its own
    faults: dict[int, str] = {}

    def task(index: int) -> int:
        try:
            results[index] = work(items[index])
        except NoSpace:
            raise       # every other item would meet the full disk too
        except PackageError as e:
            faults[index] = str(e)
        return index

    free = cores.slots(jobs)

    def take_slot() -> None:
        with lock:
            runner.pin_thread(free.pop() if free else ())

    lock = threading.Lock()
    with ThreadPoolExecutor(max_workers=jobs, initializer=take_slot) as pool:
        futures = [pool.submit(task, i) for i in range(len(items))]
        try:
            for future in as_completed(futures):
                index = future.result()
                progress.step(index not in faults and bool(reused and reused(results[index])))
        except BaseException as e:
            for f in futures:
                f.cancel()
            if not isinstance(e, PackageError):
                processes.stop_all()
            raise
    if faults:
        # One program missing for every item is said once.
        said = list(dict.fromkeys(faults[i] for i in sorted(faults)))
        raise PackageError(said[0] if len(said) == 1 else f"{len(said)} {many}:\n" + "\n".join(said))
    return results
