"""The HTML report: one self-contained page (inline CSS, SVG and a few lines of
script, nothing fetched) drawn from the JSON results, so that a setter sees at
a glance which solution fails where, how close each run is to its limit and how
time grows with the size of the test.

The summary at the top says which run wrote the file and counts exactly the
entries below it, this run's apart from those kept from earlier runs, so that
it agrees with that run's exit code. problem-<folder> anchors open one problem
alone."""

from __future__ import annotations

import os

from . import statements
from .problem import (ALL_VERDICTS, COLOURS, MEANINGS, Json, Section, dicts, esc, section_ids,
                           slowest_accepted, text)

FILE_NAME = "verify-report.html"

STYLE = """
body { font: 14px/1.4 system-ui, sans-serif; margin: 0; padding: 0 1.5em 1.5em; color: #212121; }
h1 { font-size: 1.5em; margin: 0 0 .5em; padding-top: .6em; }
h2 { font-size: 1.25em; margin: .2em 0 .3em; border-bottom: 1px solid #bbb; }
h3 { font-size: 1em; margin: 1em 0 .3em; }
section.problem { padding-top: .4em; margin-top: 1.5em; }
section.problem[data-run=earlier] { border-left: 4px dashed #888; padding-left: .8em; }
table { border-collapse: collapse; margin: .3em 0; }
th, td { border: 1px solid #ccc; padding: 2px 6px; text-align: left; }
th { background: #f5f5f5; }
td.cell { text-align: right; font-variant-numeric: tabular-nums; min-width: 3.5em; white-space: nowrap; }
td.cell .code { font-weight: bold; font-size: .85em; }
td.cell .pts { display: block; font-size: .8em; }
td.cell .mark { font-size: .75em; margin-left: 1px; }
td.cell.lower .val { text-decoration: underline dotted; }
td.cell.fault { background: repeating-linear-gradient(45deg, #fff 0 3px, #d55e00 3px 6px); }
td.cell.none { background: repeating-linear-gradient(45deg, #fff 0 3px, #e4e4e4 3px 6px); color: #555;
               text-align: center; }
body[data-view=message] td.cell .val { display: inline-block; max-width: 18em; overflow: hidden;
               text-overflow: ellipsis; vertical-align: bottom; }
td.plan { font-family: monospace; white-space: nowrap; color: #444; }
td.group, table.roles td { white-space: nowrap; }
td.bound { text-decoration: underline dotted; }
tr.score .expected { display: block; font-weight: normal; font-size: .8em; }
tr.group-points td, tr.score td { background: #f5f5f5; font-weight: bold; text-align: right; }
tr.group-points td.plan, tr.score td.plan, tr.group-points td.group, tr.score td.group { text-align: left;
               font-weight: normal; }
.holds { color: #00573f; font-weight: bold; }
.broken { color: #a33a00; font-weight: bold; }
td.broken, td.holds { background: #fff; }
.summary { background: #fafafa; border: 1px solid #ddd; padding: .6em 1em; display: inline-block; }
.summary p { margin: .2em 0; }
.warn { background: #fff8e1; border-left: 4px solid #E69F00; padding: .3em .8em; margin: .3em 0; }
.fault { background: #fdeee6; border-left-color: #D55E00; }
.legend { margin: .3em 0; }
.legend .key { display: inline-block; padding: 0 .4em; margin: 0 .2em 0 .6em; border: 1px solid #999;
               font-weight: bold; font-size: .85em; }
.badge { display: inline-block; font-size: .7em; font-weight: normal; padding: 0 .5em; margin-left: .6em;
         border: 1px solid; border-radius: .8em; vertical-align: middle; }
.badge.interactive { color: #0072B2; }
.badge.earlier { color: #555; border-style: dashed; }
.badge.partial { color: #a33a00; border-style: dotted; }
.package, .note { color: #555; }
.nav { margin: 0; font-size: .85em; }
.scroll { overflow-x: auto; }
svg text { font: 11px system-ui, sans-serif; }
button { margin: 0 .2em; }
button[aria-pressed=true] { font-weight: bold; }
/* A problem's anchor (#problem-<folder>, or a test of it) shows that problem alone, at the top. */
body:has(section.problem:target, section.problem :target) > :not(section.problem:is(:target, :has(:target))) {
  display: none; }
body:has(section.problem:target, section.problem :target) section.problem { margin-top: 0; }
"""

