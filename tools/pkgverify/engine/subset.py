"""--solutions and --tests: the part of a problem a run checks. Solutions are
named by name or glob (sol_a_*); tests by number, range (3..7 or 3-7), a
group's name, or a glob matched against the plan line (gen_a -n 8*) and a
hand-written test's file name (wrap.txt). Items are separated by commas."""

from __future__ import annotations

import fnmatch
import os
import re
from typing import Optional

from ..errors import PackageError
from ..model.problem import Package

_RANGE = re.compile(r"(\d+)(?:(?:\.\.|-)(\d+))?")


def _items(spec: str) -> list[str]:
    return [item.strip() for item in spec.split(",") if item.strip()]


def solutions(spec: Optional[str], pkg: Package) -> Optional[list[str]]:
    """The names of the solutions spec selects, in package order (None: all)."""
    if spec is None:
        return None
    chosen = set()
    for item in _items(spec):
        found = [s.name for s in pkg.solutions if fnmatch.fnmatchcase(s.name, item)]
        if not found:
            raise PackageError(f"--solutions: '{item}' names no solution of {pkg.name} "
                               f"(known: {', '.join(s.name for s in pkg.solutions)})")
        chosen.update(found)
    return [s.name for s in pkg.solutions if s.name in chosen]


def tests(spec: Optional[str], pkg: Package, what: str = "--tests") -> Optional[set[int]]:
    """The numbers of the tests spec selects (None: all); what names the
    option in messages."""
    if spec is None:
        return None
    count = len(pkg.plan)
    chosen: set[int] = set()
    groups = {g.name for g in pkg.groups}
    for item in _items(spec):
        if item in groups:
            chosen.update(n for n, plan in enumerate(pkg.plan, 1) if plan.group == item)
            continue
        match = _RANGE.fullmatch(item)
        if match:
            lo = int(match.group(1))
            hi = int(match.group(2) or lo)
            if not 1 <= lo <= hi <= count:
                raise PackageError(f"{what}: '{item}' is not within the tests 1..{count} of {pkg.name}")
            chosen.update(range(lo, hi + 1))
            continue
        found = {n for n, plan in enumerate(pkg.plan, 1)
                 if fnmatch.fnmatchcase(plan.text, item)
                 or (plan.file and fnmatch.fnmatchcase(os.path.basename(plan.file), item))}
        if not found:
            raise PackageError(f"{what}: '{item}' matches no test of {pkg.name} (a number, a range such as "
                               "3..7, a group's name, or a glob of the plan line or the file name)")
        chosen |= found
    return chosen
