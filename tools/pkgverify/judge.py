"""One problem, step by step: generate the tests from the plan, validate them,
make the reference answers with the main solution, run every solution on every
test and judge each output with the checker."""

import os
import shlex
import shutil
import sys
from concurrent.futures import ThreadPoolExecutor, as_completed
from dataclasses import dataclass, field

from . import checks, interact, processes, runner, safefiles, scores, statement
from .package import PackageError, FAILING, PlanLine, role_holds
from .runner import OUTPUT_LIMIT

# Limits for the package's own programs (generators, validators, checkers):
# they are trusted, so the limits only stop a program that hangs.
# Generators may write large tests: their output cap is 1 GiB.
TOOL_LIMITS = runner.Limits(cpu=60.0, wall=120.0, memory=4 << 30, output=1 << 30)


@dataclass
class Test:
    number: int
    plan: PlanLine
    path: str
    answer: str = ""
    bounds: dict = field(default_factory=dict)   # value name -> set of "min"/"max"
    features: dict = field(default_factory=dict)  # declared feature -> hit on this test


@dataclass
class Outcome:
    verdict: str
    time: float
    memory: int
    message: str = ""
    fraction: float = 0.0     # share of the test's points: 1 for OK, 0 for a failure
    repeats: list = field(default_factory=list)   # CPU times of the serial repeats near the limit
    stopped: str = ""         # the limit that stopped the run ("cpu", "wall", ...); "" when it ended itself
    # A problem judged by another format's conventions (Package.format): the
    # verdicts in that format's terms at the time limit and at the stretched
    # limit, and the test's score given by its output validator.
    format_verdicts: tuple = ("", "")
    score: "float | None" = None
    stderr: str = ""          # the start of the run's standard error, marked when the runner cut it


@dataclass
class SolutionReport:
    solution: object          # package.Solution
    outcomes: dict = field(default_factory=dict)  # test number -> Outcome
    groups: dict = field(default_factory=dict)    # group name -> points (scored problems)

    def counts(self):
        counts = {}
        for o in self.outcomes.values():
            counts[o.verdict] = counts.get(o.verdict, 0) + 1
        return counts

    def score(self):
        if self.solution.expectation:
            return self.solution.expectation.score(self.outcomes)
        return sum(self.groups.values()) if self.groups else None

    def holds(self):
        if self.solution.expectation:
            return self.solution.expectation.holds(self.outcomes)
        return role_holds(self.solution.role, self.counts(), self.score(), self.solution.score)

    def first_failure(self):
        for number in sorted(self.outcomes):
            if self.outcomes[number].verdict in FAILING:
                return number, self.outcomes[number]
        return None

    def slowest(self):
        return max((o.time for o in self.outcomes.values()), default=0.0)

    def peak_memory(self):
        return max((o.memory for o in self.outcomes.values()), default=0)


@dataclass
class ProblemReport:
    package: object
    tests: list = field(default_factory=list)
    solutions: list = field(default_factory=list)   # SolutionReport, in package order
    complete: bool = False    # every step done (else the run stopped on the way)
    checks: object = None     # checks.Findings: faults, warnings, coverage, margins
    interactions: dict = field(default_factory=dict)  # test number -> sample interaction (interactive problems)


class Progress:
    """'problem_a: 37/120' on one updated line of a terminal; a line at every
    quarter otherwise."""

    def __init__(self, label, total):
        self.label, self.total, self.done = label, total, 0
        self.tty = sys.stderr.isatty()
        self.next_mark = 1
        self._show()

    def step(self):
        self.done += 1
        self._show()

    def _show(self):
        if self.tty:
            end = "\n" if self.done == self.total else ""
            print(f"\r{self.label}: {self.done}/{self.total}", end=end, file=sys.stderr, flush=True)
        elif self.done == self.total or self.done * 4 >= self.next_mark * self.total:
            print(f"{self.label}: {self.done}/{self.total}", file=sys.stderr, flush=True)
            while self.next_mark * self.total <= self.done * 4:
                self.next_mark += 1


