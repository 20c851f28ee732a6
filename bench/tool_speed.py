#!/usr/bin/env python3
"""The package tool's own speed: ./verify --package on problems made for it,
side by side with the work it must do, in one run, alternating.

  tiny       500 tests of a + b: a C submission, a C input validator, the
             default output validator; against a bare loop of the same three
             programs per test (validate, run, compare), in bash at -j 1 and
             through xargs -P at more jobs, and against the same loop with
             the validator and the submission boxed by vrun and the
             comparison through vrun (the work a tool that boxes must do)
  timelimit  40 tests, an accepted submission and two that time out (one
             spins forever, one answers at three times the limit)
  guess      the interactive fixture problem (tests/icpc_fixture/guess) with
             failing submissions: a wrong guess then a loop that never ends,
             one that waits for an answer the validator never sends, and a
             question never flushed (both then wait for each other)

Each problem at -j 1, -j 4 and every core the tool may use (its CPU
affinity), the tool pinned to the first J of them (taskset): cold (--fresh)
and warm (nothing changed since the run before). Where the format's
reference checker is set up (build/consumers/verifyproblem, by
../shared/consumers/setup.sh build/consumers) it runs the same problem on
the same cores with -j J, side by side; elsewhere that column says it was
skipped. The other package tools are not installed here: skipped, saying so.

Figures are wall-clock seconds (what a setter waits), the median of the
rounds; ratios are medians of the per-round ratios. Quote ratios, not times.

  bench/tool_speed.py [--build build] [--rounds 3] [--problems tiny,timelimit,guess] [--jobs 1,4,all]
"""

import argparse
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
OTHER_TOOLS = ("the other package tools of the issue",)   # never installed here

SOLUTION_C = r"""#include <stdio.h>
int main(void) { long a, b; if (scanf("%ld %ld", &a, &b) != 2) return 1; printf("%ld\n", a + b); return 0; }
"""
VALIDATOR_C = r"""#include <stdio.h>
/* One line "a b" of integers 0..10^9; exit 42 accepts, 43 rejects. */
int main(void) {
    long a, b;
    if (scanf("%ld %ld", &a, &b) != 2 || a < 0 || b < 0 || a > 1000000000 || b > 1000000000) return 43;
    if (getchar() != '\n' || getchar() != EOF) return 43;
    return 42;
}
"""
SPIN_C = r"""int main(void) { for (volatile unsigned long i = 0;; i++) { } }
"""
SLOW_C = r"""#include <stdio.h>
#include <time.h>
/* Answers right after three times the time limit of CPU time. */
int main(void) {
    long a, b;
    if (scanf("%ld %ld", &a, &b) != 2) return 1;
    while ((double)clock() / CLOCKS_PER_SEC < 1.5) { }
    printf("%ld\n", a + b);
    return 0;
}
"""
NO_FLUSH_C = r"""#include <stdio.h>
/* A question left in the buffer: it and the validator wait for each other. */
int main(void) {
    char reply[16];
    printf("? 500\n");
    if (scanf("%15s", reply) != 1) return 1;
    return 0;
}
"""


def write(path, text):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w") as f:
        f.write(text)


def sum_problem(folder, name, tests, time_limit, failing):
    """A legacy pass-fail problem of a + b with the default output validator."""
    if os.path.isdir(folder):
        shutil.rmtree(folder)
    write(os.path.join(folder, "problem.yaml"), f"name: {name}\n")
    write(os.path.join(folder, ".timelimit"), f"{time_limit}\n")
    write(os.path.join(folder, "input_validators", "val", "val.c"), VALIDATOR_C)
    write(os.path.join(folder, "submissions", "accepted", "sol.c"), SOLUTION_C)
    for place, text in failing.items():
        write(os.path.join(folder, "submissions", place), text)
    write(os.path.join(folder, "data", "sample", "1.in"), "1 2\n")
    write(os.path.join(folder, "data", "sample", "1.ans"), "3\n")
    for i in range(1, tests):
        a, b = i * 7919 % 1000003, i * 104729 % 999983
        write(os.path.join(folder, "data", "secret", f"{i:03}.in"), f"{a} {b}\n")
        write(os.path.join(folder, "data", "secret", f"{i:03}.ans"), f"{a + b}\n")
    return folder


