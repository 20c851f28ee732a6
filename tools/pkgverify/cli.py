"""Command line of ./verify."""

import argparse
import glob
import json
import os
import subprocess
import sys
import time

from . import html_report, icpc
from .export import export_icpc
from . import report as reports
from .judge import Judge
from .package import PackageError, ROLE_RULES, load
from .stress import stress

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))

DESCRIPTION = """\
Checks the problem package: builds it, then for each problem generates the
tests of its plan, validates them, makes the reference answers with the main
solution, runs every solution on every test under the time and memory limits,
judges each output with the checker and compares the results with the
solution's declared role.

Verdicts: OK accepted, WA wrong answer, PE wrong output format (checker exit
codes 0, 1, 2), TL over the CPU time limit or the wall-clock cap (twice the
limit plus one second), RE killed by a signal, a non-zero exit code or more
than 64 MiB of output, ML over the memory limit (peak resident memory).
A checker failure, an invalid test, a failing generator or a main solution
that gives no answer stops the run as a fault of the package.

""" + ROLE_RULES + """

Exit code: 0 every role holds, 1 some role is contradicted (or --stress found
a disagreement), 2 a fault of the package or of the command line."""


def parse(argv):
    p = argparse.ArgumentParser(prog="verify", description=DESCRIPTION,
                                formatter_class=argparse.RawDescriptionHelpFormatter)
    p.add_argument("problems", nargs="*", metavar="PROBLEM",
                   help="problems to check (A, B, C or a package folder name); default all")
    p.add_argument("-j", "--jobs", type=int, default=2, metavar="N",
                   help="programs run at once (default 2; -j 1 for precise timing)")
    p.add_argument("--details", action="store_true", help="also print the solution-by-test matrix")
    p.add_argument("--package", action="append", metavar="FILE",
                   help="package file to check instead of the three problems (repeatable); also a problem "
                        "in the ICPC problem package format (its folder or zip), as --export writes it")
    p.add_argument("--export", nargs=2, metavar=("FORMAT", "OUT_DIR"),
                   help="after a check in which every role holds, write each problem in FORMAT (icpc: "
                        "the ICPC problem package format) to OUT_DIR/<problem>/ and OUT_DIR/<problem>.zip")
    p.add_argument("--bin", metavar="DIR", help="folder of the programs (default build/bin)")
    p.add_argument("--work", metavar="DIR",
                   help="folder for tests, outputs and verify-results.json (default build)")
    p.add_argument("--no-build", action="store_true", help="do not run cmake first")
    p.add_argument("--stress", nargs=3, metavar=("PROBLEM", "SOLUTION1", "SOLUTION2"),
                   help="compare two solutions on small random tests until they disagree")
    p.add_argument("--seeds", type=int, default=500, metavar="N",
                   help="seeds tried by --stress (default 500)")
    p.add_argument("--first-seed", type=int, default=1, metavar="S", help="first seed of --stress (default 1)")
    args = p.parse_args(argv)
    if args.jobs < 1:
        p.error("-j needs a positive number")
    if args.seeds < 1:
        p.error("--seeds needs a positive number")
    if args.export and args.export[0] != "icpc":
        p.error(f"--export: unknown format '{args.export[0]}' (known: icpc)")
    if args.export and args.stress:
        p.error("--export and --stress do not go together")
    return args


def build(log_path):
    build_dir = os.path.join(ROOT, "build")
    os.makedirs(build_dir, exist_ok=True)
    steps = []
    if not os.path.exists(os.path.join(build_dir, "CMakeCache.txt")):
        steps.append(["cmake", "-S", ROOT, "-B", build_dir, "-DCMAKE_BUILD_TYPE=Release"])
    steps.append(["cmake", "--build", build_dir, "-j2"])
    print(f"building ({' '.join(steps[-1])}; log in {log_path})", file=sys.stderr, flush=True)
    with open(log_path, "wb") as log:
        for step in steps:
            if subprocess.run(step, stdout=log, stderr=subprocess.STDOUT).returncode != 0:
                with open(log_path, "rb") as f:
                    tail = f.read()[-3000:].decode("utf-8", "replace")
                raise PackageError(f"the build failed: {' '.join(step)}\n{tail}")


def select_packages(args, work):
    # By default every problem folder of the repository: problem_*/package.txt.
    paths = args.package or sorted(glob.glob(os.path.join(ROOT, "problem_*", "package.txt")))
    if not paths:
        raise PackageError(f"no problem_*/package.txt in {ROOT}")
    packages = [icpc.load(p, work, args.jobs) if icpc.is_problem(p) else load(p) for p in paths]
    if not args.problems:
        return packages
    chosen = []
    for wanted in args.problems:
        match = [p for p in packages if wanted.lower() in (p.name.lower(), p.ident.lower())]
        if not match:
            raise PackageError(f"no problem named '{wanted}' (known: "
                               f"{', '.join(p.name for p in packages)})")
        chosen += match
    return chosen


def main(argv=None):
    args = parse(sys.argv[1:] if argv is None else argv)
    start = time.monotonic()
    work = os.path.abspath(args.work or os.path.join(ROOT, "build"))
    bin_dir = os.path.abspath(args.bin or os.path.join(ROOT, "build", "bin"))
    try:
        if args.stress:
            args.problems = [args.stress[0]]
        packages = select_packages(args, work)
        if not args.no_build:
            build(os.path.join(ROOT, "build", "verify-build.log"))
        os.makedirs(work, exist_ok=True)
        if args.stress:
            judge = Judge(packages[0], bin_dir, work, args.jobs)
            return stress(judge, args.stress[1], args.stress[2], args.first_seed, args.seeds, args.jobs,
                          lambda text: print(text, flush=True))
        return check(packages, bin_dir, work, args, start)
    except PackageError as e:
        print(f"verify: {e}", file=sys.stderr)
        return 2
    except KeyboardInterrupt:
        print("verify: interrupted", file=sys.stderr)
        return 2


def check(packages, bin_dir, work, args, start):
    done = []
    contradicted = []
    for pkg in packages:
        result = Judge(pkg, bin_dir, work, args.jobs).run()
        done.append(result)
        print(reports.problem_table(result), flush=True)
        if args.details:
            print(reports.details(result))
        print(flush=True)
        contradicted += [f"{pkg.name}: {s.solution.name} ({s.solution.role})"
                         for s in result.solutions if not s.holds()]
    exit_code = 1 if contradicted else 0
    json_path = os.path.join(work, "verify-results.json")
    text = reports.to_json(done, exit_code)
    with open(json_path, "w", encoding="utf-8") as f:
        f.write(text)
    html_path = html_report.write(json.loads(text), os.path.join(work, "verify-report.html"))
    elapsed = time.monotonic() - start
    if contradicted:
        print(f"verify: roles contradicted: {'; '.join(contradicted)} ({elapsed:.1f} s; {json_path})")
    else:
        print(f"verify: every role holds ({elapsed:.1f} s; results in {json_path})")
    print(f"verify: report in {html_path}")
    if args.export and contradicted:
        print("verify: nothing exported: a judge would see the contradicted roles as failed expectations")
    elif args.export:
        for folder, zip_path in export_icpc(done, os.path.abspath(args.export[1]), os.path.join(ROOT, "vardex")):
            print(f"verify: exported {folder} ({zip_path})")
    return exit_code
