"""./verify on the fixture problem (print a + b): each fixture solution fails in
one way, and the tool must report every verdict, every role and its exit code."""

import json
import os
import re
import shutil
import struct
import subprocess
import sys
import tempfile
import unittest

ROOT = os.environ.get("VERIFY_ROOT", os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__)))))
BIN = os.environ.get("VERIFY_FIXTURE_BIN", os.path.join(ROOT, "build", "tests", "verify_fixture", "bin"))
sys.path.insert(0, os.path.join(ROOT, "tools"))

from pkgverify import icpc  # noqa: E402
from pkgverify.package import role_holds  # noqa: E402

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
    def __init__(self, text):
        self.dir = tempfile.TemporaryDirectory(prefix="verify-fixture-")
        self.folder = os.path.join(self.dir.name, "sum")
        os.makedirs(self.folder)
        with open(os.path.join(self.folder, "hundred.txt"), "w") as f:
            f.write("100 100\n")
        self.package = os.path.join(self.folder, "package.txt")
        with open(self.package, "w") as f:
            f.write(text)

    def run(self, *extra):
        work = os.path.join(self.dir.name, "work")
        command = [sys.executable, os.path.join(ROOT, "verify"), "--no-build", "--package", self.package,
                   "--bin", BIN, "--work", work, *extra]
        done = subprocess.run(command, capture_output=True, text=True, timeout=120)
        results = os.path.join(work, "verify-results.json")
        data = None
        if os.path.exists(results):
            with open(results) as f:
                data = json.load(f)
        return done, data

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
        self.assertGreaterEqual(self.solution("fixture_tl")["results"][1]["time"], 0.5)

    def test_roles_and_exit_code(self):
        holds = {s["name"]: s["role_holds"] for s in self.data["problems"][0]["solutions"]}
        self.assertEqual([n for n, h in holds.items() if not h], ["fixture_ml"])
        self.assertEqual(self.done.returncode, 1, self.done.stderr)
        self.assertEqual(self.data["exit_code"], 1)
        self.assertIn("verify: roles contradicted: sum: fixture_ml (accepted)", self.done.stdout)

    def test_table_rows_and_first_failures(self):
        rows = {line.split()[0]: line.split() for line in self.done.stdout.splitlines()
                if line.startswith("  fixture_")}
        # solution, role, OK WA PE TL RE ML, slowest, "s", role holds, first failure...
        self.assertEqual(rows["fixture_wa"][1:8], ["wrong-answer", "2", "2", "0", "0", "0", "0"])
        self.assertEqual(rows["fixture_tl"][2:8], ["2", "0", "0", "2", "0", "0"])
        self.assertEqual(rows["fixture_tl"][8], ">0.50")
        self.assertEqual(rows["fixture_ml"][10:], ["NO", "test", "2", "ML:", "fixture_gen", "7", "0"])
        self.assertEqual(rows["fixture_main"][10:], ["yes"])
        self.assertEqual(self.solution("fixture_pe")["first_failure"], 2)

    def test_details_matrix_lists_each_test_with_its_plan_line(self):
        rows = [l.split() for l in self.done.stdout.splitlines() if l.startswith("  3 ")]
        self.assertEqual(len(rows), 1)
        # test, then verdict and time for each of the eight solutions, then the plan line.
        row = rows[0]
        self.assertEqual(row[1::2][:8], ["OK", "OK", "WA", "PE", "TL", "RE", "RE", "ML"])
        self.assertEqual(row[10], ">0.50")
        self.assertEqual(row[17:], ["line", "15:", "fixture_gen", "7", "1"])
        self.assertIn("line 16: file hundred.txt", self.done.stdout)

    def test_tests_and_answers_are_kept(self):
        tests = self.data["problems"][0]["tests"]
        self.assertEqual([t["plan"] for t in tests],
                         ["fixture_gen 1 2", "fixture_gen 7 0", "fixture_gen 7 1", "file hundred.txt"])
        with open(tests[2]["file"]) as test, open(tests[3]["file"] + ".a") as answer:
            self.assertEqual((test.read(), answer.read()), ("7 1\n", "200\n"))


def chromium():
    return shutil.which("chromium") or shutil.which("chromium-browser")


def browse(url, *args):
    """Headless Chromium on a page (a fresh profile each time; root needs no sandbox)."""
    with tempfile.TemporaryDirectory(prefix="verify-chromium-") as profile:
        return subprocess.run([chromium(), "--headless", "--no-sandbox", "--disable-gpu", f"--user-data-dir={profile}",
                               *args, url], capture_output=True, timeout=120)


