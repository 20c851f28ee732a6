#!/usr/bin/env python3
"""The box's cost per run: vrun running one program with its box and without,
side by side and alternating in one run, so that both see the same machine.
Per program the median wall-clock time of vrun's whole run (fork to result,
as the tool sees it) with and without --box, their difference and ratio,
and the CPU time and memory vrun reports for the program in both (the box
must leave the program's own figures as they are).

  bench/box_cost.py [--build build] [--rounds 30]
"""

import argparse
import os
import statistics
import subprocess
import sys
import time


def one(vrun, options, program):
    start = time.perf_counter()
    out = subprocess.run([vrun, *options, "--", *program], capture_output=True, text=True, check=True).stdout
    wall = time.perf_counter() - start
    result = dict(line.split("=", 1) for line in out.splitlines())
    if result["status"] != "ok":
        sys.exit(f"{' '.join(program)} did not end normally: {out}")
    return wall, float(result["cpu"]), int(result["memory_kib"]), result.get("box", "none")


def main():
    p = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    p.add_argument("--build", default="build")
    p.add_argument("--rounds", type=int, default=30)
    a = p.parse_args()
    vrun = os.path.join(a.build, "bin", "vrun")
    probe = os.path.join(a.build, "tests", "verify_fixture", "bin", "fixture_probe")
    programs = [("true", ["/bin/true"]), ("probe alloc 64", [probe, "alloc", "64"]),
                ("probe spin 0.2", [probe, "spin", "0.2"]), ("python3 -c pass", ["/usr/bin/python3", "-c", "pass"])]
    print(f"{'program':<17} {'run ms, no box':>15} {'box':>7} {'diff':>7} {'ratio':>6}"
          f" {'CPU s no box':>13} {'box':>7} {'KiB no box':>11} {'box':>7}")
    box = ""
    for name, program in programs:
        if not os.access(program[0], os.X_OK):
            continue
        plain, boxed = [], []
        for _ in range(a.rounds):
            plain.append(one(vrun, [], program))
            boxed.append(one(vrun, ["--box"], program))
        box = boxed[0][3]
        med = [statistics.median(r[i] for r in rows) for rows in (plain, boxed) for i in range(3)]
        print(f"{name:<17} {med[0] * 1e3:>15.2f} {med[3] * 1e3:>7.2f} {(med[3] - med[0]) * 1e3:>7.2f}"
              f" {med[3] / med[0]:>6.2f} {med[1]:>13.3f} {med[4]:>7.3f} {med[2]:>11.0f} {med[5]:>7.0f}")
    print(f"box: {box}")


if __name__ == "__main__":
    main()
