"""The checktestdata reader (tools/pkgverify/formats/icpc/checktestdata.py):
each command and function on inputs it must accept and refuse, the strict
reading of numbers and whitespace, exact floats and integers past 64 bits,
malformed scripts and the place they name, faults found while a script runs,
the bounds on loops that read nothing and on numbers, and the command line's
exit codes run as a real process."""

import os
import subprocess
import sys
import tempfile
import textwrap
import unittest

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
TOOLS = os.path.join(ROOT, "tools")
sys.path.insert(0, TOOLS)

from pkgverify.formats.icpc.checktestdata import Result, ScriptError, parse  # noqa: E402


def check(script, data, **options):
    return parse(textwrap.dedent(script)).check(data, **options)


class Case(unittest.TestCase):

    def cases(self, script, accepted=(), refused=()):
        """Each input of accepted passes the script, each of refused does not."""
        program = parse(textwrap.dedent(script))
        for data in accepted:
            with self.subTest(accepted=data):
                result = program.check(data)
                self.assertTrue(result.accepted, result.message)
        for data in refused:
            with self.subTest(refused=data):
                result = program.check(data)
                self.assertFalse(result.accepted)
                self.assertRegex(result.message,
                                 r"^input line \d+, column \d+: .* \((script line \d+|end of script)\)$")

    def fault(self, script, data=b""):
        """The ScriptError that running the script raises."""
        program = parse(textwrap.dedent(script))
        with self.assertRaises(ScriptError) as caught:
            program.check(data)
        return caught.exception


class Whitespace(Case):

    def test_only_what_space_and_newline_match(self):
        self.cases("INT(1, 9) SPACE INT(1, 9) NEWLINE",
                   accepted=[b"1 2\n"],
                   refused=[b"1  2\n", b" 1 2\n", b"1 2 \n", b"1 2", b"1 2\r\n", b"1\t2\n", b"1 2\n\n",
                            b"1 2\nxyz", b"1\n2\n", b""])

    def test_messages_name_the_input_place_and_the_script_line(self):
        script = "INT(1, 9)\nSPACE\nINT(1, 9)\nNEWLINE\n"
        for data, message in [
            (b"1 2\r\n", "input line 1, column 4: expected NEWLINE, found carriage return (script line 4)"),
            (b"1  2\n", "input line 1, column 3: expected INT(1, 9), found space (script line 3)"),
            (b"1 2", "input line 1, column 4: expected NEWLINE, found end of file (script line 4)"),
            (b"1 2\n3", "input line 2, column 1: expected end of file, found '3' (end of script)"),
            (b"1\n2\n", "input line 1, column 2: expected SPACE, found newline (script line 2)"),
        ]:
            with self.subTest(data=data):
                self.assertEqual(check(script, data).message, message)

    def test_result_fields(self):
        result = check("NEWLINE\nNEWLINE\nINT(1, 100, n)\nNEWLINE", b"\n\nabc\n")
        self.assertEqual(result, Result(False, "input line 3, column 1: expected INT(1, 100, n), found 'abc' "
                                               "(script line 3)", 3, 1, 3))
        self.assertEqual(check("NEWLINE", b"\n"), Result(True))

    def test_eof(self):
        self.cases('STRING("a") EOF', accepted=[b"a"], refused=[b"a\n", b"ab", b""])
        self.cases("EOF EOF", accepted=[b""], refused=[b" "])
        self.cases('WHILE(!ISEOF) STRING("x") END EOF', accepted=[b"", b"xxx"], refused=[b"xxy"])


