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

from pkgverify import icpc_format, icpc_grading, icpc_judging  # noqa: E402
from pkgverify.icpc_format import Case, Group, Settings  # noqa: E402
from pkgverify.package import PackageError  # noqa: E402


def write(folder, files):
    for name, text in files.items():
        path = os.path.join(folder, name)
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
