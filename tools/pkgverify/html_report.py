"""The HTML report: one self-contained page (inline CSS, SVG and a few lines of
script, nothing fetched) drawn from the JSON results, so that a setter sees at
a glance which solution fails where, how close each run is to its limit and how
time grows with the size of the test."""

import html
import math
import os

from .package import VERDICTS

# Cell background and text colour of each verdict.
COLOURS = {
    "OK": ("#c8e6c9", "#1b5e20"),
    "WA": ("#ffcdd2", "#b71c1c"),
    "PE": ("#ffe0b2", "#e65100"),
    "TL": ("#d1c4e9", "#311b92"),
    "RE": ("#cfd8dc", "#263238"),
    "ML": ("#f8bbd0", "#880e4f"),
    "PT": ("#fff9c4", "#827717"),      # a partial score
}
OTHER_COLOUR = ("#eeeeee", "#212121")

# One line colour per solution in the plots.
PALETTE = ("#1f77b4", "#d62728", "#2ca02c", "#9467bd", "#ff7f0e", "#8c564b", "#e377c2",
           "#17becf", "#7f7f7f", "#bcbd22")


ACCEPTING = ("main", "accepted")

FILE_NAME = "verify-report.html"

STYLE = """
body { font: 14px/1.4 system-ui, sans-serif; margin: 1.5em; color: #212121; }
h1 { font-size: 1.5em; margin: 0 0 .5em; }
h2 { font-size: 1.25em; margin: 1.5em 0 .3em; border-bottom: 1px solid #bbb; }
h3 { font-size: 1em; margin: 1em 0 .3em; }
table { border-collapse: collapse; margin: .3em 0; }
th, td { border: 1px solid #ccc; padding: 2px 6px; text-align: left; }
th { background: #f5f5f5; }
td.cell { text-align: right; font-variant-numeric: tabular-nums; min-width: 3.5em; }
td.plan { font-family: monospace; white-space: nowrap; color: #444; }
.holds { color: #1b5e20; font-weight: bold; }
.broken { color: #b71c1c; font-weight: bold; }
.summary { background: #fafafa; border: 1px solid #ddd; padding: .6em 1em; display: inline-block; }
.warn { background: #fff8e1; border-left: 4px solid #ffb300; padding: .3em .8em; margin: .3em 0; }
.fault { background: #ffebee; border-left-color: #c62828; }
.legend span { display: inline-block; padding: 0 .5em; margin-right: .3em; border: 1px solid #ccc; }
.scroll { overflow-x: auto; }
svg text { font: 11px system-ui, sans-serif; }
button { margin: .3em 0; }
"""

# What the browser made of the page, run at the end of the body and kept on
# <body> for a headless check.
RENDERED = """
(function () {
  var body = document.body, cells = document.querySelectorAll('td.cell');
  body.setAttribute('data-rendered-cells', cells.length);
  for (var i = 0; i < cells.length; i++) {
    var name = 'data-rendered-' + cells[i].getAttribute('data-verdict').toLowerCase();
    if (!body.hasAttribute(name)) body.setAttribute(name, getComputedStyle(cells[i]).backgroundColor);
  }
  var drawn = 0, plots = document.querySelectorAll('svg.plot');
  for (var j = 0; j < plots.length; j++) if (plots[j].getBoundingClientRect().width > 0) drawn++;
  body.setAttribute('data-rendered-plots', drawn);
})();
"""

# Switches every matrix between CPU time (fraction of the limit) and memory.
SCRIPT = """
function toggleView(button) {
  var memory = button.getAttribute('data-view') !== 'memory';
  button.setAttribute('data-view', memory ? 'memory' : 'time');
  button.textContent = memory ? 'Show CPU time / limit' : 'Show memory (MiB)';
  var cells = document.querySelectorAll('td.cell');
  for (var i = 0; i < cells.length; i++)
    cells[i].textContent = cells[i].getAttribute(memory ? 'data-mem' : 'data-time');
}
"""


