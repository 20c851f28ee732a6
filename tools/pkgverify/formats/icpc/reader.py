"""Reading a problem in the ICPC problem package format, in the versions the
tool names: legacy (problem.yaml without problem_format_version, or legacy,
legacy-icpc) and 2025-09 (also its draft, 2023-07 and 2023-07-draft). Gives
the problem's settings, its test data as a tree of groups (with the settings
of each group and test case), its programs and its submissions with what
each is expected to get. Nothing is run here.

Every key and folder of these versions is honoured or refused: a refusal
(what the tool cannot judge, or a file of another version than the one
declared) stops the check before anything is built, with its file and line.
What is wrong with the problem is a fault (the check goes on, so that every
fault shows, and ends with exit code 2); what the format allows but a careful
setter would look at is a warning; files the format does not define are
ignored, with at most one warning line each. What the tool does not check
and that changes no verdict (statements, attachments, ...) is listed in
Problem.unchecked, which the last line of the run names."""

from __future__ import annotations

import difflib
import math
import os
import re
from dataclasses import dataclass, field
from typing import Any

from ...build import languages
from ...errors import PackageError
from ...system import outside
from . import scripts
from .tables import (DEFAULT_RULES, FOLDERS, FOUR, FOUR_VERDICTS, LEGACY, ORDER, RESULT_WORDS, V2025,
                     VERSION_FOLDERS)

Yaml = Any                  # a value read from a YAML file
Table = dict[Yaml, Yaml]    # a mapping of a YAML file

# Declared versions and the rules they are read by. The 2023-07 draft became
# 2025-09: a problem declaring it is read by the rules of 2025-09.
VERSION_NAMES = {"legacy": LEGACY, "legacy-icpc": LEGACY, "2025-09": V2025, "2023-07": V2025,
                 "2023-07-draft": V2025}
DRAFTS = ("2023-07", "2023-07-draft")

EXPECTED_RESULTS = re.compile(r"@EXPECTED_RESULTS@\s*:?\s*(.*)")
EXPECTED_SCORE = re.compile(r"@EXPECTED_SCORE@\s*:?\s*(.*)")
HEADER_BYTES = 4096           # the header lines looked at for those tags

LEGACY_KEYS = ("problem_format_version", "type", "name", "uuid", "author", "source", "source_url", "license",
               "rights_owner", "limits", "validation", "validator_flags", "grading", "keywords")
V2025_KEYS = ("problem_format_version", "type", "name", "uuid", "version", "credits", "source", "license",
              "rights_owner", "embargo_until", "limits", "keywords", "languages", "allow_file_writing", "constants")
# Keys of one version written in a problem of the other: refused, with what the declared version has instead.
OTHER_VERSION_KEYS = {
    LEGACY: {"credits": "author", "version": "", "embargo_until": "", "languages": "", "allow_file_writing": "",
             "constants": ""},
    V2025: {"validation": "type (interactive) and output_validator/",
            "validator_flags": "output_validator_args in data/secret/test_group.yaml",
            "grading": "max_score and score_aggregation in test_group.yaml", "author": "credits",
            "source_url": "source: {name: ..., url: ...}"},
}
GUARANTEES = ("compilation_time", "compilation_memory", "validation_time", "validation_memory", "validation_output")
LEGACY_LIMIT_KEYS = ("time_multiplier", "time_safety_margin", "memory", "output", "code", "time_limit") + GUARANTEES
V2025_LIMIT_KEYS = ("time_multipliers", "time_limit", "time_resolution", "memory", "output", "code",
                    "validation_passes") + GUARANTEES
TYPES = ("pass-fail", "scoring", "multi-pass", "interactive", "submit-answer")
INCOMPATIBLE = (("pass-fail", "scoring"), ("multi-pass", "submit-answer"), ("interactive", "submit-answer"))
LICENSES = ("unknown", "public domain", "cc0", "cc by", "cc by-sa", "educational", "permission")
CREDIT_KEYS = ("authors", "contributors", "testers", "translators", "packagers", "acknowledgements")
LEGACY_GRADING_KEYS = ("objective", "show_test_data_groups", "accept_score", "reject_score", "range", "on_reject")

TESTDATA_KEYS = ("on_reject", "grading", "grader_flags", "accept_score", "reject_score", "range",
                 "input_validator_flags", "output_validator_flags")
TEST_GROUP_KEYS = ("max_score", "score_aggregation", "static_validation_score", "require_pass", "args",
                   "input_validator_args", "static_validator_args", "output_validator_args",
                   "input_visualizer_args", "output_visualizer_args", "full_feedback")
TEST_CASE_KEYS = ("args", "input_validator_args", "output_validator_args", "input_visualizer_args",
                  "output_visualizer_args", "full_feedback", "hint", "description")
INHERITED = ("args", "input_validator_args", "output_validator_args", "input_visualizer_args",
             "output_visualizer_args", "full_feedback")
# Keys of a draft of 2025-09 and of legacy in a test_group.yaml, with the 2025-09 key to write.
TEST_GROUP_RENAMED = {"input_validator_flags": "input_validator_args", "output_validator_flags": "output_validator_args",
                      "scoring": "max_score and score_aggregation", "grading": "max_score and score_aggregation",
                      "grader_flags": "score_aggregation", "accept_score": "max_score", "range": "max_score",
                      "on_reject": "", "reject_score": ""}
AGGREGATIONS = ("pass-fail", "sum", "min")

VERDICT_AGGREGATIONS = ("worst_error", "no_errors", "first_error", "always_accept")
SCORE_AGGREGATIONS = ("sum", "avg", "max", "min")
GRADER_FLAGS = VERDICT_AGGREGATIONS + SCORE_AGGREGATIONS + ("ignore_sample", "accept_if_any_accepted")
YAML_BYTES = 1 << 20          # problem.yaml, testdata.yaml and the like are read up to this size
TEST_FOLDERS = ("sample", "secret")
LEGACY_INVALID = ("invalid_inputs", "invalid_input")   # honoured in legacy, which does not define them
V2025_DATA = ("sample", "secret", "invalid_input", "invalid_output", "valid_output")
# The format's file names; others are ignored ("behave as if removed").
FORMAT_NAME = re.compile(r"[a-zA-Z0-9_][a-zA-Z0-9_.-]{0,254}")
# Files beside the tests that a version defines (by their ending).
LEGACY_BESIDE = (".in", ".ans", ".hint", ".desc", ".png", ".jpg", ".jpeg", ".svg", ".interaction")
V2025_BESIDE = (".in", ".ans", ".out", ".interaction", ".in.statement", ".ans.statement", ".in.download",
                ".ans.download", ".yaml", ".hint", ".desc", ".png", ".jpg", ".jpeg", ".svg")
SUBMISSION_KEYS = ("language", "entrypoint", "authors", "model_solution")
RULE_KEYS = ("permitted", "required", "score", "message", "use_for_time_limit")
# 2025-09 language codes of the tool's languages (the others are not run here).
LANGUAGE_CODES = {"bash": "shell"}
CONSTANT = re.compile(r"\{\{([a-zA-Z_][a-zA-Z0-9_]*)(?:\.([a-zA-Z0-9_]+))?\}\}")
CONSTANT_NAME = re.compile(r"[a-zA-Z_][a-zA-Z0-9_]*")
NOT_CHECKED_PARTS = {
    "statements": "statements", "problem_statement": "statements", "statement": "statements",
    "attachments": "attachments", "solution": "solution descriptions", "input_visualizer": "visualizers",
    "output_visualizer": "visualizers",
}
SPEC_LANGUAGE_CODES = (
    "ada", "algol68", "apl", "bash", "c", "cgmp", "cobol", "cpp", "cppgmp", "crystal", "csharp", "d", "dart",
    "elixir", "erlang", "forth", "fortran", "fsharp", "gerbil", "go", "haskell", "java", "javaalgs4", "javascript",
    "julia", "kotlin", "lisp", "lua", "modula2", "nim", "objectivec", "ocaml", "octave", "odin", "pascal", "perl",
    "php", "prolog", "python2", "python3", "python3numpy", "racket", "ruby", "rust", "scala", "simula",
    "smalltalk", "snobol", "swift", "typescript", "visualbasic", "zig")


@dataclass
class Settings:
    """A test group's settings (legacy: testdata.yaml, inherited from the
    parent group; 2025-09: test_group.yaml, and a test case's own .yaml)."""

    on_reject: str = "break"
    grading: str = "default"
    grader_flags: tuple[str, ...] = ()
    accept_score: float = 1.0
    reject_score: float = 0.0
    score_range: tuple[float, float] = (-math.inf, math.inf)
    input_flags: tuple[str, ...] = ()
    # 2025-09: input_validator_args as a map, validator name -> its arguments (others get none)
    input_flags_by: dict[str, tuple[str, ...]] | None = None
    output_flags: tuple[str, ...] = ()
    args: tuple[str, ...] = ()                # 2025-09: arguments of the submission
    max_score: float | None = None            # 2025-09: None is unbounded
    aggregation: str = "pass-fail"            # 2025-09: pass-fail, sum or min
    require_pass: tuple[str, ...] = ()        # 2025-09: groups a submission must pass first

    @property
    def verdict_rule(self) -> str:
        rules = [f for f in self.grader_flags if f in VERDICT_AGGREGATIONS]
        return rules[-1] if rules else "worst_error"

    @property
    def score_rule(self) -> str:
        rules = [f for f in self.grader_flags if f in SCORE_AGGREGATIONS]
        return rules[-1] if rules else "sum"

    def input_flags_for(self, validator: str) -> tuple[str, ...]:
        """The arguments of one input validator (by its name in the package),
        followed by the test's arguments, as the format passes them."""
        if self.input_flags_by is None:
            own = self.input_flags
        else:
            stem = os.path.splitext(validator)[0]
            own = self.input_flags_by.get(validator, self.input_flags_by.get(stem, ()))
        return own + self.args


@dataclass
class Case:
    name: str                 # relative to data/, without extension: "secret/group1/01"
    input: str
    answer: str
    group: "Group"
    settings: Settings = field(default_factory=Settings)   # the group's, with the test's own .yaml over them
    max_score: float | None = None            # 2025-09 scoring: the test's maximum score (None: unbounded)
    output: str = ""          # 2025-09: a sample's .out, which the output validator must accept