class HtmlReport(unittest.TestCase):
    """The report of the fixture run (4 tests, 8 solutions, every verdict)."""

    @classmethod
    def setUpClass(cls):
        cls.fixture = Fixture(HEADER + ALL_SOLUTIONS + PLAN)
        cls.done, cls.data = cls.fixture.run()
        cls.path = os.path.join(cls.fixture.dir.name, "work", "verify-report.html")
        with open(cls.path, encoding="utf-8") as f:
            cls.html = f.read()

    @classmethod
    def tearDownClass(cls):
        cls.fixture.close()

    def test_path_is_printed_last(self):
        self.assertEqual(self.done.stdout.splitlines()[-1], f"verify: report in {self.path}")

    def test_page_fetches_nothing(self):
        for reference in ("src=", "href=", "@import", "url(", "<link", "https:"):
            with self.subTest(reference=reference):
                self.assertNotIn(reference, self.html)

    def test_content_of_the_page(self):
        # Summary, the contradicted role, the plan line of each test, the memory behind each cell.
        self.assertIn("roles holding: 7 of 8", self.html)
        self.assertIn("contradicted: sum: fixture_ml (accepted)", self.html)
        self.assertIn("line 16: file hundred.txt", self.html)
        # Cells row by row (tests), solution by solution: verdict, CPU time / limit, memory in MiB.
        cells = re.findall(r'<td class="cell v-(\w+)"[^>]*data-time="([0-9.]+)" data-mem="([0-9.]+)"', self.html)
        problem = self.data["problems"][0]
        expected = [(r["verdict"], f"{r['time'] / 0.5:.2f}", f"{r['memory_kib'] / 1024:.1f}")
                    for n in range(1, 5) for s in problem["solutions"] for r in s["results"] if r["test"] == n]
        self.assertEqual(cells, expected)
        self.assertEqual([c[0] for c in cells[8:16]], ["OK", "OK", "WA", "PE", "TL", "RE", "RE", "ML"])

    @unittest.skipUnless(chromium(), "Chromium is not installed")
    def test_opens_in_a_browser(self):
        dom = browse("file://" + self.path, "--dump-dom")
        self.assertEqual(dom.returncode, 0, dom.stderr[-2000:])
        page = dom.stdout.decode()
        body = dict(re.findall(r'(data-rendered-[a-z]+)="([^"]*)"', re.search(r"<body[^>]*>", page).group(0)))
        # Every matrix cell, the colour the browser gave a wrong answer and a time limit, the drawn plot.
        self.assertEqual(body.get("data-rendered-cells"), str(4 * 8))
        self.assertEqual(body.get("data-rendered-wa"), "rgb(255, 205, 210)")
        self.assertEqual(body.get("data-rendered-tl"), "rgb(209, 196, 233)")
        self.assertEqual(body.get("data-rendered-plots"), "1")
        self.assertEqual(page.count('<polyline class="series"'), 8)
        self.assertIn('<line class="limit"', page)

        with tempfile.TemporaryDirectory(prefix="verify-shot-") as folder:
            shot = os.path.join(folder, "report.png")
            done = browse("file://" + self.path, f"--screenshot={shot}", "--window-size=1200,900",
                          "--hide-scrollbars")
            self.assertEqual(done.returncode, 0, done.stderr[-2000:])
            with open(shot, "rb") as f:
                png = f.read()
        self.assertEqual(png[:8], b"\x89PNG\r\n\x1a\n")
        self.assertEqual(struct.unpack(">II", png[16:24]), (1200, 900))


class Faults(unittest.TestCase):
    """A fault of the package stops the run with exit code 2 and names its place."""

    CASES = [
        ("invalid test", "solution fixture_main main\ntest fixture_gen 1 2\ntest fixture_gen 500 1\n",
         "verify: sum: test 2 (package line 8: fixture_gen 500 1) is invalid (exit code 3): "
         "FAIL a = 500, b = 1: both must lie in 0..100\n"),
        ("generator failure", "solution fixture_main main\ntest fixture_gen 1\n",
         "verify: sum: test 1 (package line 7: fixture_gen 1): the generator failed (exit code 3): usage: fixture_gen a b\n"),
        ("checker failure", "solution fixture_wa main\ntest fixture_gen 7 3\n",
         "verify: sum: test 1 (package line 7: fixture_gen 7 3): the checker fixture_chk failed on "),
        ("main without answer", "solution fixture_crash main\ntest fixture_gen 7 3\n",
         "verify: sum: test 1 (package line 7: fixture_gen 7 3): the main solution fixture_crash gave no "
         "answer (killed by signal SIGABRT)\n"),
        ("missing program", "solution fixture_none main\ntest fixture_gen 7 3\n",
         "verify: sum: program fixture_none not found in "),
        ("unknown role", "solution fixture_main best\n",
         "package.txt:6: expected 'solution <program> <role>' with a role among main, accepted, "
         "wrong-answer, time-limit, run-time-error, rejected\n"),
        ("two main solutions", "solution fixture_main main\nsolution fixture_spaced main\ntest file hundred.txt\n",
         "needs exactly one solution with the role main, found 2\n"),
    ]

    def test_faults(self):
        for title, body, message in self.CASES:
            with self.subTest(title):
                fixture = Fixture(HEADER + body)
                done, data = fixture.run()
                fixture.close()
                self.assertEqual(done.returncode, 2, done.stderr)
                self.assertIn(message, done.stderr)
                self.assertIsNone(data)


