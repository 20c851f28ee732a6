"""What the workbench commands show: a test with its answer and a
solution's output, where they differ, the run's figures and message
(./verify show); a run by hand with its output, or the exchange of an
interactive run as it happens (./verify run); the proposed time limit
(./verify time-limit)."""

from __future__ import annotations

import sys
import threading
from typing import IO, Optional

from ..engine.workbench import Difference, Excerpt, Shown
from ..model.findings import Proposal
from ..model.results import ProblemReport, Test
from .console import PLAIN, Palette, time_text

EXCHANGE_LINES = 500     # lines of an exchange shown; the rest passes unseen
LINE_SHOWN = 160         # characters of a line of a file shown; a longer one is cut
GOES_ON = " ... (the line goes on)"
EXCHANGE_LINE = 1000     # characters of a line of an exchange shown


def _bytes_text(data: bytes) -> str:
    return data.decode("utf-8", "backslashreplace")


def size_text(size: int) -> str:
    if size < 1 << 10:
        return f"{size} bytes"
    if size < 1 << 20:
        return f"{size / (1 << 10):.1f} KiB"
    return f"{size / (1 << 20):.1f} MiB"


def file_lines(title: str, part: Optional[Excerpt]) -> list[str]:
    """A file under its title: whole, or its head and tail with its size."""
    if part is None:
        return [f"{title}: none"]
    lines_word = "line" if part.lines == 1 else "lines"
    head = f"{title} ({size_text(part.size)}, {part.lines} {lines_word}; {part.path})"
    if part.size == 0:
        return [head + ": empty"]
    body = _indent(part.head)
    if not part.whole:
        if part.head_cut and body and not body[-1].endswith(GOES_ON):
            body[-1] += GOES_ON
        body += [f"    ... (the middle not shown: {size_text(part.size)}, {part.lines} {lines_word} in all) ..."]
        tail = _indent(part.tail)
        if part.tail_cut and tail:
            tail[0] = "    ..." + tail[0][4:]
        body += tail
    return [head + ":"] + body


def _indent(data: bytes) -> list[str]:
    text = _bytes_text(data)
    ends = text.endswith("\n")
    lines = text.split("\n")
    if ends:
        lines = lines[:-1]
    shown = ["    " + (line if len(line) <= LINE_SHOWN else line[:LINE_SHOWN] + GOES_ON) for line in lines]
    if not ends and shown:
        shown[-1] += "  (no line end)"
    return shown


def difference_lines(diff: Optional[Difference], interactive: bool) -> list[str]:
    """Where the output first differs from the answer, both sides aligned."""
    what = "test output" if interactive else "output"
    if diff is None:
        return [f"the {what} is the answer, byte for byte"]
    lines = [f"first difference at line {diff.line}"
             + (" (the same tokens: only white space differs)" if diff.same_tokens else "") + ":"]
    width = len(str(diff.line))
    for label, side, ended in ((what, diff.output, diff.output_ended), ("answer", diff.answer, diff.answer_ended)):
        lines.append(f"  {label}:")
        number = diff.first
        for text in side:
            mark = ">" if number == diff.line else " "
            lines.append(f"   {mark}{str(number).rjust(width)} | {_bytes_text(text).rstrip(chr(10))!r}"[:200])
            number += 1
        if ended:
            lines.append(f"   >{str(diff.line).rjust(width)} | (ends before this line)")
    return lines


def outcome_lines(shown: Shown, palette: Palette = PLAIN) -> list[str]:
    """The verdict, time, memory and the judge's message of one run."""
    o = shown.outcome
    if o is None:
        return [f"{shown.solution}: {palette.paint('FAULT')}: {shown.fault}"]
    verdict = palette.paint(o.verdict)
    lines = [f"{shown.solution}: {verdict}, CPU time {time_text(o)} s, peak memory {o.memory / (1 << 20):.1f} MiB"
             + (f", stopped by the {o.stopped} limit" if o.stopped else "")]
    if o.message:
        lines.append(f"  message: {o.message}")
    if o.stderr:
        lines.append("  standard error (its start):")
        lines += ["    " + line for line in o.stderr.splitlines()[:20]]
    return lines


def test_lines(pkg_name: str, test: Test, given: Optional[Excerpt], answer: Optional[Excerpt]) -> list[str]:
    plan = test.plan
    where = f"package line {plan.line}: {plan.text}" if plan.line else plan.text
    group = f", group {plan.group}" if plan.group else ""
    sample = ", a sample" if plan.sample else ""
    return [f"Problem {pkg_name}, test {test.number} ({where}{group}{sample})"] + \
        file_lines("input", given) + file_lines("answer", answer)


