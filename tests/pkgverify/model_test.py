#!/usr/bin/env python3
"""The model of a problem's results: the role rules, and when a solution's
role holds, is contradicted or stays open (a part of the tests, a fault)."""
import os
import sys
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__)))),
                                "tools"))

from pkgverify.model.problem import Solution, role_allows, role_holds  # noqa: E402
from pkgverify.model.results import Outcome, SolutionReport  # noqa: E402


class RoleRules(unittest.TestCase):
    def test_table(self):
        cases = [
            # role, counts, holds
            ("main", {"OK": 3}, True),
            ("main", {"OK": 2, "PE": 1}, False),
            ("accepted", {"OK": 2, "TL": 1}, False),
            ("wrong-answer", {"OK": 2, "WA": 1}, True),
            ("wrong-answer", {"PE": 1}, True),
            ("wrong-answer", {"OK": 3}, False),
            ("wrong-answer", {"WA": 1, "TL": 1}, False),
            ("wrong-answer", {"WA": 1, "ML": 1}, False),
            ("time-limit", {"OK": 2, "TL": 1}, True),
            ("time-limit", {"TL": 1, "WA": 1}, False),
            ("time-limit", {"OK": 3}, False),
            ("run-time-error", {"OK": 2, "RE": 1}, True),
            ("run-time-error", {"RE": 1, "TL": 1}, False),
            ("run-time-error", {"OK": 3}, False),
            ("memory-limit", {"OK": 2, "ML": 1}, True),
            ("memory-limit", {"ML": 2}, True),
            ("memory-limit", {"ML": 1, "TL": 1}, False),
            ("memory-limit", {"OK": 2, "WA": 1}, False),
            ("rejected", {"OK": 2, "RE": 1}, True),
            ("rejected", {"OK": 3}, False),
        ]
        for role, counts, holds in cases:
            with self.subTest(role=role, counts=counts):
                self.assertEqual(role_holds(role, counts), holds)


    def test_what_a_part_of_the_tests_can_say(self):
        # role, counts so far, whether the role can still hold
        cases = [
            ("accepted", {"OK": 2}, True),
            ("accepted", {"OK": 1, "TL": 1}, False),
            ("time-limit", {"OK": 2}, True),
            ("time-limit", {"TL": 1, "WA": 1}, False),
            ("wrong-answer", {"PT": 1}, True),
            ("wrong-answer", {"RE": 1}, False),
            ("rejected", {"OK": 3}, True),
        ]
        for role, counts, allowed in cases:
            with self.subTest(role=role, counts=counts):
                self.assertEqual(role_allows(role, counts), allowed)


def outcomes(*verdicts):
    return {n: Outcome(v, 0.1, 0, fraction=1.0 if v == "OK" else 0.0) for n, v in enumerate(verdicts, 1)}


class Holds(unittest.TestCase):
    def test_a_role_holds_only_when_every_test_ran_without_a_fault(self):
        accepted = Solution("sol", "accepted", 1)
        cases = [
            # outcomes, run on every test, faulted runs, holds
            (outcomes("OK", "OK"), True, {}, True),
            (outcomes("OK", "WA"), True, {}, False),
            (outcomes("OK", "OK"), False, {}, None),      # the other tests could still contradict it
            (outcomes("OK", "WA"), False, {}, False),     # contradicted on a part already
            (outcomes("OK"), True, {2: "the checker failed"}, None),   # a run without a verdict decides nothing
            (outcomes("WA"), True, {2: "the checker failed"}, None),
        ]
        for results, every_test, faulted, holds in cases:
            with self.subTest(results={n: o.verdict for n, o in results.items()}, every_test=every_test,
                              faulted=faulted):
                report = SolutionReport(accepted, results, every_test=every_test, faulted=faulted)
                self.assertIs(report.holds(), holds)

    def test_first_failure_counts_and_figures(self):
        report = SolutionReport(Solution("sol", "rejected", 1), {3: Outcome("TL", 1.5, 2 << 20, stopped="cpu"),
                                                                  1: Outcome("OK", 0.2, 5 << 20),
                                                                  2: Outcome("WA", 0.1, 1 << 20)})
        number, outcome = report.first_failure()
        self.assertEqual((number, outcome.verdict), (2, "WA"))
        self.assertEqual(report.counts(), {"OK": 1, "WA": 1, "TL": 1})
        self.assertEqual((report.slowest(), report.peak_memory()), (1.5, 5 << 20))
        self.assertEqual(SolutionReport(Solution("s", "main", 1)).first_failure(), None)

    def test_an_expectation_decides_in_place_of_the_role_rules(self):
        class Always:
            def __init__(self, verdict):
                self.verdict = verdict

            def holds(self, results):
                return self.verdict

            def score(self, results):
                return 7.0

            def group_scores(self, results):
                return {}

        for verdict in (True, False):
            with self.subTest(verdict=verdict):
                solution = Solution("sub", "accepted", 0, expectation=Always(verdict))
                report = SolutionReport(solution, outcomes("WA"))
                self.assertIs(report.holds(), verdict)
                self.assertEqual(report.score(), 7.0)


if __name__ == "__main__":
    unittest.main(verbosity=2)
