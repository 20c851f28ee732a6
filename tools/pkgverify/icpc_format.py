"""Reading a problem in the ICPC problem package format, in either of its
versions: legacy (problem.yaml without problem_format_version) and 2023-07.
Gives the problem's settings, its test data as a tree of groups (with the
settings of each group's testdata.yaml), its programs and its submissions with
the verdicts each is expected to get. Nothing is run here.

What the reader does not support is kept as one line per item (notes); what
is wrong with the problem as warnings and faults, each naming its file (and
line, for YAML keys)."""

from __future__ import annotations

import difflib
import math
import os
import re
from dataclasses import dataclass, field
from typing import Any

from . import languages, safefiles
from .package import PackageError

Yaml = Any                  # a value read from a YAML file
Table = dict[Yaml, Yaml]    # a mapping of a YAML file

LEGACY, V2023 = "legacy", "2023-07"
VERSION_NAMES = {"legacy": LEGACY, "2023-07": V2023, "2023-07-draft": V2023}

# The verdicts of the format, from the worst to the best (the order of the
# default grader's worst_error).
ORDER = ("JE", "RTE", "MLE", "TLE", "OLE", "WA", "AC")

# Submission folders: the final verdicts a submission there may get, and the
# role it shows in the tables.
FOLDERS = {
    "accepted": (("AC",), "accepted"),
    "partially_accepted": (("AC",), "partially-accepted"),
    "wrong_answer": (("WA",), "wrong-answer"),
    "time_limit_exceeded": (("TLE",), "time-limit"),
    "run_time_error": (("RTE",), "run-time-error"),
    "rejected": (("WA", "TLE", "RTE", "MLE", "OLE"), "rejected"),
    "brute_force": (("AC", "TLE"), "brute-force"),
}
VERSION_FOLDERS = {
    LEGACY: ("accepted", "partially_accepted", "wrong_answer", "time_limit_exceeded", "run_time_error"),
    V2023: ("accepted", "rejected", "wrong_answer", "time_limit_exceeded", "run_time_error", "brute_force"),
}

# Verdict words of the @EXPECTED_RESULTS@ header line.
RESULT_WORDS = {
    "CORRECT": "AC", "ACCEPTED": "AC", "AC": "AC",
    "WRONG_ANSWER": "WA", "WA": "WA", "NO_OUTPUT": "WA",
    "TIMELIMIT": "TLE", "TIME_LIMIT_EXCEEDED": "TLE", "TLE": "TLE",
    "RUN_ERROR": "RTE", "RUN_TIME_ERROR": "RTE", "RTE": "RTE",
    "MEMORY_LIMIT": "MLE", "MEMORY_LIMIT_EXCEEDED": "MLE", "MLE": "MLE",
    "OUTPUT_LIMIT": "OLE", "OUTPUT_LIMIT_EXCEEDED": "OLE", "OLE": "OLE",
    "COMPILER_ERROR": "CE", "COMPILE_ERROR": "CE", "CE": "CE",
}
EXPECTED_RESULTS = re.compile(r"@EXPECTED_RESULTS@\s*:?\s*(.*)")
EXPECTED_SCORE = re.compile(r"@EXPECTED_SCORE@\s*:?\s*(.*)")
HEADER_BYTES = 4096           # the header lines looked at for those tags

LEGACY_KEYS = ("problem_format_version", "type", "name", "uuid", "author", "source", "source_url", "license",
               "rights_owner", "limits", "validation", "validator_flags", "grading", "keywords")
V2023_KEYS = ("problem_format_version", "name", "uuid", "type", "version", "credits", "source", "license",
              "rights_owner", "embargo_until", "limits", "keywords", "languages", "allow_file_writing", "constants")
LIMIT_KEYS = ("memory", "output", "code", "compilation_time", "compilation_memory", "validation_time",
              "validation_memory", "validation_output", "time_limit")
LEGACY_LIMIT_KEYS = LIMIT_KEYS + ("time_multiplier", "time_safety_margin")
V2023_LIMIT_KEYS = LIMIT_KEYS + ("time_multipliers", "time_resolution", "validation_passes")
TYPES = ("pass-fail", "scoring", "multi-pass", "interactive", "submit-answer")
TESTDATA_KEYS = ("on_reject", "grading", "grader_flags", "accept_score", "reject_score", "range",
                 "input_validator_flags", "output_validator_flags")
