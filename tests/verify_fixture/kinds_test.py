"""./verify on the problem kinds and the package checks: interactive and scored
fixture problems, the standard checkers, faults of validators and generators,
identical tests, time-limit margins, validator coverage and --stress shrinking."""

import json
import os
import signal
import subprocess
import sys
import tempfile
import time
import unittest

from verify_test import BIN, ROOT, RUNNER, Fixture

BUILTIN = os.environ.get("VERIFY_BUILTIN_BIN", os.path.join(ROOT, "build", "bin"))

from pkgverify.engine import checks  # noqa: E402
from pkgverify.system import deadlock  # noqa: E402
from pkgverify.formats.native import result_file as scores  # noqa: E402
from pkgverify.errors import PackageError  # noqa: E402
from pkgverify.formats.native.package_file import load  # noqa: E402


def results_of(data, name):
    solution = next(s for s in data["problems"][0]["solutions"] if s["name"] == name)
    return [r["verdict"] for r in solution["results"]], solution


class Interactive(unittest.TestCase):
    """The fixture problem as an interactive one: the interactor sends "a b" and
    reads the sum; the checker then judges its test output."""

    PACKAGE = """\
name sum
validator fixture_val
interactor fixture_interactor
checker fixture_chk
time-limit 0.5
memory-limit 32
solution fixture_main main
solution fixture_spaced accepted
solution fixture_wa wrong-answer
solution fixture_tl time-limit
solution fixture_silent time-limit
solution fixture_crash rejected
test fixture_gen 1 2
test fixture_gen 7 1
"""

    @classmethod
    def setUpClass(cls):
        cls.fixture = Fixture(cls.PACKAGE)
        cls.done, cls.data = cls.fixture.run()

    @classmethod
    def tearDownClass(cls):
        cls.fixture.close()

    def test_verdicts_follow_who_ended_first(self):
        cases = [
            # solution, verdicts, message of test 2 (a = 7), the limits that may have stopped it
            # The interactor's accepting message stays, then the checker's.
            ("fixture_main", ["OK", "OK"], "8; checker: ok 8", [""]),
            ("fixture_spaced", ["OK", "OK"], "8; checker: ok 8", [""]),
            ("fixture_wa", ["OK", "WA"], "expected 8, found 9", [""]),       # the interactor ends first
            ("fixture_tl", ["OK", "TL"], " time over ", ["cpu", "wall"]),    # the interactor waits (the wall cap
                                                                               # on a busy machine)
            # Both wait: found so in /proc, else stopped by the wall cap.
            ("fixture_silent", ["OK", "TL"], "each waited to read from the other" if deadlock.detectable()
             else "waiting for each other", ["idle"]),
            ("fixture_crash", ["OK", "RE"], "killed by signal SIGABRT", [""]),
        ]
        for name, verdicts, message, stopped in cases:
            with self.subTest(solution=name):
                found, solution = results_of(self.data, name)
                self.assertEqual(found, verdicts)
                self.assertIn(message, solution["results"][1]["message"])
                self.assertIn(solution["results"][1]["stopped"], stopped)
        self.assertEqual(self.done.returncode, 0, self.done.stdout + self.done.stderr)

    def test_answers_are_the_main_solutions_test_outputs(self):
        problem = self.data["problems"][0]
        self.assertEqual(problem["kind"], "interactive")
        with open(problem["tests"][1]["file"] + ".a") as answer:
            self.assertEqual(answer.read(), "8\n")
        self.assertIn("Problem sum (sum, interactive): 2 tests", self.done.stdout)


