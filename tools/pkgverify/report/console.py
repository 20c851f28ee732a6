"""What ./verify shows on the console: the progress and notes of the layers
below (ConsoleReporter, on standard error), the per-problem tables and the
solution-by-test matrix."""

from __future__ import annotations

import sys
import threading
from collections.abc import Iterable, Sequence
from typing import Optional

from ..model.findings import Coverage
from ..model.problem import VERDICTS, Solution
from ..model.results import Outcome, ProblemReport, SolutionReport, Subset, isolation_of
from ..reporting import Progress


class ConsoleReporter:
    """Progress, notes and warnings on standard error: on a terminal a task's
    count is one line updated in place, elsewhere a line at every quarter."""

    def __init__(self) -> None:
        self.tty = sys.stderr.isatty()
        self.lock = threading.Lock()
        self.said: set[str] = set()
        self.showing = False      # a line updated in place is on the terminal

    def progress(self, label: str, total: int) -> Progress:
        return _Count(self, label, total)

    def note(self, text: str) -> None:
        with self.lock:
            start = "\r\033[K" if self.tty and self.showing else ""
            self.showing = False
            print(start + text, file=sys.stderr, flush=True)

    def once(self, text: str) -> None:
        with self.lock:
            if text in self.said:
                return
            self.said.add(text)
        self.note(text)

    def status(self, text: str) -> None:
        with self.lock:
            self.showing = True
            print(f"\r{text}", end="", file=sys.stderr, flush=True)

    def keep(self) -> None:
        with self.lock:
            if self.tty and self.showing:
                print(file=sys.stderr, flush=True)
            self.showing = False


class _Count:
    """'problem_a: running 37/120' on one updated line of a terminal; a line
    at every quarter otherwise; the count of results reused at the end."""

    def __init__(self, console: ConsoleReporter, label: str, total: int) -> None:
        self.console, self.label, self.total, self.done, self.reused = console, label, total, 0, 0
        self.next_mark = 1
        self._show()

    def step(self, reused: bool = False) -> None:
        self.done += 1
        self.reused += reused
        self._show()

    def _text(self) -> str:
        text = f"{self.label} {self.done}/{self.total}"
        if self.done == self.total and self.reused:
            text += f" ({self.reused} reused)"
        return text

    def _show(self) -> None:
        if self.console.tty:
            self.console.status(self._text())
            if self.done == self.total:
                self.console.keep()
        elif self.done == self.total or self.done * 4 >= self.next_mark * self.total:
            self.console.note(self._text())
            while self.next_mark * self.total <= self.done * 4:
                self.next_mark += 1


# Runs whose CPU time is a lower bound: stopped by a cap before their end.
LOWER_BOUND_STOPS = ("cpu", "wall", "idle")


def time_text(outcome: Outcome) -> str:
    """The CPU time as measured: '>1.52' for a run a cap stopped (it would
    have taken longer), 'idle' for an interactive run stopped while the
    solution and the interactor waited for each other."""
    if outcome.stopped == "idle":
        return "idle"
    return (">" if outcome.stopped in LOWER_BOUND_STOPS else "") + f"{outcome.time:.2f}"


def slowest_text(report: SolutionReport) -> str:
    """The slowest run's time as measured, or '-' without runs."""
    runs = list(report.outcomes.values())
    if not runs:
        return "-"
    slowest = max(runs, key=lambda o: (o.time, o.stopped in LOWER_BOUND_STOPS))
    return (">" if slowest.stopped in LOWER_BOUND_STOPS else "") + f"{slowest.time:.2f}"


def _mib(memory_bytes: float) -> str:
    return f"{memory_bytes / (1 << 20):.1f}"


def _table(headers: Sequence[object], rows: Sequence[Sequence[object]]) -> list[str]:
    widths = [max(len(str(r[i])) for r in [headers, *rows]) for i in range(len(headers))]
    lines = ["  ".join(str(c).ljust(w) for c, w in zip(headers, widths)).rstrip()]
    for row in rows:
        lines.append("  ".join(str(c).ljust(w) for c, w in zip(row, widths)).rstrip())
    return lines


def verdicts(report: ProblemReport) -> tuple[str, ...]:
    """The verdict columns: PT only where points or groups exist."""
    partial = report.package.groups or any(o.verdict == "PT" for s in report.solutions for o in s.outcomes.values())
    return VERDICTS[:3] + ("PT",) + VERDICTS[3:] if partial else VERDICTS


def role_text(solution: Solution) -> str:
    if solution.role != "score":
        return solution.role
    assert solution.score is not None   # the package refuses the role score without one
    lo, hi = solution.score
    return f"score {lo:g}" if lo == hi else f"score {lo:g}..{hi:g}"


def holds_text(holds: Optional[bool]) -> str:
    """yes, NO, or '-' for a role a subset of the tests cannot confirm."""
    return "-" if holds is None else "yes" if holds else "NO"


def number_ranges(numbers: Iterable[int]) -> str:
    """'1..3, 7' for [1, 2, 3, 7]."""
    spans: list[list[int]] = []
    for n in sorted(numbers):
        if spans and spans[-1][1] == n - 1:
            spans[-1][1] = n
        else:
            spans.append([n, n])
    return ", ".join(f"{lo}" if lo == hi else f"{lo}..{hi}" for lo, hi in spans)


def subset_text(subset: Subset) -> str:
    tests, solutions = subset.get("tests"), subset.get("solutions")
    parts = []
    if tests is not None:
        parts.append(f"test{'s' if len(tests) > 1 else ''} {number_ranges(tests)}")
    if solutions is not None:
        parts.append(", ".join(solutions))
    return " and ".join(parts)


