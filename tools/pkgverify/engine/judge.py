"""One problem, step by step: generate the tests from the plan, validate them,
check the problem, make the reference answers, run every solution on every
test and judge each run, then score and check the results. What each step
means in the problem's format is asked of its Conventions (conventions.py);
each step's result is filed in the problem's cache (system/cache.py) and
reused while nothing that decides it changed."""

from __future__ import annotations

import os
import shlex
import shutil
import threading
from dataclasses import asdict
from typing import Callable, Optional, TypeVar

from ..errors import PackageError, RunFault
from ..model.findings import Findings
from ..model.problem import Package, PlanLine
from ..model.results import Json, Outcome, ProblemReport, SolutionReport, Test
from ..reporting import Reporter
from ..system import cache, outside, runner
from ..system.runner import OUTPUT_LIMIT
from . import checks, pool, repeats
from .conventions import Conventions, Validation
from .programs import TOOL_LIMITS, executable, tail

Item = TypeVar("Item")
Done = TypeVar("Done")


class Judge:
    def __init__(self, package: Package, conventions: Conventions, bin_dir: str, work_dir: str, jobs: int,
                 reporter: Reporter, fresh: bool = False, tool: str = "", tests: Optional[set[int]] = None,
                 solutions: Optional[list[str]] = None, all_tests: bool = False) -> None:
        """tests: the numbers of the tests to run (None: all); solutions: the
        names of the solutions to run (None: all); tool: the digest of the
        tool and its runner, part of every cache key; all_tests: run every
        test of every solution, even once its role is decided."""
        self.pkg = package
        self.conventions = conventions
        self.bin_dir = package.bin_dir or bin_dir
        self.dir = os.path.join(work_dir, "tests", package.ident)
        self.jobs = jobs
        self.reporter = reporter
        self.fresh = fresh
        self.tool = tool
        self.lock = threading.Lock()      # the findings, written by the worker threads
        self.set_time_limit(package.time_limit)
        self.cache = cache.Cache(work_dir, f"{package.ident}-{cache.key_of({'p': package.path})[:12]}", self.fresh)
        self.chosen_tests = tests
        self.chosen_solutions = solutions
        self.all_tests = all_tests
        # What is known so far; the results file shows it when the run stops on the way.
        self.report = ProblemReport(package, checks=Findings(), time_limit=self.time_limit)
        if tests is not None or solutions is not None:
            self.report.subset = {"tests": sorted(tests) if tests is not None else None,
                                  "solutions": solutions}

    @property
    def whole(self) -> bool:
        """Every test of the plan is run (the package checks of the whole plan apply)."""
        return self.chosen_tests is None

    def set_time_limit(self, limit: float, stretch: float = checks.TL_STRETCH, output: int = OUTPUT_LIMIT) -> None:
        """Solutions run on up to stretch times the limit, so that the margin of a
        time-limit solution is known; over the limit is TL all the same."""
        self.time_limit = limit
        self.stretch = stretch
        memory = self.pkg.memory_limit << 20
        self.limits = runner.Limits(cpu=limit, wall=2 * limit + 1.0, memory=memory, output=output)
        measured = limit * stretch
        self.run_limits = runner.Limits(cpu=measured, wall=2 * measured + 1.0, memory=memory, output=output)
        if hasattr(self, "report"):
            self.report.time_limit = limit

    def program(self, name: str) -> str:
        path = os.path.join(self.bin_dir, name)
        if not executable(path):
            raise PackageError(f"{self.pkg.ident}: program {name} not found in {self.bin_dir}")
        return path

    def program_digest(self, name: str) -> str:
        return self.cache.digest(self.program(name))

    def key(self, kind: str, **parts: Json) -> str:
        """The cache key of one step: its kind, the tool and what decides it."""
        return cache.key_of({"kind": kind, "tool": self.tool, "convention": self.conventions.name, **parts})

    def parallel(self, items: list[Item], work: Callable[[Item], Done], label: str,
                 reused: Optional[Callable[[Done], bool]] = None, many: str = "faults") -> list[Done]:
        """work(item) for every item, self.jobs at a time (pool.py)."""
        return pool.parallel(items, work, self.jobs, self.reporter, label, reused, many)

    def check_programs(self) -> None:
        """Every program the package names must exist before any test is made."""
        missing = [name for name in self.pkg.programs() if not executable(os.path.join(self.bin_dir, name))]
        if missing:
            raise PackageError(f"{self.pkg.ident}: program{'s' if len(missing) > 1 else ''} "
                               f"{', '.join(missing)} not found in {self.bin_dir}")

    def run(self) -> ProblemReport:
        self.check_programs()
        try:
            return self._steps()
        finally:
            self.cache.save()

    def _steps(self) -> ProblemReport:
        rules = self.conventions
        folder = os.path.dirname(self.pkg.path)
        before = outside.file_digests(folder, [])
        self.prepare_folder()
        findings = self.report.checks
        tests = self.generate()
        self.report.tests = tests
        checks.reproducible(self, tests, findings)
        self.validate_tests(tests)
        if self.whole:
            rules.check_problem(self, tests, findings)
            checks.coverage(tests, findings)
        rules.make_answers(self, tests)
        rules.before_runs(self, tests, findings)
        self.judge_all(tests)
        solutions = self.report.solutions
        for s in solutions:
            s.groups = rules.group_scores(self, s, tests)
        checks.margins(self, solutions, findings)
        rules.after_runs(self, solutions, findings)
        checks.problem_folder_unchanged(folder, before, os.path.dirname(os.path.dirname(self.dir)), findings)
        self.report.complete = True
        return self.report

    def prepare_folder(self) -> None:
        """The problem's folder keeps the files of earlier runs (the outputs
        of reused runs stay there); --fresh starts it empty. Files of tests
        and solutions no longer in the package are removed."""
        if self.fresh and os.path.isdir(self.dir):
            shutil.rmtree(self.dir)
        os.makedirs(self.dir, exist_ok=True)
        if not self.whole or self.chosen_solutions is not None:
            return
        names = {os.path.basename(t.path) for t in self.plan_tests()}
        kept = names | {"refused", "statement", "answers"} | {s.name for s in self.pkg.solutions}
        for entry in os.listdir(self.dir):
            path = os.path.join(self.dir, entry)
            if os.path.isdir(path) and not os.path.islink(path):
                if entry not in kept:
                    shutil.rmtree(path)
                elif entry not in ("refused", "answers", "statement"):
                    for inner in os.listdir(path):
                        if inner.split(".", 1)[0] not in names:
                            remove(os.path.join(path, inner))
            elif entry.split(".", 1)[0] not in kept:
                os.remove(path)

    # Step 1: one numbered file per plan line.
    def plan_tests(self) -> list[Test]:
        width = max(2, len(str(len(self.pkg.plan))))
        return [Test(i, plan, os.path.join(self.dir, str(i).zfill(width))) for i, plan in enumerate(self.pkg.plan, 1)]

    def generate(self) -> list[Test]:
        tests = [t for t in self.plan_tests() if self.chosen_tests is None or t.number in self.chosen_tests]
        self.parallel(tests, self._generate_one, f"{self.pkg.ident}: generating", reused=bool)
        return tests

    def _generate_one(self, test: Test) -> bool:
        """Makes the test's file; True when the file of an earlier run was kept."""
        plan = test.plan
        if plan.file:
            if self.kept(plan, plan.file, test.path):
                test.digest = self.cache.digest(test.path)
                return True
            self.copy_named(plan, plan.file, test.path)
            test.digest = self.cache.digest(test.path)
            return False
        test.generation = self.key("generate", generator=self.program_digest(plan.generator), args=plan.args)
        record = self.cache.get(test.generation)
        if record and os.path.isfile(test.path) and self.cache.digest(test.path) == record["digest"]:
            test.digest = record["digest"]
            return True
        self.generate_to(plan, test.path, self.where(test))
        test.digest = self.cache.digest(test.path)
        self.cache.put(test.generation, {"digest": test.digest})
        return False

    def named_file(self, plan: PlanLine, source: str) -> tuple[str, str]:
        """(real path, place for messages) of a file a plan line names, once
        system/files has checked that it stays inside the problem folder."""
        folder = os.path.dirname(self.pkg.path)
        try:
            words = shlex.split(plan.text)
        except ValueError:
            words = []
        written = (words[1] if len(words) > 1 and words[0] == "file" and source == plan.file
                   else os.path.relpath(source, folder))
        where = f"{self.pkg.path}:{plan.line}" if self.pkg.plan_in_file else source
        return outside.package_file(folder, written, where), where

    def kept(self, plan: PlanLine, source: str, target: str) -> bool:
        """Whether target holds the bytes of the (regular, capped) file a plan
        line names already, as an earlier run copied it."""
        real, _ = self.named_file(plan, source)
        try:
            regular = os.path.isfile(real) and os.path.getsize(real) <= outside.max_file_size()
        except OSError:
            return False
        return regular and os.path.isfile(target) and self.cache.digest(real) == self.cache.digest(target)

    def copy_named(self, plan: PlanLine, source: str, target: str) -> None:
        """Copies a file a plan line names (a test, an answer, an invalid
        input) into the work folder, once system/files has checked it: a
        regular file inside the problem folder, within the size cap."""
        real, where = self.named_file(plan, source)
        outside.copy(real, target, where)

    def copy_given_answers(self, tests: list[Test]) -> None:
        for t in tests:
            t.answer = t.path + ".a"
            if not self.kept(t.plan, t.plan.answer, t.answer):
                self.copy_named(t.plan, t.plan.answer, t.answer)
            t.answer_digest = self.cache.digest(t.answer)

    def generate_to(self, plan: PlanLine, path: str, where: str) -> None:
        err = path + ".gen.err"
        result = runner.run([self.program(plan.generator)] + plan.args, None, path, err, TOOL_LIMITS)
        if not result.normal:
            raise PackageError(where + f": the generator failed ({result.describe()}): " + tail(err))

    def where(self, test: Test) -> str:
        return f"{self.pkg.ident}: test {test.number} (package line {test.plan.line}: {test.plan.text})"

    # Step 2: the validator must accept every test; it also logs the bounds hit.
    def validate(self, path: str, group: str = "", where: str = "") -> Validation:
        return self.conventions.validate(self, path, group, where)

    def validate_tests(self, tests: list[Test]) -> None:
        def one(test: Test) -> None:
            accepted, message, test.bounds, test.features = self.validate(test.path, test.plan.group,
                                                                          self.where(test))
            if not accepted:
                raise PackageError(self.where(test) + " is invalid " + message)

        self.parallel(tests, one, f"{self.pkg.ident}: validating", many="invalid tests")

    # Step 4: every solution on every test, judged by the conventions; runs
    # near the limit are repeated (repeats.py).
    def judge_all(self, tests: list[Test]) -> None:
        for program in (self.pkg.checker, self.pkg.interactor):
            if program:
                self.program(program)   # a missing program is reported before the runs
        chosen = [s for s in self.pkg.solutions
                  if self.chosen_solutions is None or s.name in self.chosen_solutions]
        group_of = {t.number: t.plan.group for t in tests}
        reports = [SolutionReport(s, every_test=self.whole, group_of=group_of) for s in chosen]
        self.report.solutions = reports
        pairs = [(r, t) for r in reports for t in tests]
        for r in reports:
            os.makedirs(os.path.join(self.dir, r.solution.name), exist_ok=True)
        again = repeats.Repeats(self, self.report.checks)
        decided: set[str] = set()      # solutions whose roles their settled runs decide
        unneeded: dict[str, int] = {}  # solution -> its runs not made for that

        def needed(report: SolutionReport) -> bool:
            """Whether the solution's next run can still change whether its role holds."""
            if self.all_tests or not self.whole:
                return True
            with self.lock:
                if report.solution.name in decided:
                    return False
                # A run waiting for its repeats near the limit may still change its verdict.
                settled = {n: o for n, o in report.outcomes.items() if not again.near(o)}
            if not self.conventions.role_decided(self, report, settled):
                return True
            with self.lock:
                decided.add(report.solution.name)
            return False

        def reused_first(pair: tuple[SolutionReport, Test]) -> Optional[Outcome]:
            """The outcome an earlier run left, taken in the tests' order before
            any run is made, so that the runs a warm check needs are those a
            serial one would (and no more: reused results decide first)."""
            report, test = pair
            if not needed(report):
                return None
            key = self.run_key(report.solution.name, test)
            record = self.cache.get(key)
            if record is None:
                return None
            outcome = Outcome(**record, reused=True)
            with self.lock:
                report.outcomes[test.number] = outcome
            again.offer(report, test, outcome, key)
            return outcome

        known = {(id(pair[0]), pair[1].number): reused_first(pair) for pair in pairs}

        def one(pair: tuple[SolutionReport, Test]) -> Optional[Outcome]:
            report, test = pair
            earlier = known[(id(report), test.number)]
            if earlier is not None:
                return earlier
            if not needed(report):
                with self.lock:
                    unneeded[report.solution.name] = unneeded.get(report.solution.name, 0) + 1
                return None
            try:
                outcome, key = self.run_solution(report.solution.name, test)
            except RunFault as e:
                # No verdict for this run, and the solution's role stays open;
                # the other runs go on, and the problem ends with every such fault.
                with self.lock:
                    report.faulted[test.number] = str(e)
                    self.report.checks.faults.append(str(e))
                return None
            # Kept as soon as known, so a stopped run still reports it.
            with self.lock:
                report.outcomes[test.number] = outcome
            again.offer(report, test, outcome, key)
            return outcome

        def reused(outcome: Optional[Outcome]) -> bool:
            return outcome is not None and outcome.reused

        try:
            self.parallel(pairs, one, f"{self.pkg.ident}: running", reused=reused)
        except BaseException:
            again.abort()
            raise
        again.finish()
        if unneeded:
            self.reporter.note(f"{self.pkg.ident}: {sum(unneeded.values())} of {len(pairs)} runs not made: the "
                               f"roles of {', '.join(sorted(unneeded))} were decided by their earlier tests "
                               "(--all-tests makes every run)")

    def run_key(self, name: str, test: Test) -> str:
        return self.key("run", solution=self.program_digest(name), input=test.digest, answer=test.answer_digest,
                        limits=asdict(self.run_limits), time_limit=self.time_limit,
                        **self.conventions.run_key(self, name, test))

    def run_solution(self, name: str, test: Test) -> tuple[Outcome, str]:
        """The outcome of one solution on one test, reused from an earlier run
        when nothing that decides it changed; and its cache key."""
        key = self.run_key(name, test)
        record = self.cache.get(key)
        if record is not None:
            return Outcome(**record, reused=True), key
        outcome = self.judge_one(name, test)
        self.cache.put(key, outcome.record())
        return outcome, key

    def judge_one(self, name: str, test: Test, limits: Optional[runner.Limits] = None) -> Outcome:
        """Runs one solution on one test and judges it."""
        return self.conventions.judge_run(self, name, test, limits or self.run_limits)


def remove(path: str) -> None:
    """Removes a file or a folder a solution's run left."""
    if os.path.isdir(path) and not os.path.islink(path):
        shutil.rmtree(path)
    else:
        os.remove(path)
