"""./verify on the fixture problem (print a + b): each fixture solution fails in
one way, and the tool must report every verdict, every role and its exit code."""

import json
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import unittest

ROOT = os.environ.get("VERIFY_ROOT", os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__)))))
BIN = os.environ.get("VERIFY_FIXTURE_BIN", os.path.join(ROOT, "build", "tests", "verify_fixture", "bin"))
RUNNER = os.environ.get("VERIFY_RUNNER", os.path.join(ROOT, "build", "bin", "vrun"))
BUILTIN = os.environ.get("VERIFY_BUILTIN_BIN", os.path.join(ROOT, "build", "bin"))
sys.path.insert(0, os.path.join(ROOT, "tools"))
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from processes import marked, marked_environment, wait_for  # noqa: E402

HEADER = """\
name sum
validator fixture_val
checker fixture_chk
time-limit 0.5   # seconds
memory-limit 32
"""

ALL_SOLUTIONS = """\
solution fixture_main main
solution fixture_spaced accepted
solution fixture_wa wrong-answer
solution fixture_pe wrong-answer
solution fixture_tl time-limit
solution fixture_crash rejected
solution fixture_exit rejected
solution fixture_ml accepted   # contradicted on purpose
"""

PLAN = """\
test fixture_gen 1 2
test fixture_gen 7 {0..1}
test file hundred.txt
stress fixture_gen {0..9} {0..9}
"""


class Fixture:
    def __init__(self, text, name="sum"):
        self.dir = tempfile.TemporaryDirectory(prefix="verify-fixture-")
        self.package = self.add_package(name, text)
        self.work = os.path.join(self.dir.name, "work")
        self.bin = BIN

    def add_package(self, name, text):
        """A package folder (with hundred.txt) under the fixture's folder; its package.txt path."""
        folder = os.path.join(self.dir.name, name)
        os.makedirs(folder, exist_ok=True)
        with open(os.path.join(folder, "hundred.txt"), "w") as f:
            f.write("100 100\n")
        path = os.path.join(folder, "package.txt")
        with open(path, "w") as f:
            f.write(text)
        return path

    def command(self, *extra, packages=None):
        command = [sys.executable, os.path.join(ROOT, "verify"), "--no-build"]
        for package in packages or [self.package]:
            command += ["--package", package]
        return command + ["--bin", self.bin, "--runner", RUNNER, "--work", self.work, *extra]

    def results(self):
        path = os.path.join(self.work, "verify-results.json")
        if not os.path.exists(path):
            return None
        with open(path) as f:
            return json.load(f)

    def run(self, *extra, packages=None):
        done = subprocess.run(self.command(*extra, packages=packages), capture_output=True, text=True, timeout=120)
        return done, self.results()

    def close(self):
        self.dir.cleanup()


