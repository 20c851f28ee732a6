"""The per-problem tables and the solution-by-test matrix."""

from .package import VERDICTS


def _time(outcome_time, limit, tl):
    return f">{limit:.2f}" if tl else f"{outcome_time:.2f}"


def _mib(memory_bytes):
    return f"{memory_bytes / (1 << 20):.1f}"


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
    headers = ["solution", "role"] + list(VERDICTS) + ["slowest", "peak MiB", "role holds", "first failure"]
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
                    + [_time(s.slowest(), pkg.time_limit, tl) + " s", _mib(s.peak_memory()),
                       "yes" if s.holds() else "NO", failure])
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
    """Every test: each solution's verdict, CPU time (s) and peak memory (MiB), then the plan line."""
    pkg = report.package
    headers = ["test"] + [s.solution.name for s in report.solutions] + ["plan"]
    rows = []
    for t in report.tests:
        row = [str(t.number)]
        for s in report.solutions:
            o = s.outcomes[t.number]
            row.append(f"{o.verdict} {_time(o.time, pkg.time_limit, o.verdict == 'TL')} {_mib(o.memory)}")
        rows.append(row + [f"line {t.plan.line}: {t.plan.text}"])
    return "\n".join("  " + line for line in _table(headers, rows))
