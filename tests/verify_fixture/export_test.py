"""./verify --export contest on the repository's contest (Problems A, B, C and
the example problem): the contest package (contest.yaml and problems.yaml
against the shared JSON schemas, the problem set, the samples zip), then
./verify on the export (the same solutions get the same verdicts on the same
tests), the exported programs as the judge builds and runs them, and the
format's reference checker on the export where it is installed: 0 errors and
every submission the verdict of its folder. Then, on small packages made of
Problem B's programs: refusals named before any test runs, a scored export,
reproducible bytes, the statement check and the short names."""

import json
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time
import unittest
import unittest.mock
import zipfile

ROOT = os.environ.get("VERIFY_ROOT", os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__)))))
BIN = os.environ.get("VERIFY_BIN", os.path.join(ROOT, "build", "bin"))
RUNNER = os.environ.get("VERIFY_RUNNER", os.path.join(BIN, "vrun"))
CONSUMER = os.environ.get("VERIFY_CONSUMER", os.path.join(ROOT, "build", "consumers", "verifyproblem"))
# Package folder -> short name, for the problems exported.
EXPORTED = {"problem_a": "repeatedkey", "problem_b": "shortestmerge", "problem_c": "commandruns", "examples": "sum"}
BATCH = ("problem_a", "problem_b", "problem_c")

sys.path.insert(0, os.path.join(ROOT, "tools"))
from pkgverify.build import project  # noqa: E402
from pkgverify.formats.icpc import export  # noqa: E402
from pkgverify.formats.native import statement  # noqa: E402
from pkgverify.system import runner  # noqa: E402
from pkgverify.model.results import Outcome, SolutionReport, Test  # noqa: E402
from pkgverify.model.problem import Group, Package, PlanLine, Solution  # noqa: E402
sys.path.insert(0, os.path.join(ROOT, "tests", "pkgverify"))
from contest_test import have_schema_validator, schema_errors  # noqa: E402


def verify(*args, build_dir=None):
    """./verify on the programs of BIN; the targets' sources are read from a
    build folder of the test's own, configured once."""
    return subprocess.run([sys.executable, os.path.join(ROOT, "verify"), "--no-build", "--runner", RUNNER,
                           "--bin", BIN, "--build-dir", build_dir or Run.cmake, *args],
                          stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True, timeout=1500)


def results(work):
    with open(os.path.join(work, "verify-results.json")) as f:
        return {p["id"]: p for p in json.load(f)["problems"]}


class Run:
    """One export of the four problems and one check of that export, made by
    the first test that needs them and shared by the others."""
    tmp = cmake = out = original_work = export_work = exported = checked = None

    @classmethod
    def prepare(cls):
        if cls.exported is not None:
            return
        cls.out = os.path.join(cls.tmp.name, "export")
        cls.original_work = os.path.join(cls.tmp.name, "original")
        cls.export_work = os.path.join(cls.tmp.name, "checked")
        cls.exported = verify("--work", cls.original_work, "--contest", os.path.join(ROOT, "contest.txt"),
                              "--export", "contest", cls.out)
        # A and C from their folders, B from its zip; every run made, so that every test's verdict compares.
        cls.checked = verify("--work", cls.export_work, "--all-tests",
                             "--package", os.path.join(cls.out, EXPORTED["problem_a"]),
                             "--package", os.path.join(cls.out, EXPORTED["problem_b"] + ".zip"),
                             "--package", os.path.join(cls.out, EXPORTED["problem_c"]))


