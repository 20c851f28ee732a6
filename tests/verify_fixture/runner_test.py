"""vrun, the runner of ./verify, against programs of known behaviour
(fixture_probe): the memory it reports, the CPU time, the limits, and that no
process of a run outlives it."""

import os
import signal
import subprocess
import sys
import tempfile
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from processes import marked, marked_environment, wait_for  # noqa: E402

ROOT = os.environ.get("VERIFY_ROOT", os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__)))))
BIN = os.environ.get("VERIFY_FIXTURE_BIN", os.path.join(ROOT, "build", "tests", "verify_fixture", "bin"))
RUNNER = os.environ.get("VERIFY_RUNNER", os.path.join(ROOT, "build", "bin", "vrun"))
PROBE = os.path.join(BIN, "fixture_probe")
MIB = 1024   # KiB


class Run:
    """One vrun run of the probe; its result keys, its output and its processes' marker."""

    def __init__(self, *probe_args, options=(), env=None):
        self.dir = tempfile.TemporaryDirectory(prefix="vrun-test-")
        self.out = os.path.join(self.dir.name, "out")
        self.env, self.marker = env or marked_environment()
        self.command = [RUNNER, "--stdout", self.out, "--stderr", os.path.join(self.dir.name, "err"),
                        *options, "--", PROBE, *probe_args]

    def start(self):
        return subprocess.Popen(self.command, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True,
                                env=self.env)

    def finish(self, proc):
        out, err = proc.communicate(timeout=60)
        self.code = proc.returncode
        self.result = dict(line.split("=", 1) for line in out.splitlines())
        self.stderr = err
        with open(self.out, "rb") as f:
            self.output = f.read()
        self.dir.cleanup()
        return self

    def __call__(self):
        return self.finish(self.start())

    def kib(self):
        return int(self.result["memory_kib"])

    def cpu(self):
        return float(self.result["cpu"])


def run(*args, options=()):
    return Run(*args, options=options)()


class Memory(unittest.TestCase):
    def test_peak_is_the_programs_own(self):
        base = run("alloc", "0")
        self.assertEqual(base.result["status"], "ok")
        # A trivial program: its libraries and little else, never the runner's footprint.
        self.assertLess(base.kib(), 4 * MIB)
        for mib in (1, 10, 100):
            with self.subTest(mib=mib):
                r = run("alloc", str(mib))
                self.assertEqual(r.result["status"], "ok")
                self.assertGreaterEqual(r.kib(), mib * MIB)
                self.assertLess(r.kib() - base.kib(), mib * MIB + 2 * MIB)

    def test_steady_for_the_same_program(self):
        figures = [run("alloc", "1").kib() for _ in range(5)]
        self.assertLess(max(figures) - min(figures), 512, figures)

    def test_memory_limit(self):
        # 1 MiB passes a 10 MiB limit; 100 MiB is stopped.
        small = run("alloc", "1", options=("--memory", str(10 << 20)))
        self.assertEqual(small.result["status"], "ok")
        big = run("alloc", "100", options=("--memory", str(10 << 20)))
        self.assertEqual(big.result["status"], "memory")
        self.assertGreater(big.kib(), 10 * MIB)
        self.assertEqual(big.result["exit_code"], "-9")


class Cpu(unittest.TestCase):
    def test_busy_loop_of_known_length(self):
        r = run("spin", "0.6")
        self.assertEqual(r.result["status"], "ok")
        self.assertGreaterEqual(r.cpu(), 0.6)
        self.assertLess(r.cpu(), 0.75)
        self.assertGreaterEqual(float(r.result["wall"]), 0.6)

    def test_cpu_limit_stops_the_program(self):
        r = run("spin", "30", options=("--cpu", "0.5", "--wall", "20"))
        self.assertEqual(r.result["status"], "cpu")
        self.assertGreaterEqual(r.cpu(), 0.5)
        self.assertLess(r.cpu(), 0.8)

    def test_wall_cap(self):
        # A program that sleeps burns no CPU: only the wall-clock cap ends it.
        r = Run(options=("--wall", "0.4"))
        r.command[r.command.index("--") + 1:] = ["/bin/sh", "-c", "sleep 30"]
        r = r()
        self.assertEqual(r.result["status"], "wall")
        self.assertLess(float(r.result["wall"]), 1.0)


