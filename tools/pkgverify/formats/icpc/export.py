"""Export of checked problems to the ICPC problem package format, its legacy
version or its version 2025-09: one folder and one zip per problem, named by the problem's short
name, with its statement, the tests and answers of the run, the solutions in
the submission folders of the verdicts they get, and the validator and the
checker (or interactor) as flat folders of sources that build on the judge
with the framework as one header beside them.

Whether a problem can be exported is decided by plan(), before any test
runs; export_problem() writes it after a clean check."""

from __future__ import annotations

import json
import os
import re
import shutil
import uuid
import zipfile
from dataclasses import dataclass, field
from typing import Optional, Union

from amalgamate import amalgamate   # tools/amalgamate.py

from ...build.project import Target
from ...errors import Refusal
from ...model.problem import Package, short_name_of
from ...model.results import ProblemReport, SolutionReport, Test
from ..native import statement
from .tables import FOLDER_OF_FORMAT_VERDICT, FOLDER_OF_VERDICT, FORMAT_VERDICT, WORST_FIRST

FORMAT = "icpc"
VERSION = "legacy"
VERSIONS = (VERSION, "2025-09")
# What --export writes: each problem in the ICPC format, or the contest
# (formats/contest/package.py) with each of its problems in it.
KINDS = (FORMAT, "contest")

CXX_SOURCES = (".cpp", ".cc", ".cxx")
LOCAL_INCLUDE = re.compile(r'^[ \t]*#[ \t]*include[ \t]*"([^"]+)"', re.M)
FILE_NAME = re.compile(r"[a-zA-Z0-9_][a-zA-Z0-9_.-]{0,254}")
# A checker or interactor that ends with points: the judge takes a score per
# test only with custom scoring, which needs a score from every accepted run.
POINTS_CALL = re.compile(r"\b(quitp|quitpi|_pc|_points)\b")
MAX_SOURCE_BYTES = 4 << 20

# Name-based UUIDs of exported problems live in this namespace.
UUID_NAMESPACE = uuid.UUID("5b0d1c3e-8f0a-4c57-9d61-7a2f3c0e9b14")

# Fixed time stamp of the zip entries, so that the same export gives the same bytes.
ZIP_TIME = (2020, 1, 1, 0, 0, 0)

# Put before the single header in exported validator, checker and interactor
# folders: those programs follow the judge's calling convention.
ICPC_PREFIX = """\
// The judge's calling convention (exit codes 42 and 43, the feedback folder).
#ifndef VARDEX_ICPC
#define VARDEX_ICPC
#endif
"""


@dataclass
class Program:
    name: str
    files: list[str]           # absolute paths: its sources, then the local headers they include
    uses_vardex: bool = False  # includes "vardex.h": the single header goes beside it


@dataclass
class Plan:
    pkg: Package
    short_name: str
    title: str
    statement_text: str        # as the format takes it: without the sample blocks
    validator: Program
    judge: Program             # the checker, or the interactor of an interactive problem
    solutions: dict[str, Program] = field(default_factory=dict)
    version: str = VERSION

    @property
    def statement_name(self) -> str:
        """Where the version keeps the statement."""
        kind = os.path.splitext(self.pkg.statement)[1]
        return f"problem_statement/problem.en{kind}" if self.version == VERSION else f"statement/problem.en{kind}"


@dataclass
class Format:
    kind: str                  # icpc, or contest
    version: str               # of the ICPC problem package format: legacy or 2025-09


def parse_format(text: str) -> Format:
    """'icpc', 'icpc:legacy', 'icpc:2025-09', 'contest', 'contest:legacy' or
    'contest:2025-09' (the version of its problems); raises ValueError otherwise."""
    name, _, version = text.partition(":")
    if name not in KINDS or version not in ("",) + VERSIONS:
        raise ValueError(f"unknown format '{text}' (known: {FORMAT}, the {VERSION} version of the ICPC problem "
                         f"package format, also written {FORMAT}:{VERSION}; {FORMAT}:2025-09, its version "
                         "2025-09; contest, the contest package with its problems in the legacy version, "
                         "contest:2025-09 with them in version 2025-09)")
    return Format(name, version or VERSION)


