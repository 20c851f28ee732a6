"""What ./verify shows on the console: the progress and notes of the layers
below (ConsoleReporter, on standard error), the per-problem tables and the
solution-by-test matrix."""

from __future__ import annotations

import os
import sys
import threading
import time
from collections.abc import Callable, Iterable, Sequence
from typing import IO, Optional

from ..model.findings import Coverage, Proposal
from ..model.problem import VERDICTS, Solution
from ..model.results import Outcome, ProblemReport, SolutionReport, Subset, isolation_of
from ..reporting import Progress


# ANSI colours of the verdicts and of what needs a look, on a terminal only.
COLOURS = {"OK": "32", "yes": "32", "WA": "31", "PE": "33", "PT": "36", "TL": "34", "RE": "35", "ML": "33",
           "NO": "1;31", "FAULT": "1;31", "fault": "1;31", "warning": "33"}


def colour_wanted(stream: IO[str]) -> bool:
    """Colour on a terminal, never when NO_COLOR is set or the terminal is dumb."""
    try:
        tty = stream.isatty()
    except (AttributeError, ValueError):
        return False
    return tty and "NO_COLOR" not in os.environ and os.environ.get("TERM", "") != "dumb"


class Palette:
    """Paints a word by what it says (a verdict, NO, FAULT), or leaves it
    as it is when off."""

    def __init__(self, on: bool = False) -> None:
        self.on = on

    def paint(self, text: str, word: Optional[str] = None) -> str:
        code = COLOURS.get(word if word is not None else text.strip())
        return f"\033[{code}m{text}\033[0m" if self.on and code and text else text


PLAIN = Palette(False)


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
        self.started = time.monotonic()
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

    def _remaining(self) -> str:
        """', about 12 s left' once a step is done and the task has taken a
        few seconds: the steps left at the pace so far (a terminal only)."""
        if not self.done or self.done == self.total:
            return ""
        elapsed = time.monotonic() - self.started
        if elapsed < REMAINING_AFTER:
            return ""
        left = elapsed / self.done * (self.total - self.done)
        return f", about {remaining_text(left)} left"

    def _show(self) -> None:
        if self.console.tty:
            self.console.status(self._text() + self._remaining() + "\033[K")
            if self.done == self.total:
                self.console.keep()
        elif self.done == self.total or self.done * 4 >= self.next_mark * self.total:
            self.console.note(self._text())
            while self.next_mark * self.total <= self.done * 4:
                self.next_mark += 1


REMAINING_AFTER = 2.0    # seconds a task runs before its remaining time is shown


def remaining_text(seconds: float) -> str:
    """'8 s', '3 min 20 s'."""
    whole = int(seconds + 0.5)
    return f"{whole} s" if whole < 60 else f"{whole // 60} min {whole % 60} s"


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


Paint = Callable[[int, str], str]   # (column, cell as written) -> the cell to show (coloured)


def _table(headers: Sequence[object], rows: Sequence[Sequence[object]], paint: Optional[Paint] = None) -> list[str]:
    widths = [max(len(str(r[i])) for r in [headers, *rows]) for i in range(len(headers))]
    lines = ["  ".join(str(c).ljust(w) for c, w in zip(headers, widths)).rstrip()]
    for row in rows:
        # Colour goes round the cell's text, its padding after it, so that the columns stay aligned.
        cells = [(paint(i, str(c)) if paint else str(c)) + " " * (w - len(str(c)))
                 for i, (c, w) in enumerate(zip(row, widths))]
        lines.append("  ".join(cells).rstrip())
    return lines


def verdicts(report: ProblemReport) -> tuple[str, ...]:
    """The verdict columns: PT only where points or groups exist."""
    partial = report.package.groups or any(o.verdict == "PT" for s in report.solutions for o in s.outcomes.values())
    return VERDICTS[:3] + ("PT",) + VERDICTS[3:] if partial else VERDICTS


def role_text(solution: Solution) -> str:
    """'time-limit', 'score 30..60', with the expectations per group after it
    ('time-limit small=accepted large=time-limit')."""
    groups = "".join(" " + e.text() for e in solution.groups)
    if solution.role != "score":
        return solution.role + groups
    assert solution.score is not None   # the package refuses the role score without one
    lo, hi = solution.score
    return (f"score {lo:g}" if lo == hi else f"score {lo:g}..{hi:g}") + groups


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


