"""An interactive pair through the tool's own code (system/interact.py) and
the real runner: an interactor's rejection halts the solution still
running; an accepting interactor leaves the solution to its own end; two
programs each blocked reading the other's pipe are stopped as idle instead
of waiting out the wall-clock cap; a pair that talks is never taken for one
that waits."""

import os
import sys
import tempfile
import unittest

ROOT = os.environ.get("VERIFY_ROOT", os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__)))))
RUNNER = os.environ.get("VERIFY_RUNNER", os.path.join(ROOT, "build", "bin", "vrun"))
sys.path.insert(0, os.path.join(ROOT, "tools"))

from pkgverify.system import deadlock, interact, runner  # noqa: E402

# Caps far past what a run reaches when the pair is stopped as it should be.
LIMITS = runner.Limits(cpu=60.0, wall=120.0, memory=1 << 30)
SPIN = "while :; do :; done"


class Pair(unittest.TestCase):
    def setUp(self):
        runner.use(RUNNER)
        runner.use_box(False)   # the pair's logic; the box is the runner's own test
        self.dir = tempfile.TemporaryDirectory(prefix="pair-test-")
        self.addCleanup(self.dir.cleanup)

    def pair(self, solution, interactor, accepting=(0,), limits=LIMITS):
        err = os.path.join(self.dir.name, "err")
        return interact.run_pair(["/bin/sh", "-c", solution], ["/bin/sh", "-c", interactor], err + ".sol", err,
                                 limits, LIMITS, accepting=accepting)

    def test_how_the_interactor_ends_decides_whether_the_solution_is_halted(self):
        short = runner.Limits(cpu=0.5, wall=120.0, memory=1 << 30)
        cases = [
            # (solution, interactor, accepting, the solution's end, the interactor ended first)
            (SPIN, "exit 1", (0,), "halted", True),            # a rejection decides the run
            (SPIN, "kill -SEGV $$", (0,), "halted", True),     # so does a crash (a fault of the run)
            (SPIN, "exit 0", (0,), "cpu", True),               # an acceptance waits for the solution
            (SPIN, "exit 1", (), "cpu", True),                 # nothing is halted unless asked
            ("exit 3", "read x; exit 1", (0,), "", False),     # a solution that ends first keeps its end
        ]
        for solution, interactor, accepting, stopped, first in cases:
            with self.subTest(solution=solution, interactor=interactor, accepting=accepting):
                p = self.pair(solution, interactor, accepting, limits=short)
                self.assertEqual(p.solution.stopped, stopped)
                self.assertEqual(p.interactor_first, first)
                self.assertFalse(p.idle)

    @unittest.skipUnless(deadlock.detectable(), "this machine's /proc does not show a deadlock")
    def test_each_waiting_for_the_other_is_stopped_as_idle(self):
        # Both read a line the other never writes (an answer kept in a buffer
        # that is never flushed). Only the detection ends it before 120 s.
        p = self.pair("read x", "read x")
        self.assertTrue(p.idle)
        self.assertEqual((p.solution.stopped, p.interactor.stopped), ("idle", "idle"))
        self.assertLess(p.solution.wall, LIMITS.wall)

    def test_a_pair_that_talks_is_not_idle(self):
        # A slow exchange: each side reads, thinks (spins 0.3 s of CPU time,
        # blocked on nothing), answers; many looks for a deadlock see it.
        think = 'end=$(($(date +%s%N) + 300000000)); while [ "$(date +%s%N)" -lt "$end" ]; do :; done'
        solution = f"for i in 1 2 3; do echo q$i; read a; {think}; done"
        interactor = f"for i in 1 2 3; do read q; {think}; echo a$i; done; exit 0"
        p = self.pair(solution, interactor)
        self.assertFalse(p.idle)
        self.assertEqual((p.solution.stopped, p.solution.exit_code), ("", 0))
        self.assertEqual((p.interactor.stopped, p.interactor.exit_code), ("", 0))


if __name__ == "__main__":
    unittest.main()