class Judge:
    def __init__(self, package, bin_dir, work_dir, jobs):
        self.pkg = package
        self.bin_dir = package.bin_dir or bin_dir
        # The conventions of an imported format (icpc_judging.Rules), or None.
        self.format = package.format
        self.dir = os.path.join(work_dir, "tests", package.ident)
        self.jobs = jobs
        self.set_time_limit(package.time_limit)
        # What is known so far; the results file shows it when the run stops on the way.
        self.report = ProblemReport(package, checks=checks.Findings())

    def set_time_limit(self, limit, stretch=checks.TL_STRETCH, output=OUTPUT_LIMIT):
        """Solutions run on up to stretch times the limit, so that the margin of a
        time-limit solution is known; over the limit is TL all the same."""
        self.pkg.time_limit = limit
        self.stretch = stretch
        memory = self.pkg.memory_limit << 20
        self.limits = runner.Limits(cpu=limit, wall=2 * limit + 1.0, memory=memory, output=output)
        measured = limit * stretch
        self.run_limits = runner.Limits(cpu=measured, wall=2 * measured + 1.0, memory=memory, output=output)

    def program(self, name):
        path = os.path.join(self.bin_dir, name)
        if not _executable(path):
            raise PackageError(f"{self.pkg.ident}: program {name} not found in {self.bin_dir}")
        return path

    def check_programs(self):
        """Every program the package names must exist before any test is made."""
        missing = [name for name in self.pkg.programs() if not _executable(os.path.join(self.bin_dir, name))]
        if missing:
            raise PackageError(f"{self.pkg.ident}: program{'s' if len(missing) > 1 else ''} "
                               f"{', '.join(missing)} not found in {self.bin_dir}")

    def run(self):
        self.check_programs()
        if os.path.isdir(self.dir):
            shutil.rmtree(self.dir)
        os.makedirs(self.dir)
        findings = self.report.checks
        tests = self.generate()
        self.report.tests = tests
        checks.reproducible(self, tests, findings)
        self.validate(tests)
        (self.format.check_problem if self.format else checks.validator_refusals)(self, tests, findings)
        checks.coverage(tests, findings)
        self.make_answers(tests)
        faults, self.report.interactions = statement.check(self.pkg, tests, self.program,
                                                           os.path.join(self.dir, "statement"))
        findings.faults += faults
        if self.format:
            self.format.before_runs(self, tests)
        self.judge_all(tests)
        solutions = self.report.solutions
        checks.repeat_near_limit(self, tests, solutions, findings)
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

    def parallel(self, items, work, label):
        if not items:
            return []
        progress = Progress(label, len(items))
        results = [None] * len(items)

        def task(index):
            results[index] = work(items[index])
            return index

        with ThreadPoolExecutor(max_workers=self.jobs) as pool:
            futures = [pool.submit(task, i) for i in range(len(items))]
            try:
                for future in as_completed(futures):
                    future.result()
                    progress.step()
            except BaseException as e:
                for f in futures:
                    f.cancel()
                if not isinstance(e, PackageError):
                    processes.stop_all()
                raise
        return results

    # Step 1: one numbered file per plan line.
    def generate(self):
        width = max(2, len(str(len(self.pkg.plan))))
        tests = [Test(i, plan, os.path.join(self.dir, str(i).zfill(width)))
                 for i, plan in enumerate(self.pkg.plan, 1)]
        self.parallel(tests, self._generate_one, f"{self.pkg.ident}: generating")
        return tests

    def _generate_one(self, test):
        plan = test.plan
        if plan.file:
            self.copy_named(plan, plan.file, test.path)
            return
        self.generate_to(plan, test.path, self._where(test))

    def copy_named(self, plan, source, target):
        """Copies a file a plan line names (a test, an answer, an invalid
        input) into the work folder, once safefiles has checked it: a regular
        file inside the problem folder, within the size cap."""
        folder = os.path.dirname(self.pkg.path)
        try:
            words = shlex.split(plan.text)
        except ValueError:
            words = []
        written = (words[1] if len(words) > 1 and words[0] == "file" and source == plan.file
                   else os.path.relpath(source, folder))
        where = source if self.format else f"{self.pkg.path}:{plan.line}"
        safefiles.copy(safefiles.package_file(folder, written, where), target, where)

    def generate_to(self, plan, path, where):
        err = path + ".gen.err"
        result = runner.run([self.program(plan.generator)] + plan.args, None, path, err, TOOL_LIMITS)
        if not result.normal:
            raise PackageError(where + f": the generator failed ({result.describe()}): " + tail(err))

    def _where(self, test):
        return f"{self.pkg.ident}: test {test.number} (package line {test.plan.line}: {test.plan.text})"

    # Step 2: the validator must accept every test; it also logs the bounds hit.
    def validate(self, tests):
        def one(test):
            accepted, message, test.bounds, test.features = self.run_validator(test.path)
            return None if accepted else self._where(test) + " is invalid " + message

        refusals = self.parallel(tests, one, f"{self.pkg.ident}: validating")
        refusals = [r for r in refusals if r]
        if len(refusals) > 1:
            raise PackageError(f"{len(refusals)} invalid tests:\n" + "\n".join(refusals))
        if refusals:
            raise PackageError(refusals[0])

    def run_validator(self, path):
        """(accepted, '(exit code 3): message', bounds, features) for the input in path."""
        if self.format:
            return self.format.validate(self, path)
        log = path + ".bounds"
        err = path + ".val.err"
        result = runner.run([self.program(self.pkg.validator), "--testOverviewLogFileName", log], path,
                             os.devnull, err, TOOL_LIMITS)
        bounds, features = _read_overview(log)
        return result.normal, f"({result.describe()}): " + tail(err), bounds, features

    # Step 3: the main solution's outputs are the answers (in an interactive
    # problem, the test outputs the interactor wrote for it).
    def make_answers(self, tests):
        if all(t.plan.answer for t in tests):
            for t in tests:     # answers given with the tests (an imported problem)
                t.answer = t.path + ".a"
                self.copy_named(t.plan, t.plan.answer, t.answer)
            return
        main = self.program(self.pkg.main.name)

        def one(test):
            test.answer = test.path + ".a"
            if self.pkg.interactor:
                base = test.path + ".main"
                outcome = self._interact(main, test, test.answer, os.devnull, base, self.limits)
                if outcome.verdict != "OK":
                    return (self._where(test) + f": the main solution {self.pkg.main.name} gave no answer "
                            f"({outcome.verdict}: {outcome.message})")
                return None
            result = runner.run([main], test.path, test.answer, os.devnull, self.limits)
            if not result.normal:
                return (self._where(test) + f": the main solution {self.pkg.main.name} gave no answer "
                        f"({result.describe()})")
            return None

        faults = [f for f in self.parallel(tests, one, f"{self.pkg.ident}: answers") if f]
        if faults:
            raise PackageError(faults[0])

    # Step 4: every solution on every test, judged by the checker.
    def judge_all(self, tests):
        for program in (self.pkg.checker, self.pkg.interactor):
            if program:
                self.program(program)   # a missing program is reported before the runs
        reports = [SolutionReport(s) for s in self.pkg.solutions]
        self.report.solutions = reports
        pairs = [(r, t) for r in reports for t in tests]
        for r in reports:
            os.makedirs(os.path.join(self.dir, r.solution.name), exist_ok=True)

        def one(pair):
            report, test = pair
            # Kept as soon as known, so a stopped run still reports it.
            report.outcomes[test.number] = self.judge_one(report.solution.name, test)

        self.parallel(pairs, one, f"{self.pkg.ident}: running")

    def judge_one(self, name, test, limits=None):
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

    def _run_verdict(self, result):
        """TL, ML or RE for a run that did not end normally within the limit; None otherwise."""
        if result.stopped == "output":
            return Outcome("RE", result.cpu, result.memory, f"output over {OUTPUT_LIMIT >> 20} MiB")
        if result.stopped in ("cpu", "wall") or result.cpu > self.pkg.time_limit:
            message = result.describe() if result.stopped else f"CPU time {result.cpu:.2f} s"
            return Outcome("TL", result.cpu, result.memory, message, stopped=result.stopped)
        if result.stopped == "memory":
            return Outcome("ML", result.cpu, result.memory, result.describe(), stopped="memory")
        if not result.normal:
            return Outcome("RE", result.cpu, result.memory, result.describe())
        return None

    def _checked(self, test, output, result, base):
        if not self.pkg.checker:
            return Outcome("OK", result.cpu, result.memory, "", 1.0)
        verdict, fraction, message = self.check(self.program(self.pkg.checker), test, output, base + ".chk")
        return Outcome(verdict, result.cpu, result.memory, message, fraction)

    def check(self, checker, test, output, report_base, answer=None):
        """(verdict, fraction, message) of the checker on one output."""
        err, report = report_base + ".err", report_base + ".xml"
        answer = answer or test.answer
        result = runner.run([checker] + self.pkg.checker_args + [test.path, output, answer, report, "-appes"],
                            None, os.devnull, err, TOOL_LIMITS)
        judgement = scores.read_result(read_text(report), result.exit_code, tail(err))
        verdict, fraction, error = scores.verdict_of(judgement, self.pkg.points_scale)
        if result.stopped or not verdict:
            raise PackageError(self._where(test) + f": the checker {self.pkg.checker} failed on "
                               f"{output} ({result.describe()}): {error or judgement.message}")
        return verdict, fraction, judgement.message

    def _interact(self, program, test, output, answer, base, limits):
        """One interactive run: the interactor's verdict, then the checker's on its test output."""
        report = base + ".int.xml"
        interactor = [self.program(self.pkg.interactor), test.path, output, answer, report, "-appes"]
        pair = interact.run_pair([program], interactor, base + ".err", base + ".int.err", limits, TOOL_LIMITS)
        outcome = self._pair_verdict(pair, test, output, base, limits)
        outcome.stderr = _stderr_text(base + ".err", pair.solution)
        return outcome

    def _pair_verdict(self, pair, test, output, base, limits):
        report = base + ".int.xml"
        sol, inter = pair.solution, pair.interactor
        said = scores.read_result(read_text(report), inter.exit_code, tail(base + ".int.err"))
        verdict, fraction, error = scores.verdict_of(said, self.pkg.points_scale)
        # A wrong answer the interactor gave first stands, whatever became of the solution then.
        if pair.interactor_first and verdict in ("WA", "PE", "PT"):
            return Outcome(verdict, sol.cpu, sol.memory, said.message, fraction)
        if pair.idle and sol.cpu <= self.pkg.time_limit:
            return Outcome("TL", sol.cpu, sol.memory, f"wall-clock time over {limits.wall:.2f} s with CPU time "
                           f"{sol.cpu:.2f} s (the solution and the interactor waiting for each other?)",
                           stopped="wall")
        early = self._run_verdict(sol)
        if early:
            return early
        if inter.stopped or not verdict:
            raise PackageError(self._where(test) + f": the interactor {self.pkg.interactor} failed "
                               f"({inter.describe()}): {error or said.message}")
        if verdict != "OK":
            return Outcome(verdict, sol.cpu, sol.memory, said.message, fraction)
        return self._checked(test, output, sol, base)


