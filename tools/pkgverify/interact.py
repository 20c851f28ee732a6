"""An interactive run: the solution and the interactor joined by two pipes (the
solution's output is the interactor's input and the other way round), each in
its own process group. The solution runs under its CPU and memory limits, the
pair under one wall-clock cap; the interactor writes the test output."""

import os
import subprocess
import time
from dataclasses import dataclass

from . import sandbox


@dataclass
class PairResult:
    solution: sandbox.RunResult
    interactor: sandbox.RunResult
    interactor_first: bool    # the interactor ended while the solution still ran
    idle: bool                # the wall cap stopped the pair (both waiting, or too slow)


# Time the solution gets to end by itself once the interactor has ended.
GRACE = 0.5


def run_pair(solution_argv, interactor_argv, solution_err, interactor_err, limits, tool_limits):
    to_interactor = os.pipe()   # solution stdout -> interactor stdin
    to_solution = os.pipe()     # interactor stdout -> solution stdin
    try:
        with open(solution_err, "wb") as serr, open(interactor_err, "wb") as ierr:
            solution = subprocess.Popen(solution_argv, stdin=to_solution[0], stdout=to_interactor[1], stderr=serr,
                                        start_new_session=True)
            try:
                interactor = subprocess.Popen(interactor_argv, stdin=to_interactor[0], stdout=to_solution[1],
                                              stderr=ierr, start_new_session=True)
            except OSError:
                sandbox.kill_group(solution.pid)
                os.wait4(solution.pid, 0)
                raise
    finally:
        for fd in to_interactor + to_solution:
            os.close(fd)
    with sandbox.tracking(solution.pid), sandbox.tracking(interactor.pid):
        return _watch(solution, interactor, limits, tool_limits)


class _Side:
    def __init__(self, proc, limits):
        self.proc, self.limits = proc, limits
        self.status = None
        self.usage = None
        self.stopped = ""
        self.peak = 0
        self.ended = 0.0

    def poll(self, now):
        pid, status, usage = os.wait4(self.proc.pid, os.WNOHANG)
        if pid:
            self.status, self.usage, self.ended = status, usage, now
            sandbox.kill_group(self.proc.pid)   # children it left behind
            return True
        self.peak = max(self.peak, sandbox.peak_resident_bytes(self.proc.pid))
        if self.peak > self.limits.memory:
            self.stop("memory")
        elif sandbox.cpu_seconds(self.proc.pid) > self.limits.cpu:
            self.stop("cpu")
        return False

    def stop(self, why):
        self.stopped = why
        sandbox.kill_group(self.proc.pid)
        _, self.status, self.usage = os.wait4(self.proc.pid, 0)
        self.ended = time.monotonic()

    def result(self, wall):
        cpu = self.usage.ru_utime + self.usage.ru_stime
        memory = self.peak or self.usage.ru_maxrss * 1024
        stopped = self.stopped
        if not stopped and cpu > self.limits.cpu:
            stopped = "cpu"
        return sandbox.RunResult(os.waitstatus_to_exitcode(self.status), cpu, wall, memory, stopped)


def _watch(solution, interactor, limits, tool_limits):
    start = time.monotonic()
    sol, inter = _Side(solution, limits), _Side(interactor, tool_limits)
    idle = False
    delay = 0.0002
    while sol.status is None or inter.status is None:
        now = time.monotonic()
        for side in (sol, inter):
            if side.status is None:
                side.poll(now)
        if sol.status is not None and inter.status is not None:
            break
        if now - start > limits.wall:
            idle = True
            for side in (sol, inter):
                if side.status is None:
                    side.stop("wall")
            break
        if inter.status is not None and sol.status is None and now - inter.ended > GRACE:
            # The interactor has had its say; a solution still running is stopped.
            sol.stop("after")
            break
        time.sleep(delay)
        delay = min(delay * 2, 0.005)
    wall = time.monotonic() - start
    interactor_first = inter.ended < sol.ended and inter.stopped == ""
    return PairResult(sol.result(wall), inter.result(wall), interactor_first, idle)
