"""How a problem of the tool's own package files is judged.

- The validator reads the test on standard input, run as validators of other
  tools are: `val --testset tests [--group G] --testOverviewLogFileName LOG`;
  exit code 0 accepts, another refuses; its overview log gives the bounds
  and features the test hits.
- The main solution's outputs are the answers (in an interactive problem,
  the test outputs its interactor wrote).
- A solution's output is judged by the checker, `chk <input> <output>
  <answer> <result-file> -appes`, whose result file (or exit code) gives the
  verdict; an interactive run joins the solution and the interactor by two
  pipes, and the interactor's verdict comes first.
- A role holds by the role rules of model/problem.py; a scored problem's
  points come from its groups (result_file.group_scores)."""

from __future__ import annotations

import os
import signal
from collections.abc import Mapping
from dataclasses import asdict
from typing import Optional

from ...engine import checks
from ...engine.conventions import Context, Validation
from ...engine.programs import TOOL_LIMITS, UNKNOWN_EXIT, abnormal_end, read_text, remove_stale, stderr_text, tail
from ...errors import PackageError, RunFault
from ...model.findings import Findings
from ...model.problem import Package
from ...model.results import Bounds, Features, Json, Outcome, SolutionReport, Test
from ...system import interact, outside, runner
from ...system.runner import OUTPUT_LIMIT
from . import checker_tests, rendering, result_file, statement

TESTSET = "tests"     # the test set named to the validator (--testset)
# An interactor's exit codes that may accept (points may be whole): any other
# end rejects, and the solution is halted then (interact.run_pair).
ACCEPTING_EXITS = (0, 7)


