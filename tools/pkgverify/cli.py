"""Command line of ./verify."""

from __future__ import annotations

import argparse
import glob
import io
import json
import os
import re
import signal
import sys
import textwrap
import time
import traceback
from types import FrameType
from typing import Optional

from dataclasses import dataclass, field

from .build import cmake, project
from .engine import checks, subset
from .engine.conventions import Conventions
from .engine.judge import Judge
from .engine.programs import TOOL_LIMITS
from .engine.stress import stress
from .errors import Interrupted, PackageError, Refusal, RunnerMissing, WriteFailed, error_text
from .formats.icpc import export
from .formats.icpc import loader as icpc
from .formats.native import newproblem
from .formats.native.conventions import NativeConventions
from .formats.native.package_file import parse as parse_package, short_name_errors, unknown_programs
from .model.problem import ROLE_RULES, Package
from .model.results import ProblemReport
from .report import console as reports
from .report import results_file as results
from .report.console import ConsoleReporter
from .report.html import page as html_report
from .system import cache, outside, processes, runner, worklock

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))

def _fill(text: str) -> str:
    """A paragraph of the help, wrapped without parting a number from its unit."""
    kept = re.sub(r"(\d) (s|MiB|GiB|x)\b", "\\1\0\\2", text)
    return textwrap.fill(kept, 78).replace("\0", " ")


DESCRIPTION = ("""\
Checks the problem package: builds it, then for each problem generates the
tests of its plan, validates them, makes the reference answers with the main
solution, runs every solution on every test under the time and memory limits,
judges each output with the checker and compares the results with the
solution's declared role.

Verdicts: OK accepted, WA wrong answer, PE wrong output format (checker exit
codes 0, 1, 2), PT part of the test's points, TL over the CPU time limit or the
wall-clock cap, RE killed by a signal, a non-zero exit code or more than
{output} MiB of standard output, ML over the memory limit.

{caps}

Runs within 10% of the time limit are run three more times, one at a time,
and judged on the median (at most 60 s of CPU time of repeats per problem);
a run stopped by a cap is decided and never repeated.

An invalid test, a failing generator, a missing program or a main solution
that gives no answer stops the run as a fault of the package, every such
fault of the step named at once. A checker or interactor that gives no
verdict on a run (a crash, an exit code it never gives, an empty result
file) is a fault of that run: the other runs go on, and the run ends with
every fault named.

""" + ROLE_RULES + """

Results are kept in the work folder (cache/) with a key of everything that
decides them (the programs' and the test's bytes, arguments, limits, the
tool and its runner); a later run reuses them unless something in the key
changed, and the tables mark them. --fresh runs everything again.

./verify new NAME creates problem_<name>/, a working problem to start from
(generator, validator, checker, main solution, package.txt, CMakeLists.txt).

Exit code: 0 every role holds, 1 some role is contradicted (or --stress found
a disagreement), 2 a fault of the package or of the command line, an
interruption (SIGINT, SIGTERM) or an unexpected error. The results file
(verify-results.json in the work folder) is written at every end, and drawn
in verify-report.html beside it (one offline page: open it in a browser).

--export icpc OUT_DIR writes each problem in the ICPC problem package format
(its legacy version) after a check in which every role of that problem holds;
a problem the format cannot carry is named with the reason before any test
runs, and the others are checked and exported (exit code 1 when some problem
was not exported). --package OUT_DIR/<short name> (or its zip) checks such a
problem, built from its sources, with the same roles.

One run at a time uses a work folder: a second run there is refused at once
(exit code 2), naming the pid of the run that holds it.""").format(
    output=runner.OUTPUT_LIMIT >> 20, caps=_fill(
        "Caps: every program runs through the runner vrun, with every process it starts (in a PID namespace of "
        "its own where the machine allows), all killed at the end of the run. A solution runs with CPU time "
        f"(user + system of all its processes) up to {checks.TL_STRETCH:g} x the time limit, so that the margin "
        f"shows (over the limit is TL all the same), and a wall-clock cap of 2 x {checks.TL_STRETCH:g} x the "
        "limit + 1 s (TL); its memory is the resident memory of all its processes together with the shared "
        "memory it keeps outside them (files in /tmp and /dev/shm, which are its own where the machine allows, "
        f"memfds), up to the memory limit (ML), and its stack may take all of it; its standard output up to {runner.OUTPUT_LIMIT >> 20} MiB "
        f"(RE); of its standard error the first {runner.STDERR_LIMIT >> 20} MiB are kept, the rest dropped, "
        "never a verdict. The main solution making the answers: CPU time the limit, wall-clock 2 x the limit "
        f"+ 1 s. Generators, validators and checkers: {TOOL_LIMITS.cpu:g} s of CPU time, {TOOL_LIMITS.wall:g} s "
        f"of wall-clock time, {TOOL_LIMITS.memory >> 30} GiB of memory, {TOOL_LIMITS.output >> 30} GiB of "
        "output. Files a package names (tests, answers, zip entries) are read only when they are regular files "
        "inside the problem folder, each at most --max-file-size; a zip unpacks to at most "
        f"{outside.ZIP_TOTAL_LIMIT >> 30} GiB and {outside.ZIP_FILE_LIMIT} entries."))


