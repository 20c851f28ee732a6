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
from .engine import checks, subset, timelimit, workbench as bench
from .engine.conventions import Conventions
from .engine.judge import Judge
from .engine.programs import TOOL_LIMITS
from .engine.stress import stress
from .errors import Interrupted, PackageError, Refusal, RunnerMissing, WriteFailed, error_text
from .formats.contest import contest_file, problemset
from .formats.contest import package as contest_package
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
from .report import workbench as shown
from .report.html import page as html_report
from .system import cache, cores, interact, outside, processes, runner, worklock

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

./verify new NAME [--kind batch|scored|interactive] creates problem_<name>/,
a working problem to start from (generator, validator, checker or
interactor, main solution, a wrong one, statement, package.txt,
CMakeLists.txt) that passes as made and exports.

The setter's workbench (each with --help): ./verify show PROBLEM TEST
[SOLUTION] shows a test, its answer and a solution's output run now with
where it differs, its verdict and message; ./verify run PROBLEM SOLUTION
[TEST | -] runs one solution on a test or on input typed or piped (an
interactive pair with its exchange as it happens); ./verify time-limit
[PROBLEM ...] proposes a time limit from the runs.

Exit code: 0 every role holds, 1 some role is contradicted (or --stress found
a disagreement), 2 a fault of the package or of the command line, an
interruption (SIGINT, SIGTERM) or an unexpected error. The results file
(verify-results.json in the work folder) is written at every end, and drawn
in verify-report.html beside it (one offline page: open it in a browser).

./verify with no problem named checks the problems of the contest file
(contest.txt at the root, or --contest FILE) and renders its problem set and
samples zip into the work folder's contest/; each statement is rendered to
PDF and HTML in the problem's folder there (tests/<problem>/statement/).

--export icpc OUT_DIR writes each problem in the ICPC problem package format
(its legacy version; icpc:2025-09 its version 2025-09) after a check in which
every role of that problem holds; --export contest OUT_DIR (contest:2025-09)
writes the contest package: contest.yaml, problems.yaml, the problems, the
problem set and the samples zip;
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


JOBS_HELP = (f"programs run at once (default {cores.default_jobs()}: one per processor this tool may use, its CPU "
             "affinity); each run is pinned to a processor of its own, as judges pin runs. Ask for fewer with "
             "-j N, or give the tool fewer processors (taskset -c 0-3 ./verify)")


def parse(argv: list[str]) -> argparse.Namespace:
    p = argparse.ArgumentParser(prog="verify", description=DESCRIPTION,
                                formatter_class=argparse.RawDescriptionHelpFormatter)
    p.add_argument("problems", nargs="*", metavar="PROBLEM",
                   help="problems to check (A, B, C or a package folder name); default all")
    p.add_argument("-j", "--jobs", type=int, default=cores.default_jobs(), metavar="N", help=JOBS_HELP)
    p.add_argument("--details", action="store_true", help="also print the solution-by-test matrix: per test and solution the "
                        "verdict, CPU time (s) and peak memory (MiB)")
    p.add_argument("--package", action="append", metavar="FILE",
                   help="package file (or the problem folder holding package.txt) to check instead of the "
                        "repository's problems (repeatable); also a problem in the ICPC problem package format "
                        "(its folder or zip), as --export writes it")
    p.add_argument("--export", nargs=2, metavar=("FORMAT", "OUT_DIR"),
                   help="write each problem whose roles hold in FORMAT (icpc, or icpc:legacy: the legacy "
                        "version of the ICPC problem package format; icpc:2025-09 its version 2025-09) to "
                        "OUT_DIR/<short name>/ and OUT_DIR/<short name>.zip; contest (contest:2025-09): the "
                        "contest package, its problems that way with contest.yaml, problems.yaml, the problem "
                        "set and the samples zip")
    p.add_argument("--contest", metavar="FILE",
                   help="the contest file (or the folder holding contest.txt) whose problems are checked when "
                        "none is named (default: contest.txt at the repository's root, when there is one)")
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
    p.add_argument("--all-tests", action="store_true",
                   help="run every test of every solution, even once its role is decided (an ICPC problem's "
                        "submission whose final verdict its earlier tests decide runs no more of them)")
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
    if args.contest and args.package:
        p.error("--contest and --package do not go together: a contest names its problems")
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
    """What this run decided before checking: the export's plans, how many
    problems were refused before any test ran, and the contest checked."""
    plans: list[export.Plan] = field(default_factory=list)
    refused: int = 0
    contest: Optional[contest_file.Contest] = None