class Integers(Case):

    def test_form_and_range(self):
        self.cases("INT(-5, 100, n) NEWLINE",
                   accepted=[b"0\n", b"-5\n", b"100\n", b"7\n"],
                   refused=[b"-6\n", b"101\n", b"007\n", b"00\n", b"-0\n", b"+5\n", b"--1\n", b"- 1\n",
                            b"5.0\n", b"\n", b" 5\n", b"abc\n", b"1e2\n"])

    def test_reasons(self):
        for data, reason in [(b"05", "found '05' (a leading zero)"), (b"-0", "found '-0' (zero has no sign)"),
                             (b"500", "found '500' (out of range [1, 100])"), (b"x5", "found 'x5'")]:
            with self.subTest(data=data):
                self.assertIn(f"expected INT(1, 100), {reason}", check("INT(1, 100)", data).message)

    def test_past_64_bits(self):
        script = """
            INT(0, 2^100, x) SPACE INT(-10^30, 10^30, y) NEWLINE
            ASSERT(x + y == 2^100 - 10^30)
            ASSERT(x * x / x == x && (x * x) % 1000000007 == 2^200 % 1000000007 || y != -10^30)
        """
        self.cases(script,
                   accepted=[b"1267650600228229401496703205376 -1000000000000000000000000000000\n",
                             b"1267650600228229401496703205375 -999999999999999999999999999999\n"],
                   refused=[b"1267650600228229401496703205377 -1000000000000000000000000000001\n",
                            b"1267650600228229401496703205376 -999999999999999999999999999999\n",
                            b"18446744073709551616 0\n"])

    def test_more_digits_than_int_converts_at_once(self):
        big = b"1" + b"0" * 5000
        self.assertTrue(check("INT(0, 10^5000, x) ASSERT(x % 7 == 10^5000 % 7)", big).accepted)
        self.assertFalse(check("INT(0, 10^5000)", big + b"0").accepted)
        self.assertFalse(check("INT(0, 10^9)", b"9" * 1_000_000).accepted)


