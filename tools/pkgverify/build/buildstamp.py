"""What ./verify built last and from which sources (verify-build-stamp.json in
the build folder), so that a run after no change builds nothing and a run
after an edit builds only the targets the edit concerns: those whose sources
or headers changed, as the compiler's dependency files (.o.d, written beside
each object) name them. Whenever it cannot tell (no stamp, no dependency file,
a CMakeLists.txt or the CMake cache changed, a built program changed), every
wanted target is built, and the build tool decides."""

from __future__ import annotations

import glob
import json
import os
import re
from typing import Any, Optional

from .project import Target

STAMP = "verify-build-stamp.json"
# Files whose change may change any target (the build step configures again).
_BUILD_INPUTS = re.compile(r"(^|/)CMakeLists\.txt$|\.cmake$")

Json = Any                       # a value read from the stamp file
FileStamp = list[int]            # [size, modification time], [] for a missing file
Files = dict[str, FileStamp]     # path -> its stamp


def stat(path: str) -> FileStamp:
    """[size, modification time] of a file, [] when it is missing."""
    try:
        st = os.stat(path)
        return [st.st_size, st.st_mtime_ns]
    except OSError:
        return []


def _walk(folder: str, skipped: set[str], found: Files) -> None:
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
                _walk(entry.path, skipped, found)
            else:
                st = entry.stat(follow_symlinks=False)
                found[entry.path] = [st.st_size, st.st_mtime_ns]
        except OSError:
            continue


def snapshot(root: str, build_dir: str, skipped: set[str]) -> Files:
    """{path: [size, modification time]} of every file of the source tree,
    leaving out the build folder, the folders in skipped (the work folder),
    .git and any other build folder (one holding CMakeCache.txt)."""
    found: Files = {}
    _walk(os.path.abspath(root), {os.path.abspath(p) for p in skipped | {build_dir}}, found)
    found[os.path.join(build_dir, "CMakeCache.txt")] = stat(os.path.join(build_dir, "CMakeCache.txt"))
    return found


def _path(build_dir: str) -> str:
    return os.path.join(build_dir, STAMP)


def load(build_dir: str) -> Optional[dict[str, Json]]:
    try:
        with open(_path(build_dir), encoding="utf-8") as f:
            stamp = json.load(f)
        if isinstance(stamp.get("files"), dict) and isinstance(stamp.get("artifacts"), dict):
            return stamp
    except (OSError, ValueError, AttributeError):
        pass
    return None


def save(build_dir: str, files: Files, artifacts: Files) -> None:
    """Records the sources a build was made from and the files it left; a
    stamp that cannot be written only makes the next run build again."""
    temporary = f"{_path(build_dir)}.{os.getpid()}.tmp"
    try:
        with open(temporary, "w", encoding="utf-8") as f:
            json.dump({"files": files, "artifacts": artifacts}, f)
        os.replace(temporary, _path(build_dir))
    except OSError:
        pass


def dependencies(target: Target) -> Optional[set[str]]:
    """Every file the target's objects were compiled from (sources and
    headers, from the compiler's .o.d files), or None when a source has no
    such file (not built yet, another generator or compiler)."""
    if not target.build_folder:
        return None
    found = glob.glob(os.path.join(target.build_folder, "CMakeFiles", f"{target.name}.dir", "**", "*.o.d"),
                      recursive=True)
    if len(found) < len(target.sources):
        return None
    deps = set(target.sources)
    for path in found:
        try:
            with open(path, encoding="utf-8", errors="replace") as f:
                text = f.read()
        except OSError:
            return None
        # "object: dep dep \" lines; a blank inside a name is written "\ ".
        words = re.split(r"(?<!\\)\s+", text.replace("\\\n", " "))
        for word in words[1:]:
            word = word.replace("\\ ", " ").strip()
            if word and not word.endswith(":"):
                deps.add(os.path.normpath(os.path.join(target.build_folder, word)))
    return deps


def stale(stamp: Optional[dict[str, Json]], files: Files, wanted: list[str], known: dict[str, Target]) -> list[str]:
    """The wanted targets to build: those the changes since the stamp concern,
    every one when unsure, none when nothing changed."""
    if stamp is None:
        return list(wanted)
    before = stamp["files"]
    changed = {p for p in files.keys() | before.keys() if files.get(p) != before.get(p)}
    if any(_BUILD_INPUTS.search(p) for p in changed) or any(p.endswith("CMakeCache.txt") for p in changed):
        return list(wanted)
    built = stamp["artifacts"]
    chosen: list[str] = []
    for name in wanted:
        target = known[name]
        if not target.artifact or built.get(name) != stat(target.artifact):
            chosen.append(name)       # never built by ./verify, or changed since
            continue
        if not changed:
            continue
        deps = dependencies(target)
        if deps is None or deps & changed:
            chosen.append(name)
    return chosen