def contest_of(args: argparse.Namespace) -> Optional[contest_file.Contest]:
    """The contest whose problems a run without --package checks, if any."""
    if args.package:
        return None
    path = contest_file.find(args.contest, ROOT)
    return contest_file.load(path) if path else None


def label_of(contest: Optional[contest_file.Contest], pkg: Package) -> str:
    """The problem's label in the contest ('' outside it)."""
    found = contest.problem_of(os.path.dirname(pkg.path)) if contest else None
    return found.label if found else ""


def select_packages(args: argparse.Namespace, work: str, bin_dir: str, reporter: ConsoleReporter,
                    contest: Optional[contest_file.Contest] = None) -> tuple[list[Problem], list[str]]:
    """The problems to check, each read whole, and every error of their
    files (reported together, before anything is built)."""
    # By default the contest's problems, else every problem folder of the
    # repository (problem_*/package.txt); a problem named may also be a
    # problem folder beside the contest file.
    folders = sorted(glob.glob(os.path.join(os.path.dirname(contest.path) if contest else ROOT, "problem_*",
                                            "package.txt")))
    if contest:
        ours = [package_path(p.folder) for p in contest.problems]
        folders = ours + ([f for f in folders if contest.problem_of(os.path.dirname(f)) is None]
                          if args.problems else [])
    paths = [package_path(p) for p in args.package] if args.package else folders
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
            # A contest's label when no problem has that name (problem_d's D before the contest's D).
            match = match or [r for r in read if label_of(contest, r[0].pkg).lower() == wanted.lower()]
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
        self.contest: Optional[dict[str, object]] = None   # the contest published by this run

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
                             self.started_at, self.contest)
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
    if argv[:1] and argv[0] in WORKBENCH:
        return workbench(argv[0], argv[1:])
    args = parse(argv)
    reporter = ConsoleReporter()
    start = time.monotonic()
    _begin(args)
    session = Session(None, "stress" if args.stress else "check", reporter)
    lock = None
    try:
        work, lock = _work_folder(args)
        if lock.taken_over:
            print(f"verify: note: the run of pid {lock.taken_over} ended without releasing {work}: taken over",
                  file=sys.stderr)
        session.work = work
        build_dir, bin_dir = _build_folders(args)
        if args.stress:
            args.problems = [args.stress[0]]
        state = RunState(contest=None if args.stress else contest_of(args))
        runner_path = os.path.abspath(args.runner or os.path.join(build_dir, "bin", "vrun"))
        if os.access(runner_path, os.X_OK):
            use_runner(runner_path, args)   # an imported problem's programs are built in the box
        problems, errors = select_packages(args, work, bin_dir, reporter, state.contest)
        targets = prepare(args, [p.pkg for p in problems], errors, build_dir, bin_dir, work, reporter)
        if args.export:
            if targets is None:
                targets = cmake.describe(ROOT, build_dir, os.path.join(build_dir, "verify-build.log"), reporter)
            # Decided before any test runs: refused problems are named now and not checked.
            chosen = export.parse_format(args.export[0])
            if chosen.kind == "contest" and state.contest is None:
                raise PackageError("--export contest: no contest file (contest.txt at the root, or --contest FILE)")
            state.plans, refused = export.plan_all([p.pkg for p in problems], targets, chosen.version)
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
    """./verify new NAME [--kind KIND]."""
    p = argparse.ArgumentParser(prog="verify new", description=_fill(
        "Creates problem_<name>/, a working problem to start from: the sum of n integers, with a generator "
        "(gen_<name>), a validator (val_<name>), a checker (chk_<name>) or, for an interactive problem, an "
        "interactor (int_<name>), the main solution (sol_<name>), a deliberately wrong one (wrong_<name>), a "
        "statement, a licence line, package.txt, a sample test and a CMakeLists.txt. ./verify NAME and its "
        "export then pass; edit from there. Kinds: batch (the default), scored (groups of tests worth points, "
        "a score role), interactive (the solution talks with an interactor)."))
    p.add_argument("name", metavar="NAME", help="the problem's name (letters, digits, underscores), e.g. D")
    p.add_argument("--kind", choices=list(newproblem.KINDS), default="batch", help="the kind of problem")
    args = p.parse_args(argv)
    name = args.name
    why = newproblem.refusal(ROOT, name)
    if why:
        print(f"verify new: {why}", file=sys.stderr)
        return 2
    folder = newproblem.create(ROOT, name, args.kind)
    rel = os.path.relpath(folder, os.getcwd())
    files = ", ".join(newproblem.template_files(args.kind))
    print(f"created {folder} ({args.kind}): {files}")
    print(f"check it with: ./verify {name}   (then edit {os.path.join(rel, 'package.txt')} and the programs)")
    return 0


