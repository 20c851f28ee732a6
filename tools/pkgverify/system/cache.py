"""Results of earlier runs, kept in the work folder (cache/<problem>.json) and
reused when nothing that decides them changed: each record is filed under a
digest of everything that decides it (the programs' bytes, the input's bytes,
arguments, limits, the run's kind, the tool's own code and runner). --fresh
reuses nothing and files every result anew.

File digests are remembered by path, size, modification time and inode, so
that a file the tool wrote before is not read again."""

from __future__ import annotations

import hashlib
import json
import os
import threading
from typing import Any, Optional

Json = Any                  # a value read from or written to a JSON file

FOLDER = "cache"
VERSION = 1                 # of the record layout
KEPT_UNUSED = 4             # records not used by a run are kept up to this many times the used ones


def digest_file(path: str) -> str:
    digest = hashlib.sha256()
    with open(path, "rb") as f:
        for block in iter(lambda: f.read(1 << 20), b""):
            digest.update(block)
    return digest.hexdigest()


def _stamp(path: str) -> Optional[list[int]]:
    try:
        st = os.stat(path)
    except OSError:
        return None
    return [st.st_size, st.st_mtime_ns, st.st_ino]


# The tool's modules that decide a result (how a program is run and judged,
# by the rules of each format).
DECIDING = ("system/cache.py", "system/runner.py", "system/interact.py", "engine/judge.py", "engine/checks.py",
            "engine/repeats.py", "engine/programs.py", "formats/native/conventions.py",
            "formats/native/result_file.py", "formats/native/statement.py", "formats/native/checker_tests.py",
            "formats/icpc/conventions.py",
            "formats/icpc/grading.py", "formats/icpc/reader.py", "formats/icpc/loader.py",
            "formats/icpc/checktestdata.py", "formats/icpc/scripts.py", "formats/icpc/graders.py")


def tool_digest(tool_folder: str, runner: str) -> str:
    """The tool's code that decides results, and its runner: a change in
    either decides every result anew."""
    digest = hashlib.sha256()
    for name, path in [(name, os.path.join(tool_folder, name)) for name in DECIDING] + [("vrun", runner)]:
        digest.update(name.encode() + b"\0" + digest_file(path).encode())
    return digest.hexdigest()


def key_of(parts: dict[str, Json]) -> str:
    return hashlib.sha256(json.dumps(parts, sort_keys=True).encode()).hexdigest()


class Cache:
    """The records of one problem. get() and put() may be called from the
    run's threads; save() writes the file once the problem is done (or
    stopped), keeping what this run used and some older records."""

    def __init__(self, work: str, name: str, fresh: bool = False) -> None:
        self.path = os.path.join(work, FOLDER, name + ".json")
        self.fresh = fresh
        self.records: dict[str, Json] = {}
        self.files: dict[str, list[Json]] = {}      # path -> [size, mtime_ns, inode, digest]
        self.used: dict[str, Json] = {}
        self.changed = False      # a record or a file digest is new: the file must be written
        self.lock = threading.Lock()
        self._read()

    def _read(self) -> None:
        try:
            with open(self.path, encoding="utf-8") as f:
                data = json.load(f)
        except (OSError, ValueError):
            return
        if not isinstance(data, dict) or data.get("version") != VERSION:
            return
        records, files = data.get("records"), data.get("files")
        if isinstance(records, dict):
            self.records = records
        if isinstance(files, dict):
            self.files = {p: v for p, v in files.items() if isinstance(v, list) and len(v) == 4}

    def get(self, key: str) -> Optional[Json]:
        if self.fresh:
            return None
        with self.lock:
            record = self.records.get(key)
            if record is not None:
                self.used[key] = record
            return record

    def put(self, key: str, record: Json) -> None:
        with self.lock:
            self.records[key] = record
            self.used[key] = record
            self.changed = True

    def digest(self, path: str) -> str:
        """The SHA-256 of a file's bytes, read again only when its stamp changed."""
        stamp = _stamp(path)
        with self.lock:
            known = self.files.get(path)
        if stamp is not None and known is not None and known[:3] == stamp:
            return known[3]
        value = digest_file(path)
        after = _stamp(path)
        if after == stamp and stamp is not None:
            with self.lock:
                self.files[path] = stamp + [value]
                self.changed = True
        return value

    def save(self) -> None:
        """Writes the records this run used, then older ones up to a bound;
        the file is replaced whole. A failure to write loses only speed. A run
        that found everything it needed writes nothing."""
        if not self.changed:
            return
        with self.lock:
            # Oldest first in the file: a later run keeps the most recent of the unused.
            older = [(key, record) for key, record in self.records.items() if key not in self.used]
            room = KEPT_UNUSED * max(len(self.used), 100)
            kept = dict(older[-room:] + list(self.used.items()))
            files = {p: v for p, v in self.files.items() if os.path.exists(p)}
            data = {"version": VERSION, "records": kept, "files": files}
        temporary = f"{self.path}.{os.getpid()}.{threading.get_ident()}.tmp"
        try:
            os.makedirs(os.path.dirname(self.path), exist_ok=True)
            with open(temporary, "w", encoding="utf-8") as f:
                json.dump(data, f)
            os.replace(temporary, self.path)
        except OSError:
            try:
                os.remove(temporary)
            except OSError:
                pass
