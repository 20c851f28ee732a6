#!/usr/bin/env python3
"""Writes the framework as one header: vardex.h with every framework header it
includes put in its place, in the order the compiler first reads it. The
result includes no other framework header and offers the same API; a package
can carry that one file.

    tools/amalgamate.py VARDEX_DIR OUT_FILE

A header is copied once, where it is first included, as `#pragma once` would
have it. A header first included under a preprocessor condition (`#ifdef X`)
and included again where that condition may not hold is copied there once
more; its copies then carry a guard macro, so that exactly one of them is
compiled whatever is defined. An include that names no file, or a header that
includes itself through others, is refused with `file:line: what is wrong`.
"""

from __future__ import annotations

import os
import re
import sys

LOCAL_INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')
PRAGMA_ONCE = re.compile(r"^\s*#\s*pragma\s+once\b")
CONDITION_OPEN = re.compile(r"^\s*#\s*if(n?def)?\b")
CONDITION_BRANCH = re.compile(r"^\s*#\s*(else|elif(n?def)?)\b")
CONDITION_CLOSE = re.compile(r"^\s*#\s*endif\b")

BANNER = """\
// vardex as a single header, generated from the headers of vardex/ by
// tools/amalgamate.py: edit those, not this file. Include it as "vardex.h".
"""


class AmalgamationError(Exception):
    """A header set the single file cannot be made from; the text is `file:line: what is wrong`."""


class Guard:
    """The place of a guard line around one copy of a header, written only when
    the header has more than one copy."""

    def __init__(self, header: str, opening: bool) -> None:
        self.header = header
        self.opening = opening

    def text(self, copies: dict[str, int]) -> str:
        if copies[self.header] < 2:
            return ""
        if self.opening:
            return f"#ifndef {guard_macro(self.header)}\n#define {guard_macro(self.header)}\n"
        return "#endif\n"


def guard_macro(header: str) -> str:
    return "VARDEX_SINGLE_HEADER_" + re.sub(r"[^A-Za-z0-9]", "_", header).upper()


class Amalgamation:
    """One walk through the headers from the top one, in the compiler's order."""

    def __init__(self, vardex_dir: str) -> None:
        self.root = vardex_dir
        self.out: list[str | Guard] = []
        self.conditions: list[int] = []        # the open conditional blocks around the current line
        self.blocks = 0                        # conditional blocks (and branches) seen so far
        self.copies: dict[str, list[list[int]]] = {}   # header -> the conditions around each copy
        self.reading: list[str] = []           # the chain of headers being copied

    def name_of(self, path: str) -> str:
        return os.path.relpath(path, self.root).replace(os.sep, "/")

    def new_block(self) -> int:
        self.blocks += 1
        return self.blocks

    def covered(self, header: str) -> bool:
        """Whether a copy of the header is compiled whenever the current line is:
        its conditions are the outer part of the current ones."""
        return any(self.conditions[:len(around)] == around for around in self.copies.get(header, []))

    def include(self, path: str) -> None:
        header = self.name_of(path)
        again = header in self.copies
        self.copies.setdefault(header, []).append(list(self.conditions))
        self.reading.append(header)
        self.out.append(Guard(header, True))
        if again:   # this copy's guard is a condition too: the earlier copy may have been compiled
            self.conditions.append(self.new_block())
        self.out.append(f"// ---- {header}\n")
        depth = len(self.conditions)
        with open(path, encoding="utf-8") as f:
            for number, line in enumerate(f, 1):
                self.line(path, number, line)
        del self.conditions[depth:]
        if again:
            self.conditions.pop()
        self.out.append(f"// ---- end of {header}\n")
        self.out.append(Guard(header, False))
        self.reading.pop()

    def line(self, path: str, number: int, line: str) -> None:
        if PRAGMA_ONCE.match(line):
            return
        included = LOCAL_INCLUDE.match(line)
        if included:
            self.include_from(path, number, included.group(1))
            return
        if CONDITION_OPEN.match(line):
            self.conditions.append(self.new_block())
        elif CONDITION_BRANCH.match(line) and self.conditions:
            self.conditions[-1] = self.new_block()
        elif CONDITION_CLOSE.match(line) and self.conditions:
            self.conditions.pop()
        self.out.append(line if line.endswith("\n") else line + "\n")

    def include_from(self, path: str, number: int, name: str) -> None:
        """An `#include "name"` at line `number` of `path`: looked up next to
        that header, then in the framework's folder, as the compiler does."""
        candidates = [os.path.join(os.path.dirname(path), name), os.path.join(self.root, name)]
        found = next((c for c in candidates if os.path.isfile(c)), None)
        if found is None:
            raise AmalgamationError(f'{path}:{number}: cannot find "{name}"')
        header = self.name_of(os.path.normpath(found))
        if header in self.reading:
            chain = " -> ".join(self.reading[self.reading.index(header):] + [header])
            raise AmalgamationError(f"{path}:{number}: a cycle of includes: {chain}")
        if not self.covered(header):
            self.include(os.path.normpath(found))

    def text(self) -> str:
        counts = {header: len(copies) for header, copies in self.copies.items()}
        parts = [part.text(counts) if isinstance(part, Guard) else part for part in self.out]
        guards = [f"#undef {guard_macro(header)}\n" for header, count in counts.items() if count > 1]
        return "".join([BANNER, "#pragma once\n", *parts, *guards])


def amalgamate(vardex_dir: str, top: str = "vardex.h") -> str:
    """The text of the single header made from vardex_dir/top; raises
    AmalgamationError for a missing include or a cycle."""
    path = os.path.join(vardex_dir, top)
    if not os.path.isfile(path):
        raise AmalgamationError(f"{path}: no such header")
    walk = Amalgamation(vardex_dir)
    walk.include(path)
    return walk.text()


def write(vardex_dir: str, out_file: str) -> None:
    """Writes the single header, replacing out_file only when its text changes."""
    text = amalgamate(vardex_dir)
    try:
        with open(out_file, encoding="utf-8") as f:
            if f.read() == text:
                return
    except OSError:
        pass
    os.makedirs(os.path.dirname(os.path.abspath(out_file)), exist_ok=True)
    temporary = f"{out_file}.{os.getpid()}.tmp"
    with open(temporary, "w", encoding="utf-8") as f:
        f.write(text)
    os.replace(temporary, out_file)


if __name__ == "__main__":
    if len(sys.argv) != 3:
        sys.exit("usage: tools/amalgamate.py VARDEX_DIR OUT_FILE")
    try:
        write(sys.argv[1], sys.argv[2])
    except AmalgamationError as error:
        sys.exit(f"amalgamate: {error}")