class Verdicts(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.fixture = Fixture(HEADER + ALL_SOLUTIONS + PLAN)
        cls.done, cls.data = cls.fixture.run("--details")

    @classmethod
    def tearDownClass(cls):
        cls.fixture.close()

    def solution(self, name):
        return next(s for s in self.data["problems"][0]["solutions"] if s["name"] == name)

    def test_every_verdict_per_test(self):
        expected = {
            "fixture_main": ["OK", "OK", "OK", "OK"],
            "fixture_spaced": ["OK", "OK", "OK", "OK"],
            "fixture_wa": ["OK", "WA", "WA", "OK"],
            "fixture_pe": ["OK", "PE", "PE", "OK"],
            "fixture_tl": ["OK", "TL", "TL", "OK"],
            "fixture_crash": ["OK", "RE", "RE", "OK"],
            "fixture_exit": ["OK", "RE", "RE", "OK"],
            "fixture_ml": ["OK", "ML", "ML", "OK"],
        }
        for name, verdicts in expected.items():
            with self.subTest(solution=name):
                self.assertEqual([r["verdict"] for r in self.solution(name)["results"]], verdicts)

    def test_run_time_messages_name_the_cause(self):
        self.assertEqual(self.solution("fixture_exit")["results"][1]["message"], "exit code 5")
        self.assertEqual(self.solution("fixture_crash")["results"][1]["message"], "killed by signal SIGABRT")
        self.assertEqual(self.solution("fixture_wa")["results"][1]["message"], "wrong answer expected 7, found 8")
        self.assertGreater(self.solution("fixture_ml")["results"][1]["memory_kib"], 32 << 10)
        # Over the limit, or stopped by the wall-clock cap first on a busy machine (a lower bound then).
        tl = self.solution("fixture_tl")["results"][1]
        self.assertTrue(tl["time"] >= 0.5 or tl["stopped"] == "wall", tl)

    def test_roles_and_exit_code(self):
        holds = {s["name"]: s["role_holds"] for s in self.data["problems"][0]["solutions"]}
        self.assertEqual([n for n, h in holds.items() if not h], ["fixture_ml"])
        self.assertEqual(self.done.returncode, 1, self.done.stderr)
        self.assertEqual((self.data["exit_code"], self.data["end"]), (1, "contradicted"))
        self.assertEqual(self.data["reason"], "roles contradicted: sum: fixture_ml (accepted)")
        self.assertEqual(self.data["problems"][0]["state"], "complete")
        self.assertIn("verify: roles contradicted: sum: fixture_ml (accepted)", self.done.stdout)

    def test_table_rows_and_first_failures(self):
        rows = {line.split()[0]: line.split() for line in self.done.stdout.splitlines()
                if line.startswith("  fixture_")}
        # solution, role, OK WA PE TL RE ML, slowest, "s", peak MiB, reused, role holds, first failure...
        self.assertEqual(rows["fixture_wa"][1:8], ["wrong-answer", "2", "2", "0", "0", "0", "0"])
        self.assertEqual(rows["fixture_tl"][2:8], ["2", "0", "0", "2", "0", "0"])
        # The slowest run as measured: a lower bound, the CPU time at which a cap stopped it.
        tl = self.solution("fixture_tl")
        self.assertIn(max(r["stopped"] for r in tl["results"]), ("cpu", "wall"))
        self.assertEqual(rows["fixture_tl"][8], f">{tl['slowest']:.2f}")
        self.assertEqual(rows["fixture_ml"][11:], ["0", "NO", "test", "2", "ML:", "fixture_gen", "7", "0"])
        self.assertEqual(rows["fixture_main"][11:], ["0", "yes"])
        # The peak column: over the 32 MiB limit for fixture_ml, a few MiB for a + b
        # (its sanitizer runtime's too, in a sanitizer build).
        self.assertGreater(float(rows["fixture_ml"][10]), 32)
        self.assertLess(float(rows["fixture_main"][10]), 16)
        self.assertEqual(self.solution("fixture_pe")["first_failure"], 2)

    def test_details_matrix_lists_each_test_with_its_plan_line(self):
        rows = [l.split() for l in self.done.stdout.splitlines() if l.startswith("  3 ")]
        self.assertEqual(len(rows), 1)
        # test, then verdict, time and peak MiB for each of the eight solutions, then the plan line.
        row = rows[0]
        self.assertEqual(row[1:25:3], ["OK", "OK", "WA", "PE", "TL", "RE", "RE", "ML"])
        self.assertEqual(row[14], f">{self.solution('fixture_tl')['results'][2]['time']:.2f}")
        self.assertGreater(float(row[24]), 32)
        self.assertEqual(row[25:], ["line", "15:", "fixture_gen", "7", "1"])
        self.assertIn("line 16: file hundred.txt", self.done.stdout)

    def test_tests_and_answers_are_kept(self):
        tests = self.data["problems"][0]["tests"]
        self.assertEqual([t["plan"] for t in tests],
                         ["fixture_gen 1 2", "fixture_gen 7 0", "fixture_gen 7 1", "file hundred.txt"])
        with open(tests[2]["file"]) as test, open(tests[3]["file"] + ".a") as answer:
            self.assertEqual((test.read(), answer.read()), ("7 1\n", "200\n"))


class Faults(unittest.TestCase):
    """A fault of the package stops the run with exit code 2 and names its place;
    the results file says so."""

    CASES = [
        ("invalid test", "solution fixture_main main\ntest fixture_gen 1 2\ntest fixture_gen 500 1\n",
         "verify: sum: test 2 (package line 8: fixture_gen 500 1) is invalid (exit code 3): "
         "FAIL a = 500, b = 1: both must lie in 0..100\n"),
        ("generator failure", "solution fixture_main main\ntest fixture_gen 1\n",
         "verify: sum: test 1 (package line 7: fixture_gen 1): the generator failed (exit code 3): usage: fixture_gen a b\n"),
        ("main without answer", "solution fixture_crash main\ntest fixture_gen 7 3\n",
         "verify: sum: test 1 (package line 7: fixture_gen 7 3): the main solution fixture_crash gave no "
         "answer (killed by signal SIGABRT)\n"),
        ("missing program", "solution fixture_none main\ntest fixture_gen 7 3\n",
         f"package.txt:6: no program 'fixture_none' in {BIN}"),
        ("unknown role", "solution fixture_main best\ntest file hundred.txt\n",
         "package.txt:6: unknown role 'best' (roles: main, accepted, wrong-answer, time-limit, memory-limit, "
         "run-time-error, rejected, score A..B)\n"),
        ("two main solutions", "solution fixture_main main\nsolution fixture_spaced main\ntest file hundred.txt\n",
         "needs exactly one solution with the role main, found 2 (lines 6, 7)\n"),
    ]

    # Faults a new user makes in the package file, each named before any test is made.
    PACKAGE_FILE_CASES = [
        ("unknown key, close to a known one", "solutoin fixture_main main\n",
         "package.txt:6: unknown key 'solutoin' (did you mean 'solution'?)\n"),
        ("unknown key, far from any", "colour blue\n",
         "package.txt:6: unknown key 'colour' (known keys: name, validator, checker, interactor, time-limit, "
         "memory-limit, solution, test, stress, group, points-scale, invalid, short-name, statement, license, "
         "rights-owner, checker-test)\n"),
        ("a path for a program", "solution ../bin/fixture_main main\ntest file hundred.txt\n",
         "package.txt:6: a program is named by its file name in the programs folder (build/bin), "
         "found '../bin/fixture_main'\n"),
        ("a program not in the programs folder", "solution fixture_main main\nsolution fixture_spacd accepted\n"
         "test file hundred.txt\n", f"package.txt:7: no program 'fixture_spacd' in {BIN} (did you mean "
                                    "'fixture_spaced'?)\n"),
        ("every failing generator", "solution fixture_main main\ntest fixture_gen 1\ntest fixture_gen 1 2\n"
         "test fixture_gen 1 2 3\n",
         "verify: 2 faults:\n"
         "sum: test 1 (package line 7: fixture_gen 1): the generator failed (exit code 3): usage: fixture_gen a b\n"
         "sum: test 3 (package line 9: fixture_gen 1 2 3): the generator failed (exit code 3): usage: "
         "fixture_gen a b\n"),
        ("every invalid test", "solution fixture_main main\ntest fixture_gen 1 2\ntest fixture_gen 500 1\n"
         "test fixture_gen 3 101\n",
         "verify: 2 invalid tests:\n"
         "sum: test 2 (package line 8: fixture_gen 500 1) is invalid (exit code 3): "
         "FAIL a = 500, b = 1: both must lie in 0..100\n"
         "sum: test 3 (package line 9: fixture_gen 3 101) is invalid (exit code 3): "
         "FAIL a = 3, b = 101: both must lie in 0..100\n"),
    ]

    def test_missing_program_is_named_before_any_test_is_made(self):
        fixture = Fixture(HEADER + "solution fixture_main main\nsolution fixture_nope accepted\n" + PLAN)
        done, _ = fixture.run()
        made = os.path.exists(os.path.join(fixture.work, "tests", "sum"))
        fixture.close()
        self.assertEqual(done.returncode, 2)
        self.assertFalse(made)

    def test_tabs_separate_words(self):
        text = (HEADER + "solution fixture_main main\n" + PLAN).replace("solution fixture_main", "solution\tfixture_main")
        fixture = Fixture(text.replace("time-limit 0.5", "time-limit\t0.5").replace("test fixture_gen 1 2",
                                                                                   "test\tfixture_gen\t1 2"))
        done, data = fixture.run()
        fixture.close()
        self.assertEqual(done.returncode, 0, done.stderr)
        self.assertEqual(data["problems"][0]["tests"][0]["plan"], "fixture_gen\t1 2")
        self.assertEqual(data["problems"][0]["time_limit"], 0.5)

    def test_errors_are_one_line_with_exit_code_2(self):
        fixture = Fixture(HEADER + "solution fixture_main main\n" + PLAN)
        work_file = os.path.join(fixture.dir.name, "a-file")
        with open(work_file, "w") as f:
            f.write("x")
        broken = fixture.add_package("broken", "")
        with open(broken, "wb") as f:
            f.write(b"name \xff\n")
        empty = os.path.join(fixture.dir.name, "empty")
        os.makedirs(empty)
        work = os.path.join(fixture.dir.name, "work")
        cases = [
            (["--work", work_file], f"verify: --work {work_file} is not a folder\n"),
            (["--package", broken, "--work", work],
             f"verify: {broken}:1: byte 0xff is not UTF-8 text: a package file is UTF-8 text\n"),
            (["--package", empty, "--work", work], f"verify: --package {empty}: a folder without package.txt or "
                                                   "problem.yaml (give a package file, a problem folder holding "
                                                   "package.txt, or a problem in the ICPC problem package format: "
                                                   "its folder or zip)\n"),
        ]
        for extra, message in cases:
            with self.subTest(extra=extra):
                done = subprocess.run(fixture.command()[:2] + ["--no-build", *extra], capture_output=True,
                                      text=True, timeout=60)
                self.assertEqual(done.returncode, 2)
                self.assertTrue(done.stderr.startswith(message), done.stderr)
                self.assertEqual(len(done.stderr.splitlines()), 1, done.stderr)
        fixture.close()

    def test_faults(self):
        for title, body, message in self.CASES + self.PACKAGE_FILE_CASES:
            with self.subTest(title):
                fixture = Fixture(HEADER + body)
                done, data = fixture.run()
                fixture.close()
                self.assertEqual(done.returncode, 2, done.stderr)
                self.assertIn(message, done.stderr)
                self.assertEqual((data["exit_code"], data["end"]), (2, "fault"))
                # The reason is one line holding each line of the message.
                self.assertNotIn("\n", data["reason"])
                for line in message.strip().splitlines():
                    self.assertIn(line.rstrip(":"), "verify: " + data["reason"])
                # A fault met while checking the problem marks its entry; a
                # package file that cannot be read leaves no entry.
                states = [(p["id"], p["state"], p["fault"]) for p in data["problems"]]
                if "package.txt" in data["reason"]:
                    self.assertEqual(states, [])
                else:
                    self.assertEqual(states, [("sum", "fault", data["reason"])])


    def test_a_checker_failure_is_a_fault_of_its_run_and_the_others_go_on(self):
        # fixture_wa as the main solution gives wrong answers on a = 7, which the
        # checker refuses as answers (exit code 3): no verdict for those runs.
        fixture = Fixture(HEADER + "solution fixture_wa main\nsolution fixture_main accepted\n"
                          "test fixture_gen 7 3\ntest fixture_gen 1 2\ntest fixture_gen 7 4\n")
        done, data = fixture.run()
        fixture.close()
        self.assertEqual(done.returncode, 2, done.stdout + done.stderr)
        self.assertEqual((data["exit_code"], data["end"]), (2, "fault"))
        problem = data["problems"][0]
        self.assertEqual(problem["state"], "complete")
        faults = [line.strip() for line in done.stdout.splitlines() if line.strip().startswith("FAULT: ")]
        for test, line in ((1, 8), (3, 10)):
            self.assertEqual(sum(f.startswith(f"FAULT: sum: test {test} (package line {line}: fixture_gen 7 ")
                                 and "the checker fixture_chk failed on " in f for f in faults), 2, faults)
        for solution in problem["solutions"]:
            with self.subTest(solution=solution["name"]):
                self.assertIsNone(solution["role_holds"])
                self.assertEqual([f["test"] for f in solution["faulted"]], [1, 3])
                self.assertEqual([(r["test"], r["verdict"]) for r in solution["results"]], [(2, "OK")])
        self.assertIn("verify: 4 fault(s) of the package", done.stdout)


class ProgramsFolder:
    """A copy of the fixture's programs folder with the standard checkers,
    in which a test puts programs of its own (shell scripts)."""

    def programs(self):
        folder = tempfile.TemporaryDirectory(prefix="verify-bin-")
        self.addCleanup(folder.cleanup)
        for name in os.listdir(BIN):
            shutil.copy2(os.path.join(BIN, name), folder.name)
        shutil.copy2(os.path.join(BUILTIN, "builtin_tokens"), folder.name)
        return folder.name

    @staticmethod
    def replace(bin_dir, name, script):
        """The program name of bin_dir (there or not) becomes the shell script."""
        path = os.path.join(bin_dir, name)
        if os.path.lexists(path):
            os.remove(path)
        with open(path, "w") as f:
            f.write("#!/bin/sh\n" + script)
        os.chmod(path, 0o755)


class FreshResults(ProgramsFolder, unittest.TestCase):
    """Every verdict comes from a program's run in this run: a checker, an
    interactor or a validator that crashes is a fault, never judged by a file
    an earlier run left, and nothing of a faulted run enters the cache."""

    INTERACTIVE = HEADER.replace("checker fixture_chk\n", "interactor fixture_interactor\n") + \
        "solution fixture_main main\nsolution fixture_wa wrong-answer\n" + PLAN

    def run_twice(self, text, program, script):
        """A clean run, then one with program replaced by script; the second
        and a third run's (exit code, results, output)."""
        fixture = Fixture(text)
        self.addCleanup(fixture.close)
        fixture.bin = self.programs()
        done, _ = fixture.run()
        self.assertEqual(done.returncode, 0, done.stdout + done.stderr)
        self.replace(fixture.bin, program, script)
        again, data = fixture.run()
        third, _ = fixture.run()
        return again, data, third

    def test_a_crashing_checker_or_interactor_is_a_fault(self):
        # Each crashes where the good program read its files: after a first run
        # whose result files are still in the work folder.
        # The standard checker writes a result file, as every checker on the framework does.
        tokens = HEADER.replace("checker fixture_chk", "checker builtin:tokens")
        cases = [("checker", tokens + "solution fixture_main main\nsolution fixture_wa wrong-answer\n" + PLAN,
                  "builtin_tokens", "the checker builtin_tokens failed on "),
                 ("interactor", self.INTERACTIVE, "fixture_interactor", "the interactor fixture_interactor failed ")]
        for what, text, program, said in cases:
            with self.subTest(what):
                again, data, third = self.run_twice(text, program, "kill -SEGV $$\n")
                self.assertEqual(again.returncode, 2, again.stdout + again.stderr)
                self.assertEqual(data["end"], "fault")
                faults = data["problems"][0]["faults"] or [data["problems"][0].get("fault", "")]
                self.assertTrue(faults and all(said in f and "killed by signal SIGSEGV" in f for f in faults),
                                faults)
                self.assertNotIn("every role holds", again.stdout)
                # Nothing of the faulted runs was kept: the next run faults again.
                self.assertEqual(third.returncode, 2, third.stdout + third.stderr)
                self.assertNotIn("results reused", third.stdout.split("\n")[0])

    def test_a_checker_that_leaves_its_result_file_empty_is_a_fault(self):
        again, data, _ = self.run_twice(HEADER.replace("checker fixture_chk", "checker builtin:tokens")
                                        + "solution fixture_main main\n" + PLAN, "builtin_tokens", ': > "$4"; exit 0\n')
        self.assertEqual(again.returncode, 2, again.stdout + again.stderr)
        self.assertTrue(all("is empty" in f for f in data["problems"][0]["faults"]), data["problems"][0]["faults"])

    def test_a_validator_that_crashes_on_an_invalid_input_has_not_refused_it(self):
        # It accepts the tests and crashes on everything else, the mutations too.
        script = 'case "$(cat)" in "1 2"|"7 0"|"7 1"|"100 100") exit 0;; esac\nkill -SEGV $$\n'
        again, data, _ = self.run_twice(HEADER + "solution fixture_main main\n" + PLAN, "fixture_val", script)
        self.assertEqual(again.returncode, 2, again.stdout + again.stderr)
        faults = data["problems"][0]["faults"] or [data["problems"][0].get("fault", "")]
        self.assertTrue(any("the validator fixture_val failed (killed by signal SIGSEGV)" in f for f in faults),
                        faults)


class InteractiveTiming(ProgramsFolder, unittest.TestCase):
    """An interactive run is judged as the judges judge it, whatever the
    order in which the two programs end: an interactor's write to a solution
    that has ended is not its failure, and what a solution writes after the
    interactor has ended does not change the interactor's verdict. Each case
    forces the order: a program waits for the other's end (the end of its
    input) before it writes."""

    HEADER = HEADER.replace("checker fixture_chk\n", "interactor inter\n")
    PLAN = "test fixture_gen 1 2\ntest fixture_gen 7 1\n"

    def judged(self, interactor, solutions):
        fixture = Fixture(self.HEADER + "".join(f"solution {name} {role}\n" for name, role, _ in solutions)
                          + self.PLAN)
        self.addCleanup(fixture.close)
        fixture.bin = self.programs()
        self.replace(fixture.bin, "inter", interactor)
        for name, _, script in solutions:
            self.replace(fixture.bin, name, script)
        return fixture.run()

    def test_a_write_to_an_ended_solution_is_not_the_interactors_failure(self):
        # A solution that says "bye" has ended when the interactor, having read
        # to the end of its output, writes to it: no reader is left.
        interactor = ('read said\nif [ "$said" = bye ]; then\n  cat > /dev/null\n  echo "1 2"\n'
                      '  echo "left without an answer" >&2\n  exit 1\nfi\necho "$said" > "$2"\nexit 0\n')
        done, data = self.judged(interactor, [("stays", "main", "echo hi\nexec cat > /dev/null\n"),
                                              ("leaves", "wrong-answer", "echo bye\n")])
        self.assertEqual(done.returncode, 0, done.stdout + done.stderr)
        leaves = data["problems"][0]["solutions"][1]["results"]
        self.assertEqual([r["verdict"] for r in leaves], ["WA", "WA"])
        self.assertTrue(all(r["message"].endswith("left without an answer") for r in leaves), leaves)

    def test_what_a_solution_writes_after_the_interactors_verdict_changes_nothing(self):
        # The interactor accepts the first line; the solution writes on once it is gone.
        interactor = 'read said\necho "$said" > "$2"\nexit 0\n'
        done, data = self.judged(interactor, [("talks", "main", "echo 3\ncat > /dev/null\necho more\necho more\n")])
        self.assertEqual(done.returncode, 0, done.stdout + done.stderr)
        self.assertEqual([r["verdict"] for r in data["problems"][0]["solutions"][0]["results"]], ["OK", "OK"])


class Clean(unittest.TestCase):
    def test_every_role_holds_exits_zero(self):
        fixture = Fixture(HEADER + "solution fixture_main main\nsolution fixture_tl time-limit\n"
                          "solution fixture_pe wrong-answer\nsolution fixture_ml memory-limit\n" + PLAN)
        # A problem folder stands for its package file.
        done, data = fixture.run("-j", "1", packages=[os.path.dirname(fixture.package)])
        fixture.close()
        self.assertEqual(done.returncode, 0, done.stdout + done.stderr)
        self.assertTrue(all(s["role_holds"] for s in data["problems"][0]["solutions"]))
        self.assertEqual((data["exit_code"], data["end"], data["reason"]), (0, "success", "every role holds"))
        self.assertIn("verify: every role holds", done.stdout)

    def test_forked_children_die_with_each_run(self):
        # fixture_fork leaves a spinning child behind on the tests with a = 7.
        fixture = Fixture(HEADER + "solution fixture_main main\nsolution fixture_fork accepted\n" + PLAN)
        env, marker = marked_environment()
        done = subprocess.run(fixture.command(), capture_output=True, text=True, timeout=120, env=env)
        data = fixture.results()
        fixture.close()
        self.assertEqual(done.returncode, 0, done.stdout + done.stderr)
        self.assertEqual([r["verdict"] for r in data["problems"][0]["solutions"][1]["results"]], ["OK"] * 4)
        self.assertEqual(marked(marker), [])


class Stress(unittest.TestCase):
    def test_finds_the_first_disagreeing_seed(self):
        fixture = Fixture(HEADER + ALL_SOLUTIONS + PLAN)
        done, _ = fixture.run("--stress", "sum", "fixture_main", "fixture_wa", "--seeds", "200")
        fixture.close()
        self.assertEqual(done.returncode, 1, done.stdout + done.stderr)
        lines = done.stdout.splitlines()
        seed = next(l for l in lines if l.startswith("seed "))
        self.assertRegex(seed, r"^seed \d+: the solutions disagree$")
        self.assertIn("  the checker on the output of fixture_wa, with the output of fixture_main as the "
                      "reference: wrong answer expected", done.stdout)
        rebuild = lines[lines.index("rebuild the test with:") + 1].split()
        self.assertEqual(rebuild[0], os.path.join(BIN, "fixture_gen"))
        self.assertEqual(rebuild[1], "7")
        self.assertIn("output of fixture_wa:\n" + str(7 + int(rebuild[2]) + 1) + "\n", done.stdout)

    def test_each_way_of_disagreeing(self):
        cases = [
            ("fixture_main", "fixture_crash", "  fixture_crash did not finish normally: killed by signal SIGABRT\n"),
            # The CPU limit, or the wall-clock cap first on a busy machine.
            ("fixture_tl", "fixture_main", r"  fixture_tl did not finish normally: (CPU|wall-clock) time over "),
            # The first solution's output is the reference: the checker fails on it.
            ("fixture_wa", "fixture_main", "  the checker on the output of fixture_main, with the output of "
                                          "fixture_wa as the reference: FAIL the reference answer is not "),
        ]
        for first, second, line in cases:
            with self.subTest(first=first, second=second):
                fixture = Fixture(HEADER + ALL_SOLUTIONS + PLAN)
                done, _ = fixture.run("--stress", "sum", first, second, "--seeds", "200")
                fixture.close()
                self.assertEqual(done.returncode, 1, done.stdout + done.stderr)
                self.assertRegex(done.stdout, line)

    def test_no_disagreement_within_the_bound(self):
        fixture = Fixture(HEADER + ALL_SOLUTIONS + PLAN)
        done, _ = fixture.run("--stress", "sum", "fixture_main", "fixture_spaced", "--seeds", "15")
        fixture.close()
        self.assertEqual(done.returncode, 0, done.stdout + done.stderr)
        self.assertTrue(done.stdout.endswith("no disagreement in 15 seeds\n"))


# A program the compiler takes a minute or more over, however fast the
# machine: forty constant expressions, each within gcc's default limit of
# steps (its compile time limit ends it otherwise).
SLOW_TO_COMPILE = """constexpr long burn(long k) {
    long s = 0;
    for (long i = 0; i < 1000; ++i)
        for (long j = 0; j < 1000; ++j) s += (i ^ j ^ k) % 7;
    return s;
}
""" + "".join(f"static_assert(burn({k}) >= 0);\n" for k in range(40)) + "int main() {}\n"


class Interruption(unittest.TestCase):
    """SIGINT or SIGTERM to ./verify stops every process of the run within a
    second, keeps what was found so far and exits with 2."""

    # What each signal stops would go on for half a minute or more (a solution
    # spinning to its 30 s cap, a build, a stress run of a million seeds): an
    # end within PROMPT seconds is the signal's doing, on a loaded machine too.
    PROMPT = 10.0

    SLOW = HEADER.replace("time-limit 0.5", "time-limit 20") + \
        "solution fixture_main main\nsolution fixture_fork accepted\nsolution fixture_tl time-limit\n" + PLAN

    def interrupt(self, command, wait_name, sig, timeout=30):
        """Starts command with a marker, waits for a process named wait_name,
        sends sig; returns (exit code, seconds to exit, output) after checking
        that no marked process survives."""
        env, marker = marked_environment()
        proc = subprocess.Popen(command, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True, env=env)
        try:
            self.assertTrue(wait_for(marker, wait_name, timeout), f"{wait_name} never started")
            time.sleep(0.3)
            start = time.monotonic()
            proc.send_signal(sig)
            out, err = proc.communicate(timeout=30)
            elapsed = time.monotonic() - start
        finally:
            if proc.poll() is None:
                proc.kill()
        self.assertEqual(marked(marker), [])
        return proc.returncode, elapsed, out + err

    def test_in_a_normal_run(self):
        for sig in (signal.SIGINT, signal.SIGTERM):
            with self.subTest(signal=sig.name):
                fixture = Fixture(self.SLOW)
                code, elapsed, output = self.interrupt(fixture.command(), "fixture_tl", sig)
                data = fixture.results()
                fixture.close()
                self.assertEqual(code, 2, output)
                self.assertLess(elapsed, self.PROMPT)
                self.assertIn(f"verify: interrupted ({sig.name}); partial results kept", output)
                self.assertEqual((data["exit_code"], data["end"], data["reason"]),
                                 (2, "interrupted", f"interrupted by {sig.name}"))
                problem = data["problems"][0]
                self.assertEqual(problem["state"], "interrupted")
                # The main solution's results came before the slow one started.
                main = problem["solutions"][0]
                self.assertEqual([r["verdict"] for r in main["results"]], ["OK"] * 4)
                self.assertIsNone(main["role_holds"])

    def test_in_stress(self):
        fixture = Fixture(self.SLOW)
        code, elapsed, output = self.interrupt(
            fixture.command("--stress", "sum", "fixture_main", "fixture_fork", "--seeds", "1000000"),
            "vrun", signal.SIGINT)
        data = fixture.results()
        fixture.close()
        self.assertEqual(code, 2, output)
        self.assertLess(elapsed, self.PROMPT)
        self.assertEqual((data["end"], data["mode"]), ("interrupted", "stress"))

    def test_in_the_build(self):
        # A fresh build folder: ./verify configures it, then compiles; the
        # signal comes while a compiler runs.
        with tempfile.TemporaryDirectory(prefix="verify-build-") as folder:
            command = [sys.executable, os.path.join(ROOT, "verify"), "C", "--build-dir",
                       os.path.join(folder, "build"), "--work", os.path.join(folder, "work")]
            code, elapsed, output = self.interrupt(command, "cc1plus", signal.SIGINT, timeout=120)
            with open(os.path.join(folder, "work", "verify-results.json")) as f:
                data = json.load(f)
        self.assertEqual(code, 2, output)
        self.assertLess(elapsed, self.PROMPT)
        self.assertIn("verify: interrupted (SIGINT)", output)
        self.assertEqual(data["end"], "interrupted")


    def test_while_building_an_imported_problem(self):
        # A problem in the ICPC problem package format is built from its sources:
        # the signal comes while its compilers run (each evaluates a long
        # constant expression: minutes, unless stopped).
        with tempfile.TemporaryDirectory(prefix="verify-import-") as folder:
            problem = os.path.join(folder, "sum")
            files = {"problem.yaml": "name: sum\nlimits:\n  time_limit: 1\n",
                     "data/secret/01.in": "1 2\n", "data/secret/01.ans": "3\n"}
            for kind in ("submissions/accepted/a", "submissions/accepted/b", "input_validators/val",
                         "output_validators/chk"):
                files[kind + "/main.cpp"] = SLOW_TO_COMPILE
            for name, content in files.items():
                os.makedirs(os.path.dirname(os.path.join(problem, name)), exist_ok=True)
                with open(os.path.join(problem, name), "w") as f:
                    f.write(content)
            command = [sys.executable, os.path.join(ROOT, "verify"), "--no-build", "--package", problem,
                       "--work", os.path.join(folder, "work"), "--runner", RUNNER, "-j", "2"]
            code, elapsed, output = self.interrupt(command, "cc1plus", signal.SIGINT, timeout=60)
        self.assertEqual(code, 2, output)
        self.assertLess(elapsed, self.PROMPT)
        self.assertIn("verify: interrupted (SIGINT)", output)


class Results(unittest.TestCase):
    def test_a_run_of_some_problems_keeps_the_others(self):
        fixture = Fixture(HEADER + "solution fixture_main main\ntest fixture_gen 1 2\n")
        other = fixture.add_package("other", HEADER.replace("name sum", "name other") +
                                    "solution fixture_main main\ntest fixture_gen 3 4\n")
        done, first = fixture.run(packages=[fixture.package, other])
        self.assertEqual(done.returncode, 0, done.stderr)
        with open(fixture.package, "a") as f:
            f.write("test fixture_gen 5 6\n")
        done, second = fixture.run()
        fixture.close()
        self.assertEqual(done.returncode, 0, done.stderr)
        by_id = {p["id"]: p for p in second["problems"]}
        self.assertEqual(sorted(by_id), ["other", "sum"])
        self.assertEqual(by_id["other"], first["problems"][1])
        self.assertEqual(len(by_id["sum"]["tests"]), 2)
        # The stamp of the sources follows the package folder's content.
        self.assertNotEqual(by_id["sum"]["sources_sha256"], first["problems"][0]["sources_sha256"])
        self.assertEqual(len(by_id["sum"]["sources_sha256"]), 64)
        self.assertRegex(by_id["sum"]["ran_at"], r"^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d")
        # Each entry names the run that wrote it: "other" is from the first run.
        self.assertNotEqual(first["run_id"], second["run_id"])
        self.assertEqual((by_id["sum"]["run_id"], by_id["other"]["run_id"]), (second["run_id"], first["run_id"]))
        self.assertRegex(second["started_at"], r"^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d")

    def test_one_entry_per_package_file(self):
        fixture = Fixture(HEADER + "solution fixture_main main\ntest fixture_gen 1 2\n")
        other = fixture.add_package("other", HEADER.replace("name sum", "name other") +
                                    "solution fixture_main main\ntest fixture_gen 3 4\n")
        # The same package file by another path, then with the other package gone.
        link = os.path.join(fixture.dir.name, "link")
        os.symlink(os.path.dirname(fixture.package), link)
        runs = [[fixture.package, other], [os.path.join(link, "package.txt")], [fixture.package]]
        found = []
        for i, packages in enumerate(runs):
            if i == 2:
                shutil.rmtree(os.path.dirname(other))
            done, data = fixture.run(packages=packages)
            self.assertEqual(done.returncode, 0, done.stderr)
            found.append(sorted((p["package"], p["run_id"] == data["run_id"]) for p in data["problems"]))
        fixture.close()
        sum_key, other_key = os.path.realpath(fixture.package), os.path.realpath(other)
        self.assertEqual(found, [sorted([(sum_key, True), (other_key, True)]),
                                 sorted([(sum_key, True), (other_key, False)]),
                                 [(sum_key, True)]])


class ResultCache(unittest.TestCase):
    """A run reuses each result of an earlier run whose key did not change;
    a change redoes exactly the runs it decides."""

    PACKAGE = HEADER + "solution fixture_main main\nsolution fixture_wa wrong-answer\n" \
        "solution fixture_tl time-limit\n" + PLAN

    def test_what_a_change_redoes(self):
        fixture = Fixture(self.PACKAGE)
        fixture.bin = os.path.join(fixture.dir.name, "bin")
        shutil.copytree(BIN, fixture.bin)
        everything = {(s, t) for s in ("fixture_main", "fixture_wa", "fixture_tl") for t in range(1, 5)}

        hundred = os.path.join(os.path.dirname(fixture.package), "hundred.txt")

        def write(path, data, mode="ab"):
            with open(path, mode) as f:
                f.write(data)

        cases = [
            # what changes, the runs done again (solution, test)
            ("nothing (the first run)", lambda: None, everything),
            ("nothing", lambda: None, set()),
            ("the bytes of one solution", lambda: write(os.path.join(fixture.bin, "fixture_wa"), b"\0"),
             {("fixture_wa", t) for t in range(1, 5)}),
            ("the time stamp of a hand-written test", lambda: os.utime(hundred, (1, 1)), set()),
            ("the bytes of a hand-written test", lambda: write(hundred, b"50 50\n", "wb"),
             {(s, 4) for s in ("fixture_main", "fixture_wa", "fixture_tl")}),
            ("the checker", lambda: write(os.path.join(fixture.bin, "fixture_chk"), b"\0"), everything),
        ]
        for title, change, redone in cases:
            with self.subTest(title):
                change()
                done, data = fixture.run("--details")
                self.assertEqual(done.returncode, 0, done.stdout + done.stderr)
                found = {(s["name"], r["test"]) for s in data["problems"][0]["solutions"] for r in s["results"]
                         if not r["reused"]}
                self.assertEqual(found, redone)
                if not redone:
                    self.assertIn("12 of 12 results reused from earlier runs", done.stdout)
                    self.assertIn("sum: generating 4/4 (4 reused)", done.stderr)
                    self.assertRegex(done.stdout, r" OK \d\.\d\d= ")      # the details mark reused results
        done, data = fixture.run("--fresh")
        fixture.close()
        self.assertFalse([r for s in data["problems"][0]["solutions"] for r in s["results"] if r["reused"]])
        self.assertEqual([r["verdict"] for r in data["problems"][0]["solutions"][2]["results"]],
                         ["OK", "TL", "TL", "OK"])


class Subsets(unittest.TestCase):
    """--solutions and --tests: names, globs and ranges; a role holds only
    over every test, and a run of some tests can only contradict it."""

    def test_chosen_runs_and_roles(self):
        fixture = Fixture(HEADER + ALL_SOLUTIONS + PLAN)
        cases = [
            # --tests, --solutions, {solution: (tests run, role holds)}, exit code
            ("2..3", "fixture_w*,fixture_ml", {"fixture_wa": ([2, 3], None), "fixture_ml": ([2, 3], False)}, 1),
            ("hundred*,1", "fixture_main", {"fixture_main": ([1, 4], None)}, 0),
            (None, "fixture_tl", {"fixture_tl": ([1, 2, 3, 4], True)}, 0),
        ]
        for tests, solutions, expected, code in cases:
            with self.subTest(tests=tests, solutions=solutions):
                done, data = fixture.run(*(["--tests", tests] if tests else []), "--solutions", solutions)
                self.assertEqual(done.returncode, code, done.stdout + done.stderr)
                problem = data["problems"][0]
                found = {s["name"]: ([r["test"] for r in s["results"]], s["role_holds"])
                         for s in problem["solutions"]}
                self.assertEqual(found, expected)
                self.assertEqual(problem["subset"]["solutions"], list(expected))
        fixture.close()

    def test_a_part_says_what_it_proved_and_keeps_the_whole_runs_entry(self):
        fixture = Fixture(HEADER + "solution fixture_main main\nsolution fixture_wa wrong-answer\n" + PLAN)
        self.addCleanup(fixture.close)
        whole, _ = fixture.run()
        self.assertIn("verify: every role holds", whole.stdout)
        cases = [
            # arguments, what the run says it proved
            (["--tests", "2..3"], "verify: sum: no role contradicted on 2 of 4 tests ("),
            (["--solutions", "fixture_wa"], "verify: sum: the roles of 1 of 2 solutions hold ("),
        ]
        for extra, proved in cases:
            with self.subTest(extra=extra):
                done, data = fixture.run(*extra)
                self.assertEqual(done.returncode, 0, done.stdout + done.stderr)
                self.assertIn(proved, done.stdout)
                self.assertNotIn("every role holds", done.stdout)
                self.assertEqual(data["reason"], proved[len("verify: "):-2])
                # The partial run's entry sits beside the whole run's, which it never replaces.
                entries = [(p["run_id"] == data["run_id"], bool(p["subset"])) for p in data["problems"]]
                self.assertEqual(entries, [(False, False), (True, True)])
        # A whole run again replaces both.
        _, data = fixture.run()
        self.assertEqual([bool(p["subset"]) for p in data["problems"]], [False])

    def test_a_choice_that_names_nothing(self):
        fixture = Fixture(HEADER + ALL_SOLUTIONS + PLAN)
        cases = [
            (["--tests", "5"], "verify: --tests: '5' is not within the tests 1..4 of sum\n"),
            (["--tests", "gen_x*"], "verify: --tests: 'gen_x*' matches no test of sum (a number, a range such as "
                                    "3..7, a group's name, or a glob of the plan line or the file name)\n"),
            (["--solutions", "fixture_none"], "verify: --solutions: 'fixture_none' names no solution of sum (known: "),
        ]
        for extra, message in cases:
            with self.subTest(extra=extra):
                done, _ = fixture.run(*extra)
                self.assertEqual(done.returncode, 2)
                self.assertTrue(done.stderr.startswith(message), done.stderr)
        fixture.close()


class ImportedProblem(unittest.TestCase):
    """A problem in the ICPC problem package format that cannot be checked is a
    fault named before anything is built or run."""

    def make(self, root, files):
        for name, content in files.items():
            path = os.path.join(root, name)
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, "w") as f:
                f.write(content)

    def test_faults(self):
        good = {
            "problem.yaml": "name: sum\nvalidation: custom\nlimits:\n  time_limit: 1\n  memory: 64\n",
            "data/secret/01.in": "1 2\n", "data/secret/01.ans": "3\n",
            "submissions/accepted/main.cpp": "int main() {}\n",
            "input_validators/val/val.cpp": "int main() {}\n",
            "output_validators/chk/chk.cpp": "int main() {}\n",
        }
        cases = [
            ("no tests", {"data/secret/01.ans": None}, "no tests in data/sample or data/secret"),
            ("no output validator", {"output_validators/chk/chk.cpp": None},
             "problem.yaml:2: custom validation, but output_validators/ holds no program"),
            ("not YAML", {"problem.yaml": "name: sum\nlimits: [\n"}, "problem.yaml:3: not valid YAML"),
            ("not a mapping", {"problem.yaml": "- name\n"}, "problem.yaml: expected a mapping of keys, found list"),
            ("bad time limit file", {"problem.yaml": "name: sum\nvalidation: custom\n", ".timelimit": "soon\n"},
             ".timelimit: expected a time limit in seconds, found 'soon'"),
        ]
        for title, change, message in cases:
            with self.subTest(title), tempfile.TemporaryDirectory(prefix="verify-icpc-") as root:
                files = dict(good)
                files.update(change)
                self.make(os.path.join(root, "sum"), {k: v for k, v in files.items() if v is not None})
                done = subprocess.run([sys.executable, os.path.join(ROOT, "verify"), "--no-build", "--package",
                                       os.path.join(root, "sum"), "--work", os.path.join(root, "work")],
                                      capture_output=True, text=True, timeout=60)
                self.assertEqual(done.returncode, 2, done.stderr)
                self.assertIn(message, done.stderr)
                self.assertFalse(os.path.exists(os.path.join(root, "work", "icpc-bin")))

    def test_a_missing_default_output_validator_names_the_folder_searched(self):
        with tempfile.TemporaryDirectory(prefix="verify-icpc-") as root:
            self.make(os.path.join(root, "sum"), {"problem.yaml": "name: sum\n", "data/secret/01.in": "1 2\n",
                                                  "data/secret/01.ans": "3\n",
                                                  "submissions/accepted/main.py": "print(3)\n",
                                                  "input_validators/val.py": "exit(42)\n"})
            programs = os.path.join(root, "programs")
            os.makedirs(programs)
            done = subprocess.run([sys.executable, os.path.join(ROOT, "verify"), "--no-build", "--bin", programs,
                                   "--package", os.path.join(root, "sum"), "--work", os.path.join(root, "work")],
                                  capture_output=True, text=True, timeout=60)
            self.assertEqual(done.returncode, 2, done.stderr)
            self.assertIn(f"verify: sum: program icpc_default_validator (the default output validator) not found in "
                          f"{programs} (the programs folder", done.stderr)
            self.assertFalse(os.path.exists(os.path.join(root, "work", "icpc-bin")))

    def test_zip_entries_stay_inside_the_problem(self):
        import zipfile
        with tempfile.TemporaryDirectory(prefix="verify-icpc-") as root:
            path = os.path.join(root, "evil.zip")
            with zipfile.ZipFile(path, "w") as z:
                z.writestr("problem.yaml", "name: evil\n")
                z.writestr("../outside.txt", "x")
            done = subprocess.run([sys.executable, os.path.join(ROOT, "verify"), "--no-build", "--package", path,
                                   "--work", os.path.join(root, "work")], capture_output=True, text=True, timeout=60)
            self.assertEqual(done.returncode, 2, done.stderr)
            self.assertIn("entry ../outside.txt lies outside the problem", done.stderr)
            self.assertFalse(os.path.exists(os.path.join(root, "work", "icpc-import", "outside.txt")))


if __name__ == "__main__":
    unittest.main(verbosity=2)