class Processes(unittest.TestCase):
    """Nothing the program starts outlives its run."""

    def assertNoSurvivor(self, marker):
        time.sleep(0.1)
        self.assertEqual(marked(marker), [])

    def test_forked_children_die_with_the_run(self):
        for mode in ("fork-exit", "fork-escape"):
            with self.subTest(mode=mode):
                r = run(mode)
                self.assertEqual(r.result["status"], "ok")
                self.assertNoSurvivor(r.marker)

    def test_cpu_limit_counts_the_whole_group(self):
        # The parent only waits; its child burns the CPU time.
        r = run("fork-spin", options=("--cpu", "0.5", "--wall", "10"))
        self.assertEqual(r.result["status"], "cpu")
        self.assertGreaterEqual(r.cpu(), 0.5)
        self.assertLess(float(r.result["wall"]), 3.0)
        self.assertNoSurvivor(r.marker)

    def test_signals_to_the_runner_end_the_program(self):
        for sig in (signal.SIGTERM, signal.SIGINT, signal.SIGHUP):
            with self.subTest(signal=sig.name):
                r = Run("fork-spin")
                proc = r.start()
                self.assertTrue(wait_for(r.marker, "fixture_probe", 10))
                start = time.monotonic()
                proc.send_signal(sig)
                r.finish(proc)
                self.assertLess(time.monotonic() - start, 1.0)
                self.assertEqual(r.result["status"], "interrupted")
                self.assertNoSurvivor(r.marker)

    def test_program_dies_when_the_runner_is_killed(self):
        r = Run("spin", "30")
        proc = r.start()
        self.assertTrue(wait_for(r.marker, "fixture_probe", 10))
        proc.kill()
        proc.communicate()
        deadline = time.monotonic() + 2
        while marked(r.marker, "fixture_probe") and time.monotonic() < deadline:
            time.sleep(0.05)
        self.assertEqual(marked(r.marker, "fixture_probe"), [])
        r.dir.cleanup()


class Output(unittest.TestCase):
    def test_closing_the_output_early(self):
        r = run("close-output")
        self.assertEqual((r.result["status"], r.result["exit_code"]), ("ok", "0"))
        self.assertEqual(r.output, b"early\n")
        self.assertGreaterEqual(r.cpu(), 0.2)

    def test_output_limit(self):
        r = run("flood", options=("--output", str(1 << 20), "--wall", "20"))
        self.assertEqual(r.result["status"], "output")
        self.assertLessEqual(len(r.output), 1 << 20)
        self.assertEqual(int(r.result["output_bytes"]), len(r.output))


class Errors(unittest.TestCase):
    def test_start_failures_are_reported(self):
        cases = [
            ([RUNNER, "--", "/nonexistent/program"],
             "message=cannot start /nonexistent/program (exec): No such file or directory"),
            ([RUNNER, "--stdin", "/nonexistent/input", "--", "/bin/true"],
             "message=cannot start /bin/true (open the standard input file): No such file or directory"),
        ]
        for command, message in cases:
            with self.subTest(command=command):
                done = subprocess.run(command, capture_output=True, text=True, timeout=10)
                self.assertEqual(done.returncode, 0)
                self.assertIn("status=error\n", done.stdout)
                self.assertIn(message + "\n", done.stdout)

    def test_bad_command_lines(self):
        cases = [
            ([], "vrun: no program given after --"),
            (["--cpu", "-1", "--", "/bin/true"], "vrun: --cpu needs a positive number of seconds, found '-1'"),
            (["--memory", "lots", "--", "/bin/true"], "vrun: --memory needs a positive number of bytes, found 'lots'"),
            (["--limit", "1", "--", "/bin/true"], "vrun: unknown option --limit"),
        ]
        for args, message in cases:
            with self.subTest(args=args):
                done = subprocess.run([RUNNER, *args], capture_output=True, text=True, timeout=10)
                self.assertEqual(done.returncode, 2)
                self.assertEqual(done.stdout, "")
                self.assertTrue(done.stderr.startswith(message + "\n"), done.stderr)


if __name__ == "__main__":
    unittest.main(verbosity=2)
