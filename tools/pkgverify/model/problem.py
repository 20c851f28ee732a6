"""A problem as the tool checks it, whichever format it was read from: its
settings, programs, solutions with their roles, groups and test plan, and
the rules by which a solution's verdicts make its role hold. Data only: the
formats read it (formats/), the engine judges it (engine/)."""

from __future__ import annotations

import re
import shlex
from collections.abc import Mapping
from dataclasses import dataclass, field
from typing import Optional, Protocol

from ..errors import PackageError

# Verdicts of one run, in the order the tables show them.
VERDICTS = ("OK", "WA", "PE", "TL", "RE", "ML")
FAILING = ("WA", "PE", "PT", "TL", "RE", "ML")
# PT: a points or partially-correct verdict worth less than the whole test
# (its column shows only in problems that have one, or groups).

ROLES = ("main", "accepted", "wrong-answer", "time-limit", "memory-limit", "run-time-error", "rejected", "score")

# A {lo..hi} range of a plan line or a stress template.
RANGE = re.compile(r"\{(-?\d+)\.\.(-?\d+)\}")

# A problem's short name in exports: folder and zip names, and what judges call it.
SHORT_NAME = re.compile(r"[a-z0-9]+")

ROLE_RULES = """\
Roles (a solution's results over all tests of its problem):
  main          every test OK; its outputs are the reference answers
                (exactly one main solution per problem)
  accepted      every test OK
  wrong-answer  at least one WA, PE or PT (partial score), and no TL, RE or ML
  time-limit    at least one TL, and every other test OK
  memory-limit  at least one ML, and every other test OK
  run-time-error
                at least one RE, and every other test OK
  rejected      at least one test not OK (any failing verdict)
  score A..B    the score over the groups lies in A..B ("score 40" for exactly 40)"""



class Judged(Protocol):
    """What a format's expectation reads of one run: its verdicts in the
    format's terms (at the time limit and at the stretched limit) and the
    score its output validator gave."""

    @property
    def format_verdicts(self) -> tuple[str, str]: ...

    @property
    def score(self) -> Optional[float]: ...

    @property
    def message(self) -> str: ...


class Expectation(Protocol):
    """An imported problem's rule for one submission's role: decides whether
    it holds and what it scores, in place of the role rules below."""

    def holds(self, outcomes: Mapping[int, Judged]) -> bool: ...

    def score(self, outcomes: Mapping[int, Judged]) -> Optional[float]: ...

    def group_scores(self, outcomes: Mapping[int, Judged]) -> dict[str, float]: ...


@dataclass
class GroupExpectation:
    """What a solution must do on the tests of one group: a role of the role
    rules over that group's tests alone, or (role "score") the group's
    points within (lo, hi)."""
    group: str
    role: str
    score: Optional[tuple[float, float]] = None

    def text(self) -> str:
        if self.role != "score":
            return f"{self.group}={self.role}"
        assert self.score is not None   # the package refuses a score expectation without one
        lo, hi = self.score
        return f"{self.group}={lo:g}" if lo == hi else f"{self.group}={lo:g}..{hi:g}"


@dataclass
class Solution:
    name: str
    role: str
    line: int
    score: Optional[tuple[float, float]] = None       # (lo, hi) for the role "score"
    # An imported problem's rule for this role: decides holds() and score()
    # in place of the role rules below.
    expectation: Optional[Expectation] = None
    # Expectations on single groups, each on top of the role over all tests.
    groups: list[GroupExpectation] = field(default_factory=list)


@dataclass
class Group:
    name: str
    points: float
    rule: str                 # "all": every test OK; "min": points times the smallest test fraction
    line: int
    # Groups (declared above it) that must pass, every test OK, for this
    # group's points to count: a subtask built on others.
    depends: list[str] = field(default_factory=list)


@dataclass
class PlanLine:
    """One test of the plan: a generator command line, or a file to copy."""
    line: int               # line number in the package file
    text: str               # the plan entry as written (after range expansion)
    generator: str = ""     # program name; empty for a file entry
    args: list[str] = field(default_factory=list)
    file: str = ""          # absolute path of a hand-written test
    sample: bool = False    # a hand-written test shown to contestants (marked 'sample')
    answer: str = ""        # a given reference answer (imported packages); empty: the main solution's
    group: str = ""         # the group the test belongs to ("" before the first group line)


@dataclass
class CheckerTest:
    """A hand-made output of one test and the verdict the checker must give
    it: OK, WA, PE, or points (the checker's points, as quitp gives them)."""
    line: int                # line number in the package file
    test: int                # the test's number in the plan
    output: str              # absolute path of the output file, inside the problem folder
    verdict: str             # "OK", "WA", "PE" or "points"
    points: Optional[float] = None   # for "points"
    ref: str = ""            # the test as the line names it (a number, or the file of a 'test file' line)

    def expected(self) -> str:
        return f"points {self.points:g}" if self.verdict == "points" and self.points is not None else self.verdict