def failure_text(number: int, outcome: Outcome) -> str:
    """'test 3 WA', 'test 4 TL >1.52 s', 'test 5 TL idle': a time-limit failure with its time as measured."""
    if outcome.verdict != "TL":
        return f"test {number} {outcome.verdict}"
    return f"test {number} TL {time_text(outcome)}" + ("" if outcome.stopped == "idle" else " s")


def problem_table(report: ProblemReport, palette: Palette = PLAIN) -> str:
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
            failure = f"{failure_text(number, outcome)}: {report.tests_by_number()[number].plan.text}"
        rows.append([s.solution.name, role_text(s.solution)] + [counts.get(v, 0) for v in columns]
                    + [slowest_text(s) + " s", _mib(s.peak_memory()), s.reused(),
                       "fault" if s.faulted else holds_text(s.holds()), failure])
    verdict_columns = {i + 2: v for i, v in enumerate(columns)}
    holds_column = len(headers) - 2

    def paint(column: int, cell: str) -> str:
        if column in verdict_columns and cell != "0":
            return palette.paint(cell, verdict_columns[column])
        if column == holds_column:
            return palette.paint(cell)
        return cell

    lines += ["  " + line for line in _table(headers, rows, paint)]
    boxes = isolation_of([o for s in report.solutions for o in s.outcomes.values()])
    if boxes:
        lines.append("  isolation of the runs: " + "; ".join(b if b != "none" else "no box" for b in boxes))
    if pkg.groups:
        lines += ["  " + line for line in score_table(report)]
    lines += group_expectation_lines(report, palette)
    lines += first_failure_lines(report, palette)
    lines += findings_lines(report, palette)
    return "\n".join(lines)


def group_expectation_lines(report: ProblemReport, palette: Palette = PLAIN) -> list[str]:
    """Each expectation per group: what was expected, what the group's tests
    gave, and whether it holds."""
    lines = []
    for s in report.solutions:
        for e in s.solution.groups:
            counts = s.group_counts(e.group)
            found = ", ".join(f"{n} {v}" for v, n in counts.items() if n) or "not run"
            if e.role == "score":
                found = f"{s.groups.get(e.group, 0.0):g} points ({found})"
            holds = s.group_holds(e) if not s.faulted else None
            lines.append(f"  expected of {s.solution.name} on group {e.group}: {e.text().split('=', 1)[1]}, "
                         f"found {found}: " + palette.paint(holds_text(holds)))
    return lines


def first_failure_lines(report: ProblemReport, palette: Palette = PLAIN) -> list[str]:
    """The message of each solution's first failure (the checker's, the
    interactor's or the runner's), under the table."""
    lines = []
    for s in report.solutions:
        first = s.first_failure()
        if first and first[1].message:
            number, outcome = first
            lines.append(f"  first failure of {s.solution.name}, test {number} "
                         f"{palette.paint(outcome.verdict)}: {one_line(outcome.message)}")
    return lines


MESSAGE_SHOWN = 160    # characters of a message in a line under the table


def one_line(text: str, width: int = MESSAGE_SHOWN) -> str:
    """A message on one line, cut to width characters ('...' marks the cut)."""
    flat = " ".join(text.split())
    return flat if len(flat) <= width else flat[:width - 3] + "..."


def score_table(report: ProblemReport) -> list[str]:
    """Each solution's points per group, its score and the score its role expects."""
    groups = report.package.groups
    headers = (["score"] + [f"{g.name} ({g.points:g}, {g.rule}" + (f", after {'+'.join(g.depends)}" if g.depends
                                                                    else "") + ")" for g in groups]
               + ["total", "expected"])
    rows = []
    for s in report.solutions:
        lo, hi = s.solution.score or (0.0, 0.0)
        expected = ("" if not s.solution.score else f"{lo:g}" if lo == hi else f"{lo:g}..{hi:g}")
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


def proposal_lines(proposal: Optional[Proposal], given: bool, limit: float) -> list[str]:
    """The proposed time limit, for a package that gives none."""
    if proposal is None or given:
        return []
    return [f"  time limit: the package gives none (judged at {limit:g} s); {proposal['text']}"]


def findings_lines(report: ProblemReport, palette: Palette = PLAIN) -> list[str]:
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
    lines += proposal_lines(found.proposal, report.package.time_limit_given, report.time_limit)
    if found.checker_tests:
        agree = sum(r["agrees"] for r in found.checker_tests)
        lines.append(f"  checker tests: {agree} of {len(found.checker_tests)} judged as their lines expect")
    lines += [f"  {palette.paint('warning')}: {w}" for w in found.warnings]
    lines += [f"  {palette.paint('FAULT')}: {f}" for f in found.faults]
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
