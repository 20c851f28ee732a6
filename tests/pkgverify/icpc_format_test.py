"""Reading the ICPC problem package format and grading by it, without running
programs: problem.yaml of both versions (legacy and 2025-09), testdata.yaml
and test_group.yaml, the legacy grading keys, submission folders,
submissions.yaml and @EXPECTED_ tags, what is refused, a fault, a warning or
ignored, and the graders of both versions up to a submission's verdict and
score."""

import math
import os
import sys
import tempfile
import textwrap
import unittest

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
sys.path.insert(0, os.path.join(ROOT, "tools"))

from pkgverify.formats.icpc import conventions as icpc_judging  # noqa: E402
from pkgverify.formats.icpc import grading as icpc_grading  # noqa: E402
from pkgverify.formats.icpc import reader as icpc_format  # noqa: E402
from pkgverify.formats.icpc.reader import Case, Group, Settings  # noqa: E402
from pkgverify.errors import PackageError  # noqa: E402


def write(folder, files):
    for name, text in files.items():
        path = os.path.join(folder, name)
        if text is None:
            continue
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "w") as f:
            f.write(textwrap.dedent(text))


# A minimal problem: one sample, one secret test, a validator and an accepted submission.
BASE = {
    "data/sample/1.in": "1\n", "data/sample/1.ans": "1\n",
    "data/secret/1.in": "2\n", "data/secret/1.ans": "2\n",
    "input_validators/v.py": "",
    "submissions/accepted/a.py": "",
}


