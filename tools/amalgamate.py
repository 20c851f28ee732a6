#!/usr/bin/env python3
"""Writes the framework as one header: vardex.h with every framework header it
includes put in its place, each once, in the order the compiler would first
read it. The result includes no other framework header and offers the same
API; a package can carry that one file.

    tools/amalgamate.py VARDEX_DIR OUT_FILE
"""

from __future__ import annotations

import os
import re
import sys

LOCAL_INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"\s*$')
PRAGMA_ONCE = re.compile(r"^\s*#\s*pragma\s+once\s*$")

BANNER = """\
// vardex as a single header, generated from the headers of vardex/ by
// tools/amalgamate.py: edit those, not this file. Include it as "vardex.h".
"""


def amalgamate(vardex_dir: str, top: str = "vardex.h") -> str:
    """The text of the single header made from vardex_dir/top."""
    done: set[str] = set()
    out: list[str] = [BANNER, "#pragma once\n"]

    def inline(name: str) -> None:
        path = os.path.join(vardex_dir, name)
        done.add(name)
        out.append(f"// ---- {name}\n")
        with open(path, encoding="utf-8") as f:
            for line in f:
                if PRAGMA_ONCE.match(line):
                    continue
                included = LOCAL_INCLUDE.match(line)
                if included:
                    if included.group(1) not in done:
                        inline(included.group(1))
                    continue
                out.append(line if line.endswith("\n") else line + "\n")
        out.append(f"// ---- end of {name}\n")

    inline(top)
    return "".join(out)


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
    write(sys.argv[1], sys.argv[2])