class Expressions(Case):

    def test_values(self):
        # Each test holds; an expression evaluated otherwise makes its ASSERT refuse.
        for test in ["1 + 2 * 3 == 7", "(1 + 2) * 3 == 9", "10 - 2 - 3 == 5", "2 * 3 % 4 == 2",
                     "-2^2 == -4", "(-2)^2 == 4", "2^3^2 == 512", "2^0 == 1", "0^0 == 1",
                     "7 / 2 == 3", "-7 / 2 == -3", "7 / -2 == -3", "-7 % 3 == -1", "7 % -3 == 1",
                     "1 / 3.0 * 3 == 1", "0.1 + 0.2 == 0.3", "1.5 == 3 / 2.0", "1e3 == 1000",
                     "2.5e-1 == 1 / 4.0", "2^64 * 2^64 == 340282366920938463463374607431768211456",
                     "- - 3 == 3", "1 < 2", "2 > 1", "1 <= 1", "1 >= 1", "1 != 2", "!(1 > 2)",
                     "1 < 2 && 2 < 3", "1 > 2 || 2 < 3", "!1 > 2 && 1 == 1", "1 == 1.0",
                     '"abc" == "abc"', '"abc" < "abd"', '"b" > "abc"', '"a" != "b"', 'STRLEN("a\\n") == 2',
                     'STRLEN("") == 0']:
            with self.subTest(test=test):
                result = check(f"ASSERT({test})", b"")
                self.assertTrue(result.accepted, result.message)

    def test_logic_stops_early(self):
        # x is never set: the right side is not evaluated.
        self.assertTrue(check("ASSERT(ISEOF || x == 1) ASSERT(!ISEOF && x == 1 || 1 == 1)", b"").accepted)

    def test_set_and_unset(self):
        self.cases("""
            INT(1, 10, a) SPACE INT(1, 10, b) NEWLINE
            SET(s = a + b, d[a] = b, t = s * 2)
            ASSERT(s <= 10 && d[a] == b && t == 2 * (a + b))
        """, accepted=[b"3 4\n", b"5 5\n"], refused=[b"6 5\n"])
        self.assertIn("variable x is not set", str(self.fault("SET(x = 1) UNSET(x) ASSERT(x == 1)")))
        # An unset array is an empty one.
        self.assertTrue(check("SET(a[1] = 1, b = 2) UNSET(a, b) ASSERT(UNIQUE(a) && !INARRAY(1, a))", b"").accepted)

    def test_failed_assert_shows_the_values(self):
        result = check("INT(1, 100, n) SPACE INT(1, 100, m)\nASSERT(n < m)", b"7 3")
        self.assertEqual(result.message, "input line 1, column 4: ASSERT(n < m) failed with n = 7, m = 3 "
                                         "(script line 2)")

    def test_faults_of_a_running_script(self):
        for script, place, words in [
            ("SET(y = 0)\nSET(x = 1 / y)", (2, 11), "division by zero"),
            ("SET(y = 0) SET(x = 1 % y)", (1, 22), "modulo by zero"),
            ("ASSERT(x == 1)", (1, 8), "variable x is not set"),
            ('SET(s = "a") SET(t = s + 1)', (1, 24), "'+' takes numbers"),
            ('SET(s = "a") ASSERT(s < 1)', (1, 23), "compares a string with a number"),
            ("SET(h = 0.5) SET(x = 3 % h)", (1, 24), "'%' takes integers"),
            ("SET(e = -1) SET(x = 2 ^ e)", (1, 23), "integer exponent"),
            ("SET(e = 0.5) SET(x = 2 ^ e)", (1, 24), "integer exponent"),
            ("SET(x = 2) REP(20) SET(x = x * x) END", (1, 30), "bound"),
            ("SET(n = -1) REP(n) END", (1, 13), "count -1 is negative"),
            ("SET(n = 1.5) REP(n) END", (1, 14), "integer count"),
            ("SET(n = 5) STRING(n)", (1, 19), "STRING takes a string"),
            ("SET(n = 5) ASSERT(STRLEN(n) == 1)", (1, 19), "STRLEN takes a string"),
            ("SET(a[1] = 1, b[2] = 1) ASSERT(UNIQUE(a, b))", (1, 32), "different indices"),
            ("SET(a = 1) SET(a[1] = 2)", (1, 16), "a is not an array"),
            ("SET(a[1] = 1) SET(a = 2)", (1, 19), "a is an array"),
            ("SET(a[1] = 1) ASSERT(a[2] == 1)", (1, 22), "a[2] is not set"),
            ("SET(a[1] = 1) ASSERT(a == 1)", (1, 22), "a is an array"),
            ("INT(1, 9, n) SET(x = 10 / (n - 5))", (1, 25), "division by zero"),
        ]:
            with self.subTest(script=script):
                fault = self.fault(script, b"5")
                self.assertEqual((fault.line, fault.column), place, str(fault))
                self.assertIn(words, fault.message)
                self.assertIn("(at input line 1, column", fault.message)