def _begin(args: argparse.Namespace) -> None:
    """What every checking command sets first: SIGINT, SIGTERM and SIGHUP
    interrupt the run, and files from outside are read up to --max-file-size."""
    for sig in (signal.SIGINT, signal.SIGTERM, signal.SIGHUP):
        signal.signal(sig, _interrupt)
    outside.set_max_file_size(args.max_file_size << 20)


def _work_folder(args: argparse.Namespace) -> tuple[str, worklock.Lock]:
    """The work folder (--work, else build/), held by this run's lock."""
    work = os.path.abspath(args.work or os.path.join(ROOT, "build"))
    if os.path.exists(work) and not os.path.isdir(work):
        raise PackageError(f"--work {work} is not a folder")
    return work, worklock.acquire(work)


def _build_folders(args: argparse.Namespace) -> tuple[str, str]:
    """The CMake build folder (--build-dir, else build/) and the programs' folder (--bin, else its bin/)."""
    build_dir = os.path.abspath(args.build_dir or os.path.join(ROOT, "build"))
    return build_dir, os.path.abspath(args.bin or os.path.join(build_dir, "bin"))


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

    def __init__(self, out: str, state: RunState, kind: str) -> None:
        self.out = os.path.abspath(out)
        self.plans = {id(plan.pkg): plan for plan in state.plans}
        self.header = export.single_header(os.path.join(ROOT, "vardex"))
        self.exported, self.missing = 0, state.refused
        self.contest = state.contest if kind == "contest" else None
        self.done: list[contest_package.Exported] = []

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
                if self.contest:
                    self.done.append(contest_package.Exported(label_of(self.contest, pkg), self.plans[id(pkg)],
                                                              result))
                print(f"verify: exported {folder} ({zip_path})", flush=True)
                return
        self.missing += 1
        print(f"verify: {pkg.name} not exported: {reason}", flush=True)

    def summary(self) -> None:
        if self.missing:
            print(f"verify: {self.exported} problem{'s' if self.exported != 1 else ''} exported, "
                  f"{self.missing} not exported (named above)", flush=True)

    def finish_contest(self, published: Optional[problemset.Published]) -> bool:
        """--export contest: the contest's own files, once every problem of it is
        exported; whether they were written."""
        if not self.contest:
            return True
        if self.missing or published is None or published.faults:
            why = ("some problem was not exported" if self.missing else
                   "the run did not check every problem of the contest whole" if published is None else
                   "its problem set has faults")
            print(f"verify: the contest package was not written to {self.out}: {why}", flush=True)
            return False
        written = contest_package.write(self.contest, self.done, published, self.out)
        for kind, name in (("pdf", "the problem set"), ("samples", "the samples zip")):
            if kind not in published.files:
                print(f"verify: the contest package holds no {name}: it was not rendered (named above)", flush=True)
        print(f"verify: exported the contest {self.contest.ident} to {self.out} ({', '.join(written)})", flush=True)
        return True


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


