"""One run of ./verify per work folder at a time: the run holds an exclusive
lock (flock) on verify.lock in the work folder from its start to its exit. A
second run in the same folder is refused at once, with a message naming the
folder and the pid of the run that holds it. The kernel drops the lock of a
run that dies however it dies, so a killed run leaves no stale lock: its pid
stays in the file, and the next run takes the folder over."""

from __future__ import annotations

import fcntl
import os

from ..errors import Busy, PackageError

LOCK_NAME = "verify.lock"


class Lock:
    def __init__(self, fd: int, path: str, taken_over: int | None) -> None:
        self.fd = fd
        self.path = path
        self.taken_over = taken_over   # pid of a killed run that held the folder last, if any

    def release(self) -> None:
        """Empties the lock file (no run holds the folder) and drops the lock."""
        if self.fd < 0:
            return
        try:
            os.ftruncate(self.fd, 0)
        except OSError:
            pass
        os.close(self.fd)
        self.fd = -1


def _holder(fd: int) -> int | None:
    try:
        text = os.pread(fd, 64, 0).decode("ascii", "replace").strip()
    except OSError:
        return None
    return int(text) if text.isdigit() else None


def acquire(work: str) -> Lock:
    """Locks the work folder (created when missing) for this process, or
    raises Busy naming the folder and the holder's pid."""
    path = os.path.join(work, LOCK_NAME)
    try:
        os.makedirs(work, exist_ok=True)
        fd = os.open(path, os.O_RDWR | os.O_CREAT | os.O_CLOEXEC, 0o644)
    except OSError as e:
        raise PackageError(f"cannot lock the work folder {work}: {e.strerror}") from None
    try:
        fcntl.flock(fd, fcntl.LOCK_EX | fcntl.LOCK_NB)
    except OSError:
        holder = _holder(fd)
        os.close(fd)
        who = f"pid {holder}" if holder else "a process that is starting"
        raise Busy(f"the work folder {work} is in use by another run of ./verify ({who}); wait for it to end "
                   "or give this run another --work folder") from None
    previous = _holder(fd)
    try:
        os.ftruncate(fd, 0)
        os.pwrite(fd, f"{os.getpid()}\n".encode(), 0)
    except OSError:
        pass   # a full disk: the lock holds all the same, without the pid
    return Lock(fd, path, previous if previous != os.getpid() else None)