class Floats(Case):

    def test_default_form(self):
        self.cases("FLOAT(-1, 1, x) NEWLINE",
                   accepted=[b"0\n", b"0.5\n", b"-0.5\n", b"1\n", b"-1.000\n", b"1e-3\n", b"1.0E0\n", b"5e-1\n",
                             b"-5.5e-1\n", b"1e+0\n", b"0.0e0\n", b"1e-06\n"],
                   refused=[b"1.0001\n", b"-1.5\n", b"00.5\n", b".5\n", b"1.\n", b"-0\n", b"-0.0\n", b"-0e5\n",
                            b"+0.5\n", b"15e-2\n", b"0.5e0\n", b"1,5\n", b"1e\n", b"2e0\n", b"nan\n", b"inf\n"])

    def test_options(self):
        for option, data, accepted in [
            ("FIXED", b"1.5", True), ("FIXED", b"15", True), ("FIXED", b"1.5e1", False),
            ("SCIENTIFIC", b"1.5e1", True), ("SCIENTIFIC", b"1.5E+01", True), ("SCIENTIFIC", b"0.0e0", True),
            ("SCIENTIFIC", b"1.5", False), ("SCIENTIFIC", b"15", False), ("SCIENTIFIC", b"15e0", False),
            ("SCIENTIFIC", b"0.5e1", False),
        ]:
            with self.subTest(option=option, data=data):
                self.assertEqual(check(f"FLOAT(-100, 100, x, {option})", data).accepted, accepted)
                self.assertEqual(check(f"FLOAT(-100, 100, {option})", data).accepted, accepted)

    def test_exact_bounds(self):
        # A double rounds 0.10000000000000000001 to 0.1; the value read is exact.
        self.cases("FLOAT(0, 0.1)", accepted=[b"0.1", b"0.09999999999999999999"],
                   refused=[b"0.10000000000000000001"])
        self.cases("FLOAT(-1, 1)", accepted=[b"1.0000000000000000000", b"-0.9999999999999999999"],
                   refused=[b"1.0000000000000000001", b"-1.0000000000000000001"])
        self.cases("FLOAT(-10^30, 10^30)", accepted=[b"1e30", b"-1e+30", b"999999999999999999999999999999.999"],
                   refused=[b"1.000000000000000000001e30", b"1000000000000000000000000000000.001"])

    def test_a_float_is_a_float(self):
        # Integer division would give 2 / 4 * 4 == 0.
        self.assertTrue(check("FLOAT(0, 10, x) ASSERT(x / 4 * 4 == x && x * 4 == 8)", b"2").accepted)
        self.assertTrue(check("FLOAT(0, 1, x) ASSERT(x * 8 == 1)", b"0.125").accepted)
        self.assertTrue(check("FLOAT(-1, 1, x) ASSERT(x * 2 == -1)", b"-5e-1").accepted)

    def test_decimals(self):
        self.cases("FLOATP(0, 100, 1, 2, x) NEWLINE",
                   accepted=[b"1.5\n", b"1.25\n", b"100.0\n", b"0.00\n"],
                   refused=[b"1\n", b"1.250\n", b"100.01\n", b"1.255e1\n"])
        self.cases("FLOATP(0, 10^6, 2, 2, x, SCIENTIFIC)",
                   accepted=[b"1.25e+05", b"1.00e6"], refused=[b"1.2e5", b"125000.00", b"1.25"])
        self.cases("FLOATP(-1, 1, 0, 0, x)", accepted=[b"0", b"-1", b"1e0"], refused=[b"0.0", b"1.0e0"])
        self.assertIn("(1 decimal, not 2 to 3)", check("FLOATP(0, 10, 2, 3)", b"1.5").message)

    def test_huge_exponents_are_refused_not_computed(self):
        self.assertFalse(check("FLOAT(0, 1)", b"1e999999999999").accepted)
        self.assertFalse(check("FLOAT(0, 1)", b"1e-999999999").accepted)
        self.assertTrue(check("FLOAT(0, 1)", b"0e999999999999").accepted)


