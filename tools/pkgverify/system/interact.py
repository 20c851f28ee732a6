"""An interactive run: the solution and the interactor joined by two pipes (the
solution's output is the interactor's input and the other way round), each run
by vrun in a process group of its own. The solution runs under its CPU and
memory limits, the interactor under the tools' limits, and both under one
wall-clock cap; the interactor writes the test output.

A run by hand (./verify run) watches the exchange: with watching(), the
bytes pass through this process, which hands each piece to the watcher as
it passes (the pipes then have one more hop; figures and verdicts are the
runs' own)."""

from __future__ import annotations

import contextlib
import os
import signal
import threading
from collections.abc import Callable, Iterator
from dataclasses import dataclass, replace
from typing import Optional

from . import runner

# (who wrote it: "solution" or "interactor", the bytes) of each piece of the exchange
Watch = Callable[[str, bytes], None]
_watch: Optional[Watch] = None
CHUNK = 1 << 16


@contextlib.contextmanager
def watching(watch: Watch) -> Iterator[None]:
    """Every interactive run inside the block shows its exchange to watch."""
    global _watch
    _watch, before = watch, _watch
    try:
        yield
    finally:
        _watch = before


def _relay(source: int, target: int, who: str, watch: Watch) -> None:
    """Copies one direction of the exchange, showing it; when the reader has
    gone, the writer's end is closed too, so that it sees the reader gone as
    it would on a direct pipe."""
    try:
        while True:
            data = os.read(source, CHUNK)
            if not data:
                break
            watch(who, data)
            try:
                os.write(target, data)
            except BrokenPipeError:
                break
    finally:
        os.close(source)
        os.close(target)


@dataclass
class PairResult:
    solution: runner.RunResult
    interactor: runner.RunResult
    interactor_first: bool    # the interactor ended while the solution still ran
    idle: bool                # the wall cap stopped the pair (each waiting for the other, or too slow)


def run_pair(solution_argv: list[str], interactor_argv: list[str], solution_err: str, interactor_err: str,
             limits: runner.Limits, tool_limits: runner.Limits,
             interactor_shown: list[runner.Shown] | tuple[runner.Shown, ...] = ()) -> PairResult:
    """Each program in a box of its own: the solution sees only its pipes,
    the interactor its pipes and what interactor_shown names."""
    to_interactor = os.pipe()   # solution stdout -> interactor stdin
    to_solution = os.pipe()     # interactor stdout -> solution stdin
    watch = _watch
    relays: list[threading.Thread] = []
    if watch:
        # Each program writes to a pipe of this process, which passes it on.
        from_solution, from_interactor = os.pipe(), os.pipe()
        relays = [threading.Thread(target=_relay, args=(from_solution[0], to_interactor[1], "solution", watch)),
                  threading.Thread(target=_relay, args=(from_interactor[0], to_solution[1], "interactor", watch))]
        solution_out, interactor_out = from_solution[1], from_interactor[1]
        parent_ends = [to_interactor[0], to_solution[0], solution_out, interactor_out]
    else:
        solution_out, interactor_out = to_interactor[1], to_solution[1]
        parent_ends = list(to_interactor + to_solution)
    # The interactor's cap is a little longer, so that a pair waiting for
    # each other ends at the solution's cap.
    tool = replace(tool_limits, wall=limits.wall + 1.0)
    procs: list[runner.Started] = []
    results: list[runner.RunResult | None] = [None, None]
    try:
        procs.append(runner.start(solution_argv, f"/dev/fd/{to_solution[0]}", f"/dev/fd/{solution_out}",
                                  solution_err, limits, pass_fds=(to_solution[0], solution_out)))
        # A write to a solution that has ended fails for the interactor (EPIPE)
        # instead of killing it: it then judges what it read, as judges do.
        procs.append(runner.start(interactor_argv, f"/dev/fd/{to_interactor[0]}", f"/dev/fd/{interactor_out}",
                                  interactor_err, tool, pass_fds=(to_interactor[0], interactor_out),
                                  ignore_sigpipe=True, shown=interactor_shown))
    finally:
        # Only the two runs (and the relays) keep the pipes open, so each sees the other's end.
        for fd in parent_ends:
            os.close(fd)
        for relay in relays:
            relay.start()
        if len(procs) == 1:   # the interactor could not start: end the solution's run
            procs[0].proc.send_signal(signal.SIGTERM)
            try:
                runner.finish(procs[0])
            except (runner.Interrupted, runner.RunnerMissing):
                pass

    errors: list[Exception] = []

    def wait(index: int) -> None:
        try:
            results[index] = runner.finish(procs[index])
        except Exception as e:   # reported by the caller's thread
            errors.append(e)

    waiter = threading.Thread(target=wait, args=(1,))
    waiter.start()
    wait(0)
    waiter.join()
    for relay in relays:
        relay.join()
    if errors:
        raise errors[0]
    solution, interactor = results
    assert solution is not None and interactor is not None   # each wait() either set its result or raised
    # vrun's reaping times order the two ends: a program sees the other's end
    # of the pipes close only after the other was reaped.
    first = interactor.ended < solution.ended and not interactor.stopped
    idle = solution.stopped == "wall" or interactor.stopped == "wall"
    return PairResult(solution, interactor, interactor_first=first, idle=idle)
