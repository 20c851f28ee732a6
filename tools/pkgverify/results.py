"""build/verify-results.json: written at every end of a run (success,
contradicted role, package fault, interruption, unexpected error). It holds
one entry per problem, keyed by its package file: a run replaces the entries
of the problems it checks and keeps those of the others, each entry naming
the run that wrote it (run_id), so that entries of earlier runs show as such.
The exit code, end and reason at the top are those of the run that wrote the
file, and concern its own entries."""

from __future__ import annotations

import datetime
import hashlib
import json
import os
import uuid

from .package import VERDICTS
from .report import role_text

FILE_NAME = "verify-results.json"


def now() -> str:
    return datetime.datetime.now(datetime.timezone.utc).isoformat(timespec="seconds")


def new_run_id() -> str:
    """A name of one run, unique across runs and machines."""
    return uuid.uuid4().hex


def package_key(path: str) -> str:
    """The key of a problem's entry: its package file, symbolic links resolved."""
    return os.path.realpath(path)


def sources_hash(folder):
    """SHA-256 over the names and bytes of every file of a problem folder."""
    digest = hashlib.sha256()
    for base, dirs, files in os.walk(folder):
        dirs[:] = sorted(d for d in dirs if not d.startswith("."))
        for name in sorted(files):
            path = os.path.join(base, name)
            digest.update(os.path.relpath(path, folder).encode() + b"\0")
            try:
                with open(path, "rb") as f:
                    digest.update(hashlib.sha256(f.read()).digest())
            except OSError:
                digest.update(b"unreadable")
    return digest.hexdigest()


def _size(path):
    try:
        return os.path.getsize(path)
    except OSError:
        return None


def problem_entry(report, state, ran_at, run_id, fault=""):
    """One problem's entry. state: "complete", "interrupted", "fault" or "error"."""
    pkg = report.package
    entry = {
        "problem": pkg.name,
        "id": pkg.ident,
        "package": package_key(pkg.path),
        "run_id": run_id,
        "state": state,
        "subset": report.subset,
        "ran_at": ran_at,
        "sources_sha256": sources_hash(os.path.dirname(pkg.path)),
        "kind": "interactive" if pkg.interactor else "batch",
        "time_limit": pkg.time_limit,
        "memory_limit_mib": pkg.memory_limit,
        "groups": [{"name": g.name, "points": g.points, "rule": g.rule,
                    "tests": [t.number for t in report.tests if t.plan.group == g.name]} for g in pkg.groups],
        "tests": [{"number": t.number, "file": t.path, "package_line": t.plan.line, "plan": t.plan.text,
                   "bytes": _size(t.path), "sample": t.plan.sample, "group": t.plan.group or None,
                   "bounds": {k: sorted(v) for k, v in t.bounds.items()}, "features": t.features}
                  for t in report.tests],
        "solutions": [{
            "name": s.solution.name,
            "role": role_text(s.solution),
            "role_holds": s.holds() if state == "complete" else None,
            "counts": {v: s.counts().get(v, 0) for v in VERDICTS + ("PT",)},
            "slowest": round(s.slowest(), 3),
            "peak_memory_kib": s.peak_memory() >> 10,
            "first_failure": s.first_failure()[0] if s.first_failure() else None,
            "score": s.score(),
            "group_scores": s.groups or None,
            "expected_score": list(s.solution.score) if s.solution.score else None,
            "results": [{"test": n, "verdict": o.verdict, "time": round(o.time, 3),
                         "memory_kib": o.memory >> 10, "message": o.message, "fraction": o.fraction,
                         "repeats": o.repeats or None, "stopped": o.stopped, "reused": o.reused}
                        for n, o in sorted(s.outcomes.items())],
        } for s in report.solutions],
    }
    found = report.checks
    if found is not None:
        entry.update({"faults": found.faults, "warnings": found.warnings, "coverage": found.coverage,
                      "margins": found.margins, "repeated": found.repeated})
    if fault:
        entry["fault"] = fault
    return entry


def _previous(path):
    """The entries of the file as it is whose package file still exists."""
    try:
        with open(path, encoding="utf-8") as f:
            data = json.load(f)
        problems = data.get("problems", [])
        return [p for p in problems if isinstance(p, dict) and isinstance(p.get("package"), str)
                and os.path.exists(p["package"])]
    except (OSError, ValueError, AttributeError):
        return []


def write(work, exit_code, end, reason, entries, mode="check", run_id="", started_at=""):
    """Writes the results file: this run's end and its problem entries, merged
    over the previous file's entries of other problems (keyed by package file).
    end: "success", "contradicted", "fault", "interrupted" or "error".
    Returns the path, or None when the folder cannot be written."""
    path = os.path.join(work, FILE_NAME)
    problems = {package_key(p["package"]): p for p in _previous(path)}
    for entry in entries:
        problems[entry["package"]] = entry
    data = {"run_id": run_id, "started_at": started_at, "exit_code": exit_code, "end": end, "reason": reason,
            "mode": mode, "finished_at": now(), "problems": list(problems.values())}
    try:
        os.makedirs(work, exist_ok=True)
        temporary = path + ".tmp"
        with open(temporary, "w", encoding="utf-8") as f:
            f.write(json.dumps(data, indent=2) + "\n")
        os.replace(temporary, path)
    except OSError:
        return None
    return path
