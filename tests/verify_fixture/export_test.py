"""./verify --export icpc on Problems A, B and C, then ./verify on the export:
the same solutions get the same verdicts on the same tests, and the exported
validators and checkers, built from the exported sources alone, follow the
format's convention as real processes (42 accepts, 43 rejects)."""

import json
import os
import subprocess
import sys
import tempfile
import unittest
import zipfile

ROOT = os.environ.get("VERIFY_ROOT", os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__)))))
BIN = os.environ.get("VERIFY_BIN", os.path.join(ROOT, "build", "bin"))
RUNNER = os.environ.get("VERIFY_RUNNER", os.path.join(BIN, "vrun"))
PROBLEMS = ("problem_a", "problem_b", "problem_c")


def verify(*args):
    done = subprocess.run([sys.executable, os.path.join(ROOT, "verify"), "--no-build", "--runner", RUNNER, *args],
                          capture_output=True, text=True, timeout=900)
    return done


def results(work):
    with open(os.path.join(work, "verify-results.json")) as f:
        return {p["id"]: p for p in json.load(f)["problems"]}


class Run:
    """One export of A, B and C and one check of that export, shared by the tests."""
    tmp = out = original_work = export_work = exported = checked = None


def setUpModule():
    Run.tmp = tempfile.TemporaryDirectory(prefix="verify-export-")
    Run.out = os.path.join(Run.tmp.name, "export")
    Run.original_work = os.path.join(Run.tmp.name, "original")
    Run.export_work = os.path.join(Run.tmp.name, "checked")
    Run.exported = verify("--bin", BIN, "--work", Run.original_work, "--export", "icpc", Run.out)
    # A and C from their folders, B from its zip.
    Run.checked = verify("--work", Run.export_work,
                         "--package", os.path.join(Run.out, "problem_a"),
                         "--package", os.path.join(Run.out, "problem_b.zip"),
                         "--package", os.path.join(Run.out, "problem_c"))


def tearDownModule():
    Run.tmp.cleanup()


class RoundTrip(unittest.TestCase):

    def test_both_runs_hold_every_role(self):
        self.assertEqual(Run.exported.returncode, 0, Run.exported.stdout + Run.exported.stderr)
        for p in PROBLEMS:
            self.assertIn(f"verify: exported {os.path.join(Run.out, p)} ({os.path.join(Run.out, p)}.zip)",
                          Run.exported.stdout)
        self.assertEqual(Run.checked.returncode, 0, Run.checked.stdout + Run.checked.stderr)

    def test_same_verdicts_on_the_same_tests(self):
        before, after = results(Run.original_work), results(Run.export_work)
        self.assertEqual(sorted(after), list(PROBLEMS))
        for ident in PROBLEMS:
            a, b = before[ident], after[ident]
            # The check of the export runs the tests in the format's order (samples
            # first); data/*/NN.in is the original's test NN.
            number = {t["number"]: int(os.path.basename(t["plan"])[:-len(".in")]) for t in b["tests"]}
            with self.subTest(problem=ident):
                self.assertEqual((b["problem"], b["time_limit"], b["memory_limit_mib"]),
                                 (a["problem"], a["time_limit"], a["memory_limit_mib"]))
                first = next(t for t in b["tests"] if number[t["number"]] == 1)
                with open(a["tests"][0]["file"], "rb") as x, open(first["file"], "rb") as y:
                    self.assertEqual(x.read(), y.read())
                self.assertEqual({number[t["number"]]: (t["bytes"], t["sample"]) for t in b["tests"]},
                                 {t["number"]: (t["bytes"], t["sample"]) for t in a["tests"]})
                roles = {s["name"]: ("accepted" if s["role"] == "main" else s["role"]) for s in a["solutions"]}
                self.assertEqual({s["name"]: s["role"] for s in b["solutions"]}, roles)
                verdicts = {s["name"]: {r["test"]: r["verdict"] for r in s["results"]} for s in a["solutions"]}
                self.assertEqual({s["name"]: {number[r["test"]]: r["verdict"] for r in s["results"]}
                                  for s in b["solutions"]}, verdicts)

    def test_layout_of_the_export(self):
        folder = os.path.join(Run.out, "problem_c")
        with open(os.path.join(folder, "problem.yaml")) as f:
            self.assertEqual(f.read().splitlines()[1:],
                             ["name: C", "validation: custom", "limits:", "  time_limit: 1", "  memory: 256"])
        self.assertEqual(sorted(os.listdir(os.path.join(folder, "data", "sample"))),
                         ["02.ans", "02.in", "03.ans", "03.in"])
        self.assertEqual(sorted(os.listdir(os.path.join(folder, "submissions"))),
                         ["accepted", "rejected", "wrong_answer"])
        self.assertEqual(sorted(os.listdir(os.path.join(folder, "submissions", "wrong_answer"))),
                         ["sol_c_random.cpp", "sol_c_scan.cpp"])
        self.assertEqual(sorted(os.listdir(os.path.join(Run.out, "problem_a", "submissions"))),
                         ["accepted", "time_limit_exceeded", "wrong_answer"])
        with zipfile.ZipFile(os.path.join(Run.out, "problem_b.zip")) as z:
            names = z.namelist()
        self.assertIn("problem.yaml", names)
        self.assertIn("output_validators/chk_b/vardex/vardex.h", names)
        self.assertIn("input_validators/val_b/validator.cpp", names)


