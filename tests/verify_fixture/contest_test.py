"""./verify on a small contest made of Problem B's programs: a LaTeX problem
and a Markdown one. Their statements rendered to PDF and HTML with the
samples, the problem set and the samples zip, the contest package in
version 2025-09 (valid against the Contest Package Format's schemas, read
back by ./verify --package), the same bytes from a second render, a render
kept while nothing changed and made again when its file is gone, faults
naming the setter's line, and a run without the renderers."""

import json
import os
import re
import shutil
import subprocess
import sys
import tempfile
import unittest
import zipfile

ROOT = os.environ.get("VERIFY_ROOT", os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__)))))
BIN = os.environ.get("VERIFY_BIN", os.path.join(ROOT, "build", "bin"))
RUNNER = os.environ.get("VERIFY_RUNNER", os.path.join(BIN, "vrun"))
sys.path.insert(0, os.path.join(ROOT, "tests", "pkgverify"))
from contest_test import have_schema_validator, schema_errors  # noqa: E402

TEX = shutil.which("lualatex") is not None
PANDOC = shutil.which("pandoc") is not None
PDFTOTEXT = shutil.which("pdftotext") is not None

TEX_STATEMENT = r"""\problemname{Merge}
Merge two sequences $A$ and $B$ into a shortest one holding both, $n + m - L$ long.
\begin{Input}
Two lines of lengths, then the values.
\end{Input}
\begin{Output}
The length, then the values.
\end{Output}
\nextsample
Between the samples.
"""

MD_STATEMENT = """# Markdown Merge

Merge two sequences $A$ and $B$: the result has $n + m - L$ values.

## Input

Two lengths, then the values.

```sampleinput
2 2
1 2
3 4
```
```sampleoutput
4
1 2 3 4
```

## Output

The length, then the values.
"""


def verify(*args, env=None):
    return subprocess.run([sys.executable, os.path.join(ROOT, "verify"), "--no-build", "--runner", RUNNER,
                           "--bin", BIN, *args], stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True,
                          timeout=900, env=env)


def problem(folder, name, statement_name, text, *lines):
    """A problem of Problem B's programs with its statement."""
    os.makedirs(os.path.join(folder, "tests"), exist_ok=True)
    for test in ("disjoint", "crossed", "equal"):
        shutil.copy(os.path.join(ROOT, "problem_b", "tests", test + ".txt"), os.path.join(folder, "tests"))
    with open(os.path.join(folder, statement_name), "w") as f:
        f.write(text)
    with open(os.path.join(folder, "package.txt"), "w") as f:
        f.write(f"name {name}\nstatement {statement_name}\nlicense public domain\nvalidator val_b\nchecker chk_b\n"
                "time-limit 1\nmemory-limit 256\nsolution sol_b main\n"
                "test file tests/disjoint.txt sample\n" + "".join(line + "\n" for line in lines))
    return os.path.join(folder, "package.txt")


def contest(base, tex=TEX_STATEMENT, md=MD_STATEMENT):
    problem(os.path.join(base, "merge"), "Merge", "statement.tex", tex, "test file tests/crossed.txt sample",
            "test file tests/equal.txt")
    problem(os.path.join(base, "mdmerge"), "MdMerge", "statement.md", md, "test file tests/crossed.txt")
    with open(os.path.join(base, "contest.txt"), "w") as f:
        f.write("name The Merge Cup\nstart-time 2027-03-06T10:00:00+00:00\nproblem A merge d55e00 red\n"
                "problem B mdmerge\n")
    return os.path.join(base, "contest.txt")


def pdf_text(path):
    return subprocess.run(["pdftotext", "-layout", path, "-"], capture_output=True, text=True, timeout=60).stdout


