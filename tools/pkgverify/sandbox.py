"""Runs one program the way a judge does: standard input from a file, standard
output and error to files, limits on CPU time, wall-clock time, peak memory and
output size. The child is watched through /proc and killed once it passes a
limit; its CPU time and peak memory come from the kernel's accounting at exit."""

import contextlib
import os
import signal
import subprocess
import threading
import time
from dataclasses import dataclass

CLOCK_TICKS = os.sysconf("SC_CLK_TCK")
PAGE_SIZE = os.sysconf("SC_PAGE_SIZE")
OUTPUT_LIMIT = 64 << 20      # bytes of standard output before the run is stopped

_running = set()              # process groups alive, killed on interruption
_running_lock = threading.Lock()


@dataclass
class Limits:
    cpu: float                # seconds of CPU time (user + system)
    wall: float               # seconds of wall-clock time
    memory: int               # bytes of peak resident memory


@dataclass
class RunResult:
    exit_code: int            # exit status, or -signal when killed by a signal
    cpu: float                # seconds
    wall: float
    memory: int               # bytes, peak resident set
    stopped: str = ""         # "cpu", "wall", "memory", "output" when the watcher killed it

    @property
    def normal(self):
        return not self.stopped and self.exit_code == 0

    def describe(self):
        if self.stopped == "cpu":
            return f"CPU time over {self.cpu:.2f} s"
        if self.stopped == "wall":
            return f"wall-clock time over {self.wall:.2f} s"
        if self.stopped == "memory":
            return f"peak memory {self.memory >> 20} MiB"
        if self.stopped == "output":
            return f"output over {OUTPUT_LIMIT >> 20} MiB"
        if self.stopped == "after":
            return "still running after the interactor ended"
        if self.exit_code < 0:
            try:
                name = signal.Signals(-self.exit_code).name
            except ValueError:
                name = str(-self.exit_code)
            return f"killed by signal {name}"
        return f"exit code {self.exit_code}"


def _cpu_seconds(pid):
    try:
        with open(f"/proc/{pid}/stat", "rb") as f:
            fields = f.read().rsplit(b")", 1)[1].split()
        # utime and stime are fields 14 and 15 of the line, 12 and 13 after the name.
        return (int(fields[11]) + int(fields[12])) / CLOCK_TICKS
    except (OSError, IndexError, ValueError):
        return 0.0


def _peak_resident_bytes(pid):
    """The high-water mark of the program's own memory (VmHWM), 0 when gone."""
    try:
        with open(f"/proc/{pid}/status", "rb") as f:
            for line in f:
                if line.startswith(b"VmHWM:"):
                    return int(line.split()[1]) * 1024
    except (OSError, IndexError, ValueError):
        pass
    return 0


def run(argv, stdin_path, stdout_path, stderr_path, limits, cwd=None):
    stdin = open(stdin_path, "rb") if stdin_path else subprocess.DEVNULL
    try:
        with open(stdout_path, "wb") as out, open(stderr_path, "wb") as err:
            proc = subprocess.Popen(argv, stdin=stdin, stdout=out, stderr=err, cwd=cwd,
                                    start_new_session=True)
    finally:
        if stdin_path:
            stdin.close()
    with _running_lock:
        _running.add(proc.pid)
    try:
        return _watch(proc, stdout_path, limits)
    finally:
        with _running_lock:
            _running.discard(proc.pid)


def _watch(proc, stdout_path, limits):
    start = time.monotonic()
    delay = 0.0002
    stopped = ""
    peak = 0
    while True:
        pid, status, usage = os.wait4(proc.pid, os.WNOHANG)
        if pid:
            break
        peak = max(peak, _peak_resident_bytes(proc.pid))
        # Memory first: a program that fills memory also burns CPU time doing it.
        if peak > limits.memory:
            stopped = "memory"
        elif _cpu_seconds(proc.pid) > limits.cpu:
            stopped = "cpu"
        elif time.monotonic() - start > limits.wall:
            stopped = "wall"
        elif os.path.getsize(stdout_path) > OUTPUT_LIMIT:
            stopped = "output"
        if stopped:
            _kill(proc.pid)
            pid, status, usage = os.wait4(proc.pid, 0)
            break
        time.sleep(delay)
        delay = min(delay * 2, 0.005)
    wall = time.monotonic() - start
    proc.returncode = os.waitstatus_to_exitcode(status)   # reaped here, not by Popen
    cpu = usage.ru_utime + usage.ru_stime
    # The kernel's peak counts the tool's own memory too, copied at the fork
    # before the program started (about 15 MiB): an upper bound that decides
    # the verdict at exit, while the sampled peak of the program alone is what
    # the report shows when it has one. Memory limits must exceed the tool's size.
    memory = usage.ru_maxrss * 1024
    if not stopped:
        # The watcher samples; the kernel's totals at exit have the last word.
        if memory > limits.memory:
            stopped = "memory"
        elif cpu > limits.cpu:
            stopped = "cpu"
    if stopped == "memory":
        memory = max(memory, peak)
    elif peak:
        memory = peak
    return RunResult(proc.returncode, cpu, wall, memory, stopped)


def _kill(pid):
    try:
        os.killpg(pid, signal.SIGKILL)
    except ProcessLookupError:
        pass


def kill_all():
    with _running_lock:
        for pid in list(_running):
            _kill(pid)


# Shared with the interactive runs (interact.py).
cpu_seconds = _cpu_seconds
peak_resident_bytes = _peak_resident_bytes
kill_group = _kill


@contextlib.contextmanager
def tracking(pid):
    """Registers a process group for kill_all while the block runs."""
    with _running_lock:
        _running.add(pid)
    try:
        yield
    finally:
        with _running_lock:
            _running.discard(pid)