def _executable(path):
    return os.path.isfile(path) and os.access(path, os.X_OK)


def tail(path, limit=2000):
    text = read_text(path).strip()
    return text if len(text) <= limit else text[:limit] + " ..."


def _stderr_text(path, result, limit=2000):
    """The start of a run's standard error, and a mark when vrun kept only its
    first bytes (standard error is shown, never judged)."""
    text = tail(path, limit)
    if result.stderr_truncated:
        text += (f" [standard error cut: {result.stderr_bytes} bytes written, the first "
                 f"{runner.STDERR_LIMIT} kept in {path}]")
    return text


def read_text(path):
    try:
        with open(path, "rb") as f:
            return f.read().decode("utf-8", "replace")
    except OSError:
        return ""


def _read_overview(path):
    """The validator's overview log: lines '"n": min-value-hit max-value-hit'
    and 'feature "tree": hit'. Gives ({name: {"min", "max"}}, {feature: hit})."""
    bounds, features = {}, {}
    for line in read_text(path).splitlines():
        name, _, hits = line.rpartition(":")
        if line.startswith('"'):
            bounds[name.strip('"')] = {h.split("-")[0] for h in hits.split()}
        elif line.startswith('feature "'):
            features[name[len("feature "):].strip('"')] = hits.split() == ["hit"]
    return bounds, features