class Scores(unittest.TestCase):
    """Groups with both rules, a points checker (an answer off by one earns half
    a test) and roles that state a score or a range."""

    PACKAGE = """\
name sum
validator fixture_val
checker fixture_points
time-limit 0.5
memory-limit 32
solution fixture_main main
solution fixture_wa score 70
solution fixture_pe score 40..50
solution fixture_crash score 60   # earns 40: contradicted
group first 40
test fixture_gen 1 2
test fixture_gen 3 4
group second 60 min
test fixture_gen 7 1
test fixture_gen 5 5
group third 10 all
test fixture_gen 7 2
"""

    @classmethod
    def setUpClass(cls):
        cls.fixture = Fixture(cls.PACKAGE)
        cls.done, cls.data = cls.fixture.run()

    @classmethod
    def tearDownClass(cls):
        cls.fixture.close()

    def test_group_scores_and_roles(self):
        cases = [
            # solution, verdicts, group points, total, role holds
            ("fixture_main", ["OK"] * 5, {"first": 40, "second": 60, "third": 10}, 110, True),
            ("fixture_wa", ["OK", "OK", "PT", "OK", "PT"], {"first": 40, "second": 30, "third": 0}, 70, True),
            ("fixture_pe", ["OK", "OK", "PE", "OK", "PE"], {"first": 40, "second": 0, "third": 0}, 40, True),
            ("fixture_crash", ["OK", "OK", "RE", "OK", "RE"], {"first": 40, "second": 0, "third": 0}, 40, False),
        ]
        for name, verdicts, groups, total, holds in cases:
            with self.subTest(solution=name):
                found, solution = results_of(self.data, name)
                self.assertEqual(found, verdicts)
                self.assertEqual(solution["group_scores"], groups)
                self.assertEqual(solution["score"], total)
                self.assertEqual(solution["role_holds"], holds)
        _, wa = results_of(self.data, "fixture_wa")
        self.assertEqual(wa["results"][2]["fraction"], 0.5)
        self.assertEqual(wa["results"][2]["message"], "0.50 off by one")

    def test_table_and_exit_code(self):
        self.assertEqual(self.done.returncode, 1, self.done.stderr)
        self.assertIn("verify: roles contradicted: sum: fixture_crash (score 60)", self.done.stdout)
        lines = self.done.stdout.splitlines()
        header = next(l for l in lines if l.startswith("  solution"))
        self.assertEqual(header.split()[2:9], ["OK", "WA", "PE", "PT", "TL", "RE", "ML"])
        rows = {l.split()[0]: l.split() for l in lines if l.startswith("  score") or l.startswith("  fixture_wa  ")}
        self.assertEqual(rows["score"][1:], ["first", "(40,", "all)", "second", "(60,", "min)", "third", "(10,",
                                             "all)", "total", "expected"])
        self.assertEqual(rows["fixture_wa"][1:], ["40", "30", "0", "70", "70"])


class ResultFile(unittest.TestCase):
    def test_judgements(self):
        xml = '<?xml version="1.0" encoding="windows-1251"?><result outcome = "{}"{}>{}</result>\n'
        cases = [
            # result file, exit code, console, points-scale, (verdict, fraction, error)
            (xml.format("accepted", "", "ok"), 0, "", 1, ("OK", 1.0, "")),
            (xml.format("points", ' points = "0.50"', "0.50 half"), 7, "", 1, ("PT", 0.5, "")),
            (xml.format("points", ' points = "40.0"', "40"), 7, "", 100, ("PT", 0.4, "")),
            (xml.format("points", ' points = "1.0"', "1"), 7, "", 1, ("OK", 1.0, "")),
            (xml.format("points", ' points = "0.0"', "0"), 7, "", 1, ("WA", 0.0, "")),
            (xml.format("partially-correct", ' pctype = "25"', "quarter"), 25, "", 1, ("PT", 0.25, "")),
            (xml.format("points", ' points = "2.0"', "2"), 7, "", 1, ("", 0.0, "points 2 (points-scale 1) is outside the test's 0..1")),
            (xml.format("fail", "", "bad answer"), 3, "", 1, ("", 0.0, "bad answer")),
            ("0.25 a quarter", 7, "", 1, ("PT", 0.25, "")),                        # plain form
            ("expected 3", 1, "", 1, ("WA", 0.0, "")),
            ("", 2, "wrong output format x", 1, ("PE", 0.0, "")),                  # no result file
            ("", 0, "ok", 1, ("OK", 1.0, "")),
        ]
        for text, code, console, scale, expected in cases:
            with self.subTest(text=text, code=code):
                judgement = scores.read_result(text, code, console)
                self.assertEqual(scores.verdict_of(judgement, scale), expected)

    def test_messages_are_unescaped_and_fall_back_to_the_console(self):
        judgement = scores.read_result('<result outcome = "wrong-answer">a &lt; b &amp;&quot;c&quot;</result>', 1, "")
        self.assertEqual(judgement.message, 'a < b &"c"')
        self.assertEqual(scores.read_result("", 1, "wrong answer 5").message, "wrong answer 5")


