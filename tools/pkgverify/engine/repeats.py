"""Runs near the time limit, run three more times one at a time and judged on
the median. A run stopped by a cap (the CPU cap at 1.5 times the limit, the
wall-clock cap) is decided already and never repeated. The repeats of a
problem have a budget of CPU time, spent on the runs closest to the limit
first; they start while the other runs go on when the machine has an idle
core, and after them otherwise."""

from __future__ import annotations

import heapq
import itertools
import os
import threading
import time
from typing import Optional, Protocol

from ..model.findings import Findings, Repeated
from ..model.problem import Package
from ..model.results import Outcome, SolutionReport, Test
from ..reporting import Reporter
from ..system.cache import Cache


class Runs(Protocol):
    """What the repeats use of the problem's check (the Judge)."""
    pkg: Package
    cache: Cache
    reporter: Reporter
    time_limit: float

    def judge_one(self, name: str, test: Test) -> Outcome: ...

# A run waiting for its repeats: (distance to the limit, order, report, test, outcome, cache key).
Queued = tuple[float, int, SolutionReport, Test, Outcome, str]

NEAR = 0.10            # runs within this share of the limit are repeated
REPEATS = 3
BUDGET = 60.0          # seconds of CPU time the repeats of one problem may take
IDLE_CORE = 1.5        # idle cores (besides the runs going on) needed to repeat alongside them
IDLE_SAMPLE = 0.5      # seconds over which idle cores are measured


def _cpu_times() -> tuple[int, int]:
    """(idle, total) clock ticks of every processor since boot."""
    with open("/proc/stat", encoding="ascii") as f:
        values = [int(v) for v in f.readline().split()[1:9]]
    return values[3] + values[4], sum(values)


def idle_cores(interval: float) -> float:
    """How many processors stood idle over the next interval seconds (0 when unknown)."""
    try:
        idle0, total0 = _cpu_times()
        time.sleep(interval)
        idle1, total1 = _cpu_times()
    except (OSError, ValueError, IndexError):
        return 0.0
    if total1 <= total0:
        return 0.0
    return (idle1 - idle0) / (total1 - total0) * (os.cpu_count() or 1)


class Repeats:
    """Takes the outcomes of the runs as they come (offer), repeats those near
    the limit in a thread of its own, and is waited for by finish()."""

    def __init__(self, judge: Runs, findings: Findings) -> None:
        self.judge, self.findings = judge, findings
        self.limit = judge.time_limit
        self.queue: list[Queued] = []
        self.order = itertools.count()
        self.cond = threading.Condition()
        self.others_done = False         # every first run has ended
        self.aborted = False
        self.spent = 0.0
        self.thread: Optional[threading.Thread] = None
        self.error: Optional[BaseException] = None
        self.notes: list[tuple[int, int, Repeated]] = []   # (solution's place in the package, test, entry)

    def near(self, outcome: Outcome) -> bool:
        if outcome.reused or outcome.repeats or outcome.stopped or outcome.verdict in ("RE", "ML"):
            return False
        return (1 - NEAR) * self.limit <= outcome.time <= (1 + NEAR) * self.limit

    def offer(self, report: SolutionReport, test: Test, outcome: Outcome, key: str) -> None:
        if outcome.reused and outcome.repeats:
            self._note(report, test, outcome, None)
        if not self.near(outcome):
            return
        with self.cond:
            heapq.heappush(self.queue, (abs(outcome.time - self.limit), next(self.order), report, test, outcome, key))
            if self.thread is None:
                self.thread = threading.Thread(target=self._work, name="repeats", daemon=True)
                self.thread.start()
            self.cond.notify_all()

    def finish(self) -> None:
        """Waits for the repeats once every first run has ended."""
        with self.cond:
            self.others_done = True
            self.cond.notify_all()
        if self.thread:
            self.thread.join()
        self._tidy()
        if self.error:
            raise self.error

    def abort(self) -> None:
        """Stops after the repeat in progress (the run is ending on a fault or an interruption)."""
        with self.cond:
            self.aborted = True
            self.cond.notify_all()
        if self.thread:
            self.thread.join()
        self._tidy()

    def _tidy(self) -> None:
        """The repeated runs into the findings, in package and test order."""
        with self.cond:
            self.findings.repeated += [entry for _, _, entry in sorted(self.notes, key=lambda n: n[:2])]
            self.notes = []

    def _next(self) -> Optional[Queued]:
        """The queued run closest to the limit once it may run, or None at the end."""
        while True:
            with self.cond:
                while not (self.aborted or self.queue or self.others_done):
                    self.cond.wait()
                if self.aborted or not self.queue:
                    return None
                if self.others_done:
                    return heapq.heappop(self.queue)
            # The other runs go on: repeat alongside them only on an idle core.
            if idle_cores(IDLE_SAMPLE) >= IDLE_CORE:
                with self.cond:
                    if self.queue and not self.aborted:
                        return heapq.heappop(self.queue)

    def _work(self) -> None:
        try:
            while True:
                item = self._next()
                if item is None:
                    return
                self._repeat(*item[2:])
        except BaseException as e:   # noqa: BLE001 - raised again by finish() in the run's thread
            self.error = e

    def _repeat(self, report: SolutionReport, test: Test, outcome: Outcome, key: str) -> None:
        name = report.solution.name
        cost = REPEATS * max(outcome.time, self.limit)
        if self.spent + cost > BUDGET:
            self.findings.warnings.append(
                f"{name} on test {test.number}: {outcome.time:.2f} s, near the time limit {self.limit:g} s, was not "
                f"repeated: the repeats' budget of {BUDGET:g} s of CPU time is spent")
            return
        self.spent += cost
        self.judge.reporter.note(f"{self.judge.pkg.ident}: {name} on test {test.number} took {outcome.time:.2f} s, near the limit: "
            f"running it {REPEATS} more times, one at a time")
        runs = sorted((self.judge.judge_one(name, test) for _ in range(REPEATS)), key=lambda o: o.time)
        median = runs[REPEATS // 2]
        median.repeats = [round(o.time, 3) for o in runs]
        report.outcomes[test.number] = median
        self.judge.cache.put(key, median.record())
        self._note(report, test, median, outcome.time)

    def _note(self, report: SolutionReport, test: Test, outcome: Outcome, first: Optional[float]) -> None:
        """A repeated run for the findings; first is None for one reused from an earlier run."""
        order = next(i for i, s in enumerate(self.judge.pkg.solutions) if s is report.solution)
        entry: Repeated = {"solution": report.solution.name, "test": test.number,
                 "first": None if first is None else round(first, 3), "times": outcome.repeats,
                 "verdict": outcome.verdict, "reused": first is None}
        with self.cond:
            self.notes.append((order, test.number, entry))