def publish_contest(contest: Optional[contest_file.Contest], done: list[ProblemReport], session: Session,
                    args: argparse.Namespace) -> Optional[problemset.Published]:
    """The problem set and samples zip of a run that checked every problem of
    the contest whole; None for any other run."""
    checked = problemset.problem_labels(contest, done) if contest else []
    if contest is None or args.problems or any(r.subset for r in done) or len(checked) < len(contest.problems):
        return None
    assert session.work is not None
    published = problemset.publish(contest, checked, session.work, session.reporter, args.fresh)
    for line in published.left_out:
        print(f"verify: not in the problem set: {line}", flush=True)
    session.contest = {"name": contest.name, "id": contest.ident, "file": contest.path,
                       "files": published.files, "faults": published.faults}
    return published


def check(problems: list[Problem], bin_dir: str, session: Session, args: argparse.Namespace, state: RunState,
          start: float, runner_path: str) -> int:
    contradicted: list[str] = []
    done: list[ProblemReport] = []
    faults: list[str] = []
    exporting = _Exporting(args.export[1], state, export.parse_format(args.export[0]).kind) if args.export else None
    packages = [p.pkg for p in problems]
    chosen = [(subset.tests(args.tests, pkg), subset.solutions(args.solutions, pkg)) for pkg in packages]
    tool = cache.tool_digest(os.path.dirname(os.path.abspath(__file__)), runner_path)
    assert session.work is not None   # main() sets the work folder first
    for problem, (tests, solutions) in zip(problems, chosen):
        pkg = problem.pkg
        judge = Judge(pkg, problem.rules, bin_dir, session.work, args.jobs, session.reporter, fresh=args.fresh,
                      tool=tool, tests=tests, solutions=solutions, all_tests=args.all_tests)
        session.start_problem(judge)
        result = judge.run()
        done.append(result)
        session.finish_problem("complete")
        print(reports.problem_table(result, reports.Palette(reports.colour_wanted(sys.stdout))), flush=True)
        if args.details:
            print(reports.details(result))
        print(flush=True)
        contradicted += [f"{pkg.name}: {s.solution.name} ({reports.role_text(s.solution)})"
                         for s in result.solutions if s.holds() is False]
        faults += [f"{pkg.name}: {f}" for f in result.checks.faults]
        if exporting:
            exporting.problem(result)
    published = publish_contest(state.contest, done, session, args)
    if published:
        faults += [f"contest: {f}" for f in published.faults]
    contest_written = exporting.finish_contest(published) if exporting else True
    exit_code = 2 if faults else 1 if contradicted or (exporting and exporting.missing) or not contest_written else 0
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


# The setter's workbench: ./verify show, ./verify run, ./verify time-limit.

WORKBENCH = ("show", "run", "time-limit")

WORKBENCH_HELP = {
    "show": "Shows one test of a problem: its plan line, input and answer; with a solution, its output run now "
            "under the problem's limits, where it first differs from the answer, the verdict, time, memory and the "
            "checker's (or interactor's) message; without one, each solution's verdict on it. Large files show "
            "their head and tail with their sizes. TEST names tests as --tests does (a number, a range, a glob of "
            "the plan line or file name) or a group by its name.",
    "run": "Runs one solution now, under the problem's limits, on one test (named as --tests names them) or on "
           "standard input typed or piped (- or nothing): its output, verdict (a typed input that the validator "
           "accepts is answered by the main solution and judged), time and memory. In an interactive problem the "
           "solution is paired with the interactor (the input typed is the interactor's test) and the exchange "
           "shows as it happens: '<' the interactor wrote it, '>' the solution did.",
    "time-limit": "Checks each problem whole (reusing what earlier runs found) and proposes a time limit: the "
                  f"slowest accepted run times {timelimit.ACCEPTED_FACTOR:g}, rounded up to "
                  f"{timelimit.RESOLUTION:g} s, if the time-limit solutions' slowest runs stay over it by "
                  f"{timelimit.TIME_LIMIT_FACTOR:g} times; says so when no limit separates them. Exit code 0 "
                  "when a limit is proposed for every problem, 1 otherwise, 2 for a fault.",
}


