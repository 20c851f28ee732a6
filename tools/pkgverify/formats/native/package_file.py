"""The package file of one problem (problem_x/package.txt), read into the
model of a problem. A package file is read whole before anything is built:
every error is collected with its file and line, so that one run names them
all."""

from __future__ import annotations

import difflib
import math
import os
import re
import shlex
from typing import Optional

from ...errors import PackageError, error_text
from ...model.problem import (RANGE, ROLES, SHORT_NAME, CheckerTest, Group, GroupExpectation, Package, PlanLine,
                              Solution, short_name_of)
from ...system import outside

# The standard checkers of builtin:NAME and the programs behind them.
BUILTIN_CHECKERS = {"tokens": "builtin_tokens", "integers": "builtin_integers", "reals": "builtin_reals",
                    "lines": "builtin_lines", "yes-no": "builtin_yes_no"}
GROUP_RULES = ("all", "min")
# The verdicts a checker test may expect (points takes a number after it).
CHECKER_TEST_VERDICTS = ("OK", "WA", "PE", "points")

# The first word of each package-file line.
KEYS = ("name", "validator", "checker", "interactor", "time-limit", "memory-limit", "solution", "test", "stress",
        "group", "points-scale", "invalid", "short-name", "statement", "license", "rights-owner", "checker-test")
# Keys that may appear once in a package file.
UNIQUE_KEYS = ("name", "validator", "checker", "interactor", "time-limit", "memory-limit", "stress", "points-scale",
               "short-name", "statement", "license", "rights-owner")

# Sane bounds of the package file's numbers.
TIME_LIMIT = (0.01, 60.0)        # seconds
MEMORY_LIMIT = (1, 65536)        # MiB
MAX_POINTS = 1e6                 # points of a group, points-scale
MAX_RANGE = 10000                # values of one {lo..hi} range
MAX_FILE_BYTES = 1 << 20         # a package file is text of at most this size

# The licenses a problem can be published under, as exports declare them.
LICENSES = ("unknown", "public domain", "cc0", "cc by", "cc by-sa", "educational", "permission")

class _LineError(Exception):
    """What is wrong with one line of a package file."""


# What a range looks like once the well-formed ones are taken out: a brace and two dots.
_RANGE_LIKE = re.compile(r"\{[^{}\s]*\.\.[^{}\s]*\}?|[^{}\s]*\.\.[^{}\s]*\}")


def range_error(text: str) -> str:
    """'' when every {lo..hi} of text is well formed and not empty; else what is wrong."""
    for lo, hi in RANGE.findall(text):
        if int(lo) > int(hi):
            return f"the range {{{lo}..{hi}}} is empty"
    left = _RANGE_LIKE.search(RANGE.sub(" ", text))
    if left:
        return f"'{left.group()}' is not a range: write {{lo..hi}} with integers lo <= hi"
    return ""


def expand_ranges(text: str) -> list[str]:
    """'gen_b {1..3}' gives the three texts 'gen_b 1', 'gen_b 2', 'gen_b 3'.
    At most one range per plan line."""
    problem = range_error(text)
    if problem:
        raise ValueError(problem)
    found = RANGE.findall(text)
    if not found:
        return [text]
    if len(found) > 1:
        raise ValueError("at most one {lo..hi} range per test line")
    lo, hi = int(found[0][0]), int(found[0][1])
    if hi - lo >= MAX_RANGE:
        raise ValueError(f"the range {{{lo}..{hi}}} has more than {MAX_RANGE} values")
    return [RANGE.sub(str(v), text, count=1) for v in range(lo, hi + 1)]


def _plain(value: float) -> str:
    return f"{value:.15g}"


# A number as a setter writes it: digits, a point, an exponent; never nan, inf or 1_000.
_DECIMAL = re.compile(r"(?:\d+(?:\.\d*)?|\.\d+)(?:[eE][+-]?\d+)?")