def make_problems(where):
    problems = {
        "tiny": sum_problem(os.path.join(where, "tiny"), "tiny", 500, 1, {}),
        "timelimit": sum_problem(os.path.join(where, "timelimit"), "timelimit", 40, 0.5,
                                 {"time_limit_exceeded/spin.c": SPIN_C, "time_limit_exceeded/slow.c": SLOW_C}),
    }
    guess = os.path.join(where, "guess")
    if os.path.isdir(guess):
        shutil.rmtree(guess)
    shutil.copytree(os.path.join(ROOT, "tests", "icpc_fixture", "guess"), guess)
    write(os.path.join(guess, "submissions", "time_limit_exceeded", "no_flush.c"), NO_FLUSH_C)
    problems["guess"] = guess
    return problems


def timed(command, env=None):
    start = time.perf_counter()
    done = subprocess.run(command, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True, env=env)
    return time.perf_counter() - start, done


def pinned(cores, command):
    return ["taskset", "-c", ",".join(map(str, cores)), *command]


class Sides:
    """The commands of one problem at one parallelism."""

    def __init__(self, args, problem, folder, jobs, cores):
        self.args, self.problem, self.folder, self.jobs, self.cores = args, problem, folder, jobs, cores
        self.work = os.path.join(args.data, f"work-{problem}-{jobs}")
        self.verify = [sys.executable, os.path.join(ROOT, "verify"), "--no-build", "--bin",
                       os.path.join(args.build, "bin"), "--runner", os.path.join(args.build, "bin", "vrun"),
                       "--work", self.work, "--package", folder, "-j", str(jobs)]

    def tool(self, cold):
        seconds, done = timed(pinned(self.cores, self.verify + (["--fresh"] if cold else [])))
        if done.returncode not in (0, 1):
            sys.exit(f"./verify failed on {self.problem}: {done.stdout[-2000:]}{done.stderr[-2000:]}")
        return seconds

    def reference(self, checker):
        seconds, _ = timed(pinned(self.cores, [checker, "-j", str(self.jobs), self.folder]))
        return seconds

    def bare_loop(self, boxed=False):
        """Validate, run and compare each test with the programs the tool built.
        boxed: the validator and the submission each in a box of vrun's and the
        comparison through vrun, as the tool must run them (the floor of a tool
        that boxes what a package brings)."""
        built = os.path.join(self.work, "icpc-bin", "tiny")
        val, sol = os.path.join(built, "val.src", "run-binary"), os.path.join(built, "sol.src", "run-binary")
        compare = os.path.join(self.args.build, "bin", "icpc_default_validator")
        scratch = tempfile.mkdtemp(dir=self.args.data)
        if boxed:
            vrun = os.path.join(self.args.build, "bin", "vrun")
            one = (f'v={val}; s={sol}; c={compare}; r={vrun}; d={scratch}; t="$1"; n=$(basename "$t" .in); '
                   '"$r" --box --stdin "$t" -- "$v" | grep -qx exit_code=42 || exit 1; '
                   '"$r" --box --stdin "$t" --stdout "$d/$n.out" -- "$s" | grep -qx status=ok || exit 1; '
                   'mkdir -p "$d/$n.fb"; "$r" --stdin "$d/$n.out" -- "$c" "$t" "${t%.in}.ans" "$d/$n.fb/" '
                   '| grep -qx exit_code=42 || exit 1')
        else:
            one = (f'v={val}; s={sol}; c={compare}; d={scratch}; t="$1"; n=$(basename "$t" .in); '
                   '"$v" < "$t" >/dev/null; [ $? -eq 42 ] || exit 1; '
                   '"$s" < "$t" > "$d/$n.out" || exit 1; mkdir -p "$d/$n.fb"; '
                   '"$c" "$t" "${t%.in}.ans" "$d/$n.fb" < "$d/$n.out"; [ $? -eq 42 ] || exit 1')
        tests = sorted(os.path.join(base, f) for base, _, files in os.walk(os.path.join(self.folder, "data"))
                       for f in files if f.endswith(".in"))
        if self.jobs == 1:
            script = f'one() {{ {one}; }}; for t in "$@"; do one "$t" || exit 1; done'
            command = ["bash", "-c", script, "bash", *tests]
        else:
            command = ["sh", "-c", f'printf "%s\\n" "$@" | xargs -P {self.jobs} -n 1 bash -c \'{one}\' bash',
                       "sh", *tests]
        seconds, done = timed(pinned(self.cores, command))
        shutil.rmtree(scratch)
        if done.returncode != 0:
            sys.exit(f"the bare loop failed: {done.stderr[-2000:]}")
        return seconds


