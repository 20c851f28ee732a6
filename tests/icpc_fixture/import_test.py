"""./verify --package on problems in the ICPC problem package format, written
for this test (tests/icpc_fixture/): a pass-fail problem with the default
output validator and its flags (mean, legacy), a custom output validator with
test groups and validator flags (pairsum, 2023-07), an interactive problem
(guess), a scoring problem with groups and score.txt (isqrt) and a multi-pass
problem (twice, 2023-07, read as 2025-09) and a scored problem of version
2025-09 (highest: test_group.yaml with validator arguments, submissions.yaml,
invalid and valid outputs, an answer validator); submissions in C, C++,
Python (and Java where it is installed) in several folders. Every role
holds; a submission in the wrong folder is caught; faults of the problem are
named; what the tool cannot judge is refused before anything is built; files
the format does not define are ignored."""

import hashlib
import json
import os
import shutil
import subprocess
import sys
import tempfile
import unittest
import zipfile

ROOT = os.environ.get("VERIFY_ROOT", os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__)))))
FIXTURES = os.path.join(ROOT, "tests", "icpc_fixture")
BIN = os.environ.get("VERIFY_BUILTIN_BIN", os.path.join(ROOT, "build", "bin"))
RUNNER = os.environ.get("VERIFY_RUNNER", os.path.join(BIN, "vrun"))
sys.path.insert(0, os.path.join(ROOT, "tools"))
from pkgverify.system import deadlock  # noqa: E402

PROBLEMS = ("mean", "pairsum", "guess", "isqrt", "twice", "highest", "weighted")


def verify(work, *packages, options=(), env=None):
    args = [a for p in packages for a in ("--package", p)]
    return subprocess.run([sys.executable, os.path.join(ROOT, "verify"), "--no-build", "--runner", RUNNER,
                           "--bin", BIN, "--work", work, *options, *args], capture_output=True, text=True,
                          timeout=1200, env=env)


def results(work):
    with open(os.path.join(work, "verify-results.json")) as f:
        return {p["id"]: p for p in json.load(f)["problems"]}


def tree_digest(folder):
    digest = hashlib.sha256()
    for base, dirs, files in sorted(os.walk(folder)):
        dirs.sort()
        for name in sorted(files):
            path = os.path.join(base, name)
            with open(path, "rb") as f:
                digest.update(os.path.relpath(path, folder).encode() + b"\0" + f.read())
    return digest.hexdigest()


class Shared:
    tmp = work = run = before = None


def setUpModule():
    Shared.tmp = tempfile.TemporaryDirectory(prefix="verify-icpc-")
    Shared.work = os.path.join(Shared.tmp.name, "work")
    Shared.before = tree_digest(FIXTURES)
    # Every run made, so that the verdicts of every test show (RunsStop checks the runs left out).
    Shared.run = verify(Shared.work, *(os.path.join(FIXTURES, p) for p in PROBLEMS), options=["--all-tests"])


def tearDownModule():
    Shared.tmp.cleanup()


def copy(name, where):
    dest = os.path.join(where, name)
    shutil.copytree(os.path.join(FIXTURES, name), dest)
    return dest