def _number(text: str, what: str, lo: float, hi: float, integer: bool = False, unit: str = "") -> float:
    """A finite number within lo..hi written in decimal (an integer when asked),
    or a _LineError that states what is wanted."""
    pattern = r"\d+" if integer else _DECIMAL.pattern
    value = float(text) if re.fullmatch(pattern, text) else math.nan
    if not (math.isfinite(value) and lo <= value <= hi):
        kind = "an integer" if integer else "a number"
        raise _LineError(f"{what} must be {kind} from {_plain(lo)} to {_plain(hi)}{unit}, found '{text}'")
    return value


def _read_text(path: str, errors: list[str]) -> Optional[str]:
    """The file's text, or None with one error when it is not a readable UTF-8
    text file of sane size."""
    try:
        if not os.path.isfile(path):
            errors.append(f"{path}: not a package file (no such file, or not a regular file)")
            return None
        with open(path, "rb") as f:
            data = f.read(MAX_FILE_BYTES + 1)
    except OSError as e:
        errors.append(f"cannot read package file {path}: {e.strerror}")
        return None
    if len(data) > MAX_FILE_BYTES:
        errors.append(f"{path}: over {MAX_FILE_BYTES >> 20} MiB: not a package file")
        return None
    nul = data.find(b"\0")
    if nul >= 0:
        line = data.count(b"\n", 0, nul) + 1
        errors.append(f"{path}:{line}: a NUL byte: a package file is UTF-8 text")
        return None
    try:
        return data.decode("utf-8")
    except UnicodeDecodeError as e:
        line = data.count(b"\n", 0, e.start) + 1
        errors.append(f"{path}:{line}: byte 0x{data[e.start]:02x} is not UTF-8 text: a package file is UTF-8 text")
        return None


def _suggestion(word: str, choices: list[str] | tuple[str, ...]) -> str:
    close = difflib.get_close_matches(word, choices, n=1, cutoff=0.6)
    return f" (did you mean '{close[0]}'?)" if close else ""


def parse(path: str) -> tuple[Package, list[str]]:
    """The package as far as it could be read, and every error found, each
    'file:line: what is wrong' (or 'file: ...' for the file as a whole)."""
    path = os.path.abspath(path)
    folder = os.path.dirname(path)
    pkg = Package(path=path, ident=os.path.basename(folder))
    errors: list[str] = []
    text = _read_text(path, errors)
    if text is None:
        return pkg, errors
    failed = set()     # keys of the lines that could not be read
    for number, raw in enumerate(text.split("\n"), 1):
        line = raw.split("#", 1)[0].strip()
        if not line:
            continue
        # Words are separated by blanks: spaces and tabs alike.
        key, rest = (line.split(None, 1) + [""])[:2]
        try:
            _read_line(pkg, key, rest.strip(), number, folder)
        except _LineError as e:
            errors.append(f"{path}:{number}: {e}")
            failed.add(key)
    errors += _whole_file_errors(pkg, failed)
    return pkg, sorted(errors, key=_line_of)


def _line_of(error: str) -> int:
    """The line number of 'file:line: ...' (errors of the whole file last)."""
    match = re.match(r"[^:]*:(\d+): ", error)
    return int(match.group(1)) if match else 1 << 30


def load(path: str) -> Package:
    """The package; a PackageError names every error of its file."""
    pkg, errors = parse(path)
    if errors:
        raise PackageError(error_text(errors))
    return pkg


