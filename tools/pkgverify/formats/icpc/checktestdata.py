"""Checktestdata, the input-validation language that ICPC problem packages may
use for their input validators (input_validators/*.ctd): a reader of the
language and a checker that runs a script on an input.

    program = parse(script)          # ScriptError("line:column: ...") if malformed
    result = program.check(data)     # Result(accepted, message, ...)

Run as a program, a script validates standard input as an input validator does:

    python3 -m pkgverify.formats.icpc.checktestdata SCRIPT [ARG...] < input

exits 42 when the input is accepted, 43 when it is refused (the reason on
standard error) and 1 when the script is broken (malformed, or a fault such
as an unset variable while it runs), so a broken script is never taken for a
refused input. A script cannot read arguments: those after SCRIPT (the input
validator flags) are accepted and ignored.

The language as read here:
- Commands: SPACE, NEWLINE, EOF, INT(min, max [, var]),
  FLOAT(min, max [, var [, SCIENTIFIC|FIXED]]),
  FLOATP(min, max, mindecimals, maxdecimals [, var [, SCIENTIFIC|FIXED]]),
  STRING(str), REGEX(str [, var]), ASSERT(test), SET(var = expr, ...),
  UNSET(name, ...), REP(count [, sep]) ... END, REPI(i, count [, sep]) ... END,
  WHILE(test [, sep]) ... END, WHILEI(i, test [, sep]) ... END,
  IF(test) ... [ELSE ...] END. A separator is one command run between two
  iterations. The end of the script checks the end of the input, as EOF does.
- Keywords are upper case; variables are [a-z][a-z0-9]*, scalars or arrays
  indexed by one or more values (a[i], e[i, j]). '#' comments to the end of
  the line; whitespace in the script is free outside strings.
- Values are integers of arbitrary precision, floats and strings. Floats are
  exact rationals: a decimal from the input or the script is its exact value,
  and + - * / on floats are exact. Integer / integer truncates toward zero and
  % takes integers, its result of the dividend's sign; ^ takes an integer
  exponent >= 0 and binds tighter than unary minus (-2^2 is -4), right to left.
  A float with an integer or a float is a float.
- Tests are separate from expressions: comparisons < > <= >= == != of two
  numbers or two strings, ! && || (short-circuit), MATCH(str) (the next input
  character is one of str's), ISEOF, UNIQUE(a [, b ...]), INARRAY(value, a).
  STRLEN(str) is an integer expression, the length in bytes.
- Strings take the escapes \\n \\t \\r \\b \\f \\v \\a \\\\ \\" \\' and octal
  \\ooo; any other backslash stays as written, so a regular expression keeps
  its own escapes (REGEX("\\d+")).
- Input is read byte by byte and strictly: SPACE and NEWLINE match one ' ' and
  one '\\n' (a '\\r' is never whitespace); an integer is 0 or -?[1-9][0-9]*, so
  leading zeros, a '+' and -0 are refused; a float is -?D(.D+)?([eE][+-]?D+)?
  with no leading zero before the point, no negative zero, and in scientific
  notation one digit before the point, not 0 unless the number is 0.
  FIXED refuses an exponent, SCIENTIFIC requires one, the default takes both.
- REGEX is Python's re on bytes, anchored at the current position, greedy
  (the first alternative that matches, not the longest); '.' does not match a
  newline; POSIX classes such as [[:digit:]] are translated. A regular
  expression that backtracks without end is the one cost no bound covers.

Bounds, so that no script and input run away:
- Loop iterations that read no input (the separator's reading counts):
  MAX_IDLE_ITERATIONS over a whole check, nested loops' together; past it
  the check ends with a ScriptError. An iteration that reads input is bounded
  by the input's size.
- Numbers: MAX_NUMBER_BITS bits for an integer and for a float's numerator and
  denominator; a larger result is a ScriptError, a larger number in the input
  is refused.
- Nesting: MAX_BLOCK_DEPTH blocks within blocks, MAX_EXPRESSION_DEPTH levels
  of an expression.
Reading costs time in proportion to the input; INARRAY keeps a count of each
array's values once it is asked, so it costs no scan. UNIQUE looks at the
whole arrays at each call."""

from __future__ import annotations

import bisect
import operator
import re
import sys
import warnings
from dataclasses import dataclass
from fractions import Fraction
from typing import Any, Callable, NoReturn, Optional, Union

Number = Union[int, Fraction]
Value = Union[int, Fraction, bytes]

MAX_IDLE_ITERATIONS = 10_000_000    # loop iterations that read nothing, in one check
MAX_NUMBER_BITS = 1 << 18           # bits of an integer, of a float's numerator or denominator
MAX_EXPRESSION_DEPTH = 100          # levels of one expression
MAX_BLOCK_DEPTH = 50                # blocks within blocks

ACCEPTED = 42                       # exit codes of the command line, as input validators have
REFUSED = 43
BROKEN = 1

# Decimal digits that a number of MAX_NUMBER_BITS bits can have.
_MAX_DIGITS = MAX_NUMBER_BITS * 30103 // 100000 + 1
# int() converts at most this many digits at once (sys.get_int_max_str_digits).
_INT_CHUNK = 4000


class ScriptError(Exception):
    """A fault of the script: malformed (from parse), or found as it runs (an
    unset variable, a type mismatch, a division by zero, a number or loop past
    its bound), then with the input position too. line and column are the
    script's, from 1."""

    def __init__(self, message: str, line: int, column: int) -> None:
        super().__init__(f"{line}:{column}: {message}")
        self.message = message
        self.line = line
        self.column = column


@dataclass(frozen=True)
class Result:
    """The verdict on one input. When refused: the message and the place, the
    input's line and column (from 1, columns in bytes) and the script line of
    the command that refused it (0: the end of the script)."""
    accepted: bool
    message: str = ""
    input_line: int = 0
    input_column: int = 0
    script_line: int = 0


# ---------------------------------------------------------------------------
# Values


class _Fault(Exception):
    """A fault of evaluation, made a ScriptError where its place is known."""


def _fit(value: Number) -> Number:
    if isinstance(value, int):
        if value.bit_length() > MAX_NUMBER_BITS:
            raise _Fault(f"integer of {value.bit_length()} bits: past the bound of {MAX_NUMBER_BITS}")
    elif value.numerator.bit_length() > MAX_NUMBER_BITS or value.denominator.bit_length() > MAX_NUMBER_BITS:
        raise _Fault(f"float past the bound of {MAX_NUMBER_BITS} bits of numerator and denominator")
    return value


def _numbers(op: str, a: Value, b: Value) -> tuple[Number, Number]:
    if isinstance(a, bytes) or isinstance(b, bytes):
        raise _Fault(f"'{op}' takes numbers, not strings")
    return a, b


def _add(a: Value, b: Value) -> Value:
    x, y = _numbers("+", a, b)
    return _fit(x + y)


def _sub(a: Value, b: Value) -> Value:
    x, y = _numbers("-", a, b)
    return _fit(x - y)


def _mul(a: Value, b: Value) -> Value:
    x, y = _numbers("*", a, b)
    return _fit(x * y)


