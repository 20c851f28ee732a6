"""An interactive run: the solution and the interactor joined by two pipes (the
solution's output is the interactor's input and the other way round), each run
by vrun in a process group of its own. The solution runs under its CPU and
memory limits, the interactor under the tools' limits, and both under one
wall-clock cap; the interactor writes the test output."""

import os
import signal
import threading
import time
from dataclasses import dataclass

from . import runner


@dataclass
class PairResult:
    solution: runner.RunResult
    interactor: runner.RunResult
    interactor_first: bool    # the interactor ended while the solution still ran
    idle: bool                # the wall cap stopped both (each waiting for the other, or too slow)


def run_pair(solution_argv, interactor_argv, solution_err, interactor_err, limits, tool_limits):
    to_interactor = os.pipe()   # solution stdout -> interactor stdin
    to_solution = os.pipe()     # interactor stdout -> solution stdin
    tool = runner.Limits(cpu=tool_limits.cpu, wall=limits.wall, memory=tool_limits.memory,
                         output=tool_limits.output)
    procs, ended, results = [], [0.0, 0.0], [None, None]
    try:
        procs.append(runner.start(solution_argv, f"/dev/fd/{to_solution[0]}", f"/dev/fd/{to_interactor[1]}",
                                  solution_err, limits, pass_fds=(to_solution[0], to_interactor[1])))
        procs.append(runner.start(interactor_argv, f"/dev/fd/{to_interactor[0]}", f"/dev/fd/{to_solution[1]}",
                                  interactor_err, tool, pass_fds=(to_interactor[0], to_solution[1])))
    finally:
        # Only the two runs keep the pipes open, so each sees the other's end.
        for fd in to_interactor + to_solution:
            os.close(fd)
        if len(procs) == 1:   # the interactor could not start: end the solution's run
            procs[0].send_signal(signal.SIGTERM)
            try:
                runner.finish(procs[0])
            except (runner.Interrupted, runner.RunnerMissing):
                pass

    errors = []

    def wait(index):
        try:
            results[index] = runner.finish(procs[index])
        except Exception as e:   # reported by the caller's thread
            errors.append(e)
        ended[index] = time.monotonic()

    waiter = threading.Thread(target=wait, args=(1,))
    waiter.start()
    wait(0)
    waiter.join()
    if errors:
        raise errors[0]
    solution, interactor = results
    return PairResult(solution, interactor, interactor_first=ended[1] < ended[0] and not interactor.stopped,
                      idle=solution.stopped == "wall" and interactor.stopped == "wall")
