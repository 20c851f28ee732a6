"""The contest package judging systems import (the Contest Package Format):
contest.yaml and problems.yaml, each problem beside them in the ICPC problem
package format (its folder and its zip, named by its id, as --export icpc
writes them), the problem set and the samples zip. A problem's statement PDF
is stored where the format keeps the files problems.yaml refers to,
problems/<id>/<id>.pdf."""

from __future__ import annotations

import json
import os
import shutil
from dataclasses import dataclass

from ...model.results import ProblemReport
from ..icpc import export
from .contest_file import Contest
from .problemset import Published

MIME = {".pdf": "application/pdf", ".zip": "application/zip", ".html": "text/html"}


@dataclass
class Exported:
    """One problem of the contest as exported: its label and the plan of its export."""
    label: str
    plan: export.Plan
    report: ProblemReport


def _quoted(text: str) -> str:
    """A YAML scalar that stays a string: JSON's quoting is YAML's too."""
    return json.dumps(text, ensure_ascii=False)


def _penalty(minutes: int) -> str:
    return f"{minutes // 60}:{minutes % 60:02d}:00"


def scoreboard_type(problems: list[Exported]) -> str:
    """A contest with a scored problem has a score scoreboard; else pass-fail."""
    return "score" if any(p.plan.pkg.groups for p in problems) else "pass-fail"


def contest_yaml(contest: Contest, problems: list[Exported]) -> str:
    kind = scoreboard_type(problems)
    lines = [f"# Written by ./verify from {os.path.basename(contest.path)}",
             f"id: {_quoted(contest.ident)}",
             f"name: {_quoted(contest.name)}"]
    if contest.start_time:
        lines.append(f"start_time: {_quoted(contest.start_time)}")
    lines += [f"duration: {_quoted(contest.duration)}", f"scoreboard_type: {kind}"]
    if kind == "pass-fail":
        lines.append(f"penalty_time: {_quoted(_penalty(contest.penalty_minutes))}")
    return "\n".join(lines) + "\n"


def test_count(report: ProblemReport) -> int:
    return len(report.tests)


def problems_yaml(contest: Contest, problems: list[Exported], statements: dict[str, str]) -> str:
    """problems.yaml: per problem, in the contest's order, its id (the folder
    of its export), label, name, ordinal, colour, limits, test count and uuid;
    statements: id -> the file name of its statement PDF."""
    colours = {p.label: p for p in contest.problems}
    lines = [f"# Written by ./verify from {os.path.basename(contest.path)}"]
    for ordinal, p in enumerate(problems, 1):
        plan, pkg = p.plan, p.plan.pkg
        lines += [f"- id: {_quoted(plan.short_name)}",
                  f"  uuid: {_quoted(export.problem_uuid(plan.short_name, plan.title))}",
                  f"  label: {_quoted(p.label)}",
                  f"  name: {_quoted(plan.title)}",
                  f"  ordinal: {ordinal}"]
        chosen = colours.get(p.label)
        if chosen and chosen.colour:
            lines.append(f"  color: {_quoted(chosen.colour)}")
        if chosen and chosen.rgb:
            lines.append(f"  rgb: {_quoted(chosen.rgb)}")
        lines += [f"  time_limit: {round(pkg.time_limit, 3):g}",
                  f"  memory_limit: {pkg.memory_limit}",
                  "  output_limit: 64",
                  f"  test_data_count: {test_count(p.report)}"]
        if pkg.groups:
            lines.append(f"  max_score: {sum(g.points for g in pkg.groups):g}")
        if plan.short_name in statements:
            lines += ["  statement:", f"  - filename: {_quoted(statements[plan.short_name])}",
                      f"    mime: {MIME['.pdf']}"]
    return "\n".join(lines) + "\n"


def write(contest: Contest, problems: list[Exported], published: Published, out: str) -> list[str]:
    """Writes the contest's files into out, beside its exported problems; the
    names of the files written."""
    statements: dict[str, str] = {}
    for p in problems:
        pdf = p.report.statement_files.get("pdf")
        if pdf and os.path.isfile(pdf):
            name = f"{p.plan.short_name}.pdf"
            target = os.path.join(out, "problems", p.plan.short_name, name)
            os.makedirs(os.path.dirname(target), exist_ok=True)
            shutil.copyfile(pdf, target)
            statements[p.plan.short_name] = name
    written = []
    for name, text in (("contest.yaml", contest_yaml(contest, problems)),
                       ("problems.yaml", problems_yaml(contest, problems, statements))):
        with open(os.path.join(out, name), "w", encoding="utf-8") as f:
            f.write(text)
        written.append(name)
    for kind in ("pdf", "samples"):
        source = published.files.get(kind)
        if source:
            shutil.copyfile(source, os.path.join(out, os.path.basename(source)))
            written.append(os.path.basename(source))
    return written