def plan_all(packages: list[Package], targets: dict[str, Target] | None,
             version: str = VERSION) -> tuple[list[Plan], list[tuple[Package, str]]]:
    """The plan of each exportable problem, and each refused problem with its reason."""
    plans, refused = [], []
    for pkg in packages:
        try:
            plans.append(plan(pkg, targets, version))
        except Refusal as e:
            refused.append((pkg, str(e)))
    return plans, refused


def plan(pkg: Package, targets: dict[str, Target] | None, version: str = VERSION) -> Plan:
    """Everything one problem's export takes, found without running anything."""
    if pkg.convention:
        raise Refusal("it is read from the ICPC problem package format already: copy its folder")
    short = short_name_of(pkg)
    if not short:
        raise Refusal(f"its name '{pkg.name}' gives no short name ([a-z0-9]+): add a 'short-name' line")
    unsaid = legacy_cannot_say(pkg) if version == VERSION else v2025_cannot_say(pkg)
    if unsaid:
        raise Refusal(unsaid)
    if not pkg.statement:
        raise Refusal("it names no statement (a 'statement FILE' line): the format needs one")
    if not pkg.statement.endswith(".tex") and version == VERSION:
        raise Refusal(f"its statement {os.path.basename(pkg.statement)} is not LaTeX (.tex), the only form "
                      "the legacy version takes (version 2025-09 takes Markdown: --export icpc:2025-09)")
    if not pkg.statement.endswith(statement.KINDS):
        raise Refusal(f"its statement {os.path.basename(pkg.statement)} is neither LaTeX (.tex) nor Markdown (.md)")
    try:
        text = statement.read(pkg.statement, f"{pkg.path}:{pkg.statement_line}")
    except statement.StatementError as e:
        raise Refusal(str(e)) from None
    title = statement.title_of(pkg.statement, text)
    if not title:
        raise Refusal(f"{pkg.statement} has no title (\\problemname{{...}}, or '# Title' in Markdown), the "
                      "problem's title")
    if pkg.checker_args:
        raise Refusal(f"the checker is given arguments ({' '.join(pkg.checker_args)}), which the judge's call "
                      "of an output validator does not pass")
    if pkg.interactor and pkg.checker:
        raise Refusal(f"the checker {pkg.checker} judges what the interactor {pkg.interactor} writes, and in "
                      "this format the interactor alone judges a run")
    if targets is None:
        raise Refusal("the build folder holds no description of the project (CMake's file API): run ./verify "
                      "once without --no-build")
    judge_name, judge_kind = (pkg.interactor, "interactor") if pkg.interactor else (pkg.checker, "checker")
    judge = program(judge_name, judge_kind, targets)
    for path in judge.files:
        if POINTS_CALL.search(_source_text(path)):
            raise Refusal(f"the {judge_kind} {judge_name} can end with points ({os.path.basename(path)} calls "
                          "quitp or _pc): the legacy version scores a test by points only with a score from "
                          "every accepted run, which a verdict without points does not write")
    points = {g.name: g.points for g in pkg.groups}
    for line in pkg.plan:
        if line.sample and points.get(line.group, 0.0) > 0:
            raise Refusal(f"the sample test '{line.text}' (package line {line.line}) is in the group {line.group}, "
                          f"worth {points[line.group]:g} points: the format scores the secret tests alone, and a "
                          "sample is written once, to data/sample (put the samples in a group of 0 points, or "
                          "before the first group)")
    validator = program(pkg.validator, "validator", targets)
    solutions = {s.name: program(s.name, "solution", targets) for s in pkg.solutions}
    return Plan(pkg, short, title, statement.without_samples(text, pkg.statement), validator, judge, solutions,
                version)


