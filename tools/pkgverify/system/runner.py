"""Runs one program the way a judge does, through vrun (tools/runner/vrun.cpp):
standard input from a file, standard output and error to files, limits on CPU
time, wall-clock time, memory and output size, every process of the run killed
at its end. vrun measures the whole run and prints key=value lines.

Every run is boxed (vrun --box) unless the box is turned off (use_box):
the program sees a system of its own and only the files it is given, each
at a neutral path under BOX_FILES (Given), never the work folder, the
problem folder or the tool. The tool's own programs alone (run(boxed=False))
run without a box, under the same limits.

processes.stop_all() ends every run in progress (vrun kills every process of
its run on SIGTERM) and makes every later run() raise Interrupted at once.
A run that leaves the device of its output file full raises
NoSpace: what it wrote may be cut, so no verdict is drawn from it."""

from __future__ import annotations

import os
import shutil
import signal
import subprocess
import threading
from collections.abc import Iterator
from contextlib import contextmanager
from dataclasses import dataclass
from typing import Optional

from ..errors import Interrupted, NoSpace, RunnerMissing
from . import outside, processes

OUTPUT_LIMIT = 64 << 20      # bytes of standard output of a solution run
STDERR_LIMIT = 1 << 20       # bytes of standard error kept in its file (the rest dropped, never a verdict)
FULL_BELOW = 1 << 20         # a device with less free space than this is full

_runner = None                # path of vrun, set by use()
_box = True                   # every run in a box (use_box)
_everywhere: list[str] = []   # folders of the machine every box shows read-only (show_everywhere)
_starts: dict[str, tuple[tuple[str, ...], str]] = {}   # program -> (its command, its working folder)
_slot = threading.local()     # .cores: the processors of the worker slot this thread runs for

BOX_FILES = "/files"          # where a box shows the files a program is given


@dataclass(frozen=True)
class Shown:
    """A file or folder of the machine a box shows: at its own path unless
    `at` names another; kind "ro" (read-only), "rw" (written), "overlay"
    (a folder the program may write, its writes kept in the box)."""
    path: str
    at: str = ""
    kind: str = "ro"

    def option(self) -> list[str]:
        if self.kind == "overlay":
            return ["--overlay", self.path]
        return ["--" + self.kind, self.path + ("=" + self.at if self.at else "")]


def use_box(on: bool) -> None:
    """Runs boxed (the default) or not (--unsafe, or a machine without the box)."""
    global _box
    _box = on


def boxed() -> bool:
    return _box


def show_everywhere(folder: str) -> None:
    """A folder every box shows read-only (an interpreter installed outside /usr)."""
    if folder not in _everywhere:
        _everywhere.append(folder)


def start_directly(program: str, command: list[str], cwd: str = "") -> None:
    """Every later run of `program` (a file that starts command in cwd, such
    as a built program of an imported problem) starts command itself, in
    cwd: no shell between vrun and the program."""
    _starts[program] = (tuple(command), cwd)


def _direct(argv: list[str], cwd: str) -> tuple[list[str], str]:
    """argv and the working folder as vrun starts them (see start_directly)."""
    known = _starts.get(argv[0])
    if known is None:
        return argv, cwd
    return [*known[0], *argv[1:]], cwd or known[1]


@contextmanager
def pinned(cores: tuple[int, ...]) -> Iterator[None]:
    """Every run this thread starts inside the block is pinned to these
    processors (a worker slot's own core, as judges pin a run); () for none."""
    before = getattr(_slot, "cores", ())
    _slot.cores = cores
    try:
        yield
    finally:
        _slot.cores = before


def pin_thread(cores: tuple[int, ...]) -> None:
    """This thread's runs from now on are pinned to these processors (a worker's for its life)."""
    _slot.cores = cores


def _pin_options() -> list[str]:
    cores: tuple[int, ...] = getattr(_slot, "cores", ())
    return ["--cores", ",".join(map(str, cores))] if cores else []