class EveryRoleHolds(unittest.TestCase):

    def setUp(self):
        self.assertEqual(Shared.run.returncode, 0, Shared.run.stdout + Shared.run.stderr)
        self.data = results(Shared.work)

    def solutions(self, problem):
        return {s["name"]: s for s in self.data[problem]["solutions"]}

    def verdicts(self, problem, name):
        return [r["verdict"] for r in self.solutions(problem)[name]["results"]]

    def test_every_role_holds_and_the_problems_are_untouched(self):
        self.assertEqual(sorted(self.data), sorted(PROBLEMS))
        for problem in PROBLEMS:
            for s in self.data[problem]["solutions"]:
                self.assertTrue(s["role_holds"], (problem, s["name"], s["role"]))
            self.assertEqual(self.data[problem]["faults"], [], problem)
        self.assertEqual(tree_digest(FIXTURES), Shared.before)
        java = shutil.which("javac") and shutil.which("java")
        self.assertEqual("Mean" in self.solutions("mean"), bool(java))
        if not java:
            self.assertIn("mean: submissions/accepted/Mean.java: not run: Java needs", Shared.run.stderr)

    def test_tests_in_the_order_of_the_format(self):
        self.assertEqual([t["plan"] for t in self.data["pairsum"]["tests"]],
                         ["data/sample/1.in", "data/secret/large/1.in", "data/secret/large/2.in",
                          "data/secret/small/1.in", "data/secret/small/2.in"])
        self.assertEqual([t["sample"] for t in self.data["guess"]["tests"]], [True, False, False, False])

    def test_default_validator_and_computed_time_limit(self):
        mean = self.data["mean"]
        # No time limit in the problem: the slowest accepted run x 5, rounded up to whole seconds.
        self.assertEqual(mean["time_limit"], int(mean["time_limit"]))
        self.assertIn("mean: time limit", Shared.run.stderr)
        self.assertEqual(self.verdicts("mean", "whole")[:2], ["WA", "OK"])   # 2.333 against 2; -7 against -7
        self.assertEqual(self.verdicts("mean", "spin"), ["OK", "OK", "OK", "TL"])
        self.assertEqual(self.verdicts("mean", "crash"), ["OK", "RE", "RE", "OK"])

    def test_custom_validator_with_group_flags_and_a_tagged_submission(self):
        solutions = self.solutions("pairsum")
        self.assertEqual(solutions["count"]["role"], "results TLE,WA")
        self.assertEqual(self.verdicts("pairsum", "count")[1:3], ["TL", "TL"])
        self.assertIn("need 1 <= a <= b", solutions["zero"]["results"][0]["message"])
        self.assertEqual(solutions["halves"]["results"][0]["message"], "a + b is 4, not 5")

    def test_interactive_verdicts(self):
        self.assertEqual(self.data["guess"]["kind"], "interactive")
        expected = {
            "halving.cpp": "OK", "halving.py": "OK",
            "floods": "WA",      # the validator rejects while the submission still writes
            "leaves": "WA",      # stops before its answer
            "waits": "TL",       # both wait for each other
            "crashes": "RE",
            "spins": "WA",       # a wrong guess, then a loop that never ends
        }
        for name, verdict in expected.items():
            self.assertEqual(set(self.verdicts("guess", name)), {verdict}, name)
        # Stopped once decided: the loop after the rejection is halted, never
        # run to its cap; a pair waiting for each other is found so.
        stops = {name: {r["stopped"] for r in self.solutions("guess")[name]["results"]} for name in ("spins", "waits")}
        self.assertEqual(stops["spins"], {"halted"})
        self.assertEqual(stops["waits"], {"idle"} if deadlock.detectable() else {"wall"})
        upwards = self.solutions("guess")["upwards"]["results"]
        self.assertEqual([r["verdict"] for r in upwards], ["WA", "OK", "WA", "WA"])
        self.assertEqual(upwards[1]["message"], "found in 1 questions")
        self.assertEqual(upwards[0]["message"], "more than 10 questions")

    def test_scores_by_group(self):
        solutions = self.solutions("isqrt")
        self.assertEqual(solutions["exact"]["score"], 100)
        self.assertEqual({k: round(v, 3) for k, v in solutions["half"]["group_scores"].items()},
                         {"sample": 0.333, "secret/large": 35.0, "secret/small": 15.0})
        self.assertAlmostEqual(solutions["half"]["score"], 50, delta=0.001)   # the sample is ignored
        self.assertEqual(solutions["half"]["role"], "score 49..50")
        self.assertEqual(solutions["upwards"]["score"], 30)                   # min over large: a TL is 0
        self.assertEqual(solutions["above"]["score"], 0)

    def test_requirements_of_2025_09(self):
        solutions = self.solutions("highest")
        self.assertEqual({name: solutions[name]["score"] for name in solutions},
                         {"highest.c": 100, "highest.py": 100, "small_only": 40, "slow": 40, "first": 0})
        self.assertEqual(self.verdicts("highest", "slow"), ["OK", "TL", "TL", "OK", "OK"])
        self.assertEqual(solutions["small_only"]["role"], "submissions.yaml")
        self.assertEqual(solutions["first"]["role"], "wrong-answer")
        # Every part is checked but the statements, and the last line says so.
        self.assertIn("verify: every role holds; not checked: statements (Mean, Pair sum, Guess, Integer square "
                      "root, Twice, Highest, Weighted maximum)", Shared.run.stdout)
        self.assertIn("version 2023-07 is the draft that became 2025-09: read by the rules of 2025-09",
                      "\n".join(self.data["twice"]["warnings"]))

    def test_custom_grader_and_scores_with_every_verdict(self):
        solutions = self.solutions("weighted")
        self.assertEqual({name: s["score"] for name, s in solutions.items()},
                         {"best": 100, "positive": 80, "small": 40, "first": 0})
        # The grader's scores per group: its weight times the share of tests passed.
        self.assertEqual(solutions["positive"]["group_scores"],
                         {"sample": 1, "secret/01-small": 20, "secret/02-large": 60})
        self.assertEqual(solutions["first"]["role"], "wrong-answer")
        warnings = self.data["weighted"]["warnings"]
        self.assertIn("the output validator writes score.txt with a rejection: legacy takes it as the test's score; "
                      "version 2025-09 and some judges take it for a judge error", warnings)
        self.assertIn("data/generate.py: not a file of the format; ignored", warnings)

    def test_multi_pass(self):
        self.assertEqual(self.verdicts("twice", "first"), ["WA", "OK", "WA"])
        self.assertEqual(self.solutions("twice")["both.py"]["results"][2]["message"], "both passes right")