def main():
    p = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    p.add_argument("--build", default=os.path.join(ROOT, "build"))
    p.add_argument("--data", default=os.path.join(ROOT, "build-bench", "tool-speed"))
    p.add_argument("--rounds", type=int, default=3)
    p.add_argument("--problems", default="tiny,timelimit,guess")
    p.add_argument("--jobs", default="1,4,all")
    a = p.parse_args()
    a.build = os.path.abspath(a.build)
    a.data = os.path.abspath(a.data)
    os.makedirs(a.data, exist_ok=True)
    cores = sorted(os.sched_getaffinity(0))
    levels = sorted({len(cores) if j == "all" else int(j) for j in a.jobs.split(",")})
    levels = [j for j in levels if j <= len(cores)]
    problems = make_problems(a.data)
    checker = os.path.join(a.build, "consumers", "verifyproblem")
    has_checker = os.access(checker, os.X_OK)
    print(f"{len(cores)} processors usable; {a.rounds} rounds; wall-clock seconds (medians)")
    print(f"skipped: {', '.join(OTHER_TOOLS)} (not installed here)")
    if not has_checker:
        print("skipped: the reference checker (set it up with ../shared/consumers/setup.sh build/consumers)")
    header = f"{'problem':<10} {'-j':>3} {'cold':>7} {'warm':>7}"
    header += f" {'bare loop':>9} {'cold/bare':>9} {'boxed loop':>10} {'cold/boxed':>10}" if "tiny" in a.problems else ""
    header += f" {'reference':>9} {'cold/ref':>8} {'warm/ref':>8}" if has_checker else ""
    print(header)
    speed_of_one = {}
    for name in a.problems.split(","):
        for jobs in levels:
            sides = Sides(a, name, problems[name], jobs, cores[:jobs])
            sides.tool(cold=True)     # builds the programs once, outside the figures
            rows = []
            for r in range(a.rounds):
                # The order rotates, so that a busy moment of the machine hits every side.
                steps = [("cold", lambda: sides.tool(True)), ("warm", lambda: sides.tool(False))]
                if name == "tiny":
                    steps.append(("bare", sides.bare_loop))
                    steps.append(("boxed", lambda: sides.bare_loop(boxed=True)))
                if has_checker:
                    steps.append(("ref", lambda: sides.reference(checker)))
                shift = r % len(steps)
                figures = {}
                for label, step in steps[shift:] + steps[:shift]:
                    if label == "warm" and "cold" not in figures:
                        sides.tool(True)   # warm means: right after a complete run
                    figures[label] = step()
                rows.append(figures)

            def med(label):
                return statistics.median(row[label] for row in rows)

            def ratio(top, bottom):
                return statistics.median(row[top] / row[bottom] for row in rows)

            line = f"{name:<10} {jobs:>3} {med('cold'):>7.2f} {med('warm'):>7.2f}"
            if name == "tiny":
                line += (f" {med('bare'):>9.2f} {ratio('cold', 'bare'):>9.2f} {med('boxed'):>10.2f}"
                         f" {ratio('cold', 'boxed'):>10.2f}")
                speed_of_one.setdefault(name, {})[jobs] = med("cold")
            elif "tiny" in a.problems:
                line += f" {'':>9} {'':>9} {'':>10} {'':>10}"
            if has_checker:
                line += f" {med('ref'):>9.2f} {ratio('cold', 'ref'):>8.2f} {ratio('warm', 'ref'):>8.2f}"
            print(line, flush=True)
    for name, by_jobs in speed_of_one.items():
        if 1 in by_jobs:
            print(f"{name}: speedup over -j 1: " + ", ".join(f"-j {j}: {by_jobs[1] / t:.2f}x"
                                                             for j, t in sorted(by_jobs.items()) if j > 1))


if __name__ == "__main__":
    main()