class Strings(Case):

    def test_string(self):
        self.cases('STRING("Case #") INT(1, 9) STRING(": ok") NEWLINE',
                   accepted=[b"Case #3: ok\n"],
                   refused=[b"case #3: ok\n", b"Case #3 : ok\n", b"Case #3: ok", b"Case #3: o"])
        for literal, data in [(r'"a\tb\\\"\n"', b'a\tb\\"\n'), (r'"\101\60"', b"A0"), ('""', b""),
                              ('"#x"', b"#x"), ('"é"', "é".encode()), (r'"\d\."', b"\\d\\."),
                              (r'"\r\n"', b"\r\n"), (r'"\377"', b"\xff")]:
            with self.subTest(literal=literal):
                self.assertTrue(check(f"STRING({literal})", data).accepted)
        self.assertEqual(check('STRING("abc")', b"abd").message,
                         "input line 1, column 1: expected STRING(\"abc\"), found 'abd' (script line 1)")

    def test_regex(self):
        self.cases('REGEX("[a-z]+", s) NEWLINE ASSERT(STRLEN(s) <= 5)',
                   accepted=[b"abc\n", b"abcde\n"], refused=[b"abcdef\n", b"ABC\n", b"\n", b"ab1\n"])
        for script, data in [
            ('REGEX("[[:digit:]]+x")', b"12x"),
            ('REGEX("[[:upper:][:space:]]+")', b"AB C"),
            ('REGEX("a.*") NEWLINE STRING("b")', b"axx\nb"),     # '.' stops at a newline
            ('REGEX("\\d+\\.\\d+")', b"3.14"),                    # the regex keeps its escapes
            (r'REGEX("\d+\.\d+")', b"3.14"),
            ('STRING("x") REGEX("^y")', b"xy"),                   # anchored where reading is
            ('REGEX("[0-9]*") STRING("a")', b"a"),                # may match nothing
            ('REGEX("[^,]*", s) STRING(",") ASSERT(s == "a b")', b"a b,"),
            ('SET(p = "[ab]+") REGEX(p, s) ASSERT(s == "abba")', b"abba"),
        ]:
            with self.subTest(script=script):
                result = check(script, data)
                self.assertTrue(result.accepted, result.message)

    def test_match_and_iseof(self):
        self.cases('IF(MATCH("-")) STRING("-") END INT(0, 9) ASSERT(ISEOF)', accepted=[b"-5", b"5"],
                   refused=[b"--5", b"+5"])
        self.assertTrue(check('ASSERT(!MATCH("abc") && !MATCH(""))', b"").accepted)
        self.assertTrue(check('SET(c = "xy") ASSERT(MATCH(c)) STRING("y")', b"y").accepted)


class Loops(Case):

    def test_nested_rep_with_separators(self):
        self.cases("""
            INT(1, 5, r) SPACE INT(1, 5, c) NEWLINE
            REPI(i, r, NEWLINE)
              REPI(j, c, SPACE)
                INT(0, 9, m[i, j])
              END
            END
            NEWLINE
            ASSERT(m[0, 0] == m[r - 1, c - 1])
        """, accepted=[b"2 3\n1 2 3\n4 5 1\n", b"1 1\n7\n"],
                   refused=[b"2 3\n1 2 3 \n4 5 1\n", b"2 3\n1 2 3\n4 5 1", b"2 3\n1  2 3\n4 5 1\n",
                            b"2 3\n1 2 3\n4 5 6\n", b"2 3\n1 2 3\n\n4 5 1\n", b"3 3\n1 2 3\n4 5 1\n"])

    def test_rep_counts(self):
        self.cases("INT(0, 3, n) NEWLINE REP(n, SPACE) INT(1, 9) END NEWLINE",
                   accepted=[b"0\n\n", b"1\n5\n", b"3\n1 2 3\n"],
                   refused=[b"3\n1 2\n", b"3\n1 2 3 4\n", b"0\n5\n", b"2\n1 2 \n"])
        self.cases('REP(2, STRING(", ")) STRING("a") END', accepted=[b"a, a"], refused=[b"a,a", b"a, a, a"])
        self.assertTrue(check("REPI(i, 4) SET(a[i] = i * i) END ASSERT(a[3] == 9 && i == 3)", b"").accepted)

    def test_while(self):
        self.cases('WHILEI(i, !MATCH("\\n"), SPACE) INT(1, 100, a[i]) END NEWLINE ASSERT(i >= 1 && i <= 4)',
                   accepted=[b"5\n", b"1 2 3 4\n"], refused=[b"\n", b"1 2 3 4 5\n", b"1 2 \n", b"1 2"])
        self.cases("WHILE(!ISEOF) INT(0, 9) NEWLINE END", accepted=[b"", b"1\n2\n"], refused=[b"1\n2", b"1\n\n"])
        self.cases('SET(n = 0) WHILE(n < 3, SPACE) INT(0, 9) SET(n = n + 1) END',
                   accepted=[b"1 2 3"], refused=[b"1 2", b"1 2 3 4"])

    def test_if_else(self):
        self.cases("""
            INT(0, 2, t) SPACE
            IF(t == 0) INT(0, 9)
            ELSE
              IF(t == 1) STRING("x") ELSE STRING("y") END
            END
            NEWLINE
            IF(ISEOF) END
        """, accepted=[b"0 5\n", b"1 x\n", b"2 y\n"], refused=[b"0 x\n", b"1 5\n", b"2 x\n"])

    def test_loops_that_read_nothing_are_bounded(self):
        # The fault names the loop whose iteration passed the bound.
        for script, data, place in [("WHILE(0 == 0) END", b"", (1, 1)), ("REPI(i, 10^18) END", b"", (1, 1)),
                                    ("REP(40)\n  REP(40) END\nEND", b"", (2, 3)),
                                    ('WHILE(!ISEOF) STRING("") END', b"x", (1, 1)),
                                    ('WHILE(!ISEOF, STRING("")) IF(MATCH("y")) STRING("y") END END', b"yx", (1, 1))]:
            with self.subTest(script=script):
                with self.assertRaises(ScriptError) as caught:
                    check(script, data, idle_limit=1000)
                self.assertIn("more than 1000 loop iterations read no input", caught.exception.message)
                self.assertEqual((caught.exception.line, caught.exception.column), place)
        # Iterations that read input do not count, nor do idle ones within the bound.
        self.assertTrue(check('WHILE(!ISEOF) STRING("x") END', b"x" * 5000, idle_limit=1000).accepted)
        self.assertTrue(check("REPI(i, 999) SET(a[i] = i) END", b"", idle_limit=1000).accepted)