def _truncated_div(a: int, b: int) -> int:
    q = abs(a) // abs(b)
    return q if (a < 0) == (b < 0) else -q


def _div(a: Value, b: Value) -> Value:
    x, y = _numbers("/", a, b)
    if y == 0:
        raise _Fault("division by zero")
    if isinstance(x, int) and isinstance(y, int):
        return _truncated_div(x, y)
    return _fit(Fraction(x) / y)


def _mod(a: Value, b: Value) -> Value:
    x, y = _numbers("%", a, b)
    if not isinstance(x, int) or not isinstance(y, int):
        raise _Fault("'%' takes integers")
    if y == 0:
        raise _Fault("modulo by zero")
    return x - y * _truncated_div(x, y)


def _pow(a: Value, b: Value) -> Value:
    x, y = _numbers("^", a, b)
    if not isinstance(y, int) or y < 0:
        raise _Fault(f"'^' takes an integer exponent >= 0, not {_show(y)}")
    parts = (x,) if isinstance(x, int) else (x.numerator, x.denominator)
    for part in parts:
        if abs(part) > 1 and (abs(part).bit_length() - 1) * y >= MAX_NUMBER_BITS:
            raise _Fault(f"{_show(x)} ^ {y}: past the bound of {MAX_NUMBER_BITS} bits")
    return _fit(x ** y)


def _negate(a: Value) -> Value:
    if isinstance(a, bytes):
        raise _Fault("'-' takes a number, not a string")
    return -a


_ARITHMETIC: dict[str, Callable[[Value, Value], Value]] = {
    "+": _add, "-": _sub, "*": _mul, "/": _div, "%": _mod, "^": _pow}
_COMPARISONS: dict[str, Callable[[Any, Any], Any]] = {
    "<": operator.lt, ">": operator.gt, "<=": operator.le, ">=": operator.ge,
    "==": operator.eq, "!=": operator.ne}


def _compare(op: str, a: Value, b: Value) -> bool:
    if isinstance(a, bytes) != isinstance(b, bytes):
        raise _Fault(f"'{op}' compares a string with a number")
    return bool(_COMPARISONS[op](a, b))


def _int_from_digits(digits: bytes) -> int:
    """int(digits) for any length: int() refuses more than a few thousand digits."""
    if len(digits) <= _INT_CHUNK:
        return int(digits)
    low = len(digits) // 2
    return _int_from_digits(digits[:-low]) * 10 ** low + _int_from_digits(digits[-low:])


def _decimal(negative: bool, whole: bytes, fraction: bytes, exponent: int) -> Optional[Fraction]:
    """The exact value of a decimal, or None past the bound on numbers."""
    digits = (whole + fraction).lstrip(b"0")
    if not digits:
        return Fraction(0)
    scale = exponent - len(fraction)
    if len(digits) + max(scale, 0) > _MAX_DIGITS or -scale > _MAX_DIGITS:
        return None
    mantissa = _int_from_digits(digits)
    value = Fraction(mantissa * 10 ** scale) if scale >= 0 else Fraction(mantissa, 10 ** -scale)
    return -value if negative else value


def _show(value: Value) -> str:
    """A value as a message shows it."""
    if isinstance(value, bytes):
        return '"' + _escape(value) + '"'
    if isinstance(value, int):
        if value.bit_length() > 10000:
            return f"an integer of {value.bit_length()} bits"
        return str(value)
    if value.denominator == 1:
        return _show(value.numerator)
    if max(value.numerator.bit_length(), value.denominator.bit_length()) > 10000:
        return f"a float of {value.denominator.bit_length()} bits of denominator"
    d = value.denominator
    twos = fives = 0
    while d % 2 == 0:
        d //= 2
        twos += 1
    while d % 5 == 0:
        d //= 5
        fives += 1
    if d != 1:
        return f"{value.numerator}/{value.denominator}"
    places = max(twos, fives)
    scaled = abs(value.numerator) * 10 ** places // value.denominator
    text = str(scaled).rjust(places + 1, "0")
    sign = "-" if value < 0 else ""
    return f"{sign}{text[:-places]}.{text[-places:]}".rstrip("0")


def _escape(data: bytes) -> str:
    out = []
    for byte in data:
        if byte == 0x5C:
            out.append("\\\\")
        elif byte == 0x0A:
            out.append("\\n")
        elif byte == 0x0D:
            out.append("\\r")
        elif byte == 0x09:
            out.append("\\t")
        elif 0x20 <= byte < 0x7F:
            out.append(chr(byte))
        else:
            out.append(f"\\x{byte:02x}")
    return "".join(out)


# ---------------------------------------------------------------------------
# Running state


class _Array:
    """An array's elements by index tuple; the count of each value is kept from
    the first INARRAY on, so that INARRAY scans nothing."""
    __slots__ = ("items", "counts")

    def __init__(self) -> None:
        self.items: dict[tuple[Value, ...], Value] = {}
        self.counts: Optional[dict[Value, int]] = None

    def store(self, key: tuple[Value, ...], value: Value) -> None:
        counts = self.counts
        if counts is not None:
            old = self.items.get(key)
            if old is not None:
                left = counts[old] - 1
                if left:
                    counts[old] = left
                else:
                    del counts[old]
            counts[value] = counts.get(value, 0) + 1
        self.items[key] = value

    def contains(self, value: Value) -> bool:
        if self.counts is None:
            counts: dict[Value, int] = {}
            for v in self.items.values():
                counts[v] = counts.get(v, 0) + 1
            self.counts = counts
        return value in self.counts


class _State:
    __slots__ = ("data", "pos", "scalars", "arrays", "idle_left", "idle_limit")

    def __init__(self, data: bytes, idle_limit: int) -> None:
        self.data = data
        self.pos = 0
        self.scalars: dict[str, Value] = {}
        self.arrays: dict[str, _Array] = {}
        self.idle_left = idle_limit
        self.idle_limit = idle_limit

    def fault(self, site: tuple[int, int], message: str) -> ScriptError:
        line, column = _input_position(self.data, self.pos)
        return ScriptError(f"{message} (at input line {line}, column {column})", site[0], site[1])


class _Refusal(Exception):
    def __init__(self, pos: int, message: str, script_line: int) -> None:
        super().__init__(message)
        self.pos = pos
        self.message = message
        self.script_line = script_line


def _input_position(data: bytes, pos: int) -> tuple[int, int]:
    return data.count(b"\n", 0, pos) + 1, pos - (data.rfind(b"\n", 0, pos) + 1) + 1


_WHITESPACE_NAMES = {0x20: "space", 0x0A: "newline", 0x0D: "carriage return", 0x09: "tab"}
_WORD_END = re.compile(rb"[ \n\r\t]")


def _found(data: bytes, pos: int) -> str:
    """What the input has at pos, for 'found ...'."""
    if pos >= len(data):
        return "end of file"
    name = _WHITESPACE_NAMES.get(data[pos])
    if name is not None:
        return name
    end = _WORD_END.search(data, pos, pos + 21)
    stop = end.start() if end is not None else min(len(data), pos + 21)
    word = data[pos:min(stop, pos + 20)]
    more = "..." if stop > pos + 20 else ""
    return f"'{_escape(word)}{more}'"


