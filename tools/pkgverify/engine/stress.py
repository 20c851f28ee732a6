"""--stress: small random tests, seed after seed, until two solutions disagree."""

from __future__ import annotations

import itertools
import os
import random
import re
import shlex
import shutil
import time
from collections.abc import Callable
from concurrent.futures import ThreadPoolExecutor

from ..errors import Interrupted, PackageError
from ..model.problem import RANGE
from ..reporting import Reporter
from ..system import runner
from .judge import Judge
from .programs import TOOL_LIMITS, tail

SHOWN = 2000   # characters of a test or an output printed in full

# Two solutions disagreeing on one test: (its folder, the generator's command
# line, lines saying how they disagree).
Disagreement = tuple[str, list[str], list[str]]


def command_for(template: str, seed: int) -> list[str]:
    """The generator command line of one seed: {seed} is the seed, each {lo..hi}
    a value drawn from a source seeded with the seed (so a seed names its test)."""
    draw = random.Random(seed)
    text = template.replace("{seed}", str(seed))
    text = RANGE.sub(lambda m: str(draw.randint(int(m.group(1)), int(m.group(2)))), text)
    return shlex.split(text)


def _show(path: str) -> str:
    with open(path, "rb") as f:
        data = f.read()
    text = data.decode("utf-8", "replace")
    if len(text) > SHOWN:
        return text[:SHOWN] + f"\n... ({len(data)} bytes, see {path})"
    return text if text.endswith("\n") else text + "\n(no line feed at the end)"


class Stress:
    def __init__(self, judge: Judge, first: str, second: str, work: str) -> None:
        self.judge = judge
        self.pkg = judge.pkg
        if self.pkg.interactor:
            raise PackageError(f"{self.pkg.path}: --stress compares batch solutions; this problem is interactive")
        if not self.pkg.stress:
            raise PackageError(f"{self.pkg.path}: no 'stress' line (a generator template) for --stress")
        self.solutions = (self.pkg.solution(first), self.pkg.solution(second))
        self.work = work
        self.validator = judge.program(self.pkg.validator)
        self.checker = judge.program(self.pkg.checker)

    def rebuild(self, command: list[str]) -> str:
        return " ".join(shlex.quote(w) for w in [os.path.join(self.judge.bin_dir, command[0])] + command[1:])

    def seed(self, seed: int) -> Disagreement | None:
        """None when both solutions agree on the seed's test, else how they disagree."""
        folder = os.path.join(self.work, f"seed-{seed}")
        command = command_for(self.pkg.stress, seed)
        return self.attempt(command, folder, f"seed {seed}")

    def attempt(self, command: list[str], folder: str, label: str, strict: bool = True) -> Disagreement | None:
        """Runs one generator command line and both solutions on its test. A
        failing generator or an invalid test is a fault when strict, and no
        disagreement otherwise (while shrinking)."""
        os.makedirs(folder, exist_ok=True)
        test = os.path.join(folder, "test")
        result = runner.run([self.judge.program(command[0])] + command[1:], None, test, test + ".err",
                             TOOL_LIMITS)
        if not result.normal:
            if not strict:
                shutil.rmtree(folder)
                return None
            raise PackageError(f"{label}: the generator failed ({result.describe()}): "
                               f"{self.rebuild(command)}: " + tail(test + ".err"))
        result = runner.run([self.validator], test, os.devnull, test + ".err", TOOL_LIMITS)
        if not result.normal:
            if not strict:
                shutil.rmtree(folder)
                return None
            raise PackageError(f"{label}: the generator wrote an invalid test: {self.rebuild(command)}: "
                               + tail(test + ".err"))
        problems = []
        for s in self.solutions:
            output = os.path.join(folder, s.name + ".out")
            run = runner.run([self.judge.program(s.name)], test, output, output + ".err", self.judge.limits)
            if not run.normal:
                problems.append(f"{s.name} did not finish normally: {run.describe()}")
        if not problems:
            # The second solution's output judged with the first one's as the
            # reference answer: a wrong answer blames the second, a checker
            # failure the first.
            a, b = self.solutions
            report = self._check(test, os.path.join(folder, b.name + ".out"), os.path.join(folder, a.name + ".out"))
            if report:
                problems.append(f"the checker on the output of {b.name}, with the output of {a.name} as the "
                                f"reference: {report}")
        if not problems:
            shutil.rmtree(folder)
            return None
        return folder, command, problems

    def shrink(self, command: list[str], out: Callable[[str], None],
               budget: int = 300) -> tuple[list[str], Disagreement | None, int]:
        """The smallest command line that still disagrees: each numeric
        parameter is halved (towards 0) while the disagreement persists, then
        stepped down by one; passes repeat until nothing shrinks. Gives
        (command, its report or None, tries)."""
        best, tries = list(command), 0
        report: Disagreement | None = None
        numbers = [i for i, w in enumerate(command) if i > 0 and re.fullmatch(r"-?\d+", w)]
        changed = True
        while changed and tries < budget:
            changed = False
            for i in numbers:
                for reduce in (lambda v: int(v / 2), lambda v: v - 1 if v > 0 else v + 1):
                    while int(best[i]) != 0 and tries < budget:
                        candidate = list(best)
                        candidate[i] = str(reduce(int(best[i])))
                        tries += 1
                        found = self.attempt(candidate, os.path.join(self.work, f"shrink-{tries}"), "shrinking",
                                             strict=False)
                        if not found:
                            break
                        if report:
                            shutil.rmtree(report[0], ignore_errors=True)
                        best, report, changed = candidate, found, True
                        out(f"  smaller: {' '.join(best)}")
        return best, report, tries

    def _check(self, test: str, output: str, answer: str) -> str:
        """The checker's verdict and message, or '' when it accepts."""
        err = output + ".chk"
        given = runner.Given(output + ".box")
        files = [given.read(test, "input"), given.read(output, "output"), given.read(answer, "answer")]
        result = runner.run([self.checker] + self.pkg.checker_args + files, None, os.devnull, err, TOOL_LIMITS,
                            given.shown)
        if result.normal:
            return ""
        # The checker's report starts with its verdict ("wrong answer ...").
        return tail(err) or f"checker {result.describe()}"


