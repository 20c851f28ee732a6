"""One problem's section of the HTML report: its heading, the roles table, the
findings of the package checks, the solution-by-test matrix and the size plot.

Entries are read defensively: a results file of an older shape (or with
fields missing) is drawn as far as it goes, never refused."""

from __future__ import annotations

import html
import math
import os
import re
from dataclasses import dataclass, field
from typing import Any

Json = Any                # a value of the results file (verify-results.json)

from . import plot as html_plot
from . import statements
from ...model.problem import FAILING, VERDICTS

ALL_VERDICTS = VERDICTS[:3] + ("PT",) + VERDICTS[3:]

# Cell background and text colour of each verdict: the Okabe-Ito palette,
# whose hues stay apart for colour-blind readers (a pale tint for OK, so that
# every failure stands out by lightness too; RE black, never a "skipped" grey).
COLOURS = {
    "OK": ("#d9f0e6", "#00573f"),
    "WA": ("#D55E00", "#000000"),
    "PE": ("#F0E442", "#000000"),
    "PT": ("#56B4E9", "#000000"),
    "TL": ("#0072B2", "#ffffff"),
    "RE": ("#000000", "#ffffff"),
    "ML": ("#E69F00", "#000000"),
}
OTHER_COLOUR = ("#ffffff", "#000000")

MEANINGS = {
    "OK": "accepted",
    "WA": "wrong answer",
    "PE": "wrong output format",
    "PT": "part of the test's points",
    "TL": "over the time limit",
    "RE": "run-time error",
    "ML": "over the memory limit",
}

# Why a run's CPU time (or memory) is a lower bound: the limit that stopped it.
STOPPED = {
    "cpu": "stopped at the CPU-time cap (1.5 times the limit): its CPU time is a lower bound",
    "wall": "stopped by the wall-clock cap: its CPU time is a lower bound",
    "idle": "stopped while the solution and the interactor waited for each other (found blocked reading "
            "from each other, or at the wall-clock cap): its CPU time is a lower bound",
    "memory": "stopped at the memory limit: its peak memory is a lower bound",
    "output": "stopped at the output cap",
}
TIME_STOPS = ("cpu", "wall", "idle")
STDERR_SHOWN = 600            # characters of a run's standard error on hover
CPU_STRETCH = 1.5             # solutions run on up to this many times the limit
ACCEPTING = ("main", "accepted")


def esc(value: object) -> str:
    return html.escape(str(value), quote=True)


def number(value: object, default: float = 0.0) -> float:
    """A finite number of the results, or the default (a missing or damaged field)."""
    if isinstance(value, bool) or not isinstance(value, (int, float)) or not math.isfinite(value):
        return default
    return float(value)


def dicts(value: object) -> list[dict[str, Json]]:
    return [v for v in value if isinstance(v, dict)] if isinstance(value, list) else []


def items(value: object) -> list[Json]:
    return value if isinstance(value, list) else []


def test_key(value: object) -> int | str | None:
    """A test's number as a key: a number or a name; None for anything else."""
    return value if isinstance(value, (int, str)) and not isinstance(value, bool) else None


def mapping(value: object) -> dict[str, Json]:
    return value if isinstance(value, dict) else {}


def text(value: object) -> str:
    return "" if value is None else str(value)


def anchor_name(value: object) -> str:
    """An id from a folder name: no white space, nothing a URL fragment must escape."""
    return re.sub(r"[^A-Za-z0-9_.-]", "_", text(value)) or "_"


@dataclass
class Run:
    """One result of a solution on a test, as the page draws it."""
    test: int | str | None
    verdict: str
    time: float
    memory_mib: float
    message: str
    fraction: float | None
    stopped: str
    reused: bool
    repeats: list[float] = field(default_factory=list)
    stderr: str = ""          # the start of its standard error (shown, never judged)

    @property
    def time_lower_bound(self) -> bool:
        return self.stopped in TIME_STOPS