class Reading(unittest.TestCase):

    def problem(self, files, yaml_text):
        folder = tempfile.TemporaryDirectory(prefix="icpc-format-")
        self.addCleanup(folder.cleanup)
        write(folder.name, {**BASE, **files, "problem.yaml": yaml_text})
        return icpc_format.read(folder.name)

    def test_versions_and_their_settings(self):
        legacy = self.problem({"output_validators/x.py": ""},
                              "name: L\nvalidation: custom interactive\nvalidator_flags: a b\n"
                              "limits:\n  time_multiplier: 3\n  memory: 64\n")
        self.assertEqual((legacy.version, legacy.types, legacy.interactive, legacy.validator_flags),
                         ("legacy", ("pass-fail", "interactive"), True, ("a", "b")))
        self.assertEqual((legacy.time_limit, legacy.ac_factor, legacy.tle_factor, legacy.memory),
                         (None, 3, 2.0, 64))
        self.assertTrue(legacy.output_validator.endswith("output_validators/x.py"))
        for declared in ("2025-09", "2023-07", "2023-07-draft"):
            with self.subTest(declared=declared):
                new = self.problem({"output_validator/check.cpp": ""},
                                   f"problem_format_version: {declared}\nname: {{en: N}}\nuuid: u\n"
                                   "type: [scoring, multi-pass]\nlimits:\n  time_limit: 3\n"
                                   "  time_multipliers: {time_limit_to_tle: 1.25}\n")
                self.assertEqual((new.version, new.declared, new.name, new.scoring, new.multi_pass, new.custom_score),
                                 ("2025-09", declared, "N", True, True, True))
                self.assertEqual((new.time_limit, new.ac_factor, new.tle_factor), (3, 2.0, 1.25))
                self.assertTrue(new.output_validator.endswith("output_validator"))   # the folder is the program
                self.assertEqual(new.faults, [])
                self.assertEqual("read by the rules of 2025-09" in "\n".join(new.warnings), declared != "2025-09")

    def test_time_limit_from_the_file_when_the_yaml_has_none(self):
        problem = self.problem({".timelimit": "3\n"}, "name: T\n")
        self.assertEqual(problem.time_limit, 3.0)
        with self.assertRaisesRegex(PackageError, r"\.timelimit: expected a time limit in seconds, found 'x'"):
            self.problem({".timelimit": "x\n"}, "name: T\n")

    def test_problems_of_the_yaml_named_with_their_line(self):
        problem = self.problem({}, "name: T\nlimits:\n  output: -1\n")
        self.assertIn("problem.yaml:3: output must be a positive number, found -1", "\n".join(problem.faults))
        with self.assertRaisesRegex(PackageError, r"problem.yaml:2: not valid YAML"):
            self.problem({}, "name: [\n")

    def test_group_settings_inherit_and_legacy_grading_overrides(self):
        problem = self.problem({
            "data/testdata.yaml": "on_reject: continue\ngrader_flags: ignore_sample sum\n",
            "data/secret/testdata.yaml": "accept_score: 5\ninput_validator_flags: big\n",
            "data/secret/g1/1.in": "3\n", "data/secret/g1/1.ans": "3\n",
            "data/secret/g1/testdata.yaml": "grader_flags: min\n",
        }, "name: S\ntype: scoring\ngrading:\n  reject_score: -1\n")
        groups = {g.name: g.settings for g in problem.root.groups()}
        self.assertEqual(groups["secret/g1"].on_reject, "continue")         # from data/
        self.assertEqual(groups["secret/g1"].accept_score, 5)               # from secret/
        self.assertEqual(groups["secret/g1"].input_flags, ("big",))
        self.assertEqual(groups["secret/g1"].score_rule, "min")
        self.assertEqual(groups["secret"].verdict_rule, "worst_error")
        self.assertEqual({s.reject_score for s in groups.values()}, {-1})   # problem.yaml over every group
        self.assertEqual([c.name for c in problem.root.cases()], ["sample/1", "secret/1", "secret/g1/1"])

    def test_ignore_sample_only_at_the_top_and_with_continue(self):
        top = {"data/testdata.yaml": "on_reject: continue\ngrader_flags: ignore_sample\n"}
        problem = self.problem({**top, "data/sample/testdata.yaml": "grader_flags: sum\n",
                                "data/secret/testdata.yaml": "grader_flags: sum\n"}, "name: S\ntype: scoring\n")
        self.assertEqual(problem.faults, [])
        # Inherited by data/sample and data/secret: the flag is the top's alone, the others hold below.
        inherited = self.problem({"data/testdata.yaml": "on_reject: continue\ngrader_flags: ignore_sample min\n"},
                                 "name: S\ntype: scoring\n")
        self.assertEqual(inherited.faults, [])
        groups = {g.name: g.settings.grader_flags for g in inherited.root.groups()}
        self.assertEqual(groups, {"": ("ignore_sample", "min"), "sample": ("min",), "secret": ("min",)})
        own = self.problem({**top, "data/secret/testdata.yaml": "grader_flags: ignore_sample\n"},
                           "name: S\ntype: scoring\n")
        self.assertEqual(own.faults, ["data/secret/testdata.yaml: grader_flags ignore_sample is for data/ alone (it "
                                      "takes the result of data/secret over data/sample)"])
        breaking = self.problem({"data/testdata.yaml": "grader_flags: ignore_sample\n",
                                 "data/sample/testdata.yaml": "grader_flags: sum\n",
                                 "data/secret/testdata.yaml": "grader_flags: sum\n"}, "name: S\ntype: scoring\n")
        self.assertIn("on_reject: break may leave the secret tests unjudged", "\n".join(breaking.faults))

    def test_validation_scripts_are_input_validators(self):
        # A problem whose only validators are scripts has validators all the same.
        problem = self.problem({"input_validators/v.py": None, "input_validators/format.ctd": "INT(1, 9) NEWLINE\n",
                                "input_validators/range.viva": "n < 10\n"}, "name: V\n")
        self.assertEqual([os.path.basename(p) for p in problem.input_validators], ["format.ctd", "range.viva"])
        self.assertEqual(problem.faults, [])

    def test_custom_grading_and_its_grader(self):
        custom = {"data/secret/testdata.yaml": "grading: custom\ngrader_flags: weight 3\n"}
        cases = [
            # (files, problem.yaml, the grader read, faults, warnings about graders)
            ({**custom, "graders/g.py": ""}, "name: G\ntype: scoring\n", "g.py", [], []),
            (custom, "name: G\ntype: scoring\n", "",
             ["data/: a group asks for custom grading, but graders/ holds no grader"], []),
            ({**custom, "graders/g.py": ""}, "name: G\n", "",
             ["graders/: custom grading (secret) in a pass-fail problem; graders are for scoring problems only"], []),
            ({"graders/g.py": ""}, "name: G\ntype: scoring\n", "", [],
             ["graders/g.py: no group asks for custom grading (grading: custom in testdata.yaml); not run"]),
        ]
        for files, yaml_text, grader, faults, warnings in cases:
            with self.subTest(faults=faults, warnings=warnings):
                problem = self.problem(files, yaml_text)
                self.assertEqual(os.path.basename(problem.grader), grader)
                self.assertEqual([f for f in problem.faults if "scoring problems only" not in f or "graders" in f],
                                 faults)
                self.assertEqual([w for w in problem.warnings if "graders" in w], warnings)
                # A custom grader's flags are its arguments: no warning about them.
                self.assertFalse([w for w in problem.warnings if "grader flag" in w])

    def test_scoring_keys_in_a_pass_fail_problem_are_faults(self):
        problem = self.problem({"data/secret/testdata.yaml": "range: 0 10\n"}, "name: P\n")
        self.assertIn("applies to scoring problems only", "\n".join(problem.faults))

    def test_folders_and_tags_of_submissions(self):
        problem = self.problem({
            "submissions/accepted/b.py": "# @EXPECTED_RESULTS@: CORRECT, TIMELIMIT\n",
            "submissions/partially_accepted/p.c": "/* @EXPECTED_SCORE@: 30..60 */\n",
            "submissions/rejected/r.py": "",
            "submissions/wrong_anser/w.py": "",
            "submissions/accepted/notes.md": "",
        }, "name: F\ntype: scoring\n")
        by_name = {os.path.basename(s.path): s for s in problem.submissions}
        self.assertEqual(sorted(by_name), ["a.py", "b.py", "p.c", "r.py", "w.py"])
        self.assertEqual((by_name["b.py"].expected, by_name["b.py"].role), (("AC", "TLE"), "results AC,TLE"))
        self.assertEqual((by_name["p.c"].expected, by_name["p.c"].score), (("AC",), (30.0, 60.0)))
        self.assertEqual(by_name["r.py"].expected, ("WA", "TLE", "RTE", "MLE", "OLE"))
        self.assertIn("submissions/rejected/r.py: in rejected, a folder of version 2025-09: judged by its meaning "
                      "there (its final verdict)", "\n".join(problem.warnings))
        self.assertEqual(by_name["w.py"].skip, "submissions/wrong_anser is not a submission folder of the format "
                                               "(did you mean 'wrong_answer'?), so its role is unknown")

    def test_unknown_verdict_in_a_tag(self):
        problem = self.problem({"submissions/accepted/a.py": "\n# @EXPECTED_RESULTS@: CORRECT, SLOW\n"}, "name: F\n")
        self.assertIn("submissions/accepted/a.py:2: unknown verdict 'SLOW' in @EXPECTED_RESULTS@",
                      "\n".join(problem.faults))

    def test_faults_of_the_test_data(self):
        problem = self.problem({"data/secret/2.in": "5\n", "data/secret/3.ans": "5\n"}, "name: D\n")
        self.assertEqual(problem.faults, ["data/secret/2.in: no answer file 2.ans beside it",
                                          "data/secret/3.ans: no input file 3.in beside it"])



