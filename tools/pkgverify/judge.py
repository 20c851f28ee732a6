"""One problem, step by step: generate the tests from the plan, validate them,
make the reference answers with the main solution, run every solution on every
test and judge each output with the checker. Each step's result is filed in
the problem's cache (cache.py) and reused while nothing that decides it
changed."""

from __future__ import annotations

import os
import shlex
import shutil
import signal
import sys
import threading
from concurrent.futures import ThreadPoolExecutor, as_completed
from dataclasses import asdict, dataclass, field
from typing import Callable, Optional, TypedDict, TypeVar

from . import (cache, checks, interact, processes, repeats, results, runner, safefiles, scores,
               statement)
from .cache import Json
from .checks import Findings
from .package import FAILING, Package, PackageError, PlanLine, RunFault, Solution, role_allows, role_holds
from .runner import OUTPUT_LIMIT

# Limits for the package's own programs (generators, validators, checkers):
# they are trusted, so the limits only stop a program that hangs.
# Generators may write large tests: their output cap is 1 GiB.
TOOL_LIMITS = runner.Limits(cpu=60.0, wall=120.0, memory=4 << 30, output=1 << 30)

TESTSET = "tests"     # the test set named to the validator (--testset)

Bounds = dict[str, set[str]]    # value name -> the sides of its range a test hits: "min", "max"
Features = dict[str, bool]      # declared feature -> hit
Item = TypeVar("Item")
Done = TypeVar("Done")


@dataclass
class Test:
    number: int
    plan: PlanLine
    path: str
    answer: str = ""
    bounds: Bounds = field(default_factory=dict)
    features: Features = field(default_factory=dict)
    digest: str = ""          # SHA-256 of the test's bytes
    answer_digest: str = ""
    generation: str = ""      # cache key of its generation ("" for a file of the package)


@dataclass
class Outcome:
    verdict: str
    time: float
    memory: int
    message: str = ""
    fraction: float = 0.0     # share of the test's points: 1 for OK, 0 for a failure
    repeats: list[float] = field(default_factory=list)   # CPU times of the serial repeats near the limit
    stopped: str = ""         # the limit that stopped the run: "cpu", "wall", "idle", "memory", "output" or ""
    # A problem judged by another format's conventions (Package.format): the
    # verdicts in that format's terms at the time limit and at the stretched
    # limit, and the test's score given by its output validator.
    format_verdicts: tuple[str, str] = ("", "")
    score: "float | None" = None
    stderr: str = ""          # the start of the run's standard error, marked when the runner cut it
    reused: bool = False      # taken from the cache of an earlier run

    def record(self) -> dict[str, Json]:
        values = asdict(self)
        del values["reused"]
        return values


@dataclass
class SolutionReport:
    solution: Solution
    outcomes: dict[int, Outcome] = field(default_factory=dict)  # test number -> Outcome
    groups: dict[str, float] = field(default_factory=dict)      # group name -> points (scored problems)
    every_test: bool = True   # run on every test of the plan (else on a subset: the role is not confirmed)
    faulted: dict[int, str] = field(default_factory=dict)   # test number -> the fault that left it without a verdict

    def counts(self) -> dict[str, int]:
        counts: dict[str, int] = {}
        for o in self.outcomes.values():
            counts[o.verdict] = counts.get(o.verdict, 0) + 1
        return counts

    def score(self) -> Optional[float]:
        if self.solution.expectation:
            return self.solution.expectation.score(self.outcomes)
        return sum(self.groups.values()) if self.groups else None

    def holds(self) -> Optional[bool]:
        """Whether the role holds; on a subset of the tests False when a run
        contradicts it, None otherwise (the other tests could still); None
        when a fault left a run without a verdict."""
        if self.faulted:
            return None
        if not self.every_test:
            return None if self.solution.expectation or role_allows(self.solution.role, self.counts()) else False
        if self.solution.expectation:
            return self.solution.expectation.holds(self.outcomes)
        return role_holds(self.solution.role, self.counts(), self.score(), self.solution.score)

    def first_failure(self) -> Optional[tuple[int, Outcome]]:
        for number in sorted(self.outcomes):
            if self.outcomes[number].verdict in FAILING:
                return number, self.outcomes[number]
        return None

    def slowest(self) -> float:
        return max((o.time for o in self.outcomes.values()), default=0.0)

    def peak_memory(self) -> int:
        return max((o.memory for o in self.outcomes.values()), default=0)

    def reused(self) -> int:
        return sum(o.reused for o in self.outcomes.values())


