"""The default output validator of the ICPC format (build/bin/icpc_default_validator)
as the judge runs it: `validator input answer feedback_dir [flags] < output`,
42 accepts, 43 rejects (the reason in judgemessage.txt), 3 for a bad command
line. One table of cases: answer, output, flags, expected exit code."""

import os
import subprocess
import tempfile
import unittest

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
PROGRAM = os.path.join(os.environ.get("VERIFY_BUILTIN_BIN", os.path.join(ROOT, "build", "bin")),
                       "icpc_default_validator")

ACCEPT, REJECT, FAIL = 42, 43, 3
TOL = ["float_tolerance", "1e-6"]

CASES = [
    # (what, answer, output, flags, exit code, start of the message)
    ("same tokens", b"Yes 3\n", b"Yes 3\n", [], ACCEPT, "ok 2 tokens"),
    ("any white space between tokens", b"1 2\n3\n", b"  1\t\t2 3", [], ACCEPT, "ok"),
    ("vertical tab and form feed are white space", b"1 2\n", b"1\x0b\x0c2", [], ACCEPT, "ok"),
    ("letter case ignored by default", b"Yes\n", b"yES\n", [], ACCEPT, "ok"),
    ("letter case kept when asked", b"Yes\n", b"yes\n", ["case_sensitive"], REJECT, "wrong answer token 1"),
    ("a different token", b"1 2 3\n", b"1 2 4\n", [], REJECT, "wrong answer token 3 (line 1)"),
    ("the line of the wrong token", b"1\n2\n3\n", b"1\n2\n4\n", [], REJECT, "wrong answer token 3 (line 3)"),
    ("output too short", b"1 2\n", b"1\n", [], REJECT, "wrong answer the output ends after 1 tokens"),
    ("empty output", b"1\n", b"", [], REJECT, "wrong answer the output ends after 0 tokens"),
    ("output too long", b"1\n", b"1 2\n", [], REJECT, "wrong answer the answer has 1 tokens"),
    ("empty answer, empty output", b"", b"\n\n", [], ACCEPT, "ok 0 tokens"),
    ("numbers are text without a tolerance", b"1.0\n", b"1\n", [], REJECT, "wrong answer"),
    ("a token's prefix is not the token", b"abc\n", b"ab\n", [], REJECT, "wrong answer"),
    ("within the absolute tolerance", b"1.0\n", b"1.0000009\n", TOL, ACCEPT, "ok"),
    ("over both tolerances", b"1.0\n", b"1.000002\n", TOL, REJECT, "wrong answer token 1"),
    ("within the relative tolerance", b"1000000\n", b"1000000.9\n", TOL, ACCEPT, "ok"),
    ("absolute only", b"1000000\n", b"1000000.9\n", ["float_absolute_tolerance", "1e-6"], REJECT, "wrong"),
    ("relative only", b"0\n", b"1e-9\n", ["float_relative_tolerance", "1e-6"], REJECT, "wrong"),
    ("zero within the absolute tolerance", b"0\n", b"-1e-9\n", ["float_absolute_tolerance", "1e-6"], ACCEPT, "ok"),
    ("exponent form", b"1500\n", b"1.5e3\n", TOL, ACCEPT, "ok"),
    ("a word where a number is due", b"1.5\n", b"x\n", TOL, REJECT, "wrong answer token 1 (line 1): expected the number"),
    ("nan is no number", b"1.5\n", b"nan\n", TOL, REJECT, "wrong answer"),
    ("words still compare as text with a tolerance", b"Case 1.5\n", b"case 1.5\n", TOL, ACCEPT, "ok"),
    ("same white space", b"1 2\n3\n", b"1 2\n3\n", ["space_change_sensitive"], ACCEPT, "ok"),
    ("doubled space", b"1 2\n", b"1  2\n", ["space_change_sensitive"], REJECT,
     "wrong answer white space before token 2 (line 1) differs: expected space, found space space"),
    ("missing final line end", b"1 2\n", b"1 2", ["space_change_sensitive"], REJECT, "wrong answer white space"),
    ("CR LF for LF", b"1\n2\n", b"1\r\n2\r\n", ["space_change_sensitive"], REJECT, "wrong answer white space"),
    ("leading white space", b"1\n", b" 1\n", ["space_change_sensitive"], REJECT, "wrong answer white space"),
    ("flags combine", b"A 0.5\n", b"A 0.5000001\n", ["case_sensitive", "space_change_sensitive"] + TOL, ACCEPT,
     "ok"),
    ("an unknown flag", b"1\n", b"1\n", ["float_tolerence", "1"], FAIL, "FAIL unknown flag 'float_tolerence'"),
    ("a tolerance without its number", b"1\n", b"1\n", ["float_tolerance"], FAIL, "FAIL float_tolerance needs"),
    ("a negative tolerance", b"1\n", b"1\n", ["float_tolerance", "-1"], FAIL, "FAIL"),
]


class DefaultValidator(unittest.TestCase):

    def setUp(self):
        self.assertTrue(os.access(PROGRAM, os.X_OK), f"{PROGRAM} is not built")
        self.folder = tempfile.TemporaryDirectory(prefix="icpc-default-")
        self.addCleanup(self.folder.cleanup)

    def judge(self, answer, output, flags, name="case"):
        base = os.path.join(self.folder.name, name)
        feedback = base + "-feedback"
        os.makedirs(feedback)
        with open(base + ".in", "wb") as f:
            f.write(b"0\n")
        with open(base + ".ans", "wb") as f:
            f.write(answer)
        with open(base + ".out", "wb") as f:
            f.write(output)
        with open(base + ".out", "rb") as stdin:
            done = subprocess.run([PROGRAM, base + ".in", base + ".ans", feedback, *flags], stdin=stdin,
                                  capture_output=True, timeout=30)
        try:
            with open(os.path.join(feedback, "judgemessage.txt")) as f:
                message = f.read()
        except OSError:
            message = ""
        return done.returncode, message

    def test_cases(self):
        for number, (what, answer, output, flags, code, message) in enumerate(CASES):
            with self.subTest(what):
                got_code, got_message = self.judge(answer, output, flags, f"case{number}")
                self.assertEqual(got_code, code, got_message)
                self.assertTrue(got_message.startswith(message), got_message)

    def test_long_output_of_one_token(self):
        # Tokens of any length; the message shows a part of them.
        code, message = self.judge(b"a\n", b"b" * (3 << 20), [])
        self.assertEqual(code, REJECT)
        self.assertLess(len(message), 400)


if __name__ == "__main__":
    unittest.main(verbosity=2)