def stopped_of(result: dict[str, Json], limit: float) -> str:
    """The limit that stopped a run; for a results file without the field, what
    its numbers tell: a TL under the limit came from the wall-clock cap, one at
    the CPU cap was stopped there."""
    stopped = result.get("stopped")
    if isinstance(stopped, str):
        return stopped
    if result.get("verdict") != "TL" or limit <= 0:
        return ""
    time = number(result.get("time"))
    if time <= limit:
        return "wall"
    return "cpu" if time >= CPU_STRETCH * limit * 0.999 else ""


def read_run(result: dict[str, Json], limit: float) -> Run:
    verdict = text(result.get("verdict")) or "?"
    given = result.get("fraction")
    fraction: float | None = number(given) if isinstance(given, (int, float)) and not isinstance(given, bool) \
        else 1.0 if verdict == "OK" else 0.0 if verdict in FAILING and verdict != "PT" else None
    repeats = result.get("repeats")
    return Run(test=test_key(result.get("test")), verdict=verdict, time=number(result.get("time")),
               memory_mib=number(result.get("memory_kib")) / 1024, message=text(result.get("message")),
               fraction=fraction, stopped=stopped_of(result, limit), reused=result.get("reused") is True,
               repeats=[number(t) for t in repeats] if isinstance(repeats, list) else [],
               stderr=text(result.get("stderr")))


def runs_of(solution: dict[str, Json], limit: float) -> list[Run]:
    return [read_run(r, limit) for r in dicts(solution.get("results"))]


def section_ids(problems: list[dict[str, Json]]) -> list[str]:
    """problem-<folder> per entry, made unique where two entries share a folder name."""
    ids: list[str] = []
    for p in problems:
        base = "problem-" + anchor_name(p.get("id") or p.get("problem"))
        name, n = base, 2
        while name in ids:
            name, n = f"{base}-{n}", n + 1
        ids.append(name)
    return ids


def role_holds_text(holds: object) -> str:
    return ("<td class=\"holds\">yes</td>" if holds is True else "<td class=\"broken\">NO</td>" if holds is False
            else "<td>not judged</td>")


def time_figure(run: Run, limit: float) -> str:
    """CPU time as a fraction of the limit (seconds without a limit); '>' marks
    a lower bound; 'idle' a run stopped while the solution and the interactor
    waited for each other (its CPU time says nothing)."""
    if run.stopped == "idle":
        return "idle"
    figure = f"{run.time / limit:.2f}" if limit > 0 else f"{run.time:.2f} s"
    return (">" if run.time_lower_bound else "") + figure


def memory_figure(run: Run) -> str:
    return (">" if run.stopped == "memory" else "") + f"{run.memory_mib:.1f}"


def peak_mib(solution: dict[str, Json], runs: list[Run]) -> float:
    peak = number(solution.get("peak_memory_kib"), -1.0)
    return peak / 1024 if peak >= 0 else max((r.memory_mib for r in runs), default=0.0)


def is_scored(problem: dict[str, Json]) -> bool:
    return bool(dicts(problem.get("groups"))) or any(s.get("score") is not None
                                                     for s in dicts(problem.get("solutions")))


def points_text(value: object) -> str:
    return f"{number(value):g}"


def group_label(group: dict[str, Json]) -> str:
    after = ", after " + "+".join(text(d) for d in items(group.get("depends"))) if items(group.get("depends")) else ""
    return (f"{text(group.get('name'))} ({points_text(group.get('points'))}, {text(group.get('rule')) or 'all'}"
            f"{after})")


def expected_text(expected: object) -> str:
    if not isinstance(expected, list) or len(expected) != 2:
        return ""
    lo, hi = number(expected[0]), number(expected[1])
    return f"{lo:g}" if lo == hi else f"{lo:g}..{hi:g}"


def number_ranges(numbers: list[int]) -> str:
    """'1..3, 5' for [1, 2, 3, 5]."""
    spans: list[list[int]] = []
    for n in sorted(set(numbers)):
        if spans and n == spans[-1][1] + 1:
            spans[-1][1] = n
        else:
            spans.append([n, n])
    return ", ".join(f"{lo}" if lo == hi else f"{lo}..{hi}" for lo, hi in spans) or "none"


