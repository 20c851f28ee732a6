"""Judging a problem of the ICPC problem package format by its conventions
(the engine's Conventions, engine/conventions.py).

- Input validators read the test on standard input with the group's
  input_validator_flags as arguments; 42 accepts, 43 rejects.
- The output validator (the problem's own, or the tool's default one) is run as
  `validator input answer feedback_dir/ [flags] < output`; 42 accepts, 43
  rejects, its judgemessage.txt is the message and score.txt the test's score.
- Interactive problems join the submission and the output validator by two
  pipes; multi-pass problems run the submission again on the nextpass.in the
  validator writes, up to the format's number of passes.
- Each run is judged at the time limit and at the limit stretched by the
  format's factor: a submission whose role holds only with the extra time
  holds, as the format's judges see it.
- The time limit is fixed by the problem or computed from the slowest run of
  the accepted submissions."""

from __future__ import annotations

import math
import os
import random
import shutil
import signal
from collections.abc import Mapping
from dataclasses import asdict, dataclass, field

from ...engine import checks
from ...engine.conventions import Context, Validation
from ...engine.programs import TOOL_LIMITS, UNKNOWN_EXIT, abnormal_end, read_text, remove_stale, tail
from ...errors import PackageError, RunFault
from ...model.findings import Findings
from ...model.results import Json, Outcome, SolutionReport, Test
from ...system import interact, outside, runner
from . import grading as icpc_grading
from . import reader as icpc_format
from .graders import CustomGrader
from .reader import Case, Problem, Settings
from .tables import V2025

ACCEPT, REJECT = 42, 43
PROVISIONAL_LIMIT = 60.0      # seconds: the accepted submissions' cap while the time limit is computed


@dataclass
class Pass:
    """What one run (one pass of a multi-pass problem) gave."""

    cpu: float
    memory: int
    stopped: str              # the limit that stopped the submission ("" when it ended itself)
    exit_code: int
    failure: str              # how the run ended when not normally ("exit code 1", ...)
    said: str = ""            # the output validator: "AC", "WA", or "" when it did not judge
    score: float | None = None
    message: str = ""
    validator_first: bool = False   # interactive: the validator ended while the submission still ran
    idle: bool = False        # interactive: the pair was stopped waiting for each other
    box: str = ""             # what the submission's box held

    def verdict(self, limit: float) -> str:
        """The format's verdict of this pass for a time limit."""
        if self.validator_first and self.said == "WA":
            return "WA"
        if self.idle and self.cpu <= limit:
            return "TLE"
        if self.stopped in ("cpu", "wall") or self.cpu > limit:
            return "TLE"
        if self.stopped == "memory":
            return "RTE"      # a failed allocation is a crash on the format's judges
        if self.stopped == "output":
            return "OLE"
        if self.failure:
            return "RTE"
        return self.said


@dataclass
class Run:
    passes: list[Pass] = field(default_factory=list)

    def verdict(self, limit: float) -> tuple[str, Pass]:
        """The first pass that is not accepted decides; else the last."""
        for p in self.passes:
            v = p.verdict(limit)
            if v != "AC":
                return v, p
        return "AC", self.passes[-1]