# Switches every matrix cell between CPU time (fraction of the limit), peak
# memory and the checker's (or interactor's) message.
SCRIPT = """
function showView(view) {
  var attribute = {time: 'data-time', memory: 'data-mem', message: 'data-msg'}[view];
  var buttons = document.querySelectorAll('button[data-view]');
  for (var i = 0; i < buttons.length; i++)
    buttons[i].setAttribute('aria-pressed', String(buttons[i].getAttribute('data-view') === view));
  var cells = document.querySelectorAll('td.cell[data-time]');
  for (var j = 0; j < cells.length; j++)
    cells[j].querySelector('.val').textContent = cells[j].getAttribute(attribute);
  document.body.setAttribute('data-view', view);
}
"""

VIEWS = (("time", "CPU time / limit"), ("memory", "memory (MiB)"), ("message", "messages"))


def run_of(data: dict[str, Json], entry: dict[str, Json]) -> str:
    """"this" for an entry the file's run wrote, "earlier" for one kept from an
    earlier run, "unknown" when the file does not say."""
    run = data.get("run_id")
    if not run:
        return "unknown"
    return "this" if entry.get("run_id") == run else "earlier"


def legend() -> str:
    keys = "".join(f"<span class=\"key\" data-verdict=\"{v}\" style=\"background:{COLOURS[v][0]};"
                   f"color:{COLOURS[v][1]}\">{v}</span>{esc(MEANINGS[v])}" for v in ALL_VERDICTS)
    return ("<div class=\"legend\"><b>Verdicts</b>:" + keys + "<br><b>Marks</b>:"
            "<span class=\"key none\" style=\"background:repeating-linear-gradient(45deg,#fff 0 3px,#e4e4e4 3px 6px)\">"
            "&ndash;</span>not run"
            "<span class=\"key\">&gt;</span>a lower bound: the run was stopped (hover for the limit)"
            "<span class=\"key\">idle</span>stopped while the solution and the interactor waited for each other"
            "<span class=\"key fault\" style=\"background:repeating-linear-gradient(45deg,#fff 0 3px,#d55e00 3px 6px)\">"
            "FAULT</span>no verdict: a program of the package failed on the run (hover for why)"
            "<span class=\"key\">*</span>judged on the median of repeats near the limit"
            "<span class=\"key\">&#8635;</span>reused from an earlier run</div>")


def view_buttons() -> str:
    return ("<p class=\"views\">Show: " + "".join(
        f"<button type=\"button\" data-view=\"{view}\" aria-pressed=\"{'true' if view == 'time' else 'false'}\" "
        f"onclick=\"showView('{view}')\">{label}</button>" for view, label in VIEWS) + "</p>")


def roles_count(problems: list[dict[str, Json]]) -> tuple[int, int, list[tuple[str, str]]]:
    """(roles holding, solutions, the contradicted ones as (problem, 'solution (role)'))."""
    holding, total = 0, 0
    broken: list[tuple[str, str]] = []
    for p in problems:
        for s in dicts(p.get("solutions")):
            total += 1
            if s.get("role_holds") is True:
                holding += 1
            elif s.get("role_holds") is False:
                broken.append((text(p.get("problem", "?")), f"{text(s.get('name', '?'))} ({text(s.get('role', '?'))})"))
    return holding, total, broken


def roles_text(problems: list[dict[str, Json]]) -> str:
    holding, total, broken = roles_count(problems)
    unjudged = total - holding - len(broken)
    out = f"<span class=\"{'broken' if broken else 'holds'}\">roles holding: {holding} of {total}</span>"
    if unjudged:
        out += f"; not judged: {unjudged}"
    if broken:
        out += "; contradicted: " + ", ".join(f"{esc(problem)}: {esc(what)}" for problem, what in broken)
    return out


def entries_table(data: dict[str, Json], problems: list[dict[str, Json]], ids: list[str]) -> str:
    known = bool(data.get("run_id"))
    rows = ["<table class=\"entries\"><tr><th>problem</th><th>kind</th>" + ("<th>run</th>" if known else "")
            + "<th>checked</th><th>state</th><th>roles holding</th><th>contradicted</th></tr>"]
    for p, anchor in zip(problems, ids):
        run = run_of(data, p)
        holding, total, broken = roles_count([p])
        state = text(p.get("state")) or "complete"
        state_class = " class=\"broken\"" if state != "complete" else ""
        label = "this run" if run == "this" else "an earlier run"
        where = f"<td title=\"{esc(p.get('run_id', ''))}\">{label}</td>" if known else ""
        rows.append(f"<tr data-run=\"{run}\" data-holding=\"{holding}\" data-solutions=\"{total}\" "
                    f"data-problem=\"{esc(anchor)}\">"
                    f"<td><a href=\"#{esc(anchor)}\">{esc(p.get('problem', '?'))}</a> ({esc(p.get('id', ''))})</td>"
                    f"<td>{esc(p.get('kind', ''))}</td>{where}<td>{esc(p.get('ran_at', ''))}</td>"
                    f"<td{state_class}>{esc(state)}</td>"
                    f"<td class=\"{'broken' if broken else 'holds'}\">{holding} of {total}</td>"
                    f"<td>{esc(', '.join(what for _, what in broken))}</td></tr>")
    rows.append("</table>")
    return "\n".join(rows)