def subset_text(subset: object) -> str:
    """'tests 1..3; solutions sol_a' for the subset of a partial run, '' for a whole run."""
    subset = mapping(subset)
    parts = []
    tests = subset.get("tests")
    if isinstance(tests, list):
        parts.append("tests " + number_ranges([t for t in tests if isinstance(t, int) and not isinstance(t, bool)]))
    solutions = subset.get("solutions")
    if isinstance(solutions, list):
        parts.append("solutions " + ", ".join(text(s) for s in solutions))
    return "; ".join(parts)


def first_failure(solution: dict[str, Json], runs: list[Run]) -> Run | None:
    """The first failing run: the one the entry names, else the first in test order."""
    if "first_failure" in solution:
        named = solution["first_failure"]
        if named is None:
            return None
        found = next((r for r in runs if r.test == named), None)
        if found:
            return found
    return next((r for r in runs if r.verdict in FAILING), None)


class Section:
    """Draws one problem entry."""

    def __init__(self, problem: dict[str, Json], anchor: str, earlier: bool, controls: str = "",
                 base: str = "") -> None:
        self.problem, self.anchor, self.earlier = problem, anchor, earlier
        self.base = base              # the report's folder: links to the rendered statement are relative to it
        self.controls = controls      # the legend and the view buttons, above the matrix
        self.limit = number(problem.get("time_limit"))
        self.tests = dicts(problem.get("tests"))
        self.groups = dicts(problem.get("groups"))
        self.solutions = dicts(problem.get("solutions"))
        self.runs = [runs_of(s, self.limit) for s in self.solutions]
        self.scored = is_scored(problem)
        self.interactive = problem.get("kind") == "interactive"
        self.plans = {test_key(t.get("number")): t for t in self.tests}

    def test_anchor(self, test: object) -> str:
        return f"{self.anchor}-test-{anchor_name(test)}"

    def html(self) -> str:
        parts = [self.heading(), statements.files_block(self.problem.get("statement"), self.base, "Statement"),
                 "<h3>Roles</h3>", self.roles_table(), findings(self.problem),
                 f"<h3>Solutions by test</h3><p class=\"note\">{self.matrix_note()}</p>", self.controls,
                 self.matrix(),
                 "<h3>CPU time against input size (log-log)</h3>", self.plot()]
        return "\n".join([f"<section class=\"problem\" id=\"{esc(self.anchor)}\" "
                          f"data-run=\"{'earlier' if self.earlier else 'this'}\">"] + parts + ["</section>"])

    def heading(self) -> str:
        p = self.problem
        badges = ("<span class=\"badge interactive\">interactive</span>" if self.interactive else "") + \
                 ("<span class=\"badge earlier\">from an earlier run</span>" if self.earlier else "") + \
                 ("<span class=\"badge partial\">partial run</span>" if subset_text(p.get("subset")) else "")
        state = text(p.get("state")) or "complete"
        runs = [r for rs in self.runs for r in rs]
        reused = sum(r.reused for r in runs)
        facts = [f"{len(self.tests)} tests", f"time limit {self.limit:g} s",
                 f"memory limit {esc(p.get('memory_limit_mib', '?'))} MiB"]
        if p.get("ran_at"):
            facts.append(f"checked {esc(p.get('ran_at'))}")
        boxes = p.get("isolation")
        if isinstance(boxes, list) and boxes:
            shown = "; ".join("no box" if b == "none" else str(b) for b in boxes)
            facts.append(f"<span class=\"isolation\">isolation: {esc(shown)}</span>")
        if reused:
            facts.append(f"{reused} of {len(runs)} results reused from earlier runs (marked &#8635;)")
        subset = subset_text(p.get("subset"))
        if subset:
            facts.append(f"<span class=\"partial\">a partial run, {esc(subset)}: roles not judged on the tests "
                         "left out</span>")
        if state != "complete":
            facts.append(f"<span class=\"broken\">{esc(state)}</span>")
        return (f"<p class=\"nav\"><a href=\"#\">all problems</a></p>"
                f"<h2>Problem {esc(p.get('problem', '?'))} ({esc(p.get('id', ''))}){badges}</h2>"
                f"<p class=\"facts\">{'; '.join(facts)}"
                + (f"<br><span class=\"package\">{esc(p.get('package'))}</span>" if p.get("package") else "")
                + (f"<br><span class=\"broken\">{esc(p.get('fault'))}</span>" if p.get("fault") else "")
                + "</p>")

    def verdict_columns(self) -> tuple[str, ...]:
        partial = self.scored or any(r.verdict == "PT" for rs in self.runs for r in rs)
        return ALL_VERDICTS if partial else VERDICTS

    def roles_table(self) -> str:
        columns = self.verdict_columns()
        head = ["solution", "role"] + list(columns)
        if self.scored:
            head += [esc(group_label(g)) for g in self.groups] + ["score", "expected"]
        head += ["slowest / limit", "peak MiB", "role holds", "first failure"]
        rows = ["<table class=\"roles\"><tr>" + "".join(f"<th>{h}</th>" for h in head) + "</tr>"]
        for s, runs in zip(self.solutions, self.runs):
            counts = dict(mapping(s.get("counts")))
            if not counts:
                for r in runs:
                    counts[r.verdict] = counts.get(r.verdict, 0) + 1
            cells = [esc(s.get("name", "?")), esc(s.get("role", "?"))]
            cells += [esc(counts.get(v, 0)) for v in columns]
            if self.scored:
                points = mapping(s.get("group_scores"))
                cells += [points_text(points.get(text(g.get("name")))) for g in self.groups]
                cells += [points_text(s.get("score")) if s.get("score") is not None else "",
                          esc(expected_text(s.get("expected_score")))]
            rows.append("<tr data-solution=\"" + esc(s.get("name", "?")) + "\">"
                        + "".join(f"<td>{c}</td>" for c in cells) + self.slowest_cell(s, runs)
                        + f"<td>{peak_mib(s, runs):.1f}</td>"
                        + role_holds_text(s.get("role_holds")) + self.failure_cell(s, runs) + "</tr>")
        rows.append("</table>")
        return "\n".join(rows)

    def slowest_cell(self, solution: dict[str, Json], runs: list[Run]) -> str:
        slowest = number(solution.get("slowest"), max((r.time for r in runs), default=0.0))
        figure = f"{slowest / self.limit:.2f}" if self.limit > 0 else f"{slowest:.2f} s"
        stopped = [r for r in runs if r.time_lower_bound]
        if not stopped:
            return f"<td>{figure}</td>"
        hover = (f"{len(stopped)} run{'s' if len(stopped) > 1 else ''} stopped before the end "
                 f"(tests {', '.join(text(r.test) for r in stopped)}): the slowest time is a lower bound")
        return f"<td class=\"bound\" title=\"{esc(hover)}\">&gt;{figure}</td>"

    def failure_cell(self, solution: dict[str, Json], runs: list[Run]) -> str:
        run = first_failure(solution, runs)
        if run is None:
            return "<td class=\"failure\"></td>"
        plan = mapping(self.plans.get(run.test))
        what = f"test {text(run.test)} {run.verdict}" + (f": {text(plan.get('plan'))}" if plan.get("plan") else "")
        return (f"<td class=\"failure\"><a href=\"#{esc(self.test_anchor(run.test))}\">{esc(what)}</a></td>")

    def matrix_note(self) -> str:
        note = ("each cell: the verdict (none for OK) and the CPU time as a fraction of the time limit "
                "(1.00 and over: over it; &gt; a lower bound, hover for why)")
        if self.scored:
            note += "; in a group, the share of the test's points the run earned"
        note += "; hover for the time, the memory and the "
        note += "interactor's message" if self.interactive else "checker's message"
        return note

    def group_rows(self) -> dict[int, dict[str, Json]]:
        """Index of the last test of each group -> the group, for the points rows."""
        last: dict[int, dict[str, Json]] = {}
        for g in self.groups:
            indices = [i for i, t in enumerate(self.tests) if t.get("group") == g.get("name")]
            if indices:
                last[max(indices)] = g
        return last

    def matrix(self) -> str:
        with_groups = self.scored or any(t.get("group") for t in self.tests)
        by_test = [{r.test: r for r in runs} for runs in self.runs]
        faulted = [{test_key(f.get("test")): text(f.get("message")) for f in dicts(s.get("faulted"))}
                   for s in self.solutions]
        out = ["<div class=\"scroll\"><table class=\"matrix\"><tr><th>test</th>"
               + ("<th>group</th>" if with_groups else "")
               + "".join(f"<th>{esc(s.get('name', '?'))}</th>" for s in self.solutions) + "<th>plan line</th></tr>"]
        totals = self.group_rows() if self.scored else {}
        for i, t in enumerate(self.tests):
            number_ = test_key(t.get("number"))
            row = [f"<tr id=\"{esc(self.test_anchor(number_))}\"><td>{esc(number_)}</td>"]
            if with_groups:
                row.append(f"<td class=\"group\">{esc(t.get('group') or '')}</td>")
            in_group = self.scored and bool(t.get("group"))
            row += [self.cell(results.get(number_), in_group, faults.get(number_))
                    for results, faults in zip(by_test, faulted)]
            line = t.get("package_line")
            row.append(f"<td class=\"plan\">{'line ' + esc(line) + ': ' if line is not None else ''}"
                       f"{esc(t.get('plan', ''))}</td></tr>")
            out.append("".join(row))
            if i in totals:
                out.append(self.points_row(totals[i]))
        if self.scored:
            out.append(self.score_row())
        out.append("</table></div>")
        return "\n".join(out)

    def cell(self, run: Run | None, in_group: bool, fault: str | None = None) -> str:
        if run is None and fault is not None:
            return (f"<td class=\"cell fault\" data-verdict=\"\" title=\"{esc('no verdict: ' + fault)}\">"
                    "<span class=\"code\">FAULT</span></td>")
        if run is None:
            return "<td class=\"cell none\" data-verdict=\"\" title=\"not run\">&ndash;</td>"
        bg, fg = COLOURS.get(run.verdict, OTHER_COLOUR)
        figure = time_figure(run, self.limit)
        hover = [f"{run.verdict} ({MEANINGS.get(run.verdict, 'unknown verdict')}): {run.time:.3f} s CPU"
                 + (f" ({run.time / self.limit:.2f} of the limit)" if self.limit > 0 else "")
                 + f", {run.memory_mib:.1f} MiB"]
        if run.stopped in STOPPED:
            hover.append(STOPPED[run.stopped])
        if run.repeats:
            hover.append("run again near the limit: " + ", ".join(f"{t:.2f}" for t in run.repeats)
                         + " s; judged on the median")
        if run.reused:
            hover.append("reused from an earlier run (nothing it depends on changed)")
        if run.message:
            judged = run.verdict in ("OK", "WA", "PE", "PT")
            hover.append(("interactor: " if self.interactive else "checker: ") * judged + run.message)
        if run.stderr:
            hover.append("standard error: " + (run.stderr if len(run.stderr) <= STDERR_SHOWN
                                               else run.stderr[:STDERR_SHOWN] + " ..."))
        code = "" if run.verdict == "OK" else f"<span class=\"code\">{esc(run.verdict)}</span> "
        marks = ("*" if run.repeats else "") + ("&#8635;" if run.reused else "")
        points = ""
        if in_group and run.fraction is not None:
            points = f"<span class=\"pts\">{number(run.fraction) * 100:.0f}%</span>"
        classes = "cell v-" + esc(run.verdict) + (" lower" if run.time_lower_bound else "") + \
            (" reused" if run.reused else "")
        return (f"<td class=\"{classes}\" style=\"background:{bg};color:{fg}\" data-verdict=\"{esc(run.verdict)}\" "
                f"data-time=\"{esc(figure)}\" data-mem=\"{esc(memory_figure(run))}\" "
                f"data-msg=\"{esc(run.message)}\" title=\"{esc(chr(10).join(hover))}\">"
                f"{code}<span class=\"val\">{esc(figure)}</span>"
                + (f"<sup class=\"mark\">{marks}</sup>" if marks else "") + points + "</td>")

    def points_row(self, group: dict[str, Json]) -> str:
        name = group.get("name")
        cells = []
        for s in self.solutions:
            got = mapping(s.get("group_scores")).get(text(name))
            cells.append(f"<td class=\"points\">{points_text(got) if got is not None else ''}</td>")
        rule = text(group.get("rule")) or "all"
        how = ("the points when every test is whole" if rule == "all"
               else "the points times the smallest share" if rule == "min" else f"rule {rule}")
        return (f"<tr class=\"group-points\"><td></td><td class=\"group\">{esc(name)}: "
                f"{points_text(group.get('points'))}</td>" + "".join(cells)
                + f"<td class=\"plan\">points of group {esc(name)} ({esc(rule)}: {how})</td></tr>")

    def score_row(self) -> str:
        cells = []
        for s in self.solutions:
            score = s.get("score")
            expected = expected_text(s.get("expected_score"))
            holds = s.get("role_holds")
            style = " holds" if holds is True else " broken" if holds is False else ""
            cells.append(f"<td class=\"points{style}\">{points_text(score) if score is not None else ''}"
                         + (f"<span class=\"expected\">expected {esc(expected)}</span>" if expected else "")
                         + "</td>")
        return ("<tr class=\"score\"><td></td><td class=\"group\">score</td>" + "".join(cells)
                + "<td class=\"plan\">sum of the groups' points</td></tr>")

    def sizes(self) -> dict[int | str | None, int]:
        sizes: dict[int | str | None, int] = {}
        for t in self.tests:
            size = t.get("bytes")
            if not isinstance(size, int) or isinstance(size, bool):
                try:
                    size = os.path.getsize(text(t.get("file")))
                except (OSError, ValueError):
                    continue
            sizes[test_key(t.get("number"))] = size
        return sizes

    def plot(self) -> str:
        sizes = self.sizes()
        series = []
        for s, runs in zip(self.solutions, self.runs):
            points = sorted(html_plot.Point(sizes[r.test], r.time, r.verdict, r.time_lower_bound)
                            for r in runs if r.test in sizes)
            if points:
                series.append(html_plot.Series(text(s.get("name", "?")), points))
        used = [p.size for s in series for p in s.points]
        if not series:
            return "<p class=\"noplot\">No runs to plot.</p>"
        if not html_plot.plottable(used):
            lo, hi = min(used), max(used)
            span = f"every input is {lo} bytes" if lo == hi else f"the inputs are {lo} to {hi} bytes"
            return (f"<p class=\"noplot\">No plot: {span}, less than a factor of {html_plot.MIN_SPAN:g} "
                    f"apart, too close for CPU time against size to tell anything.</p>")
        return html_plot.svg(series, self.limit, f"CPU time against input bytes, problem "
                                                 f"{text(self.problem.get('problem', '?'))}")