class StandardCheckers(unittest.TestCase):
    """Each standard checker run as a judge runs it, with an XML result file."""

    def judge(self, checker, answer, output, extra=()):
        with tempfile.TemporaryDirectory() as folder:
            paths = {}
            for name, text in (("input", "1\n"), ("answer", answer), ("output", output)):
                paths[name] = os.path.join(folder, name)
                with open(paths[name], "w") as f:
                    f.write(text)
            result = os.path.join(folder, "result.xml")
            done = subprocess.run([os.path.join(BUILTIN, checker), *extra, paths["input"], paths["output"],
                                   paths["answer"], result, "-appes"], capture_output=True, text=True, timeout=30)
            with open(result) as f:
                return done.returncode, scores.read_result(f.read(), done.returncode, "").message

    def test_verdicts_and_messages(self):
        cases = [
            # checker, extra arguments, answer, output, exit code, message
            ("builtin_tokens", (), "a b\nc\n", "a  b\tc", 0, "3 tokens"),
            ("builtin_tokens", (), "a b\nc\n", "a\nx c", 1, "token 2 (line 2): expected 'b', but found 'x'"),
            ("builtin_tokens", (), "a b\nc\n", "a b", 1, "the output ends after 2 tokens; token 3 should be 'c'"),
            ("builtin_tokens", (), "a b\n", "a b d", 1, "the answer has 2 tokens, but the output goes on with 'd' (line 1)"),
            ("builtin_integers", (), "-9223372036854775808 9223372036854775807\n",
             "-9223372036854775808\n9223372036854775807\n", 0, "2 integers"),
            ("builtin_integers", (), "1 2 3\n", "1 2 4\n", 1, "integer 3 (line 1): expected 3, but found 4"),
            ("builtin_integers", (), "1\n", "99999999999999999999\n", 2, ""),
            ("builtin_reals", ("--error", "1e-6"), "1.0 1000000\n", "1.0000009 1000000.9\n", 0,
             "2 numbers, largest difference 0.9"),
            ("builtin_reals", ("--error", "1e-6"), "1.0 1000000\n", "1.0 1000001.5\n", 1,
             "number 2 (line 1): expected 1000000, but found 1000001.5 (error 1.5, bound 1e-06)"),
            ("builtin_reals", (), "0.5\n", "0.5000005\n", 0, "1 numbers, largest difference 5e-07"),          # default bound 1e-6
            ("builtin_reals", ("--error", "0.1"), "2\n", "2.15\n", 0, "1 numbers, largest difference 0.15"),  # relative: 0.2
            ("builtin_reals", ("--error", "x"), "2\n", "2\n", 3, "the error bound must be a number >= 0, found 'x'"),
            ("builtin_lines", (), "hello world\nbye\n", "hello world\r\nbye\n\n", 0, "2 lines"),
            ("builtin_lines", (), "hello world\nbye\n", "hello world\nbye now\n", 1,
             "line 2, column 4: expected 'bye', but found 'bye now'"),
            ("builtin_lines", (), "hello world\nbye\n", "hello world\n", 1,
             "the output has 1 lines, the answer 2; line 2 should be 'bye'"),
            ("builtin_yes_no", (), "YES\nno\n", "yes NO", 0, "2 answers"),
            ("builtin_yes_no", (), "YES\nno\n", "YES\nYES", 1, "answer 2 (line 2): expected NO, but found YES"),
            ("builtin_yes_no", (), "YES\n", "maybe", 2, "answer 1 (line 1): expected YES or NO, but found 'maybe'"),
            ("builtin_yes_no", (), "maybe\n", "YES", 3, "answer 1 of the reference is 'MAYBE', not YES or NO"),
        ]
        for checker, extra, answer, output, code, message in cases:
            with self.subTest(checker=checker, output=output):
                found_code, found_message = self.judge(checker, answer, output, extra)
                self.assertEqual(found_code, code)
                if message:
                    self.assertEqual(found_message, message)

    def test_named_in_the_package_file(self):
        with tempfile.TemporaryDirectory() as folder:
            path = os.path.join(folder, "package.txt")
            open(os.path.join(folder, "t"), "w").close()
            cases = [
                ("checker builtin:reals 1e-6", ("builtin_reals", ["--error", "1e-6"])),
                ("checker builtin:yes-no", ("builtin_yes_no", [])),
                ("checker builtin:exact", "no standard checker 'exact' (known: tokens, integers, reals, lines, yes-no)"),
                ("checker builtin:reals -1", "the error bound of builtin:reals must be a number from 0 to 1000000000, "
                                             "found '-1'"),
                ("checker builtin:reals nan", "the error bound of builtin:reals must be a number from 0 to "
                                              "1000000000, found 'nan'"),
                ("checker builtin:real", "no standard checker 'real' (did you mean 'reals'?)"),
                ("checker builtin:tokens 5", "builtin:tokens takes no arguments"),
            ]
            for line, expected in cases:
                with self.subTest(line=line):
                    with open(path, "w") as f:
                        f.write(f"name x\nvalidator v\n{line}\nsolution s main\ntest file t\n")
                    if isinstance(expected, tuple):
                        package = load(path)
                        self.assertEqual((package.checker, package.checker_args), expected)
                    else:
                        with self.assertRaises(PackageError) as caught:
                            load(path)
                        self.assertIn(expected, str(caught.exception))