VERDICT_AGGREGATIONS = ("worst_error", "no_errors", "first_error", "always_accept")
SCORE_AGGREGATIONS = ("sum", "avg", "max", "min")
GRADER_FLAGS = VERDICT_AGGREGATIONS + SCORE_AGGREGATIONS + ("ignore_sample", "accept_if_any_accepted")
YAML_BYTES = 1 << 20          # problem.yaml and testdata.yaml are read up to this size
TEST_FOLDERS = ("sample", "secret")
INVALID_FOLDERS = ("invalid_inputs", "invalid_input")


@dataclass
class Settings:
    """A test group's settings (testdata.yaml, inherited from the parent group)."""

    on_reject: str = "break"
    grading: str = "default"
    grader_flags: tuple[str, ...] = ()
    accept_score: float = 1.0
    reject_score: float = 0.0
    score_range: tuple[float, float] = (-math.inf, math.inf)
    input_flags: tuple[str, ...] = ()
    output_flags: tuple[str, ...] = ()

    @property
    def verdict_rule(self) -> str:
        rules = [f for f in self.grader_flags if f in VERDICT_AGGREGATIONS]
        return rules[-1] if rules else "worst_error"

    @property
    def score_rule(self) -> str:
        rules = [f for f in self.grader_flags if f in SCORE_AGGREGATIONS]
        return rules[-1] if rules else "sum"


@dataclass
class Case:
    name: str                 # relative to data/, without extension: "secret/group1/01"
    input: str
    answer: str
    group: "Group"


@dataclass
class Group:
    name: str                 # relative to data/: "" for data/ itself, "sample", "secret/group1"
    settings: Settings
    items: list[Group | Case] = field(default_factory=list)    # in the format's order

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
class Submission:
    path: str                 # file or folder in submissions/<folder>/
    folder: str
    expected: tuple[str, ...]                    # final verdicts that make its role hold
    role: str
    score: tuple[float, float] | None = None     # expected score range (@EXPECTED_SCORE@)
    tagged: bool = False      # the verdicts come from an @EXPECTED_RESULTS@ line


@dataclass
class Problem:
    folder: str
    version: str
    name: str
    types: tuple[str, ...]
    time_limit: float | None  # None: computed from the slowest accepted submission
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
    input_validators: list[str] = field(default_factory=list)
    output_validator: str = ""
    grader: str = ""
    submissions: list[Submission] = field(default_factory=list)
    invalid_inputs: list[tuple[str, tuple[str, ...]]] = field(default_factory=list)   # (path, input flags)
    includes: dict[str, dict[str, bytes]] = field(default_factory=dict)   # language -> {name: bytes}
    notes: list[str] = field(default_factory=list)       # one line per item not supported
    warnings: list[str] = field(default_factory=list)
    faults: list[str] = field(default_factory=list)

    @property
    def interactive(self) -> bool:
        return "interactive" in self.types

    @property
    def multi_pass(self) -> bool:
        return "multi-pass" in self.types

    @property
    def scoring(self) -> bool:
        return "scoring" in self.types


def _read_bytes(path: str, limit: int) -> bytes:
    """A regular file of at most limit bytes (a FIFO or a device is refused)."""
    with safefiles.open_regular(path, path, limit) as f:
        return f.read(limit + 1)


def load_yaml(path: str) -> tuple[object, dict[tuple[str, ...], int]]:
    """The YAML document at path and the line of each mapping key (by its path
    of keys). An empty document is {}."""
    import yaml   # here, so that the tool needs PyYAML only for problems in this format
    try:
        text = _read_bytes(path, YAML_BYTES).decode("utf-8")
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


