"""Grading by the ICPC problem package format. Legacy: each test's verdict and
score, aggregated group by group as each group's testdata.yaml says
(on_reject, grader_flags, accept_score, reject_score), up to the submission's
final verdict and score, which its folder (or its @EXPECTED_RESULTS@ line)
expects. 2025-09: the score of data/secret from its groups (max_score,
score_aggregation, require_pass), and the requirements of each submission's
folder and of submissions.yaml on the verdicts of the tests they name. And
the time limit computed from the submissions that bound it."""

from __future__ import annotations

import math
from collections.abc import Callable, Mapping
from dataclasses import dataclass

from ...model.problem import Judged
from .reader import Case, Group, Problem, Rule, Submission, glob_matches
from .tables import FOUR, ORDER

Outcomes = Mapping[int, Judged]   # test number -> its outcome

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
    """A test's verdict with its score: the output validator's score.txt
    (legacy takes it with a rejection too), else the group's accept_score or
    reject_score."""
    settings = case.group.settings
    if score is not None:
        return verdict, score
    return verdict, settings.accept_score if verdict == "AC" else settings.reject_score


# A custom grader: a group's result from the results of its items (graders.py).
Grader = Callable[[Group, list[Result]], Result]


def grade(group: Group, result_of: Callable[[Case], Result], scores: dict[str, Result] | None = None,
          top: bool = True, custom: Grader | None = None) -> Result:
    """The group's result. With on_reject: break a group stops at its first
    item that is not accepted (the items after it are not judged). A group
    with grading: custom is graded by the custom grader, the others by the
    default one. scores, when given, receives every group's result by name."""
    results: list[Result] = []
    for item in group.items:
        result = grade(item, result_of, scores, False, custom) if isinstance(item, Group) else result_of(item)
        results.append(result)
        if result[0] != "AC" and group.settings.on_reject == "break":
            break
    if custom is not None and group.settings.grading == "custom":
        result = custom(group, results)
    else:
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
    grader: Grader | None = None     # the custom grader, for the groups that ask for it

    def results(self, outcomes: Outcomes, at_high: bool) -> Callable[[Case], Result]:
        number_of = {id(case): n for n, case in self.cases.items()}

        def result_of(case: Case) -> Result:
            outcome = outcomes.get(number_of[id(case)])
            if outcome is None:
                return "JE", 0.0    # not run (the run stopped on the way)
            return self.test_result(case, outcome.format_verdicts[1 if at_high else 0], outcome.score)

        return result_of

    def test_result(self, case: Case, verdict: str, score: float | None) -> Result:
        """A run's result as grading reads it: legacy takes score.txt, else accept_score or reject_score."""
        return test_result(case, verdict, score)

    def final(self, outcomes: Outcomes, at_high: bool = False) -> Result:
        return grade(self.problem.root, self.results(outcomes, at_high), custom=self.grader)

    def decided(self, outcomes: Outcomes) -> bool:
        """Whether the final result at the time limit and with the extra time
        is known from these outcomes alone: grading reads no test they lack
        (a group with on_reject: break stops at its first rejected item; one
        with continue, a custom grader and ignore_sample read every test)."""
        if self.grader is None and len(outcomes) < len(self.cases) \
                and all(v == "AC" for o in outcomes.values() for v in o.format_verdicts):
            # Nothing rejected yet: the default grader reads up to the first
            # test not run (asked after every run, so without grading it all).
            return False
        number_of = {id(case): n for n, case in self.cases.items()}
        for at_high in (False, True):
            read_missing = False
            known = self.results(outcomes, at_high)

            def result_of(case: Case) -> Result:
                nonlocal read_missing
                read_missing = read_missing or number_of[id(case)] not in outcomes
                return known(case)

            # A custom grader is never run on a missing result (it grades "JE" itself).
            grade(self.problem.root, result_of, custom=self.grader)
            if read_missing:
                return False
        return True

    def needs_extra_time(self) -> bool:
        """Whether runs past the time limit can change whether the role holds.
        Not for a submission expected to time out alone, with no score asked,
        graded by the default grader: the extra time only turns a TLE into
        another verdict, which never makes a final TLE out of another one
        (the runs past the limit show only the margin of the limit)."""
        return tuple(self.submission.expected) != ("TLE",) or self.submission.score is not None \
            or self.grader is not None

    def matches(self, result: Result) -> bool:
        verdict, score = result
        if verdict not in self.submission.expected:
            return False
        if self.submission.score is not None:
            low, high = self.submission.score
            return low - 1e-9 <= score <= high + 1e-9
        return True

    def holds_at(self, outcomes: Outcomes, at_high: bool) -> bool:
        return self.matches(self.final(outcomes, at_high))

    def holds(self, outcomes: Outcomes) -> bool:
        """The final verdict agrees at the time limit, or at the limit
        stretched by the format's factor (a run that needs the extra time)."""
        return self.holds_at(outcomes, False) or self.holds_at(outcomes, True)

    def score(self, outcomes: Outcomes) -> float | None:
        return self.final(outcomes)[1] if self.problem.scoring else None

    def group_scores(self, outcomes: Outcomes) -> dict[str, float]:
        scores: dict[str, Result] = {}
        grade(self.problem.root, self.results(outcomes, False), scores, custom=self.grader)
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


# Version 2025-09

def rule_cases(problem: Problem, rule: Rule) -> list[Case]:
    """The tests a requirement is on: every test, or those its globs match."""
    cases = problem.root.cases()
    return cases if not rule.tests else [c for c in cases if any(glob_matches(p, c.name) for p in rule.tests)]