class WrongFolders(unittest.TestCase):

    def test_moved_submissions_are_contradicted(self):
        with tempfile.TemporaryDirectory(prefix="verify-icpc-moved-") as where:
            folder = copy("twice", where)
            submissions = os.path.join(folder, "submissions")
            os.rename(os.path.join(submissions, "accepted", "both.py"),
                      os.path.join(submissions, "wrong_answer", "both.py"))
            os.rename(os.path.join(submissions, "wrong_answer", "first.cpp"),
                      os.path.join(submissions, "accepted", "first.cpp"))
            done = verify(Shared.work, folder)
        self.assertEqual(done.returncode, 1, done.stdout + done.stderr)
        self.assertIn("verify: roles contradicted: Twice: first (accepted); Twice: both.py (wrong-answer)",
                      done.stdout)


class Requirements(unittest.TestCase):

    def test_a_submission_moved_out_of_its_folder(self):
        with tempfile.TemporaryDirectory(prefix="verify-icpc-moved-") as where:
            folder = copy("highest", where)
            os.rename(os.path.join(folder, "submissions", "partial", "small_only.py"),
                      os.path.join(folder, "submissions", "accepted", "small_only.py"))
            done = verify(Shared.work, folder)
        self.assertEqual(done.returncode, 1, done.stdout + done.stderr)
        self.assertIn("verify: roles contradicted: Highest: small_only (submissions.yaml)", done.stdout)
        self.assertIn("warning: submissions/submissions.yaml:8: 'partial' matches no submission", done.stdout)

    def test_a_test_outside_the_bounds_of_its_group(self):
        with tempfile.TemporaryDirectory(prefix="verify-icpc-bounds-") as where:
            folder = copy("highest", where)
            for ext, text in ((".in", "500\n" + " ".join(["1"] * 499) + " 2\n"), (".ans", "2\n")):
                with open(os.path.join(folder, "data", "secret", "small", "3" + ext), "w") as f:
                    f.write(text)
            done = verify(Shared.work, folder)
        self.assertEqual(done.returncode, 2, done.stdout + done.stderr)
        self.assertIn("data/secret/small/3.in", done.stderr)
        self.assertIn("is invalid by bounds (rejected): n = 500 is outside 1..100", done.stderr)

    def test_outputs_and_answers_checked(self):
        with tempfile.TemporaryDirectory(prefix="verify-icpc-outputs-") as where:
            folder = copy("highest", where)
            data = os.path.join(folder, "data")
            for name, out in (("valid_output/wrong", "4\n"), ("invalid_output/right", "9\n")):
                for ext, text in ((".in", "2\n4 9\n"), (".ans", "9\n"), (".out", out)):
                    with open(os.path.join(data, name + ext), "w") as f:
                        f.write(text)
            with open(os.path.join(data, "secret", "small", "1.ans"), "w") as f:
                f.write("-1")
            done = verify(Shared.work, folder)
        self.assertEqual(done.returncode, 2, done.stdout + done.stderr)
        faults = [line.strip() for line in done.stdout.splitlines() if line.strip().startswith("FAULT:")]
        self.assertEqual(sorted(faults), [
            "FAULT: data/invalid_output/right.out: the output validator accepts this invalid output",
            "FAULT: data/secret/small/1.ans: refused by the answer validator line (rejected): the answer should be "
            "-1 and a line end, found '-1'",
            "FAULT: data/valid_output/wrong.out: the output validator refuses this valid output: wrong answer token 1 "
            "(line 1): expected '9', found '4'"], done.stdout)

    def test_a_submission_that_writes_files(self):
        for allowed, code in (("", 2), ("allow_file_writing: true\n", 0)):
            with self.subTest(allowed=allowed), tempfile.TemporaryDirectory(prefix="verify-icpc-writes-") as where:
                folder = copy("highest", where)
                with open(os.path.join(folder, "submissions", "accepted", "notes.py"), "w") as f:
                    f.write("values = open(0).read().split()[1:]\nopen('scratch.txt', 'w').write('x')\n"
                            "print(max(map(int, values)))\n")
                with open(os.path.join(folder, "problem.yaml"), "a") as f:
                    f.write(allowed)
                done = verify(Shared.work, folder)
                self.assertEqual(done.returncode, code, done.stdout + done.stderr)
                self.assertEqual("FAULT: submissions/accepted/notes.py writes files in its working folder, which "
                                 "problem.yaml does not allow (allow_file_writing is false by default)" in done.stdout,
                                 code == 2, done.stdout)

    def test_what_cannot_be_judged_is_refused_first(self):
        cases = [
            # (file, text appended, the refusal)
            ("data/secret/small/test_group.yaml", "static_validation_score: 5\n",
             "data/secret/small/test_group.yaml:3: static_validation_score: static validation is not run here"),
            ("data/secret/large/test_group.yaml", "input_validator_flags: --max-n 1000\n",
             "data/secret/large/test_group.yaml:2: 'input_validator_flags' is not a key of version 2025-09; "
             "version 2025-09 writes input_validator_args"),
            ("problem.yaml", "validator_flags: case_sensitive\n",
             "problem.yaml:13: 'validator_flags' is a key of version legacy, not of 2025-09; version 2025-09 has "
             "output_validator_args in data/secret/test_group.yaml"),
            ("data/secret/testdata.yaml", "on_reject: continue\n",
             "data/secret/testdata.yaml: a file of version legacy, not of 2025-09 (the version problem.yaml "
             "declares); version 2025-09 reads test_group.yaml"),
        ]
        for path, text, refusal in cases:
            with self.subTest(refusal), tempfile.TemporaryDirectory(prefix="verify-icpc-refused-") as where:
                folder = copy("highest", where)
                with open(os.path.join(folder, path), "a") as f:
                    f.write(text)
                done = verify(Shared.work, folder)
                self.assertEqual(done.returncode, 2, done.stdout + done.stderr)
                self.assertIn(refusal, done.stderr)
                self.assertNotIn("building", done.stderr)


