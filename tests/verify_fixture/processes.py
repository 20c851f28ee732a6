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


def _namespace(pid):
    try:
        return os.readlink(f"/proc/{pid}/ns/pid")
    except OSError:
        return None


def marked(marker, name=None):
    """Live processes of the run: those whose environment holds the marker,
    and those in a PID namespace whose processes include a marked one (a
    box starts its program with an environment of its own, inside the PID
    namespace of its keeper, which keeps vrun's); [(pid, command name)].
    Zombies show an empty environment and are not counted."""
    needle = marker.encode() + b"\0"
    own = _namespace("self")
    live, namespaces = [], set()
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
        namespace = _namespace(entry)
        is_marked = b"\0" + needle in b"\0" + environ
        if is_marked and namespace != own:
            namespaces.add(namespace)
        live.append((int(entry), comm, is_marked, namespace, environ != b"\0"))
    return [(pid, comm) for pid, comm, is_marked, namespace, alive in live
            if (is_marked or (alive and namespace in namespaces)) and (name is None or comm == name)]


def wait_for(marker, name, timeout):
    """Waits until a process with the marker and this command name runs."""
    end = time.monotonic() + timeout
    while time.monotonic() < end:
        if marked(marker, name):
            return True
        time.sleep(0.05)
    return False