def _read_line(pkg: Package, key: str, rest: str, number: int, folder: str) -> None:
    if key not in KEYS:
        raise _LineError(f"unknown key '{key}'" + (_suggestion(key, KEYS) or f" (known keys: {', '.join(KEYS)})"))
    if key in UNIQUE_KEYS:
        if key in pkg.lines:
            raise _LineError(f"a second '{key}' line (the first is line {pkg.lines[key]})")
        pkg.lines[key] = number
    if not rest:
        raise _LineError(f"'{key}' needs a value")
    if key == "name":
        pkg.name = rest
    elif key in ("validator", "interactor"):
        if len(rest.split()) != 1:
            raise _LineError(f"expected '{key} <program>'")
        setattr(pkg, key, _program_name(rest))
    elif key == "checker":
        pkg.checker, pkg.checker_args = _checker(rest)
    elif key == "time-limit":
        pkg.time_limit = _number(rest, "time-limit", *TIME_LIMIT, unit=" seconds")
    elif key == "memory-limit":
        pkg.memory_limit = int(_number(rest, "memory-limit", *MEMORY_LIMIT, integer=True, unit=" MiB"))
    elif key == "points-scale":
        pkg.points_scale = _number(rest, "points-scale", 1e-6, MAX_POINTS)
    elif key == "group":
        pkg.groups.append(_group(rest, number, pkg.groups))
    elif key == "solution":
        pkg.solutions.append(_solution(rest, number, pkg.solutions))
    elif key == "checker-test":
        pkg.checker_tests.append(_checker_test(rest, number, folder))
    elif key in ("test", "invalid"):
        try:
            texts = expand_ranges(rest)
        except ValueError as e:
            raise _LineError(str(e)) from None
        # A line belongs to the group above it (tests and invalid inputs alike).
        group = pkg.groups[-1].name if pkg.groups else ""
        lines = [_plan_line(number, t, folder, group) for t in texts]
        (pkg.plan if key == "test" else pkg.invalid).extend(lines)
    elif key == "short-name":
        if not SHORT_NAME.fullmatch(rest):
            raise _LineError(f"a short name is lower-case letters and digits ([a-z0-9]+), found '{rest}'")
        pkg.short_name, pkg.short_name_line = rest, number
    elif key == "statement":
        pkg.statement, pkg.statement_line = _inside(folder, rest), number
        _inside_folder(folder, rest)   # nor by a symbolic link
    elif key == "license":
        if rest not in LICENSES:
            raise _LineError(f"unknown license '{rest}'" + (_suggestion(rest, LICENSES)
                                                             or f" (known: {', '.join(LICENSES)})"))
        pkg.license = rest
    elif key == "rights-owner":
        pkg.rights_owner = rest
    elif key == "stress":
        problem = range_error(rest)
        if problem:
            raise _LineError(problem)
        _split(rest)
        pkg.stress, pkg.stress_line = rest, number


def _split(text: str) -> list[str]:
    try:
        return shlex.split(text)
    except ValueError as e:
        raise _LineError(f"{e} in '{text}'") from None


def _checker(text: str) -> tuple[str, list[str]]:
    """'chk_a' names a program; 'builtin:reals 1e-6' a standard checker and its bound."""
    words = text.split()
    if not words[0].startswith("builtin:"):
        if len(words) != 1:
            raise _LineError("expected 'checker <program>' or 'checker builtin:<name>'")
        return _program_name(words[0]), []
    kind = words[0][len("builtin:"):]
    if kind not in BUILTIN_CHECKERS:
        names = list(BUILTIN_CHECKERS)
        raise _LineError(f"no standard checker '{kind}'" + (_suggestion(kind, names) or f" (known: {', '.join(names)})"))
    if kind == "reals" and len(words) <= 2:
        if len(words) == 1:
            return BUILTIN_CHECKERS[kind], []
        _number(words[1], "the error bound of builtin:reals", 0, 1e9)
        return BUILTIN_CHECKERS[kind], ["--error", words[1]]
    if len(words) != 1:
        raise _LineError(f"builtin:{kind} takes no arguments")
    return BUILTIN_CHECKERS[kind], []


GROUP_USAGE = "expected 'group <name> <points> [all|min] [depends <group> ...]'"


def _group(text: str, number: int, groups: list[Group]) -> Group:
    words = text.split()
    depends: list[str] = []
    if "depends" in words:
        at = words.index("depends")
        words, depends = words[:at], words[at + 1:]
        if not depends:
            raise _LineError("'depends' needs the groups this one builds on (" + GROUP_USAGE[len("expected "):] + ")")
    if len(words) not in (2, 3):
        raise _LineError(GROUP_USAGE)
    if len(words) == 3 and words[2] not in GROUP_RULES:
        raise _LineError(f"unknown group rule '{words[2]}'{_suggestion(words[2], GROUP_RULES)} ({GROUP_USAGE})")
    earlier = next((g for g in groups if g.name == words[0]), None)
    if earlier:
        raise _LineError(f"group {words[0]} listed twice (the first is line {earlier.line})")
    points = _number(words[1], "the points of a group", 0, MAX_POINTS)
    above = [g.name for g in groups]
    for name in depends:
        if name == words[0]:
            raise _LineError(f"group {name} depends on itself")
        if name not in above:
            raise _LineError(f"group {words[0]} depends on '{name}', which is no group above this line"
                             + (_suggestion(name, above) or (f" (groups above: {', '.join(above)})" if above else
                                                             " (a group depends only on groups above it)")))
    if len(set(depends)) < len(depends):
        raise _LineError(f"group {words[0]} names a group twice after 'depends'")
    return Group(words[0], points, words[2] if len(words) == 3 else "all", number, depends)