def esc(value):
    return html.escape(str(value), quote=True)


def _fraction(time, limit):
    return time / limit if limit > 0 else 0.0


def _solutions(problem):
    return problem.get("solutions", [])


def _score(solution):
    score = solution.get("score")
    if score is None:
        return ""
    groups = solution.get("group_scores")
    text = f"{score:g}" if isinstance(score, (int, float)) else str(score)
    if isinstance(groups, dict) and groups:
        text += " (" + ", ".join(f"{k}: {v:g}" if isinstance(v, (int, float)) else f"{k}: {v}"
                                 for k, v in groups.items()) + ")"
    return text


def slowest_accepted(problems):
    """The accepted run (a main or accepted solution's OK) closest to its limit:
    (fraction, problem, solution, test), or None."""
    best = None
    for p in problems:
        limit = p.get("time_limit", 0)
        for s in _solutions(p):
            if s.get("role") not in ACCEPTING:
                continue
            for r in s.get("results", []):
                if r.get("verdict") != "OK":
                    continue
                f = _fraction(r.get("time", 0.0), limit)
                if best is None or f > best[0]:
                    best = (f, p.get("problem", "?"), s.get("name", "?"), r.get("test"))
    return best


def summary(data):
    problems = data.get("problems", [])
    total = sum(len(_solutions(p)) for p in problems)
    # role_holds is None for a problem whose run did not complete: not judged, not contradicted.
    broken = [(p.get("problem", "?"), s) for p in problems for s in _solutions(p) if s.get("role_holds") is False]
    lines = [f"<div class=\"summary\" id=\"summary\"><b>{len(problems)} problem"
             f"{'' if len(problems) == 1 else 's'}</b>: "
             + ", ".join(esc(p.get("problem", "?")) for p in problems) + "<br>"]
    if broken:
        lines.append(f"<span class=\"broken\">roles holding: {total - len(broken)} of {total}</span>; "
                     "contradicted: " + ", ".join(f"{esc(name)}: {esc(s.get('name'))} ({esc(s.get('role'))})"
                                                  for name, s in broken) + "<br>")
    else:
        lines.append(f"<span class=\"holds\">roles holding: {total} of {total}</span><br>")
    best = slowest_accepted(problems)
    if best:
        f, problem, solution, test = best
        lines.append(f"slowest accepted run: {f:.2f} of the time limit ({esc(problem)}, {esc(solution)}, "
                     f"test {esc(test)})<br>")
    if "exit_code" in data:
        reason = data.get("reason")
        lines.append(f"exit code {esc(data['exit_code'])}" + (f": {esc(reason)}" if reason else ""))
    lines.append("</div>")
    return "\n".join(lines)


def _legend():
    return "<div class=\"legend\">" + "".join(
        f"<span style=\"background:{COLOURS[v][0]};color:{COLOURS[v][1]}\">{v}</span>" for v in VERDICTS) + "</div>"


def roles_table(problem):
    sols = _solutions(problem)
    verdicts = list(VERDICTS) + [v for v in ("PT",) if any(s.get("counts", {}).get(v) for s in sols)]
    scored = any(s.get("score") is not None for s in sols)
    rows = ["<table class=\"roles\"><tr><th>solution</th><th>role</th>"
            + "".join(f"<th>{v}</th>" for v in verdicts) + ("<th>score</th>" if scored else "")
            + "<th>slowest / limit</th><th>role holds</th></tr>"]
    limit = problem.get("time_limit", 0)
    for s in sols:
        counts = s.get("counts", {})
        holds = s.get("role_holds")
        rows.append(f"<tr><td>{esc(s.get('name'))}</td><td>{esc(s.get('role'))}</td>"
                    + "".join(f"<td>{esc(counts.get(v, 0))}</td>" for v in verdicts)
                    + (f"<td>{esc(_score(s))}</td>" if scored else "")
                    + f"<td>{_fraction(s.get('slowest', 0.0), limit):.2f}</td>"
                    + ("<td class=\"holds\">yes</td>" if holds else "<td class=\"broken\">NO</td>" if holds is False
                       else "<td>not judged</td>") + "</tr>")
    rows.append("</table>")
    return "\n".join(rows)


