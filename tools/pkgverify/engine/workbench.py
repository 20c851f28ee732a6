"""The setter's workbench: one solution on one test, or on an input typed or
piped, run anew under the problem's limits and judged by its conventions
(./verify show, ./verify run). The tests are made as a check makes them
(generated, validated, answered, reused from the cache when nothing that
decides them changed); the runs shown are always this command's own, in a
folder of their own (<work>/workbench/<problem>/), emptied before each
run, so that nothing shown comes from a file an earlier run left."""

from __future__ import annotations

import os
import shutil
from dataclasses import dataclass, field
from typing import BinaryIO, Optional

from ..errors import PackageError, RunFault
from ..model.findings import Findings
from ..model.problem import PlanLine
from ..model.results import Outcome, Test
from ..system import cache, runner
from .conventions import Validation
from .judge import Judge

HEAD_LINES = 20          # lines shown of the start of a large file
TAIL_LINES = 5           # ... and of its end
SHOWN_BYTES = 4096       # at most this much of each end
WHOLE_BYTES = 4096       # a file this small with few lines is shown whole
LINE_BYTES = 1 << 16     # a line longer than this is compared by its start
CONTEXT = 2              # lines shown before a first difference


@dataclass
class Excerpt:
    """What is shown of a file: all of it, or its head and tail, with its size."""
    path: str
    size: int
    lines: int
    head: bytes
    tail: bytes = b""
    whole: bool = True
    head_cut: bool = False    # the head ends inside a line
    tail_cut: bool = False    # the tail starts inside a line


def excerpt(path: str) -> Optional[Excerpt]:
    """The file's excerpt, read in bounded pieces; None when there is no such file."""
    try:
        size = os.path.getsize(path)
        with open(path, "rb") as f:
            head = f.read(SHOWN_BYTES + 1)
            lines = head.count(b"\n")
            while True:
                chunk = f.read(1 << 20)
                if not chunk:
                    break
                lines += chunk.count(b"\n")
            if size and not head.endswith(b"\n") and size <= SHOWN_BYTES:
                lines += 1
            if size <= WHOLE_BYTES and lines <= HEAD_LINES + TAIL_LINES:
                return Excerpt(path, size, lines, head)
            f.seek(max(0, size - SHOWN_BYTES))
            end = f.read(SHOWN_BYTES)
    except OSError:
        return None
    head_lines = head[:SHOWN_BYTES].split(b"\n")
    # The head ends inside a line when its last piece is not followed by a line end within the bytes read.
    head_cut = len(head_lines) <= HEAD_LINES and not head[:SHOWN_BYTES].endswith(b"\n")
    start = b"\n".join(head_lines[:HEAD_LINES])
    end_lines = end.rstrip(b"\n").split(b"\n")
    tail_cut = len(end_lines) <= TAIL_LINES and size > SHOWN_BYTES
    tail = b"\n".join(end_lines[-TAIL_LINES:]) + (b"\n" if end.endswith(b"\n") else b"")
    return Excerpt(path, size, lines, start + b"\n", tail, whole=False, head_cut=head_cut, tail_cut=tail_cut)


@dataclass
class Difference:
    """The first line where an output and the answer differ (1-based), with
    the lines before it; same_tokens: they differ only in white space."""
    line: int
    first: int                    # the number of the first line shown
    output: list[bytes] = field(default_factory=list)    # the lines CONTEXT before, then the differing one
    answer: list[bytes] = field(default_factory=list)
    output_ended: bool = False    # the output has no such line
    answer_ended: bool = False
    same_tokens: bool = False


def first_difference(output: str, answer: str) -> Optional[Difference]:
    """Where the two files first differ, line by line (None: the same bytes).
    Reads both in step, a line at a time, each line bounded."""
    before: list[tuple[bytes, bytes]] = []
    with open(output, "rb") as out, open(answer, "rb") as ans:
        number = 0
        while True:
            number += 1
            a, b = out.readline(LINE_BYTES), ans.readline(LINE_BYTES)
            if not a and not b:
                return None
            if a != b:
                diff = Difference(number, number - len(before), [o for o, _ in before] + ([a] if a else []),
                                  [e for _, e in before] + ([b] if b else []), output_ended=not a,
                                  answer_ended=not b)
                diff.same_tokens = _same_tokens(out, ans, a, b)
                return diff
            before = (before + [(a, b)])[-CONTEXT:]


