#!/usr/bin/env python3
"""The engine's steps that need no program: the worker pool of a step (every
fault of the step named, in the items' order), the parts of a problem a run
chooses, which runs near the limit are repeated within the budget, the time
limit proposed from the runs, and what the workbench shows of its files."""
import os
import sys
import tempfile
import unittest
from types import SimpleNamespace
from unittest import mock

sys.path.insert(0, os.path.join(os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__)))),
                                "tools"))

from pkgverify.engine import checks, pool, repeats, subset, timelimit, workbench  # noqa: E402
from pkgverify.errors import NoSpace, PackageError  # noqa: E402
from pkgverify.model.findings import Findings  # noqa: E402
from pkgverify.model.problem import Group, GroupExpectation, Package, PlanLine, Solution  # noqa: E402
from pkgverify.model.results import Outcome, SolutionReport  # noqa: E402
from pkgverify.reporting import Silent  # noqa: E402


class ProblemFolderUnchanged(unittest.TestCase):
    """A problem folder that changed during the run is a fault naming each
    file that changed, appeared or went; the work folder inside it aside."""

    def test_each_change_is_named(self):
        with tempfile.TemporaryDirectory() as folder:
            def write(name, text):
                os.makedirs(os.path.dirname(os.path.join(folder, name)), exist_ok=True)
                with open(os.path.join(folder, name), "w") as f:
                    f.write(text)
            for name in ("data/1.ans", "data/2.ans", "gone.txt", "kept.txt"):
                write(name, "x\n")
            before = checks.outside.file_digests(folder, [])
            write("data/1.ans", "0\n")          # changed
            write("data/3.ans", "x\n")          # appeared
            os.remove(os.path.join(folder, "gone.txt"))
            write("work/tests/01", "made by the run")
            findings = Findings()
            checks.problem_folder_unchanged(folder, before, os.path.join(folder, "work"), findings)
            named = [f.split(": ")[0] for f in findings.faults]
            self.assertEqual(named, [os.path.join(folder, n) for n in ("data/1.ans", "data/3.ans", "gone.txt")])
            self.assertTrue(all("the problem folder changed during the run" in f for f in findings.faults))

    def test_an_unchanged_folder_is_no_fault(self):
        with tempfile.TemporaryDirectory() as folder:
            with open(os.path.join(folder, "a"), "w") as f:
                f.write("a")
            findings = Findings()
            checks.problem_folder_unchanged(folder, checks.outside.file_digests(folder, []), "/elsewhere", findings)
            self.assertEqual(findings.faults, [])


class Counted:
    """A reporter that keeps the steps of each task."""

    tty = False

    def __init__(self):
        self.steps = []

    def progress(self, label, total):
        reporter = self

        class Steps:
            def step(self, reused=False):
                reporter.steps.append((label, total, reused))
        return Steps()

    def note(self, text):
        pass


class Pool(unittest.TestCase):
    def test_results_in_the_items_order_with_their_progress(self):
        counted = Counted()
        done = pool.parallel(list(range(20)), lambda n: n * n, 4, counted, "squares", reused=lambda r: r % 2 == 0)
        self.assertEqual(done, [n * n for n in range(20)])
        self.assertEqual(len(counted.steps), 20)
        self.assertEqual(sum(reused for _, _, reused in counted.steps), 10)

    def test_every_fault_of_the_step_is_named_once_in_the_items_order(self):
        def work(n):
            if n in (7, 2):
                raise PackageError(f"item {n} is broken")
            if n % 5 == 4:
                raise PackageError("the program is missing")
            return n

        with self.assertRaises(PackageError) as caught:
            pool.parallel(list(range(12)), work, 3, Silent(), "items", many="broken items")
        self.assertEqual(str(caught.exception), "3 broken items:\nitem 2 is broken\nthe program is missing\n"
                                                "item 7 is broken")
        with self.assertRaises(PackageError) as caught:
            pool.parallel([1, 2], lambda n: work(2), 2, Silent(), "items")
        self.assertEqual(str(caught.exception), "item 2 is broken")

    def test_a_full_disk_stops_the_step(self):
        def work(n):
            raise NoSpace("no space left on the device of the work folder")

        with self.assertRaises(NoSpace):
            pool.parallel([1, 2, 3], work, 1, Silent(), "items")


