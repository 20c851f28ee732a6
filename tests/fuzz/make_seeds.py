#!/usr/bin/env python3
"""Writes the seed inputs of the fuzz targets into tests/fuzz/seeds/<target>/.

Each seed is a realistic run: a checker reading a contestant's answer, a
validator reading a well-formed test (CR LF line ends), a generator command
line, a pattern with strings to match. The layouts are described at the top of
tests/clients/fuzz_<target>.cpp; the operation numbers below are theirs.
"""
import os
import shutil

HERE = os.path.dirname(os.path.abspath(__file__))
SEEDS = os.path.join(HERE, "seeds")

# Checker operations (fuzz_checker.cpp, runOperation).
READ_INT, READ_INT_RANGE, READ_LONG, READ_LONG_RANGE, READ_UNSIGNED, READ_UNSIGNED_RANGE = 0, 1, 2, 3, 4, 5
READ_DOUBLE, READ_REAL_RANGE, READ_STRICT, READ_WORD, READ_TOKEN_PATTERN, READ_WORD_TO = 6, 7, 8, 9, 10, 11
READ_LINE, READ_STRING_PATTERN, INTS, LONGS, UNSIGNEDS, REALS, TOKENS, LINES = 12, 13, 14, 15, 16, 17, 18, 19
EOLN, SEEK_EOLN, EOF, SEEK_EOF, READ_EOLN, READ_EOF, CHARS, READ_CHAR, UNREAD = 20, 21, 22, 23, 24, 25, 26, 27, 28
SKIP, PART, VERDICT = 29, 30, 31


def checker(set_up, more, script, content):
    return bytes([set_up, more, len(script)]) + bytes(script) + content


def checker_seeds():
    seeds = {
        # A sum checker: one integer answer.
        "sum": checker(0, 0, [READ_LONG], b"6\n"),
        "sum-range": checker(0, 0, [READ_INT_RANGE, 0, 1], b"-7\n"),
        # Problem A: a position or -1, checked against a range.
        "position": checker(0, 0, [READ_INT_RANGE, 2, 1, READ_EOLN, READ_EOF], b"3\n"),
        # Problem B: a length, then that many values.
        "supersequence": checker(0, 0, [READ_INT, INTS, 4, 2, 0, 1, 0, SEEK_EOF],
                                 b"5\n2 3 10 6 4\n"),
        "longs": checker(0, 0, [LONGS, 3, 0, 0, 0], b"-9223372036854775808 0 9223372036854775807\n"),
        "unsigned": checker(0, 0, [READ_UNSIGNED, UNSIGNEDS, 2, 0, 0, 1, 0], b"18446744073709551615 0 7\n"),
        "doubles": checker(0, 0, [READ_DOUBLE, READ_REAL_RANGE, 1, 1, READ_DOUBLE], b"0.333333333 1e-9\n-2.5E+3\n"),
        "strict-doubles": checker(0, 0, [READ_STRICT, 0, 1, 0, READ_STRICT, 1, 2, 0], b"1.50 -0.25\n"),
        "strict-array": checker(0, 0, [REALS, 2, 0, 2, 0, 1], b"0.5 1.25\n"),
        "tokens": checker(0, 0, [READ_WORD, READ_TOKEN_PATTERN, 1, 1, READ_WORD_TO, 3, 0], b"abc 123 xab\n"),
        "token-array": checker(0, 0, [TOKENS, 3, 0, 0, 1, 0], b"abc def\tghi\n"),
        "lines": checker(0, 0, [READ_LINE, READ_STRING_PATTERN, 12, 0, LINES, 1, 0, 0, 0],
                         b"hello world\r\nsecond\rline\nthird\n"),
        "line-ends": checker(0, 0, [READ_INT, EOLN, READ_INT, SEEK_EOLN, READ_INT, EOF, SEEK_EOF],
                             b"1\r\n2  \t\n3\n"),
        "characters": checker(0, 0, [CHARS, 0, CHARS, 1, CHARS, 2, READ_CHAR, 1, UNREAD, 2, 1, SKIP, 0, READ_WORD],
                              b"ab cd\n"),
        "part": checker(0, 0, [READ_WORD, PART, 0], b"12345\n"),
        "verdict-wa": checker(0, 0, [READ_INT, VERDICT, 0], b"7\n"),
        "verdict-points": checker(0, 0, [READ_INT, VERDICT, 3], b"7\n"),
        "extra-output": checker(0, 0, [READ_INT], b"6 7\n"),
        # The same reads on the input and the answer, and in an interactor.
        "input-stream": checker(1, 0, [READ_INT, INTS, 2, 0, 0], b"3\n1 -2 3\n"),
        "answer-stream": checker(2, 0, [READ_LONG, SEEK_EOF], b"6\n"),
        "interactor": checker(4, 0, [READ_INT, READ_INT, VERDICT, 1], b"3 4\n"),
        "interactor-lines": checker(4, 0, [READ_LINE, READ_LINE], b"first\r\nsecond\n"),
        # A token across the block boundary of a large file, and on standard input.
        "boundary": checker(8, 0x30, [READ_LONG, READ_WORD], b"1234567890123 abcdefgh\n"),
        "boundary-stdin": checker(8 | 4, 0x10, [READ_DOUBLE], b"3.14159265358979\n"),
        # Result files: plain, XML, and a path that cannot be written.
        "result-plain": checker(0x10, 0, [READ_INT, VERDICT, 0], b"7\n"),
        "result-xml": checker(0x20, 0, [READ_INT, VERDICT, 4], b"7\n"),
        "result-unwritable": checker(0x30, 0x04, [READ_INT], b"6\n"),
        "small-limits": checker(0x40 | 0x80, 0, [READ_WORD], b"averylongtoken\n"),
    }
    return seeds