_Eval = Callable[[_State], Value]
_NumberEval = Callable[[_State], Number]
_Test = Callable[[_State], bool]
_Command = Callable[[_State], None]
_Assign = Callable[[_State, Value], None]


# ---------------------------------------------------------------------------
# The script's tokens and expression tree


class _Token:
    __slots__ = ("kind", "text", "value", "start", "end")

    def __init__(self, kind: str, text: str, value: Optional[Value], start: int, end: int) -> None:
        self.kind = kind          # num, word, str, op, end
        self.text = text
        self.value = value
        self.start = start
        self.end = end


@dataclass(frozen=True)
class _Node:
    start: int                    # offset in the script of its first character
    depth: int


@dataclass(frozen=True)
class _Const(_Node):
    value: Value


@dataclass(frozen=True)
class _Var(_Node):
    name: str
    index: Optional[tuple[_Node, ...]]


@dataclass(frozen=True)
class _Unary(_Node):
    op: str                       # '-' or '!'
    at: int
    operand: _Node


@dataclass(frozen=True)
class _Binary(_Node):
    op: str
    at: int                       # offset of the operator
    left: _Node
    right: _Node


@dataclass(frozen=True)
class _Call(_Node):
    name: str
    args: tuple[_Node, ...]


_LOGIC = {"||": 1, "&&": 2}
_PRECEDENCE = {"||": 1, "&&": 2, "<": 4, ">": 4, "<=": 4, ">=": 4, "==": 4, "!=": 4,
               "+": 5, "-": 5, "*": 6, "/": 6, "%": 6, "^": 8}
_NOT_PRECEDENCE = 3
_NEGATE_PRECEDENCE = 7
_TEST_FUNCTIONS = ("MATCH", "ISEOF", "UNIQUE", "INARRAY")
_FUNCTIONS = _TEST_FUNCTIONS + ("STRLEN",)
_BLOCKS = ("REP", "REPI", "WHILE", "WHILEI", "IF")
_COMMANDS = ("SPACE", "NEWLINE", "EOF", "INT", "FLOAT", "FLOATP", "STRING", "REGEX", "ASSERT",
             "SET", "UNSET") + _BLOCKS
_OPTIONS = ("SCIENTIFIC", "FIXED")


def _is_test(node: _Node) -> bool:
    if isinstance(node, _Unary):
        return node.op == "!"
    if isinstance(node, _Binary):
        return node.op not in _ARITHMETIC
    if isinstance(node, _Call):
        return node.name in _TEST_FUNCTIONS
    return False


_BLANK = re.compile(r"(?:[ \t\r\n\f\v]+|#[^\n]*)+")
_NUMBER = re.compile(r"([0-9]+)(?:\.([0-9]+))?(?:[eE]([-+]?[0-9]+))?")
_WORD = re.compile(r"[A-Za-z_][A-Za-z0-9_]*")
_VARIABLE = re.compile(r"[a-z][a-z0-9]*")
_KEYWORD = re.compile(r"[A-Z]+")
_OPERATORS = ("&&", "||", "<=", ">=", "==", "!=", "(", ")", "[", "]", ",", "=", "+", "-", "*", "/",
              "%", "^", "<", ">", "!")
_ESCAPES = {"n": "\n", "t": "\t", "r": "\r", "b": "\b", "f": "\f", "v": "\v", "a": "\a",
            "\\": "\\", '"': '"', "'": "'"}

_POSIX_CLASSES = {
    b"alpha": b"A-Za-z", b"digit": b"0-9", b"alnum": b"0-9A-Za-z", b"upper": b"A-Z",
    b"lower": b"a-z", b"space": b" \\t\\n\\r\\f\\v", b"blank": b" \\t", b"xdigit": b"0-9A-Fa-f",
    b"punct": b"!-/:-@\\[-`{-~", b"cntrl": b"\\x00-\\x1f\\x7f", b"print": b" -~", b"graph": b"!-~"}
_POSIX_CLASS = re.compile(rb"\[:(" + b"|".join(_POSIX_CLASSES) + rb"):\]")


def _compile_regex(pattern: bytes) -> re.Pattern[bytes]:
    """The pattern as Python's re reads it (raises re.error)."""
    translated = _POSIX_CLASS.sub(lambda m: _POSIX_CLASSES[m.group(1)], pattern)
    with warnings.catch_warnings():
        warnings.simplefilter("ignore")
        return re.compile(translated)


