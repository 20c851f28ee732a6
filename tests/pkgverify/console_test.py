#!/usr/bin/env python3
"""What the console shows: figures as measured (a lower bound for a run a
cap stopped, 'idle' for a pair stopped while both waited), the reporter's
progress and notes off a terminal, colour only where wanted, and an
interactive exchange shown a line at a time."""
import contextlib
import io
import os
import re
import sys
import unittest
import unittest.mock

sys.path.insert(0, os.path.join(os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__)))),
                                "tools"))

from pkgverify.model.problem import Solution  # noqa: E402
from pkgverify.model.results import Outcome, SolutionReport  # noqa: E402
from pkgverify.model.problem import Package, PlanLine  # noqa: E402
from pkgverify.model.results import ProblemReport, Test  # noqa: E402
from pkgverify.report import console, workbench  # noqa: E402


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


class Colour(unittest.TestCase):
    class Stream(io.StringIO):
        def __init__(self, tty):
            super().__init__()
            self.tty = tty

        def isatty(self):
            return self.tty

    def test_wanted_on_a_terminal_without_no_color(self):
        cases = [
            # a terminal, the environment, wanted
            (True, {"TERM": "xterm"}, True),
            (True, {"TERM": "xterm", "NO_COLOR": ""}, False),     # set, even empty
            (True, {"TERM": "xterm", "NO_COLOR": "1"}, False),
            (True, {"TERM": "dumb"}, False),
            (False, {"TERM": "xterm"}, False),
        ]
        for tty, environment, wanted in cases:
            with self.subTest(tty=tty, environment=environment):
                with unittest.mock.patch.dict(os.environ, environment, clear=True):
                    self.assertEqual(console.colour_wanted(self.Stream(tty)), wanted)

    def test_the_table_in_colour_keeps_its_columns(self):
        pkg = Package("/p/package.txt", "p", name="P")
        tests = [Test(1, PlanLine(1, "g 1"), "/t1"), Test(2, PlanLine(2, "g 2"), "/t2")]
        report = ProblemReport(pkg, tests, [
            SolutionReport(Solution("main", "main", 1), {1: Outcome("OK", 0.1, 0), 2: Outcome("OK", 0.1, 0)}),
            SolutionReport(Solution("bad", "accepted", 2),
                           {1: Outcome("OK", 0.1, 0), 2: Outcome("WA", 0.1, 0, "expected 3, found 4")})],
            complete=True, time_limit=1)
        plain = console.problem_table(report)
        painted = console.problem_table(report, console.Palette(True))
        self.assertNotIn("\033", plain)
        self.assertIn("\033[1;31mNO", painted)
        self.assertIn("first failure of bad, test 2 \033[31mWA\033[0m: expected 3, found 4", painted)
        self.assertEqual(re.sub("\033\\[[0-9;]*m", "", painted), plain)


class Exchange(unittest.TestCase):
    def test_lines_as_they_pass(self):
        out = io.StringIO()
        printer = workbench.ExchangePrinter(out)
        printer("interactor", b"3\n1 2")
        printer("interactor", b" 3\n")
        printer("solution", b"6")
        self.assertEqual(out.getvalue(), "<3\n<1 2 3\n")
        printer.finish()
        self.assertEqual(out.getvalue(), "<3\n<1 2 3\n>6  (no line end)\n")

    def test_a_long_exchange_is_cut(self):
        out = io.StringIO()
        printer = workbench.ExchangePrinter(out)
        printer("solution", b"x\n" * (workbench.EXCHANGE_LINES + 50))
        lines = out.getvalue().splitlines()
        self.assertEqual(len(lines), workbench.EXCHANGE_LINES + 1)
        self.assertIn("the rest is not shown", lines[-1])


class Remaining(unittest.TestCase):
    def test_on_a_terminal_once_a_step_took_a_while(self):
        clock = iter([100.0, 100.5, 103.0, 110.0])    # the task's start, then each step's time
        out = io.StringIO()
        with contextlib.redirect_stderr(out), unittest.mock.patch.object(console.time, "monotonic",
                                                                          lambda: next(clock)):
            reporter = console.ConsoleReporter()
            reporter.tty = True
            steps = reporter.progress("p: running", 4)
            for _ in range(3):
                steps.step()
        shown = out.getvalue().split("\r")[1:]
        self.assertEqual(shown, ["p: running 0/4\033[K", "p: running 1/4\033[K",      # 0.5 s: too soon to say
                                 "p: running 2/4, about 3 s left\033[K", "p: running 3/4, about 3 s left\033[K"])

    def test_texts(self):
        self.assertEqual([console.remaining_text(s) for s in (0.4, 8.2, 59.6, 200)], ["0 s", "8 s", "1 min 0 s",
                                                                                       "3 min 20 s"])


if __name__ == "__main__":
    unittest.main(verbosity=2)