# Validator operations (fuzz_validator.cpp, runOperation).
V_INT, V_LONG, V_UNSIGNED, V_DOUBLE, V_STRICT, V_TOKEN, V_LINE, V_INTS, V_LONGS = 0, 1, 2, 3, 4, 5, 6, 7, 8
V_STRICTS, V_TOKENS, V_LINES, V_SPACE, V_EOLN, V_EOF, V_CHAR, V_IS_EOLN = 9, 10, 11, 12, 13, 14, 15, 16
V_SEEK_EOLN, V_IS_EOF, V_ADD_FEATURE, V_FEATURE, V_TESTSET, V_WORD = 17, 18, 19, 20, 21, 22


def validator(set_up, script, content):
    return bytes([set_up, len(script)]) + bytes(script) + content


def validator_seeds():
    # Problem A: "n m k", "m values", "n values", each line ending CR LF.
    problem_a = (
        [V_INT, 0, 0, V_SPACE, V_INT, 0, 1, V_SPACE, V_INT, 0, 2, V_EOLN]
        + [V_INTS, 1, 0, 1, V_EOLN]
        + [V_INTS, 5, 0, 0, V_EOLN]
    )
    return {
        "problem-a": validator(1, problem_a, b"7 2 2\r\n3 3\r\n2 2 1 5 4 8 7\r\n"),
        "problem-a-options": validator(3, problem_a, b"7 2 2\r\n3 3\r\n2 2 1 5 4 8 7\r\n"),
        "sum": validator(1, [V_INT, 0, 0, V_EOLN, V_INTS, 2, 1, 0, V_EOLN], b"3\r\n1 -2 3\r\n"),
        "longs": validator(0, [V_LONG, 1, 1, V_SPACE, V_UNSIGNED, 0, 0, V_EOLN], b"-9223372036854775808 5\r\n"),
        "doubles": validator(1, [V_DOUBLE, 0, 0, V_SPACE, V_STRICT, 1, 1, 0, V_EOLN], b"0.5 -12.25\r\n"),
        "strict-array": validator(1, [V_STRICTS, 1, 1, 1, 0, V_EOLN], b"0.5 1.25\r\n"),
        "words": validator(1, [V_TOKEN, 0, 0, V_SPACE, V_TOKEN, 6, 4, V_EOLN, V_LINE, 4, 1],
                           b"abc yes\r\nany line at all\r\n"),
        "word-array": validator(0, [V_TOKENS, 2, 0, 0, V_EOLN, V_LINES, 1, 5, 2], b"ab cd ef\r\nx\r\ny\r\n"),
        "features": validator(1, [V_ADD_FEATURE, 0, V_ADD_FEATURE, 1, V_INT, 0, 0, V_FEATURE, 0, V_EOLN],
                              b"5\r\n"),
        "testset": validator(2, [V_TESTSET, 1, V_TESTSET, 0, V_WORD, V_IS_EOLN, V_IS_EOF], b"x\r\n"),
        "characters": validator(0, [V_CHAR, 2, V_CHAR, 0, V_SEEK_EOLN, V_EOF], b"a \r\n"),
        "log-unwritable": validator(1 | 16, [V_INT, 0, 0, V_EOLN], b"100000\r\n"),
        "no-readeof": validator(128, [V_INT, 0, 0], b"5"),
        "bad-eoln": validator(0, [V_INT, 0, 0, V_EOLN], b"5\n"),
    }


