"""An interactive run: the solution and the interactor joined by two pipes (the
solution's output is the interactor's input and the other way round), each run
by vrun in a process group of its own. The solution runs under its CPU and
memory limits, the interactor under the tools' limits, and both under one
wall-clock cap; the interactor writes the test output.

A run by hand (./verify run) watches the exchange: with watching(), the
bytes pass through this process, which hands each piece to the watcher as
it passes (the pipes then have one more hop; figures and verdicts are the
runs' own).

The pair ends once its outcome is decided: an interactor that ends with a
rejection (any end but the accepting exit codes) decides the run, and the
solution still running GRACE s later is halted; a pair whose two programs
are both blocked reading the pipe the other writes (deadlock.py) is halted
at once, both stopped as "idle", instead of waiting out the wall-clock cap."""

from __future__ import annotations

import contextlib
import os
import signal
import threading
from collections.abc import Callable, Iterator
from dataclasses import dataclass, replace
from typing import Optional

from . import deadlock, runner

# (who wrote it: "solution" or "interactor", the bytes) of each piece of the exchange
Watch = Callable[[str, bytes], None]
_watch: Optional[Watch] = None
CHUNK = 1 << 16
GRACE = 0.1                   # seconds a solution has to end after an interactor's rejection
WATCH_EVERY = 0.1             # seconds between two looks for a deadlock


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
             interactor_shown: list[runner.Shown] | tuple[runner.Shown, ...] = (),
             accepting: tuple[int, ...] = ()) -> PairResult:
    """Each program in a box of its own: the solution sees only its pipes,
    the interactor its pipes and what interactor_shown names. accepting: the
    interactor's exit codes that leave the run to the solution's own end
    (any other end halts the solution after GRACE); () halts nothing."""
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
    ended = [threading.Event(), threading.Event()]
    deadlocked = threading.Event()

    def wait(index: int) -> None:
        try:
            results[index] = runner.finish(procs[index])
        except Exception as e:   # reported by the caller's thread
            errors.append(e)
        finally:
            ended[index].set()

    def interactor() -> None:
        wait(1)
        said = results[1]
        if accepting and said is not None and (said.stopped or said.exit_code not in accepting):
            # Its rejection decides the run: the solution has a moment to end, then it is halted.
            if not ended[0].wait(GRACE):
                runner.halt(procs[0])

    def look_for_deadlock() -> None:
        pids = deadlock.Pair(procs[0].proc.pid, procs[1].proc.pid)
        while not ended[0].wait(WATCH_EVERY) and not ended[1].is_set():
            if pids.deadlocked():
                deadlocked.set()
                for started in procs:
                    runner.halt(started)
                return

    threads = [threading.Thread(target=interactor)]
    if deadlock.detectable() and not watch:   # a watched exchange passes through relays
        threads.append(threading.Thread(target=look_for_deadlock))
    for thread in threads:
        thread.start()
    wait(0)
    for thread in threads:
        thread.join()
    for relay in relays:
        relay.join()
    if errors:
        raise errors[0]
    solution, interactor_result = results
    assert solution is not None and interactor_result is not None   # each wait() either set its result or raised
    if deadlocked.is_set():
        # Both were halted while each waited for the other (a program that
        # ended meanwhile keeps its own end).
        solution, interactor_result = (replace(r, stopped="idle") if r.stopped == "halted" else r
                                       for r in (solution, interactor_result))
    # vrun's reaping times order the two ends: a program sees the other's end
    # of the pipes close only after the other was reaped.
    first = interactor_result.ended < solution.ended and not interactor_result.stopped
    idle = "wall" in (solution.stopped, interactor_result.stopped) or "idle" in (solution.stopped,
                                                                                 interactor_result.stopped)
    return PairResult(solution, interactor_result, interactor_first=first, idle=idle)
