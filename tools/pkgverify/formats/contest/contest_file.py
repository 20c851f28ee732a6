"""The contest file (contest.txt at the repository's root, or in the folder
--contest names): the contest's name, its problems in order with their
labels and colours, and optionally its id, start time, duration and penalty
time. Read whole, every error named with its line, like a package file:

    name          Vardex Practice Contest
    id            vardex-practice             # default: from the name
    start-time    2027-03-06T10:00:00+00:00   # ISO 8601, with its offset
    duration      5:00:00                     # h:mm:ss (default 5:00:00)
    penalty-time  20                          # minutes (default 20)
    problem  A  problem_a  0072b2  blue       # label, folder, colour (RRGGBB, a name)

A problem's folder (relative to the contest file's, and inside it) holds its
package.txt or a problem in the ICPC problem package format; its colour is
optional, written without '#', which starts a comment."""

from __future__ import annotations

import datetime
import os
import re
from dataclasses import dataclass, field
from typing import Optional

from ...errors import PackageError, error_text
from ...system import outside

FILE_NAME = "contest.txt"
KEYS = ("name", "id", "start-time", "duration", "penalty-time", "problem")
MAX_BYTES = 1 << 20
MAX_PROBLEMS = 100

LABEL = re.compile(r"[A-Za-z0-9][A-Za-z0-9_-]{0,9}")
IDENT = re.compile(r"[a-z0-9_]([a-z0-9_.-]{0,34}[a-z0-9_-])?")    # the Contest Package Format's identifiers
COLOUR = re.compile(r"[0-9A-Fa-f]{3}([0-9A-Fa-f]{3})?")
COLOUR_NAME = re.compile(r"[a-z]+")
DURATION = re.compile(r"([1-9][0-9]*)?[0-9]:[0-5][0-9]:[0-5][0-9]")


@dataclass
class ContestProblem:
    label: str
    folder: str               # absolute path of the problem's folder
    line: int
    rgb: str = ""             # '#0072b2', or '' when not given
    colour: str = ""          # its name ('blue'), or ''


@dataclass
class Contest:
    path: str
    name: str = ""
    ident: str = ""
    start_time: str = ""      # ISO 8601 with an offset, or ''
    duration: str = "5:00:00"
    penalty_minutes: int = 20
    problems: list[ContestProblem] = field(default_factory=list)

    def problem_of(self, folder: str) -> Optional[ContestProblem]:
        real = os.path.realpath(folder)
        return next((p for p in self.problems if os.path.realpath(p.folder) == real), None)

    def date(self) -> str:
        """The day of the contest, as its title page shows it ('' without a start time)."""
        if not self.start_time:
            return ""
        return datetime.datetime.fromisoformat(self.start_time).strftime("%-d %B %Y")


class _LineError(Exception):
    """What is wrong with one line."""


def find(given: Optional[str], root: str) -> Optional[str]:
    """The contest file: the one --contest names (a file, or a folder holding
    contest.txt), else the root's contest.txt when there is one."""
    if given is None:
        path = os.path.join(root, FILE_NAME)
        return path if os.path.isfile(path) else None
    if os.path.isdir(given):
        path = os.path.join(given, FILE_NAME)
        if not os.path.isfile(path):
            raise PackageError(f"--contest {given}: a folder without {FILE_NAME}")
        return os.path.abspath(path)
    if not os.path.isfile(given):
        raise PackageError(f"--contest {given}: no such file or folder")
    return os.path.abspath(given)


def _text(path: str) -> str:
    try:
        with outside.open_regular(os.path.realpath(path), path, MAX_BYTES) as f:
            data = f.read(MAX_BYTES + 1)
    except OSError as e:
        raise PackageError(f"cannot read the contest file {path}: {e.strerror}") from None
    if len(data) > MAX_BYTES:
        raise PackageError(f"{path}: over {MAX_BYTES >> 20} MiB: not a contest file")
    try:
        return data.decode("utf-8")
    except UnicodeDecodeError as e:
        line = data.count(b"\n", 0, e.start) + 1
        raise PackageError(f"{path}:{line}: byte 0x{data[e.start]:02x} is not UTF-8 text") from None