class PublishedConventions(unittest.TestCase):
    """What judges publish: helper files in data/, ignore_sample inherited
    from data/, samples alone; the tests of generators.yaml not made yet."""

    def test_helper_files_in_data_are_ignored_with_one_line_each(self):
        with tempfile.TemporaryDirectory(prefix="verify-icpc-helpers-") as where:
            folder = copy("mean", where)
            files = {"data/README": "how the tests were made\n", "data/generate.py": "print(1)\n",
                     "data/.gitignore": "*.tmp\n", "data/old/1.in": "1\n5\n", "data/old/1.ans": "5\n",
                     "data/secret/notes.txt": "x\n", "data/secret/make.sh": "echo\n"}
            for name, text in files.items():
                os.makedirs(os.path.dirname(os.path.join(folder, name)), exist_ok=True)
                with open(os.path.join(folder, name), "w") as f:
                    f.write(text)
            done = verify(Shared.work, folder)
            warnings = results(Shared.work)["mean"]["warnings"]
        self.assertEqual(done.returncode, 0, done.stdout + done.stderr)
        ignored = [w for w in warnings if "ignored" in w]
        self.assertEqual(sorted(ignored), [
            "data/README: not a file of the format; ignored",
            "data/generate.py: not a file of the format; ignored",
            "data/old: not a folder of the format (data/ holds sample, secret, invalid_inputs, invalid_input); "
            "ignored (its 1 .in files are not judged)",
            "data/secret: 2 file(s) the format does not define beside the tests, ignored: make.sh, notes.txt"])

    def test_ignore_sample_inherited_from_data(self):
        with tempfile.TemporaryDirectory(prefix="verify-icpc-inherited-") as where:
            folder = copy("isqrt", where)
            os.remove(os.path.join(folder, "data", "sample", "testdata.yaml"))
            with open(os.path.join(folder, "data", "secret", "testdata.yaml"), "w") as f:
                f.write("on_reject: continue\nrange: 0 100\n")
            done = verify(Shared.work, folder)
            solutions = {s["name"]: s for s in results(Shared.work)["isqrt"]["solutions"]}
        self.assertEqual(done.returncode, 0, done.stdout + done.stderr)
        self.assertEqual(solutions["exact"]["score"], 100)
        self.assertAlmostEqual(solutions["half"]["score"], 50, delta=0.001)

    def test_a_problem_of_samples_alone(self):
        with tempfile.TemporaryDirectory(prefix="verify-icpc-samples-") as where:
            folder = copy("mean", where)
            shutil.rmtree(os.path.join(folder, "data", "secret"))
            # Their failures are on secret tests: the samples alone cannot show them.
            for kept_apart in ("run_time_error", "time_limit_exceeded"):
                shutil.rmtree(os.path.join(folder, "submissions", kept_apart))
            done = verify(Shared.work, folder)
            tests = results(Shared.work)["mean"]["tests"]
        self.assertEqual(done.returncode, 0, done.stdout + done.stderr)
        self.assertEqual([t["plan"] for t in tests], ["data/sample/1.in"])
        self.assertEqual(done.stderr.count("judged on its samples alone"), 1, done.stderr)

    def test_tests_still_to_be_generated(self):
        with tempfile.TemporaryDirectory(prefix="verify-icpc-generated-") as where:
            folder = copy("mean", where)
            shutil.rmtree(os.path.join(folder, "data", "secret"))
            os.makedirs(os.path.join(folder, "generators"))
            with open(os.path.join(folder, "generators", "generators.yaml"), "w") as f:
                f.write("data:\n  secret:\n    data:\n      - big: gen.py 1000\n")
            done = verify(Shared.work, folder)
        self.assertEqual(done.returncode, 2, done.stdout + done.stderr)
        self.assertIn("generators/generators.yaml: the tests of this problem are made by it, and this tool does not "
                      "generate tests: data/ has no secret test yet, so nothing is judged", done.stderr)