class Given:
    """The files a program is given by path. In a box each is shown at
    BOX_FILES/<name>: read ones read-only; written ones in a fresh folder of
    the work folder (`scratch`) shown writable, moved to their places by
    collect() once the program has ended (a regular file alone: a link or
    anything else the program left is not taken). Unboxed, the paths
    themselves."""

    def __init__(self, scratch: str, boxed: bool = True) -> None:
        self.scratch = scratch
        self.boxed = boxed and _box   # False for a run of the tool's own program (see run)
        self.shown: list[Shown] = []
        self.written: list[tuple[str, str]] = []   # (in scratch, its place)

    def read(self, path: str, name: str) -> str:
        if not self.boxed:
            return path
        at = f"{BOX_FILES}/{name}"
        self.shown.append(Shown(path, at))
        return at

    def write(self, path: str, name: str) -> str:
        if not self.boxed:
            return path
        if not self.written:
            _fresh_folder(self.scratch)
            self.shown.append(Shown(self.scratch, f"{BOX_FILES}/out", "rw"))
        self.written.append((os.path.join(self.scratch, name), path))
        return f"{BOX_FILES}/out/{name}"

    def folder(self, path: str, name: str) -> str:
        """A folder the program writes into (made fresh by the caller), read after it ends."""
        if not self.boxed:
            return path
        at = f"{BOX_FILES}/{name}"
        self.shown.append(Shown(path, at, "rw"))
        return at

    def collect(self) -> None:
        for inside, place in self.written:
            if os.path.isfile(inside) and not os.path.islink(inside):
                os.replace(inside, place)
        if self.written and os.path.isdir(self.scratch):
            shutil.rmtree(self.scratch, ignore_errors=True)


def _fresh_folder(path: str) -> None:
    if os.path.lexists(path):
        if os.path.isdir(path) and not os.path.islink(path):
            shutil.rmtree(path)
        else:
            os.remove(path)
    os.makedirs(path)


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
    stopped: str = ""         # "cpu", "wall", "memory", "output" when a limit ended it; "halted"
                              # when the tool stopped it (halt()), "idle" set by an interactive pair
    message: str = ""         # why the program could not be started
    ended: float = 0.0        # when vrun reaped the program (monotonic clock)
    stderr_bytes: int = 0     # bytes written to standard error, kept or not
    stderr_truncated: bool = False   # only the first Limits.stderr bytes are in the file
    box: str = ""             # what the box held ("mount,proc,net,...", "" for none)
    written: bool = False     # the program wrote into its overlaid folder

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
        if self.stopped == "halted":
            return "stopped once its outcome was decided"
        if self.stopped == "idle":
            return "stopped while it and the program it talks to waited for each other"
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
    boxed: bool = False       # asked for a box
    network: Optional[subprocess.Popen[bytes]] = None   # the holder of its box's network namespace


