#!/usr/bin/env python3
"""tools/amalgamate.py: the single header of vardex/ is the same code as the
headers (the compiler's preprocessed text, with and without the optional
modes), and small header sets show how includes are resolved and refused.

Environment: CXX (a compiler; default c++) and CXX_STANDARD (default 17).
"""

from __future__ import annotations

import os
import re
import subprocess
import sys
import tempfile
import unittest

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(ROOT, "tools"))
import amalgamate  # noqa: E402

CXX = os.environ.get("CXX", "c++")
STANDARD = os.environ.get("CXX_STANDARD", "17")


def write_headers(folder: str, headers: dict[str, str]) -> None:
    for name, text in headers.items():
        path = os.path.join(folder, name)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "w") as f:
            f.write(text)


def preprocess(include_dir: str, defines: list[str], extra: str = "") -> str:
    """The preprocessed text of a file that includes "vardex.h" from
    include_dir, blank lines dropped."""
    with tempfile.TemporaryDirectory() as folder:
        source = os.path.join(folder, "client.cpp")
        with open(source, "w") as f:
            f.write('#include "vardex.h"\n' + extra)
        done = subprocess.run([CXX, f"-std=c++{STANDARD}", "-E", "-P", *[f"-D{d}" for d in defines],
                               "-I", include_dir, source], capture_output=True, text=True, timeout=120)
    if done.returncode != 0:
        raise AssertionError(done.stderr)
    return "\n".join(line for line in done.stdout.splitlines() if line.strip())


class TheFramework(unittest.TestCase):
    folder: tempfile.TemporaryDirectory[str]
    text: str

    @classmethod
    def setUpClass(cls) -> None:
        cls.folder = tempfile.TemporaryDirectory()
        amalgamate.write(os.path.join(ROOT, "vardex"), os.path.join(cls.folder.name, "vardex.h"))
        with open(os.path.join(cls.folder.name, "vardex.h")) as f:
            cls.text = f.read()

    @classmethod
    def tearDownClass(cls) -> None:
        cls.folder.cleanup()

    def test_includes_no_framework_header(self) -> None:
        local = [line for line in self.text.splitlines() if line.lstrip().startswith("#") and '"' in line
                 and "include" in line]
        self.assertEqual(local, [])
        # Every header of the folder is copied, once.
        vardex = os.path.join(ROOT, "vardex")
        headers = sorted(os.path.relpath(os.path.join(folder, name), vardex).replace(os.sep, "/")
                         for folder, _, names in os.walk(vardex) for name in names if name.endswith(".h"))
        self.assertEqual(sorted(re.findall(r"^// ---- (\S+\.h)$", self.text, re.M)), headers)

    def test_traps_defined_but_no_call_of_rand_in_its_text(self) -> None:
        # Tools that scan a package's sources for calls of the library's rand
        # and srand find none in the header's text (code, comments, strings);
        # the compiler still sees the traps, whose runs the RandomTrap tests
        # check on the programs built on the single header.
        self.assertEqual(re.findall(r"\bs?rand\s*\(", self.text), [])
        code = preprocess(self.folder.name, [])
        self.assertRegex(code, r"inline int rand\(\) noexcept")
        self.assertRegex(code, r"inline void srand\(unsigned int seed\) noexcept")

    def test_same_code_as_the_headers_in_every_mode(self) -> None:
        modes: list[list[str]] = [[], ["VARDEX_ICPC"], ["VARDEX_INPROCESS"], ["VARDEX_ICPC", "VARDEX_INPROCESS"]]
        for defines in modes:
            with self.subTest(defines=defines):
                self.assertEqual(preprocess(self.folder.name, defines),
                                 preprocess(os.path.join(ROOT, "vardex"), defines))