class Subsets(unittest.TestCase):
    PKG = Package(path="/p/package.txt", ident="p", name="P",
                  solutions=[Solution("sol_a", "main", 1), Solution("sol_b", "accepted", 2),
                             Solution("other", "time-limit", 3)],
                  plan=[PlanLine(4, "gen 1"), PlanLine(5, "gen 2"), PlanLine(6, "file wrap.txt", file="/p/wrap.txt"),
                        PlanLine(7, "gen 10")])

    def test_tests_and_solutions_chosen(self):
        cases = [("1", {1}), ("2..3", {2, 3}), ("2-4", {2, 3, 4}), ("gen 1*", {1, 4}), ("wrap.txt, 1", {1, 3}),
                 (None, None)]
        for spec, chosen in cases:
            with self.subTest(tests=spec):
                self.assertEqual(subset.tests(spec, self.PKG), chosen)
        self.assertEqual(subset.solutions("sol_*", self.PKG), ["sol_a", "sol_b"])
        self.assertEqual(subset.solutions("other,sol_a", self.PKG), ["sol_a", "other"])   # package order

    def test_a_choice_that_names_nothing(self):
        cases = [(subset.tests, "5", "--tests: '5' is not within the tests 1..4 of P"),
                 (subset.tests, "3..2", "--tests: '3..2' is not within the tests 1..4 of P"),
                 (subset.tests, "x*", "--tests: 'x*' matches no test of P"),
                 (subset.solutions, "none", "--solutions: 'none' names no solution of P (known: sol_a, sol_b, other)")]
        for choose, spec, message in cases:
            with self.subTest(spec=spec), self.assertRaises(PackageError) as caught:
                choose(spec, self.PKG)
            self.assertTrue(str(caught.exception).startswith(message), caught.exception)


class RepeatsNearTheLimit(unittest.TestCase):
    """Which runs are repeated, in which order, within the budget (a judge
    that records the repeats instead of running programs)."""

    def test_capped_runs_are_decided_and_the_budget_goes_to_the_closest(self):
        solution = Solution("sol", "accepted", 1)
        ran, filed = [], []

        class Judge:
            pkg = SimpleNamespace(ident="p", solutions=[solution])
            time_limit = 1.0
            reporter = Silent()
            cache = SimpleNamespace(put=lambda key, record: filed.append((key, record["repeats"])))

            def judge_one(self, name, test):
                ran.append(test.number)
                return Outcome("OK", 0.9 + 0.01 * len(ran), 0)

        findings = Findings()
        report = SolutionReport(solution)
        offered = [
            (1, Outcome("OK", 0.95, 0)),                          # near: repeated only within the budget
            (2, Outcome("TL", 1.5, 0, stopped="cpu")),            # stopped by the CPU cap: decided
            (3, Outcome("TL", 1.05, 0, stopped="wall")),          # stopped by the wall-clock cap: decided
            (4, Outcome("OK", 0.99, 0)),                          # the closest: repeated first
            (5, Outcome("OK", 0.5, 0)),                           # far from the limit
            (6, Outcome("OK", 1.0, 0, repeats=[0.9, 1.0, 1.1], reused=True)),   # decided in an earlier run
        ]
        # No idle core: the repeats wait for the other runs, then take the closest first.
        with mock.patch.object(repeats, "BUDGET", 4.0), mock.patch.object(repeats, "IDLE_CORE", 1e9):
            again = repeats.Repeats(Judge(), findings)
            for number, outcome in offered:
                report.outcomes[number] = outcome
                again.offer(report, SimpleNamespace(number=number), outcome, f"key{number}")
            again.finish()
        self.assertEqual(ran, [4, 4, 4])
        self.assertEqual(filed, [("key4", [0.91, 0.92, 0.93])])
        self.assertEqual(report.outcomes[4].repeats, [0.91, 0.92, 0.93])
        self.assertEqual(report.outcomes[4].time, 0.92)
        self.assertEqual(findings.repeated, [
            {"solution": "sol", "test": 4, "first": 0.99, "times": [0.91, 0.92, 0.93], "verdict": "OK",
             "reused": False},
            {"solution": "sol", "test": 6, "first": None, "times": [0.9, 1.0, 1.1], "verdict": "OK", "reused": True},
        ])
        self.assertEqual(findings.warnings, ["sol on test 1: 0.95 s, near the time limit 1 s, was not repeated: the "
                                             "repeats' budget of 4 s of CPU time is spent"])


def _report(name, role, times, groups=None, expectations=()):
    """A solution's report: times maps a test number to (verdict, CPU time, the limit that stopped it)."""
    outcomes = {n: Outcome(v, t, 0, stopped=stop) for n, (v, t, stop) in times.items()}
    return SolutionReport(Solution(name, role, 1, groups=[GroupExpectation(*e) for e in expectations]), outcomes,
                          group_of=groups or {})