def _same_tokens(out: BinaryIO, ans: BinaryIO, a: bytes, b: bytes) -> bool:
    """Whether the rest of the two files holds the same tokens (bounded: the
    first MiB of each)."""
    rest_a = a + out.read(1 << 20)
    rest_b = b + ans.read(1 << 20)
    return rest_a.split() == rest_b.split()


@dataclass
class Shown:
    """One run of the workbench: the test, the solution's outcome and its files."""
    test: Test
    solution: str
    outcome: Optional[Outcome]     # None: a fault left it without a verdict
    output: str                    # the solution's output (an interactive run: the interactor's test output)
    stderr: str
    fault: str = ""


class Bench:
    """The workbench of one problem: its Judge (with the tests chosen), and
    the folder of the runs it shows."""

    def __init__(self, judge: Judge, work: str) -> None:
        self.judge = judge
        self.folder = os.path.join(work, "workbench", judge.pkg.ident)
        self.findings = Findings()     # of the steps before the runs: their faults are shown too

    def prepare(self) -> list[Test]:
        """The chosen tests, generated, validated and answered as a check does."""
        judge = self.judge
        judge.check_programs()
        try:
            judge.prepare_folder()
            tests = judge.generate()
            judge.validate_tests(tests)
            judge.conventions.make_answers(judge, tests)
            # What comes before the runs of a check of these tests (a computed time limit, checker tests).
            judge.report.tests = tests
            judge.conventions.before_runs(judge, tests, self.findings)
        finally:
            judge.cache.save()
        # The runs shown go to the workbench's folder, the check's files stay as they are.
        judge.dir = self.folder
        os.makedirs(self.folder, exist_ok=True)
        return tests

    def typed(self, data: bytes) -> tuple[Test, Validation]:
        """A test of the bytes typed or piped: validated, and answered by the
        main solution when valid (an invalid one has no answer)."""
        judge = self.judge
        judge.check_programs()
        os.makedirs(self.folder, exist_ok=True)
        judge.dir = self.folder
        path = os.path.join(self.folder, "input")
        for stale in (path, path + ".a"):
            if os.path.lexists(stale):
                os.remove(stale)
        with open(path, "wb") as f:
            f.write(data)
        test = Test(0, PlanLine(0, "standard input"), path, digest=cache.digest_file(path))
        try:
            validation = judge.validate(path, "", f"{judge.pkg.ident}: the input typed")
            if validation.accepted:
                judge.conventions.make_answers(judge, [test])
        finally:
            judge.cache.save()
        return test, validation

    def run(self, name: str, test: Test) -> Shown:
        """The solution on the test, run now into an empty folder and judged."""
        judge = self.judge
        judge.pkg.solution(name)       # a PackageError naming the known solutions
        own = os.path.join(self.folder, name)
        shutil.rmtree(own, ignore_errors=True)
        os.makedirs(own)
        base = os.path.join(own, os.path.basename(test.path))
        if not test.answer:
            return self._unjudged(name, test, base)
        try:
            outcome: Optional[Outcome] = judge.judge_one(name, test, judge.run_limits)
            fault = ""
        except RunFault as e:
            outcome, fault = None, str(e)
        return Shown(test, name, outcome, base + ".out", base + ".err", fault)

    def _unjudged(self, name: str, test: Test, base: str) -> Shown:
        """A batch solution on an input without an answer (an invalid one):
        its output and figures, no verdict beyond the runner's."""
        judge = self.judge
        if judge.pkg.interactor:
            raise PackageError(f"{judge.pkg.ident}: the input is invalid, and the interactor {judge.pkg.interactor} "
                               "reads only valid tests: not run")
        result = runner.run([judge.program(name)], test.path, base + ".out", base + ".err", judge.run_limits)
        verdict = ("TL" if result.stopped in ("cpu", "wall") or result.cpu > judge.time_limit else
                   "ML" if result.stopped == "memory" else "RE" if not result.normal else "")
        message = result.describe() if verdict else "not judged: the input is invalid, so it has no answer"
        outcome = Outcome(verdict or "-", result.cpu, result.memory, message, stopped=result.stopped)
        return Shown(test, name, outcome, base + ".out", base + ".err")


def choose_tests(judge: Judge, spec: str) -> list[int]:
    """The tests a workbench command names, in plan order (a PackageError when none)."""
    chosen = judge.chosen_tests
    if not chosen:
        raise PackageError(f"{judge.pkg.name}: '{spec}' names no test")
    return sorted(chosen)