class Progress:
    """'stress: 340 seeds, 41.2 seeds/s' on standard error: one updated line
    on a terminal, a line every 10 s otherwise, and a last line at the end."""

    def __init__(self, reporter: Reporter) -> None:
        self.reporter = reporter
        self.start = self.shown = time.monotonic()
        self.done = 0

    def step(self, count: int) -> None:
        self.done += count
        now = time.monotonic()
        if now - self.shown >= (0.5 if self.reporter.tty else 10):
            self.shown = now
            (self.reporter.status if self.reporter.tty else self.reporter.note)(self.text())

    def text(self) -> str:
        elapsed = max(time.monotonic() - self.start, 1e-6)
        return f"stress: {self.done} seeds in {elapsed:.1f} s, {self.done / elapsed:.1f} seeds/s"

    def show(self) -> None:
        self.reporter.note(self.text())


def stress(judge: Judge, first: str, second: str, first_seed: int, seeds: int, jobs: int,
           out: Callable[[str], None]) -> int:
    """seeds 0: until a disagreement or an interruption."""
    work = os.path.join(os.path.dirname(os.path.dirname(judge.dir)), "stress", judge.pkg.ident)
    if os.path.isdir(work):
        shutil.rmtree(work)
    os.makedirs(work)
    run = Stress(judge, first, second, work)
    a, b = run.solutions
    span = f"{first_seed}..{first_seed + seeds - 1}" if seeds else f"{first_seed}.. until interrupted"
    out(f"stress {judge.pkg.ident}: {a.name} against {b.name} on seeds {span} "
        f"(--seeds, --first-seed), generator: {judge.pkg.stress}")
    progress = Progress(judge.reporter)
    seed_numbers = itertools.count(first_seed) if seeds == 0 else iter(range(first_seed, first_seed + seeds))
    # Seeds run in batches of `jobs`; the smallest disagreeing seed of a batch is reported.
    with ThreadPoolExecutor(max_workers=jobs) as pool:
        try:
            while True:
                batch = list(itertools.islice(seed_numbers, jobs))
                if not batch:
                    break
                for seed, found in zip(batch, pool.map(run.seed, batch)):
                    if found:
                        progress.done += batch.index(seed) + 1
                        progress.show()
                        _report(run, seed, found, out)
                        _shrink(run, found[1], out)
                        return 1
                progress.step(len(batch))
        except (KeyboardInterrupt, Interrupted):
            progress.show()
            raise
    progress.show()
    out(f"no disagreement in {seeds} seeds")
    return 0


def _shrink(run: Stress, command: list[str], out: Callable[[str], None]) -> None:
    best, report, tries = run.shrink(command, run.judge.reporter.note)
    if report is None:
        out(f"no smaller failing command line ({tries} tries)")
        return
    folder, _, problems = report
    out(f"smallest failing command line ({tries} tries):\n  {run.rebuild(best)}")
    for line in problems:
        out(f"  {line}")
    out(f"its test ({os.path.join(folder, 'test')}):\n{_show(os.path.join(folder, 'test'))}")


def _report(run: Stress, seed: int, found: Disagreement, out: Callable[[str], None]) -> None:
    folder, command, problems = found
    test = os.path.join(folder, "test")
    out(f"seed {seed}: the solutions disagree")
    for line in problems:
        out(f"  {line}")
    out(f"test ({test}):\n{_show(test)}")
    for s in run.solutions:
        out(f"output of {s.name}:\n{_show(os.path.join(folder, s.name + '.out'))}")
    out(f"rebuild the test with:\n  {run.rebuild(command)} > test.txt")
