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
from ...model.problem import RANGE, ROLES, SHORT_NAME, Group, Package, PlanLine, Solution, short_name_of
from ...system import outside

# The standard checkers of builtin:NAME and the programs behind them.
BUILTIN_CHECKERS = {"tokens": "builtin_tokens", "integers": "builtin_integers", "reals": "builtin_reals",
                    "lines": "builtin_lines", "yes-no": "builtin_yes_no"}
GROUP_RULES = ("all", "min")

# The first word of each package-file line.
KEYS = ("name", "validator", "checker", "interactor", "time-limit", "memory-limit", "solution", "test", "stress",
        "group", "points-scale", "invalid", "short-name", "statement", "license", "rights-owner")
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


def _group(text: str, number: int, groups: list[Group]) -> Group:
    words = text.split()
    if len(words) not in (2, 3):
        raise _LineError("expected 'group <name> <points> [all|min]'")
    if len(words) == 3 and words[2] not in GROUP_RULES:
        raise _LineError(f"unknown group rule '{words[2]}'{_suggestion(words[2], GROUP_RULES)} "
                         "(expected 'group <name> <points> [all|min]')")
    earlier = next((g for g in groups if g.name == words[0]), None)
    if earlier:
        raise _LineError(f"group {words[0]} listed twice (the first is line {earlier.line})")
    points = _number(words[1], "the points of a group", 0, MAX_POINTS)
    return Group(words[0], points, words[2] if len(words) == 3 else "all", number)


def _solution(text: str, number: int, solutions: list[Solution]) -> Solution:
    words = text.split()
    named = [r for r in ROLES if r != "score"]
    usage = (f"expected 'solution <program> <role>' with a role among {', '.join(named)}, "
             "or 'solution <program> score A..B'")
    if len(words) < 2:
        raise _LineError(usage)
    name, role = _program_name(words[0]), words[1]
    score = None
    if role == "score" and len(words) == 3:
        score = _score(words[2])
    elif role not in ROLES:
        raise _LineError(f"unknown role '{role}'" + (_suggestion(role, ROLES)
                                                      or f" (roles: {', '.join(named)}, score A..B)"))
    elif role not in named or len(words) != 2:
        raise _LineError(usage)
    earlier = next((s for s in solutions if s.name == name), None)
    if earlier:
        raise _LineError(f"solution {name} listed twice (the first is line {earlier.line})")
    return Solution(name, role, number, score)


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


def _plan_line(number: int, text: str, folder: str, group: str = "") -> PlanLine:
    words = _split(text)
    if words[0] == "file":
        if len(words) not in (2, 3) or (len(words) == 3 and words[2] != "sample"):
            raise _LineError("expected 'test file <path> [sample]'")
        path = os.path.normpath(os.path.join(folder, words[1]))
        _inside_folder(folder, words[1])
        # Only a missing file is named here; what else a file may not be is
        # checked as it is read (outside.py).
        if not os.path.lexists(path):
            here = os.path.dirname(path)
            names = sorted(os.listdir(here)) if os.path.isdir(here) else []
            raise _LineError(f"no file {words[1]} in {folder}{_suggestion(os.path.basename(path), names)}")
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
        if not s.score:
            continue
        if not pkg.groups:
            errors.append(f"{pkg.path}:{s.line}: a score role needs 'group <name> <points>' lines")
        elif s.score[0] > total + 1e-9:
            errors.append(f"{pkg.path}:{s.line}: the score {s.score[0]:g} is more than the {total:g} points "
                          "of the groups")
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