def parse(argv: list[str]) -> argparse.Namespace:
    p = argparse.ArgumentParser(prog="verify", description=DESCRIPTION,
                                formatter_class=argparse.RawDescriptionHelpFormatter)
    p.add_argument("problems", nargs="*", metavar="PROBLEM",
                   help="problems to check (A, B, C or a package folder name); default all")
    p.add_argument("-j", "--jobs", type=int, default=2, metavar="N",
                   help="programs run at once (default 2; -j 1 for precise timing)")
    p.add_argument("--details", action="store_true", help="also print the solution-by-test matrix: per test and solution the "
                        "verdict, CPU time (s) and peak memory (MiB)")
    p.add_argument("--package", action="append", metavar="FILE",
                   help="package file (or the problem folder holding package.txt) to check instead of the "
                        "repository's problems (repeatable); also a problem in the ICPC problem package format "
                        "(its folder or zip), as --export writes it")
    p.add_argument("--export", nargs=2, metavar=("FORMAT", "OUT_DIR"),
                   help="write each problem whose roles hold in FORMAT (icpc, or icpc:legacy: the legacy "
                        "version of the ICPC problem package format) to OUT_DIR/<short name>/ and "
                        "OUT_DIR/<short name>.zip")
    p.add_argument("--bin", metavar="DIR", help="folder of the programs (default <build folder>/bin)")
    p.add_argument("--work", metavar="DIR",
                   help="folder for tests, outputs and verify-results.json (default build)")
    p.add_argument("--no-build", action="store_true",
                   help="do not build first: use the programs already in the programs folder")
    p.add_argument("--build-dir", metavar="DIR", help="CMake build folder (default build)")
    p.add_argument("--runner", metavar="PATH", help="the runner program (default <build folder>/bin/vrun)")
    p.add_argument("--stress", nargs=3, metavar=("PROBLEM", "SOLUTION1", "SOLUTION2"),
                   help="compare two solutions on small random tests until they disagree, then "
                        "shrink the failing generator command line")
    p.add_argument("--seeds", type=int, default=500, metavar="N",
                   help="seeds tried by --stress (default 500; 0 runs until interrupted)")
    p.add_argument("--first-seed", type=int, default=1, metavar="S", help="first seed of --stress (default 1)")
    p.add_argument("--unsafe", action="store_true",
                   help="run the programs of --package without a box where this machine can make none")
    p.add_argument("--fresh", action="store_true",
                   help="reuse no result of an earlier run: generate, validate and run everything again")
    p.add_argument("--solutions", metavar="LIST",
                   help="check only these solutions: names or globs, separated by commas (sol_a_hash,sol_a_naive*)")
    p.add_argument("--tests", metavar="LIST",
                   help="check only these tests: numbers, ranges (3..7, 3-7) or globs of the plan line or "
                        "file name, separated by commas; roles then hold only over every test")
    p.add_argument("--max-file-size", type=int, default=outside.MAX_FILE_SIZE >> 20, metavar="MIB",
                   help="cap on each file a package names: a test or answer file, a zip entry "
                        f"(default {outside.MAX_FILE_SIZE >> 20})")
    args = p.parse_args(argv)
    if args.max_file_size < 1:
        p.error("--max-file-size needs a positive number of MiB")
    if args.jobs < 1:
        p.error("-j needs a positive number")
    if args.seeds < 0:
        p.error("--seeds needs a number >= 0 (0: until interrupted)")
    if args.export:
        try:
            export.parse_format(args.export[0])
        except ValueError as e:
            p.error(f"--export: {e}")
    if args.export and args.stress:
        p.error("--export and --stress do not go together")
    return args