def without_java(folder):
    """A copy's Java submission left out: the tests below do not need the JVM's start-up."""
    java = os.path.join(folder, "submissions", "accepted", "Mean.java")
    if os.path.exists(java):
        os.remove(java)
    return folder


def fake_program(where, name, text):
    """An executable script standing for a program of the machine."""
    os.makedirs(where, exist_ok=True)
    path = os.path.join(where, name)
    with open(path, "w") as f:
        f.write(text)
    os.chmod(path, 0o755)
    return path


# A stand-in for VIVA, as the tool starts it (viva SCRIPT [ARGS] INPUT, 0 on a valid input): the
# script holds the largest count n the input may start with.
FAKE_VIVA = """#!/bin/sh
eval input=\\${$#}
limit=$(cat "$1"); n=$(head -n 1 "$input")
[ "$n" -le "$limit" ] && exit 0
echo "n = $n is over $limit"; exit 1
"""


class PublishedPrograms(unittest.TestCase):
    """Validators, graders and compilers as published problems use them: a
    checktestdata script, a VIVA one with and without VIVA, a grader that
    fails, a machine whose compiler cannot link statically."""

    def test_a_checktestdata_validator_refuses_a_test_naming_its_line(self):
        with tempfile.TemporaryDirectory(prefix="verify-icpc-ctd-") as where:
            folder = copy("weighted", where)
            for ext, text in ((".in", "2\n1  2\n"), (".ans", "2\n")):
                with open(os.path.join(folder, "data", "secret", "01-small", "3" + ext), "w") as f:
                    f.write(text)
            done = verify(Shared.work, folder)
        self.assertEqual(done.returncode, 2, done.stdout + done.stderr)
        self.assertIn("(package line 4: data/secret/01-small/3.in) is invalid by input (rejected): input line 2, "
                      "column 3:", done.stderr)
        self.assertIn("(script line 4)", done.stderr)

    def test_a_grader_that_gives_no_result_is_a_fault(self):
        with tempfile.TemporaryDirectory(prefix="verify-icpc-grader-") as where:
            folder = copy("weighted", where)
            with open(os.path.join(folder, "graders", "weighted.py"), "w") as f:
                f.write("import sys\nsys.stdin.read()\nprint('great')\n")
            done = verify(Shared.work, folder)
        self.assertEqual(done.returncode, 2, done.stdout + done.stderr)
        self.assertIn("FAULT: graders/weighted.py on the results of data/secret/01-small: the grader wrote 'great', "
                      "not a verdict and a score ('AC 30')", done.stdout)

    def test_viva_validators_run_where_viva_is_installed(self):
        with tempfile.TemporaryDirectory(prefix="verify-icpc-viva-") as where:
            folder = without_java(copy("mean", where))
            with open(os.path.join(folder, "input_validators", "count.viva"), "w") as f:
                f.write("5\n")
            fake = os.path.join(where, "bin")
            fake_program(fake, "viva", FAKE_VIVA)
            # PATH without any VIVA of the machine, then with the stand-in first.
            path = os.pathsep.join(d for d in os.environ.get("PATH", "").split(os.pathsep)
                                   if not os.path.exists(os.path.join(d, "viva")))
            # The work folder beside the stand-in: a run's own /tmp holds the entry of its program alone.
            work = os.path.join(where, "work")
            absent = verify(work, folder, env={**os.environ, "PATH": path, "VIVA_JAR": ""})
            present = verify(work, folder, env={**os.environ, "PATH": fake + os.pathsep + path})
        self.assertEqual(absent.returncode, 0, absent.stdout + absent.stderr)
        self.assertIn("input_validators/count.viva: not run: VIVA is not installed here", absent.stderr)
        self.assertIn("not checked: statements (Mean), VIVA input validation (Mean)", absent.stdout.splitlines()[-2])
        self.assertEqual(present.returncode, 2, present.stdout + present.stderr)
        self.assertIn("data/secret/3.in) is invalid by count (rejected): n = 6 is over 5", present.stderr)

    def test_static_linking_falls_back_where_it_cannot_link(self):
        compiler = shutil.which(os.environ.get("CXX", "g++"))
        with tempfile.TemporaryDirectory(prefix="verify-icpc-static-") as where:
            folder = without_java(copy("mean", where))
            # A compiler whose static libraries are missing: every -static link fails.
            fake = fake_program(os.path.join(where, "bin"), "c++-without-static", f"""#!/bin/sh
for word in "$@"; do
  [ "$word" = -static ] && {{ echo "/usr/bin/ld: cannot find -lstdc++: No such file or directory" >&2; exit 1; }}
done
exec {compiler} "$@"
""")
            done = verify(os.path.join(where, "work"), folder, env={**os.environ, "CXX": fake})
        self.assertEqual(done.returncode, 0, done.stdout + done.stderr)
        self.assertEqual(done.stdout.count("linked without -static"), 1, done.stdout)
        self.assertIn("1 program(s) linked without -static, which does not link here (/usr/bin/ld: cannot find "
                      "-lstdc++: No such file or directory): submissions/wrong_answer/whole.cpp", done.stdout)