def problem_table(report: ProblemReport) -> str:
    pkg = report.package
    kind = ", interactive" if pkg.interactor else ""
    runs = sum(len(s.outcomes) for s in report.solutions)
    reused = sum(s.reused() for s in report.solutions)
    lines = [f"Problem {pkg.name} ({pkg.ident}{kind}): {len(report.tests)} tests, "
             f"time limit {report.time_limit:g} s, memory limit {pkg.memory_limit} MiB"
             + (f"; {reused} of {runs} results reused from earlier runs (--fresh runs them again)" if reused else "")]
    if report.subset:
        lines.append(f"  a subset: {subset_text(report.subset)}"
                     + ("; a role holds only over every test ('-': not contradicted so far)"
                        if report.subset.get("tests") is not None else ""))
    columns = verdicts(report)
    headers = ["solution", "role"] + list(columns) + ["slowest", "peak MiB", "reused", "role holds",
                                                       "first failure"]
    rows = []
    for s in report.solutions:
        counts = s.counts()
        first = s.first_failure()
        failure = ""
        if first:
            number, outcome = first
            failure = f"test {number} {outcome.verdict}: {report.tests_by_number()[number].plan.text}"
        rows.append([s.solution.name, role_text(s.solution)] + [counts.get(v, 0) for v in columns]
                    + [slowest_text(s) + " s", _mib(s.peak_memory()), s.reused(),
                       "fault" if s.faulted else holds_text(s.holds()), failure])
    lines += ["  " + line for line in _table(headers, rows)]
    boxes = isolation_of([o for s in report.solutions for o in s.outcomes.values()])
    if boxes:
        lines.append("  isolation of the runs: " + "; ".join(b if b != "none" else "no box" for b in boxes))
    if pkg.groups:
        lines += ["  " + line for line in score_table(report)]
    lines += findings_lines(report)
    return "\n".join(lines)


def score_table(report: ProblemReport) -> list[str]:
    """Each solution's points per group, its score and the score its role expects."""
    groups = report.package.groups
    headers = ["score"] + [f"{g.name} ({g.points:g}, {g.rule})" for g in groups] + ["total", "expected"]
    rows = []
    for s in report.solutions:
        expected = role_text(s.solution)[len("score "):] if s.solution.score else ""
        rows.append([s.solution.name] + [f"{s.groups.get(g.name, 0):g}" for g in groups]
                    + [f"{s.score():g}", expected])
    return _table(headers, rows)


def coverage_lines(coverage: Coverage) -> tuple[str, str]:
    """'n min max, k min (max never)' and 'tree, star never'."""
    bounds = []
    for name, hit in coverage.get("bounds", {}).items():
        reached = [side for side in ("min", "max") if hit[side]]
        never = [side for side in ("min", "max") if not hit[side]]
        text = name + "".join(" " + side for side in reached)
        if never:
            text += f" ({' and '.join(never)} never)"
        bounds.append(text)
    features = [name + ("" if hit else " (never)") for name, hit in coverage.get("features", {}).items()]
    return ", ".join(bounds), ", ".join(features)


def findings_lines(report: ProblemReport) -> list[str]:
    found = report.checks
    if found is None:
        return []
    lines = []
    bounds, features = coverage_lines(found.coverage)
    if bounds:
        lines.append("  validator bounds reached: " + bounds)
    if features:
        lines.append("  validator features hit: " + features)
    m = found.margins
    if m:
        parts = [f"time limit {m['time_limit']:g} s"]
        if m["slowest_accepted"]:
            a = m["slowest_accepted"]
            parts.append(f"slowest accepted {a['time']:.2f} s ({a['solution']}, test {a['test']})")
        if m["fastest_time_limit"]:
            t = m["fastest_time_limit"]
            capped = ", stopped by the wall-clock cap" if t.get("wall_capped") else ""
            parts.append(f"fastest TL {t['time']:.2f} s ({t['solution']}, test {t['test']}{capped})")
        lines.append("  time-limit margins: " + "; ".join(parts))
    for r in found.repeated:
        times = " ".join(f"{t:.2f}" for t in r["times"])
        earlier = ", in an earlier run" if r.get("reused") else ""
        lines.append(f"  near the limit, run {len(r['times'])} times one at a time{earlier} and judged on the "
                     f"median: {r['solution']} test {r['test']} ({times} s): {r['verdict']}")
    lines += [f"  warning: {w}" for w in found.warnings]
    lines += [f"  FAULT: {f}" for f in found.faults]
    return lines


def details(report: ProblemReport) -> str:
    """Every test: each solution's verdict, CPU time (s) and peak memory (MiB), then the plan line."""
    headers = ["test"] + [s.solution.name for s in report.solutions] + ["plan"]
    rows = []
    for t in report.tests:
        row = [str(t.number)]
        for s in report.solutions:
            o = s.outcomes.get(t.number)
            if o is None:     # not run (the run stopped on the way), or a fault left it without a verdict
                row.append("FAULT" if t.number in s.faulted else "-")
                continue
            # * judged on the median of serial repeats; = reused from an earlier run
            mark = ("*" if o.repeats else "") + ("=" if o.reused else "")
            row.append(f"{o.verdict} {time_text(o)}{mark} {_mib(o.memory)}")
        rows.append(row + [f"line {t.plan.line}: {t.plan.text}"])
    legend = ("  each cell: verdict, CPU time (s; >: stopped by a cap, a lower bound; idle: stopped while the "
              "solution and the interactor waited for each other; * judged on the median of repeats, = reused from "
              "an earlier run), peak memory (MiB)")
    return "\n".join([legend] + ["  " + line for line in _table(headers, rows)])