class Subset(TypedDict):
    """The part of the plan a partial run covers (None: all of it)."""
    tests: Optional[list[int]]
    solutions: Optional[list[str]]


@dataclass
class ProblemReport:
    package: Package
    tests: list[Test] = field(default_factory=list)
    solutions: list[SolutionReport] = field(default_factory=list)   # in package order
    complete: bool = False    # every step done (else the run stopped on the way)
    checks: Findings = field(default_factory=Findings)   # faults, warnings, coverage, margins
    # test number -> sample interaction (interactive problems)
    interactions: dict[int, bytes] = field(default_factory=dict)
    subset: Optional[Subset] = None

    def tests_by_number(self) -> dict[int, Test]:
        return {t.number: t for t in self.tests}


class Progress:
    """'problem_a: running 37/120' on one updated line of a terminal; a line
    at every quarter otherwise; the count of results reused at the end."""

    def __init__(self, label: str, total: int) -> None:
        self.label, self.total, self.done, self.reused = label, total, 0, 0
        self.tty = sys.stderr.isatty()
        self.next_mark = 1
        self._show()

    def step(self, reused: bool = False) -> None:
        self.done += 1
        self.reused += reused
        self._show()

    def _text(self) -> str:
        text = f"{self.label} {self.done}/{self.total}"
        if self.done == self.total and self.reused:
            text += f" ({self.reused} reused)"
        return text

    def _show(self) -> None:
        if self.tty:
            end = "\n" if self.done == self.total else ""
            print(f"\r{self._text()}", end=end, file=sys.stderr, flush=True)
        elif self.done == self.total or self.done * 4 >= self.next_mark * self.total:
            print(self._text(), file=sys.stderr, flush=True)
            while self.next_mark * self.total <= self.done * 4:
                self.next_mark += 1


