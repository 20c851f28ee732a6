"""The one interface between the engine and the rules of a problem's format.

The engine (judge.py) runs the steps of a check the same way for every
problem: generate the tests, validate them, check the problem, make the
answers, run every solution on every test, score and check the results. What
a step means in a format (how a validator is called and what its exit code
says, how an output is judged, what a role is) it asks of the problem's
Conventions, never of the format by name: formats/native/ holds the rules
of the tool's own package files, formats/icpc/ those of the ICPC problem
package format. A format reaches the run it serves through a Context, the
part of the engine it may use."""

from __future__ import annotations

from collections.abc import Mapping
from typing import Callable, NamedTuple, Optional, Protocol, TypeVar

from ..model.findings import Findings
from ..model.problem import Package, PlanLine
from ..model.results import Bounds, Features, Json, Outcome, ProblemReport, SolutionReport, Test
from ..reporting import Reporter
from ..system import cache, runner

Item = TypeVar("Item")
Done = TypeVar("Done")


class Validation(NamedTuple):
    """A validator's word on one input: accepted, its message ('(exit code 3):
    ...'), and the bounds and features its overview log reports."""
    accepted: bool
    message: str
    bounds: Bounds
    features: Features


class Context(Protocol):
    """What a format's conventions may use of the check of one problem."""

    pkg: Package
    dir: str                      # the problem's folder in the work folder
    cache: cache.Cache
    reporter: Reporter
    report: ProblemReport         # what is known so far
    time_limit: float             # the limit the runs are judged at
    stretch: float                # solutions run up to this multiple of it
    limits: runner.Limits         # the limits of a run at the time limit (the main solution's answers)
    run_limits: runner.Limits     # ... at the stretched limit (every solution's run)

    @property
    def whole(self) -> bool:
        """Every test of the plan is run (the package checks of the whole plan apply)."""
        ...

    def program(self, name: str) -> str:
        """The path of a program of the package; a PackageError naming the folder searched."""
        ...

    def program_digest(self, name: str) -> str: ...

    def key(self, kind: str, **parts: Json) -> str:
        """The cache key of one step: its kind, the tool and what decides it."""
        ...

    def parallel(self, items: list[Item], work: Callable[[Item], Done], label: str,
                 reused: Optional[Callable[[Done], bool]] = None, many: str = "faults") -> list[Done]: ...

    def where(self, test: Test) -> str:
        """'problem: test 3 (package line 7: gen 1 2)', for messages."""
        ...

    def set_time_limit(self, limit: float, stretch: float = ..., output: int = ...) -> None: ...

    def validate(self, path: str, group: str = "", where: str = "") -> Validation:
        """The problem's validation of one input (its conventions', with their cache)."""
        ...

    def generate_to(self, plan: PlanLine, path: str, where: str) -> None: ...

    def copy_named(self, plan: PlanLine, source: str, target: str) -> None: ...

    def copy_given_answers(self, tests: list[Test]) -> None:
        """The answers given with the tests (plan lines with an answer file) into the work folder."""
        ...


class Conventions(Protocol):
    """A format's rules, as the engine asks for them. Each step gets the
    Context of the problem's check; a fault of the package is a PackageError
    (a RunFault for one run, which the engine records while the other runs go
    on)."""

    name: str      # part of every cache key: results of one format never serve another

    def validate(self, ctx: Context, path: str, group: str, where: str) -> Validation:
        """Validate one input (a test, an invalid input, a mutation)."""
        ...

    def check_problem(self, ctx: Context, tests: list[Test], findings: Findings) -> None:
        """The checks of the problem itself on the whole plan, before the answers."""
        ...

    def make_answers(self, ctx: Context, tests: list[Test]) -> None:
        """Each test's answer (Test.answer, Test.answer_digest)."""
        ...

    def before_runs(self, ctx: Context, tests: list[Test], findings: Findings) -> None:
        """What comes once the answers are there and before the solutions run
        (the statement's samples, a computed time limit)."""
        ...

    def run_key(self, ctx: Context, name: str, test: Test) -> dict[str, Json]:
        """What decides one run's outcome beyond the solution, the test, its
        answer and the limits: the judging programs and their arguments."""
        ...

    def judge_run(self, ctx: Context, name: str, test: Test, limits: runner.Limits) -> Outcome:
        """Runs one solution on one test and judges it."""
        ...

    def role_decided(self, ctx: Context, report: SolutionReport, outcomes: Mapping[int, Outcome]) -> bool:
        """Whether the runs a solution still has to make can no longer change
        whether its role holds, given its outcomes settled so far: the engine
        then makes none of them (unless every test is asked for)."""
        ...

    def group_scores(self, ctx: Context, report: SolutionReport, tests: list[Test]) -> dict[str, float]:
        """{group: points} of one solution ({} for a problem without groups)."""
        ...

    def after_runs(self, ctx: Context, reports: list[SolutionReport], findings: Findings) -> None:
        """The checks that need every run."""
        ...