def _margin(entry, limit):
    if not entry:
        return "none"
    return (f"{entry.get('time', 0):.2f} s ({_fraction(entry.get('time', 0), limit):.2f} of the limit; "
            f"{entry.get('solution', '?')}, test {entry.get('test', '?')})")


def _coverage(coverage):
    """Bounds reached and features hit by some test, and those never reached."""
    parts, never = [], []
    for name, hits in (coverage.get("bounds") or {}).items():
        reached = [side for side in ("min", "max") if hits.get(side)]
        parts.append(f"{name} {'/'.join(reached) or 'neither bound'}")
        never += [f"{name} {side}" for side in ("min", "max") if not hits.get(side)]
    for name, hit in (coverage.get("features") or {}).items():
        parts.append(f"feature {name} {'hit' if hit else 'never hit'}")
        if not hit:
            never.append(f"feature {name}")
    return parts, never


def findings(problem):
    """What the package checks found, when the results hold it; nothing otherwise:
    faults, warnings, time-limit margins, repeated runs, validator coverage."""
    out = []
    for fault in problem.get("faults") or []:
        out.append(f"<div class=\"warn fault\"><b>fault</b>: {esc(fault)}</div>")
    for warning in problem.get("warnings") or []:
        out.append(f"<div class=\"warn\"><b>warning</b>: {esc(warning)}</div>")
    margins = problem.get("margins")
    if margins:
        limit = margins.get("time_limit", problem.get("time_limit", 0))
        out.append(f"<p class=\"margins\"><b>time-limit margins</b> (limit {esc(limit)} s): slowest accepted "
                   f"{esc(_margin(margins.get('slowest_accepted'), limit))}; fastest TL "
                   f"{esc(_margin(margins.get('fastest_time_limit'), limit))}</p>")
    for r in problem.get("repeated") or []:
        times = ", ".join(f"{t:.2f}" for t in r.get("times", []))
        out.append(f"<p class=\"repeated\">near the limit, run again: {esc(r.get('solution'))} on test "
                   f"{esc(r.get('test'))}: {esc(times)} s, judged {esc(r.get('verdict'))} on the median</p>")
    coverage = problem.get("coverage")
    if coverage:
        parts, never = _coverage(coverage)
        out.append(f"<p class=\"coverage\"><b>validator coverage</b>: {esc(', '.join(parts))}"
                   + (f"; <span class=\"broken\">never reached: {esc(', '.join(never))}</span>" if never else "")
                   + "</p>")
    return "\n".join(out)


def matrix(problem):
    """Tests down, solutions across; each cell coloured by its verdict and
    showing CPU time as a fraction of the limit (memory on hover)."""
    limit = problem.get("time_limit", 0)
    sols = _solutions(problem)
    by_test = [{r.get("test"): r for r in s.get("results", [])} for s in sols]
    out = ["<div class=\"scroll\"><table class=\"matrix\"><tr><th>test</th>"
           + "".join(f"<th>{esc(s.get('name'))}</th>" for s in sols) + "<th>plan line</th></tr>"]
    for t in problem.get("tests", []):
        number = t.get("number")
        row = [f"<tr><td>{esc(number)}</td>"]
        for results in by_test:
            r = results.get(number)
            if r is None:
                row.append("<td></td>")
                continue
            verdict = r.get("verdict", "?")
            bg, fg = COLOURS.get(verdict, OTHER_COLOUR)
            time = r.get("time", 0.0)
            fraction = f"{_fraction(time, limit):.2f}"
            mem = f"{r.get('memory_kib', 0) / 1024:.1f}"
            hover = f"{verdict}: {time:.3f} s CPU ({fraction} of the limit), {mem} MiB"
            if r.get("message"):
                hover += "\n" + r["message"]
            row.append(f"<td class=\"cell v-{esc(verdict)}\" style=\"background:{bg};color:{fg}\" "
                       f"data-verdict=\"{esc(verdict)}\" data-time=\"{fraction}\" data-mem=\"{mem}\" "
                       f"title=\"{esc(hover)}\">{fraction}</td>")
        row.append(f"<td class=\"plan\">line {esc(t.get('package_line'))}: {esc(t.get('plan'))}</td></tr>")
        out.append("".join(row))
    out.append("</table></div>")
    return "\n".join(out)


