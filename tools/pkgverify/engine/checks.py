"""Checks of the package itself, as a careful reviewer makes them: generators
that give the same test twice, identical tests, a validator that accepts bad
input, the validator's coverage, and the time-limit margins of the solutions.
(Runs near the limit are repeated by repeats.py.)"""

from __future__ import annotations

import os
import re
from typing import Optional

from ..model.findings import Findings, Margin
from ..model.results import SolutionReport, Test
from ..system import outside
from . import timelimit
from .conventions import Context


TL_STRETCH = 1.5       # solutions run up to this multiple of the limit
SMALL = 1 << 20        # generated tests up to this size are all generated twice
PROBED_TOKENS = 64     # bounds are probed on tests of at most this many numbers
PROBED_BYTES = 4096


def write_bytes(path: str, data: bytes) -> None:
    """Writes a small file unless it holds these bytes already (its time stamp
    then stays, and so does its digest in the cache)."""
    try:
        with open(path, "rb") as f:
            if f.read(len(data) + 1) == data:
                return
    except OSError:
        pass
    with open(path, "wb") as f:
        f.write(data)


def _where(test: Test) -> str:
    return f"test {test.number} (package line {test.plan.line}: {test.plan.text})"


# Generators: every small test and the first large one of each generator are
# generated a second time and must come out byte for byte the same. The
# finding is kept with the generation's cache record.
def reproducible(ctx: Context, tests: list[Test], findings: Findings) -> None:
    seen_large: set[str] = set()
    again: list[Test] = []
    for t in tests:
        if not t.plan.generator:
            continue
        if os.path.getsize(t.path) <= SMALL or t.plan.generator not in seen_large:
            again.append(t)
            if os.path.getsize(t.path) > SMALL:
                seen_large.add(t.plan.generator)

    def one(test: Test) -> tuple[str | None, bool]:
        record = ctx.cache.get(test.generation) or {}
        same = record.get("same") if record.get("digest") == test.digest else None
        reused = same is not None
        if same is None:
            second = test.path + ".again"
            ctx.generate_to(test.plan, second, ctx.where(test))
            same = ctx.cache.digest(second) == test.digest
            os.remove(second)
            ctx.cache.put(test.generation, {"digest": test.digest, "same": same})
        fault = None if same else (f"{_where(test)}: the generator is not reproducible: a second run of the "
                                   "same command line wrote different bytes")
        return fault, reused

    def reused(done: tuple[str | None, bool]) -> bool:
        return done[1]

    done = ctx.parallel(again, one, f"{ctx.pkg.ident}: generating again", reused=reused)
    findings.faults += [fault for fault, _ in done if fault]
    duplicates(tests, findings)


def duplicates(tests: list[Test], findings: Findings) -> None:
    first: dict[str, Test] = {}
    for t in tests:
        key = t.digest
        if key in first:
            findings.warnings.append(f"{_where(t)} is identical to {_where(first[key])}")
        else:
            first[key] = t


# Validators: the package's invalid inputs and mutations of small valid tests
# must all be refused.
def validator_refusals(ctx: Context, tests: list[Test], findings: Findings) -> None:
    folder = os.path.join(ctx.dir, "refused")
    os.makedirs(folder, exist_ok=True)
    cases: list[tuple[str, str, str]] = []   # (path, group, what it is)
    for i, plan in enumerate(ctx.pkg.invalid, 1):
        path = os.path.join(folder, f"invalid-{i:02d}")
        where = f"invalid input (package line {plan.line}: {plan.text})"
        if plan.file:
            ctx.copy_named(plan, plan.file, path)
        else:
            ctx.generate_to(plan, path, f"{ctx.pkg.ident}: {where}")
        cases.append((path, plan.group, where))
    by_size = sorted(tests, key=lambda t: (os.path.getsize(t.path), t.number))
    smallest: list[Test] = []          # the two smallest tests of different contents
    seen: set[str] = set()
    for t in by_size:
        if len(smallest) == 2:
            break
        if t.digest not in seen:
            seen.add(t.digest)
            smallest.append(t)
    for t in smallest:
        with open(t.path, "rb") as f:
            data = f.read()
        for i, (what, mutated) in enumerate(mutations(data), 1):
            path = os.path.join(folder, f"test-{t.number}-mutation-{i:02d}")
            write_bytes(path, mutated)
            cases.append((path, t.plan.group, f"{what} (made from {_where(t)}; {path})"))

    def one(case: tuple[str, str, str]) -> str | None:
        path, group, what = case
        return f"the validator accepts {what}" if ctx.validate(path, group)[0] else None

    findings.faults += [f for f in ctx.parallel(cases, one, f"{ctx.pkg.ident}: invalid inputs") if f]
    # Each bound reached is probed on the smallest test that reaches it.
    wanted = {(name, side) for t in tests for name, sides in t.bounds.items() for side in sides}
    for t in by_size:
        if not wanted or os.path.getsize(t.path) > PROBED_BYTES:
            break
        findings.faults += probe_bounds(ctx, t, folder, wanted)


NUMBER = re.compile(rb"-?\d+")


def mutations(data: bytes) -> list[tuple[str, bytes]]:
    """(description, bytes) of small changes that make a valid test invalid."""
    found = []
    lines = data.split(b"\n")
    if data.endswith(b"\n"):
        found.append(("the test without its last line end", data[:-1]))
        found.append(("the test with an empty line at the end", data + b"\n"))
        found.append(("the test with a space at the end of its first line", lines[0] + b" \n" + b"\n".join(lines[1:])))
    if b"\n" in data and b"\r" not in data:
        found.append(("the test with CR LF line ends", data.replace(b"\n", b"\r\n")))
    number = next((m for m in re.finditer(rb"[^\s]+", data) if NUMBER.fullmatch(m.group())), None)
    if number:
        text = number.group()
        zero = text[:1] + b"0" + text[1:] if text.startswith(b"-") else b"0" + text
        found.append((f"the test with a leading zero on its first number ({zero.decode()})",
                      data[:number.start()] + zero + data[number.end():]))
    if data:
        found.append(("an empty file", b""))
    return found