def legacy_cannot_say(pkg: Package) -> str:
    """What of the package the legacy version has no place for ('' when
    nothing): checker tests, expectations per group, groups that depend on
    others."""
    if pkg.checker_tests:
        return (f"its checker tests (package line {pkg.checker_tests[0].line}) have no place in the legacy "
                "version, which holds no outputs for the checker to judge")
    expecting = next((s for s in pkg.solutions if s.groups), None)
    if expecting:
        return (f"the legacy version states one verdict per submission, not the expectations per group of "
                f"{expecting.name} (package line {expecting.line})")
    depending = next((g for g in pkg.groups if g.depends), None)
    if depending:
        return (f"the legacy version cannot make the points of group {depending.name} depend on other groups "
                f"(package line {depending.line})")
    return ""


def v2025_cannot_say(pkg: Package) -> str:
    """What of the package version 2025-09 has no place for ('' when nothing):
    it holds outputs for the output validator to judge for non-interactive
    problems only, each accepted or rejected, never worth some points."""
    if pkg.checker_tests and pkg.interactor:
        return (f"its checker tests (package line {pkg.checker_tests[0].line}) judge an interactor's test output, "
                "and version 2025-09 holds outputs to judge for non-interactive problems only")
    pointed = next((t for t in pkg.checker_tests if t.verdict == "points"), None)
    if pointed:
        return (f"the checker test of package line {pointed.line} expects points, and version 2025-09 says of an "
                "output only that it is accepted (data/valid_output) or rejected (data/invalid_output)")
    return ""


def program(name: str, what: str, targets: dict[str, Target]) -> Program:
    """A program's files from CMake's description of its target: its C++
    sources and the headers of its folder they include (flat: no paths)."""
    target = targets.get(name)
    if target is None or target.kind != "EXECUTABLE":
        raise Refusal(f"the {what} {name} is not a program the CMake project builds")
    if not target.sources:
        raise Refusal(f"the {what} {name} has no sources in the CMake project")
    if target.defines:
        raise Refusal(f"the {what} {name} is compiled with the definitions {', '.join(target.defines)}, which "
                      "a judge's build from the sources alone does not have")
    files: list[str] = []
    uses_vardex = False
    pending = list(target.sources)
    while pending:
        path = pending.pop(0)
        if path in files:
            continue
        if path in target.sources and not path.endswith(CXX_SOURCES):
            raise Refusal(f"the {what} {name} is built from {os.path.basename(path)}, which is not C++ "
                          f"({', '.join(CXX_SOURCES)})")
        base = os.path.basename(path)
        if not FILE_NAME.fullmatch(base):
            raise Refusal(f"the {what} {name} is built from {path}, a file name the format refuses")
        if any(os.path.basename(f) == base for f in files):
            raise Refusal(f"the {what} {name} is built from two files named {base}: a flat folder holds one")
        files.append(path)
        for included in LOCAL_INCLUDE.findall(_source_text(path)):
            beside = os.path.join(os.path.dirname(path), included)
            if "/" not in included and os.path.isfile(beside):
                pending.append(beside)
            elif included == "vardex.h":
                uses_vardex = True
            else:
                raise Refusal(f"{path} includes \"{included}\", which is not a file beside it (a flat folder "
                              "keeps no paths)")
    return Program(name, files, uses_vardex)


def _source_text(path: str) -> str:
    try:
        with open(path, "rb") as f:
            data = f.read(MAX_SOURCE_BYTES + 1)
    except OSError as e:
        raise Refusal(f"cannot read {path}: {e.strerror}") from None
    if len(data) > MAX_SOURCE_BYTES:
        raise Refusal(f"{path} has more than {MAX_SOURCE_BYTES} bytes")
    return data.decode("utf-8", "replace")


def problem_uuid(short_name: str, title: str) -> str:
    """The same problem always gets the same identifier: a name-based UUID of
    its short name and title."""
    return str(uuid.uuid5(UUID_NAMESPACE, f"{short_name}\n{title}"))


def _seconds(value: float) -> str:
    return f"{value:g}"


