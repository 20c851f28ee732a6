"""build/verify-results.json: written at every end of a run (success,
contradicted role, package fault, interruption, unexpected error). It holds
one entry per problem, keyed by its package file (and apart, the entry of a
partial run): a run replaces the entries of the problems it checks and keeps
those of the others, each entry naming
the run that wrote it (run_id), so that entries of earlier runs show as such.
The exit code, end and reason at the top are those of the run that wrote the
file, and concern its own entries; an entry whose package file is gone is
dropped.

The file is written whole under a temporary name of its own, then renamed
over the old one (the run holds the work folder's lock, see worklock.py), so
a reader sees the old file or the new one, never a part. An entry of the old
file that is not of the shape this version writes is dropped with a warning
instead of reaching the report."""

from __future__ import annotations

import datetime
import errno
import json
import os
import stat
import sys
import tempfile
import uuid
from typing import Any, Optional

from ..errors import PackageError, WriteFailed
from ..model.problem import VERDICTS
from ..model.results import ProblemReport, isolation_of
from ..system import outside
from .console import role_text

Json = Any                # a value read from or written to a JSON file
Entry = dict[str, Json]   # one problem's entry

FILE_NAME = "verify-results.json"


def now() -> str:
    return datetime.datetime.now(datetime.timezone.utc).isoformat(timespec="seconds")


def new_run_id() -> str:
    """A name of one run, unique across runs and machines."""
    return uuid.uuid4().hex


def package_key(path: str) -> str:
    """The key of a problem's entry: its package file, symbolic links resolved."""
    return os.path.realpath(path)


def entry_key(entry: Entry) -> tuple[str, bool]:
    """The key entries are merged by: the package file, and whether the entry
    is of a partial run (--tests, --solutions), which never replaces the
    entry of a whole run."""
    return package_key(entry["package"]), bool(entry.get("subset"))


def _size(path: str) -> Optional[int]:
    try:
        return os.path.getsize(path)
    except OSError:
        return None


def problem_entry(report: ProblemReport, state: str, ran_at: str, run_id: str, sources: str,
                  fault: str = "") -> Entry:
    """One problem's entry. state: "complete", "interrupted", "fault" or
    "error"; run_id: the run that writes it; sources: the sources hash taken
    as the problem started."""
    pkg = report.package
    entry: Entry = {
        "problem": pkg.name,
        "id": pkg.ident,
        "package": package_key(pkg.path),
        "run_id": run_id,
        "state": state,
        "subset": report.subset,
        "ran_at": ran_at,
        "sources_sha256": sources,
        "kind": "interactive" if pkg.interactor else "batch",
        "time_limit": report.time_limit,
        "memory_limit_mib": pkg.memory_limit,
        "groups": [{"name": g.name, "points": g.points, "rule": g.rule, "depends": g.depends,
                    "tests": [t.number for t in report.tests if t.plan.group == g.name]} for g in pkg.groups],
        "time_limit_given": pkg.time_limit_given,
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
            "first_failure": first[0] if (first := s.first_failure()) else None,
            "score": s.score(),
            "group_scores": s.groups or None,
            "expected_score": list(s.solution.score) if s.solution.score else None,
            "group_expectations": [{"group": e.group, "expected": e.text().split("=", 1)[1],
                                    "counts": s.group_counts(e.group), "points": s.groups.get(e.group),
                                    "holds": s.group_holds(e) if state == "complete" else None}
                                   for e in s.solution.groups],
            "faulted": [{"test": n, "message": text} for n, text in sorted(s.faulted.items())],
            "results": [{"test": n, "verdict": o.verdict, "time": round(o.time, 3),
                         "memory_kib": o.memory >> 10, "message": o.message, "fraction": o.fraction,
                         "repeats": o.repeats or None, "stopped": o.stopped, "reused": o.reused,
                         "stderr": o.stderr, "box": o.box or None}
                        for n, o in sorted(s.outcomes.items())],
        } for s in report.solutions],
    }
    entry["isolation"] = isolation_of([o for s in report.solutions for o in s.outcomes.values()])
    found = report.checks
    if found is not None:
        entry.update({"faults": found.faults, "warnings": found.warnings, "coverage": found.coverage,
                      "margins": found.margins, "repeated": found.repeated, "checker_tests": found.checker_tests,
                      "time_limit_proposal": found.proposal})
    if report.statement_files:
        entry["statement"] = dict(report.statement_files)
    if fault:
        entry["fault"] = fault
    return entry


# The shape of a problem entry as problem_entry() writes it: a type, a tuple
# of types, a list of one shape, or a dict of key -> shape (every key listed
# must be there; others may be). NUMBER excludes bool, which JSON keeps apart.
NUMBER = "number"
TEXTS = [str]
RESULT_SHAPE = {"test": int, "verdict": str, "time": NUMBER, "memory_kib": int, "message": str,
                "fraction": NUMBER, "repeats": ([NUMBER], None)}
SOLUTION_SHAPE = {"name": str, "role": str, "role_holds": (bool, None), "counts": {}, "slowest": NUMBER,
                  "peak_memory_kib": int, "first_failure": (int, None), "score": (NUMBER, None),
                  "group_scores": ({}, None), "expected_score": ([NUMBER], None), "results": [RESULT_SHAPE]}