class _Parser:

    def __init__(self, script: str) -> None:
        self.script = script
        self.line_starts = [0] + [m.end() for m in re.finditer("\n", script)]
        self.tokens = self.tokenize()
        self.i = 0
        self.blocks = 0
        self.nesting = 0

    # Places and errors
    def where(self, offset: int) -> tuple[int, int]:
        line = bisect.bisect_right(self.line_starts, offset)
        return line, offset - self.line_starts[line - 1] + 1

    def error(self, offset: int, message: str) -> ScriptError:
        return ScriptError(message, *self.where(offset))

    def at(self, offset: int) -> str:
        line, column = self.where(offset)
        return f"line {line}, column {column}"

    # Tokens
    def tokenize(self) -> list[_Token]:
        script = self.script
        tokens: list[_Token] = []
        pos = 1 if script.startswith("\ufeff") else 0     # an editor's byte order mark
        while True:
            m = _BLANK.match(script, pos)
            if m:
                pos = m.end()
            if pos >= len(script):
                # The end is named where the last token ends: where a missing ')' or END goes.
                last = tokens[-1].end if tokens else 0
                tokens.append(_Token("end", "", None, last, last))
                return tokens
            c = script[pos]
            if c.isdigit() and c.isascii():
                n = _NUMBER.match(script, pos)
                assert n is not None
                tokens.append(_Token("num", n.group(), self.number(n), pos, n.end()))
                pos = n.end()
            elif c.isascii() and (c.isalpha() or c == "_"):
                w = _WORD.match(script, pos)
                assert w is not None
                tokens.append(_Token("word", w.group(), None, pos, w.end()))
                pos = w.end()
            elif c == '"':
                end, value = self.string(pos)
                tokens.append(_Token("str", script[pos:end], value, pos, end))
                pos = end
            else:
                for op in _OPERATORS:
                    if script.startswith(op, pos):
                        tokens.append(_Token("op", op, None, pos, pos + len(op)))
                        pos += len(op)
                        break
                else:
                    if c in "&|":
                        raise self.error(pos, f"unexpected '{c}': the logical operators are && and ||")
                    raise self.error(pos, f"unexpected character {c!r}")

    def number(self, m: re.Match[str]) -> Value:
        whole, fraction, exponent = m.group(1), m.group(2), m.group(3)
        if len(whole) > 1 and whole[0] == "0":
            raise self.error(m.start(), f"number {m.group()} with a leading zero")
        if fraction is None and exponent is None:
            if len(whole) > _MAX_DIGITS:
                raise self.error(m.start(), f"integer past the bound of {MAX_NUMBER_BITS} bits")
            return _int_from_digits(whole.encode())
        value = None
        if exponent is None or len(exponent.lstrip("+-0")) <= 7:
            value = _decimal(False, whole.encode(), (fraction or "").encode(), int(exponent or 0))
        if value is None:
            raise self.error(m.start(), f"float {m.group()} past the bound of {MAX_NUMBER_BITS} bits")
        return value

    def string(self, start: int) -> tuple[int, bytes]:
        script = self.script
        out: list[str] = []
        pos = start + 1
        while True:
            if pos >= len(script):
                raise self.error(start, "string without its closing '\"'")
            c = script[pos]
            if c == '"':
                return pos + 1, "".join(out).encode("utf-8", "surrogateescape")
            if c != "\\" or pos + 1 >= len(script):
                out.append(c)
                pos += 1
                continue
            e = script[pos + 1]
            if e in _ESCAPES:
                out.append(_ESCAPES[e])
                pos += 2
            elif "0" <= e <= "7":
                end = pos + 1
                while end < min(pos + 4, len(script)) and "0" <= script[end] <= "7":
                    end += 1
                code = int(script[pos + 1:end], 8)
                if code > 0xFF:
                    raise self.error(pos, f"octal escape \\{script[pos + 1:end]} past \\377")
                out.append(chr(code) if code < 0x80 else chr(0xDC00 + code))
                pos = end
            else:
                out.append("\\")           # kept: a regular expression's own escape
                pos += 1

    def peek(self) -> _Token:
        return self.tokens[self.i]

    def next(self) -> _Token:
        token = self.tokens[self.i]
        if token.kind != "end":
            self.i += 1
        return token

    def describe(self, token: _Token) -> str:
        return "the end of the script" if token.kind == "end" else f"'{token.text}'"

    def is_op(self, text: str) -> bool:
        token = self.tokens[self.i]
        return token.kind == "op" and token.text == text

    def expect(self, text: str, after: str) -> _Token:
        token = self.next()
        if token.kind != "op" or token.text != text:
            raise self.error(token.start, f"expected '{text}' {after}, found {self.describe(token)}")
        return token

    def source(self, first: int, last: int) -> str:
        """The script's text of tokens first..last, each run of blanks one space."""
        parts = []
        for k in range(first, last + 1):
            token = self.tokens[k]
            if k > first and token.start > self.tokens[k - 1].end:
                parts.append(" ")
            parts.append(token.text)
        return "".join(parts)

    # Expressions
    def node_depth(self, offset: int, *children: _Node) -> int:
        depth = 1 + max((c.depth for c in children), default=0)
        if depth > MAX_EXPRESSION_DEPTH:
            raise self.error(offset, f"expression nested more than {MAX_EXPRESSION_DEPTH} deep")
        return depth

    def expression(self, least: int = 1) -> _Node:
        self.nesting += 1
        if self.nesting > MAX_EXPRESSION_DEPTH:
            raise self.error(self.peek().start, f"expression nested more than {MAX_EXPRESSION_DEPTH} deep")
        left = self.prefix()
        while True:
            token = self.peek()
            precedence = _PRECEDENCE.get(token.text) if token.kind == "op" else None
            if precedence is None or precedence < least:
                break
            self.next()
            op = token.text
            if precedence == 4 and isinstance(left, _Binary) and _PRECEDENCE[left.op] == 4:
                raise self.error(token.start, f"comparisons do not chain: join them with && ('{op}')")
            right = self.expression(precedence if op == "^" else precedence + 1)
            left = self.fold(_Binary(left.start, self.node_depth(token.start, left, right), op,
                                     token.start, left, right))
        self.nesting -= 1
        return left

    def fold(self, node: _Node) -> _Node:
        """Arithmetic on constants done once, while reading the script."""
        try:
            if isinstance(node, _Binary) and node.op in _ARITHMETIC:
                if isinstance(node.left, _Const) and isinstance(node.right, _Const):
                    value = _ARITHMETIC[node.op](node.left.value, node.right.value)
                    return _Const(node.start, 1, value)
            if isinstance(node, _Unary) and node.op == "-" and isinstance(node.operand, _Const):
                return _Const(node.start, 1, _negate(node.operand.value))
        except _Fault as fault:
            raise self.error(node.at if isinstance(node, (_Binary, _Unary)) else node.start, str(fault)) from None
        return node

    def prefix(self) -> _Node:
        token = self.peek()
        if token.kind == "op" and token.text in ("!", "-"):
            self.next()
            operand = self.expression(_NOT_PRECEDENCE if token.text == "!" else _NEGATE_PRECEDENCE)
            return self.fold(_Unary(token.start, self.node_depth(token.start, operand), token.text,
                                    token.start, operand))
        return self.primary()

    def primary(self) -> _Node:
        token = self.next()
        if token.kind in ("num", "str"):
            assert token.value is not None
            return _Const(token.start, 1, token.value)
        if token.kind == "op" and token.text == "(":
            inner = self.expression()
            self.expect(")", f"to close the '(' at {self.at(token.start)}")
            return inner
        if token.kind == "word":
            if token.text in _FUNCTIONS:
                return self.call(token)
            self.i -= 1
            return self.variable("an expression")
        raise self.error(token.start, f"expected an expression, found {self.describe(token)}")

    def call(self, token: _Token) -> _Node:
        name = token.text
        if name == "ISEOF":
            return _Call(token.start, 1, name, ())
        self.expect("(", f"after {name}")
        args: list[_Node] = []
        while True:
            if name in ("UNIQUE",) or (name == "INARRAY" and args):
                args.append(self.array_name(name))
            else:
                args.append(self.expression())
            if name in ("MATCH", "STRLEN") or (name == "INARRAY" and len(args) == 2):
                break
            if name == "INARRAY":
                self.expect(",", "between INARRAY's value and array")
                continue
            if not self.is_op(","):
                break
            self.next()
        self.expect(")", f"to close {name}(")
        return _Call(token.start, self.node_depth(token.start, *args), name, tuple(args))

    def array_name(self, function: str) -> _Var:
        token = self.next()
        if token.kind != "word" or not _VARIABLE.fullmatch(token.text):
            raise self.error(token.start, f"{function} takes array names, found {self.describe(token)}")
        if self.is_op("["):
            raise self.error(self.peek().start, f"{function} takes whole arrays: no index")
        return _Var(token.start, 1, token.text, None)

    def variable(self, wanted: str) -> _Var:
        token = self.next()
        if token.kind != "word":
            raise self.error(token.start, f"expected {wanted}, found {self.describe(token)}")
        self.check_name(token, wanted)
        if not self.is_op("["):
            return _Var(token.start, 1, token.text, None)
        self.next()
        index = [self.expression()]
        while self.is_op(","):
            self.next()
            index.append(self.expression())
        self.expect("]", f"to close the index of {token.text}")
        return _Var(token.start, self.node_depth(token.start, *index), token.text, tuple(index))

    def check_name(self, token: _Token, wanted: str) -> None:
        text = token.text
        if _VARIABLE.fullmatch(text):
            return
        if text.upper() in _COMMANDS + _FUNCTIONS + _OPTIONS + ("ELSE", "END") and text != text.upper():
            raise self.error(token.start, f"'{text}': keywords are written in capitals ({text.upper()})")
        if _KEYWORD.fullmatch(text):
            raise self.error(token.start, f"expected {wanted}, found '{text}'")
        raise self.error(token.start, f"'{text}' is no variable name: lower-case letters and digits, "
                                      "a letter first")

    # Compiling expressions into closures
    def site(self, node: _Node) -> tuple[int, int]:
        return self.where(node.at if isinstance(node, (_Binary, _Unary)) else node.start)

    def value(self, node: _Node) -> _Eval:
        if _is_test(node):
            raise self.error(node.start, "expected an expression, found a test")
        site = self.site(node)
        if isinstance(node, _Const):
            constant = node.value
            return lambda st: constant
        if isinstance(node, _Var):
            return self.read_variable(node)
        if isinstance(node, _Unary):
            operand = self.value(node.operand)

            def negate(st: _State) -> Value:
                try:
                    return _negate(operand(st))
                except _Fault as fault:
                    raise st.fault(site, str(fault)) from None
            return negate
        if isinstance(node, _Binary):
            fn = _ARITHMETIC[node.op]
            left, right = self.value(node.left), self.value(node.right)

            def arithmetic(st: _State) -> Value:
                try:
                    return fn(left(st), right(st))
                except _Fault as fault:
                    raise st.fault(site, str(fault)) from None
            return arithmetic
        assert isinstance(node, _Call) and node.name == "STRLEN"
        text = self.value(node.args[0])

        def strlen(st: _State) -> Value:
            v = text(st)
            if not isinstance(v, bytes):
                raise st.fault(site, f"STRLEN takes a string, not {_show(v)}")
            return len(v)
        return strlen

    def index(self, node: _Var) -> Callable[[_State], tuple[Value, ...]]:
        assert node.index is not None
        parts = [self.value(i) for i in node.index]
        if len(parts) == 1:
            only = parts[0]
            return lambda st: (only(st),)
        if len(parts) == 2:
            first, second = parts
            return lambda st: (first(st), second(st))
        return lambda st: tuple(p(st) for p in parts)

    def read_variable(self, node: _Var) -> _Eval:
        name, site = node.name, self.site(node)
        if node.index is None:
            def scalar(st: _State) -> Value:
                v = st.scalars.get(name)
                if v is None:
                    if name in st.arrays:
                        raise st.fault(site, f"{name} is an array: it takes an index")
                    raise st.fault(site, f"variable {name} is not set")
                return v
            return scalar
        key_of = self.index(node)

        def element(st: _State) -> Value:
            key = key_of(st)
            array = st.arrays.get(name)
            v = array.items.get(key) if array is not None else None
            if v is None:
                if name in st.scalars:
                    raise st.fault(site, f"{name} is not an array")
                raise st.fault(site, f"{name}[{', '.join(map(_show, key))}] is not set")
            return v
        return element

    def assignment(self, node: _Var) -> _Assign:
        name, site = node.name, self.site(node)
        if node.index is None:
            def scalar(st: _State, v: Value) -> None:
                if name in st.arrays:
                    raise st.fault(site, f"{name} is an array: it takes an index")
                st.scalars[name] = v
            return scalar
        key_of = self.index(node)

        def element(st: _State, v: Value) -> None:
            key = key_of(st)
            array = st.arrays.get(name)
            if array is None:
                if name in st.scalars:
                    raise st.fault(site, f"{name} is not an array")
                array = st.arrays[name] = _Array()
            if array.counts is None:
                array.items[key] = v
            else:
                array.store(key, v)
        return element

    def test(self, node: _Node) -> _Test:
        if not _is_test(node):
            raise self.error(node.start, "expected a test (a comparison, !, &&, ||, MATCH, ISEOF, UNIQUE "
                                         "or INARRAY), found an expression")
        site = self.site(node)
        if isinstance(node, _Unary):
            operand = self.test(node.operand)
            return lambda st: not operand(st)
        if isinstance(node, _Binary):
            if node.op in _LOGIC:
                left_test, right_test = self.test(node.left), self.test(node.right)
                if node.op == "&&":
                    return lambda st: left_test(st) and right_test(st)
                return lambda st: left_test(st) or right_test(st)
            op = node.op
            left, right = self.value(node.left), self.value(node.right)

            def comparison(st: _State) -> bool:
                try:
                    return _compare(op, left(st), right(st))
                except _Fault as fault:
                    raise st.fault(site, str(fault)) from None
            return comparison
        assert isinstance(node, _Call)
        if node.name == "ISEOF":
            return lambda st: st.pos >= len(st.data)
        if node.name == "MATCH":
            return self.match(node)
        if node.name == "INARRAY":
            return self.inarray(node)
        return self.unique(node)

    def match(self, node: _Call) -> _Test:
        site = self.site(node)
        arg = node.args[0]
        if isinstance(arg, _Const):
            if not isinstance(arg.value, bytes):
                raise self.error(arg.start, "MATCH takes a string")
            chars = frozenset(arg.value)
            return lambda st: st.pos < len(st.data) and st.data[st.pos] in chars
        text = self.value(arg)

        def match(st: _State) -> bool:
            v = text(st)
            if not isinstance(v, bytes):
                raise st.fault(site, f"MATCH takes a string, not {_show(v)}")
            return st.pos < len(st.data) and st.data[st.pos] in v
        return match

    def inarray(self, node: _Call) -> _Test:
        site = self.site(node)
        value = self.value(node.args[0])
        array_node = node.args[1]
        assert isinstance(array_node, _Var)
        name = array_node.name

        def inarray(st: _State) -> bool:
            v = value(st)
            array = st.arrays.get(name)
            if array is None:
                if name in st.scalars:
                    raise st.fault(site, f"INARRAY: {name} is not an array")
                return False
            return array.contains(v)
        return inarray

    def unique(self, node: _Call) -> _Test:
        site = self.site(node)
        names = []
        for arg in node.args:
            assert isinstance(arg, _Var)
            names.append(arg.name)
        shown = ", ".join(names)

        def unique(st: _State) -> bool:
            arrays = []
            for name in names:
                array = st.arrays.get(name)
                if array is None and name in st.scalars:
                    raise st.fault(site, f"UNIQUE: {name} is not an array")
                arrays.append(array.items if array is not None else {})
            first = arrays[0]
            if len(arrays) == 1:
                return len(set(first.values())) == len(first)
            for name, other in zip(names[1:], arrays[1:]):
                if other.keys() != first.keys():
                    raise st.fault(site, f"UNIQUE({shown}): {names[0]} and {name} have different indices")
            return len(set(tuple(a[k] for a in arrays) for k in first)) == len(first)
        return unique

    # Commands
    def program(self) -> tuple[_Command, ...]:
        commands, _ = self.block(None)
        return commands

    def block(self, opener: Optional[_Token]) -> tuple[tuple[_Command, ...], _Token]:
        """Commands up to the END or ELSE of the opener's block, or to the end of the script."""
        commands: list[_Command] = []
        while True:
            token = self.peek()
            if token.kind == "end":
                if opener is not None:
                    raise self.error(token.start, f"missing END of the {opener.text} at {self.at(opener.start)}")
                return tuple(commands), token
            if token.kind == "word" and token.text in ("END", "ELSE"):
                if opener is None:
                    raise self.error(token.start, f"{token.text} without an open REP, REPI, WHILE, WHILEI or IF")
                self.next()
                return tuple(commands), token
            commands.append(self.command())

    def command(self, separator: bool = False) -> _Command:
        first = self.i
        token = self.next()
        if token.kind != "word":
            raise self.error(token.start, f"expected a command, found {self.describe(token)}")
        keyword = token.text
        if keyword not in _COMMANDS:
            if keyword != keyword.upper() and keyword.upper() in _COMMANDS + ("ELSE", "END"):
                raise self.error(token.start, f"'{keyword}': commands are written in capitals "
                                              f"({keyword.upper()})")
            if keyword in _FUNCTIONS:
                raise self.error(token.start, f"{keyword} is a function: it goes inside a command, "
                                              "as in ASSERT(...)")
            raise self.error(token.start, f"expected a command, found '{keyword}'")
        if separator and keyword in _BLOCKS:
            raise self.error(token.start, f"a separator is one command (SPACE, NEWLINE, STRING(...)), "
                                          f"not a {keyword} block")
        line = self.where(token.start)[0]
        if keyword in ("SPACE", "NEWLINE", "EOF"):
            return _fixed(keyword, line)
        self.expect("(", f"after {keyword}")
        if keyword in ("INT", "FLOAT", "FLOATP"):
            return self.number_command(keyword, first, line)
        if keyword == "STRING":
            return self.string_command(first, line)
        if keyword == "REGEX":
            return self.regex_command(first, line)
        if keyword == "ASSERT":
            node = self.expression()
            self.expect(")", "to close ASSERT(")
            return _assert(self.test(node), _scalars_of(node), self.source(first, self.i - 1), line)
        if keyword == "SET":
            return self.set_command()
        if keyword == "UNSET":
            return self.unset_command()
        if keyword == "IF":
            return self.if_command(token)
        return self.loop(token)

    def number_command(self, keyword: str, first: int, line: int) -> _Command:
        count = 4 if keyword == "FLOATP" else 2
        bounds: list[_Node] = []
        for k in range(count):
            if k:
                self.expect(",", f"between the arguments of {keyword}")
            bounds.append(self.expression())
        target: Optional[_Assign] = None
        option = ""
        if self.is_op(","):
            self.next()
            token = self.peek()
            if keyword != "INT" and token.kind == "word" and token.text in _OPTIONS:
                option = self.next().text
            else:
                target = self.assignment(self.variable("a variable"))
                if keyword != "INT" and self.is_op(","):
                    self.next()
                    token = self.next()
                    if token.kind != "word" or token.text not in _OPTIONS:
                        raise self.error(token.start, f"expected SCIENTIFIC or FIXED, found {self.describe(token)}")
                    option = token.text
        self.expect(")", f"to close {keyword}(")
        desc = self.source(first, self.i - 1)
        low, high = (self.number_argument(keyword, b) for b in bounds[:2])
        if keyword == "INT":
            return _int(low, high, target, desc, line)
        decimals = (self.decimals_argument(bounds[2]), self.decimals_argument(bounds[3])) if count == 4 else None
        return _float(low, high, decimals, option, target, desc, line)

    def number_argument(self, keyword: str, node: _Node) -> _NumberEval:
        if isinstance(node, _Const):
            if isinstance(node.value, bytes):
                raise self.error(node.start, f"{keyword} takes numbers as its bounds")
            constant: Number = node.value
            return lambda st: constant
        value, site = self.value(node), self.site(node)

        def number(st: _State) -> Number:
            v = value(st)
            if isinstance(v, bytes):
                raise st.fault(site, f"{keyword} takes numbers as its bounds, not {_show(v)}")
            return v
        return number

    def decimals_argument(self, node: _Node) -> Callable[[_State], int]:
        if isinstance(node, _Const):
            if not isinstance(node.value, int) or node.value < 0:
                raise self.error(node.start, "FLOATP takes integers >= 0 as its counts of decimals")
            constant: int = node.value
            return lambda st: constant
        value, site = self.value(node), self.site(node)

        def count(st: _State) -> int:
            v = value(st)
            if not isinstance(v, int) or v < 0:
                raise st.fault(site, f"FLOATP takes integers >= 0 as its counts of decimals, not {_show(v)}")
            return v
        return count

    def string_command(self, first: int, line: int) -> _Command:
        node = self.expression()
        self.expect(")", "to close STRING(")
        desc = self.source(first, self.i - 1)
        if isinstance(node, _Const):
            if not isinstance(node.value, bytes):
                raise self.error(node.start, "STRING takes a string")
            return _string(node.value, None, desc, line, (0, 0))
        return _string(b"", self.value(node), desc, line, self.site(node))

    def regex_command(self, first: int, line: int) -> _Command:
        node = self.expression()
        target = None
        if self.is_op(","):
            self.next()
            target = self.assignment(self.variable("a variable"))
        self.expect(")", "to close REGEX(")
        desc = self.source(first, self.i - 1)
        if isinstance(node, _Const):
            if not isinstance(node.value, bytes):
                raise self.error(node.start, "REGEX takes a string")
            try:
                pattern = _compile_regex(node.value)
            except re.error as e:
                raise self.error(node.start, f"regular expression {_show(node.value)}: {e}") from None
            return _regex(pattern, None, target, desc, line, (0, 0))
        return _regex(None, self.value(node), target, desc, line, self.site(node))

    def set_command(self) -> _Command:
        steps: list[tuple[_Assign, _Eval]] = []
        while True:
            target = self.variable("a variable")
            self.expect("=", f"after {target.name} in SET")
            steps.append((self.assignment(target), self.value(self.expression())))
            if not self.is_op(","):
                break
            self.next()
        self.expect(")", "to close SET(")

        def run(st: _State) -> None:
            for assign, value in steps:
                assign(st, value(st))
        return run

    def unset_command(self) -> _Command:
        names = []
        while True:
            token = self.next()
            if token.kind != "word":
                raise self.error(token.start, f"expected a variable name, found {self.describe(token)}")
            self.check_name(token, "a variable name")
            names.append(token.text)
            if not self.is_op(","):
                break
            self.next()
        self.expect(")", "to close UNSET(")

        def run(st: _State) -> None:
            for name in names:
                st.scalars.pop(name, None)
                st.arrays.pop(name, None)
        return run

    def enter(self, opener: _Token) -> None:
        self.blocks += 1
        if self.blocks > MAX_BLOCK_DEPTH:
            raise self.error(opener.start, f"blocks nested more than {MAX_BLOCK_DEPTH} deep")

    def if_command(self, opener: _Token) -> _Command:
        test = self.test(self.expression())
        self.expect(")", "to close IF(")
        self.enter(opener)
        then, stop = self.block(opener)
        otherwise: tuple[_Command, ...] = ()
        if stop.text == "ELSE":
            otherwise, stop = self.block(opener)
            if stop.text == "ELSE":
                raise self.error(stop.start, f"a second ELSE for the IF at {self.at(opener.start)}")
        self.blocks -= 1

        def run(st: _State) -> None:
            for command in (then if test(st) else otherwise):
                command(st)
        return run

    def loop(self, opener: _Token) -> _Command:
        keyword = opener.text
        counter = None
        if keyword in ("REPI", "WHILEI"):
            token = self.next()
            if token.kind != "word":
                raise self.error(token.start, f"expected the counter's name, found {self.describe(token)}")
            self.check_name(token, "the counter's name")
            counter = token.text
            self.expect(",", f"after the counter of {keyword}")
        head = self.expression()
        separator = None
        if self.is_op(","):
            self.next()
            separator = self.command(separator=True)
        self.expect(")", f"to close {keyword}(")
        self.enter(opener)
        body, stop = self.block(opener)
        if stop.text == "ELSE":
            raise self.error(stop.start, f"ELSE in a {keyword} block: only IF has one")
        self.blocks -= 1
        site = self.where(opener.start)
        if keyword.startswith("REP"):
            return _repeat(keyword, self.value(head), counter, separator, body, site)
        return _while(self.test(head), counter, separator, body, site)


