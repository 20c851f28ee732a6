"""Grading by the ICPC problem package format: each test's verdict and score,
aggregated group by group as each group's testdata.yaml says (on_reject,
grader_flags, accept_score, reject_score), up to the submission's final
verdict and score; whether that agrees with the verdicts its folder (or its
@EXPECTED_RESULTS@ line) expects; and the time limit computed from the
slowest accepted submission."""

from __future__ import annotations

import math
from collections.abc import Callable
from dataclasses import dataclass
from typing import TYPE_CHECKING

from .icpc_format import ORDER, Case, Group, Problem, Submission

if TYPE_CHECKING:
    from .judge import Outcome

Outcomes = dict[int, "Outcome"]   # test number -> its outcome

# A test's result in the format's terms: (verdict, score).
Result = tuple[str, float]


def aggregate(results: list[Result], group: Group, top: bool) -> Result:
    """The default grader: the verdict by the group's verdict rule (worst
    error unless the flags say otherwise), the score by its score rule (sum
    unless ...). No results: accepted with score 0."""
    flags = group.settings.grader_flags
    if top and "ignore_sample" in flags:
        results = results[-1:]
    if not results:
        return "AC", 0.0
    verdicts = [v for v, _ in results]
    rule = group.settings.verdict_rule
    if "accept_if_any_accepted" in flags and "AC" in verdicts:
        verdict = "AC"
    elif rule == "always_accept":
        verdict = "AC"
    elif rule == "first_error":
        verdict = next((v for v in verdicts if v != "AC"), "AC")
    else:
        verdict = min(verdicts, key=ORDER.index)
    scores = [s for _, s in results]
    combine: dict[str, Callable[[list[float]], float]] = {
        "sum": sum, "min": min, "max": max, "avg": lambda xs: sum(xs) / len(xs)}
    return verdict, combine[group.settings.score_rule](scores)


def test_result(case: Case, verdict: str, score: float | None) -> Result:
    """A test's verdict with its score: the output validator's score of an
    accepted output, else the group's accept_score or reject_score."""
    settings = case.group.settings
    if verdict == "AC":
        return verdict, settings.accept_score if score is None else score
    return verdict, settings.reject_score


def grade(group: Group, result_of: Callable[[Case], Result], scores: dict[str, Result] | None = None,
          top: bool = True) -> Result:
    """The group's result. With on_reject: break a group stops at its first
    item that is not accepted (the items after it are not judged). scores,
    when given, receives every group's result by name."""
    results: list[Result] = []
    for item in group.items:
        result = grade(item, result_of, scores, False) if isinstance(item, Group) else result_of(item)
        results.append(result)
        if result[0] != "AC" and group.settings.on_reject == "break":
            break
    result = aggregate(results, group, top)
    if scores is not None:
        scores[group.name] = result
    return result


@dataclass
class Expectation:
    """What a submission's folder (or header) expects, judged on the results
    of its runs: SolutionReport.holds() and score() ask it."""

    problem: Problem
    submission: Submission
    cases: dict[int, Case]    # test number -> its case

    def results(self, outcomes: Outcomes, at_high: bool) -> Callable[[Case], Result]:
        number_of = {id(case): n for n, case in self.cases.items()}

        def result_of(case: Case) -> Result:
            outcome = outcomes.get(number_of[id(case)])
            if outcome is None:
                return "JE", 0.0    # not run (the run stopped on the way)
            verdict = outcome.format_verdicts[1 if at_high else 0]
            return test_result(case, verdict, outcome.score)

        return result_of

    def final(self, outcomes: Outcomes, at_high: bool = False) -> Result:
        return grade(self.problem.root, self.results(outcomes, at_high))

    def matches(self, result: Result) -> bool:
        verdict, score = result
        if verdict not in self.submission.expected:
            return False
        if self.submission.score is not None:
            low, high = self.submission.score
            return low - 1e-9 <= score <= high + 1e-9
        return True

    def holds(self, outcomes: Outcomes) -> bool:
        """The final verdict agrees at the time limit, or at the limit
        stretched by the format's factor (a run that needs the extra time)."""
        return self.matches(self.final(outcomes)) or self.matches(self.final(outcomes, True))

    def score(self, outcomes: Outcomes) -> float | None:
        return self.final(outcomes)[1] if self.problem.scoring else None

    def group_scores(self, outcomes: Outcomes) -> dict[str, float]:
        scores: dict[str, Result] = {}
        grade(self.problem.root, self.results(outcomes, False), scores)
        return {name: result[1] for name, result in scores.items() if name in scored_groups(self.problem)}


def scored_groups(problem: Problem) -> list[str]:
    """The groups that hold tests themselves, in the format's order: the
    columns of the score table."""
    return [g.name for g in problem.root.groups() if any(isinstance(i, Case) for i in g.items)]


def full_score(problem: Problem) -> float:
    """The score of a fully accepted submission (inf when the range is open)."""
    low, high = problem.root.settings.score_range
    return low if problem.objective == "min" else high


def computed_time_limit(problem: Problem, slowest: float) -> float:
    """The slowest accepted run times the format's factor, rounded up to the
    time resolution, at least one resolution step."""
    steps = max(1, math.ceil(slowest * problem.ac_factor / problem.resolution - 1e-9))
    return steps * problem.resolution