def workbench_arguments(command: str, argv: list[str]) -> argparse.Namespace:
    p = argparse.ArgumentParser(prog=f"verify {command}", description=_fill(WORKBENCH_HELP[command]))
    if command == "show":
        p.add_argument("problem", metavar="PROBLEM", help="the problem (A, B, C or a package folder name)")
        p.add_argument("tests", metavar="TEST", help="the test: a number, range, glob or group name")
        p.add_argument("solution", nargs="?", metavar="SOLUTION", help="the solution to run on it")
    elif command == "run":
        p.add_argument("problem", metavar="PROBLEM", help="the problem (A, B, C or a package folder name)")
        p.add_argument("solution", metavar="SOLUTION", help="the solution to run")
        p.add_argument("tests", nargs="?", default="-", metavar="TEST",
                       help="the test (as --tests names them), or - for standard input (the default)")
    else:
        p.add_argument("problems", nargs="*", metavar="PROBLEM", help="the problems (default all)")
    p.add_argument("--package", action="append", metavar="FILE", help="package file or problem folder (repeatable)")
    p.add_argument("-j", "--jobs", type=int, default=cores.default_jobs(), metavar="N", help=JOBS_HELP)
    p.add_argument("--bin", metavar="DIR", help="folder of the programs (default <build folder>/bin)")
    p.add_argument("--work", metavar="DIR", help="folder for tests and outputs (default build)")
    p.add_argument("--no-build", action="store_true", help="do not build first")
    p.add_argument("--build-dir", metavar="DIR", help="CMake build folder (default build)")
    p.add_argument("--runner", metavar="PATH", help="the runner program (default <build folder>/bin/vrun)")
    p.add_argument("--max-file-size", type=int, default=outside.MAX_FILE_SIZE >> 20, metavar="MIB",
                   help="cap on each file a package names, and on the input typed or piped")
    args = p.parse_args(argv)
    if args.jobs < 1:
        p.error("-j needs a positive number")
    if command != "time-limit":
        args.problems = [args.problem]
    return args


def workbench(command: str, argv: list[str]) -> int:
    """./verify show | run | time-limit: the package is read, built and
    checked as far as the command needs, under the work folder's lock."""
    args = workbench_arguments(command, argv)
    reporter = ConsoleReporter()
    _begin(args)
    lock = None
    try:
        work, lock = _work_folder(args)
        build_dir, bin_dir = _build_folders(args)
        problems, errors = select_packages(args, work, bin_dir, reporter)
        prepare(args, [p.pkg for p in problems], errors, build_dir, bin_dir, work, reporter)
        runner_path = os.path.abspath(args.runner or os.path.join(build_dir, "bin", "vrun"))
        runner.use(runner_path)
        tool = cache.tool_digest(os.path.dirname(os.path.abspath(__file__)), runner_path)
        palette = reports.Palette(reports.colour_wanted(sys.stdout))
        if command == "time-limit":
            return _time_limits(problems, bin_dir, work, args.jobs, reporter, tool)
        problem = problems[0]
        if command == "show":
            return _show(problem, args, bin_dir, work, reporter, tool, palette)
        return _run_by_hand(problem, args, bin_dir, work, reporter, tool, palette)
    except (PackageError, RunnerMissing, WriteFailed) as e:
        print(f"verify {command}: {e}", file=sys.stderr)
        return 2
    except Interrupted as e:
        print(f"verify {command}: interrupted{f' ({e})' if str(e) else ''}", file=sys.stderr)
        return 2
    finally:
        if lock:
            lock.release()