# ---------------------------------------------------------------------------
# Commands as closures


def _refuse(st: _State, message: str, line: int) -> NoReturn:
    raise _Refusal(st.pos, message, line)


def _fixed(keyword: str, line: int) -> _Command:
    if keyword == "EOF":
        def eof(st: _State) -> None:
            if st.pos != len(st.data):
                _refuse(st, f"expected EOF, found {_found(st.data, st.pos)}", line)
        return eof
    wanted = 0x20 if keyword == "SPACE" else 0x0A

    def char(st: _State) -> None:
        pos = st.pos
        data = st.data
        if pos < len(data) and data[pos] == wanted:
            st.pos = pos + 1
        else:
            _refuse(st, f"expected {keyword}, found {_found(data, pos)}", line)
    return char


_INT = re.compile(rb"-?[0-9]+")


def _int(low: _NumberEval, high: _NumberEval, target: Optional[_Assign], desc: str, line: int) -> _Command:
    def run(st: _State) -> None:
        data, pos = st.data, st.pos
        m = _INT.match(data, pos)
        if m is None:
            _refuse(st, f"expected {desc}, found {_found(data, pos)}", line)
        token = m.group()
        digits = token[1:] if token[0] == 0x2D else token
        if len(digits) > 1 and digits[0] == 0x30:
            _refuse(st, f"expected {desc}, found {_found(data, pos)} (a leading zero)", line)
        if digits is not token and digits == b"0":
            _refuse(st, f"expected {desc}, found '-0' (zero has no sign)", line)
        lo, hi = low(st), high(st)
        if len(digits) <= _INT_CHUNK:
            value = int(token)
        elif len(digits) <= _MAX_DIGITS:
            value = _int_from_digits(digits) * (-1 if digits is not token else 1)
        else:
            value = None
        if value is None or not lo <= value <= hi:
            _refuse(st, f"expected {desc}, found {_found(data, pos)} (out of range "
                        f"[{_show(lo)}, {_show(hi)}])", line)
        st.pos = m.end()
        if target is not None:
            target(st, value)
    return run


