"""formats/contest/ and the contest's side of formats/native/render.py,
without programs: the contest file's rules and errors, where a statement's
samples are placed (every line of the setter's file keeping its number), the
files of the Contest Package Format against the format's JSON schemas, the
export formats and the 2025-09 submission folders."""

import json
import os
import sys
import tempfile
import unittest

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
sys.path.insert(0, os.path.join(ROOT, "tools"))
from pkgverify.errors import PackageError  # noqa: E402
from pkgverify.formats.contest import contest_file, package  # noqa: E402
from pkgverify.formats.icpc import export  # noqa: E402
from pkgverify.formats.native import render  # noqa: E402
from pkgverify.model.problem import Group, Package, Solution  # noqa: E402
from pkgverify.model.results import Outcome, ProblemReport, SolutionReport  # noqa: E402



def shared_schemas(start):
    """The Contest Package Format's JSON schemas in shared/formats/ beside the
    checkout or beside a folder above it (a worktree's checkout is deeper)."""
    folder = os.path.abspath(start)
    while True:
        candidate = os.path.join(os.path.dirname(folder), "shared", "formats", "contest-package", "json-schema")
        if os.path.isdir(candidate) or os.path.dirname(folder) == folder:
            return candidate
        folder = os.path.dirname(folder)


SCHEMAS = os.environ.get("VERIFY_SCHEMAS") or shared_schemas(ROOT)


def schema_errors(instance, schema_name):
    """The messages of the shared JSON schema's validator on an instance
    (python3-jsonschema; the test is skipped without it)."""
    import jsonschema
    import referencing
    resources = []
    for name in os.listdir(SCHEMAS):
        with open(os.path.join(SCHEMAS, name)) as f:
            schema = json.load(f)
        resource = referencing.Resource.from_contents(schema)
        resources += [(name, resource), (schema["$id"], resource)]
    registry = referencing.Registry().with_resources(resources)
    validator = jsonschema.Draft202012Validator(registry.contents(schema_name), registry=registry)
    return sorted(e.message for e in validator.iter_errors(instance))


def have_schema_validator():
    try:
        import jsonschema  # noqa: F401
        import referencing  # noqa: F401
        import yaml  # noqa: F401
    except ImportError:
        return False
    return os.path.isdir(SCHEMAS)


class ContestFile(unittest.TestCase):
    def setUp(self):
        tmp = tempfile.TemporaryDirectory(prefix="verify-contest-file-")
        self.addCleanup(tmp.cleanup)
        self.dir = tmp.name
        for name in ("p1", "p2"):
            os.makedirs(os.path.join(self.dir, name))

    def parse(self, text):
        path = os.path.join(self.dir, "contest.txt")
        with open(path, "w") as f:
            f.write(text)
        return contest_file.parse(path)

    def test_a_contest_is_read_whole(self):
        contest, errors = self.parse("name  The Cup   # a comment\nstart-time 2027-03-06T10:00:00Z\n"
                                     "duration 4:30:00\npenalty-time 15\n"
                                     "problem A p1 0072B2 blue\nproblem B p2\n")
        self.assertEqual(errors, [])
        self.assertEqual((contest.name, contest.ident, contest.start_time, contest.duration,
                          contest.penalty_minutes), ("The Cup", "the-cup", "2027-03-06T10:00:00+00:00", "4:30:00", 15))
        self.assertEqual([(p.label, os.path.basename(p.folder), p.rgb, p.colour) for p in contest.problems],
                         [("A", "p1", "#0072b2", "blue"), ("B", "p2", "", "")])
        self.assertEqual(contest.date(), "6 March 2027")

    def test_every_error_is_named_with_its_line(self):
        path = os.path.join(self.dir, "contest.txt")
        cases = [
            ("problem A p1\n", [f"{path}: no 'name' line: the contest needs a name"]),
            ("name X\n", [f"{path}: no 'problem' line: a contest has at least one problem"]),
            ("name X\nname Y\nproblem A p1\n", [f"{path}:2: 'name' is given twice (first on line 1)"]),
            ("name X\nproblm A p1\n", [f"{path}:2: unknown key 'problm' (known: name, id, start-time, duration, "
                                       "penalty-time, problem)", f"{path}: no 'problem' line: a contest has at "
                                       "least one problem"]),
            ("name X\nproblem A p1\nproblem A p2\n",
             [f"{path}:3: label A is also the label of the problem on line 2"]),
            ("name X\nproblem A p1\nproblem B p1\n", [f"{path}:3: 'p1' is also problem A (line 2)"]),
            ("name X\nproblem A ../p1\n", [f"{path}:2: '../p1' leads out of the contest's folder (by '..')"]),
            ("name X\nproblem A nowhere\n", [f"{path}:2: 'nowhere' is not a folder"]),
            ("name X\nproblem A p1 blue\n",
             [f"{path}:2: colour 'blue' is not RRGGBB or RGB in hexadecimal (written without '#')"]),
            ("name X\nduration 5h\nproblem A p1\n", [f"{path}:2: duration '5h' is not h:mm:ss (such as 5:00:00)"]),
            ("name X\nstart-time 2027-03-06 10:00\nproblem A p1\n",
             [f"{path}:2: start-time '2027-03-06 10:00' has no offset from UTC (add +00:00, or Z)"]),
            ("name X\nid The Cup\nproblem A p1\n",
             [f"{path}:2: id 'The Cup' is not an identifier: lower-case letters, digits, '_', '-' and '.', at "
              "most 36 characters"]),
        ]
        for text, errors in cases:
            with self.subTest(text):
                self.assertEqual(self.parse(text)[1], errors)

    def test_found_at_the_root_or_where_given(self):
        self.assertIsNone(contest_file.find(None, os.path.join(self.dir, "p1")))
        self.parse("name X\nproblem A p1\n")
        self.assertEqual(contest_file.find(self.dir, "/"), os.path.join(self.dir, "contest.txt"))
        with self.assertRaises(PackageError) as caught:
            contest_file.find(os.path.join(self.dir, "p1"), "/")
        self.assertIn("a folder without contest.txt", str(caught.exception))

    def test_the_repository_contest_holds_its_problems(self):
        contest = contest_file.load(os.path.join(ROOT, "contest.txt"))
        self.assertEqual([(p.label, os.path.basename(p.folder)) for p in contest.problems],
                         [("A", "problem_a"), ("B", "problem_b"), ("C", "problem_c"), ("D", "examples")])