class Judge:
    def __init__(self, package: Package, bin_dir: str, work_dir: str, jobs: int, fresh: bool = False,
                 tool: str = "", tests: Optional[set[int]] = None, solutions: Optional[list[str]] = None) -> None:
        """tests: the numbers of the tests to run (None: all); solutions: the
        names of the solutions to run (None: all); tool: the digest of the
        tool and its runner, part of every cache key."""
        self.pkg = package
        self.bin_dir = package.bin_dir or bin_dir
        # The conventions of an imported format (icpc_judging.Rules), or None.
        self.format = package.format
        self.dir = os.path.join(work_dir, "tests", package.ident)
        self.jobs = jobs
        # A problem of another format is judged by its hooks, afresh at every run.
        self.fresh = fresh or package.format is not None
        self.tool = tool
        self.lock = threading.Lock()      # the findings, written by the worker threads
        self.set_time_limit(package.time_limit)
        self.cache = cache.Cache(work_dir, f"{package.ident}-{cache.key_of({'p': package.path})[:12]}", self.fresh)
        self.chosen_tests = tests
        self.chosen_solutions = solutions
        # What is known so far; the results file shows it when the run stops on the way.
        self.report = ProblemReport(package, checks=checks.Findings())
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
        self.pkg.time_limit = limit
        self.stretch = stretch
        memory = self.pkg.memory_limit << 20
        self.limits = runner.Limits(cpu=limit, wall=2 * limit + 1.0, memory=memory, output=output)
        measured = limit * stretch
        self.run_limits = runner.Limits(cpu=measured, wall=2 * measured + 1.0, memory=memory, output=output)

    def program(self, name: str) -> str:
        path = os.path.join(self.bin_dir, name)
        if not _executable(path):
            raise PackageError(f"{self.pkg.ident}: program {name} not found in {self.bin_dir}")
        return path

    def main_name(self) -> str:
        main = self.pkg.main
        if main is None:
            raise PackageError(f"{self.pkg.path}: no solution with the role main")
        return main.name

    def program_digest(self, name: str) -> str:
        return self.cache.digest(self.program(name))

    def key(self, kind: str, **parts: Json) -> str:
        """The cache key of one step: its kind, the tool and what decides it."""
        return cache.key_of({"kind": kind, "tool": self.tool, "convention": self.pkg.convention, **parts})

    def check_programs(self) -> None:
        """Every program the package names must exist before any test is made."""
        missing = [name for name in self.pkg.programs() if not _executable(os.path.join(self.bin_dir, name))]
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
        self.prepare_folder()
        findings = self.report.checks
        tests = self.generate()
        self.report.tests = tests
        checks.reproducible(self, tests, findings)
        self.validate(tests)
        if self.whole:
            (self.format.check_problem if self.format else checks.validator_refusals)(self, tests, findings)
            checks.coverage(tests, findings)
        self.make_answers(tests)
        if self.whole:
            findings.faults += self.check_statement(tests)
        if self.format:
            self.format.before_runs(self, tests)
        self.judge_all(tests)
        solutions = self.report.solutions
        for s in solutions:
            if not self.pkg.groups:
                s.groups = {}
            elif s.solution.expectation:
                s.groups = s.solution.expectation.group_scores(s.outcomes)
            else:
                s.groups = scores.group_scores(self.pkg, tests, s.outcomes)
        checks.margins(self, solutions, findings)
        if self.format:
            self.format.after_runs(self, solutions, findings)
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
        kept = names | {"refused", "statement"} | {s.name for s in self.pkg.solutions}
        for entry in os.listdir(self.dir):
            path = os.path.join(self.dir, entry)
            if os.path.isdir(path) and not os.path.islink(path):
                if entry not in kept:
                    shutil.rmtree(path)
                else:
                    for inner in os.listdir(path):
                        if inner.split(".", 1)[0] not in names and entry != "refused":
                            os.remove(os.path.join(path, inner))
            elif entry.split(".", 1)[0] not in kept:
                os.remove(path)

    def parallel(self, items: list[Item], work: Callable[[Item], Done], label: str,
                 reused: Optional[Callable[[Done], bool]] = None, many: str = "faults") -> list[Done]:
        """work(item) for every item, self.jobs at a time, with progress; the
        results in the items' order. reused(result): whether it came from the
        cache. A fault of the package in one item does not stop the others:
        the step ends with every fault it found, in the items' order, under a
        line that counts them ('3 faults:', or many for another word)."""
        if not items:
            return []
        progress = Progress(label, len(items))
        results: list[Done] = [None] * len(items)   # type: ignore[list-item]  # each task sets its own
        faults: dict[int, str] = {}

        def task(index: int) -> int:
            try:
                results[index] = work(items[index])
            except safefiles.NoSpace:
                raise       # every other item would meet the full disk too
            except PackageError as e:
                faults[index] = str(e)
            return index

        with ThreadPoolExecutor(max_workers=self.jobs) as pool:
            futures = [pool.submit(task, i) for i in range(len(items))]
            try:
                for future in as_completed(futures):
                    index = future.result()
                    progress.step(index not in faults and bool(reused and reused(results[index])))
            except BaseException as e:
                for f in futures:
                    f.cancel()
                if not isinstance(e, PackageError):
                    processes.stop_all()
                raise
        if faults:
            # One program missing for every item is said once.
            said = list(dict.fromkeys(faults[i] for i in sorted(faults)))
            raise PackageError(said[0] if len(said) == 1 else f"{len(said)} {many}:\n" + "\n".join(said))
        return results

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
        safefiles has checked that it stays inside the problem folder."""
        folder = os.path.dirname(self.pkg.path)
        try:
            words = shlex.split(plan.text)
        except ValueError:
            words = []
        written = (words[1] if len(words) > 1 and words[0] == "file" and source == plan.file
                   else os.path.relpath(source, folder))
        where = source if self.format else f"{self.pkg.path}:{plan.line}"
        return safefiles.package_file(folder, written, where), where

    def kept(self, plan: PlanLine, source: str, target: str) -> bool:
        """Whether target holds the bytes of the (regular, capped) file a plan
        line names already, as an earlier run copied it."""
        real, _ = self.named_file(plan, source)
        try:
            regular = os.path.isfile(real) and os.path.getsize(real) <= safefiles.max_file_size()
        except OSError:
            return False
        return regular and os.path.isfile(target) and self.cache.digest(real) == self.cache.digest(target)

    def copy_named(self, plan: PlanLine, source: str, target: str) -> None:
        """Copies a file a plan line names (a test, an answer, an invalid
        input) into the work folder, once safefiles has checked it: a regular
        file inside the problem folder, within the size cap."""
        real, where = self.named_file(plan, source)
        safefiles.copy(real, target, where)

    def generate_to(self, plan: PlanLine, path: str, where: str) -> None:
        err = path + ".gen.err"
        result = runner.run([self.program(plan.generator)] + plan.args, None, path, err, TOOL_LIMITS)
        if not result.normal:
            raise PackageError(where + f": the generator failed ({result.describe()}): " + tail(err))

    def where(self, test: Test) -> str:
        return f"{self.pkg.ident}: test {test.number} (package line {test.plan.line}: {test.plan.text})"

    # Step 2: the validator must accept every test; it also logs the bounds hit.
    def validate(self, tests: list[Test]) -> None:
        def one(test: Test) -> None:
            accepted, message, test.bounds, test.features = self.run_validator(test.path, test.plan.group,
                                                                               self.where(test))
            if not accepted:
                raise PackageError(self.where(test) + " is invalid " + message)

        self.parallel(tests, one, f"{self.pkg.ident}: validating", many="invalid tests")

    def validator_context(self, group: str) -> list[str]:
        """--testset and --group (when the test has one), as validators expect."""
        return ["--testset", TESTSET] + (["--group", group] if group else [])

    def run_validator(self, path: str, group: str = "", where: str = "") -> tuple[bool, str, Bounds, Features]:
        """(accepted, '(exit code 3): message', bounds, features) for the input
        in path. A validator that does not end by its convention (killed by a
        signal, stopped by a limit, an exit code no program gives) is a fault
        of the package, never a refusal; where names the input in it."""
        if self.format:
            return self.format.validate(self, path)
        context = self.validator_context(group)
        key = self.key("validate", validator=self.program_digest(self.pkg.validator), args=context,
                       input=self.cache.digest(path))
        record = self.cache.get(key)
        if record is None:
            log = path + ".bounds"
            err = path + ".val.err"
            remove_stale(log, err)
            result = runner.run([self.program(self.pkg.validator), *context, "--testOverviewLogFileName", log],
                                path, os.devnull, err, TOOL_LIMITS)
            failure = abnormal_end(result)
            if failure:
                raise PackageError(f"{where or path}: the validator {self.pkg.validator} failed ({failure}): "
                                   + tail(err))
            bounds, features = _read_overview(log)
            record = {"accepted": result.normal, "message": f"({result.describe()}): " + tail(err),
                      "bounds": {name: sorted(sides) for name, sides in bounds.items()}, "features": features}
            self.cache.put(key, record)
        bounds = {name: set(sides) for name, sides in record["bounds"].items()}
        return record["accepted"], record["message"], bounds, dict(record["features"])

    # Step 3: the main solution's outputs are the answers (in an interactive
    # problem, the test outputs the interactor wrote for it).
    def make_answers(self, tests: list[Test]) -> None:
        if all(t.plan.answer for t in tests):
            for t in tests:     # answers given with the tests (an imported problem)
                t.answer = t.path + ".a"
                if not self.kept(t.plan, t.plan.answer, t.answer):
                    self.copy_named(t.plan, t.plan.answer, t.answer)
                t.answer_digest = self.cache.digest(t.answer)
            return
        main_name = self.main_name()
        main = self.program(main_name)
        parts = {"main": self.program_digest(main_name), "limits": asdict(self.limits)}
        if self.pkg.interactor:
            parts["interactor"] = self.program_digest(self.pkg.interactor)

        def one(test: Test) -> bool:
            """Makes the test's answer; True when an earlier run's is kept."""
            test.answer = test.path + ".a"
            key = self.key("answer", input=test.digest, **parts)
            record = self.cache.get(key)
            if record and os.path.isfile(test.answer) and self.cache.digest(test.answer) == record["digest"]:
                test.answer_digest = record["digest"]
                return True
            if self.pkg.interactor:
                base = test.path + ".main"
                outcome = self._interact(main, test, test.answer, os.devnull, base, self.limits)
                if outcome.verdict != "OK":
                    raise PackageError(self.where(test) + f": the main solution {main_name} gave no answer "
                                       f"({outcome.verdict}: {outcome.message})")
                if not os.path.isfile(test.answer):
                    if self.pkg.checker:
                        raise PackageError(self.where(test) + f": the interactor {self.pkg.interactor} wrote no "
                                           f"test output ({test.answer}) for the checker to read")
                    open(test.answer, "wb").close()   # nothing reads it: the interactor judges alone
            else:
                result = runner.run([main], test.path, test.answer, os.devnull, self.limits)
                if not result.normal:
                    raise PackageError(self.where(test) + f": the main solution {main_name} gave no answer "
                                       f"({result.describe()})")
            test.answer_digest = self.cache.digest(test.answer)
            self.cache.put(key, {"digest": test.answer_digest})
            return False

        self.parallel(tests, one, f"{self.pkg.ident}: answers", reused=bool)

    def check_statement(self, tests: list[Test]) -> list[str]:
        """The faults of the statement (statement.py), kept with a key of the
        problem folder's files, the samples and the programs that show them."""
        if not self.pkg.statement:
            return []
        samples = [(t.number, t.digest, t.answer_digest) for t in tests if t.plan.sample]
        programs = [self.program_digest(p) for p in (self.main_name(), self.pkg.interactor) if p]
        key = self.key("statement", sources=results.sources_hash(os.path.dirname(self.pkg.path)),
                       statement=self.pkg.statement, samples=samples, programs=programs,
                       renderer=shutil.which("lualatex") or "")
        record = self.cache.get(key)
        if record is None:
            faults, interactions = statement.check(self.pkg, tests, self.program, os.path.join(self.dir, "statement"))
            record = {"faults": faults, "interactions": {str(n): b.decode("latin-1") for n, b in interactions.items()}}
            self.cache.put(key, record)
        self.report.interactions = {int(n): text.encode("latin-1") for n, text in record["interactions"].items()}
        return list(record["faults"])

    # Step 4: every solution on every test, judged by the checker; runs near
    # the limit are repeated (repeats.py).
    def judge_all(self, tests: list[Test]) -> None:
        for program in (self.pkg.checker, self.pkg.interactor):
            if program:
                self.program(program)   # a missing program is reported before the runs
        chosen = [s for s in self.pkg.solutions
                  if self.chosen_solutions is None or s.name in self.chosen_solutions]
        reports = [SolutionReport(s, every_test=self.whole) for s in chosen]
        self.report.solutions = reports
        pairs = [(r, t) for r in reports for t in tests]
        for r in reports:
            os.makedirs(os.path.join(self.dir, r.solution.name), exist_ok=True)
        again = repeats.Repeats(self, self.report.checks)

        def one(pair: tuple[SolutionReport, Test]) -> Optional[Outcome]:
            report, test = pair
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

    def run_key(self, name: str, test: Test) -> str:
        return self.key("run", interactive=bool(self.pkg.interactor), solution=self.program_digest(name),
                        input=test.digest, answer=test.answer_digest,
                        checker=self.program_digest(self.pkg.checker) if self.pkg.checker else "",
                        checker_args=self.pkg.checker_args,
                        interactor=self.program_digest(self.pkg.interactor) if self.pkg.interactor else "",
                        limits=asdict(self.run_limits), time_limit=self.pkg.time_limit,
                        points_scale=self.pkg.points_scale)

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
        limits = limits or self.run_limits
        if self.format:
            return self.format.judge_one(self, name, test, limits)
        base = os.path.join(self.dir, name, os.path.basename(test.path))
        output = base + ".out"
        if self.pkg.interactor:
            return self._interact(self.program(name), test, output, test.answer, base, limits)
        result = runner.run([self.program(name)], test.path, output, base + ".err", limits)
        outcome = self._run_verdict(result) or self._checked(test, output, result, base)
        outcome.stderr = _stderr_text(base + ".err", result)
        return outcome

    def _run_verdict(self, result: runner.RunResult, pipe_closed_ends: bool = False) -> Optional[Outcome]:
        """TL, ML or RE for a run that did not end normally within the limit;
        None otherwise. pipe_closed_ends: a death by SIGPIPE (its reader gone)
        is a normal end."""
        if result.stopped == "output":
            return Outcome("RE", result.cpu, result.memory, f"output over {OUTPUT_LIMIT >> 20} MiB", stopped="output")
        if result.stopped in ("cpu", "wall") or result.cpu > self.pkg.time_limit:
            message = result.describe() if result.stopped else f"CPU time {result.cpu:.2f} s"
            return Outcome("TL", result.cpu, result.memory, message, stopped=result.stopped)
        if result.stopped == "memory":
            return Outcome("ML", result.cpu, result.memory, result.describe(), stopped="memory")
        if not result.normal and not (pipe_closed_ends and result.exit_code == -signal.SIGPIPE and not result.message):
            return Outcome("RE", result.cpu, result.memory, result.describe())
        return None

    def _checked(self, test: Test, output: str, result: runner.RunResult, base: str) -> Outcome:
        if not self.pkg.checker:
            return Outcome("OK", result.cpu, result.memory, "", 1.0)
        verdict, fraction, message = self.check(self.program(self.pkg.checker), test, output, base + ".chk")
        return Outcome(verdict, result.cpu, result.memory, message, fraction)

    def check(self, checker: str, test: Test, output: str, report_base: str,
              answer: Optional[str] = None) -> tuple[str, float, str]:
        """(verdict, fraction, message) of the checker on one output; a
        RunFault when the checker does not give one."""
        err, report = report_base + ".err", report_base + ".xml"
        answer = answer or test.answer
        remove_stale(report, err)
        result = runner.run([checker] + self.pkg.checker_args + [test.path, output, answer, report, "-appes"],
                            None, os.devnull, err, TOOL_LIMITS)
        judgement, failure = judgement_of(result, report, err, self.pkg.points_scale)
        if failure:
            raise RunFault(self.where(test) + f": the checker {self.pkg.checker} failed on {output} {failure}")
        return judgement

    def _interact(self, program: str, test: Test, output: str, answer: str, base: str,
                  limits: runner.Limits) -> Outcome:
        """One interactive run: the interactor's verdict, then the checker's on
        its test output. The message is the interactor's, accepting ones too."""
        report, err = base + ".int.xml", base + ".int.err"
        remove_stale(report, err, output)
        interactor = [self.program(self.pkg.interactor), test.path, output, answer, report, "-appes"]
        pair = interact.run_pair([program], interactor, base + ".err", err, limits, TOOL_LIMITS)
        outcome = self._pair_verdict(pair, test, output, base, limits)
        outcome.stderr = _stderr_text(base + ".err", pair.solution)
        return outcome

    def _pair_verdict(self, pair: interact.PairResult, test: Test, output: str, base: str,
                      limits: runner.Limits) -> Outcome:
        sol, inter = pair.solution, pair.interactor
        said, failure = judgement_of(inter, base + ".int.xml", base + ".int.err", self.pkg.points_scale)
        verdict, fraction, message = said
        fault = RunFault(self.where(test) + f": the interactor {self.pkg.interactor} failed {failure}")
        if failure and (inter.exit_code < 0 or inter.exit_code >= UNKNOWN_EXIT) and not inter.stopped:
            raise fault       # it crashed, whatever the solution did
        # A wrong answer the interactor gave first stands, whatever became of the solution then.
        if pair.interactor_first and verdict in ("WA", "PE", "PT"):
            return Outcome(verdict, sol.cpu, sol.memory, message, fraction)
        if pair.idle and sol.cpu <= self.pkg.time_limit:
            return Outcome("TL", sol.cpu, sol.memory, f"wall-clock time over {limits.wall:.2f} s with CPU time "
                           f"{sol.cpu:.2f} s (the solution and the interactor waiting for each other?)",
                           stopped="idle")
        # Killed by SIGPIPE, the solution wrote after the interactor stopped
        # reading: what it wrote then changes nothing.
        early = self._run_verdict(sol, pipe_closed_ends=True)
        if early:
            if message:
                early.message += f"; interactor: {message}"
            return early
        if failure:
            raise fault
        if verdict != "OK":
            return Outcome(verdict, sol.cpu, sol.memory, message, fraction)
        checked = self._checked(test, output, sol, base)
        if self.pkg.checker:
            checked.message = "; ".join(m for m in (message, f"checker: {checked.message}") if m)
        else:
            checked.message = message
        return checked