class PackageLines(unittest.TestCase):
    def test_groups_scores_and_invalid_inputs(self):
        with tempfile.TemporaryDirectory() as folder:
            path = os.path.join(folder, "package.txt")
            for name in ("a", "b", "bad.txt"):
                open(os.path.join(folder, name), "w").close()
            head = "name x\nvalidator v\nchecker c\nsolution s main\n"
            with open(path, "w") as f:
                f.write(head + "test file a\ngroup g1 30\ntest gen {1..2}\ngroup g2 70 min\ntest file b\n"
                        "solution t score 30..60\ninvalid gen 0\ninvalid file bad.txt\n")
            package = load(path)
            self.assertEqual([t.group for t in package.plan], ["", "g1", "g1", "g2"])
            self.assertEqual([(g.name, g.points, g.rule) for g in package.groups], [("g1", 30, "all"), ("g2", 70, "min")])
            self.assertEqual(package.solution("t").score, (30, 60))
            self.assertEqual([p.text for p in package.invalid], ["gen 0", "file bad.txt"])
            faults = [
                ("solution t score 60..50\n", "the score range 60..50 is empty"),
                ("solution t score high\n", "expected a score such as 'score 40' or 'score 30..60', found 'high'"),
                ("group g 10 best\ntest file a\n", "expected 'group <name> <points> [all|min] [depends <group> ...]'"),
                ("group g 10\ngroup h 5\ntest file a\n", "group g has no test"),
                ("test file a\nsolution t score 40\n", "a score role needs 'group <name> <points>' lines"),
                ("group g 30\ntest file a\nsolution t score 40\n", "the score 40 is more than the 30 points of the "
                                                                   "groups"),
            ]
            for body, message in faults:
                with self.subTest(body=body):
                    with open(path, "w") as f:
                        f.write(head + body)
                    with self.assertRaises(PackageError) as caught:
                        load(path)
                    self.assertIn(message, str(caught.exception))


