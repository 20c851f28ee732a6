"""Whether an interactive pair is deadlocked: the solution and the interactor
each blocked reading the pipe the other writes. A blocking read on a pipe
waits only while the pipe is empty, and only the other program holds the
pipe's writing end (besides the vrun processes, which never write), so
neither can go on. Read from /proc (the programs are the children of their
vrun's keeper): every thread of each program asleep in a read of its
standard input, which is a pipe, and the other program's standard output
that same pipe; twice, a look apart, with the CPU time and the bytes read
and written of both unchanged between the looks, so that a program woken
between two readings is never taken for blocked.

Where /proc does not show it (another architecture, no children lists, no
right to read a program's system call), nothing is found and the pair's
wall-clock cap ends it as before."""

from __future__ import annotations

import os
import platform
from typing import NamedTuple, Optional

# System call numbers of read and readv, per architecture.
READS = {"x86_64": ("0", "19"), "aarch64": ("63", "65")}


def detectable() -> bool:
    """Whether this machine's /proc can show a deadlock at all."""
    return platform.machine() in READS and os.path.exists(f"/proc/{os.getpid()}/task/{os.getpid()}/children")


def _read(path: str) -> Optional[str]:
    try:
        with open(path, encoding="ascii", errors="replace") as f:
            return f.read()
    except OSError:
        return None


def _children(pid: int) -> list[int]:
    text = _read(f"/proc/{pid}/task/{pid}/children")
    return [int(word) for word in text.split()] if text else []


def program_of(vrun: int) -> Optional[int]:
    """The program's process of a vrun run: the only child of its keeper,
    with no child of its own (a program of several processes is not judged)."""
    keepers = _children(vrun)
    if len(keepers) != 1:
        return None
    programs = _children(keepers[0])
    if len(programs) != 1 or _children(programs[0]):
        return None
    return programs[0]


class Look(NamedTuple):
    """One program as /proc shows it: the pipes it reads and writes, and its counters."""
    reads: str            # "pipe:[N]" of its standard input, "" unless every thread is blocked reading it
    writes: str           # what its standard output is
    counters: tuple[str, ...]   # CPU time, bytes read and written


def _blocked_on_input(pid: int) -> bool:
    """Every thread of pid asleep in a read of descriptor 0."""
    reads = READS[platform.machine()]
    try:
        threads = os.listdir(f"/proc/{pid}/task")
    except OSError:
        return False
    for tid in threads:
        stat = _read(f"/proc/{pid}/task/{tid}/stat")
        call = _read(f"/proc/{pid}/task/{tid}/syscall")
        if not stat or not call:
            return False
        words = call.split()
        state = stat.rsplit(")", 1)[-1].split()[:1]
        if state != ["S"] or len(words) < 2 or words[0] not in reads or int(words[1], 16) != 0:
            return False
    return True


def look(pid: int) -> Optional[Look]:
    try:
        reads, writes = os.readlink(f"/proc/{pid}/fd/0"), os.readlink(f"/proc/{pid}/fd/1")
    except OSError:
        return None
    stat, io = _read(f"/proc/{pid}/stat"), _read(f"/proc/{pid}/io")
    if not stat or not io:
        return None
    times = tuple(stat.rsplit(")", 1)[-1].split()[11:13])   # utime, stime
    moved = tuple(line for line in io.splitlines() if line.startswith(("rchar", "wchar")))
    blocked = reads.startswith("pipe:") and _blocked_on_input(pid)
    return Look(reads if blocked else "", writes, times + moved)


class Pair:
    """The two vrun runs of an interactive pair, looked at again and again."""

    def __init__(self, solution_vrun: int, interactor_vrun: int) -> None:
        self.vruns = (solution_vrun, interactor_vrun)
        self.last: Optional[tuple[Look, Look]] = None

    def _now(self) -> Optional[tuple[Look, Look]]:
        looks: list[Look] = []
        for vrun in self.vruns:
            program = program_of(vrun)
            seen = look(program) if program is not None else None
            if seen is None:
                return None
            looks.append(seen)
        solution, interactor = looks
        each_waits_for_the_other = (solution.reads and interactor.reads and solution.reads == interactor.writes
                                    and interactor.reads == solution.writes)
        return (solution, interactor) if each_waits_for_the_other else None

    def deadlocked(self) -> bool:
        """True once two looks in a row found both blocked, nothing moved between."""
        now, before = self._now(), self.last
        self.last = now
        return now is not None and before is not None and now == before
