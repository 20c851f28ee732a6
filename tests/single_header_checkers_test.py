#!/usr/bin/env python3
"""The standard checkers (tools/checkers/) built on the single header judge
exactly as those built on vardex/: the same exit code, standard output,
standard error and result file, byte for byte, on outputs that reach every
verdict.

Environment: VARDEX_BIN (build/bin) and SINGLE_HEADER_BIN (the programs built
on the single header).
"""

from __future__ import annotations

import os
import subprocess
import tempfile
import unittest

BIN = os.environ["VARDEX_BIN"]
SINGLE = os.environ["SINGLE_HEADER_BIN"]

# (extra arguments, answer, output): accepted, wrong, malformed, short, long,
# a bad answer file, and a bad argument.
CASES = [
    ((), "1 2\n3\n", "1 2\n3\n"),
    ((), "1 2\n3\n", "1  2 3"),
    ((), "1 2\n", "1 3\n"),
    ((), "YES\nno\n", "yes\nNO\n"),
    ((), "YES\n", "maybe\n"),
    ((), "maybe\n", "YES\n"),
    ((), "1.5 2\n", "1.5000001 2\n"),
    ((), "1.5\n", "1.6\n"),
    ((), "1\n", "99999999999999999999\n"),
    ((), "1 2 3\n", "1 2\n"),
    ((), "1\n", "1 x\n"),
    ((), "a\r\nb\n", "a\nb\n\n"),
    ((), "", ""),
    (("--error", "0.1"), "2\n", "2.15\n"),
    (("--error", "x"), "2\n", "2\n"),
]


def judge(checkers: list[str], extra: tuple[str, ...], answer: str, output: str) -> list[tuple[int, bytes, bytes, bytes]]:
    """What each checker gives on the same files: exit code, standard output,
    standard error, result file."""
    judgements = []
    with tempfile.TemporaryDirectory() as folder:
        paths = []
        for name, text in (("input", "1\n"), ("output", output), ("answer", answer)):
            paths.append(os.path.join(folder, name))
            with open(paths[-1], "w") as f:
                f.write(text)
        result = os.path.join(folder, "result.xml")
        for checker in checkers:
            done = subprocess.run([checker, *extra, *paths, result, "-appes"], capture_output=True, timeout=30,
                                  cwd=folder)
            written = b""
            if os.path.exists(result):
                with open(result, "rb") as f:
                    written = f.read()
                os.remove(result)
            judgements.append((done.returncode, done.stdout, done.stderr, written))
    return judgements


class StandardCheckers(unittest.TestCase):
    def test_same_bytes_as_the_build(self) -> None:
        checkers = sorted(name for name in os.listdir(SINGLE) if name.startswith("builtin_"))
        self.assertEqual(checkers, sorted(name for name in os.listdir(BIN) if name.startswith("builtin_")))
        verdicts = set()
        for checker in checkers:
            for extra, answer, output in CASES:
                with self.subTest(checker=checker, answer=answer, output=output, extra=extra):
                    built, single = judge([os.path.join(BIN, checker), os.path.join(SINGLE, checker)],
                                          extra, answer, output)
                    self.assertEqual(single, built)
                    verdicts.add(built[0])
        self.assertEqual(verdicts, {0, 1, 2, 3})   # the cases reach every verdict


if __name__ == "__main__":
    unittest.main(verbosity=2)