class TimeLimit(unittest.TestCase):
    def test_proposals(self):
        ok, tl = "OK", "TL"
        cases = [
            # reports, proposed limit, lowest, highest, what the reasoning says
            ([_report("m", "main", {1: (ok, 0.21, ""), 2: (ok, 0.05, "")}),
              _report("t", "time-limit", {1: (ok, 0.3, ""), 2: (tl, 1.8, "")})],
             0.5, 0.5, 1.2, "proposed 0.5 s: slowest accepted 0.21 s (m, test 1) x 2"),
            # The time-limit solution's slowest run counts: one TL is enough for its role.
            ([_report("m", "main", {1: (ok, 0.4, "")}),
              _report("t", "time-limit", {1: (tl, 0.9, ""), 2: (tl, 3.0, "")}),
              _report("u", "time-limit", {1: (tl, 1.5, "cpu")})],
             0.8, 0.8, 1.0, "at most 1.00 s or more (a cap stopped that run)"),
            ([_report("m", "main", {1: (ok, 0.7, "")}), _report("t", "time-limit", {1: (tl, 1.5, "")})],
             None, 1.4, 1.0, "no limit separates them: "),
            ([_report("m", "main", {1: (ok, 0.7, "")}), _report("t", "time-limit", {1: (tl, 1.5, "cpu")})],
             None, 1.4, 1.0, "the time-limit run was stopped by a cap"),
            ([_report("m", "main", {1: (ok, 0.01, "")})], 0.1, 0.1, None, "no time-limit run bounds it from above"),
            # Expectations per group: accepted on one group, a time-out on another.
            ([_report("m", "main", {1: (ok, 0.1, ""), 2: (ok, 0.1, "")}),
              _report("g", "rejected", {1: (ok, 0.35, ""), 2: (tl, 1.2, "")}, {1: "a", 2: "b"},
                      [("a", "accepted"), ("b", "time-limit")])],
             0.7, 0.7, 0.8, "slowest accepted 0.35 s (g, test 1)"),
            ([_report("w", "wrong-answer", {1: ("WA", 0.2, "")})], None, None, None,
             "no accepted run to propose a limit from"),
        ]
        for reports, limit, lowest, highest, said in cases:
            with self.subTest(said=said):
                p = timelimit.propose(reports)
                self.assertEqual((p["limit"], p["lowest"], p["highest"]), (limit, lowest, highest))
                self.assertIn(said, p["text"])

    def test_rounding_up_to_the_resolution(self):
        cases = [(0.001, 0.1), (0.1, 0.1), (0.10000001, 0.2), (0.11, 0.2), (0.6, 0.6), (2.34, 2.4)]
        for seconds, limit in cases:
            with self.subTest(seconds=seconds):
                self.assertEqual(timelimit.round_up(seconds), limit)


class Workbench(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.TemporaryDirectory()
        self.addCleanup(self.folder.cleanup)

    def file(self, name, data):
        path = os.path.join(self.folder.name, name)
        with open(path, "wb") as f:
            f.write(data)
        return path

    def test_excerpts(self):
        small = workbench.excerpt(self.file("small", b"1 2\n3\n"))
        self.assertEqual((small.whole, small.head, small.lines, small.size), (True, b"1 2\n3\n", 2, 6))
        unended = workbench.excerpt(self.file("unended", b"7"))
        self.assertEqual((unended.whole, unended.lines), (True, 1))
        large = workbench.excerpt(self.file("large", b"".join(b"%d\n" % i for i in range(1, 1001))))
        self.assertFalse(large.whole)
        self.assertEqual(large.lines, 1000)
        self.assertEqual(large.head.split(b"\n")[:3], [b"1", b"2", b"3"])
        self.assertEqual(large.head.count(b"\n"), workbench.HEAD_LINES)
        self.assertEqual(large.tail, b"996\n997\n998\n999\n1000\n")
        one_line = workbench.excerpt(self.file("wide", b"x" * 100000))
        self.assertFalse(one_line.whole)
        self.assertLessEqual(len(one_line.head) + len(one_line.tail), 2 * workbench.SHOWN_BYTES + 2)
        self.assertEqual((one_line.head_cut, one_line.tail_cut, large.head_cut, large.tail_cut),
                         (True, True, False, False))
        self.assertIsNone(workbench.excerpt(os.path.join(self.folder.name, "missing")))

    def test_first_difference(self):
        cases = [
            # output, answer, (line, first line shown, output lines, answer lines, ended, same tokens) or None
            (b"1\n2\n", b"1\n2\n", None),
            (b"1\n2\n3\n4\n", b"1\n2\n3\n5\n", (4, 2, [b"2\n", b"3\n", b"4\n"], [b"2\n", b"3\n", b"5\n"],
                                             (False, False), False)),
            (b"1\n", b"1\n2\n", (2, 1, [b"1\n"], [b"1\n", b"2\n"], (True, False), False)),
            (b"1 2\n", b"1  2\n", (1, 1, [b"1 2\n"], [b"1  2\n"], (False, False), True)),
            (b"1\n2", b"1\n2\n", (2, 1, [b"1\n", b"2"], [b"1\n", b"2\n"], (False, False), True)),
        ]
        for output, answer, expected in cases:
            with self.subTest(output=output, answer=answer):
                diff = workbench.first_difference(self.file("out", output), self.file("ans", answer))
                if expected is None:
                    self.assertIsNone(diff)
                    continue
                self.assertEqual((diff.line, diff.first, diff.output, diff.answer,
                                  (diff.output_ended, diff.answer_ended), diff.same_tokens), expected)


if __name__ == "__main__":
    unittest.main(verbosity=2)