NEW = "problem_format_version: 2025-09\nname: N\nuuid: u\n"


class Version2025(unittest.TestCase):

    def problem(self, files, yaml_text=NEW):
        folder = tempfile.TemporaryDirectory(prefix="icpc-2025-")
        self.addCleanup(folder.cleanup)
        write(folder.name, {**BASE, **files, "problem.yaml": yaml_text})
        return icpc_format.read(folder.name)

    def refusal(self, files, yaml_text=NEW):
        with self.assertRaises(PackageError) as caught:
            self.problem(files, yaml_text)
        return str(caught.exception)

    def test_settings_of_groups_and_tests(self):
        problem = self.problem({
            "data/secret/test_group.yaml": "input_validator_args: [--top]\noutput_validator_args: [float_tolerance, "
                                           "'1e-6']\nargs: [x]\n",
            "data/secret/g1/test_group.yaml": "input_validator_args: {v: [--small], w.py: [--w]}\n",
            "data/secret/g1/a.in": "1\n", "data/secret/g1/a.ans": "1\n",
            "data/secret/g1/a.yaml": "output_validator_args: [case_sensitive]\n",
            "data/secret/g2/test_group.yaml": "{}\n",
            "data/secret/g2/b.in": "1\n", "data/secret/g2/b.ans": "1\n",
        })
        # secret/1.in beside groups is a fault; the settings are read all the same
        self.assertIn("data/secret/1.in: a test case beside the test data groups of data/secret", problem.faults[0])
        cases = {c.name: c.settings for c in problem.root.cases()}
        self.assertEqual(cases["secret/g1/a"].input_flags_for("v.py"), ("--small", "x"))     # by name, then args
        self.assertEqual(cases["secret/g1/a"].input_flags_for("w.py"), ("--w", "x"))
        self.assertEqual(cases["secret/g1/a"].input_flags_for("other.py"), ("x",))
        self.assertEqual(cases["secret/g1/a"].output_flags, ("case_sensitive",))             # the test's own
        self.assertEqual(cases["secret/g2/b"].input_flags_for("v.py"), ("--top", "x"))        # inherited
        self.assertEqual(cases["secret/g2/b"].output_flags, ("float_tolerance", "1e-6"))

    def test_scoring_rules(self):
        layout = {"data/secret/a/1.in": "1\n", "data/secret/a/1.ans": "1\n", "data/secret/b/1.in": "1\n",
                  "data/secret/b/1.ans": "1\n", "data/secret/b/2.in": "1\n", "data/secret/b/2.ans": "1\n"}
        scoring = NEW + "type: scoring\n"
        cases = [
            ({"data/secret/a/test_group.yaml": "max_score: 30\n",
              "data/secret/b/test_group.yaml": "max_score: 70\nscore_aggregation: sum\nrequire_pass: [secret/a]\n"},
             []),
            ({"data/secret/a/test_group.yaml": "{}\n", "data/secret/b/test_group.yaml": "max_score: 70\n"},
             ["data/secret/a: max_score is unbounded (the default of a group), which a group may be only when "
              "data/secret's max_score is unbounded too",
              "data/secret/a: pass-fail aggregation needs a bounded max_score"]),
            ({"data/secret/a/test_group.yaml": "max_score: 30\nscore_aggregation: min\n",
              "data/secret/b/test_group.yaml": "max_score: 70\nrequire_pass: secret/a\n"},
             ["data/secret/b/test_group.yaml:2: secret/a is required, so it must have pass-fail aggregation"]),
            ({"data/secret/a/test_group.yaml": "max_score: 30\nrequire_pass: [secret/b]\n",
              "data/secret/b/test_group.yaml": "max_score: 70\n"},
             ["data/secret/a/test_group.yaml:2: secret/b does not come before secret/a"]),
        ]
        for files, faults in cases:
            with self.subTest(faults=faults):
                problem = self.problem({**layout, **files, "data/secret/1.in": None}, scoring)
                self.assertEqual([f for f in problem.faults if "secret/1." not in f], faults)
        problem = self.problem({**layout, **cases[0][0]}, scoring)
        self.assertEqual({c.name: c.max_score for c in problem.root.cases() if c.name != "secret/1"},
                         {"sample/1": None, "secret/a/1": None, "secret/b/1": 35.0, "secret/b/2": 35.0})

    def test_refused_with_their_line(self):
        cases = [
            ({}, "problem_format_version: 2026-01\nname: N\n",
             "problem.yaml:1: problem_format_version '2026-01' is not a version this tool reads"),
            ({}, NEW + "validation: custom\n", "problem.yaml:4: 'validation' is a key of version legacy, not of "
                                                "2025-09; version 2025-09 has type (interactive) and output_validator/"),
            ({}, NEW + "limits:\n  memroy: 5\n", "problem.yaml:5: unknown key 'memroy' (did you mean 'memory'?)"),
            ({}, NEW + "type: submit-answer\n", "problem.yaml:4: type submit-answer"),
            ({"data/secret/testdata.yaml": "on_reject: continue\n"}, NEW,
             "data/secret/testdata.yaml: a file of version legacy, not of 2025-09"),
            ({"data/secret/test_group.yaml": "\nscoring: {score: 10}\n"}, NEW,
             "data/secret/test_group.yaml:2: 'scoring' is not a key of version 2025-09; version 2025-09 writes "
             "max_score and score_aggregation"),
            ({"data/secret/1.files/x": ""}, NEW, "data/secret/1.files: files for the submission's working folder"),
            ({"static_validator/s.py": ""}, NEW, "static_validator/: static validation"),
            ({"output_validators/x.py": ""}, NEW, "output_validators: a folder of version legacy"),
            ({"submissions/submissions.yaml": "accepted:\n  entrypoint: Main\n"}, NEW,
             "submissions/submissions.yaml:2: entrypoint is not honoured here"),
            ({"submissions/submissions.yaml": "'**/a.py':\n  permitted: [AC]\n"}, NEW,
             "submissions/submissions.yaml:1: '**/a.py': the format's globs have no ** or [...]"),
            ({"data/secret/test_group.yaml": "input_validator_args: [a]\n"}, "name: L\n",
             "data/secret/test_group.yaml: a file of version 2025-09, not of legacy"),
            ({"submissions/submissions.yaml": "accepted: {}\n"}, "name: L\n",
             "submissions/submissions.yaml: not a file of version legacy"),
            ({"data/secret/testdata.yaml": "input_validator_args: a\n"}, "name: L\n",
             "data/secret/testdata.yaml:1: 'input_validator_args' is a key of version 2025-09 (test_group.yaml)"),
            ({}, "name: L\nlanguages: [cpp]\n", "problem.yaml:2: 'languages' is a key of version 2025-09, not of "
                                                "legacy"),
        ]
        for files, yaml_text, refusal in cases:
            with self.subTest(refusal):
                self.assertIn(refusal, self.refusal(files, yaml_text))

    def test_submissions_yaml_decides_roles(self):
        problem = self.problem({
            "submissions/accepted/b.py": "", "submissions/time_limit_exceeded/t.py": "",
            "submissions/slow/s.py": "", "submissions/other/o.py": "",
            "submissions/submissions.yaml": "time_limit_exceeded:\n  permitted: [AC, WA, TLE]\n"
                                            "slow:\n  sample: {permitted: [AC]}\n  required: [TLE]\n"
                                            "accepted/{a,b}.py:\n  message: fine\n  use_for_time_limit: false\n",
        })
        by_name = {os.path.basename(s.path): s for s in problem.submissions}
        tle = by_name["t.py"].rules
        self.assertEqual([(r.permitted, r.required) for r in tle], [(("AC", "WA", "TLE"), ("TLE",))])   # merged
        self.assertTrue(tle[0].upper_bound)
        slow = by_name["s.py"]
        self.assertEqual([(r.tests, r.permitted, r.required) for r in slow.rules],
                         [((), None, ("TLE",)), (("sample",), ("AC",), None)])
        self.assertEqual((slow.role, slow.skip), ("submissions.yaml", ""))
        self.assertEqual([(r.message, r.lower_bound) for r in by_name["b.py"].rules],
                         [(None, True), ("fine", False)])
        self.assertIn("submissions/other is not a folder of the format", by_name["o.py"].skip)
        disjoint = self.problem({"submissions/submissions.yaml": "accepted/a.py:\n  secret: {permitted: [WA]}\n"})
        self.assertIn("the permitted verdicts of the folder accepted; submissions/submissions.yaml:2 leave none for "
                      "secret/1", "\n".join(disjoint.faults))

    def test_grading_and_requirements(self):
        from pkgverify.model.results import Outcome
        problem = self.problem({
            "data/secret/1.in": None, "data/secret/1.ans": None,
            "data/secret/a/1.in": "1\n", "data/secret/a/1.ans": "1\n", "data/secret/a/test_group.yaml": "max_score: 30\n",
            "data/secret/b/1.in": "1\n", "data/secret/b/1.ans": "1\n", "data/secret/b/2.in": "1\n",
            "data/secret/b/2.ans": "1\n",
            "data/secret/b/test_group.yaml": "max_score: 70\nscore_aggregation: sum\nrequire_pass: secret/a\n",
            "submissions/wrong_answer/w.py": "",
            "submissions/submissions.yaml": "wrong_answer/w.py:\n  secret/b: {score: [30, 40], message: b1}\n",
        }, NEW + "type: scoring\n")
        self.assertEqual(problem.faults, [])
        cases = dict(enumerate(problem.root.cases(), 1))       # sample/1, secret/a/1, secret/b/1, secret/b/2
        by_name = {os.path.basename(s.path): s for s in problem.submissions}

        def outcomes(*verdicts, high=None, scores=()):
            found = {}
            for n, v in enumerate(verdicts, 1):
                shown = {"AC": "OK", "WA": "WA", "TLE": "TL", "RTE": "RE"}[v]
                found[n] = Outcome(shown, 0.1, 1, f"b{n - 2}", format_verdicts=(v, (high or verdicts)[n - 1]),
                                   score=dict(scores).get(n))
            return found

        accepted = icpc_grading.Expectation2025(problem, by_name["a.py"], cases)
        wrong = icpc_grading.Expectation2025(problem, by_name["w.py"], cases)
        cases_ = [
            # (verdicts of the four tests, the score, the accepted submission's and the wrong one's unmet rules)
            (("AC", "AC", "AC", "AC"), 100, [], ["the folder wrong_answer", "submissions/submissions.yaml:2"]),
            (("AC", "AC", "WA", "AC"), 65, ["the folder accepted"], []),
            (("AC", "WA", "AC", "AC"), 0, ["the folder accepted"], ["submissions/submissions.yaml:2"]),   # b needs a
            (("WA", "AC", "AC", "TLE"), 65, ["the folder accepted"], ["the folder wrong_answer"]),      # samples score 0
        ]
        for verdicts, score, unmet_accepted, unmet_wrong in cases_:
            with self.subTest(verdicts=verdicts):
                found = outcomes(*verdicts)
                self.assertEqual(accepted.score(found), score)
                self.assertEqual(accepted.unmet(found, False), unmet_accepted)
                self.assertEqual(wrong.unmet(found, False), unmet_wrong)
        # A score.txt of its own counts; a TLE only at the limit holds with the extra time.
        self.assertEqual(accepted.score(outcomes("AC", "AC", "AC", "AC", scores=[(3, 10.0)])), 75)
        slow = outcomes("AC", "AC", "TLE", "AC", high=("AC", "AC", "AC", "AC"))
        self.assertEqual((accepted.holds_at(slow, False), accepted.holds(slow)), (False, True))

    def test_constants_substituted(self):
        problem = self.problem({"data/secret/test_group.yaml": "input_validator_args: [--max, '{{n}}']\n"},
                               NEW + "constants:\n  n: 2e5\n  k: {value: 5000000, tex: '5,000,000'}\n")
        self.assertEqual(problem.root.cases()[1].settings.input_flags, ("--max", "2e5"))
        self.assertEqual(problem.substitute(b"N = {{n}}, K = {{k}} or {{k.tex}}; {{unknown}}"),
                         b"N = 2e5, K = 5000000 or 5,000,000; {{unknown}}")

    def test_globs(self):
        cases = [("accepted", "accepted/a.py", True), ("accepted/*", "accepted/a.py", True),
                 ("accepted/*.py", "accepted/sub/a.py", False), ("*", "accepted/a.py", True),
                 ("secret/*-easy", "secret/03-easy", True), ("secret/*-easy", "secret/03-hard", False),
                 ("secret/g*", "secret/g1/01", True), ("a.{py,cpp}", "a.cpp", True), ("a.{py,cpp}", "a.c", False),
                 ("secret", "sample/1", False), ("sec*", "secret/1", True)]
        for pattern, path, matches in cases:
            with self.subTest(pattern=pattern, path=path):
                self.assertEqual(icpc_format.glob_matches(pattern, path), matches)