class RunsStop(unittest.TestCase):
    """A legacy submission's final verdict is its first rejected test's: the
    tests after it are not run, unless --all-tests."""

    def test_runs_stop_once_the_role_is_decided(self):
        with tempfile.TemporaryDirectory(prefix="verify-icpc-stop-") as where:
            folder = without_java(copy("mean", where))
            verdicts = {}
            for options in ([], ["--all-tests"]):
                # One run at a time: each run starts once the one before it is judged.
                done = verify(os.path.join(where, "work"), folder, options=["-j", "1", *options])
                self.assertEqual(done.returncode, 0, done.stdout + done.stderr)
                verdicts[tuple(options)] = {s["name"]: [r["verdict"] for r in s["results"]]
                                            for s in results(os.path.join(where, "work"))["mean"]["solutions"]}
                self.assertEqual("runs not made" in done.stderr, not options, done.stderr)
        self.assertEqual(verdicts[()], {"mean.c": ["OK"] * 4, "mean.py": ["OK"] * 4, "crash": ["OK", "RE"],
                                        "spin": ["OK", "OK", "OK", "TL"], "whole": ["WA"]})
        self.assertEqual(verdicts[("--all-tests",)]["crash"], ["OK", "RE", "RE", "OK"])
        self.assertEqual(verdicts[("--all-tests",)]["whole"][:2], ["WA", "OK"])


