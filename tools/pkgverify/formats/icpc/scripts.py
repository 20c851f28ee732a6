"""Input validators written as scripts of a validation language, which the
format names beside programs: checktestdata (.ctd) and VIVA (.viva). Each
becomes a small executable file in the problem's programs folder that reads
the test on standard input and exits 42 (accepted) or 43 (refused), so that it
runs through the runner like any input validator, with the same limits and
the same reading of its exit code.

- A .ctd script runs on the tool's own reader of the language
  (checktestdata.py, which needs only Python's standard library), with the
  tool's Python: it runs wherever the tool does. The reader is copied beside
  the script, so that a run sees it even where the runner gives it a /tmp
  of its own (a checkout in /tmp).
- A .viva script runs on VIVA where it is installed: a `viva` command on the
  PATH (`viva SCRIPT INPUT` exits 0 on a valid input), or the jar that
  $VIVA_JAR names, run by `java -jar`. Elsewhere it is not run, and the
  caller says so."""

from __future__ import annotations

import hashlib
import os
import shlex
import shutil

from ...build import languages
from ...system import outside

CHECKTESTDATA, VIVA = ".ctd", ".viva"
ENDINGS = (CHECKTESTDATA, VIVA)
READER = os.path.join(os.path.dirname(os.path.abspath(__file__)), "checktestdata.py")


def is_script(path: str) -> bool:
    return os.path.isfile(path) and path.endswith(ENDINGS)


def viva_command() -> list[str] | None:
    """How VIVA is started here, or None when it is not installed. Where it
    is installed outside /usr, its folder is shown to every box (a tool of the
    machine, read-only)."""
    found = shutil.which("viva")
    if found:
        languages.show_installed(os.path.dirname(os.path.realpath(found)))
        return [found]
    jar = os.environ.get("VIVA_JAR", "")
    java = shutil.which("java")
    if jar and os.path.isfile(jar) and java:
        languages.show_installed(os.path.dirname(os.path.realpath(jar)))
        return [java, "-jar", jar]
    return None


def missing(path: str) -> str:
    """'' when the script can run here, else why it cannot."""
    if path.endswith(VIVA) and viva_command() is None:
        return ("VIVA is not installed here (a 'viva' command on the PATH, or VIVA_JAR naming its jar with java "
                "installed)")
    return ""


def install(path: str, executable: str, where: str) -> None:
    """Copies the script (a regular file of the problem, within the size cap)
    into executable's folder <executable>.src and writes executable, the
    program that runs it. The
    program names the script's digest, so that a changed script changes the
    program's digest, and with it every validation's cache key."""
    # Beside the program, in its folder <program>.src: what a box shows of a built program.
    folder = executable + ".src"
    if os.path.isdir(folder) and not os.path.islink(folder):
        shutil.rmtree(folder)
    os.makedirs(folder)
    script = os.path.join(folder, os.path.basename(path))
    outside.copy(path, script, where)
    with open(script, "rb") as f:
        digest = hashlib.sha256(f.read()).hexdigest()
    if path.endswith(CHECKTESTDATA):
        reader = os.path.join(folder, "checktestdata.py")
        shutil.copyfile(READER, reader)
        python = languages.tool_python()
        lines = [f"exec {shlex.quote(python)} {shlex.quote(reader)} {shlex.quote(script)} \"$@\""]
    else:
        command = viva_command()
        assert command is not None   # missing() said it is there
        # VIVA reads the input from a file and accepts with exit code 0: 42 and 43 here.
        lines = [" ".join(shlex.quote(w) for w in command) + f" {shlex.quote(script)} \"$@\" /dev/stdin",
                 "code=$?", "[ $code -eq 0 ] && exit 42", "[ $code -lt 126 ] && exit 43", "exit $code"]
    text = "\n".join(["#!/bin/sh", f"# {os.path.basename(script)} sha256 {digest}"] + lines) + "\n"
    with open(executable + ".tmp", "w", encoding="utf-8") as f:
        f.write(text)
    os.chmod(executable + ".tmp", 0o755)
    os.replace(executable + ".tmp", executable)