def problem_yaml(plan: Plan) -> str:
    """problem.yaml: legacy declares the kind of problem by type and validation,
    2025-09 by type alone (and keeps the time limit there)."""
    pkg = plan.pkg
    lines = [f"# Exported by ./verify from {os.path.basename(os.path.dirname(pkg.path))}/package.txt",
             f"problem_format_version: {plan.version}",
             f"name: {json.dumps(plan.title, ensure_ascii=False)}",
             f"uuid: {problem_uuid(plan.short_name, plan.title)}",
             f"license: {pkg.license}"]
    if pkg.rights_owner:
        lines.append(f"rights_owner: {json.dumps(pkg.rights_owner, ensure_ascii=False)}")
    if plan.version != VERSION:
        kinds = (["scoring"] if pkg.groups else []) + (["interactive"] if pkg.interactor else [])
        lines += [f"type: {kinds[0] if len(kinds) == 1 else '[' + ', '.join(kinds) + ']' if kinds else 'pass-fail'}",
                  "limits:",
                  f"  time_limit: {_seconds(pkg.time_limit)}",
                  f"  memory: {pkg.memory_limit}",
                  "  output: 64"]
        return "\n".join(lines) + "\n"
    lines += [f"type: {'scoring' if pkg.groups else 'pass-fail'}",
              f"validation: custom{' interactive' if pkg.interactor else ''}",
              "limits:",
              f"  memory: {pkg.memory_limit}",
              "  output: 64"]
    if pkg.groups:
        lines += ["grading:", "  show_test_data_groups: true"]
    return "\n".join(lines) + "\n"


def test_name(number: int, count: int) -> str:
    """Tests keep their numbers, so that sample and secret together sort in the plan's order."""
    return str(number).zfill(max(2, len(str(count))))


def group_folders(pkg: Package) -> dict[str, str]:
    """{group name: its folder under data/secret}, numbered in the plan's order;
    tests before the first group, which earn no points, form the group ''."""
    folders = {"": "00-ungrouped"}
    for i, g in enumerate(pkg.groups, 1):
        folders[g.name] = f"{i:02d}-{g.name}" if FILE_NAME.fullmatch(g.name) else f"{i:02d}"
    return folders


def in_secret(pkg: Package, test: Test) -> bool:
    """Every test but the samples goes to data/secret. A sample is written once,
    to data/sample, which the judge leaves out of the score (ignore_sample):
    plan() refuses a sample inside a group worth points."""
    return not test.plan.sample


def judged_order(tests: list[Test]) -> list[int]:
    """The numbers of a pass-fail problem's tests in the order the judge runs them: the samples, then the rest."""
    return [t.number for t in tests if t.plan.sample] + [t.number for t in tests if not t.plan.sample]


def submission_folder(pkg: Package, tests: list[Test], solution: SolutionReport) -> str:
    """The folder of the verdict the judge gives the solution (a SolutionReport).
    Pass-fail: accepted, or the folder of the first failure in the judge's order
    (the judge stops at it). Scored: a group scores its points when every test
    passes, else its verdict is its first failure; the run is accepted when some
    group is, with the sum of the points (all of them: accepted, else
    partially_accepted), otherwise it gets the worst group verdict."""
    outcomes = solution.outcomes
    if not pkg.groups:
        first = next((outcomes[n].verdict for n in judged_order(tests)
                      if n in outcomes and outcomes[n].verdict in FOLDER_OF_VERDICT), None)
        return FOLDER_OF_VERDICT[first] if first else "accepted"
    points = {g.name: g.points for g in pkg.groups}
    verdicts, score = [], 0.0
    for group in [""] + [g.name for g in pkg.groups]:
        members = [t for t in tests if t.plan.group == group and in_secret(pkg, t)]
        if not members:
            continue
        failed = next((outcomes[t.number].verdict for t in members
                       if t.number in outcomes and outcomes[t.number].verdict in FOLDER_OF_VERDICT), None)
        verdicts.append(FORMAT_VERDICT[failed] if failed else "AC")
        score += 0.0 if failed else points.get(group, 0.0)
    if "AC" in verdicts:
        return "accepted" if abs(score - sum(points.values())) < 1e-9 else "partially_accepted"
    worst = min(verdicts, key=WORST_FIRST.index)
    return FOLDER_OF_FORMAT_VERDICT[worst]


