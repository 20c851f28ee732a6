"""One problem, step by step: generate the tests from the plan, validate them,
make the reference answers with the main solution, run every solution on every
test and judge each output with the checker."""

import os
import shutil
import sys
from concurrent.futures import ThreadPoolExecutor, as_completed
from dataclasses import dataclass, field

from . import icpc, runner
from .package import PackageError, FAILING, role_holds
from .runner import OUTPUT_LIMIT

# Limits for the package's own programs (generators, validators, checkers):
# they are trusted, so the limits only stop a program that hangs.
# Generators may write large tests: their output cap is 1 GiB.
TOOL_LIMITS = runner.Limits(cpu=60.0, wall=120.0, memory=4 << 30, output=1 << 30)


@dataclass
class Test:
    number: int
    plan: object              # package.PlanLine
    path: str
    answer: str = ""
    bounds: dict = field(default_factory=dict)   # value name -> set of "min"/"max"


@dataclass
class Outcome:
    verdict: str
    time: float
    memory: int
    message: str = ""


@dataclass
class SolutionReport:
    solution: object          # package.Solution
    outcomes: dict = field(default_factory=dict)  # test number -> Outcome

    def counts(self):
        counts = {}
        for o in self.outcomes.values():
            counts[o.verdict] = counts.get(o.verdict, 0) + 1
        return counts

    def holds(self):
        return role_holds(self.solution.role, self.counts())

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
        self.icpc = package.convention == "icpc"
        self.dir = os.path.join(work_dir, "tests", package.ident)
        self.jobs = jobs
        limit = package.time_limit
        self.limits = runner.Limits(cpu=limit, wall=2 * limit + 1.0, memory=package.memory_limit << 20)
        # What is known so far; the results file shows it when the run stops on the way.
        self.report = ProblemReport(package)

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
        tests = self.generate()
        self.report.tests = tests
        self.validate(tests)
        self.make_answers(tests)
        self.judge_all(tests)
        self.report.complete = True
        return self.report

    def _parallel(self, items, work, label):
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
                    runner.stop_all()
                raise
        return results

    # Step 1: one numbered file per plan line.
    def generate(self):
        width = max(2, len(str(len(self.pkg.plan))))
        tests = [Test(i, plan, os.path.join(self.dir, str(i).zfill(width)))
                 for i, plan in enumerate(self.pkg.plan, 1)]
        self._parallel(tests, self._generate_one, f"{self.pkg.ident}: generating")
        return tests

    def _generate_one(self, test):
        plan = test.plan
        if plan.file:
            try:
                shutil.copyfile(plan.file, test.path)
            except OSError as e:
                raise PackageError(self._where(test) + f": cannot copy {plan.file}: {e.strerror}") from None
            return
        err = test.path + ".gen.err"
        result = runner.run([self.program(plan.generator)] + plan.args, None, test.path, err, TOOL_LIMITS)
        if not result.normal:
            raise PackageError(self._where(test) + f": the generator failed ({result.describe()}): "
                               + _tail(err))

    def _where(self, test):
        return f"{self.pkg.ident}: test {test.number} (package line {test.plan.line}: {test.plan.text})"

    # Step 2: the validator must accept every test; it also logs the bounds hit.
    def validate(self, tests):
        validator = self.program(self.pkg.validator)

        def one(test):
            log = test.path + ".bounds"
            err = test.path + ".val.err"
            result = runner.run([validator, "--testOverviewLogFileName", log], test.path,
                                 os.devnull, err, TOOL_LIMITS)
            if self.icpc and not result.stopped and result.exit_code == icpc.ACCEPT:
                result.exit_code = 0
            if not result.normal:
                return self._where(test) + f" is invalid ({result.describe()}): " + _tail(err)
            test.bounds = _read_bounds(log)
            return None

        refusals = self._parallel(tests, one, f"{self.pkg.ident}: validating")
        refusals = [r for r in refusals if r]
        if len(refusals) > 1:
            raise PackageError(f"{len(refusals)} invalid tests:\n" + "\n".join(refusals))
        if refusals:
            raise PackageError(refusals[0])

    # Step 3: the main solution's outputs are the answers.
    def make_answers(self, tests):
        if all(t.plan.answer for t in tests):
            for t in tests:     # answers given with the tests (an imported problem)
                t.answer = t.path + ".a"
                shutil.copyfile(t.plan.answer, t.answer)
            return
        main = self.program(self.pkg.main.name)

        def one(test):
            test.answer = test.path + ".a"
            result = runner.run([main], test.path, test.answer, os.devnull, self.limits)
            if not result.normal:
                return (self._where(test) + f": the main solution {self.pkg.main.name} gave no answer "
                        f"({result.describe()})")
            return None

        faults = [f for f in self._parallel(tests, one, f"{self.pkg.ident}: answers") if f]
        if faults:
            raise PackageError(faults[0])

    # Step 4: every solution on every test, judged by the checker.
    def judge_all(self, tests):
        checker = self.program(self.pkg.checker)
        reports = [SolutionReport(s) for s in self.pkg.solutions]
        self.report.solutions = reports
        pairs = [(r, t) for r in reports for t in tests]
        for r in reports:
            os.makedirs(os.path.join(self.dir, r.solution.name), exist_ok=True)

        def one(pair):
            report, test = pair
            # Kept as soon as known, so a stopped run still reports it.
            report.outcomes[test.number] = self._judge_one(report.solution.name, checker, test)

        self._parallel(pairs, one, f"{self.pkg.ident}: running")
        return reports

    def _judge_one(self, name, checker, test):
        base = os.path.join(self.dir, name, os.path.basename(test.path))
        output = base + ".out"
        result = runner.run([self.program(name)], test.path, output, base + ".err", self.limits)
        if result.stopped == "output":
            return Outcome("RE", result.cpu, result.memory, f"output over {OUTPUT_LIMIT >> 20} MiB")
        if result.stopped in ("cpu", "wall"):
            return Outcome("TL", result.cpu, result.memory, result.describe())
        if result.stopped == "memory":
            return Outcome("ML", result.cpu, result.memory, result.describe())
        if not result.normal:
            return Outcome("RE", result.cpu, result.memory, result.describe())
        verdict, message = self.check(checker, test, output, base + ".chk")
        return Outcome(verdict, result.cpu, result.memory, message)

    def check(self, checker, test, output, report_base):
        if self.icpc:
            return self._check_icpc(checker, test, output, report_base)
        err = report_base + ".err"
        result = runner.run([checker, test.path, output, test.answer], None, os.devnull, err, TOOL_LIMITS)
        message = _tail(err)
        if result.stopped or result.exit_code not in (0, 1, 2):
            raise PackageError(self._where(test) + f": the checker {self.pkg.checker} failed on "
                               f"{output} ({result.describe()}): {message}")
        return ("OK", "WA", "PE")[result.exit_code], message

    def _check_icpc(self, checker, test, output, report_base):
        """validator input answer feedback_dir < output: 42 accepts, 43 rejects."""
        feedback = report_base + ".feedback"
        os.makedirs(feedback, exist_ok=True)
        result = runner.run([checker, test.path, test.answer, feedback], output, os.devnull,
                             report_base + ".err", TOOL_LIMITS)
        message = _tail(os.path.join(feedback, "judgemessage.txt"))
        verdict = None if result.stopped else icpc.checker_verdict(result.exit_code, message)
        if verdict is None:
            raise PackageError(self._where(test) + f": the output validator {self.pkg.checker} failed on "
                               f"{output} ({result.describe()}): {message or _tail(report_base + '.err')}")
        return verdict, message


def _executable(path):
    return os.path.isfile(path) and os.access(path, os.X_OK)


def _tail(path, limit=2000):
    try:
        with open(path, "rb") as f:
            text = f.read().decode("utf-8", "replace").strip()
    except OSError:
        return ""
    return text if len(text) <= limit else text[:limit] + " ..."


def _read_bounds(path):
    """The validator's overview log: lines '"n": min-value-hit max-value-hit'."""
    bounds = {}
    try:
        with open(path, encoding="utf-8", errors="replace") as f:
            for line in f:
                if not line.startswith('"'):
                    continue
                name, _, hits = line.rstrip("\n").rpartition(":")
                bounds[name.strip('"')] = {h.split("-")[0] for h in hits.split()}
    except OSError:
        pass
    return bounds
