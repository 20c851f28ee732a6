"""Runs one program the way a judge does, through vrun (tools/runner/vrun.cpp):
standard input from a file, standard output and error to files, limits on CPU
time, wall-clock time, memory and output size, every process of the run killed
at its end. vrun measures the whole run and prints key=value lines.

processes.stop_all() ends every run in progress (vrun kills every process of
its run on SIGTERM) and makes every later run() raise Interrupted at once.
A run that leaves the device of its output file full raises
NoSpace: what it wrote may be cut, so no verdict is drawn from it."""

from __future__ import annotations

import os
import signal
import subprocess
from dataclasses import dataclass

from ..errors import Interrupted, NoSpace, RunnerMissing
from . import outside, processes

OUTPUT_LIMIT = 64 << 20      # bytes of standard output of a solution run
STDERR_LIMIT = 1 << 20       # bytes of standard error kept in its file (the rest dropped, never a verdict)
FULL_BELOW = 1 << 20         # a device with less free space than this is full

_runner = None                # path of vrun, set by use()


@dataclass
class Limits:
    cpu: float                # seconds of CPU time (user + system)
    wall: float               # seconds of wall-clock time
    memory: int               # bytes of memory of all the run's processes together
    output: int = OUTPUT_LIMIT
    stderr: int = STDERR_LIMIT


@dataclass
class RunResult:
    exit_code: int            # exit status, or -signal when killed by a signal
    cpu: float                # seconds
    wall: float
    memory: int               # bytes, peak memory of the run's processes together
    stopped: str = ""         # "cpu", "wall", "memory", "output" when a limit ended it
    message: str = ""         # why the program could not be started
    ended: float = 0.0        # when vrun reaped the program (monotonic clock)
    stderr_bytes: int = 0     # bytes written to standard error, kept or not
    stderr_truncated: bool = False   # only the first Limits.stderr bytes are in the file

    @property
    def normal(self) -> bool:
        return not self.stopped and not self.message and self.exit_code == 0

    def describe(self) -> str:
        if self.message:
            return self.message
        if self.stopped == "cpu":
            return f"CPU time over {self.cpu:.2f} s"
        if self.stopped == "wall":
            return f"wall-clock time over {self.wall:.2f} s"
        if self.stopped == "memory":
            return f"peak memory {self.memory >> 20} MiB"
        if self.stopped == "output":
            return "output over the size limit"
        if self.exit_code < 0:
            try:
                name = signal.Signals(-self.exit_code).name
            except ValueError:
                name = str(-self.exit_code)
            return f"killed by signal {name}"
        return f"exit code {self.exit_code}"


def use(path: str) -> None:
    """Sets the vrun program every run goes through."""
    global _runner
    if not os.access(path, os.X_OK):
        raise RunnerMissing(f"the runner {path} is not built (run ./verify without --no-build once)")
    _runner = path


def parse_result(text: str) -> dict[str, str]:
    """vrun's key=value lines as a dict of strings."""
    values = {}
    for line in text.splitlines():
        key, sep, value = line.partition("=")
        if sep:
            values[key] = value
    return values


@dataclass
class Started:
    """A run in progress through vrun, and the files it writes."""
    proc: subprocess.Popen[bytes]
    program: str
    output: str               # standard output's file
    error: str                # standard error's file


def run(argv: list[str], stdin_path: str | None, stdout_path: str, stderr_path: str, limits: Limits) -> RunResult:
    return finish(start(argv, stdin_path, stdout_path, stderr_path, limits))


def start(argv: list[str], stdin_path: str | None, stdout_path: str, stderr_path: str, limits: Limits,
          pass_fds: tuple[int, ...] = (), ignore_sigpipe: bool = False) -> Started:
    """Starts one run through vrun; finish() waits for it. pass_fds: descriptors
    vrun inherits (an interactive run names its pipes as /dev/fd/N);
    ignore_sigpipe: the program starts with SIGPIPE ignored."""
    if _runner is None:
        raise RunnerMissing("the runner is not set")
    command = [_runner, "--stdin", stdin_path or os.devnull, "--stdout", stdout_path,
               "--stderr", stderr_path, "--cpu", repr(float(limits.cpu)), "--wall", repr(float(limits.wall)),
               "--memory", str(int(limits.memory)), "--output", str(int(limits.output)),
               "--stderr-limit", str(int(limits.stderr)), *(["--ignore-sigpipe"] if ignore_sigpipe else []), "--", *argv]
    # vrun stops on SIGTERM: it kills its program's group and reports.
    proc = processes.start(command, group=False, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                           stderr=subprocess.PIPE, pass_fds=pass_fds)
    return Started(proc, argv[0], stdout_path, stderr_path)


def device_full(path: str) -> bool:
    """Whether the device holding `path` has less than FULL_BELOW bytes free
    (for this user: the blocks kept for root count only for root)."""
    try:
        info = os.statvfs(os.path.dirname(os.path.abspath(path)))
    except OSError:
        return False
    free = info.f_bfree if os.geteuid() == 0 else info.f_bavail
    return free * info.f_frsize < FULL_BELOW


def finish(started: Started) -> RunResult:
    proc, program, output, error = started.proc, started.program, started.output, started.error
    try:
        out, err = proc.communicate()
    finally:
        processes.release(proc)
    values = parse_result(out.decode("utf-8", "replace"))
    status = values.get("status", "")
    if status == "interrupted" or processes.stopping():
        raise Interrupted()
    if proc.returncode != 0 or not status:
        raise RunnerMissing(f"the runner failed on {program} (exit code {proc.returncode}): "
                            + err.decode("utf-8", "replace").strip())
    # Files in the work folder: standard output, or standard error beside the
    # files a checker or an interactor writes.
    written = [p for p in (output, error) if p != os.devnull and not p.startswith("/dev/")]
    if written and device_full(written[0]):
        # What it wrote may be cut: no verdict comes from it, and its space goes back.
        if written[0] == output and os.path.isfile(output) and not os.path.islink(output):
            try:
                os.remove(output)
            except OSError:
                pass
        raise NoSpace(f"{outside.NO_SPACE} ({os.path.basename(program)} writing {written[0]})")
    return RunResult(exit_code=int(values["exit_code"]), cpu=float(values["cpu"]), wall=float(values["wall"]),
                     memory=int(values["memory_kib"]) << 10,
                     stopped=status if status in ("cpu", "wall", "memory", "output") else "",
                     message=values.get("message", "") if status == "error" else "",
                     ended=float(values.get("ended", 0)), stderr_bytes=int(values.get("stderr_bytes", 0)),
                     stderr_truncated=values.get("stderr_truncated") == "1")