# The roles an expectation on one group may state (besides a score).
GROUP_ROLES = tuple(r for r in ROLES if r not in ("main", "score"))


def _solution(text: str, number: int, solutions: list[Solution]) -> Solution:
    words = text.split()
    named = [r for r in ROLES if r != "score"]
    usage = (f"expected 'solution <program> <role> [<group>=<role or score> ...]' with a role among "
             f"{', '.join(named)}, or 'solution <program> score A..B [...]'")
    if len(words) < 2:
        raise _LineError(usage)
    name, role = _program_name(words[0]), words[1]
    score = None
    rest = words[2:]
    if role == "score" and rest and "=" not in rest[0]:
        score, rest = _score(rest[0]), rest[1:]
    elif role not in ROLES:
        raise _LineError(f"unknown role '{role}'" + (_suggestion(role, ROLES)
                                                      or f" (roles: {', '.join(named)}, score A..B)"))
    elif role not in named:
        raise _LineError(usage)
    if rest and role == "main":
        raise _LineError("the main solution passes every test: it takes no expectations per group")
    expectations = [_group_expectation(word, usage) for word in rest]
    seen = [e.group for e in expectations]
    twice = next((g for i, g in enumerate(seen) if g in seen[:i]), None)
    if twice:
        raise _LineError(f"group {twice} has two expectations on this line")
    earlier = next((s for s in solutions if s.name == name), None)
    if earlier:
        raise _LineError(f"solution {name} listed twice (the first is line {earlier.line})")
    return Solution(name, role, number, score, groups=expectations)


def _group_expectation(word: str, usage: str) -> GroupExpectation:
    """'small=accepted', 'large=time-limit', 'large=40', 'large=0..30'."""
    group, sep, expect = word.partition("=")
    if not sep or not group or not expect:
        raise _LineError(f"'{word}' is not an expectation on a group: write <group>=<role>, such as "
                         f"small=accepted, or <group>=<points>, such as large=0..30 ({usage})")
    if re.fullmatch(r"[\d.]+", expect):
        return GroupExpectation(group, "score", _score(expect))
    if expect not in GROUP_ROLES:
        raise _LineError(f"unknown role '{expect}' for group {group}" + (
            _suggestion(expect, GROUP_ROLES) or f" (roles of a group: {', '.join(GROUP_ROLES)}, or its points A..B)"))
    return GroupExpectation(group, expect)


def _checker_test(text: str, number: int, folder: str) -> CheckerTest:
    """'3 tests/off-by-one.out points 0.5': an output of test 3 (a number of
    the plan, or the file of a 'test file' line) and the verdict it must get."""
    usage = ("expected 'checker-test <test> <output file> OK|WA|PE|points <p>', the test by its number in the "
             "plan or by the file of its 'test file' line")
    words = _split(text)
    if len(words) < 3:
        raise _LineError(usage)
    ref, written, verdict = words[0], words[1], words[2]
    if verdict not in CHECKER_TEST_VERDICTS:
        # Verdicts are written in capitals (points aside): 'ok' is a slip of case.
        same = [v for v in CHECKER_TEST_VERDICTS if v.lower() == verdict.lower()]
        raise _LineError(f"unknown verdict '{verdict}'" + (f" (did you mean '{same[0]}'?)" if same else
                                                            _suggestion(verdict, CHECKER_TEST_VERDICTS)
                                                            or f" ({usage})"))
    points = None
    if verdict == "points":
        if len(words) != 4:
            raise _LineError("'points' needs the points the checker gives, such as 'points 0.5'")
        points = _number(words[3], "the points of a checker test", 0, MAX_POINTS)
    elif len(words) != 3:
        raise _LineError(usage)
    path = _existing_file(folder, written)
    test = int(ref) if ref.isdigit() else 0
    return CheckerTest(number, test, path, verdict, points, ref=ref)