class PackageFile(unittest.TestCase):
    """Every error of a package file in one reading, each with its line."""

    def errors(self, content):
        from pkgverify.formats.native.package_file import parse
        with tempfile.TemporaryDirectory() as folder:
            open(os.path.join(folder, "wrap.txt"), "w").close()
            path = os.path.join(folder, "package.txt")
            with open(path, "wb") as f:
                f.write(content)
            return [e.replace(path, "package.txt").replace(folder, "FOLDER") for e in parse(path)[1]]

    def test_every_error_at_once(self):
        text = """\
name A
validator val_a   # fine
checkr chk_a
time-limit nan
memory-limit 10^14
name B
group g1 inf
group g2 40 mni
test gen_a {1..3
test gen_a {3..1}
test gen_a {1..2} {1..2}
test file wrap.tx
solution sol_a main
solution sol_b wrong-anwser
points-scale 1e7
time-limit 1e7
stress gen_a {seed} {5..2}
"""
        self.assertEqual(self.errors(text.encode()), [
            "package.txt:3: unknown key 'checkr' (did you mean 'checker'?)",
            "package.txt:4: time-limit must be a number from 0.01 to 60 seconds, found 'nan'",
            "package.txt:5: memory-limit must be an integer from 1 to 65536 MiB, found '10^14'",
            "package.txt:6: a second 'name' line (the first is line 1)",
            "package.txt:7: the points of a group must be a number from 0 to 1000000, found 'inf'",
            "package.txt:8: unknown group rule 'mni' (did you mean 'min'?) (expected 'group <name> <points> "
            "[all|min] [depends <group> ...]')",
            "package.txt:9: '{1..3' is not a range: write {lo..hi} with integers lo <= hi",
            "package.txt:10: the range {3..1} is empty",
            "package.txt:11: at most one {lo..hi} range per test line",
            "package.txt:12: no file wrap.tx in FOLDER (did you mean 'wrap.txt'?)",
            "package.txt:14: unknown role 'wrong-anwser' (did you mean 'wrong-answer'?)",
            "package.txt:15: points-scale must be a number from 1e-06 to 1000000, found '1e7'",
            "package.txt:16: a second 'time-limit' line (the first is line 4)",
            "package.txt:17: the range {5..2} is empty",
            "package.txt: missing checker",
        ])

    def test_a_file_that_is_not_text(self):
        cases = [
            (b"name A\nvalidator v\x00al\n", ["package.txt:2: a NUL byte: a package file is UTF-8 text"]),
            (b"name A\n\nchecker \xe9\n", ["package.txt:3: byte 0xe9 is not UTF-8 text: a package file is UTF-8 "
                                            "text"]),
            (b"\x7fELF\x02\x01\x01\x00" + bytes(range(256)), ["package.txt:1: a NUL byte: a package file is UTF-8 "
                                                              "text"]),
        ]
        for content, errors in cases:
            with self.subTest(content=content[:20]):
                self.assertEqual(self.errors(content), errors)

    def test_ranges(self):
        from pkgverify.formats.native.package_file import expand_ranges, range_error
        self.assertEqual(expand_ranges("gen -n {-1..1} x"), ["gen -n -1 x", "gen -n 0 x", "gen -n 1 x"])
        # A pattern with braces is an argument like any other; only range-like text is checked.
        self.assertEqual(expand_ranges('gen -p "[a-z]{1,5}"'), ['gen -p "[a-z]{1,5}"'])
        for text in ("{1..3", "1..3}", "{a..b}", "{1...3}", "{1..}"):
            with self.subTest(text=text):
                self.assertIn("is not a range", range_error(f"gen {text} 5"))


