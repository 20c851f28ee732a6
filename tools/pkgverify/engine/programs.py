"""What every step knows of running a program of the package: the limits of
the package's own programs, whether a program's end is one its convention
gives, and reading back what it wrote."""

from __future__ import annotations

import os
import shutil

from ..system import runner

# Limits for the package's own programs (generators, validators, checkers):
# they are trusted, so the limits only stop a program that hangs.
# Generators may write large tests: their output cap is 1 GiB.
TOOL_LIMITS = runner.Limits(cpu=60.0, wall=120.0, memory=4 << 30, output=1 << 30)

# Exit codes from here on are no program's verdict: the shell's for a program
# that could not run (126, 127) or died by a signal (128 + n).
UNKNOWN_EXIT = 126


def executable(path: str) -> bool:
    return os.path.isfile(path) and os.access(path, os.X_OK)


def abnormal_end(result: runner.RunResult) -> str:
    """Why a judging program's run gives no verdict: it could not start, a
    limit stopped it, a signal killed it, or it ended with an exit code no
    convention gives; '' for an end by its convention."""
    if result.message or result.stopped or result.exit_code < 0 or result.exit_code >= UNKNOWN_EXIT:
        return result.describe()
    return ""


def remove_stale(*paths: str) -> None:
    """Removes what a program is about to write, so that nothing an earlier
    run left is ever read as this run's."""
    for path in paths:
        try:
            if os.path.isdir(path) and not os.path.islink(path):
                shutil.rmtree(path)
            else:
                os.remove(path)
        except FileNotFoundError:
            pass


def read_text(path: str) -> str:
    try:
        with open(path, "rb") as f:
            return f.read().decode("utf-8", "replace")
    except OSError:
        return ""


def tail(path: str, limit: int = 2000) -> str:
    """The start of a program's message file, at most limit characters."""
    text = read_text(path).strip()
    return text if len(text) <= limit else text[:limit] + " ..."


def stderr_text(path: str, result: runner.RunResult, limit: int = 2000) -> str:
    """The start of a run's standard error, and a mark when vrun kept only its
    first bytes (standard error is shown, never judged)."""
    text = tail(path, limit)
    if result.stderr_truncated:
        text += (f" [standard error cut: {result.stderr_bytes} bytes written, the first "
                 f"{runner.STDERR_LIMIT} kept in {path}]")
    return text