class _Networks:
    """Network namespaces of loopback alone, each kept by a holder (vrun
    --hold-net), for the boxes of runs one after another: a run takes one
    that no other run holds and gives it back at its end, so that it neither
    makes nor tears down one of its own (the kernel's most costly part of a
    box). Where none can be made (not root), every box makes its own."""

    def __init__(self) -> None:
        self.free: list[subprocess.Popen[bytes]] = []
        self.lock = threading.Lock()
        self.off = False

    def take(self) -> Optional[subprocess.Popen[bytes]]:
        with self.lock:
            if self.off or _runner is None:
                return None
            while self.free:
                holder = self.free.pop()
                if holder.poll() is None:
                    return holder
        holder = processes.start([_runner, "--hold-net"], group=False, stdin=subprocess.PIPE,
                                 stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
        assert holder.stdout is not None
        if holder.stdout.readline() != b"ready\n":
            holder.wait()
            processes.release(holder)
            with self.lock:
                self.off = True
            return None
        return holder

    def give_back(self, holder: Optional[subprocess.Popen[bytes]]) -> None:
        if holder is not None:
            with self.lock:
                self.free.append(holder)


_networks = _Networks()


def run(argv: list[str], stdin_path: str | None, stdout_path: str, stderr_path: str, limits: Limits,
        shown: list[Shown] | tuple[Shown, ...] = (), cwd: str = "", boxed: bool = True) -> RunResult:
    """One run through vrun. boxed=False for the tool's own programs alone
    (the default output validator): they run under the limits, measured, but
    without the box, whose cost they would double on every test; what they are
    given is then passed by its path (Given(..., boxed=False))."""
    return finish(start(argv, stdin_path, stdout_path, stderr_path, limits, shown=shown, cwd=cwd, boxed=boxed))


def box_options(argv: list[str], shown: list[Shown] | tuple[Shown, ...] = (), boxed: bool = True) -> list[str]:
    """vrun's options of the box a program runs in ([] unboxed). A program
    with a folder beside it, <program>.src (a built program of an imported
    problem), reads and may write that folder: it is overlaid, the writes
    kept in the box, unless `shown` names it."""
    if not (_box and boxed):
        return []
    options = ["--box"]
    named = {s.path for s in shown}
    companion = argv[0] + ".src"
    if os.path.isabs(argv[0]) and companion not in named and os.path.isdir(companion):
        options += Shown(companion, kind="overlay").option()
    for folder in _everywhere:
        options += Shown(folder).option()
    for s in shown:
        options += s.option()
    return options


def vrun_command(argv: list[str], stdin_path: str | None, stdout_path: str, stderr_path: str, limits: Limits,
                 ignore_sigpipe: bool = False, shown: list[Shown] | tuple[Shown, ...] = (), cwd: str = "",
                 network: str = "", boxed: bool = True) -> list[str]:
    """The command line of vrun running argv (see start); network: a held
    network namespace for its box."""
    if _runner is None:
        raise RunnerMissing("the runner is not set")
    command, cwd = _direct(argv, cwd)
    return [_runner, "--stdin", stdin_path or os.devnull, "--stdout", stdout_path,
            "--stderr", stderr_path, "--cpu", repr(float(limits.cpu)), "--wall", repr(float(limits.wall)),
            "--memory", str(int(limits.memory)), "--output", str(int(limits.output)),
            "--stderr-limit", str(int(limits.stderr)), *(["--ignore-sigpipe"] if ignore_sigpipe else []),
            *_pin_options(), *box_options(argv, shown, boxed), *(["--net", network] if network and _box and boxed else []),
            *(["--cwd", cwd] if cwd else []), "--", *command]


def start(argv: list[str], stdin_path: str | None, stdout_path: str, stderr_path: str, limits: Limits,
          pass_fds: tuple[int, ...] = (), ignore_sigpipe: bool = False,
          shown: list[Shown] | tuple[Shown, ...] = (), cwd: str = "", boxed: bool = True) -> Started:
    """Starts one run through vrun; finish() waits for it. pass_fds: descriptors
    vrun inherits (an interactive run names its pipes as /dev/fd/N);
    ignore_sigpipe: the program starts with SIGPIPE ignored; shown: what the
    box shows beside the program; cwd: its working folder in the box."""
    boxed = boxed and _box
    holder = _networks.take() if boxed else None
    try:
        network = f"/proc/{holder.pid}/ns/net" if holder else ""
        command = vrun_command(argv, stdin_path, stdout_path, stderr_path, limits, ignore_sigpipe, shown, cwd,
                               network, boxed)
        # vrun stops on SIGTERM: it kills its program's group and reports.
        proc = processes.start(command, group=False, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                               stderr=subprocess.PIPE, pass_fds=pass_fds)
    except BaseException:
        _networks.give_back(holder)
        raise
    return Started(proc, argv[0], stdout_path, stderr_path, boxed=boxed, network=holder)


def halt(started: Started) -> None:
    """Ends a run whose outcome is decided (status halted, never an interruption)."""
    try:
        started.proc.send_signal(signal.SIGURG)
    except (ProcessLookupError, OSError):
        pass


def box_parts() -> str:
    """What a box holds on this machine ("mount,proc,net,uts,ipc,pid,own-user,seccomp"),
    "" where vrun can make none (no user namespaces and not root)."""
    if _runner is None:
        raise RunnerMissing("the runner is not set")
    proc = processes.start([_runner, "--box", "--wall", "30", "--", "/bin/true"], group=False,
                           stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    try:
        out, _ = proc.communicate()
    finally:
        processes.release(proc)
    values = parse_result(out.decode("utf-8", "replace"))
    return "" if values.get("status") != "ok" or values.get("box", "none") == "none" else values["box"]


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
        _networks.give_back(started.network)
    values = parse_result(out.decode("utf-8", "replace"))
    status = values.get("status", "")
    if status == "interrupted" or processes.stopping():
        raise Interrupted()
    if proc.returncode != 0 or not status:
        raise RunnerMissing(f"the runner failed on {program} (exit code {proc.returncode}): "
                            + err.decode("utf-8", "replace").strip())
    if started.boxed and values.get("box", "none") == "none":
        # Never run unboxed in silence: the machine gave a box to the probe (box_parts).
        raise RunnerMissing(f"the runner could not box {program}: {values.get('message', 'no box was made')}")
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
                     stopped=status if status in ("cpu", "wall", "memory", "output", "halted") else "",
                     message=values.get("message", "") if status == "error" else "",
                     ended=float(values.get("ended", 0)), stderr_bytes=int(values.get("stderr_bytes", 0)),
                     stderr_truncated=values.get("stderr_truncated") == "1",
                     box="" if values.get("box", "none") == "none" else values["box"],
                     written=values.get("written") == "1")
