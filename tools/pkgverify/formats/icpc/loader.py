"""A problem in the ICPC problem package format (a folder or a zip), read as a
package the tool can check: the tests and answers of data/ in the format's
order, each submission with the role of its folder, and the programs (input
validators, the output validator or the tool's default one, submissions)
built from their sources into <work>/icpc-bin/<problem>/. How the format
judges is in conventions.py; how it grades, in grading.py."""

from __future__ import annotations

import math
import os
import shutil
from concurrent.futures import ThreadPoolExecutor

from ...build import languages
from ...errors import PackageError
from ...model.problem import Group, Package, PlanLine, Solution
from ...reporting import Reporter
from ...system import outside
from . import grading as icpc_grading
from . import reader as icpc_format
from . import scripts
from .conventions import IcpcConventions
from .graders import CustomGrader
from .tables import V2025

DEFAULT_VALIDATOR = "icpc_default_validator"     # the tool's default output validator (tools/checkers)


def generated_data(folder: str, work: str) -> str | None:
    """The seam for the tests of generators/generators.yaml: the folder of a
    copy of the problem whose data/ holds the generated tests, or None while
    this tool does not generate them (it never writes the problem's folder)."""
    return None


def is_problem(path: str) -> bool:
    return path.endswith(".zip") or os.path.isfile(os.path.join(path, "problem.yaml"))


def _unpack(zip_path: str, work: str) -> str:
    dest = os.path.join(work, "icpc-import", os.path.splitext(os.path.basename(zip_path))[0])
    if os.path.isdir(dest):
        shutil.rmtree(dest)
    outside.extract_zip(zip_path, dest)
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
    if problem.version == V2025:
        # The samples are never scored; a group's points are its max_score, its rule its aggregation.
        groups = []
        for name in icpc_grading.scored_groups(problem):
            top = by_name[name].settings.max_score
            if name != "sample":
                groups.append(Group(name, math.inf if top is None else top, by_name[name].settings.aggregation, 0))
        return groups
    return [Group(name, by_name[name].settings.score_range[1],
                  "custom" if by_name[name].settings.grading == "custom" else by_name[name].settings.score_rule, 0)
            for name in icpc_grading.scored_groups(problem)]


# One program to build: (name, source, memory limit in MiB, run in its own
# folder, extra files: the problem's include files for a submission).
Job = tuple[str, languages.Source, int, bool, dict[str, bytes]]