def _test_bytes(test):
    if "bytes" in test:
        return test["bytes"]
    try:
        return os.path.getsize(test.get("file", ""))
    except OSError:
        return None


def _decades(lo, hi):
    return list(range(math.floor(math.log10(lo)), math.ceil(math.log10(hi)) + 1))


def plot(problem, width=640, height=360):
    """Log-log plot of CPU time against the input's byte count, one line per
    solution, the time limit as a dashed line."""
    limit = problem.get("time_limit", 0)
    sizes = {t.get("number"): _test_bytes(t) for t in problem.get("tests", [])}
    series = []
    for s in _solutions(problem):
        points = sorted((max(sizes[r["test"]], 1), max(r.get("time", 0.0), 1e-3), r.get("verdict", "?"))
                        for r in s.get("results", []) if sizes.get(r.get("test")) is not None)
        if points:
            series.append((s.get("name", "?"), points))
    if not series:
        return "<p>No runs to plot.</p>"
    xs = [p[0] for _, pts in series for p in pts]
    ys = [p[1] for _, pts in series for p in pts] + ([limit] if limit > 0 else [])
    xd = _decades(min(xs), max(max(xs), min(xs) * 10))
    yd = _decades(min(ys), max(max(ys), min(ys) * 10))
    left, right, top, bottom = 60, 150, 15, 40
    pw, ph = width - left - right, height - top - bottom

    def sx(v):
        return left + pw * (math.log10(v) - xd[0]) / (xd[-1] - xd[0])

    def sy(v):
        return top + ph * (1 - (math.log10(v) - yd[0]) / (yd[-1] - yd[0]))

    out = [f"<svg class=\"plot\" xmlns=\"http://www.w3.org/2000/svg\" width=\"{width}\" height=\"{height}\" "
           f"viewBox=\"0 0 {width} {height}\" role=\"img\" "
           f"aria-label=\"CPU time against input bytes, problem {esc(problem.get('problem', '?'))}\">",
           f"<rect x=\"{left}\" y=\"{top}\" width=\"{pw}\" height=\"{ph}\" fill=\"#fff\" stroke=\"#999\"/>"]
    for d in xd:
        x = sx(10 ** d)
        out.append(f"<line x1=\"{x:.1f}\" y1=\"{top}\" x2=\"{x:.1f}\" y2=\"{top + ph}\" stroke=\"#eee\"/>"
                   f"<text x=\"{x:.1f}\" y=\"{top + ph + 14}\" text-anchor=\"middle\">1e{d}</text>")
    for d in yd:
        y = sy(10 ** d)
        out.append(f"<line x1=\"{left}\" y1=\"{y:.1f}\" x2=\"{left + pw}\" y2=\"{y:.1f}\" stroke=\"#eee\"/>"
                   f"<text x=\"{left - 4}\" y=\"{y + 4:.1f}\" text-anchor=\"end\">1e{d} s</text>")
    out.append(f"<text x=\"{left + pw / 2:.1f}\" y=\"{height - 6}\" text-anchor=\"middle\">input size (bytes)</text>")
    out.append(f"<text transform=\"rotate(-90)\" x=\"{-(top + ph / 2):.1f}\" y=\"12\" "
               f"text-anchor=\"middle\">CPU time (s)</text>")
    if limit > 0:
        y = sy(limit)
        out.append(f"<line class=\"limit\" x1=\"{left}\" y1=\"{y:.1f}\" x2=\"{left + pw}\" y2=\"{y:.1f}\" "
                   f"stroke=\"#b71c1c\" stroke-dasharray=\"6 4\" stroke-width=\"1.5\"/>"
                   f"<text x=\"{left + pw - 4}\" y=\"{y - 4:.1f}\" text-anchor=\"end\" fill=\"#b71c1c\">"
                   f"time limit {limit:g} s</text>")
    for i, (name, points) in enumerate(series):
        colour = PALETTE[i % len(PALETTE)]
        path = " ".join(f"{sx(x):.1f},{sy(y):.1f}" for x, y, _ in points)
        out.append(f"<polyline class=\"series\" data-solution=\"{esc(name)}\" points=\"{path}\" fill=\"none\" "
                   f"stroke=\"{colour}\" stroke-width=\"1.5\" opacity=\"0.8\"/>")
        for x, y, verdict in points:
            out.append(f"<circle cx=\"{sx(x):.1f}\" cy=\"{sy(y):.1f}\" r=\"2.5\" fill=\"{colour}\">"
                       f"<title>{esc(name)}: {verdict}, {y:.3f} s, {x} bytes</title></circle>")
        ly = top + 12 + 16 * i
        out.append(f"<line x1=\"{left + pw + 10}\" y1=\"{ly - 4}\" x2=\"{left + pw + 30}\" y2=\"{ly - 4}\" "
                   f"stroke=\"{colour}\" stroke-width=\"2\"/><text x=\"{left + pw + 34}\" y=\"{ly}\">"
                   f"{esc(name)}</text>")
    out.append("</svg>")
    return "\n".join(out)