def grade_2025(problem: Problem, result_of: Callable[[Case], Result],
               scores: dict[str, float] | None = None) -> Result:
    """The final verdict (accepted when every test is, else the worst error)
    and the score of data/secret: a test scores its validator's score, else
    its maximum score, when accepted, 0 otherwise; a group's score is its
    maximum when every test passes (pass-fail), else the sum or the minimum
    of its parts, and 0 when a group it requires is not passed. scores, when
    given, receives the score of secret and of each group."""
    results = {id(c): result_of(c) for c in problem.root.cases()}
    verdicts = [v for v, _ in results.values()]
    final = "AC" if all(v == "AC" for v in verdicts) else min(verdicts, key=ORDER.index)
    if not problem.scoring:
        return final, 0.0
    passed = {g.name: all(results[id(c)][0] == "AC" for c in g.cases()) for g in problem.root.groups()}

    def score_of(group: Group) -> float:
        settings = group.settings
        subgroups = [i for i in group.items if isinstance(i, Group)]
        if any(not passed.get(name, False) for name in settings.require_pass):
            total = 0.0
            for sub in subgroups:
                score_of(sub)
        elif settings.aggregation == "pass-fail":
            total = (settings.max_score or 0.0) if passed[group.name] else 0.0
            for sub in subgroups:
                score_of(sub)
        else:
            parts = [score_of(sub) for sub in subgroups] if subgroups else \
                [results[id(c)][1] if results[id(c)][0] == "AC" else 0.0 for c in group.cases()]
            total = sum(parts) if settings.aggregation == "sum" else min(parts, default=0.0)
        if scores is not None:
            scores[group.name] = total
        return total

    secret = next((g for g in problem.root.items if isinstance(g, Group) and g.name == "secret"), None)
    return final, score_of(secret) if secret else 0.0


@dataclass
class Expectation2025(Expectation):
    """A 2025-09 submission's requirements (its folder's and submissions.yaml's),
    each on the verdicts of its tests: every verdict permitted, some verdict
    required, a score in range, a message in some judgemessage.txt."""

    def test_result(self, case: Case, verdict: str, score: float | None) -> Result:
        """2025-09: a rejected test scores 0; an accepted one its score, else its max_score."""
        if verdict != "AC":
            return verdict, 0.0
        return verdict, score if score is not None else case.max_score or 0.0

    def final(self, outcomes: Outcomes, at_high: bool = False) -> Result:
        return grade_2025(self.problem, self.results(outcomes, at_high))

    def decided(self, outcomes: Outcomes) -> bool:
        """Never before every test has run: each requirement is on every test it names."""
        return False

    def needs_extra_time(self) -> bool:
        """Always: a submission may bound the time limit from above, which only runs up to the extra time show."""
        return True

    def unmet(self, outcomes: Outcomes, at_high: bool) -> list[str]:
        """The requirements the runs do not meet, each named by where it is written."""
        if self.submission.tagged:
            return [] if self.matches(self.final(outcomes, at_high)) else ["@EXPECTED_RESULTS@"]
        number_of = {id(case): n for n, case in self.cases.items()}
        result_of = self.results(outcomes, at_high)
        scores: dict[str, float] = {}
        _, total = grade_2025(self.problem, result_of, scores)
        found = []
        for rule in self.submission.rules:
            cases = rule_cases(self.problem, rule)
            verdicts = {FOUR.get(result_of(c)[0], "JE") for c in cases}
            wrong = rule.permitted is not None and not verdicts <= set(rule.permitted)
            missing = rule.required is not None and not verdicts & set(rule.required)
            if rule.score is not None:
                low, high = rule.score
                named = [g for g in scores if rule.tests and any(glob_matches(p, g) for p in rule.tests)
                         and g.count("/") == rule.tests[0].count("/")] if rule.tests else []
                values = [scores[g] for g in named] if rule.tests else [total]
                wrong = wrong or not all(low - 1e-9 <= v <= high + 1e-9 for v in values)
            if rule.message is not None:
                messages = [outcomes[number_of[id(c)]].message for c in cases if number_of[id(c)] in outcomes]
                missing = missing or not any(rule.message in m for m in messages)
            if wrong or missing:
                found.append(rule.where)
        return found

    def holds_at(self, outcomes: Outcomes, at_high: bool) -> bool:
        return not self.unmet(outcomes, at_high)

    def score(self, outcomes: Outcomes) -> float | None:
        return self.final(outcomes)[1] if self.problem.scoring else None

    def group_scores(self, outcomes: Outcomes) -> dict[str, float]:
        scores: dict[str, float] = {}
        grade_2025(self.problem, self.results(outcomes, False), scores)
        return {name: score for name, score in scores.items() if name in scored_groups(self.problem)
                and name != "sample"}


def time_bounds(problem: Problem, submission: Submission, cpu_of: Callable[[Case], float | None]) \
        -> tuple[float | None, float | None]:
    """(the lower bound, the upper bound) a submission's runs put on the time
    limit before the factors: the slowest run on the tests of each rule that
    permits no TLE, and of each that requires one."""
    lower: float | None = None
    upper: float | None = None
    for rule in submission.rules:
        times = [t for t in (cpu_of(c) for c in rule_cases(problem, rule)) if t is not None]
        if not times:
            continue
        if rule.lower_bound:
            lower = max(times) if lower is None else max(lower, max(times))
        if rule.upper_bound:
            upper = max(times) if upper is None else min(upper, max(times))
    return lower, upper