def load(path: str, work: str, reporter: Reporter, jobs: int = 2,
         tool_bin: str = "") -> tuple[Package, IcpcConventions]:
    """The problem at path (a folder or a zip) as a package whose programs are
    built into <work>/icpc-bin/<problem>/, and the format's rules that judge
    it; tool_bin holds the tool's default output validator."""
    folder = _unpack(path, work) if path.endswith(".zip") else os.path.abspath(path)
    generators = os.path.join(folder, "generators", "generators.yaml")
    if os.path.isfile(generators) and not _has_secret_tests(folder):
        generated = generated_data(folder, work)
        if generated is None:
            raise PackageError(f"{generators}: the tests of this problem are made by it, and this tool does not "
                               "generate tests: data/ has no secret test yet, so nothing is judged (generate them "
                               "into data/ first)")
        folder = generated
    problem = icpc_format.read(folder)
    if os.path.isfile(os.path.join(folder, "generators", "generators.yaml")):
        problem.warnings.append("generators/generators.yaml: not run here: the tests judged are those in data/")
    ident = os.path.basename(folder.rstrip(os.sep))
    pkg = Package(path=os.path.join(folder, "problem.yaml"), ident=ident, name=problem.name, convention="icpc",
                  unchecked=list(problem.unchecked), plan_in_file=False)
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
    names = _Names(problem.input_validators + problem.answer_validators
                   + [problem.output_validator or DEFAULT_VALIDATOR] + [s.path for s in problem.submissions])
    validators, answer_validators, checker, tool_jobs, script_jobs = _judging_programs(problem, names, found)
    for name, script in script_jobs:
        scripts.install(script, os.path.join(pkg.bin_dir, name), os.path.relpath(script, folder))
    if any(scripts.missing(path) for path in problem.input_validators):
        pkg.unchecked.append("VIVA input validation")
    if not problem.output_validator:
        _copy_default(os.path.join(pkg.bin_dir, checker), default)
        pkg.targets.append(DEFAULT_VALIDATOR)
    grader = _grader(problem, names, tool_jobs, pkg.bin_dir)
    submissions, submission_jobs = _submissions(problem, names, found, pkg.skipped)
    reporter.note(f"{ident}: building {len(tool_jobs) + len(submission_jobs)} programs into {pkg.bin_dir}")
    failures = _build_all(tool_jobs + submission_jobs, pkg.bin_dir, jobs, problem.compile_time)
    dynamic = [(os.path.relpath(job[1].path, folder), text) for job, (failure, text) in
               zip(tool_jobs + submission_jobs, failures) if not failure and text]
    if dynamic:
        found.append(("warning", f"{len(dynamic)} program(s) linked without -static, which does not link here "
                                 f"({dynamic[0][1].split(': ', 1)[1].strip()}): {', '.join(w for w, _ in dynamic)}"))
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
            pkg.solutions.append(_solution(name, submission, problem, cases, grader))
            if problem.version == V2025:
                # Every submission with a rule that permits no TLE bounds the time limit from below.
                if any(rule.lower_bound for rule in submission.rules):
                    accepted.append(name)
            elif submission.folder == "accepted" and not submission.tagged:
                accepted.append(name)
    pkg.validator = validators[0] if validators else ""
    if problem.interactive:
        pkg.interactor = checker
    else:
        pkg.checker = checker
    found = [("fault", f) for f in problem.faults] + [("warning", w) for w in problem.warnings] + found
    rules = IcpcConventions(problem, cases, validators, checker, accepted, found, answer_validators,
                            [os.path.basename(p) for p in problem.input_validators], grader)
    for solution in pkg.solutions:
        rules.expectations[solution.name] = _expectation_of(solution)
    for _, text in found:
        if "not run" in text or "judged on its samples" in text:
            reporter.note(f"{ident}: {text}")
    return pkg, rules


def _has_secret_tests(folder: str) -> bool:
    """Whether data/secret holds an .in file (the tests are there already)."""
    secret = os.path.join(folder, "data", "secret")
    return any(f.endswith(".in") for _, _, files in os.walk(secret) for f in files)


def _judging_programs(problem: icpc_format.Problem, names: _Names,
                      found: list[tuple[str, str]]) -> tuple[list[str], list[str], str, list[Job],
                                                             list[tuple[str, str]]]:
    """The input validators' and answer validators' names, the output
    validator's name, the jobs that build them (none for the tool's default
    output validator) and the validation scripts to install, (name, path).
    A script that cannot run here (VIVA not installed) is left out with a
    warning."""
    jobs: list[Job] = []
    kinds: dict[str, list[str]] = {"input_validators": [], "answer_validators": []}
    script_jobs: list[tuple[str, str]] = []     # (name, path) of the validation scripts
    for folder, paths in (("input_validators", problem.input_validators),
                          ("answer_validators", problem.answer_validators)):
        for path in paths:
            if scripts.is_script(path):
                why = scripts.missing(path)
                if why:
                    found.append(("warning", f"{os.path.relpath(path, problem.folder)}: not run: {why}; the tests "
                                             "are not validated by it"))
                    continue
                name = names.give(path, folder)
                kinds[folder].append(name)
                script_jobs.append((name, path))
                continue
            program = languages.source(path)
            if program is None:
                found.append(("fault", f"{os.path.relpath(path, problem.folder)}: no language for this program"))
                continue
            program.transform = problem.substitute if problem.constants else None
            name = names.give(path, folder)
            kinds[folder].append(name)
            jobs.append((name, program, problem.validation_memory, False, {}))
    validators, answers = kinds["input_validators"], kinds["answer_validators"]
    if not problem.output_validator:
        return validators, answers, names.give(DEFAULT_VALIDATOR, "tool"), jobs, script_jobs
    program = languages.source(problem.output_validator)
    if program is None:
        raise PackageError(f"{problem.output_validator}: no language for the output validator")
    program.transform = problem.substitute if problem.constants else None
    checker = names.give(problem.output_validator, "output_validator")
    jobs.append((checker, program, problem.validation_memory, False, {}))
    return validators, answers, checker, jobs, script_jobs