class SamplePlaces(unittest.TestCase):
    """The samples of a statement are typeset from the tests where it shows
    them, at \\nextsample, at \\remainingsamples, or at its end; each line of
    the setter's text keeps its number, so an error names the right line."""

    def page(self, text, samples=2, source="s.tex"):
        return render.Page(source, text, "T", samples=[render.Sample(n, b"1\n", b"2\n") for n in range(1, samples + 1)])

    def mark(self, index):
        return f"<{index}>"

    def test_places(self):
        blocks = "\\begin{sampleinput}\n1\n\\end{sampleinput}\n\\begin{sampleoutput}\n2\n\\end{sampleoutput}\n"
        cases = [
            ("at the end", "text\n", 2, ("text\n", [0, 1])),
            ("where shown", "a\n" + blocks + "b\n" + blocks + "c\n", 2, ("a\n<0>\n\n\n\n\n\nb\n<1>\n\n\n\n\n\nc\n", [])),
            ("next, then the rest", "a\n\\nextsample\nb\n", 2, ("a\n<0>\nb\n", [1])),
            ("the rest where asked", "\\nextsample\n\\remainingsamples\nz\n", 3, ("<0>\n<1><2>\nz\n", [])),
            ("more asked than there are", "\\nextsample \\nextsample\n", 1, ("<0> \n", [])),
        ]
        for label, text, count, expected in cases:
            with self.subTest(label):
                placed = render._placed(self.page(text, count), self.mark)
                self.assertEqual(placed, expected)
                self.assertEqual(placed[0].count("\n"), text.count("\n"))

    def test_markdown_blocks_and_title(self):
        text = "# Title\n\nBody.\n\n```sampleinput\n1\n```\n```sampleoutput\n2\n```\n{{remainingsamples}}\n"
        placed, rest = render._placed(self.page(text, 2, "s.md"), self.mark)
        self.assertEqual((placed, rest), ("\n\nBody.\n\n<0>\n\n\n\n\n\n<1>\n", []))