def _score(text: str) -> tuple[float, float]:
    """'40' or '30..60' as (lo, hi)."""
    match = re.fullmatch(r"(\d+(?:\.\d+)?)(?:\.\.(\d+(?:\.\d+)?))?", text)
    if not match:
        raise _LineError(f"expected a score such as 'score 40' or 'score 30..60', found '{text}'")
    lo = float(match.group(1))
    hi = float(match.group(2)) if match.group(2) else lo
    if lo > hi:
        raise _LineError(f"the score range {text} is empty")
    return lo, hi


def _existing_file(folder: str, written: str) -> str:
    """The path of a file a line names: inside the problem folder, and there."""
    path = os.path.normpath(os.path.join(folder, written))
    _inside_folder(folder, written)
    # Only a missing file is named here; what else a file may not be is
    # checked as it is read (outside.py).
    if not os.path.lexists(path):
        here = os.path.dirname(path)
        names = sorted(os.listdir(here)) if os.path.isdir(here) else []
        raise _LineError(f"no file {written} in {folder}{_suggestion(os.path.basename(path), names)}")
    return path


def _plan_line(number: int, text: str, folder: str, group: str = "") -> PlanLine:
    words = _split(text)
    if words[0] == "file":
        if len(words) not in (2, 3) or (len(words) == 3 and words[2] != "sample"):
            raise _LineError("expected 'test file <path> [sample]'")
        path = _existing_file(folder, words[1])
        return PlanLine(number, text, file=path, sample=len(words) == 3, group=group)
    return PlanLine(number, text, generator=_program_name(words[0]), args=words[1:], group=group)


def _inside(folder: str, name: str) -> str:
    """A file named by the package: a path relative to the problem folder that stays inside it."""
    path = os.path.normpath(os.path.join(folder, name))
    if os.path.isabs(name) or not path.startswith(folder + os.sep):
        raise _LineError(f"'{name}' is outside the problem folder")
    return path


def _inside_folder(folder: str, written: str) -> None:
    """A file of a plan line must lie inside the problem folder (outside.py
    says how it leads out)."""
    try:
        outside.package_file(folder, written, "-")
    except PackageError as e:
        raise _LineError(str(e).split(": ", 1)[-1]) from None


def short_name_errors(packages: list[Package]) -> list[str]:
    """Two problems with the same short name would overwrite each other's export."""
    seen: dict[str, Package] = {}
    errors = []
    for pkg in packages:
        short = short_name_of(pkg)
        if short and short in seen:
            first = seen[short]
            errors.append(f"{_short_name_place(pkg)}: short name '{short}' is also the short name of "
                          f"{first.name} ({_short_name_place(first)}); give one of them another 'short-name'")
        seen.setdefault(short, pkg)
    return errors


def _short_name_place(pkg: Package) -> str:
    return f"{pkg.path}:{pkg.short_name_line}" if pkg.short_name_line else pkg.path


def _program_name(name: str) -> str:
    """Programs are named by their file name in the programs folder, never by a path."""
    if "/" in name or name in (".", ".."):
        raise _LineError(f"a program is named by its file name in the programs folder (build/bin), found '{name}'")
    return name


