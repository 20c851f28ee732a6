"""Builds the programs the packages use, and nothing else: configures the build
folder when needed, reads CMake's description of the project (project.py),
builds the runner and the targets the packages name, shows progress as
targets done of total and, on a failure, the first error with its file and
line."""

from __future__ import annotations

import hashlib
import json
import os
import re
import subprocess
import sys

from . import processes, project
from .package import PackageError

RUNNER_TARGET = "vrun"
STAMP = "verify-build-stamp.json"     # in the build folder: what ./verify built last, from which sources

# "file.cpp:12:5: error: ..." (compilers), "CMake Error at CMakeLists.txt:3 (...)".
_COMPILER_ERROR = re.compile(r"^(?P<file>[^\s:][^:]*):(?P<line>\d+):(?:\d+:)?\s*(?:fatal )?error\b")
_CMAKE_ERROR = re.compile(r"^CMake Error at (?P<file>[^:]+):(?P<line>\d+)")
_BUILT = re.compile(r"Built target (\S+)")
_NINJA_STEP = re.compile(r"^\[(\d+)/(\d+)\]")

def first_error(log_text):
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


def _step(command, log, on_line=None):
    """Runs one build command in its own process group, its output appended to
    the log; each line goes to on_line. Returns the exit code."""
    # A group of its own, killed whole (every compiler it started) on an interruption.
    proc = processes.start(command, group=True, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                           stdin=subprocess.DEVNULL)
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
    def __init__(self, total):
        self.total, self.done = total, 0
        self.tty = sys.stderr.isatty()

    def line(self, text):
        m = _NINJA_STEP.match(text)
        if m:
            shown = f"building: {m.group(1)}/{m.group(2)} steps"
        elif _BUILT.search(text):
            self.done = min(self.done + 1, self.total)
            shown = f"building: {self.done}/{self.total} targets"
        else:
            return
        if self.tty:
            print("\r" + shown, end="", file=sys.stderr, flush=True)
        else:
            print(shown, file=sys.stderr, flush=True)

    def end(self):
        if self.tty:
            print(file=sys.stderr, flush=True)


def configure(root: str, build_dir: str, log_path: str, again: bool = False) -> dict:
    """The project's targets as CMake describes them, before anything is
    built. The build folder is configured when it has no description yet, or
    again when asked (a problem folder that came since: its targets are then known)."""
    os.makedirs(build_dir, exist_ok=True)
    asked = project.request(build_dir)
    cached = os.path.exists(os.path.join(build_dir, "CMakeCache.txt"))
    known = None if asked or again or not cached else project.read(build_dir)
    if known is None:
        with open(log_path, "ab") as log:
            print(f"configuring {build_dir} (log in {log_path})", file=sys.stderr, flush=True)
            # The build type is chosen once; a configured folder keeps its own.
            command = ["cmake", "-S", root, "-B", build_dir] + ([] if cached else ["-DCMAKE_BUILD_TYPE=Release"])
            if _step(command, log) != 0:
                _fail(log, log_path, "cmake -S . -B " + build_dir)
            known = project.read(build_dir)
            if known is None:
                _fail(log, log_path, "the build folder holds no description of the project (CMake file API)")
    return known


def executables(targets: dict) -> set:
    return {name for name, target in targets.items() if target.kind == "EXECUTABLE"}


def _files(folder: str, skipped: set, found: list) -> None:
    """(path, size, modification time) of every file under folder, leaving out
    the folders in skipped, .git and other build folders."""
    try:
        entries = list(os.scandir(folder))
    except OSError:
        return
    for entry in entries:
        try:
            if entry.is_dir(follow_symlinks=False):
                if entry.name in (".git", "__pycache__") or entry.path in skipped or \
                        os.path.exists(os.path.join(entry.path, "CMakeCache.txt")):
                    continue
                _files(entry.path, skipped, found)
            else:
                st = entry.stat(follow_symlinks=False)
                found.append((entry.path, st.st_size, st.st_mtime_ns))
        except OSError:
            continue


def _stat(path: str) -> list:
    try:
        st = os.stat(path)
        return [st.st_size, st.st_mtime_ns]
    except OSError:
        return []


def sources_state(root: str, build_dir: str, skipped: set, targets: list) -> dict:
    """What decides a build: the names, sizes and modification times of the
    files of the source tree (the build folder, .git and work folders left
    out), the build folder's CMake cache, and the wanted targets' sources."""
    found: list = []
    _files(root, {os.path.abspath(p) for p in skipped | {build_dir}}, found)
    extra = [(p, *_stat(p)) for t in targets for p in t.sources if not p.startswith(root + os.sep)]
    digest = hashlib.sha256(repr(sorted(found + extra)).encode()).hexdigest()
    return {"tree": digest, "cache": _stat(os.path.join(build_dir, "CMakeCache.txt"))}


def _stamp_path(build_dir: str) -> str:
    return os.path.join(build_dir, STAMP)


def up_to_date(build_dir: str, wanted: list, state: dict, known: dict) -> bool:
    """Whether the last build (recorded by ./verify) made every wanted target
    from the same sources, and each built file is still the one it made."""
    try:
        with open(_stamp_path(build_dir), encoding="utf-8") as f:
            stamp = json.load(f)
        built = stamp["artifacts"]
        return stamp["state"] == state and all(
            t in built and known[t].artifact and built[t] == _stat(known[t].artifact) for t in wanted)
    except (OSError, ValueError, KeyError, TypeError):
        return False


def build(root: str, build_dir: str, programs: list, log_path: str, known: dict, skipped: set = set()) -> dict:
    """Builds the runner and the targets named in programs (those among the
    known targets) in one step, unless nothing that decides them changed
    since ./verify built them last (skipped: folders of the source tree that
    hold no source, such as the work folder). Returns the project's targets
    as CMake describes them after it (a build step configures again by itself
    when a CMakeLists.txt changed)."""
    wanted = [RUNNER_TARGET] + [p for p in programs if p in known and p != RUNNER_TARGET]
    state = sources_state(root, build_dir, skipped, [known[t] for t in wanted])
    if up_to_date(build_dir, wanted, state, known):
        print(f"the {len(wanted)} targets are up to date (no source changed since they were built)",
              file=sys.stderr, flush=True)
        return known
    with open(log_path, "ab") as log:
        print(f"building {len(wanted)} targets (log in {log_path})", file=sys.stderr, flush=True)
        progress = Progress(len(wanted))
        code = _step(["cmake", "--build", build_dir, "-j2", "--target", *wanted], log, progress.line)
        progress.end()
        if code != 0:
            _fail(log, log_path, "cmake --build")
    after = project.read(build_dir) or known
    built = {t: _stat(after[t].artifact) for t in wanted if t in after and after[t].artifact}
    try:
        with open(_stamp_path(build_dir), "w", encoding="utf-8") as f:
            json.dump({"state": state, "artifacts": built}, f)
    except OSError:
        pass
    return after


def describe(root: str, build_dir: str, log_path: str) -> dict[str, project.Target] | None:
    """The project's targets as CMake describes them, without building: the
    build folder is configured first when it holds no description yet."""
    return configure(root, build_dir, log_path)


def _fail(log, log_path, step):
    log.flush()
    with open(log_path, "rb") as f:
        text = f.read().decode("utf-8", "replace")
    raise PackageError(f"the build failed ({step}; full log in {log_path}):\n{first_error(text)}")