class _Reader:
    """Reads one problem folder; collects notes, warnings and faults."""

    def __init__(self, folder: str) -> None:
        self.folder = folder
        self.notes: list[str] = []
        self.warnings: list[str] = []
        self.faults: list[str] = []
        self.yaml_path = os.path.join(folder, "problem.yaml")
        self.lines: dict[tuple[str, ...], int] = {}
        self.invalid_raw: Table = {}     # data/'s settings, for the invalid inputs' folders

    def where(self, *keys: str) -> str:
        line = self.lines.get(tuple(keys))
        return f"{self.yaml_path}:{line}" if line else self.yaml_path

    def rel(self, path: str) -> str:
        return os.path.relpath(path, self.folder)

    # problem.yaml
    def number(self, table: Table, key: str, default: float, *where: str, whole: bool = False) -> float:
        value = table.get(key, default)
        if isinstance(value, bool) or not isinstance(value, (int, float)) or not math.isfinite(value) or value <= 0:
            self.faults.append(f"{self.where(*where, key)}: {key} must be a positive number, found {value!r}")
            return default
        if whole and value != int(value):
            self.faults.append(f"{self.where(*where, key)}: {key} must be a whole number, found {value!r}")
            return default
        return value

    def unknown_keys(self, table: Table, known: tuple[str, ...], *where: str) -> None:
        for key in table:
            if key not in known:
                close = difflib.get_close_matches(str(key), known, n=1, cutoff=0.6)
                hint = f" (did you mean '{close[0]}'?)" if close else ""
                self.warnings.append(f"{self.where(*where, str(key))}: unknown key '{key}'{hint}; ignored")

    def read(self) -> Problem:
        meta, self.lines = load_yaml(self.yaml_path)
        if not isinstance(meta, dict):
            raise PackageError(f"{self.yaml_path}: expected a mapping of keys, found {type(meta).__name__}")
        raw_version = str(meta.get("problem_format_version", "legacy"))
        version = VERSION_NAMES.get(raw_version)
        if version is None:
            self.notes.append(f"{self.where('problem_format_version')}: version '{raw_version}' is not known "
                              f"(known: legacy, 2023-07); read as 2023-07")
            version = V2023
        self.unknown_keys(meta, LEGACY_KEYS if version == LEGACY else V2023_KEYS)
        limits = meta.get("limits") or {}
        if not isinstance(limits, dict):
            raise PackageError(f"{self.where('limits')}: limits must be a mapping")
        self.unknown_keys(limits, LEGACY_LIMIT_KEYS if version == LEGACY else V2023_LIMIT_KEYS, "limits")
        types, custom_validation, custom_score, required, validator_flags = self.kinds(meta, version)
        grading = meta.get("grading") or {} if version == LEGACY else {}
        if not isinstance(grading, dict):
            raise PackageError(f"{self.where('grading')}: grading must be a mapping")
        objective = str(grading.get("objective", "max"))
        if objective not in ("max", "min"):
            self.faults.append(f"{self.where('grading', 'objective')}: objective must be max or min")
            objective = "max"
        time_limit, time_from = self.time_limit(limits, version)
        if version == LEGACY:
            ac_factor = self.number(limits, "time_multiplier", 5.0, "limits")
            tle_factor = self.number(limits, "time_safety_margin", 2.0, "limits")
            resolution, passes = 1.0, 2
        else:
            multipliers = limits.get("time_multipliers") or {}
            if not isinstance(multipliers, dict):
                raise PackageError(f"{self.where('limits', 'time_multipliers')}: must be a mapping")
            ac_factor = self.number(multipliers, "ac_to_time_limit", 2.0, "limits", "time_multipliers")
            tle_factor = self.number(multipliers, "time_limit_to_tle", 1.5, "limits", "time_multipliers")
            resolution = self.number(limits, "time_resolution", 1.0, "limits")
            passes = int(self.number(limits, "validation_passes", 2, "limits", whole=True))
        name = meta.get("name", os.path.basename(self.folder))
        if isinstance(name, dict):
            name = name.get("en") or next(iter(name.values()), "")
        root = self.test_tree(meta, grading, "scoring" in types)
        problem = Problem(
            folder=self.folder, version=version, name=str(name or os.path.basename(self.folder)), types=types,
            time_limit=time_limit, time_limit_from=time_from, ac_factor=ac_factor, tle_factor=tle_factor,
            resolution=resolution, memory=int(self.number(limits, "memory", 1024, "limits", whole=True)),
            output=int(self.number(limits, "output", 8, "limits", whole=True)),
            code=int(self.number(limits, "code", 128, "limits", whole=True)),
            validation_memory=int(self.number(limits, "validation_memory", 1024, "limits", whole=True)),
            passes=passes, validator_flags=validator_flags, custom_validation=custom_validation,
            custom_score=custom_score, score_required=required, objective=objective, root=root)
        self.programs(problem)
        self.unsupported(meta, problem)
        problem.notes, problem.warnings, problem.faults = self.notes, self.warnings, self.faults
        return problem

    def kinds(self, meta: Table, version: str) -> tuple[tuple[str, ...], bool, bool, bool, tuple[str, ...]]:
        """(types, custom output validation, score.txt allowed, score.txt required, validator flags)."""
        if version == LEGACY:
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
            flags = tuple(str(meta.get("validator_flags", "") or "").split())
            return types, custom, score, score, flags
        raw = meta.get("type", "pass-fail")
        types = tuple(str(t) for t in (raw if isinstance(raw, list) else [raw]))
        for t in types:
            if t not in TYPES:
                self.faults.append(f"{self.where('type')}: unknown type '{t}' (known: {', '.join(TYPES)})")
        if "pass-fail" in types and "scoring" in types:
            self.faults.append(f"{self.where('type')}: a problem is not both pass-fail and scoring")
        return types, False, "scoring" in types, False, ()

    def time_limit(self, limits: Table, version: str) -> tuple[float | None, str]:
        """The fixed time limit and where it comes from: limits.time_limit, else
        the .timelimit file; (None, "") when it is to be computed."""
        if "time_limit" in limits:
            return self.number(limits, "time_limit", 1.0, "limits"), f"{self.where('limits', 'time_limit')}"
        path = os.path.join(self.folder, ".timelimit")
        if os.path.isfile(path) and not os.path.islink(path):
            text = _read_bytes(path, 1024).decode("utf-8", "replace").strip()
            try:
                value = float(text)
            except ValueError:
                value = -1.0
            if not (math.isfinite(value) and value > 0):
                raise PackageError(f"{path}: expected a time limit in seconds, found '{text[:40]}'")
            return value, path
        return None, ""

    # data/
    def settings(self, folder: str, parent: Table, legacy_grading: Table, scoring: bool) -> tuple[Settings, Table]:
        """The settings of the group in folder: its testdata.yaml over its
        parent's (raw values, returned for its subgroups)."""
        raw = dict(parent)
        path = os.path.join(folder, "testdata.yaml")
        if os.path.isfile(path):
            own, lines = load_yaml(path)
            if not isinstance(own, dict):
                raise PackageError(f"{path}: expected a mapping of keys")
            for key in own:
                if key not in TESTDATA_KEYS:
                    close = difflib.get_close_matches(str(key), TESTDATA_KEYS, n=1, cutoff=0.6)
                    hint = f" (did you mean '{close[0]}'?)" if close else ""
                    self.warnings.append(f"{path}:{lines.get((str(key),), 1)}: unknown key '{key}'{hint}; ignored")
                elif key in ("accept_score", "reject_score", "range") and not scoring:
                    self.faults.append(f"{path}:{lines.get((key,), 1)}: {key} applies to scoring problems only")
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
            if flag not in GRADER_FLAGS:
                self.warnings.append(f"{where}: unknown grader flag '{flag}'; ignored")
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
        settings.input_flags = tuple(str(raw.get("input_validator_flags", "") or "").split())
        settings.output_flags = tuple(str(raw.get("output_validator_flags", "") or "").split())
        return settings, raw_for_children

    def group(self, folder: str, name: str, parent: Table, legacy_grading: Table, scoring: bool) -> Group:
        settings, raw = self.settings(folder, parent, legacy_grading, scoring)
        if "ignore_sample" in settings.grader_flags:
            # Also when inherited from data/testdata.yaml: a group below sets its own grader_flags.
            self.faults.append(f"data/{name}: grader_flags ignore_sample is allowed only for data/ itself "
                               "(a group inherits it unless its testdata.yaml sets grader_flags)")
        group = Group(name, settings)
        entries = sorted(os.listdir(folder))
        names = set(entries)
        for entry in entries:
            path = os.path.join(folder, entry)
            if os.path.islink(path):
                target = os.path.realpath(path)
                if not target.startswith(os.path.realpath(self.folder) + os.sep):
                    self.faults.append(f"{self.rel(path)}: a symbolic link that leads out of the problem; ignored")
                    continue
            if os.path.isdir(path):
                group.items.append(self.group(path, f"{name}/{entry}" if name else entry, raw, legacy_grading,
                                              scoring))
            elif entry.endswith(".ans") and entry[:-4] + ".in" in names:
                base = path[:-4]
                group.items.append(Case(f"{name}/{entry[:-4]}" if name else entry[:-4], base + ".in", path, group))
            elif entry.endswith(".in") and entry[:-3] + ".ans" not in names:
                self.faults.append(f"{self.rel(path)}: no answer file {entry[:-3]}.ans beside it")
            elif entry.endswith(".ans"):
                self.faults.append(f"{self.rel(path)}: no input file {entry[:-4]}.in beside it")
        if not group.items and name and name != "sample":
            self.faults.append(f"data/{name}: a test group without tests")
        return group

    def test_tree(self, meta: Table, grading: Table, scoring: bool) -> Group:
        data = os.path.join(self.folder, "data")
        if not os.path.isdir(data):
            raise PackageError(f"{self.folder}: no data/ folder (the tests)")
        legacy = {k: grading[k] for k in ("accept_score", "reject_score", "range", "on_reject") if k in grading}
        for key in legacy:
            if key != "on_reject" and not scoring:
                self.faults.append(f"{self.where('grading', key)}: {key} applies to scoring problems only")
        root_settings, raw = self.settings(data, {}, legacy, scoring)
        if "ignore_sample" in root_settings.grader_flags and root_settings.on_reject == "break":
            self.faults.append("data/testdata.yaml: grader_flags ignore_sample with on_reject: break may leave "
                               "the secret tests unjudged (use on_reject: continue)")
        root = Group("", root_settings)
        for entry in sorted(os.listdir(data)):
            path = os.path.join(data, entry)
            if entry in TEST_FOLDERS and os.path.isdir(path):
                root.items.append(self.group(path, entry, raw, legacy, scoring))
            elif entry in INVALID_FOLDERS and os.path.isdir(path):
                continue
            elif entry != "testdata.yaml":
                self.faults.append(f"data/{entry}: the top of data/ holds only the groups sample and secret")
        if not any(g.name == "secret" for g in root.items):
            self.faults.append(f"{self.rel(data)}: no secret tests (data/secret)")
        if not any(isinstance(g, Group) and g.name == "sample" and g.items for g in root.items):
            self.warnings.append(f"{self.rel(data)}: no sample tests (data/sample)")
        self.invalid_raw = raw
        return root

    # Programs and submissions
    def program_entries(self, folder: str) -> list[str]:
        """Each entry of a programs folder: a file or a folder is one program."""
        if not os.path.isdir(folder):
            return []
        found = []
        for entry in sorted(os.listdir(folder)):
            path = os.path.join(folder, entry)
            if os.path.islink(path) or not (os.path.isdir(path) or languages.is_program_file(entry)):
                continue
            found.append(path)
        return found

    def programs(self, problem: Problem) -> None:
        folder = self.folder
        old = os.path.join(folder, "input_format_validators")
        validators = os.path.join(folder, "input_validators")
        if os.path.isdir(old) and not os.path.isdir(validators):
            self.warnings.append("input_format_validators/ is the old name of input_validators/")
            validators = old
        for path in self.program_entries(validators):
            if path.endswith((".ctd", ".viva")):
                self.notes.append(f"{self.rel(path)}: validation scripts in this language are not run; "
                                  "the tests are not checked by it")
            else:
                problem.input_validators.append(path)
        if not problem.input_validators:
            self.faults.append("input_validators/: no input validator")
        self.output_validator(problem)
        graders = self.program_entries(os.path.join(folder, "graders"))
        if len(graders) > 1:
            self.faults.append("graders/: more than one grader")
        if graders:
            problem.grader = graders[0]
        self.invalid_inputs(problem)
        self.includes(problem)
        self.submissions(problem)

    def output_validator(self, problem: Problem) -> None:
        folder = self.folder
        if problem.version == LEGACY:
            found = self.program_entries(os.path.join(folder, "output_validators"))
            if os.path.isdir(os.path.join(folder, "output_validator")):
                self.warnings.append("output_validator/ is where version 2023-07 looks; version legacy reads "
                                     "output_validators/")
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
                self.warnings.append("output_validators/ is where version legacy looks; version 2023-07 reads "
                                     "output_validator/")
            if os.path.isdir(path):
                entries = [e for e in os.listdir(path) if not e.startswith(".")]
                single = os.path.join(path, entries[0]) if len(entries) == 1 else ""
                problem.output_validator = single if single and os.path.isdir(single) else path
                problem.custom_validation = True
        if problem.interactive and not problem.output_validator:
            raise PackageError(f"{self.yaml_path}: an interactive problem needs an output validator")

    def invalid_inputs(self, problem: Problem) -> None:
        for name in INVALID_FOLDERS:
            base = os.path.join(self.folder, "data", name)
            if not os.path.isdir(base):
                continue
            for dirpath, dirs, files in os.walk(base):
                dirs[:] = sorted(d for d in dirs if not os.path.islink(os.path.join(dirpath, d)))
                settings, _ = self.settings(dirpath, self.invalid_raw, {}, problem.scoring)
                for entry in sorted(files):
                    path = os.path.join(dirpath, entry)
                    if entry.endswith(".in") and not os.path.islink(path):
                        problem.invalid_inputs.append((path, settings.input_flags))

    def includes(self, problem: Problem) -> None:
        base = os.path.join(self.folder, "include")
        if not os.path.isdir(base):
            return
        for entry in sorted(os.listdir(base)):
            folder = os.path.join(base, entry)
            if not os.path.isdir(folder) or os.path.islink(folder):
                continue
            if entry != "default" and not any(lang.ident == entry for lang in languages.LANGUAGES):
                self.warnings.append(f"include/{entry}: no language named '{entry}'; ignored")
                continue
            problem.includes[entry] = {f: _read_bytes(os.path.join(folder, f), languages.SOURCE_BYTES)
                                       for f in languages.list_files(folder)}

    def submissions(self, problem: Problem) -> None:
        base = os.path.join(self.folder, "submissions")
        if not os.path.isdir(base):
            self.faults.append("submissions/: no submissions")
            return
        own = VERSION_FOLDERS[problem.version]
        for entry in sorted(os.listdir(base)):
            path = os.path.join(base, entry)
            if not os.path.isdir(path):
                continue
            if entry not in FOLDERS:
                close = difflib.get_close_matches(entry, own, n=1, cutoff=0.6)
                hint = f" (did you mean '{close[0]}'?)" if close else ""
                self.notes.append(f"submissions/{entry}: not a submission folder of the format{hint}; its "
                                  "submissions are not run")
                continue
            if entry not in own:
                self.notes.append(f"submissions/{entry}: a folder of the other version of the format than "
                                  f"{problem.version}; its submissions are judged by its role all the same")
            verdicts, role = FOLDERS[entry]
            for program in self.program_entries(path):
                submission = Submission(program, entry, verdicts, role)
                self.header_tags(submission)
                problem.submissions.append(submission)
        if not any(s.folder == "accepted" for s in problem.submissions):
            self.faults.append("submissions/accepted: no accepted submission")

    def header_tags(self, submission: Submission) -> None:
        """@EXPECTED_RESULTS@: and @EXPECTED_SCORE@: in the first lines of the
        submission's main file (or any of its files, for a folder)."""
        paths = ([os.path.join(submission.path, f) for f in languages.list_files(submission.path)]
                 if os.path.isdir(submission.path) else [submission.path])
        for path in paths:
            try:
                with safefiles.open_regular(path, self.rel(path)) as f:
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

    def unsupported(self, meta: Table, problem: Problem) -> None:
        for folder, what in (("problem_statement", "statements"), ("statement", "statements"),
                             ("attachments", "attachments")):
            if os.path.isdir(os.path.join(self.folder, folder)):
                self.notes.append(f"{folder}/: {what} are not checked")
        for name in ("submissions.yaml", "expectations.yaml"):
            if os.path.isfile(os.path.join(self.folder, "submissions", name)):
                self.notes.append(f"submissions/{name}: not read; each submission's folder decides its role")
        if "submit-answer" in problem.types:
            self.notes.append(f"{self.where('type')}: submit-answer problems are not judged; their submissions "
                              "are not run")
            problem.submissions = []
        if meta.get("constants"):
            self.notes.append(f"{self.where('constants')}: constants are not substituted into the problem's files")
        if meta.get("languages") not in (None, "all"):
            self.notes.append(f"{self.where('languages')}: the languages allowed are not checked; every "
                              "submission runs")
        if problem.grader:
            custom = [g.name or "data" for g in problem.root.groups() if g.settings.grading == "custom"]
            if custom:
                self.notes.append(f"graders/: custom graders are not run; groups {', '.join(custom)} are graded "
                                  "by the default grader")
        elif any(g.settings.grading == "custom" for g in problem.root.groups()):
            self.faults.append("data/: a group asks for custom grading, but graders/ holds no grader")


def read(folder: str) -> Problem:
    """The problem in folder (which holds problem.yaml)."""
    return _Reader(folder).read()