@dataclass
class Group:
    name: str                 # relative to data/: "" for data/ itself, "sample", "secret/group1"
    settings: Settings
    items: list[Group | Case] = field(default_factory=list)    # in the format's order
    scored: bool = True       # 2025-09: a test data group (sample, secret, or a folder with test_group.yaml)

    def cases(self) -> list[Case]:
        found: list[Case] = []
        for item in self.items:
            found += item.cases() if isinstance(item, Group) else [item]
        return found

    def groups(self) -> list["Group"]:
        """This group and every group below it."""
        found = [self]
        for item in self.items:
            if isinstance(item, Group):
                found += item.groups()
        return found


@dataclass
class OutputCase:
    """A test of data/invalid_output or data/valid_output (2025-09): an
    output the output validator must refuse, or accept."""

    name: str
    input: str
    answer: str
    output: str
    settings: Settings
    valid: bool


@dataclass
class Rule:
    """One requirement of a 2025-09 submission: its folder's, or an entry of
    submissions.yaml, on every test or on the tests its globs match."""

    where: str                # "the folder accepted", "submissions/submissions.yaml:4"
    tests: tuple[str, ...] = ()               # glob patterns of tests and groups (relative to data/); () all
    permitted: tuple[str, ...] | None = None
    required: tuple[str, ...] | None = None
    score: tuple[float, float] | None = None
    message: str | None = None
    time_limit_use: str = ""  # "" as the rule says, "false", "lower" or "upper"

    @property
    def lower_bound(self) -> bool:
        """It bounds the time limit from below: no TLE permitted."""
        if self.time_limit_use in ("lower", "upper", "false"):
            return self.time_limit_use == "lower"
        return self.permitted is not None and "TLE" not in self.permitted

    @property
    def upper_bound(self) -> bool:
        """It bounds the time limit from above: a TLE required, and only that."""
        if self.time_limit_use in ("lower", "upper", "false"):
            return self.time_limit_use == "upper"
        return self.required is not None and tuple(self.required) == ("TLE",)


@dataclass
class Submission:
    path: str                 # file or folder in submissions/<folder>/
    folder: str
    expected: tuple[str, ...]                    # final verdicts that make its role hold (legacy grading)
    role: str
    score: tuple[float, float] | None = None     # expected score range (@EXPECTED_SCORE@)
    tagged: bool = False      # the verdicts come from an @EXPECTED_RESULTS@ line
    rules: list[Rule] = field(default_factory=list)   # 2025-09: its requirements
    language: str = ""        # 2025-09: the language submissions.yaml gives it (a code of the format)
    skip: str = ""            # why it is not run ("" when it is)


@dataclass
class Problem:
    folder: str
    version: str              # the rules it is read by: legacy or 2025-09
    name: str
    types: tuple[str, ...]
    time_limit: float | None  # None: computed from the submissions
    time_limit_from: str      # where the fixed limit comes from
    ac_factor: float          # time limit = slowest accepted run x this, rounded up
    tle_factor: float         # runs between the limit and limit x this are judged both ways
    resolution: float
    memory: int               # MiB
    output: int               # MiB
    code: int                 # KiB
    validation_memory: int    # MiB
    passes: int               # multi-pass: at most this many passes
    validator_flags: tuple[str, ...]             # legacy problem.yaml validator_flags
    custom_validation: bool
    custom_score: bool        # the output validator may write score.txt
    score_required: bool      # ... and must, on an accepted output
    objective: str            # "max" or "min": the better score of a scoring problem
    root: Group
    declared: str = LEGACY    # the version problem.yaml declares
    compile_time: float = 60.0            # s, at least (compilation_time)
    validation_time: float = 60.0         # s of CPU time of the output validator, at least
    validation_output: int = 1024         # MiB, at least
    input_validators: list[str] = field(default_factory=list)
    answer_validators: list[str] = field(default_factory=list)   # 2025-09: answer_validators/
    output_validator: str = ""
    grader: str = ""
    submissions: list[Submission] = field(default_factory=list)
    invalid_inputs: list[tuple[str, Settings]] = field(default_factory=list)   # (path, its settings)
    invalid_refusal_is_fault: bool = True     # legacy does not define invalid inputs: an accepted one is a warning
    output_cases: list[OutputCase] = field(default_factory=list)
    includes: dict[str, dict[str, bytes]] = field(default_factory=dict)   # language -> {name: bytes}
    languages: tuple[str, ...] | None = None  # 2025-09: the languages allowed (the tool's names); None: all
    allow_file_writing: bool = True
    constants: dict[str, str] = field(default_factory=dict)   # "{{name}}" or "{{name.variant}}" -> its text
    samples_only: bool = False                # no secret tests: judged on the samples
    warnings: list[str] = field(default_factory=list)
    faults: list[str] = field(default_factory=list)
    # What the tool does not check and that changes no verdict: the last line of the run names it.
    unchecked: list[str] = field(default_factory=list)

    @property
    def interactive(self) -> bool:
        return "interactive" in self.types

    @property
    def multi_pass(self) -> bool:
        return "multi-pass" in self.types

    @property
    def scoring(self) -> bool:
        return "scoring" in self.types

    def substitute(self, data: bytes) -> bytes:
        """The constants' values in place of their sequences {{name}} (2025-09)."""
        if not self.constants or b"{{" not in data:
            return data
        table = {k.encode(): v.encode() for k, v in self.constants.items()}
        return re.sub(rb"\{\{[a-zA-Z_][a-zA-Z0-9_]*(?:\.[a-zA-Z0-9_]+)?\}\}",
                      lambda m: table.get(m.group(), m.group()), data)


def _read_bytes(path: str, limit: int) -> bytes:
    """A regular file of at most limit bytes (a FIFO or a device is refused)."""
    with outside.open_regular(path, path, limit) as f:
        return f.read(limit + 1)


def load_yaml(path: str, substitute: Any = None) -> tuple[object, dict[tuple[str, ...], int]]:
    """The YAML document at path and the line of each mapping key (by its path
    of keys). An empty document is {}. substitute(bytes) -> bytes, when
    given, is applied to the text first (the constants of 2025-09)."""
    import yaml   # here, so that the tool needs PyYAML only for problems in this format
    try:
        raw = _read_bytes(path, YAML_BYTES)
        text = (substitute(raw) if substitute else raw).decode("utf-8")
    except UnicodeDecodeError:
        raise PackageError(f"{path}: not UTF-8 text") from None
    except OSError as e:
        raise PackageError(f"cannot read {path}: {e.strerror}") from None
    try:
        node = yaml.compose(text, Loader=yaml.SafeLoader)
        data = yaml.safe_load(text)
    except yaml.YAMLError as e:
        mark = getattr(e, "problem_mark", None)
        where = f"{path}:{mark.line + 1}" if mark else path
        raise PackageError(f"{where}: not valid YAML: {getattr(e, 'problem', None) or e}") from None
    lines: dict[tuple[str, ...], int] = {}

    def walk(n: object, prefix: tuple[str, ...]) -> None:
        if isinstance(n, yaml.MappingNode):
            for key, value in n.value:
                name = str(key.value)
                lines[prefix + (name,)] = key.start_mark.line + 1
                walk(value, prefix + (name,))

    walk(node, ())
    return ({} if data is None else data), lines


def expand_braces(pattern: str) -> list[str]:
    """'a.{py,cpp}' gives 'a.py' and 'a.cpp' (one level of braces at a time, recursively)."""
    match = re.search(r"\{([^{}]*)\}", pattern)
    if not match:
        return [pattern]
    found: list[str] = []
    for choice in match.group(1).split(","):
        found += expand_braces(pattern[:match.start()] + choice + pattern[match.end():])
    return found


def glob_matches(pattern: str, path: str) -> bool:
    """The format's globs: '*' within one name (never '/'), braces expanded.
    A path matches when it or one of its parent folders does."""
    parts = path.split("/")
    candidates = ["/".join(parts[:i]) for i in range(1, len(parts) + 1)]
    for one in expand_braces(pattern):
        regex = re.compile("[^/]*".join(re.escape(piece) for piece in one.rstrip("/").split("*")))
        if any(regex.fullmatch(c) for c in candidates):
            return True
    return False


def _close(word: str, known: tuple[str, ...] | list[str]) -> str:
    close = difflib.get_close_matches(str(word), list(known), n=1, cutoff=0.6)
    return f" (did you mean '{close[0]}'?)" if close else ""