class Clean(unittest.TestCase):
    def test_every_role_holds_exits_zero(self):
        fixture = Fixture(HEADER + "solution fixture_main main\nsolution fixture_tl time-limit\n"
                          "solution fixture_pe wrong-answer\n" + PLAN)
        done, data = fixture.run("-j", "1")
        fixture.close()
        self.assertEqual(done.returncode, 0, done.stdout + done.stderr)
        self.assertTrue(all(s["role_holds"] for s in data["problems"][0]["solutions"]))
        self.assertIn("verify: every role holds", done.stdout)


class Export(unittest.TestCase):
    def test_contradicted_roles_export_nothing(self):
        fixture = Fixture(HEADER + ALL_SOLUTIONS + PLAN)
        out = os.path.join(fixture.dir.name, "export")
        done, _ = fixture.run("--export", "icpc", out)
        fixture.close()
        self.assertEqual(done.returncode, 1, done.stderr)
        self.assertIn("verify: nothing exported: a judge would see the contradicted roles as failed expectations\n",
                      done.stdout)
        self.assertFalse(os.path.exists(out))

    def test_program_without_a_source_is_a_fault_before_writing(self):
        # The fixture's programs are built elsewhere: the problem folder names no source.
        fixture = Fixture(HEADER + "solution fixture_main main\n" + PLAN)
        out = os.path.join(fixture.dir.name, "export")
        done, _ = fixture.run("--export", "icpc", out)
        fixture.close()
        self.assertEqual(done.returncode, 2, done.stderr)
        self.assertIn("verify: sum: cannot export solution fixture_main: no add_executable(fixture_main <source>) "
                      "in ", done.stderr)
        self.assertFalse(os.path.exists(out))

    def test_unknown_format(self):
        fixture = Fixture(HEADER + "solution fixture_main main\n" + PLAN)
        done, _ = fixture.run("--export", "zip", "out")
        fixture.close()
        self.assertEqual(done.returncode, 2)
        self.assertIn("--export: unknown format 'zip' (known: icpc)", done.stderr)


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
            ("fixture_tl", "fixture_main", "  fixture_tl did not finish normally: CPU time over "),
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
                self.assertIn(line, done.stdout)

    def test_no_disagreement_within_the_bound(self):
        fixture = Fixture(HEADER + ALL_SOLUTIONS + PLAN)
        done, _ = fixture.run("--stress", "sum", "fixture_main", "fixture_spaced", "--seeds", "15")
        fixture.close()
        self.assertEqual(done.returncode, 0, done.stdout + done.stderr)
        self.assertTrue(done.stdout.endswith("no disagreement in 15 seeds\n"))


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
            ("rejected", {"OK": 2, "RE": 1}, True),
            ("rejected", {"OK": 3}, False),
        ]
        for role, counts, holds in cases:
            with self.subTest(role=role, counts=counts):
                self.assertEqual(role_holds(role, counts), holds)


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
            "problem.yaml": "name: sum\nlimits:\n  time_limit: 1\n  memory: 64\n",
            "data/secret/01.in": "1 2\n", "data/secret/01.ans": "3\n",
            "submissions/accepted/main.cpp": "int main() {}\n",
            "input_validators/val/val.cpp": "int main() {}\n",
            "output_validators/chk/chk.cpp": "int main() {}\n",
        }
        cases = [
            ("missing answer", {"data/secret/01.ans": None}, "data/secret/01.in: no answer file 01.ans beside it"),
            ("no output validator", {"output_validators/chk/chk.cpp": None},
             "needs exactly one program in output_validators/, found 0"),
            ("no time limit", {"problem.yaml": "name: sum\n"}, "no time limit (limits.time_limit, or the file "
                                                                ".timelimit)"),
            ("bad memory limit", {"problem.yaml": "name: sum\nlimits:\n  time_limit: 1\n  memory: lots\n"},
             "limits.memory must be a number, found 'lots'"),
            ("not C++", {"submissions/accepted/main.py": "print(3)\n"},
             "main.py: only C++ programs are built (sources ending in .cpp, .cc or .cxx)"),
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

    def test_output_validator_verdicts(self):
        cases = [
            (42, "ok 5", "OK"),
            (43, "wrong answer expected 5, found 6", "WA"),
            (43, "wrong output format Extra information in the output file", "PE"),
            (43, "", "WA"),                      # a validator that writes no message
            (3, "FAIL the answer is wrong", None),
            (0, "ok", None),                     # the framework's own code is no verdict here
            (1, "", None),
        ]
        for code, message, verdict in cases:
            with self.subTest(code=code, message=message):
                self.assertEqual(icpc.checker_verdict(code, message), verdict)


if __name__ == "__main__":
    unittest.main(verbosity=2)