class NativeConventions:
    name = "native"

    def __init__(self, pkg: Package) -> None:
        self.pkg = pkg
        self.render: Optional[rendering.StatementRender] = None

    # Validation
    def validate(self, ctx: Context, path: str, group: str, where: str) -> Validation:
        """A validator that does not end by its convention (killed by a
        signal, stopped by a limit, an exit code no program gives) is a fault
        of the package, never a refusal; where names the input in it."""
        context = validator_context(group)
        key = ctx.key("validate", validator=ctx.program_digest(self.pkg.validator), args=context,
                      input=ctx.cache.digest(path))
        record = ctx.cache.get(key)
        if record is None:
            log = path + ".bounds"
            err = path + ".val.err"
            remove_stale(log, err)
            given = runner.Given(path + ".box")
            result = runner.run([ctx.program(self.pkg.validator), *context, "--testOverviewLogFileName",
                                 given.write(log, "overview.log")], path, os.devnull, err, TOOL_LIMITS, given.shown)
            given.collect()
            failure = abnormal_end(result)
            if failure:
                raise PackageError(f"{where or path}: the validator {self.pkg.validator} failed ({failure}): "
                                   + tail(err))
            bounds, features = _read_overview(log)
            record = {"accepted": result.normal, "message": f"({result.describe()}): " + tail(err),
                      "bounds": {name: sorted(sides) for name, sides in bounds.items()}, "features": features}
            ctx.cache.put(key, record)
        bounds = {name: set(sides) for name, sides in record["bounds"].items()}
        return Validation(record["accepted"], record["message"], bounds, dict(record["features"]))

    def check_problem(self, ctx: Context, tests: list[Test], findings: Findings) -> None:
        checks.validator_refusals(ctx, tests, findings)

    # The main solution's outputs are the answers (in an interactive problem,
    # the test outputs the interactor wrote for it).
    def make_answers(self, ctx: Context, tests: list[Test]) -> None:
        main_name = self.main_name()
        main = ctx.program(main_name)
        parts: dict[str, Json] = {"main": ctx.program_digest(main_name), "limits": asdict(ctx.limits)}
        if self.pkg.interactor:
            parts["interactor"] = ctx.program_digest(self.pkg.interactor)

        def one(test: Test) -> bool:
            """Makes the test's answer; True when an earlier run's is kept."""
            test.answer = test.path + ".a"
            key = ctx.key("answer", input=test.digest, **parts)
            record = ctx.cache.get(key)
            if record and os.path.isfile(test.answer) and ctx.cache.digest(test.answer) == record["digest"]:
                test.answer_digest = record["digest"]
                return True
            if self.pkg.interactor:
                base = test.path + ".main"
                outcome = self._interact(ctx, main, test, test.answer, os.devnull, base, ctx.limits)
                if outcome.verdict != "OK":
                    raise PackageError(ctx.where(test) + f": the main solution {main_name} gave no answer "
                                       f"({outcome.verdict}: {outcome.message})")
                if not os.path.isfile(test.answer):
                    if self.pkg.checker:
                        raise PackageError(ctx.where(test) + f": the interactor {self.pkg.interactor} wrote no "
                                           f"test output ({test.answer}) for the checker to read")
                    open(test.answer, "wb").close()   # nothing reads it: the interactor judges alone
            else:
                result = runner.run([main], test.path, test.answer, os.devnull, ctx.limits)
                if not result.normal:
                    raise PackageError(ctx.where(test) + f": the main solution {main_name} gave no answer "
                                       f"({result.describe()})")
            test.answer_digest = ctx.cache.digest(test.answer)
            ctx.cache.put(key, {"digest": test.answer_digest})
            return False

        ctx.parallel(tests, one, f"{self.pkg.ident}: answers", reused=bool)

    def main_name(self) -> str:
        main = self.pkg.main
        if main is None:
            raise PackageError(f"{self.pkg.path}: no solution with the role main")
        return main.name

    def before_runs(self, ctx: Context, tests: list[Test], findings: Findings) -> None:
        if self.pkg.checker_tests:
            checker = ctx.program(self.pkg.checker)
            findings.checker_tests = checker_tests.run_all(
                ctx, self.pkg, tests, lambda test, output, base: self.check(ctx, checker, test, output, base))
            findings.faults += checker_tests.faults(self.pkg, findings.checker_tests)
        if ctx.whole:
            faults = self.check_statement(ctx, tests)
            findings.faults += faults
            if self.pkg.statement and os.path.isfile(self.pkg.statement) and not faults:
                # Rendered beside the runs; after_runs() collects it.
                self.render = rendering.StatementRender(ctx, self.pkg, tests)
                self.render.start()

    def check_statement(self, ctx: Context, tests: list[Test]) -> list[str]:
        """The faults of the statement (statement.py), kept with a key of the
        problem folder's files, the samples and the programs that show them."""
        if not self.pkg.statement:
            return []
        samples = [(t.number, t.digest, t.answer_digest) for t in tests if t.plan.sample]
        programs = [ctx.program_digest(p) for p in (self.main_name(), self.pkg.interactor) if p]
        key = ctx.key("statement", sources=outside.sources_digest(os.path.dirname(self.pkg.path), ctx.reporter),
                      statement=self.pkg.statement, samples=samples, programs=programs)
        record = ctx.cache.get(key)
        if record is None:
            faults, interactions = statement.check(self.pkg, tests, ctx.program, os.path.join(ctx.dir, "statement"))
            record = {"faults": faults, "interactions": {str(n): b.decode("latin-1") for n, b in interactions.items()}}
            ctx.cache.put(key, record)
        ctx.report.interactions = {int(n): text.encode("latin-1") for n, text in record["interactions"].items()}
        return list(record["faults"])

    # Runs
    def run_key(self, ctx: Context, name: str, test: Test) -> dict[str, Json]:
        pkg = self.pkg
        return {"interactive": bool(pkg.interactor),
                "checker": ctx.program_digest(pkg.checker) if pkg.checker else "", "checker_args": pkg.checker_args,
                "interactor": ctx.program_digest(pkg.interactor) if pkg.interactor else "",
                "points_scale": pkg.points_scale}

    def judge_run(self, ctx: Context, name: str, test: Test, limits: runner.Limits) -> Outcome:
        base = os.path.join(ctx.dir, name, os.path.basename(test.path))
        output = base + ".out"
        if self.pkg.interactor:
            return self._interact(ctx, ctx.program(name), test, output, test.answer, base, limits)
        result = runner.run([ctx.program(name)], test.path, output, base + ".err", limits)
        outcome = run_verdict(result, ctx.time_limit) or self._checked(ctx, test, output, result, base)
        outcome.stderr = stderr_text(base + ".err", result)
        outcome.box = result.box
        return outcome

    def _checked(self, ctx: Context, test: Test, output: str, result: runner.RunResult, base: str) -> Outcome:
        if not self.pkg.checker:
            return Outcome("OK", result.cpu, result.memory, "", 1.0)
        verdict, fraction, message = self.check(ctx, ctx.program(self.pkg.checker), test, output, base + ".chk")
        return Outcome(verdict, result.cpu, result.memory, message, fraction)

    def check(self, ctx: Context, checker: str, test: Test, output: str, report_base: str,
              answer: Optional[str] = None) -> tuple[str, float, str]:
        """(verdict, fraction, message) of the checker on one output; a
        RunFault when the checker does not give one."""
        err, report = report_base + ".err", report_base + ".xml"
        answer = answer or test.answer
        remove_stale(report, err)
        given = runner.Given(report_base + ".box")
        files = [given.read(test.path, "input"), given.read(output, "output"), given.read(answer, "answer"),
                 given.write(report, "result.xml")]
        result = runner.run([checker] + self.pkg.checker_args + [*files, "-appes"], None, os.devnull, err,
                            TOOL_LIMITS, given.shown)
        given.collect()
        judgement, failure = judgement_of(result, report, err, self.pkg.points_scale)
        if failure:
            raise RunFault(ctx.where(test) + f": the checker {self.pkg.checker} failed on {output} {failure}")
        return judgement

    def _interact(self, ctx: Context, program: str, test: Test, output: str, answer: str, base: str,
                  limits: runner.Limits) -> Outcome:
        """One interactive run: the interactor's verdict, then the checker's on
        its test output. The message is the interactor's, accepting ones too."""
        report, err = base + ".int.xml", base + ".int.err"
        remove_stale(report, err, output)
        given = runner.Given(base + ".int.box")
        interactor = [ctx.program(self.pkg.interactor), given.read(test.path, "input"), given.write(output, "output"),
                      given.read(answer, "answer"), given.write(report, "result.xml"), "-appes"]
        pair = interact.run_pair([program], interactor, base + ".err", err, limits, TOOL_LIMITS,
                                 interactor_shown=given.shown, accepting=ACCEPTING_EXITS)
        given.collect()
        outcome = self._pair_verdict(ctx, pair, test, output, base, limits)
        outcome.stderr = stderr_text(base + ".err", pair.solution)
        outcome.box = pair.solution.box
        return outcome

    def _pair_verdict(self, ctx: Context, pair: interact.PairResult, test: Test, output: str, base: str,
                      limits: runner.Limits) -> Outcome:
        sol, inter = pair.solution, pair.interactor
        said, failure = judgement_of(inter, base + ".int.xml", base + ".int.err", self.pkg.points_scale)
        verdict, fraction, message = said
        fault = RunFault(ctx.where(test) + f": the interactor {self.pkg.interactor} failed {failure}")
        if failure and (inter.exit_code < 0 or inter.exit_code >= UNKNOWN_EXIT) and not inter.stopped:
            raise fault       # it crashed, whatever the solution did
        # A wrong answer the interactor gave first stands, whatever became of the solution then.
        if pair.interactor_first and verdict in ("WA", "PE", "PT"):
            return Outcome(verdict, sol.cpu, sol.memory, message, fraction)
        if sol.stopped == "halted":
            # Halted after the interactor's exit code rejected it, which its result file does not say.
            raise RunFault(ctx.where(test) + f": the interactor {self.pkg.interactor} ended with exit code "
                           f"{inter.exit_code} but gave the verdict {verdict or 'none'} {failure}".rstrip())
        if pair.idle and sol.cpu <= ctx.time_limit:
            return Outcome("TL", sol.cpu, sol.memory, idle_message(sol, limits), stopped="idle")
        # Killed by SIGPIPE, the solution wrote after the interactor stopped
        # reading: what it wrote then changes nothing.
        early = run_verdict(sol, ctx.time_limit, pipe_closed_ends=True)
        if early:
            if message:
                early.message += f"; interactor: {message}"
            return early
        if failure:
            raise fault
        if verdict != "OK":
            return Outcome(verdict, sol.cpu, sol.memory, message, fraction)
        checked = self._checked(ctx, test, output, sol, base)
        if self.pkg.checker:
            checked.message = "; ".join(m for m in (message, f"checker: {checked.message}") if m)
        else:
            checked.message = message
        return checked

    # Scores and the checks after the runs
    def role_decided(self, ctx: Context, report: SolutionReport, outcomes: Mapping[int, Outcome]) -> bool:
        """Never before the last test: a role here counts the verdicts of every
        test (an accepted solution's every OK, a time-limit one's every other
        test OK), and the table shows them all."""
        return False

    def group_scores(self, ctx: Context, report: SolutionReport, tests: list[Test]) -> dict[str, float]:
        return result_file.group_scores(self.pkg, tests, report.outcomes) if self.pkg.groups else {}

    def after_runs(self, ctx: Context, reports: list[SolutionReport], findings: Findings) -> None:
        if self.render:
            findings.faults += self.render.finish()