# Version 2025-09 judges every test of a submission against the requirement
# of its folder, as the roles of a package do: each role has its folder.
ROLE_FOLDER_2025 = {"main": "accepted", "accepted": "accepted", "wrong-answer": "wrong_answer",
                    "time-limit": "time_limit_exceeded", "run-time-error": "run_time_error",
                    "memory-limit": "run_time_error", "rejected": "rejected"}


# Version 2025-09's default factor between the time limit and the run a
# time_limit_exceeded submission must reach (time_limit_to_tle).
TIME_LIMIT_TO_TLE = 1.5


# A role of the role rules on one group's tests, as version 2025-09's
# requirements of a group say it: (permitted, required).
GROUP_RULES_2025: dict[str, tuple[Optional[list[str]], Optional[list[str]]]] = {
    "accepted": (["AC"], None), "wrong-answer": (["AC", "WA"], ["WA"]), "time-limit": (["AC", "TLE"], ["TLE"]),
    "run-time-error": (["AC", "RTE"], ["RTE"]), "memory-limit": (["AC", "RTE"], ["RTE"]),
    "rejected": (None, ["WA", "TLE", "RTE"])}

Yaml = Union[str, float, list["Yaml"], dict[str, "Yaml"]]


def submission_rules_2025(pkg: Package, solutions: list[SolutionReport],
                          paths: dict[str, str]) -> dict[str, Yaml]:
    """The entries of submissions/submissions.yaml ({} for none). A
    time-limit solution always slower than the limit but faster than the
    limit times time_limit_to_tle keeps its requirement (some TLE, every other
    test AC), but its folder no longer bounds the time limit from above, which
    the format would check against that factor: an entry of a submission
    would add a rule to its folder's, so the folder's own rule is changed.
    A solution's expectations per group are its own entry (paths: solution
    name -> its path under submissions/), one key per group's folder."""
    rules: dict[str, Yaml] = {}
    if any(submission_folder_2025(s) == "time_limit_exceeded" and s.slowest() < pkg.time_limit * TIME_LIMIT_TO_TLE
           for s in solutions):
        rules["time_limit_exceeded"] = {"use_for_time_limit": "false"}
    folders = group_folders(pkg)
    for s in solutions:
        entry: dict[str, Yaml] = {}
        for expected in s.solution.groups:
            group = f"secret/{folders[expected.group]}"
            if expected.role == "score":
                assert expected.score is not None   # the package refuses a score expectation without one
                lo, hi = expected.score
                entry[group] = {"score": lo if lo == hi else [lo, hi]}
                continue
            permitted, required = GROUP_RULES_2025[expected.role]
            rule: dict[str, Yaml] = {}
            if permitted:
                rule["permitted"] = list(permitted)
            if required:
                rule["required"] = list(required)
            entry[group] = rule
        if entry:
            rules[paths[s.solution.name]] = entry
    return rules


def yaml_text(value: Yaml, indent: int = 0) -> str:
    """The few YAML forms the export writes: mappings in blocks, lists and
    scalars in flow style."""
    if isinstance(value, dict):
        return "".join(f"{' ' * indent}{key}:" + (f"\n{yaml_text(item, indent + 2)}" if isinstance(item, dict)
                                                 else f" {yaml_text(item)}\n")
                       for key, item in value.items())
    if isinstance(value, list):
        return "[" + ", ".join(yaml_text(item) for item in value) + "]"
    return _points(value) if isinstance(value, float) else value


def submission_folder_2025(solution: SolutionReport) -> str:
    """The folder of a solution in version 2025-09: its role's; a score role's
    is accepted when every test passes, else rejected (the format's folders
    require a failure of rejected submissions, and none of accepted ones)."""
    role = solution.solution.role
    if role in ROLE_FOLDER_2025:
        return ROLE_FOLDER_2025[role]
    return "accepted" if all(o.verdict == "OK" for o in solution.outcomes.values()) else "rejected"


def single_header(vardex_dir: str) -> str:
    """The framework as one header, with the judge's convention selected."""
    return ICPC_PREFIX + amalgamate(vardex_dir)


def _write(path: str, data: bytes | str) -> None:
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(data.encode("utf-8") if isinstance(data, str) else data)


def _copy(source: str, dest: str) -> None:
    os.makedirs(os.path.dirname(dest), exist_ok=True)
    shutil.copyfile(source, dest)