_FLOAT = re.compile(rb"(-?)([0-9]+)(?:\.([0-9]+))?(?:[eE]([-+]?[0-9]+))?")


def _float_form(whole: bytes, fraction: Optional[bytes], exponent: Optional[bytes], option: str) -> str:
    """Why the float's form is refused, or ''."""
    if len(whole) > 1 and whole[0] == 0x30:
        return "a leading zero"
    if exponent is None:
        return "not in scientific notation" if option == "SCIENTIFIC" else ""
    if option == "FIXED":
        return "an exponent, in fixed notation"
    if len(whole) != 1:
        return "scientific notation takes one digit before the point"
    if whole == b"0" and fraction is not None and fraction.strip(b"0"):
        return "scientific notation takes a digit other than 0 before the point"
    return ""


_POWERS_OF_TEN = [10 ** k for k in range(20)]


def _read_decimal(sign: bytes, whole: bytes, fraction: Optional[bytes],
                  exponent: Optional[bytes]) -> Optional[Fraction]:
    """The value of a float of the input; None past the bound on numbers."""
    if exponent is not None and len(exponent.lstrip(b"+-0")) > 7:
        return None if (whole + (fraction or b"")).strip(b"0") else Fraction(0)
    return _decimal(bool(sign), whole, fraction or b"", int(exponent or b"0"))