class Arrays(Case):

    def test_unique_and_inarray(self):
        self.cases("""
            INT(1, 10, n) NEWLINE
            REPI(i, n, SPACE) INT(1, 100, x[i]) END NEWLINE
            REPI(i, n, SPACE) INT(1, 100, y[i]) END NEWLINE
            ASSERT(UNIQUE(x, y))
            INT(1, 100, q) NEWLINE
            ASSERT(INARRAY(q, x) && !INARRAY(q + 100, x))
        """, accepted=[b"3\n1 1 2\n1 2 2\n2\n", b"1\n5\n5\n5\n"],
                   refused=[b"3\n1 1 2\n1 1 2\n1\n", b"3\n1 1 2\n1 2 2\n3\n"])
        self.cases("INT(1, 3, n) NEWLINE REPI(i, n, SPACE) INT(1, 100, x[i]) END ASSERT(UNIQUE(x))",
                   accepted=[b"3\n1 2 3", b"1\n1"], refused=[b"3\n1 2 1", b"2\n7 7"])

    def test_inarray_follows_every_assignment(self):
        self.assertTrue(check("""
            SET(a[0] = 1, a[1] = 1)
            ASSERT(INARRAY(1, a))
            SET(a[0] = 2)
            ASSERT(INARRAY(1, a) && INARRAY(2, a))
            SET(a[1] = 3)
            ASSERT(!INARRAY(1, a) && INARRAY(2, a) && INARRAY(3, a))
            REPI(i, 3) SET(b[i] = i) END
            ASSERT(INARRAY(2, b) && !INARRAY(3, b))
            UNSET(b)
            ASSERT(!INARRAY(2, b))
        """, b"").accepted)
        self.assertTrue(check('SET(a[0] = 1.0, s["k"] = "v") ASSERT(INARRAY(1, a) && INARRAY("v", s))', b"").accepted)

    def test_indices(self):
        self.assertTrue(check("""
            SET(e[1, 2] = 3, e[2, 1] = 4, e[1] = 5)
            ASSERT(e[1, 2] == 3 && e[2, 1] == 4 && e[1] == 5 && e[1.0, 2] == 3 && UNIQUE(e))
        """, b"").accepted)
        self.assertFalse(check("SET(a[1] = 7, a[2] = 7) ASSERT(UNIQUE(a))", b"").accepted)
        self.assertTrue(check("SET(a[1] = 1, b[1] = 1, a[2] = 1, b[2] = 2) ASSERT(UNIQUE(a, b))", b"").accepted)