def validator_context(group: str) -> list[str]:
    """--testset and --group (when the test has one), as validators expect."""
    return ["--testset", TESTSET] + (["--group", group] if group else [])


def idle_message(solution: runner.RunResult, limits: runner.Limits) -> str:
    """Why a pair that waited for each other is TL."""
    if solution.stopped == "idle":
        return (f"the solution and the interactor each waited to read from the other (stopped after "
                f"{solution.wall:.2f} s, CPU time {solution.cpu:.2f} s)")
    return (f"wall-clock time over {limits.wall:.2f} s with CPU time {solution.cpu:.2f} s (the solution and the "
            "interactor waiting for each other?)")


def run_verdict(result: runner.RunResult, time_limit: float, pipe_closed_ends: bool = False) -> Optional[Outcome]:
    """TL, ML or RE for a run that did not end normally within the limit;
    None otherwise. pipe_closed_ends: a death by SIGPIPE (its reader gone)
    is a normal end."""
    if result.stopped == "output":
        return Outcome("RE", result.cpu, result.memory, f"output over {OUTPUT_LIMIT >> 20} MiB", stopped="output")
    if result.stopped in ("cpu", "wall") or result.cpu > time_limit:
        message = result.describe() if result.stopped else f"CPU time {result.cpu:.2f} s"
        return Outcome("TL", result.cpu, result.memory, message, stopped=result.stopped)
    if result.stopped == "memory":
        return Outcome("ML", result.cpu, result.memory, result.describe(), stopped="memory")
    if not result.normal and not (pipe_closed_ends and result.exit_code == -signal.SIGPIPE and not result.message):
        return Outcome("RE", result.cpu, result.memory, result.describe())
    return None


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
    judgement = result_file.read_result(text, result.exit_code, console)
    verdict, fraction, error = result_file.verdict_of(judgement, points_scale)
    if not verdict:
        return ("", 0.0, ""), f"({result.describe()}): {error or judgement.message}"
    return (verdict, fraction, judgement.message), ""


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
