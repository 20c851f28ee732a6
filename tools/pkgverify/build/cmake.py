"""Builds the programs the packages use, and nothing else: configures the build
folder when needed, reads CMake's description of the project (project.py),
builds the runner and the targets the packages name, shows progress as
targets done of total and, on a failure, the first error with its file and
line."""

from __future__ import annotations

import os
import re
import subprocess
from collections.abc import Callable
from typing import BinaryIO, NoReturn

from ..errors import PackageError
from ..reporting import Reporter
from ..system import processes
from . import buildstamp, project

RUNNER_TARGET = "vrun"

# "file.cpp:12:5: error: ..." (compilers), "CMake Error at CMakeLists.txt:3 (...)".
_COMPILER_ERROR = re.compile(r"^(?P<file>[^\s:][^:]*):(?P<line>\d+):(?:\d+:)?\s*(?:fatal )?error\b")
_CMAKE_ERROR = re.compile(r"^CMake Error at (?P<file>[^:]+):(?P<line>\d+)")
_BUILT = re.compile(r"Built target (\S+)")
_NINJA_STEP = re.compile(r"^\[(\d+)/(\d+)\]")

def first_error(log_text: str) -> str:
    """The first error of a build log with a few lines of context, or ''."""
    lines = log_text.splitlines()
    for i, line in enumerate(lines):
        if _COMPILER_ERROR.match(line) or _CMAKE_ERROR.match(line):
            context = [line]
            for follow in lines[i + 1:i + 6]:
                if not follow.strip() or _COMPILER_ERROR.match(follow) or follow.startswith(("make", "gmake", "[")):
                    break
                context.append(follow)
            return "\n".join(context)
    for i, line in enumerate(lines):
        if "error" in line.lower():
            return "\n".join(lines[i:i + 4])
    return "\n".join(lines[-10:])


def _step(command: list[str], log: BinaryIO, on_line: Callable[[str], None] | None = None) -> int:
    """Runs one build command in its own process group, its output appended to
    the log; each line goes to on_line. Returns the exit code."""
    # A group of its own, killed whole (every compiler it started) on an interruption.
    proc = processes.start(command, group=True, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                           stdin=subprocess.DEVNULL)
    assert proc.stdout is not None
    try:
        for raw in proc.stdout:
            log.write(raw)
            if on_line:
                on_line(raw.decode("utf-8", "replace").rstrip("\n"))
        return proc.wait()
    except BaseException:
        processes.kill(proc)
        proc.wait()
        raise
    finally:
        processes.release(proc)
        proc.stdout.close()


class Progress:
    def __init__(self, total: int, reporter: Reporter) -> None:
        self.total, self.done = total, 0
        self.reporter = reporter

    def line(self, text: str) -> None:
        m = _NINJA_STEP.match(text)
        if m:
            shown = f"building: {m.group(1)}/{m.group(2)} steps"
        elif _BUILT.search(text):
            self.done = min(self.done + 1, self.total)
            shown = f"building: {self.done}/{self.total} targets"
        else:
            return
        (self.reporter.status if self.reporter.tty else self.reporter.note)(shown)

    def end(self) -> None:
        self.reporter.keep()


def configure(root: str, build_dir: str, log_path: str, reporter: Reporter,
              again: bool = False) -> dict[str, project.Target]:
    """The project's targets as CMake describes them, before anything is
    built. The build folder is configured when it has no description yet, or
    again when asked (a problem folder that came since: its targets are then known)."""
    os.makedirs(build_dir, exist_ok=True)
    asked = project.request(build_dir)
    cached = os.path.exists(os.path.join(build_dir, "CMakeCache.txt"))
    known = None if asked or again or not cached else project.read(build_dir)
    if known is None:
        with open(log_path, "ab") as log:
            reporter.note(f"configuring {build_dir} (log in {log_path})")
            # The build type is chosen once; a configured folder keeps its own.
            command = ["cmake", "-S", root, "-B", build_dir] + ([] if cached else ["-DCMAKE_BUILD_TYPE=Release"])
            if _step(command, log) != 0:
                _fail(log, log_path, "cmake -S . -B " + build_dir)
            known = project.read(build_dir)
    if known is None:
        with open(log_path, "ab") as log:
            _fail(log, log_path, "the build folder holds no description of the project (CMake file API)")
    return known


def executables(targets: dict[str, project.Target]) -> set[str]:
    return {name for name, target in targets.items() if target.kind == "EXECUTABLE"}


def build(root: str, build_dir: str, programs: list[str], log_path: str, known: dict[str, project.Target],
          reporter: Reporter, skipped: set[str] | None = None) -> dict[str, project.Target]:
    """Builds the runner and the targets named in programs (those among the
    known targets) in one step; only those that a change since ./verify built
    them last concerns (buildstamp.py; skipped: folders of the source tree
    that hold no source, such as the work folder). Returns the project's
    targets as CMake describes them after it (a build step configures again
    by itself when a CMakeLists.txt changed)."""
    wanted = [RUNNER_TARGET] + [p for p in programs if p in known and p != RUNNER_TARGET]
    files = buildstamp.snapshot(root, build_dir, skipped or set())
    chosen = buildstamp.stale(buildstamp.load(build_dir), files, wanted, known)
    after = known
    if not chosen:
        reporter.note(f"the {len(wanted)} targets are up to date (no source of theirs changed since they were "
                      "built)")
    else:
        with open(log_path, "ab") as log:
            reporter.note(f"building {len(chosen)} target{'s' if len(chosen) > 1 else ''} (log in {log_path})")
            progress = Progress(len(chosen), reporter)
            code = _step(["cmake", "--build", build_dir, "-j2", "--target", *chosen], log, progress.line)
            progress.end()
            if code != 0:
                _fail(log, log_path, "cmake --build")
        after = project.read(build_dir) or known
    buildstamp.save(build_dir, files, {t: buildstamp.stat(after[t].artifact) for t in wanted
                                       if t in after and after[t].artifact})
    return after


def describe(root: str, build_dir: str, log_path: str, reporter: Reporter) -> dict[str, project.Target] | None:
    """The project's targets as CMake describes them, without building: the
    build folder is configured first when it holds no description yet."""
    return configure(root, build_dir, log_path, reporter)


def _fail(log: BinaryIO, log_path: str, step: str) -> NoReturn:
    log.flush()
    with open(log_path, "rb") as f:
        text = f.read().decode("utf-8", "replace")
    raise PackageError(f"the build failed ({step}; full log in {log_path}):\n{first_error(text)}")