def probe_bounds(ctx: Context, test: Test, folder: str, remaining: set[tuple[str, str]]) -> list[str]:
    """For each value the validator reported at a bound on this test (among
    the bounds still in remaining, which loses those found), finds the number
    that carries it (moving it one step inwards keeps the test valid and loses
    the hit) and checks that one step outwards is refused."""
    with open(test.path, "rb") as f:
        data = f.read()
    tokens = [m for m in re.finditer(rb"[^\s]+", data) if NUMBER.fullmatch(m.group())]
    wanted = {(name, side) for name, sides in test.bounds.items() for side in sides} & remaining
    if not wanted or len(tokens) > PROBED_TOKENS:
        return []
    faults: list[str] = []

    def with_value(token: re.Match[bytes], value: int, tag: str) -> str:
        path = os.path.join(folder, f"test-{test.number}-bound-{tag}")
        write_bytes(path, data[:token.start()] + str(value).encode() + data[token.end():])
        return path

    for i, token in enumerate(tokens):
        value = int(token.group())
        for side, step in (("max", 1), ("min", -1)):
            if not any(s == side for _, s in wanted):
                continue
            accepted, _, bounds, _ = ctx.validate(with_value(token, value - step, f"{i}-in"), test.plan.group)
            if not accepted:
                continue
            lost = {(n, s) for n, s in wanted if s == side and s not in bounds.get(n, set())}
            if not lost:
                continue
            wanted -= lost
            remaining -= lost
            names = ", ".join(sorted(n for n, _ in lost))
            path = with_value(token, value + step, f"{i}-out")
            if ctx.validate(path, test.plan.group)[0]:
                faults.append(f"the validator accepts {names} = {value + step}, one past the {side}imum {value} it "
                              f"reported (number {i + 1} of {_where(test)}; {path})")
        if not wanted:
            break
    return faults


def coverage(tests: list[Test], findings: Findings) -> None:
    bounds: dict[str, dict[str, bool]] = {}
    features: dict[str, bool] = {}
    for t in tests:
        for name, hits in t.bounds.items():
            entry = bounds.setdefault(name, {"min": False, "max": False})
            for side in hits:
                entry[side] = True
        for name, hit in t.features.items():
            features[name] = features.get(name, False) or hit
    findings.coverage = {"bounds": dict(sorted(bounds.items())), "features": dict(sorted(features.items()))}


# Time limits: the margins of the accepted and time-limit solutions.
Run = tuple[float, str, int, str]   # (time, solution, test, the limit that stopped it)


def margins(ctx: Context, solutions: list[SolutionReport], findings: Findings) -> None:
    limit = ctx.time_limit
    slowest: Optional[Run] = None
    fastest_tl: Optional[Run] = None
    for report in solutions:
        role = report.solution.role
        if role in ("main", "accepted"):
            runs = [(o.time, n) for n, o in report.outcomes.items() if o.verdict == "OK"]
            if runs:
                time, number = max(runs)
                if slowest is None or time > slowest[0]:
                    slowest = (time, report.solution.name, number, "")
                if time > limit / 2:
                    findings.warnings.append(f"{report.solution.name} ({role}) uses {time:.2f} s on test {number}, "
                                             f"more than half the time limit {limit:g} s")
        if role == "time-limit":
            limited = [(o.time, n, o) for n, o in report.outcomes.items() if o.verdict == "TL"]
            if limited:
                time, number, outcome = min(limited, key=lambda r: r[:2])
                if fastest_tl is None or time < fastest_tl[0]:
                    fastest_tl = (time, report.solution.name, number, outcome.stopped)
                if all(o.stopped not in ("cpu", "wall", "idle") for _, _, o in limited):
                    longest = max(t for t, _, _ in limited)
                    findings.warnings.append(
                        f"{report.solution.name} (time-limit) would pass every TL test at {ctx.stretch:g}x the time "
                        f"limit (its slowest is {longest:.2f} s against {limit:g} s)")
    findings.margins = {
        "time_limit": limit,
        "slowest_accepted": _margin(slowest),
        "fastest_time_limit": _margin(fastest_tl),
    }
    # A limit proposed from the runs of the whole plan (an imported problem computes its own).
    if ctx.whole and not ctx.pkg.convention:
        findings.proposal = timelimit.propose(solutions)


def _margin(entry: Run | None) -> Margin | None:
    if entry is None:
        return None
    time, name, number, stopped = entry
    # A run stopped by the wall-clock cap used at least this much CPU time.
    return {"time": round(time, 3), "solution": name, "test": number, "wall_capped": stopped in ("wall", "idle")}


def problem_folder_unchanged(folder: str, before: dict[str, bytes], work: str, findings: Findings) -> None:
    """No program of a run may change the problem's folder (the box keeps
    them out of it): a file that changed during the run is a fault naming it
    (the work folder, where it lies inside the problem's, aside)."""
    inside = os.path.relpath(work, folder) + os.sep
    changed = [n for n in outside.changed_files(folder, before) if not (n + os.sep).startswith(inside)]
    for name in changed[:10]:
        findings.faults.append(f"{os.path.join(folder, name)}: the problem folder changed during the run "
                               "(this file changed, appeared or went): no verdict of this run can be trusted")
    if len(changed) > 10:
        findings.faults.append(f"{folder}: {len(changed) - 10} more files of the problem folder changed during the run")
