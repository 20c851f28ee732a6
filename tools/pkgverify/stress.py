"""--stress: small random tests, seed after seed, until two solutions disagree."""

import os
import random
import re
import shlex

from . import sandbox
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


def stress(judge, first, second, first_seed, seeds, out):
    pkg = judge.pkg
    if not pkg.stress:
        raise PackageError(f"{pkg.path}: no 'stress' line (a generator template) for --stress")
    a, b = pkg.solution(first), pkg.solution(second)
    work = os.path.join(os.path.dirname(judge.dir), "..", "stress", pkg.ident)
    work = os.path.normpath(work)
    os.makedirs(work, exist_ok=True)
    test = os.path.join(work, "test")
    validator, checker = judge.program(pkg.validator), judge.program(pkg.checker)
    out(f"stress {pkg.ident}: {a.name} against {b.name}, seeds {first_seed}..{first_seed + seeds - 1} "
        f"(--seeds and --first-seed change the range), generator '{pkg.stress}'")
    for seed in range(first_seed, first_seed + seeds):
        command = command_for(pkg.stress, seed)
        rebuild = " ".join(shlex.quote(w) for w in [os.path.join(judge.bin_dir, command[0])] + command[1:])
        result = sandbox.run([judge.program(command[0])] + command[1:], None, test, test + ".err", TOOL_LIMITS)
        if not result.normal:
            raise PackageError(f"seed {seed}: the generator failed ({result.describe()}): {rebuild}: "
                               + _tail(test + ".err"))
        result = sandbox.run([validator], test, os.devnull, test + ".err", TOOL_LIMITS)
        if not result.normal:
            raise PackageError(f"seed {seed}: the generator wrote an invalid test: {rebuild}: "
                               + _tail(test + ".err"))
        verdicts = {}
        for s in (a, b):
            output = os.path.join(work, s.name + ".out")
            run = sandbox.run([judge.program(s.name)], test, output, output + ".err", judge.limits)
            verdicts[s.name] = "" if run.normal else run.describe()
        if not any(verdicts.values()):
            for s, other in ((b, a), (a, b)):
                verdict = _check(checker, test, os.path.join(work, s.name + ".out"),
                                 os.path.join(work, other.name + ".out"))
                if verdict:
                    verdicts[s.name] = f"{verdict} (checked against the output of {other.name})"
        if any(verdicts.values()):
            out(f"seed {seed}: the solutions disagree")
            for s in (a, b):
                out(f"  {s.name}: {verdicts[s.name] or 'accepted'}")
            out(f"test ({test}):\n{_show(test)}")
            for s in (a, b):
                out(f"output of {s.name}:\n{_show(os.path.join(work, s.name + '.out'))}")
            out(f"rebuild the test with:\n  {rebuild} > test.txt")
            return 1
    out(f"no disagreement in {seeds} seeds")
    return 0


def _check(checker, test, output, answer):
    """The checker's verdict and message, or '' when it accepts."""
    err = output + ".chk"
    result = sandbox.run([checker, test, output, answer], None, os.devnull, err, TOOL_LIMITS)
    if result.normal:
        return ""
    names = {1: "wrong answer", 2: "wrong output format", 3: "checker failure"}
    return f"{names.get(result.exit_code, result.describe())}: {_tail(err)}"