def problem_section(problem):
    name = problem.get("problem", "?")
    tests = problem.get("tests", [])
    head = (f"<section class=\"problem\" id=\"problem-{esc(problem.get('id', name))}\">"
            f"<h2>Problem {esc(name)} ({esc(problem.get('id', ''))})</h2>"
            f"<p>{len(tests)} tests, time limit {problem.get('time_limit', 0):g} s, memory limit "
            f"{esc(problem.get('memory_limit_mib', '?'))} MiB"
            + (f"; checked {esc(problem['ran_at'])}" if problem.get("ran_at") else "")
            + (f"; <span class=\"broken\">{esc(problem['state'])}</span>"
               if problem.get("state", "complete") != "complete" else "")
            + (f"<br><span class=\"broken\">{esc(problem['fault'])}</span>" if problem.get("fault") else "")
            + "</p>")
    return "\n".join([head, "<h3>Roles</h3>", roles_table(problem), findings(problem),
                      "<h3>Solutions by test (CPU time / limit; memory on hover)</h3>", matrix(problem),
                      "<h3>CPU time against test size (log-log)</h3>", plot(problem), "</section>"])


def render(data):
    problems = data.get("problems", [])
    body = [summary(data),
            "<p><button type=\"button\" data-view=\"time\" onclick=\"toggleView(this)\">Show memory (MiB)"
            "</button></p>", _legend()]
    body += [problem_section(p) for p in problems]
    return ("<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\">"
            "<title>Package report</title>"
            f"<style>{STYLE}</style><script>{SCRIPT}</script></head>\n<body>\n<h1>Package report</h1>\n"
            + "\n".join(body) + f"\n<script>{RENDERED}</script>\n</body></html>\n")


def write(data, path):
    tmp = path + ".tmp"
    with open(tmp, "w", encoding="utf-8") as f:
        f.write(render(data))
    os.replace(tmp, path)
    return path