class Includes(unittest.TestCase):
    def amalgamate(self, headers: dict[str, str]) -> str:
        with tempfile.TemporaryDirectory() as folder:
            write_headers(folder, headers)
            return amalgamate.amalgamate(folder)

    def refusal(self, headers: dict[str, str]) -> str:
        with tempfile.TemporaryDirectory() as folder:
            write_headers(folder, headers)
            with self.assertRaises(amalgamate.AmalgamationError) as caught:
                amalgamate.amalgamate(folder)
            return str(caught.exception).replace(folder + os.sep, "")

    def test_a_header_included_twice_is_copied_once_before_its_first_user(self) -> None:
        text = self.amalgamate({
            "vardex.h": '#pragma once\n#include "a.h"\n#include "detail/b.h"\nint top;\n',
            "a.h": '#pragma once\n#include "common.h"\nint a;\n',
            "detail/b.h": '#pragma once\n#include "near.h"\n#include "common.h"\nint b;\n',
            "detail/near.h": "int near;\n",   # found next to the header that includes it
            "common.h": "#pragma once\nint common;\n",
        })
        code = [line for line in text.splitlines() if line and not line.startswith("//")]
        self.assertEqual(code, ["#pragma once", "int common;", "int a;", "int near;", "int b;", "int top;"])

    def test_refusals(self) -> None:
        cases = [
            ({"vardex.h": '#include "a.h"\n', "a.h": '#pragma once\n\n#include "b.h"\n', "b.h": '#include "a.h"\n'},
             'b.h:1: a cycle of includes: a.h -> b.h -> a.h'),
            ({"vardex.h": '#include "vardex.h"\n'}, 'vardex.h:1: a cycle of includes: vardex.h -> vardex.h'),
            ({"vardex.h": '#include "a.h"\n', "a.h": 'int a;\n#include "verdict.h"\n', "verdicts.h": ""},
             'a.h:2: cannot find "verdict.h"'),
            ({"a.h": ""}, "vardex.h: no such header"),
        ]
        for headers, message in cases:
            with self.subTest(message=message):
                self.assertEqual(self.refusal(headers), message)

    def test_a_header_first_included_under_a_condition_is_there_in_every_mode(self) -> None:
        # Without EXTRA the copy inside #ifdef EXTRA is skipped: the later
        # include must bring the header, and with EXTRA it must not bring it twice.
        headers = {
            "vardex.h": '#pragma once\n#ifdef EXTRA\n#include "extra.h"\n#endif\n#include "base.h"\n',
            "extra.h": '#pragma once\n#include "shared.h"\nstruct Extra {};\n',
            "base.h": '#pragma once\n#include "shared.h"\nstruct Base { Shared s; };\n',
            "shared.h": "#pragma once\nstruct Shared {};\n",
        }
        with tempfile.TemporaryDirectory() as folder:
            write_headers(folder, {"vardex.h": self.amalgamate(headers)})
            # A guard left defined would show here.
            probe = "#ifdef VARDEX_SINGLE_HEADER_SHARED_H\n#error guard left\n#endif\nint probe;\n"
            cases: list[tuple[list[str], str]] = [
                ([], "struct Shared {}; struct Base { Shared s; }; int probe;"),
                (["EXTRA"], "struct Shared {}; struct Extra {}; struct Base { Shared s; }; int probe;"),
            ]
            for defines, expected in cases:
                with self.subTest(defines=defines):
                    self.assertEqual(preprocess(folder, defines, probe).replace("\n", " "), expected)

    def test_the_command_line(self) -> None:
        with tempfile.TemporaryDirectory() as folder:
            write_headers(folder, {"vardex/vardex.h": '#include "a.h"\nint top;\n', "vardex/a.h": "int a;\n"})
            out = os.path.join(folder, "single", "vardex.h")
            tool = [sys.executable, os.path.join(ROOT, "tools", "amalgamate.py")]
            done = subprocess.run([*tool, os.path.join(folder, "vardex"), out], capture_output=True, text=True)
            self.assertEqual((done.returncode, done.stderr), (0, ""))
            with open(out) as f:
                self.assertIn("int a;\n// ---- end of a.h\nint top;\n", f.read())

            os.remove(os.path.join(folder, "vardex", "a.h"))
            done = subprocess.run([*tool, os.path.join(folder, "vardex"), out], capture_output=True, text=True)
            self.assertEqual((done.returncode, done.stderr),
                             (1, f'amalgamate: {os.path.join(folder, "vardex", "vardex.h")}:1: cannot find "a.h"\n'))


if __name__ == "__main__":
    unittest.main(verbosity=2)