# Exit codes from here on are no program's verdict: the shell's for a program
# that could not run (126, 127) or died by a signal (128 + n).
UNKNOWN_EXIT = 126


def abnormal_end(result: runner.RunResult) -> str:
    """Why a judging program's run gives no verdict: it could not start, a
    limit stopped it, a signal killed it, or it ended with an exit code no
    convention gives; '' for an end by its convention."""
    if result.message or result.stopped or result.exit_code < 0 or result.exit_code >= UNKNOWN_EXIT:
        return result.describe()
    return ""


def remove_stale(*paths: str) -> None:
    """Removes what a program is about to write, so that nothing an earlier
    run left is ever read as this run's."""
    for path in paths:
        try:
            if os.path.isdir(path) and not os.path.islink(path):
                shutil.rmtree(path)
            else:
                os.remove(path)
        except FileNotFoundError:
            pass


def judgement_of(result: runner.RunResult, report: str, err: str,
                 points_scale: float) -> tuple[tuple[str, float, str], str]:
    """((verdict, fraction, message), failure) of a checker or an interactor:
    its result file (written by this run: the caller removed any older one),
    else its exit code and message. failure is '' or says, in brackets first,
    why the run gives no verdict: the program did not end by its convention,
    left its result file empty, or gave no verdict the tool knows."""
    console = tail(err)
    failure = abnormal_end(result)
    if failure:
        return ("", 0.0, ""), f"({failure}): {console}".rstrip(": ")
    written = os.path.lexists(report)
    text = read_text(report) if written else ""
    if written and not text.strip():
        return ("", 0.0, ""), f"(exit code {result.exit_code}): its result file {report} is empty"
    judgement = scores.read_result(text, result.exit_code, console)
    verdict, fraction, error = scores.verdict_of(judgement, points_scale)
    if not verdict:
        return ("", 0.0, ""), f"({result.describe()}): {error or judgement.message}"
    return (verdict, fraction, judgement.message), ""


