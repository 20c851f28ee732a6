"""The package file of one problem (problem_x/package.txt) and the role rules."""

from __future__ import annotations

import difflib
import os
import re
import shlex
from dataclasses import dataclass, field

# Verdicts of one run, in the order the tables show them.
VERDICTS = ("OK", "WA", "PE", "TL", "RE", "ML")
FAILING = ("WA", "PE", "PT", "TL", "RE", "ML")
# PT: a points or partially-correct verdict worth less than the whole test
# (its column shows only in problems that have one, or groups).

ROLES = ("main", "accepted", "wrong-answer", "time-limit", "run-time-error", "rejected", "score")

# The standard checkers of builtin:NAME and the programs behind them.
BUILTIN_CHECKERS = {"tokens": "builtin_tokens", "integers": "builtin_integers", "reals": "builtin_reals",
                    "lines": "builtin_lines", "yes-no": "builtin_yes_no"}
GROUP_RULES = ("all", "min")

# The first word of each package-file line.
KEYS = ("name", "validator", "checker", "interactor", "time-limit", "memory-limit", "solution", "test", "stress",
        "group", "points-scale", "invalid", "short-name", "statement", "license", "rights-owner")

# A problem's short name in exports: folder and zip names, and what judges call it.
SHORT_NAME = re.compile(r"[a-z0-9]+")
# The licenses a problem can be published under, as exports declare them.
LICENSES = ("unknown", "public domain", "cc0", "cc by", "cc by-sa", "educational", "permission")

ROLE_RULES = """\
Roles (a solution's results over all tests of its problem):
  main          every test OK; its outputs are the reference answers
                (exactly one main solution per problem)
  accepted      every test OK
  wrong-answer  at least one WA, PE or PT (partial score), and no TL, RE or ML
  time-limit    at least one TL, and every other test OK
  run-time-error
                at least one RE, and every other test OK
  rejected      at least one test not OK (any failing verdict)
  score A..B    the score over the groups lies in A..B ("score 40" for exactly 40)"""


class PackageError(Exception):
    """A malformed package file or a fault of the package's own programs."""


@dataclass
class Solution:
    name: str
    role: str
    line: int
    score: tuple = None       # (lo, hi) for the role "score"
    # An imported problem's rule for this role (icpc_grading.Expectation):
    # decides holds() and score() in place of the role rules below.
    expectation: object = None


@dataclass
class Group:
    name: str
    points: float
    rule: str                 # "all": every test OK; "min": points times the smallest test fraction
    line: int


@dataclass
class PlanLine:
    """One test of the plan: a generator command line, or a file to copy."""
    line: int               # line number in the package file
    text: str               # the plan entry as written (after range expansion)
    generator: str = ""     # program name; empty for a file entry
    args: list = field(default_factory=list)
    file: str = ""          # absolute path of a hand-written test
    sample: bool = False    # a hand-written test shown to contestants (marked 'sample')
    answer: str = ""        # a given reference answer (imported packages); empty: the main solution's
    group: str = ""         # the group the test belongs to ("" before the first group line)


@dataclass
class Package:
    path: str
    ident: str              # the package folder's name, e.g. problem_a
    name: str = ""
    validator: str = ""
    checker: str = ""
    checker_args: list = field(default_factory=list)   # arguments before the file names (builtin:reals E)
    interactor: str = ""
    points_scale: float = 1.0
    groups: list = field(default_factory=list)
    invalid: list = field(default_factory=list)          # PlanLine: inputs the validator must refuse
    time_limit: float = 1.0
    memory_limit: int = 256  # MiB
    solutions: list = field(default_factory=list)
    plan: list = field(default_factory=list)
    stress: str = ""        # generator template with {seed} and {lo..hi} ranges
    stress_line: int = 0
    short_name: str = ""    # [a-z0-9]+; "" derives it from the name (see short_name_of)
    short_name_line: int = 0
    statement: str = ""     # absolute path of the statement file; "" when the package names none
    statement_line: int = 0
    license: str = "unknown"
    rights_owner: str = ""
    convention: str = ""    # "icpc": a problem in the ICPC problem package format
    bin_dir: str = ""       # folder of the programs when not the tool's --bin
    format: object = None   # the hooks of an imported format's judging (icpc_judging.Rules)
    targets: list = field(default_factory=list)   # targets of this project it runs (a default validator)
    skipped: list = field(default_factory=list)   # texts: submissions not run (no compiler here, ...)

    @property
    def main(self):
        return next((s for s in self.solutions if s.role == "main"), None)

    def programs(self):
        """Every program the package runs, each once, in the order first named."""
        names = [self.validator, self.checker, self.interactor] + [s.name for s in self.solutions]
        names += [p.generator for p in self.plan + self.invalid if p.generator]
        if self.stress:
            try:
                names += shlex.split(self.stress)[:1]
            except ValueError:
                pass
        return list(dict.fromkeys(n for n in names if n))

    def solution(self, name):
        for s in self.solutions:
            if s.name == name:
                return s
        raise PackageError(f"{self.path}: no solution named '{name}' "
                           f"(known: {', '.join(s.name for s in self.solutions)})")