class Exported(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        Run.prepare()


def setUpModule():
    Run.tmp = tempfile.TemporaryDirectory(prefix="verify-export-")
    # The build folder of the test's own, configured once by the first run to read the targets' sources.
    Run.cmake = os.path.join(Run.tmp.name, "cmake")


def tearDownModule():
    Run.tmp.cleanup()


class RoundTrip(Exported):

    def test_both_runs_hold_every_role(self):
        self.assertEqual(Run.exported.returncode, 0, Run.exported.stdout)
        for short in EXPORTED.values():
            folder = os.path.join(Run.out, short)
            self.assertIn(f"verify: exported {folder} ({folder}.zip)", Run.exported.stdout)
        self.assertEqual(Run.checked.returncode, 0, Run.checked.stdout)

    def test_same_verdicts_on_the_same_tests(self):
        before, after = results(Run.original_work), results(Run.export_work)
        self.assertEqual(sorted(after), sorted(EXPORTED[p] for p in BATCH))
        for ident in BATCH:
            a, b = before[ident], after[EXPORTED[ident]]
            # The check of the export runs the tests in the format's order (samples
            # first); data/*/NN.in is the original's test NN.
            number = {t["number"]: int(os.path.basename(t["plan"])[:-len(".in")]) for t in b["tests"]}
            with self.subTest(problem=ident):
                self.assertEqual((b["time_limit"], b["memory_limit_mib"]), (a["time_limit"], a["memory_limit_mib"]))
                first = next(t for t in b["tests"] if number[t["number"]] == 1)
                with open(a["tests"][0]["file"], "rb") as x, open(first["file"], "rb") as y:
                    self.assertEqual(x.read(), y.read())
                self.assertEqual({number[t["number"]]: (t["bytes"], t["sample"]) for t in b["tests"]},
                                 {t["number"]: (t["bytes"], t["sample"]) for t in a["tests"]})
                verdicts = {s["name"]: {r["test"]: r["verdict"] for r in s["results"]} for s in a["solutions"]}
                self.assertEqual({s["name"]: {number[r["test"]]: r["verdict"] for r in s["results"]}
                                  for s in b["solutions"]}, verdicts)


class Layout(Exported):

    def setUp(self):
        self.assertEqual(Run.exported.returncode, 0, Run.exported.stdout)

    def folder(self, ident, *parts):
        return os.path.join(Run.out, EXPORTED[ident], *parts)

    def test_problem_yaml_declares_the_version_and_names_the_title(self):
        with open(self.folder("problem_c", "problem.yaml")) as f:
            lines = f.read().splitlines()[1:]
        uuid_line = next(line for line in lines if line.startswith("uuid: "))
        self.assertRegex(uuid_line, r"^uuid: [0-9a-f]{8}-[0-9a-f]{4}-5[0-9a-f]{3}-[0-9a-f]{4}-[0-9a-f]{12}$")
        self.assertEqual([line for line in lines if line != uuid_line],
                         ["problem_format_version: legacy", 'name: "Command Runs"', "license: cc by-sa",
                          'rights_owner: "The vardex authors"', "type: pass-fail", "validation: custom",
                          "limits:", "  memory: 256", "  output: 64"])
        with open(self.folder("problem_c", ".timelimit")) as f:
            self.assertEqual(f.read(), "1\n")

    def test_statement_without_its_sample_blocks(self):
        with open(self.folder("problem_b", "problem_statement", "problem.en.tex")) as f:
            text = f.read()
        self.assertIn("\\problemname{Shortest Merge}", text)
        self.assertIn("\\begin{Output}", text)
        self.assertNotIn("sampleinput", text)
        self.assertNotIn("sampleoutput", text)

    def test_submissions_in_the_folders_of_their_verdicts(self):
        def listing(ident):
            base = self.folder(ident, "submissions")
            return {d: sorted(os.listdir(os.path.join(base, d))) for d in sorted(os.listdir(base))}
        self.assertEqual(listing("problem_a"), {"accepted": ["sol_a_hash.cpp"],
                                                "time_limit_exceeded": ["sol_a_naive.cpp"],
                                                "wrong_answer": ["sol_a_hash2.cpp", "sol_a_naive2.cpp"]})
        # sol_c_grid (rejected) goes where its first failure in the judge's order puts it.
        grid = next(s for s in results(Run.original_work)["problem_c"]["solutions"] if s["name"] == "sol_c_grid")
        samples = [t["number"] for t in results(Run.original_work)["problem_c"]["tests"] if t["sample"]]
        order = samples + [r["test"] for r in grid["results"] if r["test"] not in samples]
        verdicts = {r["test"]: r["verdict"] for r in grid["results"]}
        first = next(verdicts[n] for n in order if verdicts[n] != "OK")
        folder = {"WA": "wrong_answer", "PE": "wrong_answer", "TL": "time_limit_exceeded",
                  "RE": "run_time_error", "ML": "run_time_error"}[first]
        c = listing("problem_c")
        self.assertIn("sol_c_grid.cpp", c[folder])
        self.assertEqual(c["accepted"], ["sol_c_formula.cpp"])
        self.assertNotIn("rejected", c)

    def test_validator_and_checker_folders_are_flat(self):
        for ident in EXPORTED:
            for kind in ("input_validators", "output_validators"):
                (program,) = os.listdir(self.folder(ident, kind))
                folder = self.folder(ident, kind, program)
                with self.subTest(problem=ident, folder=kind):
                    entries = os.listdir(folder)
                    self.assertTrue(all(os.path.isfile(os.path.join(folder, e)) for e in entries), entries)
                    self.assertIn("vardex.h", entries)
                    with open(os.path.join(folder, "vardex.h")) as f:
                        header = f.read()
                    self.assertLess(header.index("#define VARDEX_ICPC"), header.index("#pragma once"))
                    self.assertEqual(re.findall(r'^\s*#\s*include\s*"', header, re.M), [])
                    # Tools that scan sources for calls of the library's random
                    # functions find none, in code, comments or strings.
                    self.assertEqual(re.findall(r"\bs?rand\s*\(", header), [])

    def test_interactive_samples_show_the_exchange(self):
        with open(self.folder("examples", "problem.yaml")) as f:
            self.assertIn("validation: custom interactive\n", f.read())
        sample = self.folder("examples", "data", "sample")
        self.assertEqual(sorted(os.listdir(sample)), ["01.ans", "01.in", "01.interaction"])
        with open(os.path.join(sample, "01.interaction"), "rb") as f:
            self.assertEqual(f.read(), b"<3\n<1 -2 3\n>2\n")
        self.assertEqual(os.path.getsize(os.path.join(sample, "01.ans")), 0)
        with open(self.folder("examples", "data", "secret", "02.ans"), "rb") as f:
            self.assertEqual(f.read(), b"1000000000\n")      # the interactor's test output of the main solution
        self.assertEqual(os.listdir(self.folder("examples", "output_validators")), ["example_interactor"])

    def test_zip_holds_the_folder_at_its_root(self):
        with zipfile.ZipFile(os.path.join(Run.out, "shortestmerge.zip")) as z:
            names = z.namelist()
        folder = self.folder("problem_b")
        on_disk = sorted(os.path.relpath(os.path.join(b, f), folder) for b, _, fs in os.walk(folder) for f in fs)
        self.assertEqual(sorted(names), on_disk)
        self.assertIn("output_validators/chk_b/vardex.h", names)


class ContestPackage(Exported):
    """What judges import besides the problems: contest.yaml and problems.yaml
    valid against the Contest Package Format's schemas, the problem set with a
    section per problem holding its samples, the samples zip with every one."""

    def setUp(self):
        self.assertEqual(Run.exported.returncode, 0, Run.exported.stdout)
        self.samples = {ident: [t for t in results(Run.original_work)[ident]["tests"] if t["sample"]]
                        for ident in EXPORTED}

    @unittest.skipUnless(have_schema_validator(), "python3-jsonschema, python3-yaml or the shared schemas are missing")
    def test_contest_and_problems_valid_against_the_schemas(self):
        import yaml
        with open(os.path.join(Run.out, "contest.yaml")) as f:
            self.assertEqual(schema_errors(yaml.safe_load(f), "contest.json"), [])
        with open(os.path.join(Run.out, "problems.yaml")) as f:
            problems = yaml.safe_load(f)
        self.assertEqual(schema_errors(problems, "problems.json"), [])
        self.assertEqual([(p["label"], p["id"]) for p in problems], list(zip("ABCD", EXPORTED.values())))
        for p, ident in zip(problems, EXPORTED):
            with self.subTest(problem=ident):
                self.assertTrue(os.path.isfile(os.path.join(Run.out, p["id"], "problem.yaml")))
                self.assertEqual(p["test_data_count"], len(results(Run.original_work)[ident]["tests"]))

    @unittest.skipUnless(shutil.which("pdftotext") and shutil.which("lualatex"), "pdftotext or lualatex is missing")
    def test_problem_set_has_a_section_per_problem_with_its_samples(self):
        text = subprocess.run(["pdftotext", os.path.join(Run.out, "problemset.pdf"), "-"], capture_output=True,
                              text=True, timeout=60).stdout
        pages = text.split("\f")
        self.assertIn("Vardex Practice Contest", pages[0])
        starts = []
        for label, ident in zip("ABCD", EXPORTED):
            heading = next(i for i, page in enumerate(pages) if re.search(rf"^Problem {label}: ", page, re.M))
            starts.append(heading)
        starts.append(len(pages))
        self.assertEqual(starts, sorted(starts))
        for (label, ident), first, end in zip(zip("ABCD", EXPORTED), starts, starts[1:]):
            section = "\f".join(pages[first:end])
            with self.subTest(problem=ident):
                kind = "interaction" if ident == "examples" else "input"
                self.assertEqual(len(re.findall(rf"Sample {kind} \d", section)), len(self.samples[ident]))
                for t in self.samples[ident]:
                    with open(t["file"]) as f:
                        first_line = f.read().split("\n")[0].strip()
                    self.assertIn(first_line, section)

    def test_samples_zip_holds_every_sample(self):
        with zipfile.ZipFile(os.path.join(Run.out, "samples.zip")) as z:
            names = sorted(z.namelist())
            for label, ident in zip("ABCD", EXPORTED):
                with self.subTest(problem=ident):
                    for n, t in enumerate(self.samples[ident], 1):
                        if ident == "examples":
                            self.assertEqual(z.read(f"{label}/{n}.interaction"), b"<3\n<1 -2 3\n>2\n")
                        else:
                            with open(t["file"], "rb") as f, open(t["file"] + ".a", "rb") as g:
                                self.assertEqual((z.read(f"{label}/{n}.in"), z.read(f"{label}/{n}.ans")),
                                                 (f.read(), g.read()))
        self.assertEqual(len(names), sum(len(v) * (1 if k == "examples" else 2) for k, v in self.samples.items()))


class ExportedPrograms(Exported):
    """The validator and the checker of each exported batch problem, as the
    judge builds them (built by the check of the export) and runs them."""

    def setUp(self):
        self.assertEqual(Run.checked.returncode, 0, Run.checked.stdout)
        self.data = results(Run.export_work)
        self.scratch = tempfile.TemporaryDirectory(prefix="verify-export-programs-")
        self.addCleanup(self.scratch.cleanup)

    def program(self, ident, kind):
        name = {"val": "val_", "chk": "chk_"}[kind] + ident[-1]
        return os.path.join(Run.export_work, "icpc-bin", EXPORTED[ident], name)

    def run_program(self, argv, stdin_path):
        with open(stdin_path, "rb") as stdin:
            return subprocess.run(argv, stdin=stdin, capture_output=True, timeout=60)

    def test_validators_accept_the_tests_and_reject_a_changed_one(self):
        for ident in BATCH:
            tests = self.data[EXPORTED[ident]]["tests"]
            with self.subTest(problem=ident):
                for t in tests[:3]:
                    self.assertEqual(self.run_program([self.program(ident, "val")], t["file"]).returncode, 42)
                bad = os.path.join(self.scratch.name, ident + ".bad")
                with open(tests[0]["file"], "rb") as f, open(bad, "wb") as g:
                    g.write(f.read() + b"\n")      # a trailing empty line
                self.assertEqual(self.run_program([self.program(ident, "val")], bad).returncode, 43)

    def test_checkers_accept_the_answer_and_reject_a_wrong_output(self):
        for ident in BATCH:
            problem = self.data[EXPORTED[ident]]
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


# Errors of the reference checker that come from the machine, not from the
# export: without lualatex it cannot make the statement's PDF; its HTML
# conversion of a LaTeX statement needs plasTeX 3, which Debian does not ship.
def _environment_error(error, details):
    if error.startswith("Could not compile problem statement") and shutil.which("lualatex") is None:
        return "lualatex is not installed: the statement's PDF is not checked"
    if error.startswith("Could not convert problem statement to html") and (
            "No module named 'plasTeX'" in details or "unexpected keyword argument 'file'" in details):
        return "plasTeX 3 is not installed: the statement's HTML is not checked"
    return None


def reference_check(folder):
    """(errors that count, notes on errors left to the machine, the verdict
    lines, the summary line followed by every warning)."""
    done = subprocess.run([CONSUMER, "-l", "info", folder], stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                          text=True, timeout=3000)
    lines = done.stdout.splitlines()
    errors, notes = [], []
    for i, line in enumerate(lines):
        if line.startswith("ERROR"):
            error = line[len("ERROR"):].strip()
            note = _environment_error(error, "\n".join(lines[i + 1:i + 20]))
            (notes if note else errors).append(note or error)
    verdicts = [line.strip() for line in lines if re.match(r"^\s+(AC|PAC|WA|TLE|RTE) submission ", line)]
    summary = next((line for line in lines if " tested: " in line), done.stdout[-2000:])
    summary += "".join(f"\n  {line}" for line in lines if line.startswith("WARNING"))
    summary += "".join(f"\n  not an error of the export: {n}" for n in sorted(set(notes)))
    return errors, verdicts, summary


@unittest.skipUnless(os.access(CONSUMER, os.X_OK),
                     f"the format's reference checker is not installed at {CONSUMER} "
                     "(../shared/consumers/setup.sh build/consumers installs it)")
class ReferenceChecker(Exported):
    """The format's own checker on each export: 0 errors, and every submission
    the verdict of its folder."""

    def test_every_export_passes_the_reference_checker(self):
        self.assertEqual(Run.exported.returncode, 0, Run.exported.stdout)
        for ident, short in EXPORTED.items():
            folder = os.path.join(Run.out, short)
            errors, verdicts, summary = reference_check(folder)
            print(f"{short}: {summary}", flush=True)
            with self.subTest(problem=ident):
                self.assertEqual(errors, [], summary)
                submissions = [f for d in os.listdir(os.path.join(folder, "submissions"))
                               for f in os.listdir(os.path.join(folder, "submissions", d))]
                self.assertEqual(len(verdicts), len(submissions), "\n".join(verdicts))
                self.assertTrue(all(re.search(r" OK( with extra time)?: ", v) for v in verdicts),
                                "\n".join(verdicts))


def small_package(folder, *lines, statement_text=None):
    """A problem made of Problem B's programs and hand-written tests, with the statement given."""
    os.makedirs(os.path.join(folder, "tests"), exist_ok=True)
    for name in ("disjoint", "crossed", "equal", "reversed"):
        shutil.copy(os.path.join(ROOT, "problem_b", "tests", name + ".txt"), os.path.join(folder, "tests"))
    with open(os.path.join(folder, "statement.tex"), "w") as f:
        f.write(statement_text if statement_text is not None else B_STATEMENT)
    with open(os.path.join(folder, "package.txt"), "w") as f:
        f.write("validator val_b\nchecker chk_b\ntime-limit 1\nmemory-limit 256\nsolution sol_b main\n"
                "license public domain\n"
                + "".join(line + "\n" for line in lines))
    return os.path.join(folder, "package.txt")


B_STATEMENT = r"""\problemname{Merge}
Merge two sequences.
\begin{sampleinput}
2 2
1 2
3 4
\end{sampleinput}
\begin{sampleoutput}
4
1 2 3 4
\end{sampleoutput}
"""
SAMPLE_LINES = ("statement statement.tex", "test file tests/disjoint.txt sample")


class PerProblem(unittest.TestCase):
    """A checkout with a scored problem, a refused one and a pass-fail one:
    the refusal comes before any test runs, the others are exported."""

    @classmethod
    def setUpClass(cls):
        cls.tmp = tempfile.TemporaryDirectory(prefix="verify-export-per-problem-")
        base = cls.tmp.name
        cls.scored = small_package(os.path.join(base, "scored"), "name Scored", *SAMPLE_LINES,
                                   "group small 40", "test file tests/crossed.txt", "test file tests/equal.txt",
                                   "group large 60 min", "test file tests/reversed.txt")
        cls.plain = small_package(os.path.join(base, "plain"), "name Plain", *SAMPLE_LINES,
                                  "test file tests/crossed.txt")
        cls.refused = small_package(os.path.join(base, "refused"), "name Refused", "test file tests/crossed.txt")
        # The validator as a solution writes nothing: its role 'accepted' is contradicted.
        cls.contradicted = small_package(os.path.join(base, "contradicted"), "name Contradicted", *SAMPLE_LINES,
                                         "solution val_b accepted")
        cls.out = os.path.join(base, "out")
        cls.done = verify("--work", os.path.join(base, "work"), "--export", "icpc", cls.out,
                          "--package", cls.refused, "--package", cls.scored, "--package", cls.plain,
                          "--package", cls.contradicted)

    @classmethod
    def tearDownClass(cls):
        cls.tmp.cleanup()

    def test_refused_first_the_others_exported_and_the_exit_code_says_so(self):
        output = self.done.stdout
        self.assertEqual(self.done.returncode, 1, output)
        refusal = ("verify: Refused not exported: it names no statement (a 'statement FILE' line): "
                   "the format needs one")
        self.assertIn(refusal, output)
        # Named before the first test of any problem is made.
        self.assertLess(output.index(refusal), output.index("generating"))
        self.assertNotIn("Problem Refused", output)
        for short in ("scored", "plain"):
            self.assertIn(f"verify: exported {os.path.join(self.out, short)} ", output)
        self.assertIn("verify: Contradicted not exported: a judge would see the contradicted roles as failed "
                      "expectations", output)
        self.assertFalse(os.path.exists(os.path.join(self.out, "contradicted")))
        self.assertIn("verify: 2 problems exported, 2 not exported (named above)", output)

    def test_unknown_format(self):
        done = verify("--export", "zip", "out")
        self.assertEqual(done.returncode, 2)
        self.assertIn("--export: unknown format 'zip' (known: icpc, the legacy version of the ICPC problem "
                      "package format, also written icpc:legacy; icpc:2025-09", done.stdout)

    def test_scored_problem_in_groups_with_their_points(self):
        data = os.path.join(self.out, "scored", "data")
        with open(os.path.join(self.out, "scored", "problem.yaml")) as f:
            yaml_text = f.read()
        self.assertIn("type: scoring\n", yaml_text)
        self.assertIn("grading:\n  show_test_data_groups: true\n", yaml_text)
        self.assertEqual(sorted(os.listdir(os.path.join(data, "secret"))),
                         ["01-small", "02-large", "testdata.yaml"])
        self.assertEqual(sorted(os.listdir(os.path.join(data, "secret", "01-small"))),
                         ["02.ans", "02.in", "03.ans", "03.in", "testdata.yaml"])
        with open(os.path.join(data, "secret", "02-large", "testdata.yaml")) as f:
            self.assertEqual(f.read(), "on_reject: break\ngrader_flags: min\naccept_score: 60\nreject_score: 0\n"
                                       "range: 0 60\n")
        with open(os.path.join(data, "testdata.yaml")) as f:
            self.assertEqual(f.read(), "on_reject: continue\ngrader_flags: sum ignore_sample\nrange: 0 100\n")
        self.assertEqual(os.listdir(os.path.join(self.out, "scored", "submissions")), ["accepted"])

    def test_the_same_package_exports_the_same_bytes(self):
        again = os.path.join(self.tmp.name, "again")
        run = verify("--work", os.path.join(self.tmp.name, "work2"), "--export", "icpc", again,
                     "--package", self.scored)
        self.assertEqual(run.returncode, 0, run.stdout)
        with open(os.path.join(self.out, "scored.zip"), "rb") as a, open(os.path.join(again, "scored.zip"), "rb") as b:
            self.assertEqual(a.read(), b.read())

    @unittest.skipUnless(os.access(CONSUMER, os.X_OK), f"the format's reference checker is not installed at {CONSUMER}")
    def test_scored_export_passes_the_reference_checker(self):
        errors, verdicts, summary = reference_check(os.path.join(self.out, "scored"))
        print(f"scored: {summary}", flush=True)
        self.assertEqual(errors, [], summary)
        self.assertEqual(len(verdicts), 1, verdicts)
        self.assertRegex(verdicts[0], r"^AC submission sol_b.* OK")


class GroupsAndCheckerTests2025(unittest.TestCase):
    """Version 2025-09 says what the legacy version cannot: a solution's
    expectations per group (submissions.yaml), a group that counts only when
    the groups it depends on pass (require_pass), and the checker tests
    (data/valid_output, data/invalid_output). Read back, every role holds and
    the output validator judges each checker test as its line says."""

    @classmethod
    def setUpClass(cls):
        cls.tmp = tempfile.TemporaryDirectory(prefix="verify-export-2025-")
        base = cls.tmp.name
        folder = os.path.join(base, "layered")
        # Problem A's programs on its hand-written tests: sol_a_naive2 is right
        # when the key is one value long (group ones), wrong when it is two (twos).
        os.makedirs(os.path.join(folder, "tests"))
        os.makedirs(os.path.join(folder, "outputs"))
        for name in ("wrap", "single", "too-short", "key-of-two", "two-occurrences"):
            shutil.copy(os.path.join(ROOT, "problem_a", "tests", name + ".txt"), os.path.join(folder, "tests"))
        files = {"outputs/right.out": "1\n", "outputs/not-one.out": "2\n",   # wrap's occurrence is at 1 alone
                 "statement.tex": "\\problemname{Layered}\nFind the key.\n\\begin{sampleinput}\n3 1 1\n100\n"
                                  "50 11 0\n\\end{sampleinput}\n\\begin{sampleoutput}\n1\n\\end{sampleoutput}\n",
                 "package.txt": "name Layered\nstatement statement.tex\nlicense public domain\nvalidator val_a\n"
                                "checker chk_a\ntime-limit 1\nmemory-limit 256\nsolution sol_a_hash main\n"
                                "solution sol_a_naive2 wrong-answer ones=accepted twos=0\n"
                                "checker-test 1 outputs/right.out OK\nchecker-test 1 outputs/not-one.out WA\n"
                                "test file tests/wrap.txt sample\n"
                                "group ones 40\ntest file tests/single.txt\ntest file tests/too-short.txt\n"
                                "group twos 60 depends ones\ntest file tests/key-of-two.txt\n"
                                "test file tests/two-occurrences.txt\n"}
        for name, text in files.items():
            with open(os.path.join(folder, name), "w") as f:
                f.write(text)
        cls.out = os.path.join(base, "out")
        cls.exported = verify("--work", os.path.join(base, "work"), "--export", "icpc:2025-09", cls.out,
                              "--package", os.path.join(folder, "package.txt"))
        cls.problem = os.path.join(cls.out, "layered")
        cls.read_back = verify("--work", os.path.join(base, "back"), "--package", cls.problem)

    @classmethod
    def tearDownClass(cls):
        cls.tmp.cleanup()

    def text(self, *path):
        with open(os.path.join(self.problem, *path)) as f:
            return f.read()

    def test_the_export_says_it(self):
        self.assertEqual(self.exported.returncode, 0, self.exported.stdout)
        rules = self.text("submissions", "submissions.yaml")
        self.assertIn("wrong_answer/sol_a_naive2.cpp:\n  secret/01-ones:\n    permitted: [AC]\n"
                      "  secret/02-twos:\n    score: 0\n", rules)
        self.assertIn("require_pass: [secret/01-ones]\n", self.text("data", "secret", "02-twos", "test_group.yaml"))
        self.assertEqual(self.text("data", "valid_output", "01.out"), "1\n")
        self.assertEqual(self.text("data", "invalid_output", "02.out"), "2\n")
        for kind, name in (("valid_output", "01"), ("invalid_output", "02")):
            self.assertEqual(self.text("data", kind, name + ".in"), self.text("data", "sample", "01.in"))
            self.assertEqual(self.text("data", kind, name + ".ans"), self.text("data", "sample", "01.ans"))

    def test_read_back_every_role_holds(self):
        self.assertEqual(self.read_back.returncode, 0, self.read_back.stdout)
        self.assertIn("verify: every role holds", self.read_back.stdout)


class Refusals(unittest.TestCase):
    """What the format cannot carry is refused from the package and CMake's
    description of the project alone, with the reason."""

    def setUp(self):
        tmp = tempfile.TemporaryDirectory(prefix="verify-refusals-")
        self.addCleanup(tmp.cleanup)
        self.dir = tmp.name
        self.write("statement.tex", "\\problemname{Title}\n")
        self.write("checker.cpp", '#include "vardex.h"\n#include "common.h"\nint main() { quitf(_ok, ""); }\n')
        self.write("common.h", "#pragma once\n")
        for name in ("validator.cpp", "solution.cpp"):
            self.write(name, '#include <cstdio>\nint main() {}\n')

    def write(self, name, text):
        with open(os.path.join(self.dir, name), "w") as f:
            f.write(text)
        return os.path.join(self.dir, name)

    def target(self, name, *sources, defines=()):
        return project.Target(name, "EXECUTABLE", self.dir, tuple(os.path.join(self.dir, s) for s in sources), "",
                              defines)

    def package(self, **fields):
        values = dict(path=os.path.join(self.dir, "package.txt"), ident="p", name="P", validator="val",
                      checker="chk", statement=os.path.join(self.dir, "statement.tex"),
                      solutions=[Solution("sol", "main", 5)])
        values.update(fields)
        return Package(**values)

    def targets(self, **replaced):
        found = {"val": self.target("val", "validator.cpp"), "chk": self.target("chk", "checker.cpp"),
                 "sol": self.target("sol", "solution.cpp")}
        found.update(replaced)
        return found

    def test_a_plain_problem_is_planned_with_its_files(self):
        plan = export.plan(self.package(), self.targets())
        self.assertEqual((plan.short_name, plan.title), ("p", "Title"))
        self.assertEqual([os.path.basename(f) for f in plan.judge.files], ["checker.cpp", "common.h"])
        self.assertTrue(plan.judge.uses_vardex)
        self.assertFalse(plan.validator.uses_vardex)

    def test_reasons(self):
        points = self.write("points.cpp", '#include "vardex.h"\nint main() { quitp(1.0); }\n')
        self.write("up.cpp", '#include "../up.h"\nint main() {}\n')
        self.write("script.py", "print(1)\n")
        untitled = self.write("untitled.tex", "No title.\n")
        cases = [
            ({"statement": ""}, {}, "it names no statement (a 'statement FILE' line): the format needs one"),
            ({"statement": untitled}, {}, f"{untitled} has no title (\\problemname{{...}}, or '# Title' in "
             "Markdown), the problem's title"),
            ({"statement": self.write("statement.md", "# Title\n")}, {},
             "its statement statement.md is not LaTeX (.tex), the only form the legacy version takes (version "
             "2025-09 takes Markdown: --export icpc:2025-09)"),
            ({"name": "+"}, {}, "its name '+' gives no short name ([a-z0-9]+): add a 'short-name' line"),
            ({"checker_args": ["--error", "1e-6"]}, {},
             "the checker is given arguments (--error 1e-6), which the judge's call of an output validator "
             "does not pass"),
            ({"interactor": "inter"}, {},
             "the checker chk judges what the interactor inter writes, and in this format the interactor "
             "alone judges a run"),
            ({}, {"chk": self.target("chk", "points.cpp")},
             "the checker chk can end with points (points.cpp calls quitp or _pc): the legacy version scores "
             "a test by points only with a score from every accepted run, which a verdict without points "
             "does not write"),
            ({}, {"sol": None}, "the solution sol is not a program the CMake project builds"),
            ({}, {"sol": self.target("sol", "solution.cpp", defines=("MODE=2",))},
             "the solution sol is compiled with the definitions MODE=2, which a judge's build from the sources "
             "alone does not have"),
            ({}, {"val": self.target("val", "up.cpp")},
             f"{os.path.join(self.dir, 'up.cpp')} includes \"../up.h\", which is not a file beside it (a flat "
             "folder keeps no paths)"),
            ({}, {"sol": self.target("sol", "script.py")},
             "the solution sol is built from script.py, which is not C++ (.cpp, .cc, .cxx)"),
            ({"groups": [Group("small", 40, "all", 7)],
              "plan": [PlanLine(8, "file tests/one.txt", file="one.txt", sample=True, group="small")]}, {},
             "the sample test 'file tests/one.txt' (package line 8) is in the group small, worth 40 points: the "
             "format scores the secret tests alone, and a sample is written once, to data/sample (put the "
             "samples in a group of 0 points, or before the first group)"),
        ]
        for fields, targets, reason in cases:
            with self.subTest(reason):
                with self.assertRaises(export.Refusal) as caught:
                    export.plan(self.package(**fields), {k: v for k, v in self.targets(**targets).items() if v})
                self.assertEqual(str(caught.exception), reason)


class SubmissionFolders(unittest.TestCase):
    """The folder of a scored problem's solution, from its results: every
    point accepted, some partially_accepted, none the folder of its worst
    verdict in data/secret (the samples, written to data/sample alone, never
    make a run accepted)."""

    def test_folders_by_points(self):
        pkg = Package(path="p/package.txt", ident="p", name="P",
                      groups=[Group("samples", 0, "all", 3), Group("small", 40, "all", 5),
                              Group("large", 60, "min", 8)])
        layout = [("samples", True), ("samples", True), ("small", False), ("large", False), ("large", False)]
        tests = [Test(n, PlanLine(n, f"file t{n}", sample=sample, group=group), f"t{n}")
                 for n, (group, sample) in enumerate(layout, 1)]
        cases = [
            # (verdicts of the five tests, folder)
            (["OK", "OK", "OK", "OK", "OK"], "accepted"),
            (["WA", "OK", "OK", "OK", "OK"], "accepted"),              # a sample earns and costs nothing
            (["OK", "OK", "OK", "WA", "OK"], "partially_accepted"),
            (["OK", "OK", "WA", "TL", "OK"], "time_limit_exceeded"),   # no point: the worst group verdict
            (["OK", "OK", "RE", "WA", "OK"], "run_time_error"),   # the judge stops a group at its first failure
            (["OK", "OK", "PE", "WA", "OK"], "wrong_answer"),
        ]
        for verdicts, folder in cases:
            with self.subTest(verdicts=verdicts):
                report = SolutionReport(Solution("s", "rejected", 9),
                                        {n: Outcome(v, 0.1, 1) for n, v in enumerate(verdicts, 1)})
                self.assertEqual(export.submission_folder(pkg, tests, report), folder)


class SamplesInAGroup(unittest.TestCase):
    """A scored problem whose samples form a group of 0 points: each sample is
    written once, to data/sample, and the reference checker finds no test
    twice."""

    def test_a_sample_is_written_once(self):
        with tempfile.TemporaryDirectory(prefix="verify-export-samples-") as base:
            package = small_package(os.path.join(base, "grouped"), "name Grouped", "statement statement.tex",
                                    "group samples 0", "test file tests/disjoint.txt sample",
                                    "test file tests/equal.txt", "group rest 100", "test file tests/crossed.txt",
                                    "test file tests/reversed.txt")
            out = os.path.join(base, "out")
            done = verify("--work", os.path.join(base, "work"), "--export", "icpc", out, "--package", package)
            self.assertEqual(done.returncode, 0, done.stdout)
            data = os.path.join(out, "grouped", "data")
            found = sorted(os.path.relpath(os.path.join(d, f), data) for d, _, files in os.walk(data)
                           for f in files if f.endswith(".in"))
            self.assertEqual(found, ["sample/01.in", "secret/01-samples/02.in", "secret/02-rest/03.in",
                                     "secret/02-rest/04.in"])
            if os.access(CONSUMER, os.X_OK):
                errors, verdicts, summary = reference_check(os.path.join(out, "grouped"))
                print(f"grouped: {summary}", flush=True)
                self.assertEqual(errors, [], summary)
                self.assertNotIn("Identical input files", summary)
                self.assertEqual(len(verdicts), 1, verdicts)


class StatementCheck(unittest.TestCase):
    """The statement is checked by every run: a fault names what differs."""

    def test_samples_shown_must_be_the_sample_tests(self):
        batch = [("test 1", {"sampleinput": b"2 2\n1 2\n3 4\n", "sampleoutput": b"4\n1 2 3 4 \n"})]
        cases = [
            ("exact, blanks at line ends aside", B_STATEMENT, batch, []),
            ("another output", B_STATEMENT.replace("1 2 3 4\n\\end", "1 3 2 4\n\\end"), batch,
             ["x.tex:10: sample 1 differs from test 1: output line 2 is '1 3 2 4' here, '1 2 3 4' in the test"]),
            ("a sample missing", B_STATEMENT, batch * 2,
             ["x.tex: the statement shows 1 sample (2 of sampleinput, sampleoutput), the package marks 2 tests "
              "as sample"]),
            ("an interaction in a batch problem", B_STATEMENT + "\\begin{sampleinteraction}\n<1\n"
             "\\end{sampleinteraction}\n", batch,
             ["x.tex:12: sampleinteraction in the statement of a batch problem (shows: sampleinput, sampleoutput)"]),
            ("output before input", B_STATEMENT.replace("sampleinput", "tmp").replace("sampleoutput", "sampleinput")
             .replace("tmp", "sampleoutput"), batch,
             ["x.tex:3: sampleoutput where sample 1 (test 1) needs sampleinput",
              "x.tex:8: sampleinput where sample 1 (test 1) needs sampleoutput"]),
        ]
        for label, text, samples, faults in cases:
            with self.subTest(label):
                self.assertEqual(statement.check_samples("x.tex", text, samples, False), faults)

    def test_export_drops_the_sample_blocks_and_keeps_the_rest(self):
        self.assertEqual(statement.without_samples(B_STATEMENT), "\\problemname{Merge}\nMerge two sequences.\n")
        self.assertEqual(statement.title(B_STATEMENT), "Merge")

    def test_the_exchange_is_recorded_in_the_order_it_happened(self):
        # The relay to the solution slow after passing a line on (a busy
        # machine) must still record the line before the reply it brings.
        # Through vrun without its box: the interpreter of this test may lie
        # outside what a box shows.
        interactor = [sys.executable, "-c", "print(3); print('1 -2 3', flush=True); input()"]
        solution = [sys.executable, "-c", "input(); a = input().split(); print(sum(map(int, a)), flush=True)"]
        boxed = statement._boxed

        def slow_after_writing(argv, shown):
            proc, to_it, from_it = boxed(argv, shown)
            if argv != solution:
                return proc, to_it, from_it
            write = to_it.write

            def slow_write(data):
                written = write(data)
                to_it.flush()
                time.sleep(0.3)
                return written
            to_it.write = slow_write
            return proc, to_it, from_it

        runner.use(RUNNER)
        runner.use_box(False)
        try:
            with unittest.mock.patch.object(statement, "_boxed", slow_after_writing):
                self.assertEqual(statement.interaction(solution, interactor, []), b"<3\n<1 -2 3\n>2\n")
        finally:
            runner.use_box(True)

    def test_a_run_reports_a_wrong_sample_and_a_missing_statement(self):
        with tempfile.TemporaryDirectory(prefix="verify-statement-") as base:
            wrong = small_package(os.path.join(base, "wrong"), "name Wrong", *SAMPLE_LINES,
                                  statement_text=B_STATEMENT.replace("3 4\n\\end", "4 3\n\\end"))
            missing = small_package(os.path.join(base, "missing"), "name Missing", "statement nowhere.tex",
                                    "test file tests/crossed.txt")
            run = verify("--work", os.path.join(base, "work"), "--package", wrong, "--package", missing)
            self.assertEqual(run.returncode, 2, run.stdout)
            self.assertIn(f"{os.path.join(base, 'wrong', 'statement.tex')}:6: sample 1 differs from test 1 "
                          "(package line 9): input line 3 is '4 3' here, '3 4' in the test", run.stdout)
            self.assertIn(f"{missing}:8: statement nowhere.tex not found", run.stdout)

    def test_two_problems_with_one_short_name(self):
        with tempfile.TemporaryDirectory(prefix="verify-short-names-") as base:
            first = small_package(os.path.join(base, "one"), "name B-1", "test file tests/crossed.txt")
            second = small_package(os.path.join(base, "two"), "name b 1", "test file tests/crossed.txt")
            run = verify("--work", os.path.join(base, "work"), "--package", first, "--package", second)
            self.assertEqual(run.returncode, 2, run.stdout)
            self.assertIn(f"verify: {second}: short name 'b1' is also the short name of B-1 ({first}); give one "
                          "of them another 'short-name'", run.stdout)


if __name__ == "__main__":
    unittest.main(verbosity=2)