def package_path(path: str) -> str:
    """A package file, an ICPC problem folder or zip; a problem folder stands
    for its package.txt."""
    if os.path.isdir(path):
        inside = os.path.join(path, "package.txt")
        if os.path.isfile(inside) or not icpc.is_problem(path):
            if not os.path.isfile(inside):
                raise PackageError(f"--package {path}: a folder without package.txt or problem.yaml (give a "
                                   "package file, a problem folder holding package.txt, or a problem in the ICPC "
                                   "problem package format: its folder or zip)")
            return inside
    elif not os.path.exists(path):
        raise PackageError(f"--package {path}: no such file or folder")
    return path


@dataclass
class Problem:
    """A problem to check: its package, read from its format, and the rules of that format."""
    pkg: Package
    rules: Conventions


@dataclass
class RunState:
    """What this run decided before checking: the export's plans, and how
    many problems were refused before any test ran."""
    plans: list[export.Plan] = field(default_factory=list)
    refused: int = 0


def select_packages(args: argparse.Namespace, work: str, bin_dir: str,
                    reporter: ConsoleReporter) -> tuple[list[Problem], list[str]]:
    """The problems to check, each read whole, and every error of their
    files (reported together, before anything is built)."""
    # By default every problem folder of the repository: problem_*/package.txt.
    paths = [package_path(p) for p in args.package] if args.package else \
        sorted(glob.glob(os.path.join(ROOT, "problem_*", "package.txt")))
    if not paths:
        raise PackageError(f"no problem_*/package.txt in {ROOT}")
    read: list[tuple[Problem, list[str]]] = []      # (problem, the errors of its file)
    for path in paths:
        if icpc.is_problem(path):
            pkg, rules = icpc.load(path, work, reporter, args.jobs, bin_dir)
            read.append((Problem(pkg, rules), []))
        else:
            pkg, found = parse_package(path)
            read.append((Problem(pkg, NativeConventions(pkg)), found))
    if args.problems:
        chosen = []
        for wanted in args.problems:
            match = [r for r in read if wanted.lower() in (r[0].pkg.name.lower(), r[0].pkg.ident.lower())]
            if not match:
                raise PackageError(f"no problem named '{wanted}' (known: "
                                   f"{', '.join(r[0].pkg.name or r[0].pkg.ident for r in read)})")
            chosen += match
        read = chosen
    errors = [e for _, found in read for e in found]
    # Two problems with one short name would overwrite each other's export.
    errors += short_name_errors([p.pkg for p, _ in read if not p.pkg.convention])
    return [p for p, _ in read], errors


def program_errors(packages: list[Package], known: set[str], where: str) -> list[str]:
    """An error for each program a package names that is not among known."""
    return [e for pkg in packages if not pkg.convention for e in unknown_programs(pkg, known, where)]


def _bin_programs(bin_dir: str) -> set[str]:
    try:
        return {n for n in os.listdir(bin_dir) if os.access(os.path.join(bin_dir, n), os.X_OK)}
    except OSError:
        return set()


