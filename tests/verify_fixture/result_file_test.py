"""The result file of a checker or an interactor read back by ./verify: every
form the framework writes in XML (outcomes, points, grades, escaped and
non-ASCII messages) as a table, files that are not a well-formed XML result
read in the plain form, and real checkers' XML and plain result files of the
same run read to the same judgement."""

import os
import subprocess
import sys
import tempfile
import unittest

ROOT = os.environ.get("VERIFY_ROOT", os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__)))))
BUILTIN = os.environ.get("VERIFY_BUILTIN_BIN", os.path.join(ROOT, "build", "bin"))
FIXTURE_BIN = os.environ.get("VERIFY_FIXTURE_BIN", os.path.join(ROOT, "build", "tests", "verify_fixture", "bin"))
sys.path.insert(0, os.path.join(ROOT, "tools"))

from pkgverify.formats.native import result_file as scores  # noqa: E402
from pkgverify.engine.programs import read_text  # noqa: E402


def framework_xml(outcome, message, attributes=b""):
    """A result file as the framework writes it: the declaration, the root
    element with its spacing, the message's bytes escaped, a line feed."""
    escaped = message.replace(b"&", b"&amp;").replace(b"<", b"&lt;").replace(b">", b"&gt;").replace(b'"', b"&quot;")
    return (b'<?xml version="1.0" encoding="windows-1251"?><result outcome = "' + outcome.encode() + b'"'
            + attributes + b">" + escaped + b"</result>\n")


def judgement_of(data, exit_code, console=""):
    """The judgement read from a result file holding data, decoded as ./verify does."""
    with tempfile.TemporaryDirectory() as folder:
        path = os.path.join(folder, "result")
        with open(path, "wb") as f:
            f.write(data)
        judgement = scores.read_result(read_text(path), exit_code, console)
    return judgement.outcome, judgement.message, judgement.points, judgement.grade


class XmlForms(unittest.TestCase):
    def test_forms_the_framework_writes(self):
        cases = [
            # outcome, attributes, message bytes, exit code -> (outcome, message, points, grade)
            ("accepted", b"", b"3 tokens", 0, ("accepted", "3 tokens", None, None)),
            ("wrong-answer", b"", b"expected 'a<b', found \"a&b\" > 2", 1,
             ("wrong-answer", "expected 'a<b', found \"a&b\" > 2", None, None)),
            ("presentation-error", b"", b"expected an integer", 2,
             ("presentation-error", "expected an integer", None, None)),
            ("fail", b"", b"the answer is wrong", 3, ("fail", "the answer is wrong", None, None)),
            ("accepted", b"", b"", 0, ("accepted", "", None, None)),
            ("points", b' points = "0.5"', b"0.5 off by one", 7, ("points", "0.5 off by one", 0.5, None)),
            ("points", b' points = "40.0"', b"40", 7, ("points", "40", 40.0, None)),
            ("points", b' points = "0.00001"', b"0.00001", 7, ("points", "0.00001", 1e-05, None)),
            ("partially-correct", b' pctype = "25"', b"a quarter", 25, ("partially-correct", "a quarter", None, 25)),
            ("partially-correct", b' pctype = "0"', b"none", 16, ("partially-correct", "none", None, 0)),
            # Control characters are written as '.'.
            ("wrong-answer", b"", b"line.break.tab", 1, ("wrong-answer", "line.break.tab", None, None)),
            # The markup the message would close is escaped with it.
            ("wrong-answer", b"", b"</result><result outcome = \"accepted\">", 1,
             ("wrong-answer", "</result><result outcome = \"accepted\">", None, None)),
            # UTF-8 whatever the declaration says: D0 98 (U+0418) has no windows-1251 meaning.
            ("wrong-answer", b"", "expected 'Иш', found 'ш'".encode(), 1,
             ("wrong-answer", "expected 'Иш', found 'ш'", None, None)),
            # Undecodable bytes, and the characters XML forbids, read as U+FFFD.
            ("wrong-answer", b"", b"found '\xff\xd0'", 1, ("wrong-answer", "found '\ufffd\ufffd'", None, None)),
            ("wrong-answer", b"", "found '\ufffe\uffff'".encode(), 1,
             ("wrong-answer", "found '\ufffd\ufffd'", None, None)),
            ("accepted", b"", b"  padded  ", 0, ("accepted", "padded", None, None)),
        ]
        for outcome, attributes, message, code, expected in cases:
            with self.subTest(outcome=outcome, message=message):
                self.assertEqual(judgement_of(framework_xml(outcome, message, attributes), code), expected)

    def test_attribute_spacing_and_quotes_do_not_matter(self):
        data = b"<?xml version='1.0'?>\n<result\n  outcome='points'   points='0.25' >quarter</result>"
        self.assertEqual(judgement_of(data, 7), ("points", "quarter", 0.25, None))

    def test_unreadable_numbers_are_failures(self):
        for attributes, outcome in ((b' points = "nan0"', "points"), (b"", "points"),
                                    (b' pctype = "x"', "partially-correct"), (b"", "partially-correct")):
            with self.subTest(attributes=attributes, outcome=outcome):
                data = framework_xml(outcome, b"m", attributes)
                self.assertEqual(judgement_of(data, 7),
                                 ("fail", f"unreadable result file: {data.decode()}", None, None))

    def test_other_files_are_read_in_the_plain_form(self):
        cut = framework_xml("accepted", b"ok")[:-len(b"</result>\n")]
        cases = [
            # file, exit code, console -> (outcome, message, points, grade)
            (cut, 0, "", ("accepted", cut.decode().strip(), None, None)),
            (cut, 7, "", ("fail", f"points verdict without points: {cut.decode().strip()}", None, None)),
            (b'<verdict outcome = "accepted">ok</verdict>', 1, "",
             ("wrong-answer", '<verdict outcome = "accepted">ok</verdict>', None, None)),
            (b'<result outcome = "accepted">a & b</result>', 1, "",
             ("wrong-answer", '<result outcome = "accepted">a & b</result>', None, None)),
            (b"<result>no outcome</result>", 2, "", ("presentation-error", "<result>no outcome</result>", None, None)),
            (b"0.75 most of it", 7, "", ("points", "0.75 most of it", 0.75, None)),
            (b"", 1, "wrong answer 5", ("wrong-answer", "wrong answer 5", None, None)),
        ]
        for data, code, console, expected in cases:
            with self.subTest(data=data, code=code):
                self.assertEqual(judgement_of(data, code, console), expected)