class Malformed(unittest.TestCase):

    def test_place_of_the_fault(self):
        for script, place, words in [
            ("INT(1, 10", (1, 10), "expected ')'"),
            ("INT(1 10)", (1, 7), "expected ','"),
            ("NEWLINE\n  FOO", (2, 3), "expected a command, found 'FOO'"),
            ("int(1, 2)", (1, 1), "capitals (INT)"),
            ("REP(3)\n  SPACE\n", (2, 8), "missing END of the REP at line 1, column 1"),
            ("SPACE END", (1, 7), "END without"),
            ("IF(ISEOF) ELSE ELSE END", (1, 16), "second ELSE"),
            ("REP(2) ELSE END", (1, 8), "only IF"),
            ("ASSERT(1 + 2)", (1, 8), "expected a test"),
            ("ASSERT(ISEOF + 1 == 2)", (1, 8), "expected an expression, found a test"),
            ("SET(x = 1 < 2)", (1, 9), "expected an expression, found a test"),
            ("WHILE(1) END", (1, 7), "expected a test"),
            ("ASSERT(1 < 2 < 3)", (1, 14), "do not chain"),
            ('STRING("abc)', (1, 8), "closing"),
            ('REGEX("[a-")', (1, 7), "regular expression"),
            ("ASSERT(1 & 1)", (1, 10), "&&"),
            ("SET(x == 1)", (1, 7), "expected '='"),
            ("INT(1, 2, Foo)", (1, 11), "no variable name"),
            ("INT(1, 2, n_max)", (1, 11), "no variable name"),
            ("INT(1, 007)", (1, 8), "leading zero"),
            ("SET(x = 1 / 0)", (1, 11), "division by zero"),
            ("SET(x = 2 ^ 10000000)", (1, 11), "bound"),
            ("REP(1, REP(2) END) END", (1, 8), "separator"),
            ("# comment\nNEWLINE @", (2, 9), "unexpected character"),
            ("FLOAT(0, 1, x, EXACT)", (1, 16), "SCIENTIFIC or FIXED"),
            ("UNIQUE(a)", (1, 1), "function"),
            ("ASSERT(UNIQUE(a[1]))", (1, 16), "whole arrays"),
            ("ASSERT(INARRAY(1))", (1, 17), "expected ','"),
            ("FLOATP(0, 1, -1, 2)", (1, 14), "decimals"),
            ('INT("a", 2)', (1, 5), "numbers"),
            ('MATCH("a")', (1, 1), "function"),
            ("ASSERT(MATCH(1))", (1, 14), "MATCH takes a string"),
            ("SET(x = )", (1, 9), "expected an expression"),
            ("REPI(3, 2) END", (1, 6), "counter"),
            ("INT(1, 2, x) Int", (1, 14), "capitals"),
            ("NEWLINE\n\tINT(1, \"x\")\n", (2, 9), "numbers"),
        ]:
            with self.subTest(script=script):
                with self.assertRaises(ScriptError) as caught:
                    parse(script)
                fault = caught.exception
                self.assertEqual((fault.line, fault.column), place, str(fault))
                self.assertIn(words, fault.message)
                self.assertEqual(str(fault), f"{place[0]}:{place[1]}: {fault.message}")

    def test_nesting_is_bounded(self):
        deep = [
            "SET(x = " + "(" * 500 + "1" + ")" * 500 + ")",
            "SET(x = " + "-" * 500 + "1)",
            "SET(x = 1) SET(y = " + " + ".join(["x"] * 500) + ")",
            "SET(x = " + " ^ ".join(["1"] * 500) + ")",
            "IF(ISEOF) " * 500 + "END " * 500,
        ]
        for script in deep:
            with self.subTest(script=script[:30]):
                with self.assertRaises(ScriptError) as caught:
                    parse(script)
                self.assertIn("nested more than", caught.exception.message)
        # Within the bounds a script reads and runs.
        self.assertTrue(check("SET(x = " + "(" * 30 + "1" + ")" * 30 + ") " + "IF(ISEOF) " * 40 + "END " * 40,
                              b"").accepted)

    def test_free_layout_and_comments(self):
        script = """
            # a count, then the values
            INT ( 1 ,
                  3 , n )   # the count
            NEWLINE
            REP(n,SPACE)INT(1,9)END NEWLINE # STRING("#") here is a comment
            STRING("#")
        """
        self.assertTrue(check(script, b"2\n1 2\n#").accepted)
        self.assertTrue(check("\ufeffNEWLINE\r\nNEWLINE\r\n", b"\n\n").accepted)


