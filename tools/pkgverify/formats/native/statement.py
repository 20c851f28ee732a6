"""The problem statement a package names (`statement FILE`): LaTeX in the form
the ICPC problem package format takes (\\problemname{Title}, the environments
Input, Output and Interaction), or Markdown (a first heading `# Title`). The
samples are shown where the setter puts them (the environments sampleinput,
sampleoutput and sampleinteraction; in Markdown fenced blocks of those
kinds), or typeset from the sample tests where the statement shows none.

Every run checks that the statement exists, names the problem and, when it
shows samples, that they are the sample tests (those marked `sample`, in plan
order) exactly; render.py makes its PDF and HTML. The export drops the
sample blocks: the format shows the sample tests of data/sample itself."""

from __future__ import annotations

import io
import os
import re
import subprocess
import threading
from dataclasses import dataclass
from typing import IO, Callable

from ...errors import PackageError
from ...model.problem import Package
from ...model.results import Test
from ...system import outside, processes, runner

MAX_BYTES = 1 << 20              # a statement, a sample shown, a sample interaction
RENDER_SECONDS = 120.0
INTERACTION_SECONDS = 10.0

_BLOCK = re.compile(r"^[ \t]*\\begin\{(sampleinput|sampleoutput|sampleinteraction)\}[ \t]*\n(.*?)"
                    r"^[ \t]*\\end\{\1\}[ \t]*\n?", re.S | re.M)
# The same blocks in a Markdown statement: fenced, with the kind as the info string.
_MD_BLOCK = re.compile(r"^[ \t]*```[ \t]*(sampleinput|sampleoutput|sampleinteraction)[ \t]*\n(.*?)"
                       r"^[ \t]*```[ \t]*\n?", re.S | re.M)
_TITLE = re.compile(r"\\problemname\{([^{}\n]*)\}")
# A Markdown statement's title: its first heading of level 1, on the first line that is not empty.
MD_TITLE = re.compile(r"\A(?:[ \t]*\n)*#[ \t]+(.+?)[ \t#]*$", re.M)
KINDS = (".tex", ".md")

class StatementError(Exception):
    """A statement that cannot be read or shown."""


@dataclass
class Block:
    kind: str           # sampleinput, sampleoutput or sampleinteraction
    text: str           # the lines inside the environment
    line: int           # line of its \begin in the statement


def read(path: str, where: str = "") -> str:
    """The statement's text. Only a regular file is read (a FIFO or a device
    is refused without blocking, `where` naming the package line), and at
    most MAX_BYTES of it."""
    try:
        size = os.path.getsize(path)
        if size > MAX_BYTES:
            raise StatementError(f"{path}: the statement has {size} bytes, more than {MAX_BYTES}")
        with outside.open_regular(os.path.realpath(path), where or path, MAX_BYTES) as raw, \
                io.TextIOWrapper(raw, encoding="utf-8") as f:
            text = f.read(MAX_BYTES + 1)
    except OSError as e:
        raise StatementError(f"{path}: cannot read the statement: {e.strerror}") from None
    except UnicodeDecodeError:
        raise StatementError(f"{path}: the statement is not UTF-8 text") from None
    except PackageError as e:
        raise StatementError(str(e)) from None
    if len(text) > MAX_BYTES:
        raise StatementError(f"{path}: the statement grows past {MAX_BYTES} bytes as it is read")
    return text


def title(text: str) -> str:
    """The problem's title: the argument of \\problemname ('' when there is none)."""
    found = _TITLE.search(text)
    return found.group(1).strip() if found else ""


def title_of(path: str, text: str) -> str:
    """The title a statement gives: \\problemname{...}, or a Markdown statement's first heading."""
    if path.endswith(".md"):
        found = MD_TITLE.match(text)
        return found.group(1).strip() if found else ""
    return title(text)


def block_pattern(path: str) -> re.Pattern[str]:
    """The sample blocks of a statement of this file's kind."""
    return _MD_BLOCK if path.endswith(".md") else _BLOCK


def blocks(text: str, path: str = ".tex") -> list[Block]:
    return [Block(m.group(1), m.group(2), text.count("\n", 0, m.start()) + 1)
            for m in block_pattern(path).finditer(text)]


def without_samples(text: str, path: str = ".tex") -> str:
    """The statement as the format takes it: the sample blocks dropped (and a
    Markdown statement's title, which the format shows from problem.yaml)."""
    if path.endswith(".md"):
        text = MD_TITLE.sub("", text, count=1).lstrip("\n")
    return re.sub(r"\n{3,}", "\n\n", block_pattern(path).sub("", text))


