"""A problem in the ICPC problem package format (a folder or a zip), read as a
package the tool can check: the tests and answers of data/ in the format's
order, each submission with the role of its folder, and the programs (input
validators, the output validator or the tool's default one, submissions)
built from their sources into <work>/icpc-bin/<problem>/. How the format
judges is in icpc_judging; how it grades, in icpc_grading."""

from __future__ import annotations

import os
import shutil
import sys
from concurrent.futures import ThreadPoolExecutor

from . import icpc_format, icpc_grading, icpc_judging, languages, safefiles
from .package import ROLES, Group, Package, PackageError, PlanLine, Solution

# The folders of the format whose role is one of the tool's own roles (the export writes these).
ROLE_OF_FOLDER = {folder: role for folder, (_, role) in icpc_format.FOLDERS.items() if role in ROLES}
CXX_SOURCES = (".cpp", ".cc", ".cxx")
DEFAULT_VALIDATOR = "icpc_default_validator"     # the tool's default output validator (tools/checkers)


def is_problem(path: str) -> bool:
    return path.endswith(".zip") or os.path.isfile(os.path.join(path, "problem.yaml"))


def _unpack(zip_path: str, work: str) -> str:
    dest = os.path.join(work, "icpc-import", os.path.splitext(os.path.basename(zip_path))[0])
    if os.path.isdir(dest):
        shutil.rmtree(dest)
    safefiles.extract_zip(zip_path, dest)
    if not os.path.isfile(os.path.join(dest, "problem.yaml")):
        raise PackageError(f"{zip_path}: no problem.yaml at the root of the zip")
    return dest


class _Names:
    """Program names, unique within the problem: the file's name without its
    extension, or with it when another program has the same stem, or
    prefixed by the folder when even that is taken."""

    def __init__(self, paths: list[str]) -> None:
        self.taken: set[str] = set()
        self.stems: dict[str, int] = {}
        for path in paths:
            stem = os.path.splitext(os.path.basename(path))[0]
            self.stems[stem] = self.stems.get(stem, 0) + 1

    def give(self, path: str, folder: str) -> str:
        base = os.path.basename(path)
        stem = os.path.splitext(base)[0]
        choices = [stem] if self.stems.get(stem, 0) <= 1 else []
        choices += [base, f"{folder}-{base}", f"{folder}-{base}-{len(self.taken)}"]
        name = next(c for c in choices if c not in self.taken)
        self.taken.add(name)
        return name


def _plan(problem: icpc_format.Problem) -> tuple[list[PlanLine], dict[int, icpc_format.Case]]:
    plan, cases = [], {}
    for number, case in enumerate(problem.root.cases(), 1):
        plan.append(PlanLine(number, os.path.relpath(case.input, problem.folder), file=case.input,
                             answer=case.answer, sample=case.name.startswith("sample/"), group=case.group.name))
        cases[number] = case
    return plan, cases


def _groups(problem: icpc_format.Problem) -> list[Group]:
    """The score table's groups (scoring problems): those that hold tests, each
    with the top of its score range as its points and its score rule."""
    if not problem.scoring:
        return []
    by_name = {g.name: g for g in problem.root.groups()}
    return [Group(name, by_name[name].settings.score_range[1], by_name[name].settings.score_rule, 0)
            for name in icpc_grading.scored_groups(problem)]


# One program to build: (name, source, memory limit in MiB, run in its own
# folder, extra files: the problem's include files for a submission).
Job = tuple[str, languages.Source, int, bool, dict[str, bytes]]


def load(path: str, work: str, jobs: int = 2, tool_bin: str = "") -> Package:
    """The problem at path (a folder or a zip) as a package whose programs are
    built into <work>/icpc-bin/<problem>/; tool_bin holds the tool's default
    output validator."""
    folder = _unpack(path, work) if path.endswith(".zip") else os.path.abspath(path)
    problem = icpc_format.read(folder)
    ident = os.path.basename(folder.rstrip(os.sep))
    pkg = Package(path=os.path.join(folder, "problem.yaml"), ident=ident, name=problem.name, convention="icpc")
    # A computed limit is set once the accepted submissions have run.
    pkg.time_limit = problem.time_limit or 1.0
    pkg.memory_limit = problem.memory
    pkg.plan, cases = _plan(problem)
    if not pkg.plan:
        raise PackageError(f"{folder}: no tests in data/sample or data/secret")
    pkg.groups = _groups(problem)
    default = os.path.join(tool_bin, DEFAULT_VALIDATOR)
    if not problem.output_validator and not (os.path.isfile(default) and os.access(default, os.X_OK)):
        raise PackageError(f"{ident}: program {DEFAULT_VALIDATOR} (the default output validator) not found in "
                           f"{tool_bin} (the programs folder: build it with ./verify, or name another with --bin DIR)")
    pkg.bin_dir = os.path.join(work, "icpc-bin", ident)
    os.makedirs(pkg.bin_dir, exist_ok=True)
    found: list[tuple[str, str]] = []     # ("fault" or "warning", text)
    names = _Names(problem.input_validators + [problem.output_validator or DEFAULT_VALIDATOR]
                   + [s.path for s in problem.submissions])
    validators, checker, tool_jobs = _judging_programs(problem, names, found)
    if not problem.output_validator:
        _link_default(os.path.join(pkg.bin_dir, checker), default)
        pkg.targets.append(DEFAULT_VALIDATOR)
    submissions, submission_jobs = _submissions(problem, names, found, pkg.skipped)
    print(f"{ident}: building {len(tool_jobs) + len(submission_jobs)} programs into {pkg.bin_dir}",
          file=sys.stderr, flush=True)
    failures = _build_all(tool_jobs + submission_jobs, pkg.bin_dir, jobs)
    for (_, program, _, _, _), (failure, text) in zip(tool_jobs, failures):
        if failure:
            raise PackageError(f"{os.path.relpath(program.path, folder)}: {text}")
    accepted: list[str] = []
    for (name, program, _, _, _), (failure, text) in zip(submission_jobs, failures[len(tool_jobs):]):
        where = os.path.relpath(program.path, folder)
        submission = submissions[name]
        if failure == "unavailable":
            found.append(("warning", f"{where}: not run: {text}; its role is not checked"))
            pkg.skipped.append(where)
        elif failure and "CE" in submission.expected:
            found.append(("warning", f"{where}: does not compile, as its @EXPECTED_RESULTS@ line expects"))
        elif failure:
            found.append(("fault", f"{where}: {text}"))
        else:
            pkg.solutions.append(_solution(name, submission, problem, cases))
            if submission.folder == "accepted" and not submission.tagged:
                accepted.append(name)
    pkg.validator = validators[0] if validators else ""
    if problem.interactive:
        pkg.interactor = checker
    else:
        pkg.checker = checker
    found = ([("fault", f) for f in problem.faults] + [("warning", w) for w in problem.warnings]
             + [("warning", "not supported: " + n) for n in problem.notes] + found)
    pkg.format = icpc_judging.Rules(problem, cases, validators, checker, accepted, found)
    for _, text in found:
        if text.startswith("not supported") or "not run" in text:
            print(f"{ident}: {text}", file=sys.stderr, flush=True)
    return pkg