def show_text(pkg_name: str, test: Test, given: Optional[Excerpt], answer: Optional[Excerpt],
              shown: Optional[Shown], output: Optional[Excerpt], diff: Optional[Difference], interactive: bool,
              palette: Palette = PLAIN) -> str:
    """./verify show: the test, its answer, and a solution's run on it."""
    lines = test_lines(pkg_name, test, given, answer)
    if shown is not None:
        lines += file_lines(f"{'test output' if interactive else 'output'} of {shown.solution}", output)
        if output is not None and answer is not None:
            lines += difference_lines(diff, interactive)
        lines += outcome_lines(shown, palette)
    return "\n".join(lines)


def verdict_lines(report: ProblemReport, number: int, palette: Palette = PLAIN) -> list[str]:
    """Each solution's verdict on one test (./verify show without a solution)."""
    lines = []
    for s in report.solutions:
        o = s.outcomes.get(number)
        if o is None:
            lines.append(f"  {s.solution.name}: " + (palette.paint("FAULT") + ": " + s.faulted[number]
                                                    if number in s.faulted else "not run"))
            continue
        message = f": {o.message}" if o.message else ""
        lines.append(f"  {s.solution.name}: {palette.paint(o.verdict)} {time_text(o)} s "
                     f"{o.memory / (1 << 20):.1f} MiB{message}"[:300])
    return lines


def run_text(shown: Shown, output: Optional[Excerpt], interactive: bool, palette: Palette = PLAIN) -> str:
    """./verify run: the run's output (unless the exchange was shown), then its figures."""
    lines = [] if interactive else file_lines(f"output of {shown.solution}", output)
    if interactive and output is not None:
        lines += file_lines("test output (written by the interactor)", output)
    return "\n".join(lines + outcome_lines(shown, palette))


class ExchangePrinter:
    """Shows an interactive exchange as it happens, a line at a time: '<' the
    interactor wrote it, '>' the solution did (as the statements' sample
    interactions write them)."""

    def __init__(self, stream: IO[str] = sys.stdout) -> None:
        self.stream = stream
        self.lock = threading.Lock()
        self.pending = {"solution": b"", "interactor": b""}
        self.shown = 0

    def __call__(self, who: str, data: bytes) -> None:
        with self.lock:
            self.pending[who] += data
            *whole, self.pending[who] = self.pending[who].split(b"\n")
            for line in whole:
                self._line(who, line)

    def _line(self, who: str, line: bytes) -> None:
        self.shown += 1
        if self.shown <= EXCHANGE_LINES:
            mark = "<" if who == "interactor" else ">"
            text = _bytes_text(line)
            cut = text if len(text) <= EXCHANGE_LINE else text[:EXCHANGE_LINE] + GOES_ON
            print(f"{mark}{cut}", file=self.stream, flush=True)
        elif self.shown == EXCHANGE_LINES + 1:
            print(f"... (more than {EXCHANGE_LINES} lines: the rest is not shown)", file=self.stream, flush=True)

    def finish(self) -> None:
        """What was written without a line end at the end."""
        with self.lock:
            for who, rest in self.pending.items():
                if rest:
                    self._line(who, rest + b"  (no line end)")
                    self.pending[who] = b""


def proposal_text(pkg_name: str, time_limit: float, given: bool, proposal: Optional[Proposal]) -> str:
    """./verify time-limit: the limit proposed, with the runs and factors it comes from."""
    stated = f"the package says {time_limit:g} s" if given else f"the package gives none; judged at {time_limit:g} s"
    if proposal is None:
        return f"Problem {pkg_name}: no limit proposed ({stated}): the whole plan was not run"
    head = (f"Problem {pkg_name}: time limit {proposal['limit']:g} s proposed ({stated})" if proposal["limit"] is not None
            else f"Problem {pkg_name}: no time limit proposed ({stated})")
    lines = [head]
    accepted, limited = proposal["slowest_accepted"], proposal["slowest_time_limit"]
    if accepted:
        lines.append(f"  slowest accepted run: {'>' if accepted['wall_capped'] else ''}{accepted['time']:.2f} s "
                     f"({accepted['solution']}, test {accepted['test']}); x {proposal['accepted_factor']:g} "
                     f"and rounded up to {proposal['resolution']:g} s: at least {proposal['lowest']:g} s")
    else:
        lines.append("  no accepted run (main, accepted, or a group expected accepted)")
    if limited:
        capped = " (stopped by a cap: it would have taken longer)" if limited["wall_capped"] else ""
        more = " or more" if proposal["highest_lower_bound"] else ""
        lines.append(f"  fastest time-limit solution's slowest run: {'>' if limited['wall_capped'] else ''}"
                     f"{limited['time']:.2f} s ({limited['solution']}, test {limited['test']}){capped}; / "
                     f"{proposal['time_limit_factor']:g}: at most {proposal['highest']:.2f} s{more}")
    else:
        lines.append("  no time-limit solution (role time-limit, or a group expected time-limit): nothing bounds "
                     "the limit from above")
    if proposal["limit"] is None:
        lines.append(f"  {proposal['text']}")
    return "\n".join(lines)