OPT_INT, OPT_LONG, OPT_UNSIGNED, OPT_DOUBLE, OPT_BOOL, OPT_STRING, HAS_OPT = 0, 1, 2, 3, 4, 5, 6
AT_INT, AT_LONG, AT_UNSIGNED, AT_DOUBLE, AT_BOOL, AT_STRING = 7, 8, 9, 10, 11, 12
OPT_ULL, OPT_SHORT, AT_LONG_DOUBLE, EXPONENTIAL, INTEGRAL, FLOAT, RANDOM = 13, 14, 15, 16, 17, 18, 19
N, M, X, FLAG = 0, 1, 2, 3


def options(script, args):
    return bytes([len(script)]) + bytes(script) + b"\0".join(args)


def options_seeds():
    return {
        "gen-a": options([OPT_INT, N, HAS_OPT, 6, OPT_INT, 128 + 2], [b"-n", b"100000", b"-b", b"3"]),
        "gen-a-exponent": options([OPT_INT, N, OPT_INT, 128 + 2, OPT_INT, 128 + 4, RANDOM],
                                  [b"-n", b"1e6", b"-mw", b"10", b"-qw", b"-2"]),
        "forms": options([OPT_STRING, 128, OPT_STRING, 129, OPT_STRING, 131, OPT_LONG, N],
                         [b"-n=5", b"--m", b"7", b"--x=a=b", b"-n10", b"5"]),
        "flags": options([OPT_BOOL, FLAG, OPT_BOOL, 128 + 1, HAS_OPT, 4, AT_BOOL, 3],
                         [b"-flag", b"-v", b"1", b"-q", b"false"]),
        "numbers": options([OPT_DOUBLE, 128, OPT_UNSIGNED, 130, OPT_ULL, 132, OPT_SHORT, 134],
                           [b"-d", b"2.5e-1", b"-u", b"4294967295", b"-w", b"18446744073709551615", b"-s", b"-32768"]),
        "by-index": options([AT_INT, 1, AT_LONG, 2, AT_UNSIGNED, 3, AT_DOUBLE, 4, AT_STRING, 0, AT_LONG_DOUBLE, 4],
                            [b"5", b"-9223372036854775808", b"007", b"1.5", b"x"]),
        "conversions": options([EXPONENTIAL, 1, INTEGRAL, 2, 1, FLOAT, 3],
                               [b"-1.25e+1", b"+7e+1", b"-.5"]),
        "overflow": options([OPT_INT, N], [b"-n", b"2147483648"]),
        "bad-notation": options([OPT_INT, N], [b"-n", b"1e2e3"]),
        "out-of-range": options([AT_STRING, 250], [b"-n", b"1"]),
    }


def pattern(set_up, position, text, strings):
    return bytes([set_up, position]) + text + b"\0" + b"\0".join(strings)


def pattern_seeds():
    return {
        "identifier": pattern(3, 0, b"[a-z]{1,10}", [b"abc", b"", b"abcdefghijkl"]),
        "number": pattern(2 | 8, 1, b"0|[1-9][0-9]{0,8}", [b"0", b"123456789", b"01", b"x12"]),
        "group": pattern(2, 0, b"x(ab|cd)", [b"xab", b"xcd", b"xa"]),
        "negated": pattern(1, 0, b"[^a]", [b"b", b"a", b"\xff"]),
        "spaces": pattern(1, 0, b"a\\ b c", [b"a bc", b"abc"]),
        "greedy": pattern(0, 0, b"[a-z]{1,3}[a-z]", [b"abcd", b"ab"]),
        "star": pattern(0, 0, b"a*a|[0-9]+", [b"aa", b"123"]),
        "classes": pattern(4, 0, b"[-a][a-][a-cb]{2}[\\]\\-\\^\\\\]", [b"-a-b]", b"aab\\"]),
        "bounds": pattern(2, 0, b"a{0}b{2}c{3x}d{-1}", [b"bbccc"]),
        "nested": pattern(2, 0, b"((((a|b))))", [b"a", b"b", b"ab"]),
        "illegal": pattern(0, 0, b"(ab)c", [b"abc"]),
    }


def write(target, seeds):
    folder = os.path.join(SEEDS, target)
    shutil.rmtree(folder, ignore_errors=True)
    os.makedirs(folder)
    for name, data in seeds.items():
        with open(os.path.join(folder, name), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    write("checker", checker_seeds())
    write("validator", validator_seeds())
    write("options", options_seeds())
    write("pattern", pattern_seeds())