def parse(path: str) -> tuple[Contest, list[str]]:
    """The contest as far as it could be read, and every error, each 'file:line: what is wrong'."""
    path = os.path.abspath(path)
    contest = Contest(path)
    errors: list[str] = []
    seen: dict[str, int] = {}
    for number, raw in enumerate(_text(path).split("\n"), 1):
        line = raw.split("#", 1)[0].strip()
        if not line:
            continue
        key, rest = (line.split(None, 1) + [""])[:2]
        try:
            if key != "problem" and key in seen:
                raise _LineError(f"'{key}' is given twice (first on line {seen[key]})")
            seen.setdefault(key, number)
            _read_line(contest, key, rest.strip(), number)
        except _LineError as e:
            errors.append(f"{path}:{number}: {e}")
    if not contest.name and "name" not in seen:
        errors.append(f"{path}: no 'name' line: the contest needs a name")
    if "problem" not in seen:
        errors.append(f"{path}: no 'problem' line: a contest has at least one problem")
    if not contest.ident:
        contest.ident = ident_of(contest.name) or "contest"
    return contest, errors


def load(path: str) -> Contest:
    contest, errors = parse(path)
    if errors:
        raise PackageError(error_text(errors))
    return contest


def ident_of(name: str) -> str:
    """An id from a name: lower case, words joined by '-', other characters dropped."""
    words = re.findall(r"[a-z0-9]+", name.lower())
    return "-".join(words)[:36].strip("-")


def _read_line(contest: Contest, key: str, rest: str, number: int) -> None:
    if key not in KEYS:
        raise _LineError(f"unknown key '{key}' (known: {', '.join(KEYS)})")
    if not rest:
        raise _LineError(f"'{key}' needs a value")
    if key == "name":
        contest.name = rest
    elif key == "id":
        if not IDENT.fullmatch(rest):
            raise _LineError(f"id '{rest}' is not an identifier: lower-case letters, digits, '_', '-' and '.', "
                             "at most 36 characters")
        contest.ident = rest
    elif key == "start-time":
        contest.start_time = _start_time(rest)
    elif key == "duration":
        if not DURATION.fullmatch(rest):
            raise _LineError(f"duration '{rest}' is not h:mm:ss (such as 5:00:00)")
        contest.duration = rest
    elif key == "penalty-time":
        if not rest.isdigit() or int(rest) > 1000:
            raise _LineError(f"penalty-time '{rest}' is not a number of minutes (0 to 1000)")
        contest.penalty_minutes = int(rest)
    else:
        contest.problems.append(_problem(contest, rest, number))


def _start_time(text: str) -> str:
    try:
        when = datetime.datetime.fromisoformat(text.replace("Z", "+00:00"))
    except ValueError:
        raise _LineError(f"start-time '{text}' is not a time in ISO 8601 (such as 2027-03-06T10:00:00+00:00)") \
            from None
    if when.tzinfo is None:
        raise _LineError(f"start-time '{text}' has no offset from UTC (add +00:00, or Z)")
    return when.isoformat(timespec="seconds")


def _problem(contest: Contest, text: str, number: int) -> ContestProblem:
    words = text.split()
    if len(words) < 2 or len(words) > 4:
        raise _LineError("a problem line is 'problem LABEL FOLDER [RRGGBB [COLOUR-NAME]]'")
    label, written = words[0], words[1]
    if not LABEL.fullmatch(label):
        raise _LineError(f"label '{label}' is not a label: letters and digits, at most 10 characters")
    for other in contest.problems:
        if other.label == label:
            raise _LineError(f"label {label} is also the label of the problem on line {other.line}")
    base = os.path.dirname(contest.path)
    try:
        folder = outside.package_file(base, written, f"{contest.path}:{number}")
    except PackageError as e:
        raise _LineError(str(e).split(": ", 1)[-1].replace("problem folder", "contest's folder")) from None
    if not os.path.isdir(folder):
        raise _LineError(f"'{written}' is not a folder")
    for other in contest.problems:
        if os.path.realpath(other.folder) == folder:
            raise _LineError(f"'{written}' is also problem {other.label} (line {other.line})")
    if len(contest.problems) >= MAX_PROBLEMS:
        raise _LineError(f"more than {MAX_PROBLEMS} problems")
    problem = ContestProblem(label, folder, number)
    if len(words) > 2:
        if not COLOUR.fullmatch(words[2]):
            raise _LineError(f"colour '{words[2]}' is not RRGGBB or RGB in hexadecimal (written without '#')")
        problem.rgb = "#" + words[2].lower()
    if len(words) > 3:
        if not COLOUR_NAME.fullmatch(words[3]):
            raise _LineError(f"colour name '{words[3]}' is not a word of lower-case letters")
        problem.colour = words[3]
    return problem
