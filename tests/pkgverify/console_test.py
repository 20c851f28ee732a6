#!/usr/bin/env python3
"""What the console shows: figures as measured (a lower bound for a run a
cap stopped, 'idle' for a pair stopped while both waited), and the
reporter's progress and notes off a terminal."""
import contextlib
import io
import os
import sys
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__)))),
                                "tools"))

from pkgverify.model.problem import Solution  # noqa: E402
from pkgverify.model.results import Outcome, SolutionReport  # noqa: E402
from pkgverify.report import console  # noqa: E402


class Figures(unittest.TestCase):
    def test_times_as_measured(self):
        cases = [
            (Outcome("OK", 0.123, 0), "0.12"),
            (Outcome("TL", 1.2, 0), "1.20"),                    # ended by itself over the limit: exact
            (Outcome("TL", 1.52, 0, stopped="cpu"), ">1.52"),   # stopped by the CPU cap: it would have taken longer
            (Outcome("TL", 0.4, 0, stopped="wall"), ">0.40"),
            (Outcome("TL", 0.01, 0, stopped="idle"), "idle"),
            (Outcome("ML", 0.3, 0, stopped="memory"), "0.30"),
        ]
        for outcome, shown in cases:
            with self.subTest(shown=shown):
                self.assertEqual(console.time_text(outcome), shown)

    def test_the_slowest_run_as_measured(self):
        def slowest(*runs):
            return console.slowest_text(SolutionReport(Solution("s", "time-limit", 1), dict(enumerate(runs, 1))))

        self.assertEqual(slowest(Outcome("OK", 0.2, 0), Outcome("TL", 1.52, 0, stopped="cpu")), ">1.52")
        self.assertEqual(slowest(Outcome("OK", 0.2, 0), Outcome("TL", 1.1, 0)), "1.10")
        self.assertEqual(slowest(), "-")


class Reporter(unittest.TestCase):
    def said(self, act):
        out = io.StringIO()
        with contextlib.redirect_stderr(out):
            reporter = console.ConsoleReporter()
            reporter.tty = False
            act(reporter)
        return out.getvalue()

    def test_progress_off_a_terminal_is_a_line_at_every_quarter(self):
        def act(reporter):
            steps = reporter.progress("p: running", 8)
            for n in range(8):
                steps.step(reused=n < 3)

        self.assertEqual(self.said(act), "p: running 2/8\np: running 4/8\np: running 6/8\n"
                                         "p: running 8/8 (3 reused)\n")

    def test_a_note_said_once(self):
        def act(reporter):
            for _ in range(3):
                reporter.once("verify: note: x is a FIFO")
            reporter.note("other")

        self.assertEqual(self.said(act), "verify: note: x is a FIFO\nother\n")


if __name__ == "__main__":
    unittest.main(verbosity=2)
