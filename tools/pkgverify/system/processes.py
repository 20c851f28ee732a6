"""Every child process the tool starts (runs through vrun, build steps,
compilers), in one registry: stop_all() ends them all at once and makes every
later start() raise Interrupted, so an interruption leaves nothing running."""

from __future__ import annotations

import os
import signal
import subprocess
import threading
from typing import IO, Optional, Union

from ..errors import Interrupted

Stream = Union[None, int, IO[bytes]]   # a file, a descriptor, subprocess.PIPE/DEVNULL/STDOUT, or inherited

_running: dict[subprocess.Popen[bytes], bool] = {}   # process -> killed as a group (else asked to stop with SIGTERM)
_lock = threading.RLock()                       # re-entered by stop_all() from a signal handler
_stopping = threading.Event()


def start(command: list[str], *, group: bool, stdin: Stream = None, stdout: Stream = None, stderr: Stream = None,
          cwd: Optional[str] = None, env: Optional[dict[str, str]] = None,
          pass_fds: tuple[int, ...] = ()) -> subprocess.Popen[bytes]:
    """Starts and registers one process. group: it leads a session of its own
    and stop_all() kills that whole group (build steps, compilers); otherwise
    stop_all() sends it SIGTERM (vrun, which then kills its own program's
    group and reports). Raises Interrupted once the run is stopping."""
    with _lock:
        if _stopping.is_set():
            raise Interrupted()
        proc = subprocess.Popen(command, start_new_session=group, stdin=stdin, stdout=stdout, stderr=stderr, cwd=cwd,
                                env=env, pass_fds=pass_fds)
        _running[proc] = group
    return proc


def release(proc: subprocess.Popen[bytes]) -> None:
    """Forgets a process that has ended (after its wait)."""
    with _lock:
        _running.pop(proc, None)


def stopping() -> bool:
    return _stopping.is_set()


def stop_all() -> None:
    """Ends every process in progress and refuses new ones."""
    _stopping.set()
    with _lock:
        for proc, group in list(_running.items()):
            try:
                if group:
                    os.killpg(proc.pid, signal.SIGKILL)
                else:
                    proc.send_signal(signal.SIGTERM)
            except (ProcessLookupError, PermissionError):
                pass


def kill(proc: subprocess.Popen[bytes]) -> None:
    """Kills one registered process group now (a build step whose reader failed)."""
    try:
        os.killpg(proc.pid, signal.SIGKILL)
    except (ProcessLookupError, PermissionError):
        pass
