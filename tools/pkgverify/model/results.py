"""What checking a problem finds: its tests, each solution's outcome on
each test, and whether its role holds. The engine fills it in; the console,
the results file and the exports read it."""

from __future__ import annotations

from dataclasses import asdict, dataclass, field
from typing import Any, Optional, TypedDict

from .findings import Findings
from .problem import FAILING, GroupExpectation, Package, PlanLine, Solution, role_allows, role_holds

Json = Any     # a value read from or written to a JSON file (a cached record)
Bounds = dict[str, set[str]]    # value name -> the sides of its range a test hits: "min", "max"
Features = dict[str, bool]      # declared feature -> hit


@dataclass
class Test:
    number: int
    plan: PlanLine
    path: str
    answer: str = ""
    bounds: Bounds = field(default_factory=dict)
    features: Features = field(default_factory=dict)
    digest: str = ""          # SHA-256 of the test's bytes
    answer_digest: str = ""
    generation: str = ""      # cache key of its generation ("" for a file of the package)


@dataclass
class Outcome:
    verdict: str
    time: float
    memory: int
    message: str = ""
    fraction: float = 0.0     # share of the test's points: 1 for OK, 0 for a failure
    repeats: list[float] = field(default_factory=list)   # CPU times of the serial repeats near the limit
    stopped: str = ""         # the limit that stopped the run: "cpu", "wall", "idle", "memory", "output" or ""
    # A problem judged by another format's conventions: the verdicts in that
    # format's terms at the time limit and at the stretched limit, and the
    # test's score given by its output validator.
    format_verdicts: tuple[str, str] = ("", "")
    score: "float | None" = None
    stderr: str = ""          # the start of the run's standard error, marked when the runner cut it
    reused: bool = False      # taken from the cache of an earlier run
    box: str = ""             # what the solution's box held ("mount,proc,net,...", "" for none)

    def record(self) -> dict[str, Json]:
        values = asdict(self)
        del values["reused"]
        return values


def isolation_of(outcomes: list[Outcome]) -> list[str]:
    """The boxes the runs had, each once ("none" for a run without one)."""
    return sorted({o.box or "none" for o in outcomes})


@dataclass
class SolutionReport:
    solution: Solution
    outcomes: dict[int, Outcome] = field(default_factory=dict)  # test number -> Outcome
    groups: dict[str, float] = field(default_factory=dict)      # group name -> points (scored problems)
    every_test: bool = True   # run on every test of the plan (else on a subset: the role is not confirmed)
    faulted: dict[int, str] = field(default_factory=dict)   # test number -> the fault that left it without a verdict
    group_of: dict[int, str] = field(default_factory=dict)  # test number -> its group ("" before the first)

    def counts(self) -> dict[str, int]:
        counts: dict[str, int] = {}
        for o in self.outcomes.values():
            counts[o.verdict] = counts.get(o.verdict, 0) + 1
        return counts

    def score(self) -> Optional[float]:
        if self.solution.expectation:
            return self.solution.expectation.score(self.outcomes)
        return sum(self.groups.values()) if self.groups else None

    def holds(self) -> Optional[bool]:
        """Whether the role holds; on a subset of the tests False when a run
        contradicts it, None otherwise (the other tests could still); None
        when a fault left a run without a verdict."""
        if self.faulted:
            return None
        found = [self._role_holds()] + [self.group_holds(e) for e in self.solution.groups]
        if False in found:
            return False
        return None if None in found else True

    def _role_holds(self) -> Optional[bool]:
        """The role over all tests, as holds() says it."""
        if not self.every_test:
            return None if self.solution.expectation or role_allows(self.solution.role, self.counts()) else False
        if self.solution.expectation:
            return self.solution.expectation.holds(self.outcomes)
        return role_holds(self.solution.role, self.counts(), self.score(), self.solution.score)

    def group_counts(self, group: str) -> dict[str, int]:
        """The verdict counts of the group's tests."""
        counts: dict[str, int] = {}
        for n, o in self.outcomes.items():
            if self.group_of.get(n) == group:
                counts[o.verdict] = counts.get(o.verdict, 0) + 1
        return counts

    def group_holds(self, expect: GroupExpectation) -> Optional[bool]:
        """Whether an expectation on one group holds, with the same care as
        holds(): on a part of the tests only a contradiction is known."""
        counts = self.group_counts(expect.group)
        if not self.every_test:
            return None if expect.role == "score" or role_allows(expect.role, counts) else False
        if expect.role == "score":
            return role_holds("score", counts, self.groups.get(expect.group, 0.0), expect.score)
        return role_holds(expect.role, counts)

    def first_failure(self) -> Optional[tuple[int, Outcome]]:
        for number in sorted(self.outcomes):
            if self.outcomes[number].verdict in FAILING:
                return number, self.outcomes[number]
        return None

    def slowest(self) -> float:
        return max((o.time for o in self.outcomes.values()), default=0.0)

    def peak_memory(self) -> int:
        return max((o.memory for o in self.outcomes.values()), default=0)

    def reused(self) -> int:
        return sum(o.reused for o in self.outcomes.values())


class Subset(TypedDict):
    """The part of the plan a partial run covers (None: all of it)."""
    tests: Optional[list[int]]
    solutions: Optional[list[str]]


@dataclass
class ProblemReport:
    package: Package
    tests: list[Test] = field(default_factory=list)
    solutions: list[SolutionReport] = field(default_factory=list)   # in package order
    complete: bool = False    # every step done (else the run stopped on the way)
    checks: Findings = field(default_factory=Findings)   # faults, warnings, coverage, margins
    # test number -> sample interaction (interactive problems)
    interactions: dict[int, bytes] = field(default_factory=dict)
    subset: Optional[Subset] = None
    time_limit: float = 0.0   # the limit the runs were judged at (an imported problem's may be computed)
    # The statement's rendered files: kind (pdf, html, image) -> path
    statement_files: dict[str, str] = field(default_factory=dict)

    def tests_by_number(self) -> dict[int, Test]:
        return {t.number: t for t in self.tests}