def _judging_programs(problem: icpc_format.Problem, names: _Names,
                      found: list[tuple[str, str]]) -> tuple[list[str], str, list[Job]]:
    """The input validators' names, the output validator's name and the jobs
    that build them (none for the tool's default output validator)."""
    jobs: list[Job] = []
    validators = []
    for path in problem.input_validators:
        program = languages.source(path)
        if program is None:
            found.append(("fault", f"{os.path.relpath(path, problem.folder)}: no language for this input validator"))
            continue
        name = names.give(path, "input_validators")
        validators.append(name)
        jobs.append((name, program, problem.validation_memory, False, {}))
    if not problem.output_validator:
        return validators, names.give(DEFAULT_VALIDATOR, "tool"), jobs
    program = languages.source(problem.output_validator)
    if program is None:
        raise PackageError(f"{problem.output_validator}: no language for the output validator")
    checker = names.give(problem.output_validator, "output_validator")
    jobs.append((checker, program, problem.validation_memory, False, {}))
    return validators, checker, jobs


def _submissions(problem: icpc_format.Problem, names: _Names, found: list[tuple[str, str]],
                 skipped: list[str]) -> tuple[dict[str, icpc_format.Submission], list[Job]]:
    """Each submission by its program name, and the jobs that build them."""
    submissions: dict[str, icpc_format.Submission] = {}
    jobs: list[Job] = []
    for submission in problem.submissions:
        where = os.path.relpath(submission.path, problem.folder)
        program = languages.source(submission.path)
        if program is None:
            found.append(("warning", f"{where}: not run: no known language for it"))
            skipped.append(where)
            continue
        size = sum(os.path.getsize(os.path.join(submission.path, f)) for f in program.files) \
            if os.path.isdir(submission.path) else os.path.getsize(submission.path)
        if size > problem.code << 10:
            found.append(("fault", f"{where}: {size / 1024:.1f} KiB, over the code size limit {problem.code} KiB"))
        name = names.give(submission.path, submission.folder)
        submissions[name] = submission
        extra = dict(problem.includes.get("default", {}))
        if program.language:
            extra.update(problem.includes.get(program.language.ident, {}))
        jobs.append((name, program, problem.memory, True, extra))
    return submissions, jobs


def _build_all(jobs: list[Job], bin_dir: str, workers: int) -> list[tuple[str, str]]:
    """("", "") for each program built, else ("unavailable" or "failed", why)."""
    def build(job: Job) -> tuple[str, str]:
        name, program, memory, own_folder, extra = job
        try:
            languages.build_program(program, os.path.join(bin_dir, name), memory, own_folder, extra)
        except languages.Unavailable as e:
            return "unavailable", str(e)
        except languages.BuildFailed as e:
            return "failed", str(e)
        return "", ""

    with ThreadPoolExecutor(max_workers=workers) as pool:
        return list(pool.map(build, jobs))


def _solution(name: str, submission: icpc_format.Submission, problem: icpc_format.Problem,
              cases: dict[int, icpc_format.Case]) -> Solution:
    """The submission as a solution of the package; its role holds by the
    format's grading (an expected score shows as the role "score")."""
    solution = Solution(name, submission.role, 0)
    if submission.score is not None and not submission.tagged:
        solution.role, solution.score = "score", submission.score
    solution.expectation = icpc_grading.Expectation(problem, submission, cases)
    return solution


def _link_default(path: str, target: str) -> None:
    """The tool's default output validator, under the problem's programs."""
    if os.path.lexists(path):
        os.remove(path)
    os.symlink(target, path)