def run_line(data: dict[str, Json]) -> str:
    mode = text(data.get("mode")) or "check"
    if data.get("run_id"):
        what = f"Written by the {esc(mode)} run <code>{esc(data.get('run_id'))}</code>"
        if data.get("started_at"):
            what += f", started {esc(data.get('started_at'))}"
    else:
        what = f"Written by a {esc(mode)} run"
    if data.get("finished_at"):
        what += f", finished {esc(data.get('finished_at'))}"
    if "exit_code" in data:
        code = data.get("exit_code")
        reason = text(data.get("reason"))
        what += (f": <span class=\"{'holds' if code == 0 else 'broken'}\" id=\"exit-code\">exit code {esc(code)}"
                 + (f": {esc(reason)}" if reason else "") + "</span>")
    return f"<p class=\"run\">{what}</p>"


def summary(data: dict[str, Json], problems: list[dict[str, Json]], ids: list[str]) -> str:
    lines = ["<div class=\"summary\" id=\"summary\">", run_line(data)]
    if not problems:
        lines += ["<p class=\"totals\">No problem entries.</p>", "</div>"]
        return "\n".join(lines)
    lines.append(entries_table(data, problems, ids))
    runs = [run_of(data, p) for p in problems]
    this = [p for p, r in zip(problems, runs) if r == "this"]
    earlier = [p for p, r in zip(problems, runs) if r == "earlier"]
    if "unknown" in runs:
        lines.append(f"<p class=\"totals\">{len(problems)} problem{'s' if len(problems) != 1 else ''} "
                     f"(the file does not say which run wrote each): {roles_text(problems)}</p>")
    else:
        lines.append(f"<p class=\"totals\">This run: {len(this)} problem{'s' if len(this) != 1 else ''}"
                     + (f"; {roles_text(this)}" if this else "") + "</p>")
        if earlier:
            lines.append(f"<p class=\"totals earlier\">Kept from earlier runs, not part of this run's exit code: "
                         f"{len(earlier)} problem{'s' if len(earlier) != 1 else ''}; {roles_text(earlier)}</p>")
    best = slowest_accepted(problems)
    if best:
        fraction, problem, solution, test = best
        lines.append(f"<p>slowest accepted run: {fraction:.2f} of the time limit ({esc(problem)}, {esc(solution)}, "
                     f"test {esc(test)})</p>")
    lines.append("</div>")
    return "\n".join(lines)


def render(data: dict[str, Json], base: str = "") -> str:
    """The page; base: the report's folder, which links to rendered files are relative to."""
    if not isinstance(data, dict):
        data = {}
    problems = dicts(data.get("problems"))
    ids = section_ids(problems)
    body = ["<h1>Package report</h1>", summary(data, problems, ids), statements.contest_block(data, base)]
    for p, anchor in zip(problems, ids):
        body.append(Section(p, anchor, run_of(data, p) == "earlier", legend() + view_buttons(), base).html())
    return ("<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\">"
            "<title>Package report</title>"
            f"<style>{STYLE}{statements.STYLE}</style><script>{SCRIPT}</script></head>\n<body data-view=\"time\">\n"
            + "\n".join(body) + "\n</body></html>\n")


def write(data: dict[str, Json], path: str) -> str:
    """Writes the report whole, then renames it over the old one; nothing is
    left behind when it cannot be written. A name that is not UTF-8 (a
    folder's) is shown as on standard error: caf\\udce9."""
    tmp = path + ".tmp"
    try:
        with open(tmp, "w", encoding="utf-8", errors="backslashreplace") as f:
            f.write(render(data, os.path.dirname(os.path.abspath(path))))
        os.replace(tmp, path)
    except BaseException:
        try:
            os.remove(tmp)
        except OSError:
            pass
        raise
    return path