def _grader(problem: icpc_format.Problem, names: _Names, jobs: list[Job], bin_dir: str) -> CustomGrader | None:
    """The problem's custom grader, its build added to jobs; None without one."""
    if not problem.grader:
        return None
    program = languages.source(problem.grader)
    where = os.path.relpath(problem.grader, problem.folder)
    if program is None:
        raise PackageError(f"{where}: no language for the grader")
    name = names.give(problem.grader, "graders")
    jobs.append((name, program, problem.validation_memory, False, {}))
    return CustomGrader(os.path.join(bin_dir, name), where, os.path.join(bin_dir, name + ".grades"))


def _submissions(problem: icpc_format.Problem, names: _Names, found: list[tuple[str, str]],
                 skipped: list[str]) -> tuple[dict[str, icpc_format.Submission], list[Job]]:
    """Each submission by its program name, and the jobs that build them."""
    submissions: dict[str, icpc_format.Submission] = {}
    jobs: list[Job] = []
    for submission in problem.submissions:
        where = os.path.relpath(submission.path, problem.folder)
        if submission.skip:
            found.append(("warning", f"{where}: not run: {submission.skip}"))
            skipped.append(where)
            continue
        program = languages.source(submission.path)
        if program is not None and submission.language:
            chosen = next((lang for lang in languages.LANGUAGES
                           if lang.ident == icpc_format.LANGUAGE_CODES.get(submission.language, submission.language)),
                          None)
            if chosen is None:
                found.append(("warning", f"{where}: not run: submissions.yaml gives it the language "
                                         f"{submission.language}, which this tool does not run"))
                skipped.append(where)
                continue
            program.language = chosen
        if program is None:
            found.append(("warning", f"{where}: not run: no known language for it"))
            skipped.append(where)
            continue
        if problem.languages is not None and program.language and program.language.ident not in problem.languages:
            found.append(("warning", f"{where}: not run: in {program.language.name}, which problem.yaml's "
                                     "languages does not allow"))
            skipped.append(where)
            continue
        program.transform = problem.substitute if problem.constants else None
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


def _build_all(jobs: list[Job], bin_dir: str, workers: int, seconds: float) -> list[tuple[str, str]]:
    """("", "") for each program built ("", "dynamic: ERROR" when it was
    linked without -static), else ("unavailable" or "failed", why)."""
    def build(job: Job) -> tuple[str, str]:
        name, program, memory, own_folder, extra = job
        try:
            built = languages.build_program(program, os.path.join(bin_dir, name), memory, own_folder, extra,
                                            seconds)
        except languages.Unavailable as e:
            return "unavailable", str(e)
        except languages.BuildFailed as e:
            return "failed", str(e)
        return "", f"dynamic: {built.dynamic}" if built.dynamic else ""

    with ThreadPoolExecutor(max_workers=workers) as pool:
        return list(pool.map(build, jobs))


def _solution(name: str, submission: icpc_format.Submission, problem: icpc_format.Problem,
              cases: dict[int, icpc_format.Case], grader: CustomGrader | None) -> Solution:
    """The submission as a solution of the package; its role holds by the
    format's grading (an expected score shows as the role "score")."""
    solution = Solution(name, submission.role, 0)
    if submission.score is not None and not submission.tagged:
        solution.role, solution.score = "score", submission.score
    kind = icpc_grading.Expectation2025 if problem.version == V2025 else icpc_grading.Expectation
    solution.expectation = kind(problem, submission, cases, grader)
    return solution


def _expectation_of(solution: Solution) -> icpc_grading.Expectation | icpc_grading.Expectation2025:
    expectation = solution.expectation
    assert isinstance(expectation, (icpc_grading.Expectation, icpc_grading.Expectation2025))   # set by _solution
    return expectation


def _copy_default(path: str, source: str) -> None:
    """The tool's default output validator, copied under the problem's
    programs at every load (a copy, never a link: nothing written through
    it can reach build/bin, and a copy changed since is replaced)."""
    temporary = path + ".tmp"
    if os.path.lexists(temporary):
        os.remove(temporary)
    shutil.copyfile(source, temporary)
    os.chmod(temporary, 0o755)
    os.replace(temporary, path)