def tree(settings_of, layout):
    """A group tree from nested dicts: name -> dict (a group) or None (a test)."""
    def make(name, children):
        group = Group(name, settings_of.get(name, Settings()))
        for child, sub in children.items():
            full = f"{name}/{child}" if name else child
            group.items.append(make(full, sub) if isinstance(sub, dict) else Case(full, "", "", group))
        return group
    return make("", layout)


class Grading(unittest.TestCase):

    def test_aggregation_rules(self):
        AC, WA, TLE, RTE = "AC", "WA", "TLE", "RTE"
        cases = [
            # (grader flags, results, top level, expected)
            ((), [(AC, 1), (AC, 2)], False, (AC, 3)),
            ((), [(AC, 1), (WA, 0), (TLE, 0)], False, (TLE, 1)),         # the worst error
            ((), [(WA, 0), (RTE, 0), (TLE, 0)], False, (RTE, 0)),
            (("first_error",), [(AC, 1), (WA, 0), (TLE, 0)], False, (WA, 1)),
            (("always_accept",), [(WA, 0)], False, (AC, 0)),
            (("accept_if_any_accepted",), [(WA, 0), (AC, 4)], False, (AC, 4)),
            (("min",), [(AC, 3), (AC, 2)], False, (AC, 2)),
            (("max",), [(AC, 3), (AC, 2)], False, (AC, 3)),
            (("avg",), [(AC, 3), (AC, 2)], False, (AC, 2.5)),
            (("ignore_sample",), [(WA, 0), (AC, 7)], True, (AC, 7)),
            (("ignore_sample",), [(WA, 0), (AC, 7)], False, (WA, 7)),    # only at the top
            ((), [], False, (AC, 0)),
        ]
        for flags, results, top, expected in cases:
            with self.subTest(flags=flags, results=results):
                group = Group("g", Settings(grader_flags=flags))
                self.assertEqual(icpc_grading.aggregate(results, group, top), expected)

    def test_on_reject_break_stops_at_the_first_failure(self):
        layout = {"sample": {"1": None}, "secret": {"1": None, "2": None, "3": None}}
        verdicts = {"sample/1": "AC", "secret/1": "WA", "secret/2": "AC", "secret/3": "TLE"}
        seen = []

        def result_of(case):
            seen.append(case.name)
            return icpc_grading.test_result(case, verdicts[case.name], None)

        self.assertEqual(icpc_grading.grade(tree({}, layout), result_of), ("WA", 1.0))
        self.assertEqual(seen, ["sample/1", "secret/1"])
        seen.clear()
        settings = {name: Settings(on_reject="continue") for name in ("", "secret")}
        self.assertEqual(icpc_grading.grade(tree(settings, layout), result_of), ("TLE", 2.0))
        self.assertEqual(len(seen), 4)

    def test_scores_of_tests(self):
        group = Group("g", Settings(accept_score=5, reject_score=-1))
        case = Case("g/1", "", "", group)
        self.assertEqual(icpc_grading.test_result(case, "AC", None), ("AC", 5))
        self.assertEqual(icpc_grading.test_result(case, "AC", 2.5), ("AC", 2.5))    # score.txt
        self.assertEqual(icpc_grading.test_result(case, "WA", None), ("WA", -1))
        self.assertEqual(icpc_grading.test_result(case, "WA", 0.0), ("WA", 0.0))    # legacy: score.txt of a rejection

    def test_a_custom_grader_grades_its_groups(self):
        layout = {"sample": {"1": None}, "secret": {"a": {"1": None, "2": None}, "b": {"1": None}}}
        settings = {"": Settings(on_reject="continue"), "secret": Settings(on_reject="continue"),
                    "secret/a": Settings(grading="custom", grader_flags=("weight", "3"), on_reject="continue")}
        verdicts = {"sample/1": "AC", "secret/a/1": "WA", "secret/a/2": "AC", "secret/b/1": "AC"}
        asked = []

        def grader(group, results):
            asked.append((group.name, group.settings.grader_flags, results))
            return "AC", 3.0 * sum(score for _, score in results)

        result = icpc_grading.grade(tree(settings, layout), lambda c: icpc_grading.test_result(c, verdicts[c.name], None),
                                    custom=grader)
        # Only secret/a asks for it, with its items' results in order; the others add up by default.
        self.assertEqual(asked, [("secret/a", ("weight", "3"), [("WA", 0.0), ("AC", 1.0)])])
        self.assertEqual(result, ("AC", 1 + 3 + 1))

    def test_a_final_verdict_decided_by_the_tests_run(self):
        from types import SimpleNamespace
        from pkgverify.model.results import Outcome
        layout = {"sample": {"1": None}, "secret": {"1": None, "2": None, "3": None}}

        def expectation(settings):
            root = tree(settings, layout)
            return icpc_grading.Expectation(SimpleNamespace(root=root), None, dict(enumerate(root.cases(), 1)))

        def run(low, high=None):
            return Outcome("OK", 0.1, 1, format_verdicts=(low, high or low))

        breaking, going_on = expectation({}), expectation({"secret": Settings(on_reject="continue")})
        cases = [
            # (the outcomes so far, decided with on_reject: break, decided with continue in secret)
            ({1: run("AC"), 2: run("WA")}, True, False),       # secret stops at its first rejected test
            ({1: run("AC"), 3: run("WA")}, False, False),      # secret/1 not run yet: it comes first
            ({1: run("WA")}, True, True),                       # the sample stops data/ (break at the top)
            ({1: run("AC"), 2: run("TLE", "AC")}, False, False),   # with the extra time secret/2 passes: go on
            ({1: run("AC"), 2: run("AC"), 3: run("AC"), 4: run("AC")}, True, True),
            ({1: run("AC"), 2: run("AC"), 4: run("AC")}, False, False),   # nothing rejected, secret/2 to come
        ]
        for outcomes, at_break, at_continue in cases:
            with self.subTest(outcomes=sorted(outcomes)):
                self.assertEqual(breaking.decided(outcomes), at_break)
                self.assertEqual(going_on.decided(outcomes), at_continue)

        # A custom grader may reject a group of accepted tests: with break
        # above it, the group after it is never read, so its tests need no run.
        groups = {"sample": {"1": None}, "secret": {"a": {"1": None, "2": None}, "b": {"1": None}}}
        root = tree({"secret/a": Settings(grading="custom")}, groups)
        graded = icpc_grading.Expectation(SimpleNamespace(root=root), None, dict(enumerate(root.cases(), 1)),
                                          lambda group, results: ("WA", 0.0))
        self.assertTrue(graded.decided({1: run("AC"), 2: run("AC"), 3: run("AC")}))
        self.assertFalse(graded.decided({1: run("AC"), 2: run("AC")}))

    def test_computed_time_limit(self):
        problem = type("P", (), {"ac_factor": 5.0, "resolution": 1.0})()
        for slowest, limit in ((0.0, 1), (0.2, 1), (0.21, 2), (1.0, 5), (1.01, 6)):
            self.assertEqual(icpc_grading.computed_time_limit(problem, slowest), limit, slowest)
        problem.ac_factor, problem.resolution = 2.0, 0.5
        self.assertEqual(icpc_grading.computed_time_limit(problem, 0.3), 1.0)
        self.assertTrue(math.isclose(icpc_grading.computed_time_limit(problem, 0.01), 0.5))