def _lines(text: str) -> list[str]:
    return [line.rstrip(" \t\r") for line in text.rstrip(" \t\r\n").split("\n")]


def first_difference(shown: str, data: bytes) -> tuple[int, str, str] | None:
    """Where a sample shown differs from its file: (line number from 1, the
    line shown, the file's line), or None when they agree. Blanks at the line
    ends and empty lines at the end do not count (editors drop both)."""
    expected = _lines(data.decode("utf-8", "replace"))
    here = _lines(shown)
    for number in range(1, max(len(here), len(expected)) + 1):
        a = here[number - 1] if number <= len(here) else None
        b = expected[number - 1] if number <= len(expected) else None
        if a != b:
            return number, a if a is not None else "(no line)", b if b is not None else "(no line)"
    return None


def expected_blocks(interactive: bool) -> tuple[str, ...]:
    return ("sampleinteraction",) if interactive else ("sampleinput", "sampleoutput")


def check_samples(path: str, text: str, samples: list[tuple[str, dict[str, bytes]]],
                  interactive: bool) -> list[str]:
    """Faults: each sample test (its place and its {block kind: bytes}) must be
    shown, in order, by one block of each expected kind, and no other block."""
    kinds = expected_blocks(interactive)
    shown = blocks(text, path)
    faults = []
    for b in shown:
        if b.kind not in kinds:
            faults.append(f"{path}:{b.line}: {b.kind} in the statement of "
                          f"{'an interactive' if interactive else 'a batch'} problem (shows: {', '.join(kinds)})")
    shown = [b for b in shown if b.kind in kinds]
    wanted = len(samples) * len(kinds)
    if len(shown) != wanted:
        faults.append(f"{path}: the statement shows {len(shown) // len(kinds) if len(shown) % len(kinds) == 0 else len(shown)}"
                      f" sample{'s' if len(shown) != len(kinds) else ''} ({len(shown)} of "
                      f"{', '.join(kinds)}), the package marks {len(samples)} test{'s' if len(samples) != 1 else ''}"
                      " as sample")
    for i, (where, files) in enumerate(samples):
        for j, kind in enumerate(kinds):
            index = i * len(kinds) + j
            if index >= len(shown):
                return faults
            block = shown[index]
            if block.kind != kind:
                faults.append(f"{path}:{block.line}: {block.kind} where sample {i + 1} ({where}) needs {kind}")
            elif (diff := first_difference(block.text, files[kind])) is not None:
                number, here, there = diff
                faults.append(f"{path}:{block.line + number}: sample {i + 1} differs from {where}: "
                              f"{kind[len('sample'):]} line {number} is {_short(here)} here, "
                              f"{_short(there)} in the test")
    return faults


def _short(line: str) -> str:
    return repr(line if len(line) <= 40 else line[:40] + "...")


def _boxed(argv: list[str], shown: list[runner.Shown]) -> tuple[subprocess.Popen[bytes], IO[bytes], IO[bytes]]:
    """argv started through vrun (in its box, under the tools' limits of the
    sample run) with pipes for its standard input and output: the process,
    the end to write to it, the end to read from it."""
    to_it, from_it = os.pipe(), os.pipe()
    limits = runner.Limits(cpu=INTERACTION_SECONDS, wall=INTERACTION_SECONDS + 1, memory=4 << 30)
    command = runner.vrun_command(argv, f"/dev/fd/{to_it[0]}", f"/dev/fd/{from_it[1]}", os.devnull, limits,
                                  shown=shown)
    try:
        proc = processes.start(command, group=True, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                               stderr=subprocess.DEVNULL, pass_fds=(to_it[0], from_it[1]))
    except BaseException:
        for fd in to_it + from_it:
            os.close(fd)
        raise
    os.close(to_it[0])
    os.close(from_it[1])
    return proc, os.fdopen(to_it[1], "wb"), os.fdopen(from_it[0], "rb")