class IcpcConventions:
    """The rules of the format for one problem."""

    name = "icpc"

    def __init__(self, problem: Problem, cases: dict[int, Case], validators: list[str], checker: str,
                 accepted: list[str], found: list[tuple[str, str]], answer_validators: list[str] | None = None,
                 validator_names: list[str] | None = None, grader: CustomGrader | None = None) -> None:
        self.problem = problem
        self.cases = cases                  # test number -> case
        self.validators = validators        # program names of the input validators
        # their names in the problem (input_validator_args may give each its own arguments)
        self.validator_names = validator_names or validators
        self.answer_validators = answer_validators or []   # program names (2025-09)
        self.checker = checker              # program name of the output validator
        # The default output validator is the tool's own program: it runs unboxed (runner.run(boxed=False)).
        self.checker_boxed = bool(problem.output_validator)
        self.accepted = accepted            # the accepted folder's submissions: they set a computed time limit
        self.found = found                  # ("fault" or "warning", text) found while the problem was read
        self.high = 0.0                     # the stretched limit
        self.early: dict[tuple[str, int], Run] = {}   # runs made while the time limit was computed
        self.slowest_accepted = 0.0
        # What a validator may use: at least the tool's limits, and the problem's guarantees.
        self.validator_limits = runner.Limits(
            cpu=max(TOOL_LIMITS.cpu, problem.validation_time), wall=max(TOOL_LIMITS.wall, 2 * problem.validation_time),
            memory=max(TOOL_LIMITS.memory, problem.validation_memory << 20),
            output=max(TOOL_LIMITS.output, problem.validation_output << 20))
        self.folders: dict[str, dict[str, tuple[int, int]]] = {}   # submission -> its folder's files before the runs
        self.wrote: set[str] = set()        # submissions that wrote into their (overlaid) working folder in a box
        # Each submission's expectation (also Solution.expectation, which the engine asks).
        self.expectations: dict[str, icpc_grading.Expectation | icpc_grading.Expectation2025] = {}
        self.noted: set[str] = set()       # warnings the runs gave, each said once after them
        self.grader = grader                # the custom grader (legacy graders/), if a group asks for it

    # Input validators
    def settings_of(self, ctx: Context, path: str) -> Settings:
        for test in ctx.report.tests:
            if test.path == path:
                return self.cases[test.number].settings
        return self.problem.root.settings

    def validate(self, ctx: Context, path: str, group: str, where: str) -> Validation:
        return self.validated(ctx, path)

    def validated(self, ctx: Context, path: str, settings: Settings | None = None) -> Validation:
        """Accepted by every input validator, or the first refusal's message
        (no bounds or features: the format's validators log none). Kept in the
        cache with a key of the validators, their arguments and the input."""
        settings = self.settings_of(ctx, path) if settings is None else settings
        flags = [settings.input_flags_for(own) for own in self.validator_names]
        key = ctx.key("validate", validators=[ctx.program_digest(name) for name in self.validators],
                      flags=[list(f) for f in flags], input=ctx.cache.digest(path))
        record = ctx.cache.get(key)
        if record is None:
            record = {"accepted": True, "message": ""}
            for name, own_flags in zip(self.validators, flags):
                err = f"{path}.{os.path.basename(name)}.val"
                result = runner.run([ctx.program(name), *own_flags], path, err + ".out", err + ".err", TOOL_LIMITS)
                said = "\n".join(t for t in (tail(err + ".out"), tail(err + ".err")) if t)
                if result.message:
                    # It could not even start: no word on the input.
                    raise PackageError(f"{os.path.relpath(path, ctx.dir)}: the input validator {name} could not "
                                       f"run: {result.message}")
                if result.stopped or result.exit_code < 0:
                    # Stopped by a limit or killed by a signal, it gave no exit code at all: a fault of the
                    # validator, never a refusal (a crash on an invalid input would otherwise pass for one).
                    raise PackageError(f"{os.path.relpath(path, ctx.dir)}: the input validator {name} failed "
                                       f"({result.describe()}): {said}")
                if result.exit_code != ACCEPT:
                    # The format: any exit code but 42 leaves the input unconfirmed.
                    how = "rejected" if result.exit_code == REJECT else f"{result.describe()}, not {ACCEPT}"
                    record = {"accepted": False, "message": f"by {name} ({how}): {said}"}
                    break
            ctx.cache.put(key, record)
        return Validation(record["accepted"], record["message"], {}, {})

    # Checks of the problem itself, before the submissions run
    def check_problem(self, ctx: Context, tests: list[Test], findings: Findings) -> None:
        for kind, text in self.found:
            (findings.faults if kind == "fault" else findings.warnings).append(text)
        folder = os.path.join(ctx.dir, "refused")
        os.makedirs(folder, exist_ok=True)
        problem = self.problem

        def invalid(item: tuple[str, Settings]) -> str | None:
            path, settings = item
            copy = os.path.join(folder, os.path.relpath(path, problem.folder).replace(os.sep, "-"))
            outside.copy(path, copy, os.path.relpath(path, problem.folder))
            if self.validated(ctx, copy, settings)[0]:
                return f"{os.path.relpath(path, problem.folder)}: an invalid input accepted by every input validator"
            return None

        refused = [f for f in ctx.parallel(problem.invalid_inputs, invalid, f"{ctx.pkg.ident}: invalid inputs") if f]
        # Legacy does not define invalid inputs: one accepted there is worth a look, no more.
        (findings.faults if problem.invalid_refusal_is_fault else findings.warnings).extend(refused)
        findings.warnings += self.mutations(ctx, tests, folder)
        if not (problem.interactive or problem.multi_pass):
            self.check_answers(ctx, tests, findings)
            findings.faults += self.check_outputs(ctx, tests, folder)
        findings.faults += self.check_answer_files(ctx, tests, folder)

    def check_outputs(self, ctx: Context, tests: list[Test], folder: str) -> list[str]:
        """2025-09: data/invalid_output must be refused by the output validator,
        data/valid_output and the samples' .out files accepted; each input there
        must be valid."""
        if not tests:
            return []
        problem = self.problem
        items = [(c.name, c.input, c.answer, c.output, c.settings, c.valid) for c in problem.output_cases]
        items += [(c.name, c.input, c.answer, c.output, c.settings, True) for c in self.cases.values() if c.output]

        def one(item: tuple[str, str, str, str, Settings, bool]) -> str | None:
            name, test_input, answer, output, settings, valid = item
            base = os.path.join(folder, name.replace("/", "-"))
            copies = {}
            for kind, path in (("in", test_input), ("ans", answer), ("out", output)):
                copies[kind] = f"{base}.{kind}"
                outside.copy(path, copies[kind], os.path.relpath(path, problem.folder))
            accepted, message, _, _ = self.validated(ctx, copies["in"], settings)
            if not accepted:
                return f"{os.path.relpath(test_input, problem.folder)}: an invalid input {message}"
            verdict, _, said = self.judge_output(ctx, name, copies["in"], copies["ans"], copies["out"], base,
                                                 settings.output_flags, tests[0])
            if valid and verdict != "AC":
                return f"{os.path.relpath(output, problem.folder)}: the output validator refuses this valid output: {said}"
            if not valid and verdict == "AC":
                return f"{os.path.relpath(output, problem.folder)}: the output validator accepts this invalid output"
            return None

        return [f for f in ctx.parallel(items, one, f"{ctx.pkg.ident}: outputs to check") if f]

    def check_answer_files(self, ctx: Context, tests: list[Test], folder: str) -> list[str]:
        """2025-09: every answer validator accepts every answer file (it reads
        the answer on standard input and gets the input's path)."""
        if not self.answer_validators:
            return []

        def one(test: Test) -> str | None:
            for name in self.answer_validators:
                err = os.path.join(folder, f"answer-{test.number}.{os.path.basename(name)}")
                given = runner.Given(err + ".box")
                result = runner.run([ctx.program(name), given.read(test.path, "input")], self.cases[test.number].answer,
                                    err + ".out", err + ".err", TOOL_LIMITS, given.shown)
                said = "\n".join(t for t in (tail(err + ".out"), tail(err + ".err")) if t)
                if abnormal_end(result) or result.exit_code not in (ACCEPT, REJECT):
                    raise PackageError(f"{test.plan.text[:-3]}.ans: the answer validator {name} failed "
                                       f"({result.describe()}; it accepts with {ACCEPT}, rejects with {REJECT}): {said}")
                if result.exit_code == REJECT:
                    return f"{test.plan.text[:-3]}.ans: refused by the answer validator {name} (rejected): {said}"
            return None

        return [f for f in ctx.parallel(tests, one, f"{ctx.pkg.ident}: answers validated") if f]

    def mutations(self, ctx: Context, tests: list[Test], folder: str) -> list[str]:
        """Small changes of the smallest test and random bytes: the format's
        judges only warn when every input validator accepts one."""
        if not tests or not self.validators:
            return []
        smallest = min(tests, key=lambda t: (os.path.getsize(t.path), t.number))
        with open(smallest.path, "rb") as f:
            data = f.read()
        cases = checks.mutations(data) + [("random bytes", random.Random(42).randbytes(1024))]
        flags = self.cases[smallest.number].settings

        def one(item: tuple[int, tuple[str, bytes]]) -> str | None:
            index, (what, content) = item
            path = os.path.join(folder, f"test-{smallest.number}-mutation-{index:02d}")
            with open(path, "wb") as f:
                f.write(content)
            if self.validated(ctx, path, flags)[0]:
                return (f"no input validator rejects {what} (made from {smallest.plan.text}; {path})"
                        if what != "random bytes" else f"no input validator rejects random bytes ({path})")
            return None

        return [w for w in ctx.parallel(list(enumerate(cases, 1)), one, f"{ctx.pkg.ident}: changed inputs") if w]

    def check_answers(self, ctx: Context, tests: list[Test], findings: Findings) -> None:
        """Every answer file, given as the output, must be accepted by the
        output validator (a sample's refusal is a fault, another's a warning);
        an empty output should be refused."""
        def one(test: Test) -> tuple[Test, str, str]:
            base = os.path.join(ctx.dir, "answers", os.path.basename(test.path))
            verdict, message = self.checked_as_output(ctx, test, test.plan.answer, base)
            return test, verdict, message

        os.makedirs(os.path.join(ctx.dir, "answers"), exist_ok=True)
        for test, verdict, message in ctx.parallel(tests, one, f"{ctx.pkg.ident}: answers"):
            if verdict != "AC":
                text = f"{test.plan.text}: the output validator refuses the answer file as an output: {message}"
                (findings.faults if test.plan.sample else findings.warnings).append(text)
        if tests:
            empty = os.path.join(ctx.dir, "answers", "empty-output")
            with open(empty, "wb"):
                pass
            # A probe: what it finds is worth a look, never the end of the check.
            try:
                accepted = self.checked_as_output(ctx, tests[0], empty, empty)[0] == "AC"
            except RunFault as e:
                findings.warnings.append(f"an empty output as the output of {tests[0].plan.text}: {e}")
            else:
                if accepted:
                    findings.warnings.append(f"the output validator accepts an empty output on {tests[0].plan.text}")

    def checked_as_output(self, ctx: Context, test: Test, output: str, base: str) -> tuple[str, str]:
        """(verdict, message) of the output validator on a file given as the
        output of a test (its answer, an empty output), kept in the cache with
        a key of the judging, the test's settings and the three files."""
        case = self.cases[test.number]
        key = ctx.key("as-output", judging=self.judging_key(ctx), settings=repr(case.settings),
                      input=ctx.cache.digest(test.path), answer=ctx.cache.digest(case.answer),
                      output=ctx.cache.digest(output))
        record = ctx.cache.get(key)
        if record is None:
            verdict, _, message = self.check(ctx, test, output, base)
            record = {"verdict": verdict, "message": message}
            ctx.cache.put(key, record)
        return record["verdict"], record["message"]

    # The output validator
    def check(self, ctx: Context, test: Test, output: str, base: str, test_input: str | None = None,
              feedback: str | None = None) -> tuple[str, float | None, str]:
        """("AC" or "WA", score, message) of the output validator on one
        output. A validator that fails (another exit code, a limit) is a
        fault of the problem."""
        case = self.cases[test.number]
        feedback = feedback or _fresh(base + ".feedback")
        flags = self.problem.validator_flags + case.settings.output_flags
        for written in ("judgemessage.txt", "score.txt", "score_multiplier.txt"):
            remove_stale(os.path.join(feedback, written))
        remove_stale(base + ".val.out", base + ".val.err")
        given = runner.Given(base + ".val.box", self.checker_boxed)
        result = runner.run([ctx.program(self.checker), given.read(test_input or test.path, "input"),
                             given.read(case.answer, "answer"), given.folder(feedback, "feedback") + os.sep, *flags],
                            output, base + ".val.out", base + ".val.err", self.validator_limits, given.shown,
                            boxed=self.checker_boxed)
        message = tail(os.path.join(feedback, "judgemessage.txt"))
        if abnormal_end(result) or result.exit_code not in (ACCEPT, REJECT):
            raise RunFault(f"{ctx.pkg.ident}: {test.plan.text}: the output validator failed on {output} "
                               f"({result.describe()}): {message or tail(base + '.val.err')}")
        return self.said(ctx, test, result.exit_code, feedback, message)

    def judge_output(self, ctx: Context, name: str, test_input: str, answer: str, output: str, base: str,
                     flags: tuple[str, ...], test: Test) -> tuple[str, float | None, str]:
        """The output validator on an output of data/invalid_output or
        data/valid_output ("AC" or "WA", score, message)."""
        feedback = _fresh(base + ".feedback")
        given = runner.Given(base + ".val.box", self.checker_boxed)
        result = runner.run([ctx.program(self.checker), given.read(test_input, "input"), given.read(answer, "answer"),
                             given.folder(feedback, "feedback") + os.sep, *flags], output,
                            base + ".val.out", base + ".val.err", self.validator_limits, given.shown,
                            boxed=self.checker_boxed)
        message = tail(os.path.join(feedback, "judgemessage.txt"))
        if abnormal_end(result) or result.exit_code not in (ACCEPT, REJECT):
            raise PackageError(f"{ctx.pkg.ident}: {name}: the output validator failed on {output} "
                               f"({result.describe()}): {message or tail(base + '.val.err')}")
        return ("AC" if result.exit_code == ACCEPT else "WA"), None, message

    def said(self, ctx: Context, test: Test, exit_code: int, feedback: str, message: str) -> tuple[str, float | None, str]:
        """The verdict, score and message an output validator left: score.txt
        only where the problem is scored by it (legacy reads it with a
        rejection too, as the test's score)."""
        score_file = os.path.join(feedback, "score.txt")
        has_score = os.path.isfile(score_file)
        where = f"{ctx.pkg.ident}: {test.plan.text}"
        if self.problem.version == V2025:
            return self.said_2025(where, test, exit_code, feedback, message)
        if exit_code == REJECT and not (has_score and self.problem.custom_score):
            if has_score:
                raise RunFault(f"{where}: the output validator wrote score.txt with a rejection, but the problem is "
                               "not scored by it (validation: custom score)")
            return "WA", None, message
        if has_score and not self.problem.custom_score:
            raise RunFault(f"{where}: the output validator wrote score.txt, but the problem is not scored by "
                               "it (legacy: validation: custom score; 2023-07: type scoring)")
        score = None
        if has_score:
            text = read_text(score_file).strip()
            try:
                score = float(text)
            except ValueError:
                raise RunFault(f"{where}: score.txt holds '{text[:40]}', not a number") from None
        if exit_code == REJECT:
            # Legacy takes a test's score from score.txt, whatever the verdict (the grader gets it).
            self.noted.add("the output validator writes score.txt with a rejection: legacy takes it as the test's "
                           "score; version 2025-09 and some judges take it for a judge error")
            return "WA", score, message
        if not has_score and self.problem.score_required and not os.path.isfile(os.path.join(feedback, "nextpass.in")):
            raise RunFault(f"{where}: the output validator accepted without writing score.txt, which "
                               "validation: custom score asks for")
        return "AC", score, message

    def said_2025(self, where: str, test: Test, exit_code: int, feedback: str,
                  message: str) -> tuple[str, float | None, str]:
        """The verdict, score and message by the rules of 2025-09: score.txt or
        score_multiplier.txt (never both) only on an accepted test of a group
        scored by its tests; a test of unbounded score needs score.txt; a
        score never passes the test's maximum. A sample's score is ignored."""
        case = self.cases[test.number]
        files = {name: os.path.join(feedback, name) for name in ("score.txt", "score_multiplier.txt")
                 if os.path.isfile(os.path.join(feedback, name))}
        if exit_code == REJECT:
            if files:
                raise RunFault(f"{where}: the output validator wrote {' and '.join(files)} with a rejection")
            return "WA", None, message
        if case.name.startswith("sample/") or not self.problem.scoring:
            return "AC", None, message
        if os.path.isfile(os.path.join(feedback, "nextpass.in")):
            return "AC", None, message
        if len(files) > 1:
            raise RunFault(f"{where}: the output validator wrote both score.txt and score_multiplier.txt")
        aggregation = case.group.settings.aggregation
        if files and aggregation == "pass-fail":
            raise RunFault(f"{where}: the output validator wrote {next(iter(files))} for a test of a group "
                               "with pass-fail aggregation")
        if not files:
            if case.max_score is None and aggregation != "pass-fail":
                raise RunFault(f"{where}: the output validator accepted a test of unbounded score without "
                                   "writing score.txt")
            return "AC", None, message
        name, path = next(iter(files.items()))
        text = read_text(path).strip()
        try:
            value = float(text)
        except ValueError:
            raise RunFault(f"{where}: {name} holds '{text[:40]}', not a number") from None
        if name == "score_multiplier.txt":
            if case.max_score is None or not 0 <= value <= 1:
                raise RunFault(f"{where}: score_multiplier.txt holds {value:g}: it is a number in 0..1, for a "
                                   "test of bounded score")
            return "AC", value * case.max_score, message
        if value < 0 or (case.max_score is not None and value > case.max_score + 1e-9):
            raise RunFault(f"{where}: score.txt holds {value:g}, outside 0..{case.max_score}")
        return "AC", value, message

    # Runs
    def make_answers(self, ctx: Context, tests: list[Test]) -> None:
        ctx.copy_given_answers(tests)

    def before_runs(self, ctx: Context, tests: list[Test], findings: Findings) -> None:
        """Fixes the time limit: the problem's, or computed from the accepted
        submissions' slowest run (run first under a provisional cap; the limit
        kept in the cache while nothing that decides it changed)."""
        problem = self.problem
        if problem.version == V2025 and not problem.allow_file_writing:
            # What each submission's working folder holds before any run: a write shows after the runs.
            self.folders = {s.name: _files_of(ctx.program(s.name) + ".src") for s in ctx.pkg.solutions}
        limit = problem.time_limit
        computed = ctx.key("time-limit", submissions=[ctx.program_digest(name) for name in self.accepted],
                           tests=[(t.digest, t.answer_digest) for t in tests],
                           judging=self.judging_key(ctx)) if limit is None else ""
        record = ctx.cache.get(computed) if computed else None
        if record is not None:
            limit = record["limit"]
            ctx.reporter.note(f"{ctx.pkg.ident}: time limit {limit:g} s, computed as in an earlier run")
        elif limit is None:
            ctx.set_time_limit(PROVISIONAL_LIMIT, 1.0, problem.output << 20)
            pairs = [(name, t) for name in self.accepted for t in tests]

            def one(pair: tuple[str, Test]) -> None:
                name, test = pair
                self.early[(name, test.number)] = self.run(ctx, name, test, ctx.run_limits)

            ctx.parallel(pairs, one, f"{ctx.pkg.ident}: accepted submissions, for the time limit")
            slowest = max((max(p.cpu for p in run.passes) for run in self.early.values()), default=0.0)
            if problem.version == V2025:
                slowest = max([0.0] + [self.bounds(ctx, name)[0] or 0.0 for name in self.accepted])
            limit = icpc_grading.computed_time_limit(problem, slowest)
            ctx.cache.put(computed, {"limit": limit})
            ctx.reporter.note(f"{ctx.pkg.ident}: time limit {limit:g} s: the slowest accepted run {slowest:.2f} s "
                              f"x {problem.ac_factor:g}, rounded up to a multiple of {problem.resolution:g} s")
        assert limit is not None   # fixed by the problem, kept, or computed above
        stretch = max(checks.TL_STRETCH, problem.tle_factor)
        ctx.set_time_limit(limit, stretch, problem.output << 20)
        self.high = limit * problem.tle_factor

    def bounds(self, ctx: Context, name: str,
               outcomes: dict[int, Outcome] | None = None) -> tuple[float | None, float | None]:
        """The slowest runs that bound the time limit from below and from above
        (2025-09), from the runs made first or from the outcomes."""
        expectation = self.expectations[name]
        number_of = {id(case): n for n, case in self.cases.items()}

        def cpu_of(case: Case) -> float | None:
            number = number_of.get(id(case))
            if number is None:
                return None
            # A run stopped by a cap is slower than any bound it is held to.
            if outcomes is not None:
                if number not in outcomes:
                    return None
                return math.inf if outcomes[number].stopped else outcomes[number].time
            run = self.early.get((name, number))
            if run is None:
                return None
            return math.inf if any(p.stopped for p in run.passes) else max(p.cpu for p in run.passes)

        return icpc_grading.time_bounds(self.problem, expectation.submission, cpu_of)

    def judging_key(self, ctx: Context) -> dict[str, Json]:
        """What decides every judgement of the problem beyond one run: the
        output validator, the problem's types and version, the validators'
        limits, the passes, the output limit."""
        problem = self.problem
        return {"checker": ctx.program_digest(self.checker), "flags": list(problem.validator_flags),
                "types": list(problem.types), "version": problem.version, "passes": problem.passes,
                "output": problem.output, "validator_limits": asdict(self.validator_limits)}

    def run_key(self, ctx: Context, name: str, test: Test) -> dict[str, Json]:
        """The judging key, the test's settings (its arguments, the output
        validator's flags, its scoring) and the stretched limit."""
        return {"judging": self.judging_key(ctx), "settings": repr(self.cases[test.number].settings),
                "high": self.high, "extra_time": self.extra_time(ctx, name)}

    def judge_run(self, ctx: Context, name: str, test: Test, limits: runner.Limits) -> Outcome:
        if not self.extra_time(ctx, name):
            limits = ctx.limits      # the extra time would change nothing of its role: not spent
        run = self.early.pop((name, test.number), None) or self.run(ctx, name, test, limits)
        return self.outcome(ctx, run)

    def extra_time(self, ctx: Context, name: str) -> bool:
        """Whether a submission's next run goes up to the stretched limit, or
        only up to the time limit: a submission expected to time out whose
        runs past the limit cannot change its role stops at the limit once
        one of its runs has shown a time over the stretched limit (the margin
        the format asks for)."""
        expectation = self.expectations.get(name)
        if expectation is None or expectation.needs_extra_time():
            return True
        report = next((r for r in ctx.report.solutions if r.solution.name == name), None)
        outcomes = list(report.outcomes.values()) if report else []
        return not any(o.stopped in ("cpu", "wall", "idle") and o.time >= self.high - 1e-9 for o in outcomes)

    def role_decided(self, ctx: Context, report: SolutionReport, outcomes: Mapping[int, Outcome]) -> bool:
        """The format's grading decides the final verdict: a legacy group with
        on_reject: break stops at its first rejected test, so the tests after
        it change nothing (at the limit and with the extra time alike)."""
        expectation = self.expectations.get(report.solution.name)
        return expectation is not None and expectation.decided(outcomes)

    def group_scores(self, ctx: Context, report: SolutionReport, tests: list[Test]) -> dict[str, float]:
        expectation = report.solution.expectation
        return expectation.group_scores(report.outcomes) if ctx.pkg.groups and expectation else {}

    def outcome(self, ctx: Context, run: Run) -> Outcome:
        limit = ctx.time_limit
        verdict, decisive = run.verdict(limit)
        high_verdict, _ = run.verdict(self.high)
        shown, message = shown_verdict(verdict, decisive, limit, ctx.run_limits.wall, self.problem.output)
        # The validator's score of its own verdict (legacy: a rejection's score.txt too).
        score = decisive.score if verdict == "AC" or (verdict == "WA" and decisive.said == "WA") else None
        return Outcome(shown, max(p.cpu for p in run.passes), max(p.memory for p in run.passes), message,
                       1.0 if verdict == "AC" else 0.0, stopped=decisive.stopped,
                       format_verdicts=(verdict, high_verdict), score=score, box=run.passes[0].box)

    def run(self, ctx: Context, name: str, test: Test, limits: runner.Limits) -> Run:
        """Every pass of one submission on one test, each judged by the output validator."""
        base = os.path.join(ctx.dir, name, os.path.basename(test.path))
        feedback = _fresh(base + ".feedback")
        run = Run()
        test_input = test.path
        passes = self.problem.passes if self.problem.multi_pass else 1
        for number in range(1, passes + 1):
            pass_base = base if number == 1 else f"{base}.pass{number}"
            if self.problem.interactive:
                p = self.interact(ctx, name, test, test_input, pass_base, feedback, limits)
            else:
                p = self.batch(ctx, name, test, test_input, pass_base, feedback, limits)
            run.passes.append(p)
            next_input = os.path.join(feedback, "nextpass.in")
            if p.said != "AC" or not self.problem.multi_pass or not os.path.isfile(next_input):
                if p.said == "WA" and os.path.isfile(next_input):
                    raise RunFault(f"{ctx.pkg.ident}: {test.plan.text}: the output validator wrote "
                                       "nextpass.in with a rejection")
                return run
            test_input = f"{base}.pass{number + 1}.in"
            os.replace(next_input, test_input)
            # A pass that still asks for another one has no score of its own.
            p.score = None
        raise RunFault(f"{ctx.pkg.ident}: {test.plan.text}: the output validator asks for more than "
                           f"{passes} passes (limits.validation_passes)")

    def batch(self, ctx: Context, name: str, test: Test, test_input: str, base: str, feedback: str,
              limits: runner.Limits) -> Pass:
        output = base + ".out"
        args = self.cases[test.number].settings.args
        result = runner.run([ctx.program(name), *args], test_input, output, base + ".err", limits)
        if result.written:
            self.wrote.add(name)
        p = _pass(result)
        if result.normal:
            # Judged even when over the time limit: the verdict with the extra time needs it.
            p.said, p.score, p.message = self.check(ctx, test, output, base, test_input, feedback)
        return p

    def interact(self, ctx: Context, name: str, test: Test, test_input: str, base: str, feedback: str,
                 limits: runner.Limits) -> Pass:
        case = self.cases[test.number]
        flags = self.problem.validator_flags + case.settings.output_flags
        given = runner.Given(base + ".val.box")
        validator = [ctx.program(self.checker), given.read(test_input, "input"), given.read(case.answer, "answer"),
                     given.folder(feedback, "feedback") + os.sep, *flags]
        pair = interact.run_pair([ctx.program(name), *case.settings.args], validator, base + ".err",
                                 base + ".val.err", limits, self.validator_limits, interactor_shown=given.shown,
                                 accepting=(ACCEPT,))
        if pair.solution.written:
            self.wrote.add(name)
        sol, val = pair.solution, pair.interactor
        # Killed by SIGPIPE, the submission wrote after the validator stopped
        # reading: what it wrote then changes nothing.
        p = _pass(sol, pipe_closed_ends=True)
        p.idle = pair.idle
        p.validator_first = pair.interactor_first
        crashed = not val.stopped and (val.exit_code < 0 or val.exit_code >= UNKNOWN_EXIT)
        if not abnormal_end(val) and val.exit_code in (ACCEPT, REJECT):
            p.said, p.score, p.message = self.said(ctx, test, val.exit_code, feedback,
                                                   tail(os.path.join(feedback, "judgemessage.txt")))
        elif crashed or sol.stopped == "halted" or (not pair.idle and not p.failure and sol.cpu <= self.high):
            raise RunFault(f"{ctx.pkg.ident}: {test.plan.text}: the output validator failed "
                               f"({val.describe()}): {tail(os.path.join(feedback, 'judgemessage.txt')) or tail(base + '.val.err')}")
        return p

    # After the runs
    def after_runs(self, ctx: Context, reports: list[SolutionReport], findings: Findings) -> None:
        problem = self.problem
        findings.warnings += sorted(self.noted)
        for report in reports:
            expectation = self.expectations[report.solution.name]
            low = expectation.final(report.outcomes)
            high = expectation.final(report.outcomes, True)
            name = report.solution.name
            if expectation.holds_at(report.outcomes, True) and not expectation.holds_at(report.outcomes, False):
                findings.warnings.append(f"{name} holds its role only with the extra time: {_text(low)} at "
                                         f"{ctx.time_limit:g} s, {_text(high)} at {self.high:g} s")
            if problem.scoring and problem.version == V2025:
                self.score_faults_2025(report, findings)
            elif problem.scoring:
                self.score_warnings(ctx, report, low, findings)
            if problem.version == V2025:
                lower, upper = self.bounds(ctx, name, report.outcomes)
                self.slowest_accepted = max(self.slowest_accepted, lower or 0.0)
                if upper is not None and upper < self.high - 1e-9:
                    findings.faults.append(
                        f"{os.path.relpath(expectation.submission.path, problem.folder)} bounds the time limit from "
                        f"above, but its slowest run on the tests of that rule is {upper:.2f} s, under the limit "
                        f"{ctx.time_limit:g} s x time_limit_to_tle {problem.tle_factor:g}")
                before = self.folders.get(name)
                if (name in self.wrote and not problem.allow_file_writing) or (before is not None and _files_of(ctx.program(name) + ".src") != before):
                    findings.faults.append(f"{os.path.relpath(expectation.submission.path, problem.folder)} writes "
                                           "files in its working folder, which problem.yaml does not allow "
                                           "(allow_file_writing is false by default)")
            elif expectation.submission.folder == "accepted":
                runs = [o.time for o in report.outcomes.values()]
                self.slowest_accepted = max([self.slowest_accepted] + runs)
        if self.grader:
            # Every result a role asks for is graded by now (above); what failed is a fault.
            findings.faults += [f for f in self.grader.faults if f not in findings.faults]
        if problem.time_limit is not None and self.slowest_accepted * problem.ac_factor > problem.time_limit:
            what = "accepted run" if problem.version != V2025 else "run of the submissions that bound it from below"
            text = (f"{problem.time_limit_from}: the time limit {problem.time_limit:g} s is tighter than the slowest "
                    f"{what} {self.slowest_accepted:.2f} s x {problem.ac_factor:g}")
            # Version 2025-09 fixes the limit in problem.yaml and holds it to the
            # factor; a legacy problem's judges compute their own limit.
            (findings.faults if problem.version == V2025 else findings.warnings).append(text)

    def score_faults_2025(self, report: SolutionReport, findings: Findings) -> None:
        """A score of data/secret or of a group over its max_score is a judge error (2025-09)."""
        expectation = self.expectations[report.solution.name]
        scores: dict[str, float] = {}
        icpc_grading.grade_2025(self.problem, expectation.results(report.outcomes, False), scores)
        for group in self.problem.root.groups():
            top = group.settings.max_score
            if group.name in scores and top is not None and scores[group.name] > top + 1e-9:
                text = f"data/{group.name}: {report.solution.name} scores {scores[group.name]:g}, over its max_score {top:g}"
                if text not in findings.faults:
                    findings.faults.append(text)

    def score_warnings(self, ctx: Context, report: SolutionReport, final: tuple[str, float], findings: Findings) -> None:
        problem = self.problem
        full = icpc_grading.full_score(problem)
        expectation = self.expectations[report.solution.name]
        folder = expectation.submission.folder
        verdict, score = final
        if folder == "partially_accepted" and verdict == "AC" and score == full:
            findings.warnings.append(f"{report.solution.name} (partially_accepted) gets the full score {score:g}")
        if folder == "accepted" and verdict == "AC" and abs(full) != float("inf") and score != full:
            findings.warnings.append(f"{report.solution.name} (accepted) gets {score:g}, not the full score {full:g}")
        scores: dict[str, tuple[str, float]] = {}
        icpc_grading.grade(problem.root, expectation.results(report.outcomes, False), scores,
                           custom=expectation.grader)
        for group in problem.root.groups():
            if group.name not in scores:
                continue
            low, high = group.settings.score_range
            score = scores[group.name][1]
            text = (f"data/{group.name}".rstrip("/") + f": {report.solution.name} scores {score:g}, outside the "
                    f"group's range {low:g}..{high:g}")
            if not low <= score <= high and text not in findings.faults:
                findings.faults.append(text)