def prepare(args: argparse.Namespace, packages: list[Package], errors: list[str], build_dir: str, bin_dir: str,
            work: str, reporter: ConsoleReporter) -> Optional[dict[str, project.Target]]:
    """Checks the program names against the project (configured, not built)
    or the programs folder (--no-build), reports every error of the package
    files at once, then builds what the packages use. Returns the project's
    targets (None with --no-build)."""
    own = [p for p in packages if not p.convention]   # an imported problem is built from its own sources
    if args.no_build:
        errors = errors + program_errors(own, _bin_programs(bin_dir), f"in {bin_dir}")
    else:
        log_path = os.path.join(build_dir, "verify-build.log")
        os.makedirs(build_dir, exist_ok=True)
        open(log_path, "wb").close()
        known = cmake.configure(ROOT, build_dir, log_path, reporter)
        missing = program_errors(own, cmake.executables(known), "among the project's targets")
        if missing:
            # A problem folder that came since the last configure: configure again, then look.
            known = cmake.configure(ROOT, build_dir, log_path, reporter, again=True)
            missing = program_errors(own, cmake.executables(known), "among the project's targets")
        if errors or missing:
            raise PackageError(error_text(sorted(errors + missing, key=_file_and_line)))
        # An imported problem's programs are built from its own sources; CMake builds the targets it runs.
        programs = [name for p in packages for name in (p.targets if p.convention else p.programs())]
        return cmake.build(ROOT, build_dir, programs, log_path, known, reporter, {work})
    if errors:
        raise PackageError(error_text(sorted(errors, key=_file_and_line)))
    return None


def _file_and_line(error: str) -> tuple[str, int]:
    path, _, rest = error.partition(":")
    line = rest.split(":", 1)[0]
    return path, int(line) if line.isdigit() else 1 << 30


class Session:
    """What this run has found so far, written to the results file at its end,
    whichever end that is."""

    def __init__(self, work: Optional[str], mode: str, reporter: ConsoleReporter) -> None:
        self.work, self.mode, self.reporter = work, mode, reporter
        self.run_id, self.started_at = results.new_run_id(), results.now()
        self.entries: list[results.Entry] = []
        # (Judge, start time, sources hash) of the problem being checked
        self.current: Optional[tuple[Judge, str, str]] = None
        self.report: Optional[str] = None        # the HTML report, once written

    def start_problem(self, judge: Judge) -> None:
        # The sources are hashed as the problem starts, while an interruption still stops the hash.
        self.current = None
        sources = outside.sources_digest(os.path.dirname(judge.pkg.path), self.reporter)
        self.current = (judge, results.now(), sources)

    def finish_problem(self, state: str, fault: str = "") -> None:
        assert self.current is not None   # start_problem() came first
        judge, ran_at, sources = self.current
        self.current = None
        self.entries.append(results.problem_entry(judge.report, state, ran_at, self.run_id, sources, fault))

    def write(self, exit_code: int, end: str, reason: str) -> Optional[str]:
        """Writes the results file and the report; the results file's path, or
        None without a work folder. Raises WriteFailed."""
        reason = one_line(reason)
        if self.current:
            # The problem being checked ends as the run does.
            state = end if end in ("interrupted", "fault", "error") else "interrupted"
            self.finish_problem(state, reason if end in ("fault", "error") else "")
        if self.work is None:
            return None
        path = results.write(self.work, exit_code, end, reason, self.entries, self.mode, self.run_id,
                             self.started_at)
        with open(path, encoding="utf-8") as f:
            self.report = html_report.write(json.load(f), os.path.join(self.work, html_report.FILE_NAME))
        return path


def one_line(text: str) -> str:
    """A message of several lines as one: 'N errors: a; b; c'."""
    lines = [line.strip() for line in text.splitlines() if line.strip()]
    if len(lines) > 1 and lines[0].endswith(":"):
        return lines[0] + " " + "; ".join(lines[1:])
    return "; ".join(lines)


def _interrupt(signum: int, frame: Optional[FrameType]) -> None:
    if processes.stopping():
        return
    processes.stop_all()
    raise Interrupted(signal.Signals(signum).name)


_box_chosen: list[str] = []      # the runner whose box was probed