@unittest.skipUnless(have_schema_validator(), "python3-jsonschema, python3-yaml or the shared schemas are missing")
class ContestPackageFiles(unittest.TestCase):
    """contest.yaml and problems.yaml as written, read back as YAML, against
    the Contest Package Format's JSON schemas."""

    def exported(self, label, name, groups=()):
        pkg = Package(path=f"/x/{name}/package.txt", ident=name, name=label, time_limit=2.5, memory_limit=512,
                      groups=list(groups))
        plan = export.Plan(pkg, name, name.title(), "", export.Program("v", []), export.Program("c", []))
        return package.Exported(label, plan, ProblemReport(pkg))

    def contest(self, **fields):
        values = dict(path="/x/contest.txt", name="The Cup", ident="cup",
                      problems=[contest_file.ContestProblem("A", "/x/alpha", 3, "#0072b2", "blue"),
                                contest_file.ContestProblem("B", "/x/beta", 4)])
        values.update(fields)
        return contest_file.Contest(**values)

    def test_valid_against_the_schemas(self):
        import yaml
        problems = [self.exported("A", "alpha"), self.exported("B", "beta", [Group("g", 100, "all", 1)])]
        cases = [("pass-fail, no start", self.contest(), problems[:1]),
                 ("a start time, a scored problem", self.contest(start_time="2027-03-06T10:00:00+01:00"), problems)]
        for label, contest, chosen in cases:
            with self.subTest(label):
                data = yaml.safe_load(package.contest_yaml(contest, chosen))
                self.assertEqual(schema_errors(data, "contest.json"), [])
                self.assertEqual(data["scoreboard_type"], "score" if len(chosen) == 2 else "pass-fail")
                listed = yaml.safe_load(package.problems_yaml(contest, chosen, {"alpha": "alpha.pdf"}))
                self.assertEqual(schema_errors(listed, "problems.json"), [])
        self.assertEqual(listed[0], {"id": "alpha", "uuid": export.problem_uuid("alpha", "Alpha"), "label": "A",
                                     "name": "Alpha", "ordinal": 1, "color": "blue", "rgb": "#0072b2",
                                     "time_limit": 2.5, "memory_limit": 512, "output_limit": 64,
                                     "test_data_count": 0,
                                     "statement": [{"filename": "alpha.pdf", "mime": "application/pdf"}]})
        self.assertEqual(listed[1]["max_score"], 100)

    def test_the_schemas_refuse_what_is_wrong(self):
        # The validator itself must see faults, or the test above proves nothing.
        self.assertNotEqual(schema_errors({"id": "cup", "name": "x", "scoreboard_type": "pass-fail",
                                           "duration": "5:00:00"}, "contest.json"), [])   # no penalty_time
        self.assertNotEqual(schema_errors([{"id": "a", "label": "A", "name": "x", "ordinal": 1,
                                            "test_data_count": 1, "rgb": "blue"}], "problems.json"), [])


class Formats(unittest.TestCase):
    def test_names_of_the_formats(self):
        cases = [("icpc", ("icpc", "legacy")), ("icpc:legacy", ("icpc", "legacy")), ("icpc:2025-09", ("icpc", "2025-09")),
                 ("contest", ("contest", "legacy")), ("contest:2025-09", ("contest", "2025-09"))]
        for text, expected in cases:
            with self.subTest(text):
                chosen = export.parse_format(text)
                self.assertEqual((chosen.kind, chosen.version), expected)
        for text in ("zip", "icpc:2023-07", "contest:draft"):
            with self.subTest(text), self.assertRaises(ValueError):
                export.parse_format(text)

    def test_2025_folders_follow_the_roles(self):
        def report(role, *verdicts, time=0.1):
            return SolutionReport(Solution("s", role, 1), {n: Outcome(v, time, 1) for n, v in enumerate(verdicts, 1)})
        cases = [(report("main", "OK"), "accepted"), (report("wrong-answer", "OK", "PE"), "wrong_answer"),
                 (report("time-limit", "TL"), "time_limit_exceeded"), (report("memory-limit", "ML"), "run_time_error"),
                 (report("rejected", "WA", "TL"), "rejected"), (report("score", "OK", "OK"), "accepted"),
                 (report("score", "OK", "WA"), "rejected")]
        for solution, folder in cases:
            with self.subTest(role=solution.solution.role, verdicts=solution.counts()):
                self.assertEqual(export.submission_folder_2025(solution), folder)
        pkg = Package(path="p/package.txt", ident="p", time_limit=2.0)
        self.assertEqual(export.submission_rules_2025(pkg, [report("time-limit", "TL", time=2.9)], {"s": "t/s"}),
                         {"time_limit_exceeded": {"use_for_time_limit": "false"}})
        self.assertEqual(export.submission_rules_2025(pkg, [report("time-limit", "TL", time=3.0)], {"s": "t/s"}), {})


if __name__ == "__main__":
    unittest.main(verbosity=2)
