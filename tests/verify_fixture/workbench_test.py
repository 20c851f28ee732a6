"""The setter's workbench on the fixture problem (print a + b), with its real
programs: ./verify show and ./verify run (batch and interactive, on a test
and on typed input), checker tests, expectations per group, groups that
depend on others, the proposed time limit and colour on a terminal."""

import json
import os
import pty
import re
import subprocess
import sys
import unittest

from verify_test import RUNNER, Fixture

HEADER = """\
name sum
validator fixture_val
checker fixture_points
time-limit 0.5
memory-limit 32
"""


class Workbench(Fixture):
    def command(self, *extra, packages=None):
        """./verify COMMAND ... with the fixture's options after the command's own arguments."""
        return [sys.executable, os.path.join(os.environ.get("VERIFY_ROOT", "."), "verify"), *extra, "--no-build",
                "--package", self.package, "--bin", self.bin, "--runner", RUNNER, "--work", self.work]

    def call(self, *extra, stdin=""):
        return subprocess.run(self.command(*extra), input=stdin, capture_output=True, text=True, timeout=120)

    def add_file(self, name, text):
        path = os.path.join(os.path.dirname(self.package), name)
        with open(path, "w") as f:
            f.write(text)


class Show(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.fixture = Workbench(HEADER + """\
solution fixture_main main
solution fixture_wa rejected
solution fixture_spaced accepted
group first 40
test fixture_gen 1 2
test file hundred.txt
group second 60
test fixture_gen 7 1
test file long.txt
""")
        cls.fixture.add_file("long.txt", "3 4\n")

    @classmethod
    def tearDownClass(cls):
        cls.fixture.close()

    def test_one_solution_on_one_test(self):
        done = self.fixture.call("show", "sum", "3", "fixture_wa")
        self.assertEqual(done.returncode, 0, done.stderr)
        out = done.stdout
        self.assertIn("Problem sum, test 3 (package line 13: fixture_gen 7 1, group second)", out)
        self.assertRegex(out, r"input \(4 bytes, 1 line; .*/tests/sum/03\):\n    7 1\n")
        self.assertRegex(out, r"answer \(2 bytes, 1 line; .*/tests/sum/03\.a\):\n    8\n")
        self.assertRegex(out, r"output of fixture_wa \(2 bytes, 1 line; .*/workbench/sum/fixture_wa/03\.out\):\n    9\n")
        self.assertIn("first difference at line 1:\n  output:\n   >1 | '9'\n  answer:\n   >1 | '8'\n", out)
        # The points checker gives half the test to an answer off by one.
        self.assertRegex(out, r"fixture_wa: PT, CPU time \d\.\d\d s, peak memory [\d.]+ MiB\n  message: 0.50 off by one")

    def test_only_white_space_differs(self):
        done = self.fixture.call("show", "sum", "1", "fixture_spaced")
        self.assertEqual(done.returncode, 0, done.stderr)
        self.assertIn("first difference at line 1 (the same tokens: only white space differs):", done.stdout)
        self.assertIn("   >1 | '  3 '", done.stdout)
        self.assertIn("fixture_spaced: OK", done.stdout)

    def test_a_group_by_name_and_every_solution(self):
        done = self.fixture.call("show", "sum", "second")
        self.assertEqual(done.returncode, 0, done.stderr)
        tests = re.findall(r"^Problem sum, test (\d+) ", done.stdout, re.M)
        self.assertEqual(tests, ["3", "4"])
        self.assertRegex(done.stdout, r"  fixture_wa: PT [\d.]+ s [\d.]+ MiB: 0.50 off by one")
        self.assertRegex(done.stdout, r"  fixture_main: OK ")

    def test_names_refused(self):
        cases = [
            (("show", "sum", "9"), "verify show: show: '9' is not within the tests 1..4 of sum\n"),
            (("show", "sum", "thrid"), "verify show: show: 'thrid' matches no test of sum"),
            (("show", "sum", "1", "fixture_w"), "no solution named 'fixture_w'"),
            (("run", "sum", "fixture_x", "1"), "no solution named 'fixture_x'"),
        ]
        for args, said in cases:
            with self.subTest(args=args):
                done = self.fixture.call(*args)
                self.assertEqual(done.returncode, 2, done.stdout)
                self.assertIn(said, done.stderr)


class LargeFiles(unittest.TestCase):
    def test_head_and_tail_with_sizes(self):
        # The lenient validator reads "a b" and leaves the rest: a test of 3001 lines.
        fixture = Workbench("name lines\nvalidator fixture_weak\nchecker fixture_chk\nsolution fixture_main main\n"
                            "test file big.txt\n")
        self.addCleanup(fixture.close)
        fixture.add_file("big.txt", "1 2\n" + "".join(f"{i}\n" for i in range(1, 3001)))
        done = fixture.call("show", "lines", "1")
        self.assertEqual(done.returncode, 0, done.stderr)
        self.assertRegex(done.stdout, r"input \(13\.\d KiB, 3001 lines; ")
        self.assertIn("    1 2\n    1\n    2\n", done.stdout)
        self.assertIn("    ... (the middle not shown: 13.", done.stdout)
        self.assertIn("    2999\n    3000\n", done.stdout)
        self.assertNotIn("    1500\n", done.stdout)


class Run(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.fixture = Workbench(HEADER + "solution fixture_main main\nsolution fixture_wa wrong-answer\n"
                                "solution fixture_crash rejected\ntest fixture_gen 7 2\ntest fixture_gen 1 1\n")

    @classmethod
    def tearDownClass(cls):
        cls.fixture.close()

    def test_on_a_test(self):
        done = self.fixture.call("run", "sum", "fixture_wa", "1")
        self.assertEqual(done.returncode, 1, done.stderr)
        self.assertRegex(done.stdout, r"output of fixture_wa \(3 bytes, 1 line; .*\):\n    10\n")
        self.assertIn("fixture_wa: PT", done.stdout)
        crash = self.fixture.call("run", "sum", "fixture_crash", "1")
        self.assertEqual(crash.returncode, 1, crash.stderr)
        self.assertIn("fixture_crash: RE", crash.stdout)
        self.assertIn("message: killed by signal SIGABRT", crash.stdout)

    def test_on_typed_input(self):
        cases = [
            # input, exit code, what the output says
            ("7 5\n", 1, ["    13\n", "fixture_wa: PT", "message: 0.50 off by one"]),   # answered by the main solution
            ("2 5\n", 0, ["    7\n", "fixture_wa: OK"]),
            ("7 x\n", 1, ["the validator fixture_val refuses the input (exit code 3)", "fixture_wa: RE",
                          "message: exit code 4"]),
            ("7 5", 0, ["the validator fixture_val refuses the input", "    13\n",
                        "fixture_wa: -, CPU time", "not judged: the input is invalid, so it has no answer"]),
        ]
        for typed, code, said in cases:
            with self.subTest(typed=typed):
                done = self.fixture.call("run", "sum", "fixture_wa", "-", stdin=typed)
                self.assertEqual(done.returncode, code, done.stdout + done.stderr)
                for text in said:
                    self.assertIn(text, done.stdout)

    def test_each_run_is_its_own(self):
        # A run of another input replaces the folder: no output of the earlier run is shown.
        first = self.fixture.call("run", "sum", "fixture_main", "-", stdin="1 1\n")
        second = self.fixture.call("run", "sum", "fixture_main", "-", stdin="x\n")
        self.assertIn("    2\n", first.stdout)
        self.assertNotIn("    2\n", second.stdout)
        self.assertIn("fixture_main: RE", second.stdout)


class Interactive(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.fixture = Workbench("name isum\nvalidator fixture_val\ninteractor fixture_interactor\ntime-limit 0.5\n"
                                "memory-limit 32\nsolution fixture_main main\nsolution fixture_wa wrong-answer\n"
                                "solution fixture_silent time-limit\ntest fixture_gen 7 1\n")

    @classmethod
    def tearDownClass(cls):
        cls.fixture.close()

    def test_the_exchange_as_it_happens(self):
        cases = [
            # solution, test, stdin, exit code, lines in order
            ("fixture_wa", "1", "", 1, ["<7 1", ">9", "fixture_wa: WA", "message: expected 8, found 9"]),
            ("fixture_main", "-", "3 4\n", 0, ["<3 4", ">7", "fixture_main: OK", "message: 7"]),
            # Waiting for more input while the interactor waits for the answer: the wall-clock cap ends the pair.
            ("fixture_silent", "1", "", 1, ["<7 1", "fixture_silent: TL"]),
        ]
        for solution, test, typed, code, said in cases:
            with self.subTest(solution=solution, test=test):
                done = self.fixture.call("run", "isum", solution, test, stdin=typed)
                self.assertEqual(done.returncode, code, done.stdout + done.stderr)
                at = [done.stdout.find(text) for text in said]
                self.assertNotIn(-1, at, done.stdout)
                self.assertEqual(at, sorted(at), done.stdout)

    def test_show_gives_the_interactors_word(self):
        done = self.fixture.call("show", "isum", "1", "fixture_wa")
        self.assertEqual(done.returncode, 0, done.stderr)
        self.assertRegex(done.stdout, r"test output of fixture_wa \(2 bytes, 1 line; .*\):\n    9\n")
        self.assertIn("first difference at line 1:\n  test output:", done.stdout)
        self.assertIn("message: expected 8, found 9", done.stdout)

    def test_an_invalid_typed_input_is_not_run(self):
        done = self.fixture.call("run", "isum", "fixture_main", "-", stdin="nothing\n")
        self.assertEqual(done.returncode, 2, done.stdout)
        self.assertIn("the interactor fixture_interactor reads only valid tests: not run", done.stderr)


class CheckerTests(unittest.TestCase):
    PACKAGE = HEADER + """\
solution fixture_main main
test fixture_gen 1 2
test file hundred.txt
checker-test 1 outputs/right.out OK
checker-test hundred.txt outputs/off.out points 0.5
checker-test 1 outputs/wrong.out WA
checker-test 2 outputs/off.out WA     # the checker gives half the test
"""

    def test_a_checker_that_disagrees_is_a_fault_naming_the_line(self):
        fixture = Workbench(self.PACKAGE)
        self.addCleanup(fixture.close)
        folder = os.path.dirname(fixture.package)
        os.makedirs(os.path.join(folder, "outputs"))
        for name, text in (("right.out", "3\n"), ("off.out", "199\n"), ("wrong.out", "5\n")):
            fixture.add_file(os.path.join("outputs", name), text)
        done, data = fixture.run()
        self.assertEqual(done.returncode, 2, done.stdout + done.stderr)
        self.assertEqual(data["problems"][0]["faults"],
                         [f"{fixture.package}:12: the checker fixture_points gives points 0.5 to outputs/off.out on "
                          "test 2, where the line expects WA (its message: 0.50 off by one)"])
        results = {t["line"]: (t["expected"], t["verdict"], t["agrees"]) for t in data["problems"][0]["checker_tests"]}
        self.assertEqual(results, {9: ("OK", "OK", True), 10: ("points 0.5", "points 0.5", True),
                                   11: ("WA", "WA", True), 12: ("WA", "points 0.5", False)})
        self.assertIn(f"FAULT: {fixture.package}:12: the checker fixture_points gives points 0.5 to outputs/off.out "
                      "on test 2, where the line expects WA", done.stdout)
        self.assertIn("checker tests: 3 of 4 judged as their lines expect", done.stdout)
        # Fixed, the same run holds; the verdicts of the checker tests came from this run, not the cache's
        # of the line before.
        with open(fixture.package) as f:
            text = f.read()
        with open(fixture.package, "w") as f:
            f.write(text.replace("2 outputs/off.out WA ", "2 outputs/off.out points 0.5 "))
        again, data = fixture.run()
        self.assertEqual(again.returncode, 0, again.stdout + again.stderr)
        self.assertTrue(all(t["agrees"] for t in data["problems"][0]["checker_tests"]))
        # The legacy export has no place for them: refused before any test runs, naming the line.
        exported = fixture.run("--export", "icpc", os.path.join(fixture.dir.name, "out"))[0]
        self.assertEqual(exported.returncode, 1)
        self.assertIn("verify: sum not exported: its checker tests (package line 9) have no place in the legacy "
                      "version", exported.stdout)

    def test_a_checker_without_a_verdict(self):
        # The validator as the checker: it reads standard input (nothing) and fails, which is no verdict.
        fixture = Workbench(HEADER.replace("checker fixture_points", "checker fixture_val")
                            + "solution fixture_main main\ntest fixture_gen 1 2\nchecker-test 1 hundred.txt OK\n")
        self.addCleanup(fixture.close)
        done, data = fixture.run()
        self.assertEqual(done.returncode, 2, done.stdout + done.stderr)
        faults = data["problems"][0]["faults"]
        fault = next((f for f in faults if f.startswith(f"{fixture.package}:8: ")), faults)
        self.assertIn(f"{fixture.package}:8: checker test: no verdict on hundred.txt: ", fault)
        self.assertIn("the checker fixture_val failed", fault)
        self.assertEqual(data["problems"][0]["checker_tests"][0]["verdict"], "")


class GroupExpectations(unittest.TestCase):
    PACKAGE = HEADER + """\
solution fixture_main main
solution fixture_wa score 40 first=40 second=0..10
solution fixture_tl time-limit first=accepted second=time-limit
solution fixture_slow accepted first=accepted second=time-limit   # contradicted: second is OK
group first 40
test fixture_gen 1 2
test fixture_gen 3 4
group second 60 depends first
test fixture_gen 7 1
group third 10 min depends second
test fixture_gen 2 2
"""

    @classmethod
    def setUpClass(cls):
        cls.fixture = Workbench(cls.PACKAGE)
        cls.done, cls.data = cls.fixture.run()

    @classmethod
    def tearDownClass(cls):
        cls.fixture.close()

    def solution(self, name):
        return next(s for s in self.data["problems"][0]["solutions"] if s["name"] == name)

    def test_expectations_per_group(self):
        cases = [
            # solution, role holds, per group: (expected, holds)
            ("fixture_wa", True, [("first", "40", True), ("second", "0..10", True)]),
            ("fixture_tl", True, [("first", "accepted", True), ("second", "time-limit", True)]),
            ("fixture_slow", False, [("first", "accepted", True), ("second", "time-limit", False)]),
        ]
        for name, holds, groups in cases:
            with self.subTest(solution=name):
                s = self.solution(name)
                self.assertEqual(s["role_holds"], holds)
                self.assertEqual([(e["group"], e["expected"], e["holds"]) for e in s["group_expectations"]], groups)
        self.assertEqual(self.done.returncode, 1, self.done.stdout + self.done.stderr)
        self.assertIn("verify: roles contradicted: sum: fixture_slow (accepted first=accepted second=time-limit)",
                      self.done.stdout)
        self.assertIn("  expected of fixture_slow on group second: time-limit, found 1 OK: NO\n", self.done.stdout)

    def test_a_group_scores_only_when_those_it_depends_on_pass(self):
        # fixture_wa: half of the test of second (by min, but second's rule is all: 0), so third, which
        # depends on second, scores nothing although its own test is OK.
        self.assertEqual(self.solution("fixture_wa")["group_scores"], {"first": 40, "second": 0, "third": 0})
        self.assertEqual(self.solution("fixture_main")["group_scores"], {"first": 40, "second": 60, "third": 10})
        groups = {g["name"]: g["depends"] for g in self.data["problems"][0]["groups"]}
        self.assertEqual(groups, {"first": [], "second": ["first"], "third": ["second"]})
        self.assertIn("third (10, min, after second)", self.done.stdout)

    def test_the_legacy_export_refuses_them(self):
        exported = self.fixture.run("--export", "icpc", os.path.join(self.fixture.dir.name, "out"))[0]
        self.assertEqual(exported.returncode, 1)
        self.assertIn("verify: sum not exported: the legacy version states one verdict per submission, not the "
                      "expectations per group of fixture_wa (package line 7)", exported.stdout)


class TimeLimit(unittest.TestCase):
    def proposal(self, package):
        fixture = Workbench(package)
        self.addCleanup(fixture.close)
        done = fixture.call("time-limit")
        return done, fixture

    def test_a_limit_between_the_accepted_and_the_time_limit_runs(self):
        done, fixture = self.proposal(HEADER + "solution fixture_main main\nsolution fixture_tl time-limit\n"
                                      "test fixture_gen 1 2\ntest fixture_gen 7 1\n")
        self.assertEqual(done.returncode, 0, done.stdout + done.stderr)
        found = re.search(r"Problem sum: time limit ([\d.]+) s proposed \(the package says 0.5 s\)\n"
                          r"  slowest accepted run: ([\d.]+) s \(fixture_main, test \d\); x 2 and rounded up to "
                          r"0.1 s: at least [\d.]+ s\n"
                          r"  fastest time-limit solution's slowest run: >([\d.]+) s \(fixture_tl, test 2\) \(stopped "
                          r"by a cap: it would have taken longer\); / 1.5: at most ([\d.]+) s or more", done.stdout)
        self.assertTrue(found, done.stdout)
        limit, accepted, limited, highest = map(float, found.groups())
        self.assertGreaterEqual(limit, 2 * accepted)
        self.assertAlmostEqual(limit * 10, round(limit * 10))
        self.assertLessEqual(limit, highest)
        # Both figures are printed to 0.01 s: each may be off by half of that.
        self.assertAlmostEqual(highest, limited / 1.5, delta=0.01)

    def test_no_limit_separates_them(self):
        # fixture_slow burns 0.3 s of CPU time, fixture_over 0.6 s: 2 x 0.3 > 0.6 / 1.5.
        done, _ = self.proposal(HEADER + "solution fixture_main main\nsolution fixture_slow accepted\n"
                                "solution fixture_over time-limit\ntest fixture_gen 7 1\n")
        self.assertEqual(done.returncode, 1, done.stdout + done.stderr)
        self.assertIn("Problem sum: no time limit proposed (the package says 0.5 s)", done.stdout)
        self.assertIn("  no limit separates them: slowest accepted ", done.stdout)
        self.assertIn("(fixture_slow, test 1) x 2", done.stdout)

    def test_a_package_without_a_limit_gets_one_proposed_by_every_run(self):
        fixture = Workbench(HEADER.replace("time-limit 0.5\n", "") + "solution fixture_main main\n"
                            "test fixture_gen 1 2\n")
        self.addCleanup(fixture.close)
        done, data = fixture.run()
        self.assertEqual(done.returncode, 0, done.stdout + done.stderr)
        self.assertRegex(done.stdout, r"\n  time limit: the package gives none \(judged at 1 s\); proposed [\d.]+ s: "
                                      r"slowest accepted ")
        problem = data["problems"][0]
        self.assertFalse(problem["time_limit_given"])
        self.assertIsNotNone(problem["time_limit_proposal"]["limit"])


class Colour(unittest.TestCase):
    """Colour on a terminal only, and never with NO_COLOR; the bytes off a terminal stay as they were."""

    @classmethod
    def setUpClass(cls):
        cls.fixture = Workbench(HEADER + "solution fixture_main main\nsolution fixture_wa accepted\n"
                                "test fixture_gen 7 1\n")

    @classmethod
    def tearDownClass(cls):
        cls.fixture.close()

    def on_a_terminal(self, environment):
        """The standard output of ./verify show written to a pseudo-terminal."""
        command = self.fixture.command("show", "sum", "1", "fixture_wa")
        leader, follower = pty.openpty()
        try:
            done = subprocess.run(command, stdout=follower, stderr=subprocess.DEVNULL, stdin=subprocess.DEVNULL,
                                  env={**os.environ, "TERM": "xterm", **environment}, timeout=120)
        finally:
            os.close(follower)
        out = b""
        while True:
            try:
                chunk = os.read(leader, 65536)
            except OSError:     # the terminal's other end is closed: all is read
                break
            if not chunk:
                break
            out += chunk
        os.close(leader)
        return done.returncode, out.decode("utf-8", "replace")

    def test_only_on_a_terminal_without_no_color(self):
        if "NO_COLOR" in os.environ:
            self.skipTest("NO_COLOR is set for the test itself")
        environment = dict(os.environ)
        code, painted = self.on_a_terminal({})
        self.assertEqual(code, 0)
        self.assertIn("\033[36mPT\033[0m", painted)
        _, plain = self.on_a_terminal({"NO_COLOR": "1"})
        self.assertNotIn("\033[", plain)
        piped = subprocess.run(self.fixture.command("show", "sum", "1", "fixture_wa"), capture_output=True,
                               text=True, env={**environment, "TERM": "xterm"}, timeout=120)
        self.assertNotIn("\033", piped.stdout + piped.stderr)
        # The same text but for the codes (a terminal writes CR LF line ends) and the figures of each run.
        def text(out):
            return re.sub(r"\d+\.\d+", "N", re.sub("\033\\[[0-9;]*m", "", out).replace("\r\n", "\n"))

        self.assertEqual(text(painted), text(piped.stdout))
        check = subprocess.run(self.fixture.command(), capture_output=True, text=True,
                               env={**environment, "TERM": "xterm"}, timeout=120)
        self.assertNotIn("\033", check.stdout + check.stderr)


if __name__ == "__main__":
    unittest.main(verbosity=2)