class PackageChecks(unittest.TestCase):
    """A weak validator, a generator that is not reproducible, identical tests
    and solutions near the time limit."""

    PACKAGE = """\
name sum
validator fixture_weak
checker fixture_chk
time-limit 0.5
memory-limit 32
solution fixture_main main
solution fixture_slow accepted
solution fixture_near accepted
solution fixture_over time-limit
test fixture_gen 1 2
test fixture_gen 7 3
test fixture_gen 1 2
test fixture_genpid 5
invalid file bad.txt
invalid fixture_gen 500 1
"""

    @classmethod
    def setUpClass(cls):
        cls.fixture = Fixture(cls.PACKAGE)
        with open(os.path.join(os.path.dirname(cls.fixture.package), "bad.txt"), "w") as f:
            f.write("1 2 3\n")
        cls.done, cls.data = cls.fixture.run("-j", "1")
        cls.problem = cls.data["problems"][0]

    @classmethod
    def tearDownClass(cls):
        cls.fixture.close()

    def test_faults_of_the_package(self):
        faults = self.problem["faults"]
        expected = [
            "test 4 (package line 13: fixture_genpid 5): the generator is not reproducible: a second run of the "
            "same command line wrote different bytes",
            "the validator accepts invalid input (package line 14: file bad.txt)",
            "the validator accepts the test without its last line end (made from test 1 ",
            "the validator accepts the test with an empty line at the end (made from test 1 ",
            "the validator accepts the test with a space at the end of its first line (made from test 1 ",
            "the validator accepts the test with CR LF line ends (made from test 1 ",
            "the validator accepts the test with a leading zero on its first number (01) (made from test 1 ",
        ]
        for text in expected:
            with self.subTest(fault=text):
                self.assertEqual(sum(f.startswith(text) for f in faults), 1, faults)
        # Refused as they should be: the out-of-range input and the empty file.
        self.assertFalse([f for f in faults if "500 1" in f or "an empty file" in f], faults)
        self.assertEqual(self.done.returncode, 2, self.done.stdout + self.done.stderr)
        self.assertEqual(self.data["exit_code"], 2)
        self.assertIn("  FAULT: the validator accepts invalid input (package line 14: file bad.txt)", self.done.stdout)

    def test_warnings_and_margins(self):
        warnings = self.problem["warnings"]
        self.assertIn("test 3 (package line 12: fixture_gen 1 2) is identical to test 1 (package line 10: "
                      "fixture_gen 1 2)", warnings)
        self.assertTrue(any(w.startswith("fixture_slow (accepted) uses 0.") and w.endswith(
            " s on test 2, more than half the time limit 0.5 s") for w in warnings), warnings)
        margins = self.problem["margins"]
        self.assertEqual(margins["slowest_accepted"]["solution"], "fixture_near")
        self.assertEqual(margins["fastest_time_limit"]["solution"], "fixture_over")
        # On a busy machine the wall-clock cap may stop fixture_over first: its time is then a lower
        # bound, which tells nothing of the margin.
        if not margins["fastest_time_limit"]["wall_capped"]:
            self.assertTrue(any(w.startswith("fixture_over (time-limit) would pass every TL test at 1.5x the "
                                             "time limit (its slowest is 0.") for w in warnings), warnings)
            self.assertGreater(margins["fastest_time_limit"]["time"], 0.5)
        self.assertIn("  time-limit margins: time limit 0.5 s; slowest accepted 0.", self.done.stdout)

    def test_runs_near_the_limit_are_repeated(self):
        repeated = [r for r in self.problem["repeated"] if r["solution"] == "fixture_near"]
        self.assertEqual([(r["test"], len(r["times"]), r["verdict"]) for r in repeated], [(2, 3, "OK")])
        self.assertEqual(repeated[0]["times"], sorted(repeated[0]["times"]))
        _, near = results_of(self.data, "fixture_near")
        self.assertEqual(near["results"][1]["time"], repeated[0]["times"][1])   # the median
        self.assertIn("near the limit, run 3 times one at a time and judged on the median: fixture_near test 2",
                      self.done.stdout)

    def test_mutations_of_a_negative_first_number(self):
        made = dict(checks.mutations(b"-5 3\n"))
        self.assertEqual(made["the test with a leading zero on its first number (-05)"], b"-05 3\n")
        self.assertEqual(made["the test with CR LF line ends"], b"-5 3\r\n")
        self.assertEqual(made["an empty file"], b"")


class ValidatorContext(unittest.TestCase):
    """The validator gets --testset and the test's --group, as validators of
    other tools expect: fixture_valgroup refuses any other command line and
    bounds the numbers of the group "small" by 10."""

    PACKAGE = """\
name sum
validator fixture_valgroup
checker fixture_chk
time-limit 0.5
memory-limit 32
solution fixture_main main
test fixture_gen 50 60
group small 40
test fixture_gen 3 4
invalid fixture_gen 11 1
group large 60
test fixture_gen 50 1
"""

    def test_each_test_with_its_group(self):
        fixture = Fixture(self.PACKAGE)
        done, data = fixture.run()
        fixture.close()
        # The ungrouped test gets no --group; the invalid input of the group small is refused by its bound.
        self.assertEqual(done.returncode, 0, done.stdout + done.stderr)
        self.assertEqual(data["problems"][0]["faults"], [])

    def test_a_test_over_its_groups_bound(self):
        fixture = Fixture(self.PACKAGE.replace("test fixture_gen 3 4", "test fixture_gen 30 4"))
        done, _ = fixture.run()
        fixture.close()
        self.assertEqual(done.returncode, 2)
        self.assertIn("verify: sum: test 2 (package line 9: fixture_gen 30 4) is invalid (exit code 3): FAIL a = 30, "
                      "b = 4: at most 10 in the group small\n", done.stderr)


