#!/usr/bin/env python3
"""The runner's figures for a lone process side by side with /usr/bin/time's,
in one run: peak memory (vrun's memory_kib against time's maximum resident
size) and CPU time (vrun's cpu against time's user + system, read from the
same wait4 figures time prints, to the microsecond rather than its 10 ms), for
the probe of the runner's test touching memory and burning CPU, in each
accounting mode the machine gives. Goals: memory within 150 KiB, CPU within 2 %.

  bench/runner_figures.py [--build build] [--rounds 5]
"""

import argparse
import os
import statistics
import subprocess
import sys
import tempfile

MODES = [("best", ()), ("box", ("--box",)), ("no cgroup", ("--no-cgroup",)),
         ("samples", ("--no-cgroup", "--no-task-clock"))]
CASES = [("alloc", "0"), ("alloc", "16"), ("alloc", "256"), ("spin", "0.5"), ("spin", "2")]


def by_vrun(vrun, probe, options, args):
    out = subprocess.run([vrun, *options, "--", probe, *args], capture_output=True, text=True, check=True).stdout
    result = dict(line.split("=", 1) for line in out.splitlines())
    return int(result["memory_kib"]), float(result["cpu"]), result["accounting"]


def by_time(probe, args):
    with tempfile.NamedTemporaryFile("r") as report:
        proc = subprocess.Popen(["/usr/bin/time", "-o", report.name, "-f", "%M", probe, *args],
                                stdout=subprocess.DEVNULL)
        # time's own child is the probe: its user + system time is time's, whose own share is nil.
        _, status, usage = os.wait4(proc.pid, 0)
        proc.returncode = os.waitstatus_to_exitcode(status)
        if proc.returncode != 0:
            sys.exit(f"/usr/bin/time {probe} {' '.join(args)} failed")
        kib = int(report.read().split()[-1])
    return kib, usage.ru_utime + usage.ru_stime


def main():
    p = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    p.add_argument("--build", default="build")
    p.add_argument("--rounds", type=int, default=5)
    a = p.parse_args()
    vrun = os.path.join(a.build, "bin", "vrun")
    probe = os.path.join(a.build, "tests", "verify_fixture", "bin", "fixture_probe")
    if not os.access("/usr/bin/time", os.X_OK):
        sys.exit("needs /usr/bin/time (Debian: time)")
    print(f"{'mode':<10} {'accounting':<11} {'case':<10} {'memory KiB vrun':>16} {'time':>8} {'diff':>6}"
          f" {'CPU s vrun':>11} {'time':>7} {'ratio':>7}")
    worst_kib, worst_ratio = 0, 0.0
    for mode, options in MODES:
        for case in CASES:
            runs = []
            for _ in range(a.rounds):
                # Side by side, alternating, so that both see the same machine.
                v = by_vrun(vrun, probe, options, case)
                t = by_time(probe, case)
                runs.append((v, t))
            vk = statistics.median(v[0] for v, _ in runs)
            tk = statistics.median(t[0] for _, t in runs)
            vc = statistics.median(v[1] for v, _ in runs)
            tc = statistics.median(t[1] for _, t in runs)
            ratio = vc / tc if tc >= 0.1 else float("nan")   # a ratio of runs too short to tell
            print(f"{mode:<10} {runs[0][0][2]:<11} {' '.join(case):<10} {vk:>16.0f} {tk:>8.0f} {vk - tk:>+6.0f}"
                  f" {vc:>11.3f} {tc:>7.3f} {ratio:>7.3f}")
            worst_kib = max(worst_kib, abs(vk - tk))
            if ratio == ratio:
                worst_ratio = max(worst_ratio, abs(ratio - 1))
    print(f"largest memory difference {worst_kib:.0f} KiB (goal 150), largest CPU difference "
          f"{100 * worst_ratio:.1f} % (goal 2)")


if __name__ == "__main__":
    main()