def _whole_file_errors(pkg: Package, failed: set[str]) -> list[str]:
    """Errors of the file as a whole, leaving out those that follow from a
    line already reported (an empty plan when test lines could not be read)."""
    errors = []
    # An interactive problem may leave the judgement to its interactor.
    needed = ("name", "validator") if pkg.interactor else ("name", "validator", "checker")
    missing = [k for k in needed if not getattr(pkg, k) and k not in pkg.lines]
    if missing:
        errors.append(f"{pkg.path}: missing {', '.join(missing)}")
    mains = [s for s in pkg.solutions if s.role == "main"]
    if len(mains) > 1 or (not mains and "solution" not in failed):
        errors.append(f"{pkg.path}: needs exactly one solution with the role main, found {len(mains)}"
                      + (f" (lines {', '.join(str(s.line) for s in mains)})" if mains else ""))
    if not pkg.plan and "test" not in failed:
        errors.append(f"{pkg.path}: the test plan is empty")
    for g in pkg.groups:
        if "test" not in failed and not any(t.group == g.name for t in pkg.plan):
            errors.append(f"{pkg.path}:{g.line}: group {g.name} has no test")
    total = sum(g.points for g in pkg.groups)
    for s in pkg.solutions:
        if "group" not in failed:    # a group line that could not be read is reported already
            errors += _group_expectation_errors(pkg, s)
        if not s.score:
            continue
        if not pkg.groups:
            errors.append(f"{pkg.path}:{s.line}: a score role needs 'group <name> <points>' lines")
        elif s.score[0] > total + 1e-9:
            errors.append(f"{pkg.path}:{s.line}: the score {s.score[0]:g} is more than the {total:g} points "
                          "of the groups")
    if "checker-test" not in failed:
        errors += _checker_test_errors(pkg)
    return errors


def _group_expectation_errors(pkg: Package, solution: Solution) -> list[str]:
    """Expectations per group name groups of the file, and points they can have."""
    errors = []
    points = {g.name: g.points for g in pkg.groups}
    for e in solution.groups:
        if e.group not in points:
            known = list(points)
            errors.append(f"{pkg.path}:{solution.line}: no group '{e.group}' in the package"
                          + (_suggestion(e.group, known) or (f" (groups: {', '.join(known)})" if known
                                                             else " (it has no 'group' line)")))
        elif e.score and e.score[0] > points[e.group] + 1e-9:
            errors.append(f"{pkg.path}:{solution.line}: group {e.group} is worth {points[e.group]:g} points, "
                          f"less than the {e.score[0]:g} expected")
    return errors


def _checker_test_errors(pkg: Package) -> list[str]:
    """Checker tests need a checker, a test of the plan, and points a test can give."""
    errors = []
    files = {p.file: i for i, p in enumerate(pkg.plan, 1) if p.file}
    folder = os.path.dirname(pkg.path)
    for c in pkg.checker_tests:
        where = f"{pkg.path}:{c.line}"
        if not pkg.checker and "checker" not in pkg.lines:
            errors.append(f"{where}: a checker test needs a 'checker' line (the interactor's verdicts are not "
                          "tested this way)")
            continue
        if not c.test:
            path = os.path.normpath(os.path.join(folder, c.ref))
            c.test = files.get(path, 0)
            if not c.test:
                names = [os.path.relpath(p, folder) for p in files]
                errors.append(f"{where}: '{c.ref}' is neither a test number nor the file of a 'test file' line"
                              + _suggestion(c.ref, names))
                continue
        elif not 1 <= c.test <= len(pkg.plan):
            errors.append(f"{where}: no test {c.test}: the plan has {len(pkg.plan)} test"
                          + ("s" if len(pkg.plan) != 1 else ""))
            continue
        if c.points is not None and c.points > pkg.points_scale + 1e-9:
            errors.append(f"{where}: points {c.points:g} are more than a whole test (points-scale "
                          f"{pkg.points_scale:g})")
    return errors


def unknown_programs(pkg: Package, known: set[str], where: str) -> list[str]:
    """An error for each program the package names that is not among known
    (where says what known is: 'among the project's targets'), at its first
    line, with the closest known name."""
    lines: dict[str, list[int]] = {}
    for name, line in pkg.program_uses():
        if name not in known:
            lines.setdefault(name, []).append(line)
    errors = []
    choices = sorted(known)
    for name, at in lines.items():
        also = sorted(set(at[1:]) - {at[0]})
        more = f" (also on line{'s' if len(also) > 1 else ''} {', '.join(map(str, also))})" if also else ""
        errors.append(f"{pkg.path}:{at[0]}: no program '{name}' {where}{_suggestion(name, choices)}{more}")
    return errors
