#!/usr/bin/env python3
"""The package file's lines for checker tests, expectations per group and
groups that depend on others: what they read into, every error with its line
and suggestion; the points of groups that depend on others; when a checker
test's verdict agrees."""
import os
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__)))),
                                "tools"))

from pkgverify.formats.icpc.export import legacy_cannot_say  # noqa: E402
from pkgverify.formats.native import checker_tests  # noqa: E402
from pkgverify.formats.native.package_file import parse  # noqa: E402
from pkgverify.formats.native.result_file import group_scores  # noqa: E402
from pkgverify.model.problem import CheckerTest, Group, Package, PlanLine, Solution  # noqa: E402
from pkgverify.model.results import Outcome, SolutionReport, Test  # noqa: E402

HEAD = "name P\nvalidator v\nchecker c\nsolution m main\n"


class Lines(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.TemporaryDirectory()
        self.addCleanup(self.folder.cleanup)
        os.makedirs(os.path.join(self.folder.name, "tests"))
        for name in ("in.txt", "tests/off.out"):
            with open(os.path.join(self.folder.name, name), "w") as f:
                f.write("1\n")

    def read(self, text):
        path = os.path.join(self.folder.name, "package.txt")
        with open(path, "w") as f:
            f.write(text)
        pkg, errors = parse(path)
        return pkg, [e.split(path + ":", 1)[-1] for e in errors]

    def test_what_the_lines_read_into(self):
        pkg, errors = self.read(HEAD + "points-scale 100\n"
                                "solution s time-limit small=accepted large=time-limit\n"
                                "solution t score 40..60 small=40 large=0..20\n"
                                "group small 40\ntest file in.txt\ntest g 1\n"
                                "group large 60 min depends small\ntest g 2\n"
                                "checker-test 2 tests/off.out points 50\n"
                                "checker-test in.txt tests/off.out PE\n")
        self.assertEqual(errors, [])
        s, t = pkg.solutions[1], pkg.solutions[2]
        self.assertEqual([(e.group, e.role, e.score) for e in s.groups],
                         [("small", "accepted", None), ("large", "time-limit", None)])
        self.assertEqual((t.score, [(e.group, e.role, e.score) for e in t.groups]),
                         ((40, 60), [("small", "score", (40, 40)), ("large", "score", (0, 20))]))
        self.assertEqual([(g.name, g.rule, g.depends) for g in pkg.groups],
                         [("small", "all", []), ("large", "min", ["small"])])
        self.assertEqual([(c.line, c.test, c.verdict, c.points, c.expected()) for c in pkg.checker_tests],
                         [(13, 2, "points", 50, "points 50"), (14, 1, "PE", None, "PE")])
        self.assertTrue(pkg.checker_tests[0].output.endswith("/tests/off.out"))

    def test_errors_name_their_line_with_a_suggestion(self):
        cases = [
            # lines after HEAD, the errors
            ("solution s accepted smal=accepted\ngroup small 10\ntest g 1\n",
             ["5: no group 'smal' in the package (did you mean 'small'?)"]),
            ("solution s accepted small=acepted\ngroup small 10\ntest g 1\n",
             ["5: unknown role 'acepted' for group small (did you mean 'accepted'?)"]),
            ("solution s accepted small=main\ngroup small 10\ntest g 1\n",
             ["5: unknown role 'main' for group small (roles of a group: accepted, wrong-answer, time-limit, "
              "memory-limit, run-time-error, rejected, or its points A..B)"]),
            ("solution s accepted small=20\ngroup small 10\ntest g 1\n",
             ["5: group small is worth 10 points, less than the 20 expected"]),
            ("solution s accepted small=accepted small=rejected\ngroup small 10\ntest g 1\n",
             ["5: group small has two expectations on this line"]),
            ("solution s accepted small\ngroup small 10\ntest g 1\n",
             ["5: 'small' is not an expectation on a group: write <group>=<role>, such as small=accepted, or "
              "<group>=<points>, such as large=0..30 (expected 'solution <program> <role> [<group>=<role or "
              "score> ...]' with a role among main, accepted, wrong-answer, time-limit, memory-limit, "
              "run-time-error, rejected, or 'solution <program> score A..B [...]')"]),
            ("solution s accepted big=accepted\ntest g 1\n", ["5: no group 'big' in the package (it has no 'group' line)"]),
            ("group a 10\ntest g 1\ngroup b 10 depends c\ntest g 2\n",
             ["7: group b depends on 'c', which is no group above this line (groups above: a)"]),
            ("group a 10\ntest g 1\ngroup b 10 all depends aa\ntest g 2\n",
             ["7: group b depends on 'aa', which is no group above this line (did you mean 'a'?)"]),
            ("group a 10 depends a\ntest g 1\n", ["5: group a depends on itself"]),
            ("group a 10 depends\ntest g 1\n",
             ["5: 'depends' needs the groups this one builds on ('group <name> <points> [all|min] "
              "[depends <group> ...]')"]),
            ("test g 1\nchecker-test 2 in.txt OK\n", ["6: no test 2: the plan has 1 test"]),
            ("test g 1\nchecker-test wrap.txt in.txt OK\n",
             ["6: 'wrap.txt' is neither a test number nor the file of a 'test file' line"]),
            ("test file in.txt\nchecker-test in.tx in.txt OK\n",
             ["6: 'in.tx' is neither a test number nor the file of a 'test file' line (did you mean 'in.txt'?)"]),
            ("test g 1\nchecker-test 1 in.txt AC\n",
             ["6: unknown verdict 'AC' (expected 'checker-test <test> <output file> OK|WA|PE|points <p>', the test "
              "by its number in the plan or by the file of its 'test file' line)"]),
            ("test g 1\nchecker-test 1 in.txt ok\n", ["6: unknown verdict 'ok' (did you mean 'OK'?)"]),
            ("test g 1\nchecker-test 1 in.txt points\n",
             ["6: 'points' needs the points the checker gives, such as 'points 0.5'"]),
            ("test g 1\nchecker-test 1 in.txt points 2\n",
             ["6: points 2 are more than a whole test (points-scale 1)"]),
            ("test g 1\nchecker-test 1 missing.out WA\n", [f"6: no file missing.out in {{folder}}"]),
            ("test g 1\nchecker-test 1 ../x.out WA\n", ["6: '../x.out' leads out of the problem folder (by '..')"]),
        ]
        for lines, expected in cases:
            with self.subTest(lines=lines):
                _, errors = self.read(HEAD + lines)
                self.assertEqual(errors, [e.format(folder=self.folder.name) for e in expected])

    def test_the_main_solution_takes_no_expectation_per_group(self):
        _, errors = self.read("name P\nvalidator v\nchecker c\nsolution m main small=accepted\ngroup small 1\n"
                              "test g 1\n")
        self.assertEqual(errors, ["4: the main solution passes every test: it takes no expectations per group"])

    def test_a_checker_test_needs_a_checker(self):
        _, errors = self.read("name P\nvalidator v\ninteractor i\nsolution m main\ntest g 1\n"
                              "checker-test 1 in.txt OK\n")
        self.assertEqual(errors, ["6: a checker test needs a 'checker' line (the interactor's verdicts are not "
                                  "tested this way)"])

    def test_the_legacy_export_names_what_it_cannot_say(self):
        cases = [
            ("test g 1\ncheckr-test 1 in.txt OK\n", None),   # (an error: nothing read)
            ("test g 1\nchecker-test 1 in.txt OK\n", "its checker tests (package line 6)"),
            ("solution s accepted a=accepted\ngroup a 1\ntest g 1\n", "expectations per group of s (package line 5)"),
            ("group a 1\ntest g 1\ngroup b 1 depends a\ntest g 2\n", "the points of group b depend on other groups "
                                                                    "(package line 7)"),
            ("group a 1\ntest g 1\n", ""),
        ]
        for lines, said in cases:
            with self.subTest(lines=lines):
                pkg, errors = self.read(HEAD + lines)
                if said is None:
                    self.assertTrue(errors)
                    continue
                self.assertEqual(errors, [])
                refusal = legacy_cannot_say(pkg)
                self.assertIn(said, refusal) if said else self.assertEqual(refusal, "")


def _tests(groups):
    """Test objects numbered from 1, each in the group given."""
    return [Test(n, PlanLine(n, f"t{n}", group=g), f"/t{n}") for n, g in enumerate(groups, 1)]


class DependentGroups(unittest.TestCase):
    def test_points_count_only_when_the_groups_built_on_pass(self):
        pkg = Package("/p/package.txt", "p", groups=[
            Group("a", 10, "all", 1), Group("b", 20, "min", 2, ["a"]), Group("c", 30, "all", 3, ["b"]),
            Group("d", 40, "all", 4)])
        tests = _tests(["a", "b", "c", "d"])
        cases = [
            # fractions of tests 1..4, the points of a, b, c, d
            ([1, 1, 1, 1], {"a": 10, "b": 20, "c": 30, "d": 40}),
            ([0, 1, 1, 1], {"a": 0, "b": 0, "c": 0, "d": 40}),       # c depends on b, which depends on a
            ([1, 0.5, 1, 1], {"a": 10, "b": 10, "c": 0, "d": 40}),   # b scores by min but does not pass
            ([1, 1, 0, 0], {"a": 10, "b": 20, "c": 0, "d": 0}),
        ]
        for fractions, points in cases:
            with self.subTest(fractions=fractions):
                outcomes = {n: Outcome("OK" if f == 1 else "PT", 0.0, 0, fraction=f)
                            for n, f in enumerate(fractions, 1)}
                self.assertEqual(group_scores(pkg, tests, outcomes), points)


class GroupExpectations(unittest.TestCase):
    def report(self, verdicts, groups, role="rejected", expectations=(), every_test=True, points=None):
        from pkgverify.model.problem import GroupExpectation
        solution = Solution("s", role, 1, groups=[GroupExpectation(*e) for e in expectations])
        outcomes = {n: Outcome(v, 0.0, 0) for n, v in enumerate(verdicts, 1)}
        return SolutionReport(solution, outcomes, groups=points or {}, every_test=every_test,
                              group_of={n: g for n, g in enumerate(groups, 1)})

    def test_holds_over_the_role_and_each_group(self):
        cases = [
            # verdicts, groups, role, expectations, group points, holds
            (["OK", "TL"], ["a", "b"], "time-limit", [("a", "accepted"), ("b", "time-limit")], None, True),
            (["OK", "OK"], ["a", "b"], "accepted", [("b", "time-limit")], None, False),     # the group contradicts
            (["TL", "OK"], ["a", "b"], "time-limit", [("a", "accepted")], None, False),
            (["OK", "WA"], ["a", "b"], "accepted", [("a", "accepted")], None, False),       # the role contradicts
            (["OK", "WA"], ["a", "b"], "score", [("a", "score", (10, 10)), ("b", "score", (0, 0))],
             {"a": 10, "b": 0}, False),   # the role score has no expectation: contradicted on its own
        ]
        for verdicts, groups, role, expectations, points, holds in cases:
            with self.subTest(verdicts=verdicts, expectations=expectations):
                self.assertEqual(self.report(verdicts, groups, role, expectations, points=points).holds(), holds)

    def test_points_of_a_group(self):
        report = self.report(["OK", "WA"], ["a", "b"], "rejected",
                             [("a", "score", (10, 10)), ("b", "score", (0, 5))], points={"a": 10, "b": 0})
        self.assertEqual([report.group_holds(e) for e in report.solution.groups], [True, True])
        report.groups = {"a": 0, "b": 0}
        self.assertEqual(report.group_holds(report.solution.groups[0]), False)

    def test_a_part_of_the_tests_only_contradicts(self):
        cases = [
            (["OK"], [("b", "time-limit")], None),          # b not run yet: open
            (["WA"], [("a", "accepted")], False),
            (["OK"], [("a", "score", (5, 5))], None),       # points need the whole group
        ]
        for verdicts, expectations, holds in cases:
            with self.subTest(verdicts=verdicts, expectations=expectations):
                report = self.report(verdicts, ["a"], "rejected", expectations, every_test=False)
                self.assertEqual(report.holds(), holds)


class CheckerTestVerdicts(unittest.TestCase):
    def test_agreement(self):
        cases = [
            # expected verdict, points, the checker's verdict and fraction, points-scale, agrees
            ("OK", None, "OK", 1.0, 1, True),
            ("WA", None, "OK", 1.0, 1, False),
            ("WA", None, "PE", 0.0, 1, False),
            ("PE", None, "PE", 0.0, 1, True),
            ("points", 50, "PT", 0.5, 100, True),
            ("points", 50, "PT", 0.25, 100, False),
            ("points", 1, "OK", 1.0, 1, True),        # a whole test's points
            ("points", 0, "WA", 0.0, 1, True),
        ]
        for verdict, points, said, fraction, scale, agrees in cases:
            with self.subTest(verdict=verdict, points=points, said=said, fraction=fraction):
                expected = CheckerTest(1, 1, "/o", verdict, points)
                self.assertEqual(checker_tests.agrees(expected, said, fraction, scale), agrees)
        self.assertEqual(checker_tests.said("PT", 0.5, 100), "points 50")


if __name__ == "__main__":
    unittest.main(verbosity=2)
