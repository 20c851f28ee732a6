"""Finds the processes of a test run by a marker in their environment, so a
test can check that none outlives the run."""

import os
import time
import uuid


def marked_environment():
    """A copy of the environment with a fresh marker; returns (environment, marker)."""
    marker = f"VERIFY_TEST_MARKER={uuid.uuid4().hex}"
    env = dict(os.environ)
    name, value = marker.split("=", 1)
    env[name] = value
    return env, marker


def marked(marker, name=None):
    """Live processes whose environment holds the marker: [(pid, command name)].
    Zombies show an empty environment and are not counted."""
    needle = marker.encode() + b"\0"
    found = []
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open(f"/proc/{entry}/environ", "rb") as f:
                environ = f.read() + b"\0"
            with open(f"/proc/{entry}/comm") as f:
                comm = f.read().strip()
        except OSError:
            continue
        if (b"\0" + needle in b"\0" + environ) and (name is None or comm == name):
            found.append((int(entry), comm))
    return found


def wait_for(marker, name, timeout):
    """Waits until a process with the marker and this command name runs."""
    end = time.monotonic() + timeout
    while time.monotonic() < end:
        if marked(marker, name):
            return True
        time.sleep(0.05)
    return False