def use_runner(path: str, args: argparse.Namespace) -> None:
    """The runner every program goes through, and its box: where none can be
    had (no user namespaces and not root), a package named by --package is
    refused unless --unsafe; the repository's own run unboxed, with a warning."""
    runner.use(path)
    if path in _box_chosen:
        return
    _box_chosen.append(path)
    if runner.box_parts():
        runner.use_box(True)
        return
    runner.use_box(False)
    if args.package and not args.unsafe:
        raise PackageError("no box can be made on this machine (no user namespaces, and not root): the programs of "
                           "--package are untrusted and run only in a box; give --unsafe to run them without one")
    print("verify: warning: no box can be made on this machine (no user namespaces, and not root): the programs "
          "run without one", file=sys.stderr)


def main(argv: Optional[list[str]] = None) -> int:
    argv = sys.argv[1:] if argv is None else argv
    # A name the system gives in another encoding (a folder's) is written as
    # on standard error (caf\udce9), whatever the locale: never an error.
    if isinstance(sys.stdout, io.TextIOWrapper):
        sys.stdout.reconfigure(errors="backslashreplace")
    if argv[:1] == ["new"]:
        return new_problem(argv[1:])
    args = parse(argv)
    reporter = ConsoleReporter()
    start = time.monotonic()
    for sig in (signal.SIGINT, signal.SIGTERM, signal.SIGHUP):
        signal.signal(sig, _interrupt)
    session = Session(None, "stress" if args.stress else "check", reporter)
    outside.set_max_file_size(args.max_file_size << 20)
    lock = None
    try:
        work = os.path.abspath(args.work or os.path.join(ROOT, "build"))
        if os.path.exists(work) and not os.path.isdir(work):
            raise PackageError(f"--work {work} is not a folder")
        lock = worklock.acquire(work)
        if lock.taken_over:
            print(f"verify: note: the run of pid {lock.taken_over} ended without releasing {work}: taken over",
                  file=sys.stderr)
        session.work = work
        build_dir = os.path.abspath(args.build_dir or os.path.join(ROOT, "build"))
        bin_dir = os.path.abspath(args.bin or os.path.join(build_dir, "bin"))
        if args.stress:
            args.problems = [args.stress[0]]
        runner_path = os.path.abspath(args.runner or os.path.join(build_dir, "bin", "vrun"))
        if os.access(runner_path, os.X_OK):
            use_runner(runner_path, args)   # an imported problem's programs are built in the box
        problems, errors = select_packages(args, work, bin_dir, reporter)
        targets = prepare(args, [p.pkg for p in problems], errors, build_dir, bin_dir, work, reporter)
        state = RunState()
        if args.export:
            if targets is None:
                targets = cmake.describe(ROOT, build_dir, os.path.join(build_dir, "verify-build.log"), reporter)
            # Decided before any test runs: refused problems are named now and not checked.
            state.plans, refused = export.plan_all([p.pkg for p in problems], targets)
            for pkg, reason in refused:
                print(f"verify: {pkg.name} not exported: {reason}", flush=True)
            state.refused = len(refused)
            planned = {id(plan.pkg) for plan in state.plans}
            problems = [p for p in problems if id(p.pkg) in planned]
            if not problems:
                print("verify: nothing to export", flush=True)
                return 1
        use_runner(runner_path, args)
        os.makedirs(work, exist_ok=True)
        if args.stress:
            judge = Judge(problems[0].pkg, problems[0].rules, bin_dir, work, args.jobs, reporter)
            judge.check_programs()
            code = stress(judge, args.stress[1], args.stress[2], args.first_seed, args.seeds, args.jobs,
                          lambda text: print(text, flush=True))
            _quiet_signals()
            session.write(code, "contradicted" if code else "success",
                          "the solutions disagree" if code else "no disagreement")
            return code
        return check(problems, bin_dir, session, args, state, start, runner_path)
    except WriteFailed as e:
        print(f"verify: {e}", file=sys.stderr)
        return 2
    except (PackageError, RunnerMissing) as e:
        print(f"verify: {e}", file=sys.stderr)
        _write_or_say(session, 2, "fault", str(e))
        return 2
    except Interrupted as e:
        print(f"verify: interrupted{f' ({e})' if str(e) else ''}; partial results kept", file=sys.stderr)
        _write_or_say(session, 2, "interrupted", f"interrupted by {e}" if str(e) else "interrupted")
        return 2
    except BrokenPipeError:
        # The reader of the output went away (./verify | head): ./verify stops quietly.
        _write_or_say(session, 2, "error", "the reader of the output went away")
        raise
    except Exception as e:   # noqa: BLE001 - one line, never a traceback
        full = outside.no_space(e, f"writing {e.filename}") if isinstance(e, OSError) else None
        if full:
            print(f"verify: {full}", file=sys.stderr)
            _write_or_say(session, 2, "fault", str(full))
            return 2
        where = traceback.extract_tb(e.__traceback__)[-1]
        text = f"unexpected error: {type(e).__name__}: {e} ({os.path.basename(where.filename)}:{where.lineno})"
        print(f"verify: {text}", file=sys.stderr)
        _write_or_say(session, 2, "error", text)
        return 2
    finally:
        if lock:
            lock.release()