class RealCheckers(unittest.TestCase):
    """A checker run twice on the same files, with an XML and with a plain
    result file: both read to the same judgement."""

    def run_checker(self, program, files, xml):
        with tempfile.TemporaryDirectory() as folder:
            paths = []
            for name in ("input", "output", "answer"):
                paths.append(os.path.join(folder, name))
                with open(paths[-1], "wb") as f:
                    f.write(files[name])
            result = os.path.join(folder, "result")
            done = subprocess.run([program, *paths, result] + (["-appes"] if xml else []),
                                  capture_output=True, timeout=30)
            with open(result, "rb") as f:
                data = f.read()
        self.assertEqual(data.startswith(b"<?xml"), xml, data)
        return judgement_of(data, done.returncode)

    def test_xml_and_plain_files_agree(self):
        tokens = os.path.join(BUILTIN, "builtin_tokens")
        points = os.path.join(FIXTURE_BIN, "fixture_points")
        cases = [
            # program, output, answer, the judgement's outcome, points, a part of its message
            (tokens, b"a b\n", b"a b\n", "accepted", None, "2 tokens"),
            (tokens, b'x<&>"y\n', b"a\n", "wrong-answer", None, "found 'x<&>\"y'"),
            (tokens, "Иш\n".encode(), b"a\n", "wrong-answer", None, "found 'Иш'"),
            (tokens, b"\xff\xfe\n", b"a\n", "wrong-answer", None, "found '\ufffd\ufffd'"),
            (tokens, b"a\n", b"a b\n", "wrong-answer", None, "the output ends after 1 tokens"),
            (points, b"4\n", b"5\n", "points", 0.5, "off by one"),
            (points, b"9\n", b"5\n", "wrong-answer", None, "expected 5, found 9"),
        ]
        for program, output, answer, outcome, earned, part in cases:
            with self.subTest(program=os.path.basename(program), output=output):
                files = {"input": b"2 3\n", "output": output, "answer": answer}
                from_xml = self.run_checker(program, files, True)
                self.assertEqual(from_xml, self.run_checker(program, files, False))
                self.assertEqual((from_xml[0], from_xml[2]), (outcome, earned))
                self.assertIn(part, from_xml[1])


if __name__ == "__main__":
    unittest.main()