_IntEval = Callable[[_State], int]


def _float(low: _NumberEval, high: _NumberEval, decimals: Optional[tuple[_IntEval, _IntEval]], option: str,
           target: Optional[_Assign], desc: str, line: int) -> _Command:
    def run(st: _State) -> None:
        data, pos = st.data, st.pos
        m = _FLOAT.match(data, pos)
        if m is None:
            _refuse(st, f"expected {desc}, found {_found(data, pos)}", line)
        sign, whole, fraction, exponent = m.groups()
        if exponent is not None or option == "SCIENTIFIC" or (len(whole) > 1 and whole[0] == 0x30):
            why = _float_form(whole, fraction, exponent, option)
            if why:
                _refuse(st, f"expected {desc}, found {_found(data, pos)} ({why})", line)
        if decimals is not None:
            places = len(fraction) if fraction is not None else 0
            fewest, most = decimals[0](st), decimals[1](st)
            if not fewest <= places <= most:
                _refuse(st, f"expected {desc}, found {_found(data, pos)} ({places} decimal"
                            f"{'' if places == 1 else 's'}, not {fewest} to {most})", line)
        lo, hi = low(st), high(st)
        value: Optional[Fraction] = None
        if exponent is None and len(whole) < 20 and (fraction is None or len(fraction) < 20):
            # The common form, checked on integers: a Fraction only to be kept.
            mantissa = int(sign + whole + fraction) if fraction is not None else int(sign + whole)
            if sign and not mantissa:
                _refuse(st, f"expected {desc}, found {_found(data, pos)} (zero has no sign)", line)
            scale = _POWERS_OF_TEN[len(fraction)] if fraction is not None else 1
            if type(lo) is int and type(hi) is int:
                inside = lo * scale <= mantissa <= hi * scale
            else:
                value = Fraction(mantissa, scale)
                inside = lo <= value <= hi
            if inside and target is not None and value is None:
                value = Fraction(mantissa, scale)
        else:
            value = _read_decimal(sign, whole, fraction, exponent)
            if value is None:
                _refuse(st, f"expected {desc}, found {_found(data, pos)} (past the bound of "
                            f"{MAX_NUMBER_BITS} bits)", line)
            if sign and not value:
                _refuse(st, f"expected {desc}, found {_found(data, pos)} (zero has no sign)", line)
            inside = lo <= value <= hi
        if not inside:
            _refuse(st, f"expected {desc}, found {_found(data, pos)} (out of range [{_show(lo)}, "
                        f"{_show(hi)}])", line)
        st.pos = m.end()
        if target is not None:
            assert value is not None
            target(st, value)
    return run