def _show(problem: Problem, args: argparse.Namespace, bin_dir: str, work: str, reporter: ConsoleReporter,
          tool: str, palette: reports.Palette) -> int:
    pkg = problem.pkg
    numbers = subset.tests(args.tests, pkg, "show")
    if args.solution is None:
        # Every solution on the tests, as a check of them finds it (reused while nothing changed).
        judge = Judge(pkg, problem.rules, bin_dir, work, args.jobs, reporter, tool=tool, tests=numbers)
        result = judge.run()
        for test in result.tests:
            print("\n".join(shown.test_lines(pkg.name, test, bench.excerpt(test.path), bench.excerpt(test.answer))
                            + ["verdicts (from the check of this test):"]
                            + shown.verdict_lines(result, test.number, palette)), flush=True)
        print("\n".join(reports.findings_lines(result, palette)), flush=True)
        return 2 if result.checks.faults else 0
    pkg.solution(args.solution)
    judge = Judge(pkg, problem.rules, bin_dir, work, args.jobs, reporter, tool=tool, tests=numbers,
                  solutions=[args.solution])
    workbench = bench.Bench(judge, work)
    failed = False
    for test in workbench.prepare():
        run = workbench.run(args.solution, test)
        output = bench.excerpt(run.output)
        diff = bench.first_difference(run.output, test.answer) if output and os.path.isfile(test.answer) else None
        print(shown.show_text(pkg.name, test, bench.excerpt(test.path), bench.excerpt(test.answer), run, output,
                              diff, bool(pkg.interactor), palette), flush=True)
        failed = failed or run.outcome is None
    for fault in workbench.findings.faults:
        print(f"{palette.paint('FAULT')}: {fault}", flush=True)
    return 2 if failed or workbench.findings.faults else 0


def _typed_input() -> bytes:
    """Standard input, typed or piped, within --max-file-size."""
    if sys.stdin.isatty():
        print("verify run: type the input, then Ctrl-D on a line of its own", file=sys.stderr, flush=True)
    cap = outside.max_file_size()
    data = sys.stdin.buffer.read(cap + 1)
    if len(data) > cap:
        raise PackageError(f"the input on standard input is over {cap >> 20} MiB (--max-file-size)")
    return data


def _run_by_hand(problem: Problem, args: argparse.Namespace, bin_dir: str, work: str, reporter: ConsoleReporter,
                 tool: str, palette: reports.Palette) -> int:
    pkg = problem.pkg
    pkg.solution(args.solution)
    typed = args.tests == "-"
    judge = Judge(pkg, problem.rules, bin_dir, work, args.jobs, reporter, tool=tool,
                  tests=None if typed else subset.tests(args.tests, pkg, "run"), solutions=[args.solution])
    workbench = bench.Bench(judge, work)
    if typed:
        test, validation = workbench.typed(_typed_input())
        if not validation.accepted:
            print(f"the validator {pkg.validator} refuses the input {validation.message}", flush=True)
        tests = [test]
    else:
        tests = workbench.prepare()
    worst = 0
    for test in tests:
        printer = shown.ExchangePrinter(sys.stdout)
        if pkg.interactor and test.answer:
            print(f"{args.solution} and the interactor {pkg.interactor} on {test.plan.text} ('<' the interactor, "
                  "'>' the solution):", flush=True)
            with interact.watching(printer):
                run = workbench.run(args.solution, test)
            printer.finish()
        elif pkg.interactor:
            raise PackageError(f"{pkg.ident}: the input is invalid, and the interactor {pkg.interactor} reads only "
                               "valid tests: not run")
        else:
            run = workbench.run(args.solution, test)
        print(shown.run_text(run, bench.excerpt(run.output), bool(pkg.interactor), palette), flush=True)
        code = 2 if run.outcome is None else 0 if run.outcome.verdict in ("OK", "-") else 1
        worst = max(worst, code)
    for fault in workbench.findings.faults:
        print(f"{palette.paint('FAULT')}: {fault}", flush=True)
    return 2 if workbench.findings.faults else worst


def _time_limits(problems: list[Problem], bin_dir: str, work: str, jobs: int, reporter: ConsoleReporter,
                 tool: str) -> int:
    worst = 0
    for problem in problems:
        pkg = problem.pkg
        judge = Judge(pkg, problem.rules, bin_dir, work, jobs, reporter, tool=tool)
        result = judge.run()
        proposal = result.checks.proposal
        print(shown.proposal_text(pkg.name, result.time_limit, pkg.time_limit_given, proposal), flush=True)
        for fault in result.checks.faults:
            print(f"  FAULT: {fault}", flush=True)
        worst = max(worst, 2 if result.checks.faults else 0 if proposal and proposal["limit"] else 1)
    return worst