def _margin(entry: object, limit: float) -> str:
    entry = mapping(entry)
    if not entry:
        return "none"
    time = number(entry.get("time"))
    share = f"{time / limit:.2f} of the limit; " if limit > 0 else ""
    capped = ", stopped by the wall-clock cap" if entry.get("wall_capped") else ""
    return f"{time:.2f} s ({share}{text(entry.get('solution', '?'))}, test {text(entry.get('test', '?'))}{capped})"


def _coverage(coverage: dict[str, Json]) -> tuple[list[str], list[str]]:
    """Bounds reached and features hit by some test, and those never reached."""
    parts: list[str] = []
    never: list[str] = []
    for name, hits in mapping(coverage.get("bounds")).items():
        hits = mapping(hits)
        reached = [side for side in ("min", "max") if hits.get(side)]
        parts.append(f"{name} {'/'.join(reached) or 'neither bound'}")
        never += [f"{name} {side}" for side in ("min", "max") if not hits.get(side)]
    for name, hit in mapping(coverage.get("features")).items():
        parts.append(f"feature {name} {'hit' if hit else 'never hit'}")
        if not hit:
            never.append(f"feature {name}")
    return parts, never


def findings(problem: dict[str, Json]) -> str:
    """What the package checks found, when the entry holds it: faults, warnings,
    time-limit margins, repeated runs, validator coverage."""
    out = []
    for fault in items(problem.get("faults")):
        out.append(f"<div class=\"warn fault\"><b>fault</b>: {esc(fault)}</div>")
    for warning in items(problem.get("warnings")):
        out.append(f"<div class=\"warn\"><b>warning</b>: {esc(warning)}</div>")
    margins = mapping(problem.get("margins"))
    if margins:
        limit = number(margins.get("time_limit"), number(problem.get("time_limit")))
        out.append(f"<p class=\"margins\"><b>time-limit margins</b> (limit {limit:g} s): slowest accepted "
                   f"{esc(_margin(margins.get('slowest_accepted'), limit))}; fastest TL "
                   f"{esc(_margin(margins.get('fastest_time_limit'), limit))}</p>")
    for r in dicts(problem.get("repeated")):
        times = ", ".join(f"{number(t):.2f}" for t in items(r.get("times")))
        out.append(f"<p class=\"repeated\">near the limit, run again: {esc(r.get('solution'))} on test "
                   f"{esc(r.get('test'))}: {esc(times)} s, judged {esc(r.get('verdict'))} on the median</p>")
    for s in dicts(problem.get("solutions")):
        for e in dicts(s.get("group_expectations")):
            counts = ", ".join(f"{n} {v}" for v, n in mapping(e.get("counts")).items() if n) or "not run"
            points = f"{number(e.get('points')):g} points, " if e.get("points") is not None else ""
            holds = ("yes" if e.get("holds") is True else "<span class=\"broken\">NO</span>"
                     if e.get("holds") is False else "not judged")
            out.append(f"<p class=\"group-expectation\">expected of {esc(s.get('name'))} on group "
                       f"{esc(e.get('group'))}: {esc(e.get('expected'))}; found {esc(points + counts)}: {holds}</p>")
    tests = dicts(problem.get("checker_tests"))
    if tests:
        agree = sum(1 for t in tests if t.get("agrees") is True)
        out.append(f"<p class=\"checker-tests\"><b>checker tests</b>: {agree} of {len(tests)} judged as their "
                   "lines expect" + "".join(f"; line {esc(t.get('line'))}: expected {esc(t.get('expected'))}, "
                                            f"given {esc(t.get('verdict') or 'no verdict')}"
                                            for t in tests if t.get("agrees") is not True) + "</p>")
    proposal = mapping(problem.get("time_limit_proposal"))
    if proposal and problem.get("time_limit_given") is False:
        out.append(f"<p class=\"proposal\"><b>time limit</b>: the package gives none; {esc(proposal.get('text'))}</p>")
    parts, never = _coverage(mapping(problem.get("coverage")))
    if parts:
        out.append(f"<p class=\"coverage\"><b>validator coverage</b>: {esc(', '.join(parts))}"
                   + (f"; <span class=\"broken\">never reached: {esc(', '.join(never))}</span>" if never else "")
                   + "</p>")
    return "\n".join(out)


def slowest_accepted(problems: list[dict[str, Json]]) -> tuple[float, str, str, object] | None:
    """The accepted run (a main or accepted solution's OK) closest to its limit:
    (fraction, problem, solution, test), or None."""
    best = None
    for p in problems:
        limit = number(p.get("time_limit"))
        if limit <= 0:
            continue
        for s in dicts(p.get("solutions")):
            if s.get("role") not in ACCEPTING:
                continue
            for r in runs_of(s, limit):
                if r.verdict == "OK" and (best is None or r.time / limit > best[0]):
                    best = (r.time / limit, text(p.get("problem", "?")), text(s.get("name", "?")), r.test)
    return best