def new_problem(argv: list[str]) -> int:
    """./verify new NAME."""
    p = argparse.ArgumentParser(prog="verify new", description=(
        "Creates problem_<name>/, a working problem to start from: the sum of n integers, with a generator "
        "(gen_<name>), a validator (val_<name>), a checker (chk_<name>), the main solution (sol_<name>), "
        "package.txt, a sample test and a CMakeLists.txt. ./verify NAME then passes; edit from there."))
    p.add_argument("name", metavar="NAME", help="the problem's name (letters, digits, underscores), e.g. D")
    name = p.parse_args(argv).name
    why = newproblem.refusal(ROOT, name)
    if why:
        print(f"verify new: {why}", file=sys.stderr)
        return 2
    folder = newproblem.create(ROOT, name)
    rel = os.path.relpath(folder, os.getcwd())
    print(f"created {folder}: gen.cpp, val.cpp, chk.cpp, sol.cpp, package.txt, CMakeLists.txt, tests/sample.txt")
    print(f"check it with: ./verify {name}   (then edit {os.path.join(rel, 'package.txt')} and the programs)")
    return 0


def _quiet_signals() -> None:
    """From here on signals are ignored: the results file is written whole."""
    for sig in (signal.SIGINT, signal.SIGTERM, signal.SIGHUP):
        signal.signal(sig, signal.SIG_IGN)


def _write_or_say(session: Session, exit_code: int, end: str, reason: str) -> None:
    _quiet_signals()
    try:
        session.write(exit_code, end, reason)
    except WriteFailed as e:
        print(f"verify: {e}", file=sys.stderr)
    except Exception as e:   # noqa: BLE001
        print(f"verify: the results could not be written: {type(e).__name__}: {e}", file=sys.stderr)


class _Exporting:
    """--export: each problem is written once its own check is clean."""

    def __init__(self, out: str, state: RunState) -> None:
        self.out = os.path.abspath(out)
        self.plans = {id(plan.pkg): plan for plan in state.plans}
        self.header = export.single_header(os.path.join(ROOT, "vardex"))
        self.exported, self.missing = 0, state.refused

    def problem(self, result: ProblemReport) -> None:
        pkg = result.package
        if result.subset:
            reason = "--tests and --solutions check a part of the problem"
        elif result.checks.faults:
            reason = "the package has faults"
        elif not all(s.holds() for s in result.solutions):
            reason = "a judge would see the contradicted roles as failed expectations"
        else:
            os.makedirs(self.out, exist_ok=True)
            try:
                folder, zip_path = export.export_problem(self.plans[id(pkg)], result, self.out, self.header)
            except Refusal as e:
                reason = str(e)
            else:
                self.exported += 1
                print(f"verify: exported {folder} ({zip_path})", flush=True)
                return
        self.missing += 1
        print(f"verify: {pkg.name} not exported: {reason}", flush=True)

    def summary(self) -> None:
        if self.missing:
            print(f"verify: {self.exported} problem{'s' if self.exported != 1 else ''} exported, "
                  f"{self.missing} not exported (named above)", flush=True)