def _program_folder(dest: str, prog: Program, header: str) -> None:
    """A validator, checker or interactor folder: flat, everything it compiles from."""
    for path in prog.files:
        _copy(path, os.path.join(dest, os.path.basename(path)))
    if prog.uses_vardex:
        _write(os.path.join(dest, "vardex.h"), header)


def _testdata(path: str, entries: dict[str, str]) -> None:
    _write(path, "".join(f"{key}: {value}\n" for key, value in entries.items()))


def _points(value: float) -> str:
    return f"{value:g}"


def export_problem(plan: Plan, report: ProblemReport, out_dir: str, header: str) -> tuple[str, str]:
    """Writes OUT_DIR/<short name>/ and OUT_DIR/<short name>.zip for one checked problem."""
    pkg = plan.pkg
    dest = os.path.join(out_dir, plan.short_name)
    if os.path.lexists(dest):
        if not os.path.isfile(os.path.join(dest, "problem.yaml")) or os.path.islink(dest):
            raise Refusal(f"{dest} exists and is not an exported problem: not overwritten")
        shutil.rmtree(dest)
    os.makedirs(dest)
    legacy = plan.version == VERSION
    _write(os.path.join(dest, "problem.yaml"), problem_yaml(plan))
    if legacy:
        # The package's time limit: the format's tools and judges read it from this file.
        _write(os.path.join(dest, ".timelimit"), _seconds(pkg.time_limit) + "\n")
    _write(os.path.join(dest, *plan.statement_name.split("/")), plan.statement_text)

    tests = report.tests
    folders = group_folders(pkg)
    data = os.path.join(dest, "data")
    for t in tests:
        name = test_name(t.number, len(tests))
        places = []
        if t.plan.sample:
            places.append(("sample", os.path.join(data, "sample", name)))
        if in_secret(pkg, t):
            places.append(("secret", os.path.join(data, "secret", folders[t.plan.group], name) if pkg.groups
                           else os.path.join(data, "secret", name)))
        for kind, base in places:
            _copy(t.path, base + ".in")
            if pkg.interactor and kind == "sample":
                # A contestant sees the interaction; the answer stays empty, as in
                # the main solution's own run, where the interactor gets no answer.
                _write(base + ".ans", b"")
                _write(base + ".interaction", report.interactions[t.number])
                if not legacy:
                    # Beside an interaction, 2025-09 wants the files contestants download.
                    _copy(t.path, base + ".in.download")
                    _write(base + ".ans.download", b"")
            else:
                _copy(t.answer, base + ".ans")
    if pkg.groups and not legacy:
        _groups_2025(pkg, tests, folders, data)
    elif pkg.groups:
        total = _points(sum(g.points for g in pkg.groups))
        _testdata(os.path.join(data, "testdata.yaml"),
                  {"on_reject": "continue", "grader_flags": "sum ignore_sample", "range": f"0 {total}"})
        _testdata(os.path.join(data, "sample", "testdata.yaml"),
                  {"grader_flags": "sum", "accept_score": "0", "reject_score": "0", "range": "0 0"})
        _testdata(os.path.join(data, "secret", "testdata.yaml"),
                  {"grader_flags": "sum accept_if_any_accepted", "range": f"0 {total}"})
        points = {"": 0.0, **{g.name: g.points for g in pkg.groups}}
        for group, folder in folders.items():
            if any(t.plan.group == group and in_secret(pkg, t) for t in tests):
                p = _points(points[group])
                _testdata(os.path.join(data, "secret", folder, "testdata.yaml"),
                          {"on_reject": "break", "grader_flags": "min", "accept_score": p, "reject_score": "0",
                           "range": f"0 {p}"})

    paths: dict[str, str] = {}      # solution -> its path under submissions/
    for s in report.solutions:
        prog = plan.solutions[s.solution.name]
        folder = submission_folder(pkg, tests, s) if legacy else submission_folder_2025(s)
        target = os.path.join(dest, "submissions", folder)
        if len(prog.files) == 1 and not prog.uses_vardex:
            # Named after the program, so that a check of the export reports the same names.
            name = prog.name + os.path.splitext(prog.files[0])[1]
            _copy(prog.files[0], os.path.join(target, name))
        else:
            name = prog.name
            _program_folder(os.path.join(target, prog.name), prog, header)
        paths[s.solution.name] = f"{folder}/{name}"
    rules = {} if legacy else submission_rules_2025(pkg, report.solutions, paths)
    if rules:
        _write(os.path.join(dest, "submissions", "submissions.yaml"),
               "# Written by ./verify: the requirements of folders that differ from the defaults, and of\n"
               "# submissions on single groups\n" + yaml_text(dict(rules)))
    if pkg.checker_tests and not legacy:
        _output_cases_2025(pkg, tests, data)

    _program_folder(os.path.join(dest, "input_validators", plan.validator.name), plan.validator, header)
    judge = os.path.join(dest, "output_validators", plan.judge.name) if legacy else os.path.join(dest, "output_validator")
    _program_folder(judge, plan.judge, header)

    zip_path = dest + ".zip"
    _zip(dest, zip_path)
    return dest, zip_path