class CommandLine(unittest.TestCase):

    def run_script(self, script, data, *args, script_name="v.ctd"):
        with tempfile.TemporaryDirectory() as folder:
            path = os.path.join(folder, script_name)
            if script is not None:
                with open(path, "w") as f:
                    f.write(script)
            input_path = os.path.join(folder, "1.in")
            with open(input_path, "wb") as f:
                f.write(data)
            env = dict(os.environ, PYTHONPATH=TOOLS)
            with open(input_path, "rb") as stdin:
                run = subprocess.run([sys.executable, "-m", "pkgverify.formats.icpc.checktestdata", path, *args],
                                     stdin=stdin, capture_output=True, env=env, cwd=folder)
            return run.returncode, run.stderr.decode().replace(path, "SCRIPT")

    def test_exit_codes(self):
        script = "INT(1, 10, n) NEWLINE\nREP(n, SPACE) INT(1, 9) END\nNEWLINE\n"
        self.assertEqual(self.run_script(script, b"2\n1 2\n"), (42, ""))
        code, stderr = self.run_script(script, b"2\n1 abc\n")
        self.assertEqual((code, stderr.strip()),
                         (43, "input line 2, column 3: expected INT(1, 9), found 'abc' (script line 2)"))
        # The input validator flags are handed over after the script, and read by no script.
        self.assertEqual(self.run_script(script, b"2\n1 2\n", "small", "--max", "5")[0], 42)
        self.assertEqual(self.run_script(script, b"2\n1 2", "small")[0], 43)

    def test_a_broken_script_is_no_refused_input(self):
        for script, data, words in [
            ("INT(1, 10\n", b"5", "SCRIPT:1:10: expected ')'"),
            ("INT(1, 10, n) ASSERT(m == n)", b"5", "SCRIPT:1:22: variable m is not set"),
            ("WHILE(0 == 0) END", b"", "SCRIPT:1:1: more than 10000000 loop iterations read no input"),
        ]:
            with self.subTest(script=script):
                code, stderr = self.run_script(script, data)
                self.assertEqual(code, 1)
                self.assertIn(words, stderr)
        code, stderr = self.run_script(None, b"")
        self.assertEqual(code, 1)
        self.assertIn("cannot read the script", stderr)
        run = subprocess.run([sys.executable, "-m", "pkgverify.formats.icpc.checktestdata"], stdin=subprocess.DEVNULL,
                             capture_output=True, env=dict(os.environ, PYTHONPATH=TOOLS))
        self.assertEqual(run.returncode, 1)
        self.assertIn(b"usage", run.stderr)


if __name__ == "__main__":
    unittest.main()