@unittest.skipUnless(TEX and PANDOC, "lualatex or pandoc is not installed")
class Published(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.tmp = tempfile.TemporaryDirectory(prefix="verify-contest-")
        base = cls.tmp.name
        cls.contest = contest(os.path.join(base, "cup"))
        cls.work = os.path.join(base, "work")
        cls.out = os.path.join(base, "out")
        cls.done = verify("--contest", cls.contest, "--work", cls.work, "--export", "contest:2025-09", cls.out)

    @classmethod
    def tearDownClass(cls):
        cls.tmp.cleanup()

    def setUp(self):
        self.assertEqual(self.done.returncode, 0, self.done.stdout)

    def statement(self, ident, kind):
        return os.path.join(self.work, "tests", ident, "statement", f"statement.{kind}")

    def test_each_statement_as_pdf_and_html_with_its_samples(self):
        for ident, title in (("merge", "Merge"), ("mdmerge", "Markdown Merge")):
            with self.subTest(ident):
                with open(self.statement(ident, "html"), encoding="utf-8") as f:
                    page = f.read()
                self.assertIn(f"<h1>{title}</h1>", page)
                self.assertIn("<math", page)                     # formulas a browser shows without a script
                self.assertNotIn("<script", page)
                self.assertNotIn("src=\"http", page)
                self.assertIn("<tr><td><pre>2 2\n1 2\n3 4\n</pre></td><td><pre>4\n1 2 3 4 \n</pre></td></tr>", page)
                if PDFTOTEXT:
                    text = pdf_text(self.statement(ident, "pdf"))
                    self.assertIn(title, text)
                    self.assertIn("Sample input 1", text)
        with open(self.statement("merge", "html"), encoding="utf-8") as f:
            page = f.read()
        # \nextsample put the first sample before the text that follows it, the rest at the end.
        self.assertLess(page.index("Sample input 1"), page.index("Between the samples"))
        self.assertLess(page.index("Between the samples"), page.index("Sample input 2"))

    def test_the_report_shows_the_first_page_and_links_the_files(self):
        with open(os.path.join(self.work, "verify-report.html"), encoding="utf-8") as f:
            report = f.read()
        self.assertIn('href="tests/merge/statement/statement.pdf"', report)
        self.assertIn('href="contest/problemset.pdf"', report)
        if shutil.which("pdftoppm"):
            self.assertIn('src="data:image/png;base64,', report)

    @unittest.skipUnless(PDFTOTEXT, "pdftotext (poppler-utils) is not installed")
    def test_problem_set_one_section_per_problem_with_its_samples(self):
        text = pdf_text(os.path.join(self.out, "problemset.pdf"))
        self.assertIn("The Merge Cup", text.split("\f")[0])
        self.assertIn("6 March 2027", text.split("\f")[0])
        pages = text.split("\f")[1:]
        starts = [next(i for i, p in enumerate(pages) if heading in p)
                  for heading in ("Problem A: Merge", "Problem B: Markdown Merge")]
        self.assertLess(starts[0], starts[1])
        first = "".join(pages[starts[0]:starts[1]])
        second = "".join(pages[starts[1]:])
        self.assertEqual(len(re.findall(r"Sample input \d", first)), 2)
        self.assertEqual(len(re.findall(r"Sample input \d", second)), 1)
        self.assertIn("Time limit: 1 second", first)

    def test_samples_zip_holds_every_sample(self):
        with zipfile.ZipFile(os.path.join(self.out, "samples.zip")) as z:
            entries = {name: z.read(name) for name in z.namelist()}
        with open(os.path.join(ROOT, "problem_b", "tests", "crossed.txt"), "rb") as f:
            crossed = f.read()
        self.assertEqual(sorted(entries), ["A/1.ans", "A/1.in", "A/2.ans", "A/2.in", "B/1.ans", "B/1.in"])
        self.assertEqual(entries["A/2.in"], crossed)
        self.assertEqual(entries["B/1.ans"], b"4\n1 2 3 4 \n")      # sol_b's answer, blank and all

    @unittest.skipUnless(have_schema_validator(), "python3-jsonschema, python3-yaml or the shared schemas are missing")
    def test_contest_files_valid_against_the_schemas(self):
        import yaml
        with open(os.path.join(self.out, "contest.yaml")) as f:
            data = yaml.safe_load(f)
        self.assertEqual(schema_errors(data, "contest.json"), [])
        self.assertEqual((data["id"], data["start_time"]), ("the-merge-cup", "2027-03-06T10:00:00+00:00"))
        with open(os.path.join(self.out, "problems.yaml")) as f:
            problems = yaml.safe_load(f)
        self.assertEqual(schema_errors(problems, "problems.json"), [])
        self.assertEqual([(p["id"], p["label"], p.get("rgb")) for p in problems],
                         [("merge", "A", "#d55e00"), ("mdmerge", "B", None)])
        for p in problems:
            self.assertTrue(os.path.isfile(os.path.join(self.out, p["id"], "problem.yaml")))
            self.assertTrue(os.path.isfile(os.path.join(self.out, "problems", p["id"], p["id"] + ".pdf")))

    def test_the_2025_export_reads_back(self):
        with open(os.path.join(self.out, "mdmerge", "problem.yaml")) as f:
            yaml_text = f.read()
        self.assertIn("problem_format_version: 2025-09\n", yaml_text)
        self.assertIn("type: pass-fail\n", yaml_text)
        self.assertNotIn("validation", yaml_text)
        with open(os.path.join(self.out, "mdmerge", "statement", "problem.en.md")) as f:
            statement = f.read()
        self.assertFalse(statement.startswith("#"))            # the format shows the name from problem.yaml
        self.assertNotIn("sampleinput", statement)
        again = verify("--work", os.path.join(self.tmp.name, "again"), "--package", os.path.join(self.out, "merge"),
                       "--package", os.path.join(self.out, "mdmerge.zip"))
        self.assertEqual(again.returncode, 0, again.stdout)
        self.assertIn("verify: every role holds", again.stdout)

    def test_the_same_sources_render_the_same_bytes(self):
        work = os.path.join(self.tmp.name, "second")
        second = verify("--contest", self.contest, "--work", work)
        self.assertEqual(second.returncode, 0, second.stdout)
        for first, other in ((self.statement("merge", "pdf"), os.path.join(work, "tests", "merge", "statement",
                                                                             "statement.pdf")),
                             (os.path.join(self.work, "contest", "problemset.pdf"),
                              os.path.join(work, "contest", "problemset.pdf"))):
            with open(first, "rb") as a, open(other, "rb") as b:
                self.assertEqual(a.read(), b.read(), other)

    def test_a_problem_named_by_its_label(self):
        work = os.path.join(self.tmp.name, "by-label")
        run = verify("--contest", self.contest, "--work", work, "b")
        self.assertEqual(run.returncode, 0, run.stdout)
        self.assertIn("Problem MdMerge (mdmerge)", run.stdout)
        self.assertNotIn("Problem Merge (merge)", run.stdout)
        # One problem is not the contest: no problem set.
        self.assertFalse(os.path.exists(os.path.join(work, "contest", "problemset.pdf")))

    def test_a_render_is_kept_and_made_again_when_its_file_is_gone(self):
        work = os.path.join(self.tmp.name, "kept")
        self.assertEqual(verify("--contest", self.contest, "--work", work).returncode, 0)
        pdf = os.path.join(work, "tests", "merge", "statement", "statement.pdf")
        before = os.stat(pdf)
        self.assertEqual(verify("--contest", self.contest, "--work", work).returncode, 0)
        after = os.stat(pdf)
        self.assertEqual((before.st_ino, before.st_mtime_ns), (after.st_ino, after.st_mtime_ns))
        os.remove(pdf)
        self.assertEqual(verify("--contest", self.contest, "--work", work).returncode, 0)
        self.assertTrue(os.path.isfile(pdf))


@unittest.skipUnless(TEX and PANDOC, "lualatex or pandoc is not installed")
class Faults(unittest.TestCase):
    """A statement that does not render, or shows samples that are not the
    tests, is a fault naming the line of the setter's file."""

    def test_faults_name_the_setters_line(self):
        with tempfile.TemporaryDirectory(prefix="verify-contest-faults-") as base:
            tex = TEX_STATEMENT.replace("Between the samples.", "Between \\nosuchcommand the samples.")
            md = MD_STATEMENT.replace("1 2 3 4\n```", "1 3 2 4\n```")
            path = contest(base, tex=tex, md=md)
            run = verify("--contest", path, "--work", os.path.join(base, "work"))
            self.assertEqual(run.returncode, 2, run.stdout)
            self.assertIn(f"{os.path.join(base, 'merge', 'statement.tex')}:10: Undefined control sequence.",
                          run.stdout)
            self.assertIn(f"{os.path.join(base, 'mdmerge', 'statement.md')}:16: sample 1 differs from test 1 "
                          "(package line 9): output line 2 is '1 3 2 4' here, '1 2 3 4' in the test", run.stdout)


@unittest.skipUnless(TEX and PANDOC, "lualatex or pandoc is not installed")
class OutsideFiles(unittest.TestCase):
    """A statement is data from outside: what it inputs from outside its
    folder (an absolute path, '..') never reaches the PDF or the HTML."""

    def test_a_statement_reads_no_file_outside_its_folder(self):
        sys.path.insert(0, os.path.join(ROOT, "tools"))
        from pkgverify.formats.native import render
        from pkgverify.reporting import Silent
        with tempfile.TemporaryDirectory(prefix="verify-contest-outside-") as base:
            secret = os.path.join(base, "secret.tex")
            with open(secret, "w") as f:
                f.write("TOPSECRET\n")
            folder = os.path.join(base, "problem")
            os.makedirs(folder)
            for inputs in (secret[:-len(".tex")], "../secret"):
                with self.subTest(inputs):
                    text = f"\\problemname{{Outside}}\nRead: \\input{{{inputs}}}\n"
                    page = render.Page(os.path.join(folder, "statement.tex"), text, "Outside")
                    with self.assertRaises(render.RenderError):
                        render.pdf([page], os.path.join(base, "out.pdf"), Silent())
                    render.html_page([page], os.path.join(base, "out.html"))
                    with open(os.path.join(base, "out.html")) as f:
                        self.assertNotIn("TOPSECRET", f.read())


class WithoutRenderers(unittest.TestCase):
    def test_one_line_says_what_was_not_rendered_and_the_rest_runs(self):
        with tempfile.TemporaryDirectory(prefix="verify-contest-bare-") as base:
            path = contest(base)
            # A PATH of no program: lualatex, pandoc and pdftoppm are not found.
            empty = os.path.join(base, "no-programs")
            os.makedirs(empty)
            env = dict(os.environ, PATH=empty)
            run = verify("--contest", path, "--work", os.path.join(base, "work"), env=env)
            self.assertEqual(run.returncode, 0, run.stdout)
            self.assertEqual(run.stdout.count("statements and problem sets as PDF not rendered: lualatex is not installed"), 1,
                             run.stdout)
            self.assertEqual(run.stdout.count("statements and problem sets as HTML not rendered: pandoc is not installed"), 1,
                             run.stdout)
            self.assertIn("verify: every role holds", run.stdout)
            with open(os.path.join(base, "work", "verify-results.json")) as f:
                entries = json.load(f)["problems"]
            self.assertEqual([e.get("statement") for e in entries], [None, None])
            with zipfile.ZipFile(os.path.join(base, "work", "contest", "samples.zip")) as z:
                self.assertEqual(len(z.namelist()), 6)


if __name__ == "__main__":
    unittest.main(verbosity=2)