ENTRY_SHAPE = {"problem": str, "id": str, "package": str, "state": str, "ran_at": str, "sources_sha256": str,
               "kind": str, "time_limit": NUMBER, "memory_limit_mib": NUMBER,
               "groups": [{"name": str, "points": NUMBER, "rule": str, "tests": [int]}],
               "tests": [{"number": int, "file": str, "package_line": int, "plan": str}],
               "solutions": [SOLUTION_SHAPE]}
OPTIONAL_SHAPE = {"isolation": TEXTS, "faults": TEXTS, "warnings": TEXTS, "coverage": {}, "margins": {},
                  "repeated": [{}], "fault": str,
                  "checker_tests": [{"line": int, "test": int, "expected": str, "verdict": str, "agrees": bool}],
                  "time_limit_proposal": ({"limit": (NUMBER, None), "text": str}, None), "statement": {}}


def fits(value: Json, shape: object) -> bool:
    """Whether a JSON value has the given shape."""
    if isinstance(shape, tuple):
        return any(fits(value, s) for s in shape)
    if shape is None:
        return value is None
    if shape == NUMBER:
        return isinstance(value, (int, float)) and not isinstance(value, bool)
    if isinstance(shape, list):
        return isinstance(value, list) and all(fits(v, shape[0]) for v in value)
    if isinstance(shape, dict):
        return isinstance(value, dict) and all(k in value and fits(value[k], s) for k, s in shape.items())
    assert isinstance(shape, type)
    return isinstance(value, shape) and not (shape is int and isinstance(value, bool))


def readable_entry(entry: Json) -> bool:
    """Whether an entry of an earlier results file has this version's shape."""
    return fits(entry, ENTRY_SHAPE) and all(fits(entry[k], s) for k, s in OPTIONAL_SHAPE.items() if k in entry)


def previous_entries(path: str) -> tuple[list[Entry], list[str]]:
    """The entries of an earlier results file that this version can read, and
    a warning for each one it cannot (and for a file it cannot read at all)."""
    try:
        info = os.stat(path)
    except OSError:
        return [], []   # nothing to keep
    if stat.S_ISDIR(info.st_mode):
        return [], []   # reported by write()
    if not stat.S_ISREG(info.st_mode):
        # A FIFO would block the run's end, where signals no longer stop it.
        return [], [f"{path} is {outside.kind_of(info.st_mode)}, not a regular file: it is replaced"]
    try:
        with outside.open_regular(os.path.realpath(path), path) as f:
            data = json.loads(f.read(outside.max_file_size() + 1).decode("utf-8"))
    except PackageError as e:
        return [], [f"{e}: its entries are dropped"]
    except (OSError, ValueError) as e:
        return [], [f"{path} cannot be read ({e}): its entries are dropped"]
    problems = data.get("problems") if isinstance(data, dict) else None
    if not isinstance(problems, list):
        return [], [f"{path} holds no list of problems: its entries are dropped"]
    kept: list[Entry] = []
    warnings: list[str] = []
    for number, entry in enumerate(problems, 1):
        if readable_entry(entry):
            kept.append(entry)
        else:
            name = entry.get("package") or entry.get("problem") if isinstance(entry, dict) else None
            warnings.append(f"{path}: entry {number} of the problems ({name or 'unnamed'}) is not of the "
                            "shape this version writes: dropped")
    return kept, warnings


def describe(error: OSError, path: str) -> str:
    """Why the results file could not be written, in one line."""
    if error.errno in (errno.ENOSPC, errno.EDQUOT):
        return outside.NO_SPACE
    if error.errno == errno.EISDIR or os.path.isdir(path):
        return f"{path} is a folder"
    return f"{error.strerror or error}"


def write(work: str, exit_code: int, end: str, reason: str, entries: list[Entry], mode: str = "check",
          run_id: str = "", started_at: str = "", contest: Optional[dict[str, Json]] = None) -> str:
    """Writes the results file: this run's end and its problem entries, merged
    over the previous file's entries of other problems (keyed by package file).
    end: "success", "contradicted", "fault", "interrupted" or "error".
    Returns the path; raises WriteFailed saying why it could not be written
    (no temporary file is left behind)."""
    path = os.path.join(work, FILE_NAME)
    previous, warnings = previous_entries(path)
    for warning in warnings:
        print(f"verify: warning: {warning}", file=sys.stderr)
    problems = {entry_key(p): p for p in previous if os.path.exists(p["package"])}
    for entry in entries:
        if not entry.get("subset"):
            # A whole run supersedes what a partial run of the problem found before.
            problems.pop((entry["package"], True), None)
        problems[entry_key(entry)] = entry
    data = {"run_id": run_id, "started_at": started_at, "exit_code": exit_code, "end": end, "reason": reason,
            "mode": mode, "finished_at": now(), "problems": list(problems.values())}
    if contest is not None:
        data["contest"] = contest     # the problem set and samples zip this run published
    text = json.dumps(data, indent=2) + "\n"
    temporary = None
    try:
        os.makedirs(work, exist_ok=True)
        fd, temporary = tempfile.mkstemp(prefix=".verify-results.", suffix=".tmp", dir=work)
        with os.fdopen(fd, "w", encoding="utf-8") as f:
            f.write(text)
        os.replace(temporary, path)
        temporary = None
    except OSError as e:
        raise WriteFailed(f"the results could not be written to {path}: {describe(e, path)}") from None
    finally:
        if temporary:
            try:
                os.remove(temporary)
            except OSError:
                pass
    return path