def shown_verdict(verdict: str, decisive: Pass, limit: float, wall: float, output_mib: int) -> tuple[str, str]:
    """The tool's verdict and message for a run the format judged so: OK, WA
    (PE when the validator's message is the framework's "wrong output format"
    label), TL, RE (an output over the limit too), ML."""
    if verdict == "AC":
        return "OK", decisive.message
    if verdict == "WA":
        return ("PE" if decisive.message.startswith("wrong output format") else "WA"), decisive.message
    if verdict == "TLE":
        if decisive.idle and decisive.stopped == "idle":
            return "TL", (f"the submission and the validator each waited to read from the other (CPU time "
                          f"{decisive.cpu:.2f} s)")
        if decisive.idle and decisive.stopped == "wall" and decisive.cpu <= limit:
            return "TL", (f"wall-clock time over {wall:.2f} s with CPU time {decisive.cpu:.2f} s (the submission "
                          "and the validator waiting for each other?)")
        return "TL", decisive.failure if decisive.stopped else f"CPU time {decisive.cpu:.2f} s"
    if verdict == "OLE":
        return "RE", f"output over the output limit {output_mib} MiB"
    return ("ML" if decisive.stopped == "memory" else "RE"), decisive.failure


def _fresh(folder: str) -> str:
    if os.path.isdir(folder):
        shutil.rmtree(folder)
    os.makedirs(folder)
    return folder


def _pass(result: runner.RunResult, pipe_closed_ends: bool = False) -> Pass:
    """pipe_closed_ends: a death by SIGPIPE (its reader gone) is a normal end."""
    closed = pipe_closed_ends and result.exit_code == -signal.SIGPIPE and not result.stopped and not result.message
    return Pass(result.cpu, result.memory, result.stopped, 0 if closed else result.exit_code,
                "" if result.normal or closed else result.describe(), box=result.box)


def _text(result: tuple[str, float]) -> str:
    return result[0]


def _files_of(folder: str) -> dict[str, tuple[int, int]]:
    """Each file under folder with its size and modification time."""
    found: dict[str, tuple[int, int]] = {}
    for base, _, files in os.walk(folder):
        for name in files:
            path = os.path.join(base, name)
            try:
                info = os.lstat(path)
            except OSError:
                continue
            found[os.path.relpath(path, folder)] = (info.st_size, info.st_mtime_ns)
    return found