def _groups_2025(pkg: Package, tests: list[Test], folders: dict[str, str], data: str) -> None:
    """The groups of a scored problem in version 2025-09: data/secret adds up
    its groups (at most their points together); each group scores its points
    when every test passes (pass-fail, a group's default). A checker giving
    points is refused by plan(), so a group of the rule min scores the same."""
    total = _points(sum(g.points for g in pkg.groups))
    _testdata(os.path.join(data, "secret", "test_group.yaml"), {"max_score": total})
    points = {"": 0.0, **{g.name: g.points for g in pkg.groups}}
    required = depended_on(pkg)
    for group, folder in folders.items():
        if any(t.plan.group == group and in_secret(pkg, t) for t in tests):
            entries = {"max_score": _points(points[group]), "score_aggregation": "pass-fail"}
            if required.get(group):
                # Groups the package's group depends on, and theirs: the format names them one by one.
                entries["require_pass"] = "[" + ", ".join(f"secret/{folders[g]}" for g in required[group]) + "]"
            _testdata(os.path.join(data, "secret", folder, "test_group.yaml"), entries)


def depended_on(pkg: Package) -> dict[str, list[str]]:
    """{group: every group its points depend on, directly or through others},
    in the package's order."""
    direct = {g.name: g.depends for g in pkg.groups}
    order = [g.name for g in pkg.groups]
    closure: dict[str, list[str]] = {}
    for name in order:
        found = set(direct[name])
        for depended in direct[name]:
            found |= set(closure.get(depended, []))
        closure[name] = [g for g in order if g in found]
    return closure


def _output_cases_2025(pkg: Package, tests: list[Test], data: str) -> None:
    """The package's checker tests as data/valid_output (an output the checker
    accepts) and data/invalid_output (one it refuses: WA or PE), each with the
    test's input and answer."""
    by_number = {t.number: t for t in tests}
    for i, case in enumerate(pkg.checker_tests, 1):
        test = by_number[case.test]
        folder = "valid_output" if case.verdict == "OK" else "invalid_output"
        base = os.path.join(data, folder, f"{i:02d}")
        _copy(test.path, base + ".in")
        _copy(test.answer, base + ".ans")
        _copy(case.output, base + ".out")


def _zip(folder: str, zip_path: str) -> None:
    """The problem folder's content at the root of the zip, as judges import it."""
    entries = []
    for base, dirs, files in os.walk(folder):
        dirs.sort()
        for name in sorted(files):
            path = os.path.join(base, name)
            entries.append((path, os.path.relpath(path, folder)))
    with zipfile.ZipFile(zip_path + ".tmp", "w", zipfile.ZIP_DEFLATED) as z:
        for path, arcname in entries:
            info = zipfile.ZipInfo(arcname, ZIP_TIME)
            info.compress_type = zipfile.ZIP_DEFLATED
            info.external_attr = 0o644 << 16
            with open(path, "rb") as f:
                z.writestr(info, f.read())
    os.replace(zip_path + ".tmp", zip_path)