class _Reader:
    """Reads one problem folder; collects refusals, faults, warnings and what is not checked."""

    def __init__(self, folder: str) -> None:
        self.folder = folder
        self.refusals: list[str] = []
        self.warnings: list[str] = []
        self.faults: list[str] = []
        self.unchecked: list[str] = []
        self.yaml_path = os.path.join(folder, "problem.yaml")
        self.lines: dict[tuple[str, ...], int] = {}
        self.version = LEGACY
        self.declared = LEGACY
        self.scoring = False
        self.substitute: Any = None          # the constants' substitution, once read (2025-09)
        self.constant_texts: dict[str, str] = {}
        self.samples_only = False
        self.invalid_raw: Table = {}         # data/'s settings, for the invalid inputs' folders (legacy)
        self.invalid_folders: list[str] = []
        self.output_folders: list[tuple[str, bool]] = []    # (folder, its outputs are valid)
        self.require_lines: dict[str, str] = {}             # group -> where its require_pass is

    def where(self, *keys: str) -> str:
        line = self.lines.get(tuple(keys))
        return f"{self.yaml_path}:{line}" if line else self.yaml_path

    def rel(self, path: str) -> str:
        return os.path.relpath(path, self.folder)

    def at(self, path: str, lines: dict[tuple[str, ...], int], *keys: str) -> str:
        """file:line of a key of a YAML file of the problem (relative)."""
        line = lines.get(tuple(keys))
        return f"{self.rel(path)}:{line}" if line else self.rel(path)

    def other(self) -> str:
        return V2025 if self.version == LEGACY else LEGACY

    def not_this_version(self, path: str, instead: str) -> None:
        """A file or folder of the other version: its settings would be lost, so it is refused."""
        self.refusals.append(f"{self.rel(path)}: a {'folder' if os.path.isdir(path) else 'file'} of version "
                             f"{self.other()}, not of {self.declared} (the version problem.yaml declares); "
                             f"{instead}")

    # problem.yaml
    def number(self, table: Table, key: str, default: float, *where: str, whole: bool = False,
               least: float = 0.0) -> float:
        value = table.get(key, default)
        if isinstance(value, bool) or not isinstance(value, (int, float)) or not math.isfinite(value) or \
                value < least or (least == 0.0 and value <= 0):
            bound = "a positive number" if least == 0.0 else f"a number of at least {least:g}"
            self.faults.append(f"{self.where(*where, key)}: {key} must be {bound}, found {value!r}")
            return default
        if whole and value != int(value):
            self.faults.append(f"{self.where(*where, key)}: {key} must be a whole number, found {value!r}")
            return default
        return value

    def keys(self, table: Table, known: tuple[str, ...], *where: str, other: dict[str, str] | None = None) -> None:
        """Every key must be one of known: one of the other version, or unknown, is refused."""
        for key in table:
            name = str(key)
            if name in known:
                continue
            if other is not None and name in other:
                hint = f"; version {self.version} has {other[name]}" if other[name] else ""
                self.refusals.append(f"{self.where(*where, name)}: '{name}' is a key of version {self.other()}, "
                                     f"not of {self.declared}{hint}")
            else:
                self.refusals.append(f"{self.where(*where, name)}: unknown key '{name}'{_close(name, known)}")

    def read(self) -> Problem:
        meta, self.lines = load_yaml(self.yaml_path)
        if not isinstance(meta, dict):
            raise PackageError(f"{self.yaml_path}: expected a mapping of keys, found {type(meta).__name__}")
        raw_version = meta.get("problem_format_version", "legacy")
        version = VERSION_NAMES.get(str(raw_version))
        if version is None:
            raise PackageError(f"{self.where('problem_format_version')}: problem_format_version '{raw_version}' is "
                               f"not a version this tool reads (it reads {', '.join(VERSION_NAMES)})")
        self.version, self.declared = version, str(raw_version)
        if self.declared in DRAFTS:
            self.warnings.append(f"{self.where('problem_format_version')}: version {self.declared} is the draft "
                                 "that became 2025-09: read by the rules of 2025-09")
        legacy = version == LEGACY
        self.keys(meta, LEGACY_KEYS if legacy else V2025_KEYS, other=OTHER_VERSION_KEYS[version])
        limits = meta.get("limits") or {}
        if not isinstance(limits, dict):
            raise PackageError(f"{self.where('limits')}: limits must be a mapping")
        other_limits = {"time_multipliers": "time_multiplier and time_safety_margin", "time_resolution": "",
                        "validation_passes": ""} if legacy else \
            {"time_multiplier": "time_multipliers: {ac_to_time_limit: ...}",
             "time_safety_margin": "time_multipliers: {time_limit_to_tle: ...}"}
        self.keys(limits, LEGACY_LIMIT_KEYS if legacy else V2025_LIMIT_KEYS, "limits", other=other_limits)
        types, custom_validation, custom_score, required, validator_flags = self.kinds(meta)
        self.scoring = "scoring" in types
        grading = self.legacy_grading(meta) if legacy else {}
        objective = str(grading.get("objective", "max"))
        if objective not in ("max", "min"):
            self.faults.append(f"{self.where('grading', 'objective')}: objective must be max or min")
            objective = "max"
        if legacy:
            ac_factor = self.number(limits, "time_multiplier", 5.0, "limits")
            tle_factor = self.number(limits, "time_safety_margin", 2.0, "limits")
            resolution, passes = 1.0, 2
        else:
            multipliers = limits.get("time_multipliers") or {}
            if not isinstance(multipliers, dict):
                raise PackageError(f"{self.where('limits', 'time_multipliers')}: must be a mapping")
            self.keys(multipliers, ("ac_to_time_limit", "time_limit_to_tle"), "limits", "time_multipliers")
            ac_factor = self.number(multipliers, "ac_to_time_limit", 2.0, "limits", "time_multipliers", least=1.0)
            tle_factor = self.number(multipliers, "time_limit_to_tle", 1.5, "limits", "time_multipliers", least=1.0)
            resolution = self.number(limits, "time_resolution", 1.0, "limits")
            passes = int(self.number(limits, "validation_passes", 2, "limits", whole=True, least=2.0))
            if "validation_passes" in limits and "multi-pass" not in types:
                self.faults.append(f"{self.where('limits', 'validation_passes')}: validation_passes is for "
                                   "multi-pass problems only")
        time_limit, time_from = self.time_limit(limits, resolution)
        name = self.metadata(meta)
        self.constants(meta)
        root = self.test_tree(grading) if legacy else self.test_tree_2025()
        problem = Problem(
            folder=self.folder, version=version, declared=self.declared, name=name, types=types,
            time_limit=time_limit, time_limit_from=time_from, ac_factor=ac_factor, tle_factor=tle_factor,
            resolution=resolution, memory=int(self.number(limits, "memory", 1024, "limits", whole=True)),
            output=int(self.number(limits, "output", 8, "limits", whole=True)),
            code=int(self.number(limits, "code", 128, "limits", whole=True)),
            validation_memory=int(self.number(limits, "validation_memory", 1024, "limits", whole=True)),
            passes=passes, validator_flags=validator_flags, custom_validation=custom_validation,
            custom_score=custom_score, score_required=required, objective=objective, root=root)
        self.number(limits, "compilation_memory", 2048, "limits", whole=True)
        problem.compile_time = max(60.0, float(self.number(limits, "compilation_time", 60, "limits", whole=True)))
        problem.validation_time = max(60.0, float(self.number(limits, "validation_time", 60, "limits", whole=True)))
        problem.validation_output = max(1024, int(self.number(limits, "validation_output", 8, "limits", whole=True)))
        problem.constants = self.constant_texts
        problem.samples_only = self.samples_only
        problem.invalid_refusal_is_fault = not legacy
        if not legacy:
            self.problem_2025(meta, problem)
        self.programs(problem)
        self.parts(problem)
        problem.warnings, problem.faults, problem.unchecked = self.warnings, self.faults, self.unchecked
        if self.refusals:
            raise PackageError(self.refusals[0] if len(self.refusals) == 1 else
                               f"{len(self.refusals)} parts of {self.folder} that this tool cannot judge:\n"
                               + "\n".join(self.refusals))
        return problem

    def kinds(self, meta: Table) -> tuple[tuple[str, ...], bool, bool, bool, tuple[str, ...]]:
        """(types, custom output validation, score.txt allowed, score.txt required, validator flags)."""
        if self.version == LEGACY:
            kind = str(meta.get("type", "pass-fail"))
            if kind not in ("pass-fail", "scoring"):
                self.faults.append(f"{self.where('type')}: type must be pass-fail or scoring, found '{kind}'")
                kind = "pass-fail"
            words = str(meta.get("validation", "default")).split() or ["default"]
            if words[0] not in ("default", "custom") or (words[0] == "default" and len(words) > 1):
                self.faults.append(f"{self.where('validation')}: expected 'default' or 'custom' followed by "
                                   f"'score' and/or 'interactive', found '{meta.get('validation')}'")
            extra = [w for w in words[1:] if w not in ("score", "interactive")]
            if words[0] == "custom" and extra:
                self.faults.append(f"{self.where('validation')}: unknown word '{extra[0]}' (known: score, "
                                   f"interactive)")
            custom = words[0] == "custom"
            types = (kind,) + (("interactive",) if custom and "interactive" in words[1:] else ())
            score = custom and "score" in words[1:]
            if score and kind != "scoring":
                self.faults.append(f"{self.where('validation')}: 'custom score' is for scoring problems only")
            flags = tuple(str(meta.get("validator_flags", "") or "").split())
            return types, custom, score, score, flags
        raw = meta.get("type", "pass-fail")
        listed = raw if isinstance(raw, list) else [raw]
        types = tuple(str(t) for t in listed)
        if not types:
            self.faults.append(f"{self.where('type')}: type must be a type or a non-empty list of types")
            types = ("pass-fail",)
        for t in types:
            if t not in TYPES:
                self.faults.append(f"{self.where('type')}: unknown type '{t}' (known: {', '.join(TYPES)})")
        if len(set(types)) < len(types):
            self.faults.append(f"{self.where('type')}: a type is listed twice")
        for a, b in INCOMPATIBLE:
            if a in types and b in types:
                self.faults.append(f"{self.where('type')}: a problem is not both {a} and {b}")
        if "submit-answer" in types:
            self.refusals.append(f"{self.where('type')}: type submit-answer: problems whose submissions are the "
                                 "answers are not judged here")
        if "scoring" not in types and "pass-fail" not in types:
            types = ("pass-fail",) + types
        return types, False, "scoring" in types, False, ()

    def legacy_grading(self, meta: Table) -> Table:
        grading = meta.get("grading") or {}
        if not isinstance(grading, dict):
            raise PackageError(f"{self.where('grading')}: grading must be a mapping")
        self.keys(grading, LEGACY_GRADING_KEYS, "grading")
        if grading and not self.scoring:
            self.faults.append(f"{self.where('grading')}: grading is for scoring problems only")
        if "on_reject" in grading and grading["on_reject"] not in ("first_error", "worst_error", "grade"):
            self.faults.append(f"{self.where('grading', 'on_reject')}: on_reject must be first_error, worst_error "
                               f"or grade, found {grading['on_reject']!r}")
        return grading

    def time_limit(self, limits: Table, resolution: float) -> tuple[float | None, str]:
        """The fixed time limit and where it comes from: limits.time_limit, else
        (legacy) the .timelimit file; (None, "") when it is to be computed."""
        path = os.path.join(self.folder, ".timelimit")
        has_file = os.path.isfile(path) and not os.path.islink(path)
        if "time_limit" in limits:
            value = self.number(limits, "time_limit", 1.0, "limits")
            if self.version == V2025 and abs(value / resolution - round(value / resolution)) > 1e-9:
                self.faults.append(f"{self.where('limits', 'time_limit')}: time_limit {value:g} is not a multiple "
                                   f"of time_resolution {resolution:g}")
            return value, f"{self.where('limits', 'time_limit')}"
        if has_file and self.version == V2025:
            self.warnings.append(".timelimit: not read by version 2025-09 (its time limit is limits.time_limit, "
                                 "or computed from the submissions); ignored")
        elif has_file:
            text = _read_bytes(path, 1024).decode("utf-8", "replace").strip()
            try:
                value = float(text)
            except ValueError:
                value = -1.0
            if not (math.isfinite(value) and value > 0):
                raise PackageError(f"{path}: expected a time limit in seconds, found '{text[:40]}'")
            return value, path
        return None, ""

    def metadata(self, meta: Table) -> str:
        """The name; the checks of the keys that change no verdict (their shape)."""
        version = self.version
        for key in ("name", "uuid") if version == V2025 else ():
            if key not in meta:
                self.faults.append(f"{self.yaml_path}: {key} is required in version {self.declared}")
        name = meta.get("name", os.path.basename(self.folder))
        if isinstance(name, dict) and version == V2025 and name and \
                all(isinstance(v, str) and v.strip() for v in name.values()):
            name = name.get("en") or next(iter(name.values()))
        elif not isinstance(name, str) or not name.strip():
            self.faults.append(f"{self.where('name')}: name must be a text"
                               + (" or a map of language codes to texts" if version == V2025 else ""))
            name = os.path.basename(self.folder)
        for key in ("uuid", "version", "rights_owner") + (("author", "source", "source_url") if version == LEGACY
                                                          else ()):
            if key in meta and not isinstance(meta[key], str):
                self.faults.append(f"{self.where(key)}: {key} must be a text, found {meta[key]!r}")
        license_ = meta.get("license", "unknown")
        if license_ not in LICENSES:
            self.faults.append(f"{self.where('license')}: license must be one of {', '.join(LICENSES)}; found "
                               f"{license_!r}")
        if license_ == "public domain" and "rights_owner" in meta:
            self.faults.append(f"{self.where('rights_owner')}: a problem in the public domain has no rights owner")
        owner_from = ("rights_owner", "author", "source") if version == LEGACY else ("rights_owner", "credits",
                                                                                      "source")
        if license_ not in ("unknown", "public domain") and not any(meta.get(k) for k in owner_from):
            self.faults.append(f"{self.where('license')}: license {license_} needs a rights owner (rights_owner, "
                               f"or {' or '.join(owner_from[1:])})")
        if version == LEGACY:
            if "source_url" in meta and "source" not in meta:
                self.faults.append(f"{self.where('source_url')}: source_url without source")
            if "keywords" in meta and not isinstance(meta["keywords"], str):
                self.faults.append(f"{self.where('keywords')}: keywords must be a text of words")
            return str(name)
        if "keywords" in meta and not (isinstance(meta["keywords"], list)
                                       and all(isinstance(k, str) for k in meta["keywords"])):
            self.faults.append(f"{self.where('keywords')}: keywords must be a list of texts")
        credits = meta.get("credits")
        if credits is not None and not isinstance(credits, str):
            if not isinstance(credits, dict):
                self.faults.append(f"{self.where('credits')}: credits must be a person or a map of {', '.join(CREDIT_KEYS)}")
            else:
                self.keys(credits, CREDIT_KEYS, "credits")
        source = meta.get("source")
        sources = source if isinstance(source, list) else [] if source is None else [source]
        for one in sources:
            if not (isinstance(one, str) or (isinstance(one, dict) and isinstance(one.get("name"), str)
                                             and set(one) <= {"name", "url"})):
                self.faults.append(f"{self.where('source')}: each source is a text or a map with name (and url)")
        embargo = meta.get("embargo_until")
        if embargo is not None and not re.fullmatch(r"\d{4}-\d{2}-\d{2}(T\d{2}:\d{2}:\d{2}Z)?",
                                                    str(embargo).replace(" ", "T").split("+")[0]):
            self.faults.append(f"{self.where('embargo_until')}: embargo_until must be YYYY-MM-DD or "
                               f"YYYY-MM-DDThh:mm:ssZ, found {embargo!r}")
        return str(name)

    def constants(self, meta: Table) -> None:
        """constants (2025-09): each name's value and variants, substituted into
        test_group.yaml, the validators, the included files and the submissions."""
        raw = meta.get("constants")
        if raw is None:
            return
        if not isinstance(raw, dict):
            self.faults.append(f"{self.where('constants')}: constants must be a map of names to values")
            return
        texts = self.scalar_texts()
        for name, value in raw.items():
            where = self.where("constants", str(name))
            if not CONSTANT_NAME.fullmatch(str(name)):
                self.faults.append(f"{where}: a constant's name is letters, digits and _ (not first a digit)")
                continue
            variants = value if isinstance(value, dict) else {"value": value}
            if "value" not in variants:
                self.faults.append(f"{where}: the constant {name} has no value")
                continue
            for variant, one in variants.items():
                if isinstance(one, bool) or not isinstance(one, (int, float, str)):
                    self.faults.append(f"{where}: the constant {name}.{variant} must be a number or a text")
                    continue
                keys = ("constants", str(name)) + (() if not isinstance(value, dict) else (str(variant),))
                text = texts.get(keys, str(one)) if not isinstance(one, str) else one
                self.constant_texts["{{" + f"{name}.{variant}" + "}}"] = text
                if variant == "value":
                    self.constant_texts["{{" + str(name) + "}}"] = text
        table = {k.encode(): v.encode() for k, v in self.constant_texts.items()}

        def substitute(data: bytes) -> bytes:
            return re.sub(rb"\{\{[a-zA-Z_][a-zA-Z0-9_]*(?:\.[a-zA-Z0-9_]+)?\}\}",
                          lambda m: table.get(m.group(), m.group()), data)

        self.substitute = substitute

    def scalar_texts(self) -> dict[tuple[str, ...], str]:
        """The text of each number as problem.yaml writes it (5e-6 stays 5e-6)."""
        import yaml
        found: dict[tuple[str, ...], str] = {}
        try:
            node = yaml.compose(_read_bytes(self.yaml_path, YAML_BYTES).decode("utf-8"), Loader=yaml.SafeLoader)
        except (yaml.YAMLError, UnicodeDecodeError):
            return found

        def walk(n: object, prefix: tuple[str, ...]) -> None:
            if isinstance(n, yaml.MappingNode):
                for key, value in n.value:
                    walk(value, prefix + (str(key.value),))
            elif isinstance(n, yaml.ScalarNode):
                found[prefix] = str(n.value)

        walk(node, ())
        return found

    # data/, legacy
    def settings(self, folder: str, parent: Table, legacy_grading: Table) -> tuple[Settings, Table, Table]:
        """The settings of the group in folder: its testdata.yaml over its
        parent's (raw values, returned for its subgroups), and its own keys."""
        raw = dict(parent)
        path = os.path.join(folder, "testdata.yaml")
        own: Table = {}
        if os.path.isfile(os.path.join(folder, "test_group.yaml")):
            self.not_this_version(os.path.join(folder, "test_group.yaml"), "version legacy reads testdata.yaml")
        if os.path.isfile(path):
            own_raw, lines = load_yaml(path)
            if not isinstance(own_raw, dict):
                raise PackageError(f"{path}: expected a mapping of keys")
            own = own_raw
            for key in own:
                if key not in TESTDATA_KEYS:
                    if key in TEST_GROUP_KEYS:
                        self.refusals.append(f"{self.at(path, lines, str(key))}: '{key}' is a key of version 2025-09 "
                                             f"(test_group.yaml), not of {self.declared}")
                    else:
                        self.warnings.append(f"{self.at(path, lines, str(key))}: unknown key '{key}'"
                                             f"{_close(str(key), TESTDATA_KEYS)}; ignored")
                elif key in ("accept_score", "reject_score", "range") and not self.scoring:
                    self.faults.append(f"{self.at(path, lines, str(key))}: {key} applies to scoring problems only")
            raw.update(own)
        raw_for_children = dict(raw)
        for key in ("accept_score", "reject_score", "range"):
            if key in legacy_grading:
                raw[key] = legacy_grading[key]
        on_reject = legacy_grading.get("on_reject")
        if on_reject == "first_error":
            raw["on_reject"] = "break"
        elif on_reject == "grade":
            raw["on_reject"] = "continue"
        where = os.path.relpath(path, self.folder)
        settings = Settings()
        settings.on_reject = str(raw.get("on_reject", "break"))
        if settings.on_reject not in ("break", "continue"):
            self.faults.append(f"{where}: on_reject must be break or continue, found '{settings.on_reject}'")
            settings.on_reject = "break"
        settings.grading = str(raw.get("grading", "default"))
        if settings.grading not in ("default", "custom"):
            self.faults.append(f"{where}: grading must be default or custom, found '{settings.grading}'")
            settings.grading = "default"
        settings.grader_flags = tuple(str(raw.get("grader_flags", "") or "").split())
        for flag in settings.grader_flags:
            # A custom grader takes any arguments; the default one knows its flags.
            if flag not in GRADER_FLAGS and settings.grading == "default":
                self.warnings.append(f"{where}: unknown grader flag '{flag}'{_close(flag, GRADER_FLAGS)}; ignored")
        for key, default in (("accept_score", 1.0), ("reject_score", 0.0)):
            value = raw.get(key, default)
            try:
                setattr(settings, key, float(value))
            except (TypeError, ValueError):
                self.faults.append(f"{where}: {key} must be a number, found {value!r}")
        text = str(raw.get("range", "-inf +inf"))
        try:
            low, high = (float(w) for w in text.split())
            if low > high:
                raise ValueError
            settings.score_range = (low, high)
        except ValueError:
            self.faults.append(f"{where}: range must be two numbers 'low high' with low <= high, found '{text}'")
        for key in ("input_validator_flags", "output_validator_flags"):
            value = raw.get(key, "")
            if isinstance(value, dict):
                self.refusals.append(f"{where}: {key} as a map (a validator's name and its flags) is not read "
                                     "here; give the flags as a text")
                value = ""
            words = tuple(str(value or "").split())
            if key == "input_validator_flags":
                settings.input_flags = words
            else:
                settings.output_flags = words
        return settings, raw_for_children, own

    def beside(self, folder: str, odd: list[str]) -> None:
        """One warning line for the files of a test folder that the format does not define."""
        if odd:
            shown = ", ".join(odd[:5]) + (f" and {len(odd) - 5} more" if len(odd) > 5 else "")
            self.warnings.append(f"{self.rel(folder)}: {len(odd)} file(s) the format does not define beside the "
                                 f"tests, ignored: {shown}")

    def listing(self, folder: str) -> list[str]:
        """The entries of a folder that the format sees: names that start with
        a dot or a dash, or hold other characters, are left out as the format
        says (with a warning for one that looks like a test)."""
        entries = []
        for entry in sorted(os.listdir(folder)):
            if FORMAT_NAME.fullmatch(entry):
                entries.append(entry)
            elif entry.endswith((".in", ".ans")) and not entry.startswith("."):
                self.warnings.append(f"{self.rel(os.path.join(folder, entry))}: a name the format ignores (it "
                                     "allows letters, digits, '_', '.' and '-', not first a '.' or '-')")
        return entries

    def inside(self, path: str) -> bool:
        """False (with a fault) for a symbolic link that leads out of the problem."""
        if os.path.islink(path):
            target = os.path.realpath(path)
            if not target.startswith(os.path.realpath(self.folder) + os.sep):
                self.faults.append(f"{self.rel(path)}: a symbolic link that leads out of the problem; ignored")
                return False
        return True

    def group(self, folder: str, name: str, parent: Table, legacy_grading: Table) -> Group:
        settings, raw, own = self.settings(folder, parent, legacy_grading)
        if "ignore_sample" in settings.grader_flags and settings.grading == "default":
            if "ignore_sample" in str(own.get("grader_flags", "")).split():
                self.faults.append(f"data/{name}/testdata.yaml: grader_flags ignore_sample is for data/ alone "
                                   "(it takes the result of data/secret over data/sample)")
            # Inherited from data/: the flag is the top's alone; the others hold here too.
            settings.grader_flags = tuple(f for f in settings.grader_flags if f != "ignore_sample")
        group = Group(name, settings)
        entries = self.listing(folder)
        names = set(entries)
        odd = []
        for entry in entries:
            path = os.path.join(folder, entry)
            if not self.inside(path):
                continue
            if os.path.isdir(path):
                group.items.append(self.group(path, f"{name}/{entry}", raw, legacy_grading))
            elif entry.endswith(".ans") and entry[:-4] + ".in" in names:
                base = path[:-4]
                group.items.append(Case(f"{name}/{entry[:-4]}", base + ".in", path, group, settings))
            elif entry.endswith(".in") and entry[:-3] + ".ans" not in names:
                self.faults.append(f"{self.rel(path)}: no answer file {entry[:-3]}.ans beside it")
            elif entry.endswith(".ans"):
                self.faults.append(f"{self.rel(path)}: no input file {entry[:-4]}.in beside it")
            elif entry not in ("testdata.yaml", "test_group.yaml") and not entry.endswith(LEGACY_BESIDE):
                odd.append(entry)
        self.beside(folder, odd)
        if not group.items and name not in ("sample", "secret"):
            # The legacy version allows a group of zero tests: nothing to judge there.
            self.warnings.append(f"data/{name}: a test group without tests")
        return group

    def top_entries(self, data: str, known: tuple[str, ...]) -> list[str]:
        """The folders of data/ the version reads; every other entry is ignored with a warning."""
        found = []
        for entry in self.listing(data):
            path = os.path.join(data, entry)
            if entry in known and os.path.isdir(path):
                found.append(entry)
            elif entry in ("testdata.yaml", "test_group.yaml"):
                continue
            elif os.path.isdir(path):
                tests = sum(1 for _, _, files in os.walk(path) for f in files if f.endswith(".in"))
                held = f" (its {tests} .in files are not judged)" if tests else ""
                hint = _close(entry, known)
                self.warnings.append(f"data/{entry}: not a folder of the format (data/ holds "
                                     f"{', '.join(known)}){hint}; ignored{held}")
            else:
                self.warnings.append(f"data/{entry}: not a file of the format; ignored")
        return found

    def test_tree(self, grading: Table) -> Group:
        data = os.path.join(self.folder, "data")
        if not os.path.isdir(data):
            raise PackageError(f"{self.folder}: no data/ folder (the tests)")
        legacy = {k: grading[k] for k in ("accept_score", "reject_score", "range", "on_reject") if k in grading}
        for key in legacy:
            if key != "on_reject" and not self.scoring:
                self.faults.append(f"{self.where('grading', key)}: {key} applies to scoring problems only")
        root_settings, raw, _ = self.settings(data, {}, legacy)
        if "ignore_sample" in root_settings.grader_flags and root_settings.on_reject == "break":
            self.faults.append("data/testdata.yaml: grader_flags ignore_sample with on_reject: break may leave "
                               "the secret tests unjudged (use on_reject: continue)")
        root = Group("", root_settings)
        entries = self.top_entries(data, TEST_FOLDERS + LEGACY_INVALID)
        for entry in entries:
            if entry in TEST_FOLDERS:
                root.items.append(self.group(os.path.join(data, entry), entry, raw, legacy))
        self.invalid_raw = raw
        self.invalid_folders = [os.path.join(data, e) for e in entries if e in LEGACY_INVALID]
        self.after_tree(root)
        return root

    def after_tree(self, root: Group) -> None:
        secret = next((g for g in root.items if isinstance(g, Group) and g.name == "secret"), None)
        sample = next((g for g in root.items if isinstance(g, Group) and g.name == "sample"), None)
        if sample is None or not sample.cases():
            self.warnings.append("data/sample: no sample tests")
        if secret is None or not secret.cases():
            self.samples_only = bool(sample and sample.cases())
            if self.samples_only:
                self.warnings.append("data/secret: no secret tests (the format asks for them): the problem is "
                                     "judged on its samples alone")

    # data/, 2025-09
    def args(self, value: Yaml, where: str, key: str) -> tuple[str, ...]:
        """A sequence of strings (the draft 2023-07 also wrote one text of words)."""
        if isinstance(value, str) and self.declared in DRAFTS:
            return tuple(value.split())
        if isinstance(value, list) and all(isinstance(v, (str, int, float)) and not isinstance(v, bool)
                                           for v in value):
            return tuple(str(v) for v in value)
        self.faults.append(f"{where}: {key} must be a sequence of strings, found {value!r}")
        return ()

    def group_yaml(self, folder: str, keys: tuple[str, ...]) -> tuple[Table, dict[tuple[str, ...], int], str]:
        """The test_group.yaml of a folder (its keys checked), its lines and path."""
        path = os.path.join(folder, "test_group.yaml")
        old = os.path.join(folder, "testdata.yaml")
        if os.path.isfile(old):
            if self.declared in DRAFTS and not os.path.isfile(path):
                path = old      # the draft's name of the file
            else:
                self.not_this_version(old, "version 2025-09 reads test_group.yaml")
        if not os.path.isfile(path):
            return {}, {}, path
        own, lines = load_yaml(path, self.substitute)
        if not isinstance(own, dict):
            raise PackageError(f"{path}: expected a mapping of keys")
        for key in own:
            name = str(key)
            if name in keys:
                continue
            if name in TEST_GROUP_RENAMED:
                hint = f"; version 2025-09 writes {TEST_GROUP_RENAMED[name]}" if TEST_GROUP_RENAMED[name] else ""
                self.refusals.append(f"{self.at(path, lines, name)}: '{name}' is not a key of version 2025-09"
                                     f"{hint}")
            elif name in TEST_GROUP_KEYS:
                self.faults.append(f"{self.at(path, lines, name)}: {name} is not allowed here")
            else:
                self.refusals.append(f"{self.at(path, lines, name)}: unknown key '{name}'{_close(name, keys)}")
        return own, lines, path

    def apply(self, settings: Settings, own: Table, lines: dict[tuple[str, ...], int], path: str) -> None:
        """The keys of a test_group.yaml or a test case's .yaml that judge the
        runs, over settings (a copy of the inherited ones)."""
        for key in ("static_validation_score", "static_validator_args"):
            if key in own:
                self.refusals.append(f"{self.at(path, lines, key)}: {key}: static validation is not run here")
        if "input_validator_args" in own:
            value = own["input_validator_args"]
            where = self.at(path, lines, "input_validator_args")
            if isinstance(value, dict):
                settings.input_flags, settings.input_flags_by = (), {
                    str(k): self.args(v, where, "input_validator_args") for k, v in value.items()}
            else:
                settings.input_flags, settings.input_flags_by = self.args(value, where, "input_validator_args"), None
        if "output_validator_args" in own:
            settings.output_flags = self.args(own["output_validator_args"],
                                              self.at(path, lines, "output_validator_args"), "output_validator_args")
        if "args" in own:
            settings.args = self.args(own["args"], self.at(path, lines, "args"), "args")
        for key in ("input_visualizer_args", "output_visualizer_args"):
            if key in own:
                self.args(own[key], self.at(path, lines, key), key)
        if "full_feedback" in own and not isinstance(own["full_feedback"], bool):
            self.faults.append(f"{self.at(path, lines, 'full_feedback')}: full_feedback must be true or false")
        for key in ("hint", "description"):
            if key in own and not isinstance(own[key], str):
                self.faults.append(f"{self.at(path, lines, key)}: {key} must be a text")

    def scoring_keys(self, group: Group, own: Table, lines: dict[tuple[str, ...], int], path: str) -> None:
        """max_score, score_aggregation and require_pass of secret or a group."""
        settings = group.settings
        secret = group.name == "secret"
        for key in ("max_score", "score_aggregation", "require_pass"):
            if key in own and not self.scoring:
                self.faults.append(f"{self.at(path, lines, key)}: {key} is for scoring problems only")
        value = own.get("max_score", 100 if secret else "unbounded")
        if value == "unbounded":
            settings.max_score = None
        elif isinstance(value, int) and not isinstance(value, bool) and value >= 0:
            settings.max_score = float(value)
        else:
            self.faults.append(f"{self.at(path, lines, 'max_score')}: max_score must be a whole number >= 0 or "
                               f"unbounded, found {value!r}")
            settings.max_score = None
        aggregation = own.get("score_aggregation", "sum" if secret else "pass-fail")
        if aggregation not in AGGREGATIONS:
            self.faults.append(f"{self.at(path, lines, 'score_aggregation')}: score_aggregation must be "
                               f"{', '.join(AGGREGATIONS)}; found {aggregation!r}")
            aggregation = "sum" if secret else "pass-fail"
        settings.aggregation = str(aggregation)
        required = own.get("require_pass", [])
        required = [required] if isinstance(required, str) else required
        if not isinstance(required, list) or not all(isinstance(r, str) for r in required):
            self.faults.append(f"{self.at(path, lines, 'require_pass')}: require_pass must be a group's name or "
                               "a list of them")
            required = []
        settings.require_pass = tuple(required)
        self.require_lines[group.name] = self.at(path, lines, "require_pass")

    def cases_below(self, folder: str, name: str, group: Group, inherited: Settings, top: bool) -> list[Case]:
        """The test cases in folder and its plain subfolders (no test data
        groups there), each with its own .yaml over the group's settings."""
        found: list[Case] = []
        entries = self.listing(folder)
        names = set(entries)
        odd = []
        stems = {e[:-3] for e in entries if e.endswith(".in")}
        for entry in entries:
            path = os.path.join(folder, entry)
            full = f"{name}/{entry}"
            if not self.inside(path):
                continue
            if os.path.isdir(path):
                if entry.endswith(".files") and entry[:-6] in stems:
                    self.refusals.append(f"{self.rel(path)}: files for the submission's working folder are not "
                                         "given to submissions here")
                elif entry in stems:
                    self.faults.append(f"{self.rel(path)}: a folder with the name of the test case {full}.in")
                elif not top and os.path.isfile(os.path.join(path, "test_group.yaml")):
                    self.faults.append(f"{self.rel(path)}/test_group.yaml: a test data group holds no test data "
                                       "groups (only data/secret does)")
                else:
                    found += self.cases_below(path, full, group, inherited, False)
                continue
            if entry.endswith(".in"):
                stem = entry[:-3]
                if stem == "test_group":
                    self.faults.append(f"{self.rel(path)}: a test case is never named test_group")
                if stem + ".ans" not in names:
                    self.faults.append(f"{self.rel(path)}: no answer file {stem}.ans beside it")
                    continue
                case = Case(f"{name}/{stem}", path, path[:-3] + ".ans", group, Settings(**vars(inherited)))
                own_path = path[:-3] + ".yaml"
                if os.path.isfile(own_path):
                    own, lines = load_yaml(own_path)
                    if not isinstance(own, dict):
                        raise PackageError(f"{own_path}: expected a mapping of keys")
                    for key in own:
                        if key not in TEST_CASE_KEYS:
                            self.refusals.append(f"{self.at(own_path, lines, str(key))}: unknown key '{key}'"
                                                 f"{_close(str(key), TEST_CASE_KEYS)}")
                    self.apply(case.settings, own, lines, own_path)
                if stem + ".out" in names:
                    case.output = path[:-3] + ".out"
                shown_in = [e for e in (".in.statement", ".interaction") if stem + e in names]
                shown_out = [e for e in (".out", ".ans.statement", ".interaction") if stem + e in names]
                for shown in (shown_in, shown_out):
                    if len(shown) > 1:
                        self.faults.append(f"{self.rel(path)}: {' and '.join(shown)} both change what is shown of "
                                           "this test (at most one may)")
                found.append(case)
            elif entry == "test_group.yaml" or entry in ("testdata.yaml",):
                continue
            elif entry.endswith(".args"):
                self.refusals.append(f"{self.rel(path)}: arguments in a .args file are not read here (a test "
                                     "case's .yaml gives its args)")
            elif any(entry.endswith(e) for e in V2025_BESIDE):
                stem = next(entry[:-len(e)] for e in V2025_BESIDE if entry.endswith(e))
                if stem not in stems and not entry.endswith(".interaction"):
                    self.faults.append(f"{self.rel(path)}: no input file {stem}.in beside it")
            else:
                odd.append(entry)
        self.beside(folder, odd)
        return found

    def test_tree_2025(self) -> Group:
        data = os.path.join(self.folder, "data")
        if not os.path.isdir(data):
            raise PackageError(f"{self.folder}: no data/ folder (the tests)")
        for stray in ("test_group.yaml", "testdata.yaml"):
            if os.path.isfile(os.path.join(data, stray)):
                self.refusals.append(f"data/{stray}: version 2025-09 reads test_group.yaml in data/sample, "
                                     "data/secret and the groups of data/secret, not in data/")
        root = Group("", Settings(), scored=False)
        entries = self.top_entries(data, V2025_DATA)
        if "sample" in entries:
            folder = os.path.join(data, "sample")
            own, lines, path = self.group_yaml(folder, TEST_GROUP_KEYS)
            for key in ("max_score", "score_aggregation", "require_pass"):
                if key in own:
                    self.faults.append(f"{self.at(path, lines, key)}: {key} is not allowed in data/sample")
            settings = Settings()
            self.apply(settings, own, lines, path)
            sample = Group("sample", settings)
            sample.items.extend(self.cases_below(folder, "sample", sample, settings, False))
            root.items.append(sample)
        if "secret" in entries:
            root.items.append(self.secret(os.path.join(data, "secret")))
        self.invalid_folders = [os.path.join(data, "invalid_input")] if "invalid_input" in entries else []
        self.output_folders = [(os.path.join(data, e), e == "valid_output") for e in ("invalid_output", "valid_output")
                               if e in entries]
        self.after_tree(root)
        if self.scoring:
            self.check_scoring(root)
        return root

    def secret(self, folder: str) -> Group:
        own, lines, path = self.group_yaml(folder, TEST_GROUP_KEYS)
        settings = Settings()
        self.apply(settings, own, lines, path)
        secret = Group("secret", settings)
        self.scoring_keys(secret, own, lines, path)
        entries = self.listing(folder)
        groups = [e for e in entries if os.path.isdir(os.path.join(folder, e))
                  and (os.path.isfile(os.path.join(folder, e, "test_group.yaml"))
                       or (self.declared in DRAFTS and os.path.isfile(os.path.join(folder, e, "testdata.yaml"))))]
        if not groups:
            secret.items.extend(self.cases_below(folder, "secret", secret, settings, True))
            return secret
        for entry in entries:
            path_ = os.path.join(folder, entry)
            if entry in groups:
                continue
            if entry.endswith(".in"):
                self.faults.append(f"{self.rel(path_)}: a test case beside the test data groups of data/secret "
                                   "(there are groups or test cases there, never both)")
            elif os.path.isdir(path_):
                self.faults.append(f"{self.rel(path_)}: a folder without test_group.yaml beside the test data "
                                   "groups of data/secret (every folder there is then a group)")
        for entry in groups:
            sub = os.path.join(folder, entry)
            if not self.inside(sub):
                continue
            group_own, group_lines, group_path = self.group_yaml(sub, TEST_GROUP_KEYS)
            inherited = Settings(**vars(settings))
            self.apply(inherited, group_own, group_lines, group_path)
            group = Group(f"secret/{entry}", inherited)
            self.scoring_keys(group, group_own, group_lines, group_path)
            group.items.extend(self.cases_below(sub, group.name, group, inherited, False))
            if not group.items:
                self.faults.append(f"{self.rel(sub)}: a test data group without test cases")
            secret.items.append(group)
        return secret

    def check_scoring(self, root: Group) -> None:
        """The rules of 2025-09 on maximum scores, aggregation and dependencies;
        and each test's maximum score."""
        secret = next((g for g in root.items if isinstance(g, Group) and g.name == "secret"), None)
        if secret is None:
            return
        groups = [g for g in secret.items if isinstance(g, Group)]
        top = secret.settings
        for group in [secret] + groups:
            where = f"data/{group.name}"
            s = group.settings
            if group is not secret and s.max_score is None and top.max_score is not None:
                self.faults.append(f"{where}: max_score is unbounded (the default of a group), which a group may "
                                   "be only when data/secret's max_score is unbounded too")
            if s.aggregation == "pass-fail" and s.max_score is None:
                self.faults.append(f"{where}: pass-fail aggregation needs a bounded max_score")
            if group is not secret and top.aggregation == "pass-fail" and s.aggregation != "pass-fail":
                self.faults.append(f"{where}: data/secret has pass-fail aggregation, so must its groups")
            names = ["sample"] + [g.name for g in groups]
            for required in s.require_pass:
                where_line = self.require_lines.get(group.name, where)
                if group is secret and required != "sample":
                    self.faults.append(f"{where_line}: data/secret may require only sample, not {required}")
                elif required not in names:
                    self.faults.append(f"{where_line}: require_pass names {required}, not a group of this problem"
                                       f"{_close(required, names)}")
                elif required != "sample" and not required < group.name:
                    self.faults.append(f"{where_line}: {required} does not come before {group.name}")
                elif required != "sample" and next(g for g in groups if g.name == required).settings.aggregation \
                        != "pass-fail":
                    self.faults.append(f"{where_line}: {required} is required, so it must have pass-fail "
                                       "aggregation")
            scored = [c for c in group.items if isinstance(c, Case)]
            for case in scored:
                if s.aggregation == "min":
                    case.max_score = s.max_score
                elif s.aggregation == "sum":
                    case.max_score = None if s.max_score is None else s.max_score / len(scored)

    # problem.yaml keys of 2025-09 that decide how submissions run
    def problem_2025(self, meta: Table, problem: Problem) -> None:
        allowed = meta.get("languages", "all")
        if allowed != "all":
            if not isinstance(allowed, list) or not allowed or not all(isinstance(a, str) for a in allowed):
                self.faults.append(f"{self.where('languages')}: languages must be all or a non-empty list of "
                                   "language codes")
            else:
                for code in allowed:
                    if code not in SPEC_LANGUAGE_CODES:
                        self.faults.append(f"{self.where('languages')}: '{code}' is not a language code of the "
                                           f"format{_close(code, SPEC_LANGUAGE_CODES)}")
                problem.languages = tuple(LANGUAGE_CODES.get(a, a) for a in allowed)
        writing = meta.get("allow_file_writing", False)
        if not isinstance(writing, bool):
            self.faults.append(f"{self.where('allow_file_writing')}: allow_file_writing must be true or false")
            writing = False
        problem.allow_file_writing = writing

    # Programs and submissions
    def program_entries(self, folder: str) -> list[str]:
        """Each entry of a programs folder: a file or a folder is one program."""
        if not os.path.isdir(folder):
            return []
        found = []
        for entry in self.listing(folder):
            path = os.path.join(folder, entry)
            if os.path.islink(path) or not (os.path.isdir(path) or languages.is_program_file(entry)):
                continue
            found.append(path)
        return found

    def programs(self, problem: Problem) -> None:
        folder = self.folder
        old = os.path.join(folder, "input_format_validators")
        validators = os.path.join(folder, "input_validators")
        if os.path.isdir(old) and self.version == V2025:
            self.not_this_version(old, "version 2025-09 reads input_validators/")
        elif os.path.isdir(old) and not os.path.isdir(validators):
            self.warnings.append("input_format_validators/ is the old name of input_validators/")
            validators = old
        for path in self.program_entries(validators):
            # A checktestdata or VIVA script is an input validator too (formats/icpc/scripts.py runs it).
            if not scripts.is_script(path):
                self.program_form(path, "input validator")
            problem.input_validators.append(path)
        if not problem.input_validators:
            self.faults.append("input_validators/: no input validator")
        if self.version == V2025:
            for path in self.program_entries(os.path.join(folder, "answer_validators")):
                self.program_form(path, "answer validator")
                problem.answer_validators.append(path)
            if os.path.isdir(os.path.join(folder, "static_validator")):
                self.refusals.append("static_validator/: static validation (of the submissions' sources) is not "
                                     "run here")
        elif os.path.isdir(os.path.join(folder, "answer_validators")):
            self.not_this_version(os.path.join(folder, "answer_validators"),
                                  "declare problem_format_version: 2025-09 to have its answers checked")
        self.output_validator(problem)
        if self.version == LEGACY:
            graders = self.program_entries(os.path.join(folder, "graders"))
            if len(graders) > 1:
                self.faults.append("graders/: more than one grader")
            custom = [g.name or "data" for g in problem.root.groups() if g.settings.grading == "custom"]
            if graders and custom and not self.scoring:
                self.faults.append(f"graders/: custom grading ({', '.join(custom)}) in a pass-fail problem; graders "
                                   "are for scoring problems only")
            elif graders and custom:
                problem.grader = graders[0]
            elif graders:
                self.warnings.append(f"graders/{os.path.basename(graders[0])}: no group asks for custom grading "
                                     "(grading: custom in testdata.yaml); not run")
            elif custom:
                self.faults.append("data/: a group asks for custom grading, but graders/ holds no grader")
        elif os.path.isdir(os.path.join(folder, "graders")):
            self.warnings.append("graders/: not a folder of version 2025-09 (it has no custom graders); ignored")
        self.invalid_inputs(problem)
        self.output_cases(problem)
        self.includes(problem)
        self.submissions(problem)

    def program_form(self, path: str, what: str) -> None:
        """2025-09: a validator is C, C++ or Python 3, unless a build or run script makes it."""
        if self.version != V2025:
            return
        program = languages.source(path)
        if program is not None and program.language is not None and \
                program.language.ident not in ("c", "cpp", "python3"):
            self.faults.append(f"{self.rel(path)}: an {what} in {program.language.name}; version 2025-09 takes C, "
                               "C++ or Python 3 (or a build or run script)")

    def output_validator(self, problem: Problem) -> None:
        folder = self.folder
        if problem.version == LEGACY:
            found = self.program_entries(os.path.join(folder, "output_validators"))
            if os.path.isdir(os.path.join(folder, "output_validator")):
                self.not_this_version(os.path.join(folder, "output_validator"),
                                      "version legacy reads output_validators/")
            if problem.custom_validation and not found:
                raise PackageError(f"{self.where('validation')}: custom validation, but output_validators/ holds "
                                   "no program")
            if found and not problem.custom_validation:
                self.faults.append("output_validators/: programs there, but problem.yaml asks for the default "
                                   "output validator (validation: default)")
                return
            if len(found) > 1:
                self.warnings.append(f"output_validators/: {len(found)} programs; only the first, "
                                     f"{os.path.basename(found[0])}, is used")
            problem.output_validator = found[0] if found and problem.custom_validation else ""
        else:
            path = os.path.join(folder, "output_validator")
            if os.path.isdir(os.path.join(folder, "output_validators")):
                self.not_this_version(os.path.join(folder, "output_validators"),
                                      "version 2025-09 reads output_validator/ (one program)")
            if os.path.isdir(path):
                entries = [e for e in os.listdir(path) if not e.startswith(".")]
                single = os.path.join(path, entries[0]) if len(entries) == 1 else ""
                problem.output_validator = single if single and os.path.isdir(single) else path
                problem.custom_validation = True
                self.program_form(problem.output_validator, "output validator")
        if problem.interactive and not problem.output_validator:
            raise PackageError(f"{self.yaml_path}: an interactive problem needs an output validator")

    def invalid_inputs(self, problem: Problem) -> None:
        for base in self.invalid_folders:
            for dirpath, dirs, files in os.walk(base):
                dirs[:] = sorted(d for d in dirs if not os.path.islink(os.path.join(dirpath, d)))
                if self.version == LEGACY:
                    settings, _, _ = self.settings(dirpath, self.invalid_raw, {})
                else:
                    own, lines, path = self.group_yaml(dirpath, TEST_GROUP_KEYS)
                    settings = Settings()
                    self.apply(settings, own, lines, path)
                for entry in sorted(files):
                    path = os.path.join(dirpath, entry)
                    if not entry.endswith(".in") or os.path.islink(path) or not FORMAT_NAME.fullmatch(entry):
                        continue
                    own_settings = settings
                    own_path = path[:-3] + ".yaml"
                    if self.version == V2025 and os.path.isfile(own_path):
                        own_settings = Settings(**vars(settings))
                        case_own, case_lines = load_yaml(own_path)
                        self.apply(own_settings, case_own if isinstance(case_own, dict) else {}, case_lines, own_path)
                    problem.invalid_inputs.append((path, own_settings))

    def output_cases(self, problem: Problem) -> None:
        """data/invalid_output and data/valid_output (2025-09): .in, .ans and .out each."""
        for base, valid in self.output_folders:
            if problem.interactive or problem.multi_pass:
                self.faults.append(f"{self.rel(base)}: outputs to check are for problems that are neither "
                                   "interactive nor multi-pass")
                continue
            for dirpath, dirs, files in os.walk(base):
                dirs[:] = sorted(d for d in dirs if not os.path.islink(os.path.join(dirpath, d)))
                own, lines, path = self.group_yaml(dirpath, TEST_GROUP_KEYS)
                settings = Settings()
                self.apply(settings, own, lines, path)
                names = set(files)
                for entry in sorted(files):
                    if not entry.endswith(".in") or not FORMAT_NAME.fullmatch(entry):
                        continue
                    stem = os.path.join(dirpath, entry[:-3])
                    missing = [e for e in (".ans", ".out") if entry[:-3] + e not in names]
                    if missing:
                        self.faults.append(f"{self.rel(stem)}.in: no {' and no '.join(entry[:-3] + m for m in missing)} "
                                           "beside it (a test here has .in, .ans and .out)")
                        continue
                    case_settings = settings
                    if os.path.isfile(stem + ".yaml"):
                        case_settings = Settings(**vars(settings))
                        own_case, case_lines = load_yaml(stem + ".yaml")
                        self.apply(case_settings, own_case if isinstance(own_case, dict) else {}, case_lines,
                                   stem + ".yaml")
                    problem.output_cases.append(OutputCase(self.rel(stem), stem + ".in", stem + ".ans",
                                                           stem + ".out", case_settings, valid))

    def includes(self, problem: Problem) -> None:
        base = os.path.join(self.folder, "include")
        if not os.path.isdir(base):
            return
        for entry in self.listing(base):
            folder = os.path.join(base, entry)
            if not os.path.isdir(folder) or os.path.islink(folder):
                continue
            ident = LANGUAGE_CODES.get(entry, entry) if self.version == V2025 else entry
            if entry != "default" and not any(lang.ident == ident for lang in languages.LANGUAGES):
                known = entry in SPEC_LANGUAGE_CODES and self.version == V2025
                self.warnings.append(f"include/{entry}: " + ("a language this tool does not run; ignored" if known
                                     else f"no language named '{entry}'; ignored"))
                continue
            problem.includes[ident] = {
                f: problem.substitute(_read_bytes(os.path.join(folder, f), languages.SOURCE_BYTES))
                for f in languages.list_files(folder)}

    def submissions(self, problem: Problem) -> None:
        base = os.path.join(self.folder, "submissions")
        if not os.path.isdir(base):
            self.faults.append("submissions/: no submissions")
            return
        legacy = problem.version == LEGACY
        own = VERSION_FOLDERS[problem.version]
        for name in ("submissions.yaml", "expectations.yaml"):
            path = os.path.join(base, name)
            if os.path.isfile(path) and (legacy or name == "expectations.yaml"):
                self.refusals.append(f"submissions/{name}: not a file of version {self.declared}: the folders "
                                     "alone decide the roles there" +
                                     ("; declare problem_format_version: 2025-09 to have it read" if legacy else
                                      " (version 2025-09 reads submissions.yaml)"))
        rules = [] if legacy else self.submissions_yaml(os.path.join(base, "submissions.yaml"))
        for entry in self.listing(base):
            path = os.path.join(base, entry)
            if not os.path.isdir(path):
                if languages.is_program_file(entry) and entry not in ("submissions.yaml", "expectations.yaml"):
                    self.warnings.append(f"submissions/{entry}: a submission belongs in a folder of submissions/; "
                                         "ignored")
                continue
            for program in self.program_entries(path):
                relative = f"{entry}/{os.path.basename(program)}"
                submission = self.submission(program, entry, relative, rules, legacy, own)
                self.header_tags(submission)
                problem.submissions.append(submission)
        if not any(s.folder == "accepted" for s in problem.submissions):
            self.faults.append("submissions/accepted: no accepted submission")
        if not legacy:
            self.check_rules(problem)

    def submission(self, program: str, folder: str, relative: str, rules: list[tuple[str, Rule, Table]],
                   legacy: bool, own: tuple[str, ...]) -> Submission:
        if legacy:
            if folder not in FOLDERS:
                submission = Submission(program, folder, (), "none")
                submission.skip = (f"submissions/{folder} is not a submission folder of the format"
                                   f"{_close(folder, own)}, so its role is unknown")
                return submission
            verdicts, role = FOLDERS[folder]
            if folder not in own:
                self.warnings.append(f"submissions/{relative}: in {folder}, a folder of version 2025-09: judged "
                                     "by its meaning there (its final verdict)")
            return Submission(program, folder, verdicts, role)
        verdicts, role = FOLDERS.get(folder, ((), folder))
        submission = Submission(program, folder, verdicts, role)
        default = DEFAULT_RULES.get(folder)
        overridden = next((r for pattern, r, _ in rules if pattern == folder and folder in DEFAULT_RULES), None)
        if default is not None:
            rule = Rule(f"the folder {folder}", (), default[0], default[1])
            if overridden is not None:
                rule = Rule(overridden.where, (), overridden.permitted if overridden.permitted is not None
                            else default[0], overridden.required if overridden.required is not None
                            else default[1], overridden.score, overridden.message, overridden.time_limit_use)
            submission.rules.append(rule)
        for pattern, rule, settings in rules:
            if not glob_matches(pattern, relative):
                continue
            if "language" in settings:
                submission.language = str(settings["language"])
            if rule is not overridden or rule.tests:
                submission.rules.append(rule)
        if any(r.where.startswith("submissions/") for r in submission.rules):
            submission.role = "submissions.yaml"
        if not submission.rules:
            submission.skip = (f"submissions/{folder} is not a folder of the format and submissions.yaml gives "
                               "it no requirement, so its role is unknown")
        return submission

    def verdict_list(self, value: Yaml, where: str, key: str) -> tuple[str, ...] | None:
        values = [value] if isinstance(value, str) else value
        if not isinstance(values, list) or not values or not all(v in FOUR_VERDICTS for v in values):
            self.faults.append(f"{where}: {key} must be a list of {', '.join(FOUR_VERDICTS)}, found {value!r}")
            return None
        return tuple(values)

    def rule(self, entry: Table, lines: dict[tuple[str, ...], int], keys: tuple[str, ...], tests: tuple[str, ...],
             path: str) -> Rule:
        where = self.at(path, lines, *keys)
        rule = Rule(where, tests)
        if "permitted" in entry:
            rule.permitted = self.verdict_list(entry["permitted"], self.at(path, lines, *keys, "permitted"),
                                               "permitted")
        if "required" in entry:
            rule.required = self.verdict_list(entry["required"], self.at(path, lines, *keys, "required"),
                                              "required")
        if "score" in entry:
            value = entry["score"]
            numbers = value if isinstance(value, list) else [value, value]
            if len(numbers) != 2 or not all(isinstance(n, (int, float)) and not isinstance(n, bool)
                                            for n in numbers) or numbers[0] > numbers[1]:
                self.faults.append(f"{self.at(path, lines, *keys, 'score')}: score must be a number or a list of "
                                   f"two, low and high, found {value!r}")
            elif not self.scoring:
                self.faults.append(f"{self.at(path, lines, *keys, 'score')}: score is for scoring problems only")
            else:
                rule.score = (float(numbers[0]), float(numbers[1]))
        if "message" in entry:
            rule.message = str(entry["message"])
        if "use_for_time_limit" in entry:
            value = entry["use_for_time_limit"]
            if value not in (True, False, "lower", "upper"):
                self.faults.append(f"{self.at(path, lines, *keys, 'use_for_time_limit')}: use_for_time_limit must "
                                   f"be true, false, lower or upper, found {value!r}")
            else:
                rule.time_limit_use = "" if value is True else "false" if value is False else str(value)
        return rule

    def submissions_yaml(self, path: str) -> list[tuple[str, Rule, Table]]:
        """The entries of submissions.yaml: (submission glob, rule, the entry's own settings)."""
        if not os.path.isfile(path):
            return []
        data, lines = load_yaml(path)
        if not isinstance(data, dict):
            raise PackageError(f"{path}: expected a mapping of submission globs")
        found: list[tuple[str, Rule, Table]] = []
        for pattern, entry in data.items():
            pattern = str(pattern)
            where = self.at(path, lines, pattern)
            if "**" in pattern or "[" in pattern:
                self.refusals.append(f"{where}: '{pattern}': the format's globs have no ** or [...]")
                continue
            if not isinstance(entry, dict):
                self.faults.append(f"{where}: the entry of {pattern} must be a map")
                continue
            settings = {k: v for k, v in entry.items() if k in SUBMISSION_KEYS}
            if "entrypoint" in settings:
                self.refusals.append(f"{self.at(path, lines, pattern, 'entrypoint')}: entrypoint is not honoured "
                                     "here (the main file is the only source, else main.*, else the first by name)")
            if "language" in settings and not (isinstance(settings["language"], str)
                                               and settings["language"] in SPEC_LANGUAGE_CODES):
                self.faults.append(f"{self.at(path, lines, pattern, 'language')}: not a language code of the format")
                settings.pop("language")
            found.append((pattern, self.rule(entry, lines, (pattern,), (), path), settings))
            for key, value in entry.items():
                key = str(key)
                if key in SUBMISSION_KEYS or key in RULE_KEYS:
                    continue
                if "**" in key or "[" in key:
                    self.refusals.append(f"{self.at(path, lines, pattern, key)}: '{key}': the format's globs have "
                                         "no ** or [...]")
                    continue
                if not isinstance(value, dict):
                    self.faults.append(f"{self.at(path, lines, pattern, key)}: '{key}' is not a key of a submission's "
                                       f"entry{_close(key, SUBMISSION_KEYS + RULE_KEYS)}, nor a test glob with a map")
                    continue
                for inner in value:
                    if inner not in RULE_KEYS:
                        self.refusals.append(f"{self.at(path, lines, pattern, key, str(inner))}: unknown key "
                                             f"'{inner}'{_close(str(inner), RULE_KEYS)}")
                found.append((pattern, self.rule(value, lines, (pattern, key), (key,), path), {}))
        for pattern, _, _ in found:
            base = os.path.join(self.folder, "submissions")
            if not any(glob_matches(pattern, f"{d}/{e}") for d in self.listing(base)
                       if os.path.isdir(os.path.join(base, d)) for e in self.listing(os.path.join(base, d))):
                self.warnings.append(f"{self.at(path, lines, pattern)}: '{pattern}' matches no submission")
        return found

    def check_rules(self, problem: Problem) -> None:
        """The requirements of 2025-09 against the tests: globs that match
        nothing, scores on what is no group, permitted sets that leave a test
        no verdict; at least one submission bounding the time limit from below."""
        cases = problem.root.cases()
        groups = [g.name for g in problem.root.groups() if g.name and g.scored]
        seen: set[str] = set()
        for submission in problem.submissions:
            for rule in submission.rules:
                for pattern in rule.tests:
                    key = f"{rule.where}:{pattern}"
                    if key in seen:
                        continue
                    seen.add(key)
                    if not any(glob_matches(pattern, c.name) for c in cases):
                        self.faults.append(f"{rule.where}: '{pattern}' matches no test of data/")
                    if rule.score is not None and not any(glob_matches(pattern, g) and
                                                          len(g.split("/")) == len(pattern.split("/"))
                                                          for g in groups):
                        self.faults.append(f"{rule.where}: a score for '{pattern}', which names no test data group")
            for case in cases:
                allowed = set(FOUR_VERDICTS)
                for rule in submission.rules:
                    if rule.permitted is not None and (not rule.tests or
                                                       any(glob_matches(p, case.name) for p in rule.tests)):
                        allowed &= set(rule.permitted)
                if not allowed:
                    where = "; ".join(r.where for r in submission.rules if r.permitted is not None)
                    self.faults.append(f"submissions/{submission.folder}/{os.path.basename(submission.path)}: the "
                                       f"permitted verdicts of {where} leave none for {case.name}")
                    break
        if not any(r.lower_bound for s in problem.submissions if not s.skip for r in s.rules):
            self.faults.append("submissions/: no submission bounds the time limit from below (one in accepted/, "
                               "or a rule that permits no TLE)")

    def header_tags(self, submission: Submission) -> None:
        """@EXPECTED_RESULTS@: and @EXPECTED_SCORE@: in the first lines of the
        submission's main file (or any of its files, for a folder)."""
        paths = ([os.path.join(submission.path, f) for f in languages.list_files(submission.path)]
                 if os.path.isdir(submission.path) else [submission.path])
        for path in paths:
            try:
                with outside.open_regular(path, self.rel(path)) as f:
                    head = f.read(HEADER_BYTES).decode("utf-8", "replace")
            except (OSError, PackageError) as e:
                self.faults.append(str(e))
                continue
            for number, line in enumerate(head.splitlines(), 1):
                where = f"{self.rel(path)}:{number}"
                results = EXPECTED_RESULTS.search(line)
                if results:
                    words = [w.strip().upper() for w in re.split(r"[,\s]+", results.group(1)) if w.strip()]
                    unknown = [w for w in words if w not in RESULT_WORDS]
                    if unknown or not words:
                        self.faults.append(f"{where}: unknown verdict '{unknown[0] if unknown else ''}' in "
                                           f"@EXPECTED_RESULTS@ (known: {', '.join(sorted(RESULT_WORDS))})")
                        continue
                    submission.expected = tuple(dict.fromkeys(RESULT_WORDS[w] for w in words))
                    submission.tagged = True
                    submission.role = "results " + ",".join(submission.expected)
                score = EXPECTED_SCORE.search(line)
                if score:
                    numeral = r"(-?\d+(?:\.\d+)?)"
                    match = re.match(numeral + r"(?:\s*(?:\.\.|,)\s*" + numeral + ")?", score.group(1).strip())
                    try:
                        low = float(match.group(1)) if match else math.nan
                        high = float(match.group(2)) if match and match.group(2) else low
                    except ValueError:
                        low = high = math.nan
                    if not (math.isfinite(low) and math.isfinite(high) and low <= high):
                        self.faults.append(f"{where}: expected a score or a range 'low..high' after "
                                           f"@EXPECTED_SCORE@, found '{score.group(1).strip()}'")
                        continue
                    submission.score = (low, high)

    def parts(self, problem: Problem) -> None:
        """What the tool does not check (statements, attachments, ...): it changes
        no verdict, and the last line of the run names it. generators/ with
        generators.yaml is a seam: icpc.load decides on it."""
        for entry, what in NOT_CHECKED_PARTS.items():
            if os.path.isdir(os.path.join(self.folder, entry)) and what not in self.unchecked:
                self.unchecked.append(what)
        if "statements" not in self.unchecked:
            self.unchecked.append("statements")


def read(folder: str) -> Problem:
    """The problem in folder (which holds problem.yaml); raises PackageError
    naming every part of it that the tool cannot judge."""
    return _Reader(folder).read()