def _executable(path: str) -> bool:
    return os.path.isfile(path) and os.access(path, os.X_OK)


def tail(path: str, limit: int = 2000) -> str:
    """The start of a program's message file, at most limit characters."""
    text = read_text(path).strip()
    return text if len(text) <= limit else text[:limit] + " ..."


def _stderr_text(path: str, result: runner.RunResult, limit: int = 2000) -> str:
    """The start of a run's standard error, and a mark when vrun kept only its
    first bytes (standard error is shown, never judged)."""
    text = tail(path, limit)
    if result.stderr_truncated:
        text += (f" [standard error cut: {result.stderr_bytes} bytes written, the first "
                 f"{runner.STDERR_LIMIT} kept in {path}]")
    return text


def read_text(path: str) -> str:
    try:
        with open(path, "rb") as f:
            return f.read().decode("utf-8", "replace")
    except OSError:
        return ""


def _read_overview(path: str) -> tuple[Bounds, Features]:
    """The validator's overview log: lines '"n": min-value-hit max-value-hit'
    and 'feature "tree": hit'. Gives ({name: {"min", "max"}}, {feature: hit})."""
    bounds: Bounds = {}
    features: Features = {}
    for line in read_text(path).splitlines():
        name, _, hits = line.rpartition(":")
        if line.startswith('"'):
            bounds[name.strip('"')] = {h.split("-")[0] for h in hits.split()}
        elif line.startswith('feature "'):
            features[name[len("feature "):].strip('"')] = hits.split() == ["hit"]
    return bounds, features