RANGE = re.compile(r"\{(-?\d+)\.\.(-?\d+)\}")


def expand_ranges(text):
    """'gen_b {1..3}' gives the three texts 'gen_b 1', 'gen_b 2', 'gen_b 3'.
    At most one range per plan line."""
    found = RANGE.findall(text)
    if not found:
        return [text]
    if len(found) > 1:
        raise ValueError("at most one {lo..hi} range per test line")
    lo, hi = int(found[0][0]), int(found[0][1])
    if lo > hi or hi - lo >= 10000:
        raise ValueError(f"bad range {{{lo}..{hi}}}")
    return [RANGE.sub(str(v), text, count=1) for v in range(lo, hi + 1)]


def positive_number(value, what, where, kind=float):
    """A positive number of the given kind, or a PackageError naming the place."""
    try:
        number = kind(value)
    except ValueError:
        raise PackageError(f"{where}: {what} must be a number, found '{value}'") from None
    if number <= 0:
        raise PackageError(f"{where}: {what} must be positive, found '{value}'")
    return number


def _non_negative(text, what, where):
    """A number >= 0, or a PackageError naming the place."""
    try:
        number = float(text)
    except ValueError:
        number = -1.0
    if not number >= 0:
        raise PackageError(f"{where}: {what} must be a number >= 0, found '{text}'")
    return number