def _string(constant: bytes, text: Optional[_Eval], desc: str, line: int, site: tuple[int, int]) -> _Command:
    def run(st: _State) -> None:
        wanted = constant
        if text is not None:
            v = text(st)
            if not isinstance(v, bytes):
                raise st.fault(site, f"STRING takes a string, not {_show(v)}")
            wanted = v
        data, pos = st.data, st.pos
        if data.startswith(wanted, pos):
            st.pos = pos + len(wanted)
            return
        if pos >= len(data):
            found = "end of file"
        else:
            there = data[pos:pos + max(1, min(len(wanted), 20))]
            found = f"'{_escape(there)}'"
        _refuse(st, f"expected {desc}, found {found}", line)
    return run


def _regex(pattern: Optional[re.Pattern[bytes]], text: Optional[_Eval], target: Optional[_Assign],
           desc: str, line: int, site: tuple[int, int]) -> _Command:
    cache: dict[bytes, re.Pattern[bytes]] = {}

    def run(st: _State) -> None:
        rx = pattern
        if rx is None:
            assert text is not None
            v = text(st)
            if not isinstance(v, bytes):
                raise st.fault(site, f"REGEX takes a string, not {_show(v)}")
            rx = cache.get(v)
            if rx is None:
                try:
                    rx = cache[v] = _compile_regex(v)
                except re.error as e:
                    raise st.fault(site, f"regular expression {_show(v)}: {e}") from None
        m = rx.match(memoryview(st.data)[st.pos:])
        if m is None:
            _refuse(st, f"expected {desc}, found {_found(st.data, st.pos)}", line)
        st.pos += m.end()
        if target is not None:
            target(st, m.group())
    return run


def _scalars_of(node: _Node) -> tuple[str, ...]:
    """The scalar variables a test reads, in order, that a failed ASSERT shows."""
    names: list[str] = []

    def walk(n: _Node) -> None:
        if isinstance(n, _Var):
            if n.index is None:
                if n.name not in names:
                    names.append(n.name)
            else:
                for i in n.index:
                    walk(i)
        elif isinstance(n, _Unary):
            walk(n.operand)
        elif isinstance(n, _Binary):
            walk(n.left)
            walk(n.right)
        elif isinstance(n, _Call) and n.name not in ("UNIQUE",):
            for a in n.args[:1] if n.name == "INARRAY" else n.args:
                walk(a)
    walk(node)
    return tuple(names[:8])


def _assert(test: _Test, shown: tuple[str, ...], desc: str, line: int) -> _Command:
    def run(st: _State) -> None:
        if not test(st):
            values = [f"{name} = {_show(st.scalars[name])[:40]}" for name in shown if name in st.scalars]
            _refuse(st, f"{desc} failed" + (f" with {', '.join(values)}" if values else ""), line)
    return run


def _idle(st: _State, site: tuple[int, int]) -> ScriptError:
    return st.fault(site, f"more than {st.idle_limit} loop iterations read no input: a loop that never ends?")


def _repeat(keyword: str, count: _Eval, counter: Optional[str], separator: Optional[_Command],
            body: tuple[_Command, ...], site: tuple[int, int]) -> _Command:
    def run(st: _State) -> None:
        n = count(st)
        if not isinstance(n, int):
            raise st.fault(site, f"{keyword} takes an integer count, not {_show(n)}")
        if n < 0:
            raise st.fault(site, f"{keyword} count {n} is negative")
        if counter is not None and counter in st.arrays:
            raise st.fault(site, f"{counter} is an array: it cannot count {keyword}'s iterations")
        scalars = st.scalars
        for k in range(n):
            start = st.pos
            if counter is not None:
                scalars[counter] = k
            if k and separator is not None:
                separator(st)
            for command in body:
                command(st)
            if st.pos == start:
                st.idle_left -= 1
                if st.idle_left < 0:
                    raise _idle(st, site)
    return run


def _while(test: _Test, counter: Optional[str], separator: Optional[_Command],
           body: tuple[_Command, ...], site: tuple[int, int]) -> _Command:
    def run(st: _State) -> None:
        if counter is not None and counter in st.arrays:
            raise st.fault(site, f"{counter} is an array: it cannot count WHILEI's iterations")
        scalars = st.scalars
        k = 0
        while True:
            if counter is not None:
                scalars[counter] = k
            if not test(st):
                return
            start = st.pos
            if k and separator is not None:
                separator(st)
            for command in body:
                command(st)
            k += 1
            if st.pos == start:
                st.idle_left -= 1
                if st.idle_left < 0:
                    raise _idle(st, site)
    return run


# ---------------------------------------------------------------------------
# The interface


class Program:
    """A parsed script, ready to check inputs (one at a time; nothing is kept
    from one check to the next)."""

    def __init__(self, commands: tuple[_Command, ...]) -> None:
        self._commands = commands

    def check(self, data: bytes, *, idle_limit: int = MAX_IDLE_ITERATIONS) -> Result:
        """Runs the script on data. Refused input: Result(accepted=False, ...).
        A fault of the script as it runs raises ScriptError. idle_limit bounds
        the loop iterations that read no input."""
        st = _State(bytes(data), idle_limit)
        try:
            for command in self._commands:
                command(st)
            if st.pos != len(st.data):
                _refuse(st, f"expected end of file, found {_found(st.data, st.pos)}", 0)
        except _Refusal as refusal:
            line, column = _input_position(st.data, refusal.pos)
            where = f"script line {refusal.script_line}" if refusal.script_line else "end of script"
            return Result(False, f"input line {line}, column {column}: {refusal.message} ({where})",
                          line, column, refusal.script_line)
        except RecursionError:
            raise ScriptError("too deeply nested to run", 1, 1) from None
        return Result(True)


def parse(script: str) -> Program:
    """Reads a script; raises ScriptError naming the line and column of its first fault."""
    parser = _Parser(script)
    try:
        return Program(parser.program())
    except RecursionError:
        raise parser.error(parser.peek().start, "too deeply nested to read") from None


def main(argv: Optional[list[str]] = None) -> int:
    """The command line: SCRIPT [ARG...] < input; 42 accepted, 43 refused, 1 broken script."""
    args = sys.argv[1:] if argv is None else argv
    if not args:
        print("usage: checktestdata SCRIPT [ARG...] < input", file=sys.stderr)
        return BROKEN
    path = args[0]
    try:
        with open(path, "rb") as f:
            script = f.read().decode("utf-8", "surrogateescape")
    except OSError as e:
        print(f"{path}: cannot read the script: {e.strerror}", file=sys.stderr)
        return BROKEN
    try:
        program = parse(script)
        result = program.check(sys.stdin.buffer.read())
    except ScriptError as e:
        print(f"{path}:{e}", file=sys.stderr)
        return BROKEN
    if result.accepted:
        return ACCEPTED
    print(result.message, file=sys.stderr)
    return REFUSED


if __name__ == "__main__":
    sys.exit(main())
