"""The per-problem tables, the solution-by-test matrix and the JSON results."""

import json
import os

from .package import VERDICTS


def _time(outcome_time, limit, tl):
    return f">{limit:.2f}" if tl else f"{outcome_time:.2f}"


def _table(headers, rows):
    widths = [max(len(str(r[i])) for r in [headers] + rows) for i in range(len(headers))]
    lines = ["  ".join(str(c).ljust(w) for c, w in zip(headers, widths)).rstrip()]
    for row in rows:
        lines.append("  ".join(str(c).ljust(w) for c, w in zip(row, widths)).rstrip())
    return lines


def problem_table(report):
    pkg = report.package
    lines = [f"Problem {pkg.name} ({pkg.ident}): {len(report.tests)} tests, "
             f"time limit {pkg.time_limit:g} s, memory limit {pkg.memory_limit} MiB"]
    headers = ["solution", "role"] + list(VERDICTS) + ["slowest", "role holds", "first failure"]
    rows = []
    for s in report.solutions:
        counts = s.counts()
        tl = any(o.verdict == "TL" for o in s.outcomes.values())
        first = s.first_failure()
        failure = ""
        if first:
            number, outcome = first
            failure = f"test {number} {outcome.verdict}: {report.tests[number - 1].plan.text}"
        rows.append([s.solution.name, s.solution.role] + [counts.get(v, 0) for v in VERDICTS]
                    + [_time(s.slowest(), pkg.time_limit, tl) + " s", "yes" if s.holds() else "NO", failure])
    lines += ["  " + line for line in _table(headers, rows)]
    hits = bounds_line(report)
    if hits:
        lines.append("  validator bounds reached: " + hits)
    return "\n".join(lines)


def bounds_line(report):
    """Which named values of the validator reached their minimum or maximum on some test."""
    merged = {}
    for t in report.tests:
        for name, hits in t.bounds.items():
            merged.setdefault(name, set()).update(hits)
    parts = []
    for name in sorted(merged):
        hits = merged[name]
        parts.append(f"{name} " + ("/".join(h for h in ("min", "max") if h in hits) or "none"))
    return ", ".join(parts)


def details(report):
    """Every test: its plan line, then each solution's verdict and CPU time."""
    pkg = report.package
    headers = ["test"] + [s.solution.name for s in report.solutions] + ["plan"]
    rows = []
    for t in report.tests:
        row = [str(t.number)]
        for s in report.solutions:
            o = s.outcomes[t.number]
            row.append(f"{o.verdict} {_time(o.time, pkg.time_limit, o.verdict == 'TL')}")
        rows.append(row + [f"line {t.plan.line}: {t.plan.text}"])
    return "\n".join("  " + line for line in _table(headers, rows))


def _size(path):
    try:
        return os.path.getsize(path)
    except OSError:
        return None


def to_json(reports, exit_code):
    problems = []
    for r in reports:
        pkg = r.package
        problems.append({
            "problem": pkg.name,
            "id": pkg.ident,
            "package": pkg.path,
            "time_limit": pkg.time_limit,
            "memory_limit_mib": pkg.memory_limit,
            "tests": [{"number": t.number, "file": t.path, "package_line": t.plan.line, "plan": t.plan.text,
                       "bytes": _size(t.path), "sample": t.plan.sample,
                       "bounds": {k: sorted(v) for k, v in t.bounds.items()}} for t in r.tests],
            "solutions": [{
                "name": s.solution.name,
                "role": s.solution.role,
                "role_holds": s.holds(),
                "counts": {v: s.counts().get(v, 0) for v in VERDICTS},
                "slowest": round(s.slowest(), 3),
                "first_failure": s.first_failure()[0] if s.first_failure() else None,
                "results": [{"test": n, "verdict": o.verdict, "time": round(o.time, 3),
                             "memory_kib": o.memory >> 10, "message": o.message}
                            for n, o in sorted(s.outcomes.items())],
            } for s in r.solutions],
        })
    return json.dumps({"exit_code": exit_code, "problems": problems}, indent=2) + "\n"