class Coverage(unittest.TestCase):
    """The example interactive problem: its validator's bounds and feature."""

    def test_example_problem(self):
        with tempfile.TemporaryDirectory() as work:
            done = subprocess.run([sys.executable, os.path.join(ROOT, "verify"), "--no-build", "--package",
                                   os.path.join(ROOT, "examples", "package.txt"), "--bin", BUILTIN, "--runner", RUNNER,
                                   "--work", work],
                                  capture_output=True, text=True, timeout=120)
            self.assertEqual(done.returncode, 0, done.stdout + done.stderr)
            with open(os.path.join(work, "verify-results.json")) as f:
                problem = json.load(f)["problems"][0]
        self.assertEqual(problem["coverage"], {"bounds": {"a": {"min": True, "max": True},
                                                          "n": {"min": True, "max": False}},
                                               "features": {"negative": True}})
        self.assertIn("  validator bounds reached: a min max, n min (max never)\n"
                      "  validator features hit: negative\n", done.stdout)
        self.assertEqual(problem["faults"], [])


class StressShrinking(unittest.TestCase):
    PACKAGE = """\
name sum
validator fixture_val
checker fixture_chk
time-limit 0.5
memory-limit 32
solution fixture_main main
solution fixture_spaced accepted
solution fixture_wa wrong-answer
test fixture_gen 1 2
stress fixture_gen {0..90} {0..90}
"""

    def test_the_failing_command_line_is_shrunk(self):
        fixture = Fixture(self.PACKAGE)
        done, _ = fixture.run("--stress", "sum", "fixture_main", "fixture_wa", "--seeds", "0")
        fixture.close()
        self.assertEqual(done.returncode, 1, done.stdout + done.stderr)
        lines = done.stdout.splitlines()
        at = next(i for i, l in enumerate(lines) if l.startswith("smallest failing command line ("))
        # fixture_wa fails only when a = 7: a stays, b goes down to 0.
        self.assertEqual(lines[at + 1], "  " + os.path.join(BIN, "fixture_gen") + " 7 0")
        self.assertIn("wrong answer expected 7, found 8", lines[at + 2])
        self.assertRegex(done.stderr, r"stress: \d+ seeds in [\d.]+ s, [\d.]+ seeds/s")

    def test_seeds_zero_runs_until_interrupted(self):
        fixture = Fixture(self.PACKAGE)
        proc = subprocess.Popen(fixture.command("--stress", "sum", "fixture_main", "fixture_spaced", "--seeds", "0", "-j", "2"),
                                stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
        # Interrupted once some seeds are done: each seed works in a folder of
        # its own, made when its batch of two starts (seed-5 after seeds 1 to 4).
        stress = os.path.join(fixture.work, "stress", "sum")
        deadline = time.monotonic() + 120
        while proc.poll() is None and time.monotonic() < deadline and not any(
                name.startswith("seed-") and int(name[5:]) >= 5 for name in _listing(stress)):
            time.sleep(0.002)
        self.assertIsNone(proc.poll())
        proc.send_signal(signal.SIGINT)
        out, err = proc.communicate(timeout=30)
        fixture.close()
        self.assertEqual(proc.returncode, 2, out + err)
        self.assertIn("until interrupted", out)
        seeds = [int(l.split()[1]) for l in err.splitlines() if l.startswith("stress: ") and " seeds in " in l]
        self.assertTrue(seeds and seeds[-1] > 0, err)


def _listing(folder):
    try:
        return os.listdir(folder)
    except OSError:
        return []


if __name__ == "__main__":
    unittest.main(verbosity=2)
