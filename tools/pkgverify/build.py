"""Builds the programs the packages use, and nothing else: configures the build
folder when needed, asks CMake which targets exist, builds those the packages
name plus the runner, shows progress as targets done of total and, on a
failure, the first error with its file and line."""

import os
import re
import signal
import subprocess
import sys

from .package import PackageError

RUNNER_TARGET = "vrun"

# "file.cpp:12:5: error: ..." (compilers), "CMake Error at CMakeLists.txt:3 (...)".
_COMPILER_ERROR = re.compile(r"^(?P<file>[^\s:][^:]*):(?P<line>\d+):(?:\d+:)?\s*(?:fatal )?error\b")
_CMAKE_ERROR = re.compile(r"^CMake Error at (?P<file>[^:]+):(?P<line>\d+)")
_BUILT = re.compile(r"Built target (\S+)")
_NINJA_STEP = re.compile(r"^\[(\d+)/(\d+)\]")

_process = None               # the build step running now, killed by stop()


def stop():
    """Kills the build step in progress with every compiler it started."""
    proc = _process
    if proc is not None and proc.poll() is None:
        try:
            os.killpg(proc.pid, signal.SIGKILL)
        except ProcessLookupError:
            pass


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
    global _process
    proc = subprocess.Popen(command, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                            stdin=subprocess.DEVNULL, start_new_session=True)
    _process = proc
    try:
        for raw in proc.stdout:
            log.write(raw)
            if on_line:
                on_line(raw.decode("utf-8", "replace").rstrip("\n"))
        return proc.wait()
    except BaseException:
        stop()
        proc.wait()
        raise
    finally:
        _process = None
        proc.stdout.close()


def targets_of(build_dir, log):
    """The names of the targets the build folder knows."""
    lines = []
    code = _step(["cmake", "--build", build_dir, "--target", "help"], log, lines.append)
    if code != 0:
        return None
    # Makefiles: "... gen_a"; Ninja: "gen_a: phony".
    names = set()
    for line in lines:
        if line.startswith("... "):
            names.add(line[4:].split()[0])
        elif ": " in line:
            names.add(line.split(":", 1)[0])
    return names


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


def build(root, build_dir, programs, log_path):
    """Builds the targets named in programs (those the build knows) and the runner."""
    os.makedirs(build_dir, exist_ok=True)
    with open(log_path, "wb") as log:
        if not os.path.exists(os.path.join(build_dir, "CMakeCache.txt")):
            print(f"configuring {build_dir} (log in {log_path})", file=sys.stderr, flush=True)
            code = _step(["cmake", "-S", root, "-B", build_dir, "-DCMAKE_BUILD_TYPE=Release"], log)
            if code != 0:
                _fail(log, log_path, "cmake -S . -B " + build_dir)
        known = targets_of(build_dir, log)
        if known is None:
            _fail(log, log_path, "cmake --build --target help")
        wanted = [RUNNER_TARGET] + [p for p in programs if p in known and p != RUNNER_TARGET]
        command = ["cmake", "--build", build_dir, "-j2", "--target", *wanted]
        print(f"building {len(wanted)} targets (log in {log_path})", file=sys.stderr, flush=True)
        progress = Progress(len(wanted))
        code = _step(command, log, progress.line)
        progress.end()
        if code != 0:
            _fail(log, log_path, "cmake --build")


def _fail(log, log_path, step):
    log.flush()
    with open(log_path, "rb") as f:
        text = f.read().decode("utf-8", "replace")
    raise PackageError(f"the build failed ({step}; full log in {log_path}):\n{first_error(text)}")