class Cached(unittest.TestCase):
    """A warm run reuses what did not change, and only that."""

    def test_a_changed_submission_runs_again(self):
        # The same start command (its built program at the same path) with
        # other sources: the warm run must judge the new program, never reuse
        # the results of the old one. (A wrong-answer submission: it does not
        # take part in the computed time limit, which would change every key.)
        with tempfile.TemporaryDirectory(prefix="verify-icpc-cache-") as where:
            folder = without_java(copy("mean", where))
            work = os.path.join(where, "work")
            first = verify(work, folder, options=["--all-tests"])
            self.assertEqual(first.returncode, 0, first.stdout + first.stderr)
            source = os.path.join(folder, "submissions", "wrong_answer", "whole.cpp")
            with open(source) as f:
                text = f.read()
            with open(source, "w") as f:
                f.write(text.replace("sum / n", "sum / (n - n)"))
            second = verify(work, folder, options=["--all-tests"])
            self.assertEqual(second.returncode, 1, second.stdout + second.stderr)
            solutions = {s["name"]: s for s in results(work)["mean"]["solutions"]}
            self.assertFalse(solutions["whole"]["role_holds"])
            self.assertEqual({r["verdict"] for r in solutions["whole"]["results"]}, {"RE"})
            self.assertFalse(any(r["reused"] for r in solutions["whole"]["results"]))
            # The others ran before and are reused as they were.
            self.assertTrue(all(r["reused"] for r in solutions["mean.c"]["results"]))


    def test_a_warm_run_runs_nothing(self):
        # Through a runner that logs each program it is asked to run: after a
        # complete run, a run with nothing changed runs none of the problem's
        # programs (validations, the answers given as outputs, the empty
        # output, the changed inputs, the submissions), only the box's probe.
        with tempfile.TemporaryDirectory(prefix="verify-icpc-warm-") as where:
            folder = without_java(copy("mean", where))
            work, log = os.path.join(where, "work"), os.path.join(where, "runs.log")
            logging = os.path.join(where, "vrun")
            with open(logging, "w") as f:
                f.write(f'#!/bin/sh\nprintf "%s\\n" "$*" >> {log}\n'
                        f'exec {RUNNER} "$@"\n')
            os.chmod(logging, 0o755)
            first = verify(work, folder, options=["--runner", logging])
            self.assertEqual(first.returncode, 0, first.stdout + first.stderr)
            os.remove(log)
            second = verify(work, folder, options=["--runner", logging])
            self.assertEqual(second.returncode, 0, second.stdout + second.stderr)
            with open(log) as f:
                runs = [line.split(" -- ", 1)[1].strip() for line in f]
            self.maxDiff = None
            self.assertEqual(runs, ["/bin/true"])