def proved_text(done: list[ProblemReport]) -> str:
    """What a run without contradictions proved: "every role holds" for whole
    problems; on a part of a problem only that no role is contradicted on the
    tests run, or that the roles of the solutions run hold."""
    parts = []
    for result in done:
        subset = result.subset
        if not subset:
            continue
        pkg = result.package
        if subset.get("tests") is not None:
            parts.append(f"{pkg.name}: no role contradicted on {len(result.tests)} of {len(pkg.plan)} tests")
        else:
            parts.append(f"{pkg.name}: the roles of {len(result.solutions)} of {len(pkg.solutions)} solutions hold")
    if not parts:
        return "every role holds"
    if len(parts) < len(done):
        parts.append("every role of the other problems holds")
    return "; ".join(parts)


def _not_checked(packages: list[Package]) -> str:
    """'statements (Mean, Twice), attachments (Twice)': Package.unchecked of each problem."""
    parts: dict[str, list[str]] = {}
    for pkg in packages:
        for part in pkg.unchecked:
            parts.setdefault(part, []).append(pkg.name)
    return ", ".join(f"{part} ({', '.join(names)})" for part, names in parts.items())


def check(problems: list[Problem], bin_dir: str, session: Session, args: argparse.Namespace, state: RunState,
          start: float, runner_path: str) -> int:
    contradicted: list[str] = []
    done: list[ProblemReport] = []
    faults: list[str] = []
    exporting = _Exporting(args.export[1], state) if args.export else None
    packages = [p.pkg for p in problems]
    chosen = [(subset.tests(args.tests, pkg), subset.solutions(args.solutions, pkg)) for pkg in packages]
    tool = cache.tool_digest(os.path.dirname(os.path.abspath(__file__)), runner_path)
    assert session.work is not None   # main() sets the work folder first
    for problem, (tests, solutions) in zip(problems, chosen):
        pkg = problem.pkg
        judge = Judge(pkg, problem.rules, bin_dir, session.work, args.jobs, session.reporter, fresh=args.fresh,
                      tool=tool, tests=tests, solutions=solutions)
        session.start_problem(judge)
        result = judge.run()
        done.append(result)
        session.finish_problem("complete")
        print(reports.problem_table(result), flush=True)
        if args.details:
            print(reports.details(result))
        print(flush=True)
        contradicted += [f"{pkg.name}: {s.solution.name} ({reports.role_text(s.solution)})"
                         for s in result.solutions if s.holds() is False]
        faults += [f"{pkg.name}: {f}" for f in result.checks.faults]
        if exporting:
            exporting.problem(result)
    exit_code = 2 if faults else 1 if contradicted or (exporting and exporting.missing) else 0
    proved = proved_text(done)
    reason = "; ".join(([f"{len(faults)} fault(s) of the package: " + "; ".join(faults)] if faults else [])
                       + ([f"roles contradicted: {'; '.join(contradicted)}"] if contradicted else [])
                       + ([f"{exporting.missing} problem(s) not exported"] if exporting and exporting.missing
                          else [])) \
        or proved
    # Parts of an imported problem the tool does not check (they change no verdict): named, never passed over.
    not_checked = _not_checked(packages)
    if not_checked and not faults:
        reason += f"; not checked: {not_checked}"
    _quiet_signals()
    json_path = session.write(exit_code, "fault" if faults else "contradicted" if contradicted else "success", reason)
    elapsed = time.monotonic() - start
    if faults:
        print(f"verify: {len(faults)} fault(s) of the package (listed as FAULT above; {elapsed:.1f} s; {json_path})")
    if contradicted:
        print(f"verify: roles contradicted: {'; '.join(contradicted)} ({elapsed:.1f} s; {json_path})")
    elif not faults:
        skipped = [f"{p.name}: {s}" for p in packages for s in p.skipped]
        unchecked = f"; not checked: {not_checked}" if not_checked else ""
        if skipped:
            print(f"verify: {proved.replace('every role holds', 'every role checked holds')}; {len(skipped)} "
                  f"submission(s) not run, their roles unknown: {'; '.join(skipped)}{unchecked} ({elapsed:.1f} s; "
                  f"results in {json_path})")
        else:
            print(f"verify: {proved}{unchecked} ({elapsed:.1f} s; results in {json_path})")
    if exporting:
        exporting.summary()
    if session.report:
        print(f"verify: report in {session.report}")
    return exit_code
