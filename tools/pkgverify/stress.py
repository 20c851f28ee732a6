"""--stress: small random tests, seed after seed, until two solutions disagree."""

import os
import random
import shlex
import shutil
from concurrent.futures import ThreadPoolExecutor

from . import runner
from .judge import TOOL_LIMITS, _tail
from .package import PackageError, RANGE

SHOWN = 2000   # characters of a test or an output printed in full


def command_for(template, seed):
    """The generator command line of one seed: {seed} is the seed, each {lo..hi}
    a value drawn from a source seeded with the seed (so a seed names its test)."""
    draw = random.Random(seed)
    text = template.replace("{seed}", str(seed))
    text = RANGE.sub(lambda m: str(draw.randint(int(m.group(1)), int(m.group(2)))), text)
    return shlex.split(text)


def _show(path):
    with open(path, "rb") as f:
        data = f.read()
    text = data.decode("utf-8", "replace")
    if len(text) > SHOWN:
        return text[:SHOWN] + f"\n... ({len(data)} bytes, see {path})"
    return text if text.endswith("\n") else text + "\n(no line feed at the end)"


class Stress:
    def __init__(self, judge, first, second, work):
        self.judge = judge
        self.pkg = judge.pkg
        if not self.pkg.stress:
            raise PackageError(f"{self.pkg.path}: no 'stress' line (a generator template) for --stress")
        self.solutions = (self.pkg.solution(first), self.pkg.solution(second))
        self.work = work
        self.validator = judge.program(self.pkg.validator)
        self.checker = judge.program(self.pkg.checker)

    def rebuild(self, command):
        return " ".join(shlex.quote(w) for w in [os.path.join(self.judge.bin_dir, command[0])] + command[1:])

    def seed(self, seed):
        """None when both solutions agree on the seed's test, else a report:
        (folder, command, lines saying how they disagree)."""
        folder = os.path.join(self.work, f"seed-{seed}")
        os.makedirs(folder, exist_ok=True)
        test = os.path.join(folder, "test")
        command = command_for(self.pkg.stress, seed)
        result = runner.run([self.judge.program(command[0])] + command[1:], None, test, test + ".err",
                             TOOL_LIMITS)
        if not result.normal:
            raise PackageError(f"seed {seed}: the generator failed ({result.describe()}): "
                               f"{self.rebuild(command)}: " + _tail(test + ".err"))
        result = runner.run([self.validator], test, os.devnull, test + ".err", TOOL_LIMITS)
        if not result.normal:
            raise PackageError(f"seed {seed}: the generator wrote an invalid test: {self.rebuild(command)}: "
                               + _tail(test + ".err"))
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

    def _check(self, test, output, answer):
        """The checker's verdict and message, or '' when it accepts."""
        err = output + ".chk"
        result = runner.run([self.checker, test, output, answer], None, os.devnull, err, TOOL_LIMITS)
        if result.normal:
            return ""
        # The checker's report starts with its verdict ("wrong answer ...").
        return _tail(err) or f"checker {result.describe()}"


def stress(judge, first, second, first_seed, seeds, jobs, out):
    work = os.path.join(os.path.dirname(os.path.dirname(judge.dir)), "stress", judge.pkg.ident)
    if os.path.isdir(work):
        shutil.rmtree(work)
    os.makedirs(work)
    run = Stress(judge, first, second, work)
    a, b = run.solutions
    last = first_seed + seeds - 1
    out(f"stress {judge.pkg.ident}: {a.name} against {b.name} on seeds {first_seed}..{last} "
        f"(--seeds, --first-seed), generator: {judge.pkg.stress}")
    # Seeds run in batches of `jobs`; the smallest disagreeing seed of a batch is reported.
    with ThreadPoolExecutor(max_workers=jobs) as pool:
        for start in range(first_seed, last + 1, jobs):
            batch = list(range(start, min(start + jobs, last + 1)))
            for seed, found in zip(batch, pool.map(run.seed, batch)):
                if found:
                    _report(run, seed, *found, out)
                    return 1
    out(f"no disagreement in {seeds} seeds")
    return 0


def _report(run, seed, folder, command, problems, out):
    test = os.path.join(folder, "test")
    out(f"seed {seed}: the solutions disagree")
    for line in problems:
        out(f"  {line}")
    out(f"test ({test}):\n{_show(test)}")
    for s in run.solutions:
        out(f"output of {s.name}:\n{_show(os.path.join(folder, s.name + '.out'))}")
    out(f"rebuild the test with:\n  {run.rebuild(command)} > test.txt")