class Verdicts(unittest.TestCase):

    def test_a_pass_judged_at_a_limit_and_shown(self):
        Pass = icpc_judging.Pass
        ran = dict(cpu=0.5, memory=1 << 20, stopped="", exit_code=0, failure="")
        cases = [
            # (the pass, its format verdict at the limits 1 and 2, the tool's verdict at 1 and its message)
            (Pass(**ran, said="AC", message="right"), "AC", "AC", "OK", "right"),
            (Pass(**ran, said="WA", message="a + b is 4"), "WA", "WA", "WA", "a + b is 4"),
            (Pass(**ran, said="WA", message="wrong output format Extra information in the output file"),
             "WA", "WA", "PE", "wrong output format Extra information in the output file"),
            (Pass(**{**ran, "cpu": 1.5}, said="AC"), "TLE", "AC", "TL", "CPU time 1.50 s"),
            (Pass(**{**ran, "cpu": 3.0, "stopped": "cpu", "failure": "CPU time over 3.00 s"}),
             "TLE", "TLE", "TL", "CPU time over 3.00 s"),
            (Pass(**{**ran, "exit_code": 1, "failure": "exit code 1"}), "RTE", "RTE", "RE", "exit code 1"),
            (Pass(**{**ran, "stopped": "memory", "failure": "peak memory 300 MiB"}), "RTE", "RTE", "ML",
             "peak memory 300 MiB"),
            (Pass(**{**ran, "stopped": "output", "failure": "output over the size limit"}), "OLE", "OLE", "RE",
             "output over the output limit 8 MiB"),
            # Interactive: a rejection while the submission still runs stands; a pair waiting is TL.
            (Pass(**{**ran, "cpu": 2.5, "exit_code": -13, "failure": "killed by signal SIGPIPE"}, said="WA",
                  validator_first=True), "WA", "WA", "WA", ""),
            (Pass(**{**ran, "cpu": 0.1, "stopped": "wall", "failure": "wall-clock time over 3.00 s"}, idle=True),
             "TLE", "TLE", "TL", "wall-clock time over 4.00 s with CPU time 0.10 s (the submission and the "
                                 "validator waiting for each other?)"),
        ]
        for p, at_limit, at_high, shown, message in cases:
            with self.subTest(shown=shown, message=message):
                self.assertEqual((p.verdict(1.0), p.verdict(2.0)), (at_limit, at_high))
                self.assertEqual(icpc_judging.shown_verdict(at_limit, p, 1.0, 4.0, 8), (shown, message))


if __name__ == "__main__":
    unittest.main(verbosity=2)