class ExportedPrograms(unittest.TestCase):
    """The validator and the checker of each exported problem, as the judge
    builds them (see RoundTrip: built by the check of the export) and runs them."""

    def setUp(self):
        self.assertEqual(Run.checked.returncode, 0, Run.checked.stdout + Run.checked.stderr)
        self.data = results(Run.export_work)
        self.scratch = tempfile.TemporaryDirectory(prefix="verify-export-programs-")
        self.addCleanup(self.scratch.cleanup)

    def program(self, ident, kind):
        name = {"val": "val_", "chk": "chk_"}[kind] + ident[-1]
        return os.path.join(Run.export_work, "icpc-bin", ident, name)

    def run_program(self, argv, stdin_path):
        with open(stdin_path, "rb") as stdin:
            return subprocess.run(argv, stdin=stdin, capture_output=True, timeout=60)

    def test_validators_accept_the_tests_and_reject_a_changed_one(self):
        for ident in PROBLEMS:
            tests = self.data[ident]["tests"]
            with self.subTest(problem=ident):
                for t in tests[:3]:
                    self.assertEqual(self.run_program([self.program(ident, "val")], t["file"]).returncode, 42)
                bad = os.path.join(self.scratch.name, ident + ".bad")
                with open(tests[0]["file"], "rb") as f, open(bad, "wb") as g:
                    g.write(f.read() + b"\n")      # a trailing empty line
                self.assertEqual(self.run_program([self.program(ident, "val")], bad).returncode, 43)

    def test_checkers_accept_the_answer_and_reject_a_wrong_output(self):
        for ident in PROBLEMS:
            problem = self.data[ident]
            test = problem["tests"][0]["file"]
            answer = test + ".a"
            # A real wrong answer from the run when the problem has one; else a wrong length for B.
            wrong = next(((s["name"], r["test"]) for s in problem["solutions"] for r in s["results"]
                          if r["verdict"] == "WA"), None)
            if wrong:
                name, number = wrong
                wrong_test = problem["tests"][number - 1]["file"]
                wrong_output = os.path.join(os.path.dirname(wrong_test), name,
                                            os.path.basename(wrong_test) + ".out")
            else:
                wrong_test = test
                wrong_output = os.path.join(self.scratch.name, ident + ".wrong")
                with open(wrong_output, "w") as f:
                    f.write("1\n1\n")
            with self.subTest(problem=ident):
                feedback = os.path.join(self.scratch.name, ident + "-ok")
                os.makedirs(feedback)
                ok = self.run_program([self.program(ident, "chk"), test, answer, feedback], answer)
                self.assertEqual(ok.returncode, 42, ok.stderr)
                with open(os.path.join(feedback, "judgemessage.txt")) as f:
                    self.assertTrue(f.read().startswith("ok"))

                feedback = os.path.join(self.scratch.name, ident + "-wa")
                os.makedirs(feedback)
                wa = self.run_program([self.program(ident, "chk"), wrong_test, wrong_test + ".a", feedback],
                                      wrong_output)
                self.assertEqual(wa.returncode, 43, wa.stderr)
                with open(os.path.join(feedback, "judgemessage.txt")) as f:
                    self.assertTrue(f.read().startswith("wrong answer"))


if __name__ == "__main__":
    unittest.main(verbosity=2)