def load(path):
    path = os.path.abspath(path)
    folder = os.path.dirname(path)
    try:
        with open(path, encoding="utf-8") as f:
            lines = f.read().split("\n")
    except OSError as e:
        raise PackageError(f"cannot read package file {path}: {e.strerror}") from None
    pkg = Package(path=path, ident=os.path.basename(folder))
    for number, raw in enumerate(lines, 1):
        text = raw.split("#", 1)[0].strip()
        if not text:
            continue
        where = f"{path}:{number}"
        # Words are separated by blanks: spaces and tabs alike.
        key, rest = (text.split(None, 1) + [""])[:2]
        rest = rest.strip()
        if key in ("validator", "interactor") and rest:
            setattr(pkg, key, _program_name(rest, where))
        elif key == "name" and rest:
            pkg.name = rest
        elif key == "checker" and rest:
            pkg.checker, pkg.checker_args = _checker(rest, where)
        elif key == "points-scale":
            pkg.points_scale = positive_number(rest, "points-scale", where)
        elif key == "group":
            pkg.groups.append(_group(rest, where, number, pkg.groups))
        elif key == "time-limit":
            pkg.time_limit = positive_number(rest, "time-limit", where)
        elif key == "memory-limit":
            pkg.memory_limit = positive_number(rest, "memory-limit", where, int)
        elif key == "solution":
            parts = rest.split()
            score = _score(parts[2:], where) if len(parts) == 3 and parts[1] == "score" else None
            if not (len(parts) == 2 and parts[1] in ROLES[:-1] or score):
                raise PackageError(f"{where}: expected 'solution <program> <role>' with a role among "
                                   f"{', '.join(ROLES[:-1])}, or 'solution <program> score A..B'")
            _program_name(parts[0], where)
            if any(s.name == parts[0] for s in pkg.solutions):
                raise PackageError(f"{where}: solution {parts[0]} listed twice")
            pkg.solutions.append(Solution(parts[0], parts[1], number, score))
        elif key == "test" and rest:
            try:
                texts = expand_ranges(rest)
            except ValueError as e:
                raise PackageError(f"{where}: {e}") from None
            group = pkg.groups[-1].name if pkg.groups else ""
            for t in texts:
                pkg.plan.append(_plan_line(number, t, folder, where, group))
        elif key == "invalid" and rest:
            try:
                texts = expand_ranges(rest)
            except ValueError as e:
                raise PackageError(f"{where}: {e}") from None
            pkg.invalid += [_plan_line(number, t, folder, where) for t in texts]
        elif key == "short-name" and rest:
            if not SHORT_NAME.fullmatch(rest):
                raise PackageError(f"{where}: a short name is lower-case letters and digits ([a-z0-9]+), "
                                   f"found '{rest}'")
            pkg.short_name, pkg.short_name_line = rest, number
        elif key == "statement" and rest:
            pkg.statement, pkg.statement_line = _inside(folder, rest, where), number
        elif key == "license" and rest:
            if rest not in LICENSES:
                close = difflib.get_close_matches(rest, LICENSES, n=1, cutoff=0.6)
                hint = f"did you mean '{close[0]}'?" if close else f"known: {', '.join(LICENSES)}"
                raise PackageError(f"{where}: unknown license '{rest}' ({hint})")
            pkg.license = rest
        elif key == "rights-owner" and rest:
            pkg.rights_owner = rest
        elif key == "stress" and rest:
            pkg.stress, pkg.stress_line = rest, number
        elif key not in KEYS:
            close = difflib.get_close_matches(key, KEYS, n=1, cutoff=0.6)
            hint = f" (did you mean '{close[0]}'?)" if close else f" (known keys: {', '.join(KEYS)})"
            raise PackageError(f"{where}: unknown key '{key}'{hint}")
        else:
            raise PackageError(f"{where}: cannot read '{text}'")
    _check(pkg)
    return pkg


def _inside(folder: str, name: str, where: str) -> str:
    """A file named by the package: a path relative to the problem folder that stays inside it."""
    path = os.path.normpath(os.path.join(folder, name))
    if os.path.isabs(name) or not path.startswith(folder + os.sep):
        raise PackageError(f"{where}: '{name}' is outside the problem folder")
    return path


def short_name_of(pkg: Package) -> str:
    """The package's short-name, or one made from its name: lower-case letters
    and digits only ('' when the name has none)."""
    return pkg.short_name or re.sub(r"[^a-z0-9]", "", pkg.name.lower())


def check_short_names(packages: list[Package]) -> None:
    """Two problems with the same short name would overwrite each other's export."""
    seen: dict[str, Package] = {}
    for pkg in packages:
        short = short_name_of(pkg)
        if short and short in seen:
            first = seen[short]
            raise PackageError(f"{_short_name_place(pkg)}: short name '{short}' is also the short name of "
                               f"{first.name} ({_short_name_place(first)}); give one of them another "
                               "'short-name'")
        seen.setdefault(short, pkg)


def _short_name_place(pkg: Package) -> str:
    return f"{pkg.path}:{pkg.short_name_line}" if pkg.short_name_line else pkg.path


def _checker(text, where):
    """'chk_a' names a program; 'builtin:reals 1e-6' a standard checker and its bound."""
    words = text.split()
    if not words[0].startswith("builtin:"):
        if len(words) != 1:
            raise PackageError(f"{where}: expected 'checker <program>' or 'checker builtin:<name>'")
        return _program_name(words[0], where), []
    kind = words[0][len("builtin:"):]
    if kind not in BUILTIN_CHECKERS:
        raise PackageError(f"{where}: no standard checker '{kind}' (known: {', '.join(BUILTIN_CHECKERS)})")
    if kind == "reals" and len(words) <= 2:
        if len(words) == 1:
            return BUILTIN_CHECKERS[kind], []
        _non_negative(words[1], "the error bound of builtin:reals", where)
        return BUILTIN_CHECKERS[kind], ["--error", words[1]]
    if len(words) != 1:
        raise PackageError(f"{where}: builtin:{kind} takes no arguments")
    return BUILTIN_CHECKERS[kind], []