class Faults(unittest.TestCase):

    def test_faults_of_the_problem_are_named(self):
        with tempfile.TemporaryDirectory(prefix="verify-icpc-faults-") as where:
            folder = copy("pairsum", where)
            with open(os.path.join(folder, "data", "invalid_input", "fine.in"), "w") as f:
                f.write("7\n")
            with open(os.path.join(folder, "data", "sample", "1.ans"), "w") as f:
                f.write("1 1\n")
            with open(os.path.join(folder, "submissions", "accepted", "broken.c"), "w") as f:
                f.write("int main(void) { return }\n")
            done = verify(Shared.work, folder)
        self.assertEqual(done.returncode, 2, done.stdout + done.stderr)
        faults = [line.strip() for line in done.stdout.splitlines() if line.strip().startswith("FAULT:")]
        self.assertEqual(len(faults), 3, done.stdout)
        self.assertIn("FAULT: data/invalid_input/fine.in: an invalid input accepted by every input validator",
                      faults)
        self.assertIn("FAULT: data/sample/1.in: the output validator refuses the answer file as an output: "
                      "a + b is 2, not 5", faults)
        self.assertTrue(any(f.startswith("FAULT: submissions/accepted/broken.c: does not compile (") for f in faults))
        self.assertIn("broken.c:1:25: error:", done.stdout)     # the compiler's first error, with its line

    @unittest.skipIf(shutil.which("kotlinc"), "Kotlin is installed here")
    def test_a_zip_with_a_submission_in_a_language_not_installed(self):
        with tempfile.TemporaryDirectory(prefix="verify-icpc-zip-") as where:
            folder = copy("twice", where)
            with open(os.path.join(folder, "submissions", "accepted", "Both.kt"), "w") as f:
                f.write("fun main() { println(readLine()) }\n")
            archive = os.path.join(where, "twice.zip")
            with zipfile.ZipFile(archive, "w") as z:
                for base, _, files in os.walk(folder):
                    for name in files:
                        path = os.path.join(base, name)
                        z.write(path, os.path.relpath(path, folder))
            done = verify(Shared.work, archive)
        self.assertEqual(done.returncode, 0, done.stdout + done.stderr)
        self.assertIn("twice: submissions/accepted/Both.kt: not run: Kotlin needs 'kotlinc', which is not "
                      "installed here; its role is not checked", done.stderr)
        self.assertIn("verify: every role checked holds; 1 submission(s) not run, their roles unknown: "
                      "Twice: submissions/accepted/Both.kt", done.stdout)


if __name__ == "__main__":
    unittest.main(verbosity=2)