@dataclass
class Package:
    path: str
    ident: str              # the package folder's name, e.g. problem_a
    name: str = ""
    validator: str = ""
    checker: str = ""
    checker_args: list[str] = field(default_factory=list)   # arguments before the file names (builtin:reals E)
    interactor: str = ""
    points_scale: float = 1.0
    groups: list[Group] = field(default_factory=list)
    invalid: list[PlanLine] = field(default_factory=list)   # inputs the validator must refuse
    checker_tests: list[CheckerTest] = field(default_factory=list)   # outputs the checker must judge so
    time_limit: float = 1.0  # seconds; the default when the package gives none (see time_limit_given)
    memory_limit: int = 256  # MiB
    solutions: list[Solution] = field(default_factory=list)
    plan: list[PlanLine] = field(default_factory=list)
    stress: str = ""        # generator template with {seed} and {lo..hi} ranges
    stress_line: int = 0
    short_name: str = ""    # [a-z0-9]+; "" derives it from the name (see short_name_of)
    short_name_line: int = 0
    statement: str = ""     # absolute path of the statement file; "" when the package names none
    statement_line: int = 0
    license: str = "unknown"
    rights_owner: str = ""
    convention: str = ""    # "icpc": a problem in the ICPC problem package format
    plan_in_file: bool = True   # plan lines are lines of the package file (messages name the line)
    bin_dir: str = ""       # folder of the programs when not the tool's --bin
    targets: list[str] = field(default_factory=list)   # targets of this project it runs (a default validator)
    skipped: list[str] = field(default_factory=list)   # texts: submissions not run (no compiler here, ...)
    unchecked: list[str] = field(default_factory=list)   # parts not checked that change no verdict (statements, ...)
    lines: dict[str, int] = field(default_factory=dict)          # key of a one-time line -> its line number

    @property
    def time_limit_given(self) -> bool:
        """Whether the package states its time limit (else one is proposed from the runs)."""
        return "time-limit" in self.lines or bool(self.convention)

    @property
    def main(self) -> Optional[Solution]:
        return next((s for s in self.solutions if s.role == "main"), None)

    def program_uses(self) -> list[tuple[str, int]]:
        """(program, package line) of every place a program is named, in file order."""
        uses = [(getattr(self, key), self.lines.get(key, 0)) for key in ("validator", "checker", "interactor")]
        uses += [(s.name, s.line) for s in self.solutions]
        uses += [(p.generator, p.line) for p in self.plan + self.invalid if p.generator]
        if self.stress:
            try:
                uses += [(shlex.split(self.stress)[0], self.stress_line)]
            except (ValueError, IndexError):
                pass
        return sorted(((name, line) for name, line in uses if name), key=lambda use: use[1])

    def programs(self) -> list[str]:
        """Every program the package runs, each once, in the order first named."""
        return list(dict.fromkeys(name for name, _ in self.program_uses()))

    def solution(self, name: str) -> Solution:
        for s in self.solutions:
            if s.name == name:
                return s
        raise PackageError(f"{self.path}: no solution named '{name}' "
                           f"(known: {', '.join(s.name for s in self.solutions)})")


def short_name_of(pkg: Package) -> str:
    """The package's short-name, or one made from its name: lower-case letters
    and digits only ('' when the name has none)."""
    return pkg.short_name or re.sub(r"[^a-z0-9]", "", pkg.name.lower())


def role_allows(role: str, counts: dict[str, int]) -> bool:
    """Whether verdict counts hold no verdict the role forbids (the role can
    still hold once the other tests are run)."""
    def only(*allowed: str) -> bool:
        return all(counts.get(v, 0) == 0 for v in FAILING if v not in allowed)

    if role in ("main", "accepted"):
        return only()
    if role == "wrong-answer":
        return only("WA", "PE", "PT")
    if role == "time-limit":
        return only("TL")
    if role == "memory-limit":
        return only("ML")
    if role == "run-time-error":
        return only("RE")
    return True


def role_holds(role: str, counts: dict[str, int], score: Optional[float] = None,
               expected: Optional[tuple[float, float]] = None) -> bool:
    """Whether verdict counts {verdict: n} agree with a declared role; for the
    role "score", whether the score lies in the expected (lo, hi)."""
    if role == "score":
        if expected is None or score is None:
            return False
        lo, hi = expected
        return lo - 1e-9 <= score <= hi + 1e-9
    failed = sum(counts.get(v, 0) for v in FAILING)
    if role in ("main", "accepted"):
        return failed == 0
    if role == "wrong-answer":
        wrong = counts.get("WA", 0) + counts.get("PE", 0) + counts.get("PT", 0)
        return wrong > 0 and role_allows(role, counts)
    if role in ("time-limit", "memory-limit", "run-time-error"):
        verdict = {"time-limit": "TL", "memory-limit": "ML", "run-time-error": "RE"}[role]
        return counts.get(verdict, 0) > 0 and failed == counts.get(verdict, 0)
    if role == "rejected":
        return failed > 0
    raise ValueError(role)