def _group(text, where, number, groups):
    words = text.split()
    if len(words) not in (2, 3) or (len(words) == 3 and words[2] not in GROUP_RULES):
        raise PackageError(f"{where}: expected 'group <name> <points> [all|min]'")
    if any(g.name == words[0] for g in groups):
        raise PackageError(f"{where}: group {words[0]} listed twice")
    points = _non_negative(words[1], "the points of a group", where)
    return Group(words[0], points, words[2] if len(words) == 3 else "all", number)


def _score(words, where):
    """'40' or '30..60' as (lo, hi)."""
    match = re.fullmatch(r"(\d+(?:\.\d+)?)(?:\.\.(\d+(?:\.\d+)?))?", words[0])
    if not match:
        raise PackageError(f"{where}: expected a score such as 'score 40' or 'score 30..60', found '{words[0]}'")
    lo = float(match.group(1))
    hi = float(match.group(2)) if match.group(2) else lo
    if lo > hi:
        raise PackageError(f"{where}: the score range {words[0]} is empty")
    return lo, hi


def _plan_line(number, text, folder, where, group=""):
    try:
        words = shlex.split(text)
    except ValueError as e:
        raise PackageError(f"{where}: {e}") from None
    if words[0] == "file":
        if len(words) not in (2, 3) or (len(words) == 3 and words[2] != "sample"):
            raise PackageError(f"{where}: expected 'test file <path> [sample]'")
        return PlanLine(number, text, file=os.path.normpath(os.path.join(folder, words[1])),
                        sample=len(words) == 3, group=group)
    return PlanLine(number, text, generator=_program_name(words[0], where), args=words[1:], group=group)


def _program_name(name, where):
    """Programs are named by their file name in the programs folder, never by a path."""
    if "/" in name or name in (".", ".."):
        raise PackageError(f"{where}: a program is named by its file name in the programs folder "
                           f"(build/bin), found '{name}'")
    return name


def _check(pkg):
    # An interactive problem may leave the judgement to its interactor.
    needed = ("name", "validator") if pkg.interactor else ("name", "validator", "checker")
    missing = [k for k in needed if not getattr(pkg, k)]
    if missing:
        raise PackageError(f"{pkg.path}: missing {', '.join(missing)}")
    mains = [s for s in pkg.solutions if s.role == "main"]
    if len(mains) != 1:
        raise PackageError(f"{pkg.path}: needs exactly one solution with the role main, found {len(mains)}")
    if not pkg.plan:
        raise PackageError(f"{pkg.path}: the test plan is empty")
    for g in pkg.groups:
        if not any(t.group == g.name for t in pkg.plan):
            raise PackageError(f"{pkg.path}:{g.line}: group {g.name} has no test")
    scored = [s for s in pkg.solutions if s.score]
    if scored and not pkg.groups:
        raise PackageError(f"{pkg.path}:{scored[0].line}: a score role needs 'group <name> <points>' lines")


def role_holds(role, counts, score=None, expected=None):
    """Whether verdict counts {verdict: n} agree with a declared role; for the
    role "score", whether the score lies in the expected (lo, hi)."""
    if role == "score":
        lo, hi = expected
        return score is not None and lo - 1e-9 <= score <= hi + 1e-9
    failed = sum(counts.get(v, 0) for v in FAILING)
    if role in ("main", "accepted"):
        return failed == 0
    if role == "wrong-answer":
        wrong = counts.get("WA", 0) + counts.get("PE", 0) + counts.get("PT", 0)
        crashed = counts.get("TL", 0) + counts.get("RE", 0) + counts.get("ML", 0)
        return wrong > 0 and crashed == 0
    if role == "time-limit":
        return counts.get("TL", 0) > 0 and failed == counts.get("TL", 0)
    if role == "run-time-error":
        return counts.get("RE", 0) > 0 and failed == counts.get("RE", 0)
    if role == "rejected":
        return failed > 0
    raise ValueError(role)