def interaction(solution: list[str], interactor: list[str], interactor_shown: list[runner.Shown]) -> bytes:
    """A sample as the contestant sees it: the run of the solution with the
    interactor, relayed line by line, each line marked '<' (what the solution
    reads) or '>' (what it writes), in the order the lines arrived. Each runs
    through vrun, in a box of its own."""
    lines: list[bytes] = []
    lock = threading.Lock()
    total = [0]
    sol, sol_in, sol_out = _boxed(solution, [])
    try:
        inter, inter_in, inter_out = _boxed(interactor, interactor_shown)
    except BaseException:
        processes.kill(sol)
        sol.wait()
        processes.release(sol)
        sol_in.close()
        sol_out.close()
        raise

    def relay(source: IO[bytes], sink: IO[bytes], mark: bytes) -> None:
        pending = b""
        while True:
            data = os.read(source.fileno(), 65536)
            if not data:
                break
            # Recorded before it is passed on: the other side's reply to these
            # lines can only come after them in the exchange.
            pending += data
            *complete, pending = pending.split(b"\n")
            with lock:
                total[0] += len(data)
                if total[0] > MAX_BYTES:
                    break
                lines.extend(mark + line + b"\n" for line in complete)
            try:
                sink.write(data)
                sink.flush()
            except (BrokenPipeError, ValueError):
                pass
        with lock:
            if pending:
                lines.append(mark + pending + b"\n")
        try:
            sink.close()
        except (BrokenPipeError, OSError):
            pass

    threads = [threading.Thread(target=relay, args=(sol_out, inter_in, b">")),
               threading.Thread(target=relay, args=(inter_out, sol_in, b"<"))]
    for t in threads:
        t.start()
    try:
        for proc in (sol, inter):
            try:
                proc.wait(timeout=INTERACTION_SECONDS)
            except subprocess.TimeoutExpired:
                raise StatementError(f"the sample run of {solution[0]} with {interactor[0]} took more than "
                                     f"{INTERACTION_SECONDS:g} s") from None
    finally:
        for proc in (sol, inter):
            if proc.poll() is None:
                processes.kill(proc)
                proc.wait()
        for t in threads:
            t.join()
        for proc in (sol, inter):
            processes.release(proc)
        for stream in (sol_in, sol_out, inter_in, inter_out):
            try:
                stream.close()
            except OSError:
                pass
    if total[0] > MAX_BYTES:
        raise StatementError(f"the sample run of {solution[0]} exchanges more than {MAX_BYTES} bytes")
    return b"".join(lines)


def check(pkg: Package, tests: list[Test], program: Callable[[str], str],
          scratch: str) -> tuple[list[str], dict[int, bytes]]:
    """Faults of the package's statement, and the sample interactions of an
    interactive problem ({test number: interaction}) that the export and the
    renders show. Samples the statement shows itself must be the sample
    tests; a statement that shows none gets them typeset from the tests."""
    if not pkg.statement:
        return [], {}
    where = f"{pkg.path}:{pkg.statement_line}"
    if not os.path.exists(pkg.statement):
        return [f"{where}: statement {os.path.relpath(pkg.statement, os.path.dirname(pkg.path))} not found"], {}
    if not pkg.statement.endswith(KINDS):
        return [f"{where}: the statement is LaTeX (a file ending in .tex) or Markdown (.md)"], {}
    try:
        text = read(pkg.statement, where)
    except StatementError as e:
        return [str(e)], {}
    untitled = (f"{pkg.statement}:1: no title: a Markdown statement starts with a heading '# Title'"
                if pkg.statement.endswith(".md") else f"{pkg.statement}: no \\problemname{{...}} (the problem's title)")
    faults = [] if title_of(pkg.statement, text) else [untitled]
    interactions: dict[int, bytes] = {}
    samples = []
    for t in (t for t in tests if t.plan.sample):
        place = f"test {t.number} (package line {t.plan.line})"
        try:
            if pkg.interactor:
                assert pkg.main is not None   # the caller has found it (Judge.main_name)
                os.makedirs(scratch, exist_ok=True)
                empty = os.path.join(scratch, "empty")
                open(empty, "wb").close()
                given = runner.Given(os.path.join(scratch, "box"))
                interactions[t.number] = interaction(
                    [program(pkg.main.name)],
                    [program(pkg.interactor), given.read(t.path, "input"),
                     given.write(os.path.join(scratch, "tout"), "output"), given.read(empty, "answer"),
                     given.write(os.path.join(scratch, "result"), "result.xml"), "-appes"], given.shown)
                given.collect()
                samples.append((place, {"sampleinteraction": interactions[t.number]}))
            else:
                samples.append((place, {"sampleinput": small(t.path), "sampleoutput": small(t.answer)}))
        except StatementError as e:
            faults.append(f"{pkg.statement}: sample {place}: {e}")
            return faults, interactions
    if blocks(text, pkg.statement):
        faults += check_samples(pkg.statement, text, samples, bool(pkg.interactor))
    return faults, interactions


def small(path: str) -> bytes:
    with open(path, "rb") as f:
        data = f.read(MAX_BYTES + 1)
    if len(data) > MAX_BYTES:
        raise StatementError(f"{path} has more than {MAX_BYTES} bytes: too large to show")
    return data
