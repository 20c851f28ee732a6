"""./verify against hostile packages and faults of the machine: files a package
names that lie outside the problem, are no regular files or are too large,
zips that unpack without end, two runs in one work folder, results files of
another shape or that cannot be written, and a full disk. Each case ends
soundly: a refusal in one line with exit code 2, the right verdict, or a stop
within 3 s of SIGTERM with a valid results file; nothing written outside the
work folder and no process left behind. Every run is capped (a timeout, and a
soft cap on the size of the files it writes)."""

import json
import os
import resource
import signal
import subprocess
import sys
import tempfile
import time
import unittest
import zipfile

ROOT = os.environ.get("VERIFY_ROOT", os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__)))))
BIN = os.environ.get("VERIFY_FIXTURE_BIN", os.path.join(ROOT, "build", "tests", "verify_fixture", "bin"))
RUNNER = os.environ.get("VERIFY_RUNNER", os.path.join(ROOT, "build", "bin", "vrun"))
sys.path.insert(0, os.path.join(ROOT, "tools"))
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from pkgverify.system import outside as safefiles  # noqa: E402
from pkgverify.errors import PackageError  # noqa: E402
from processes import marked, marked_environment  # noqa: E402

PACKAGE = """\
name sum
validator fixture_val
checker fixture_chk
time-limit 1
memory-limit 64
solution fixture_main main
test fixture_gen 1 2
"""
FILE_CAP = 256 << 20          # soft cap on each file a run of the tool writes
MIB = 1 << 20


def capped():
    """In the child before exec: a soft cap on the size of the files it writes
    (the runner may raise its own programs' cap up to the hard limit)."""
    hard = resource.getrlimit(resource.RLIMIT_FSIZE)[1]
    resource.setrlimit(resource.RLIMIT_FSIZE, (FILE_CAP, hard))


class Problem:
    """A problem folder (package.txt and whatever a case adds) and a work folder."""

    def __init__(self, extra="", name="sum"):
        self.dir = tempfile.TemporaryDirectory(prefix="verify-guarantees-")
        self.folder = os.fsdecode(os.path.join(os.fsencode(self.dir.name), os.fsencode(name)))
        self.work = os.path.join(self.dir.name, "work")
        os.makedirs(self.folder)
        self.package = os.path.join(self.folder, "package.txt")
        self.write("package.txt", PACKAGE + extra)
        self.env, self.marker = marked_environment()

    def write(self, name, data):
        path = os.path.join(self.folder, name)
        with open(path, "wb" if isinstance(data, bytes) else "w") as f:
            f.write(data)
        return path

    def command(self, *extra, prefix=()):
        return [*prefix, sys.executable, os.path.join(ROOT, "verify"), "--no-build", "--package", self.package,
                "--bin", BIN, "--runner", RUNNER, "--work", self.work, *extra]

    def start(self, *extra, prefix=()):
        return subprocess.Popen(self.command(*extra, prefix=prefix), stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                                text=True, errors="surrogateescape", env=self.env, preexec_fn=capped)

    def run(self, *extra, prefix=(), timeout=120):
        proc = self.start(*extra, prefix=prefix)
        try:
            out, err = proc.communicate(timeout=timeout)
        except subprocess.TimeoutExpired:
            proc.kill()     # a run that hangs fails its test and is not left behind
            proc.communicate()
            raise
        return proc.returncode, out, err

    def wait_for_the_lock(self, proc):
        """Waits until the run holds the work folder (its signal handlers are set by then)."""
        lock = os.path.join(self.work, "verify.lock")
        deadline = time.monotonic() + 30
        while time.monotonic() < deadline:
            try:
                with open(lock) as f:
                    if f.read().strip() == str(proc.pid):
                        return
            except OSError:
                pass
            time.sleep(0.02)
        raise AssertionError("the run never took the work folder")

    def results(self):
        with open(os.path.join(self.work, "verify-results.json"), encoding="utf-8") as f:
            return json.load(f)

    def close(self):
        self.dir.cleanup()


# A run stopped by a signal ends well before the work it was doing would (a
# hash or a copy of minutes): a bound far above the promised second, which
# the load of the machine cannot reach.
STOPPED_WITHIN = 10.0


def sparse_file(path):
    """A file of 1 TiB without a block on the disk (less where the file
    system caps the size of a file)."""
    for size in (1 << 40, 1 << 38, 1 << 36):
        try:
            with open(path, "wb") as f:
                f.truncate(size)
            return
        except OSError:
            continue
    raise unittest.SkipTest(f"no large sparse file can be made in {os.path.dirname(path)}")


class Case(unittest.TestCase):
    def problem(self, extra="", name="sum"):
        p = Problem(extra, name)
        self.addCleanup(p.close)
        return p

    def assertOneLine(self, err, *parts):
        """A refusal: one line from the tool (notes aside), holding each part, no traceback."""
        lines = [line for line in err.splitlines() if line.startswith("verify: ") and
                 not line.startswith("verify: note: ")]
        self.assertNotIn("Traceback", err)
        self.assertEqual(len(lines), 1, err)
        for part in parts:
            self.assertIn(part, lines[0])

    def assertNothingLeft(self, problem):
        time.sleep(0.1)
        self.assertEqual(marked(problem.marker), [])
        self.assertEqual([n for n in os.listdir(problem.work) if n.endswith(".tmp")], [])


class NamedFiles(Case):
    def test_files_outside_the_problem_or_of_another_kind_are_refused(self):
        cases = [
            ("test file /dev/zero", "'/dev/zero' is an absolute path"),
            ("test file /etc/hostname", "'/etc/hostname' is an absolute path"),
            ("test file ../../etc/passwd", "'../../etc/passwd' leads out of the problem folder (by '..')"),
            ("test file passwd", "'passwd' leads out of the problem folder (by a symbolic link)"),
            ("test file zero", "'zero' leads out of the problem folder (by a symbolic link)"),
            ("test file fifo", "fifo is a FIFO, not a regular file"),
            ("test file tests", "tests is a folder, not a regular file"),
            ("test file big.txt", "big.txt is 2 MiB, over the cap of 1 MiB (--max-file-size)"),
            ("invalid file ../../etc/passwd", "'../../etc/passwd' leads out of the problem folder (by '..')"),
            ("statement zero", "'zero' leads out of the problem folder (by a symbolic link)"),
            ("statement passwd", "'passwd' leads out of the problem folder (by a symbolic link)"),
        ]
        for line, message in cases:
            with self.subTest(line=line):
                p = self.problem(line + "\n")
                os.symlink("/etc/passwd", os.path.join(p.folder, "passwd"))
                os.symlink("/dev/zero", os.path.join(p.folder, "zero"))
                os.mkfifo(os.path.join(p.folder, "fifo"))
                os.mkdir(os.path.join(p.folder, "tests"))
                p.write("big.txt", b"1 2\n" * (MIB // 2))
                before = sorted(os.listdir(p.folder))
                start = time.monotonic()
                code, _, err = p.run("--max-file-size", "1")
                self.assertEqual(code, 2, err)
                self.assertLess(time.monotonic() - start, 20)
                self.assertOneLine(err, f"{p.package}:8: ", message)
                self.assertEqual(p.results()["end"], "fault")
                self.assertEqual(sorted(os.listdir(p.folder)), before)
                self.assertNothingLeft(p)

    def test_special_files_in_the_problem_folder_are_left_out_of_its_hash(self):
        p = self.problem()
        os.mkfifo(os.path.join(p.folder, "fifo"))
        os.symlink("/dev/zero", os.path.join(p.folder, "zero"))
        odd = os.path.join(os.fsencode(p.folder), b"caf\xe9.txt")   # not UTF-8
        with open(odd, "wb") as f:
            f.write(b"one")
        code, out, err = p.run()
        self.assertEqual(code, 0, err)
        self.assertNotIn("Traceback", err)
        self.assertIn("fifo is a FIFO: left out of the sources hash", err)
        self.assertIn("zero is a symbolic link: left out of the sources hash", err)
        self.assertNotIn("caf", err)
        first = p.results()["problems"][0]["sources_sha256"]
        with open(odd, "wb") as f:
            f.write(b"two")
        code, out, err = p.run()
        self.assertEqual(code, 0, err)
        self.assertNotEqual(p.results()["problems"][0]["sources_sha256"], first)

    def test_a_statement_that_is_a_fifo_is_refused_without_blocking(self):
        # The check names it as a fault; the export refuses the problem before any test runs.
        for extra, said in [((), "  FAULT: {package}:8: {fifo} is a FIFO, not a regular file\n"),
                            (("--export", "icpc"), "verify: sum not exported: {package}:8: {fifo} is a FIFO, "
                                                   "not a regular file\n")]:
            with self.subTest(extra=extra):
                p = self.problem("statement st.tex\n")
                fifo = os.path.join(p.folder, "st.tex")
                os.mkfifo(fifo)
                if extra:
                    extra += (os.path.join(p.dir.name, "export"),)
                code, out, err = p.run(*extra)
                self.assertEqual(code, 1 if extra else 2, out + err)
                self.assertIn(said.format(package=p.package, fifo=fifo), out)
                self.assertNotIn("Traceback", err)
                self.assertFalse(os.path.exists(os.path.join(p.dir.name, "export")))

    def test_a_problem_folder_named_in_another_encoding(self):
        p = self.problem(name=b"caf\xe9")
        p.env["PYTHONIOENCODING"] = "utf-8:strict"     # as under a UTF-8 locale without Python's UTF-8 mode
        code, out, err = p.run()
        self.assertEqual(code, 0, err)
        self.assertNotIn("Traceback", err)
        self.assertIn("Problem sum (caf\\udce9): 1 tests", out)
        self.assertIn("verify: every role holds", out)
        self.assertEqual(p.results()["problems"][0]["package"], p.package)
        with open(os.path.join(p.work, "verify-report.html"), encoding="utf-8") as f:
            self.assertIn("caf\\udce9", f.read())
        self.assertNothingLeft(p)

    def test_a_copy_past_the_file_size_limit_of_the_process(self):
        # ulimit -f below the test file: the copy fails with one line saying so.
        p = self.problem("test file big.txt\n")
        p.write("big.txt", b"1 2\n" * MIB)
        code, _, err = p.run(prefix=["sh", "-c", 'ulimit -S -f 1024 && exec "$@"', "sh"])
        self.assertEqual(code, 2, err)
        self.assertOneLine(err, f"verify: cannot write {os.path.join(p.work, 'tests', 'sum', '02')}: over the "
                                "limit on the size of the files this process may write (ulimit -f)")
        self.assertNothingLeft(p)

    def test_sigterm_stops_reading_a_large_file(self):
        # 1 TiB without a block on the disk: hashing it takes minutes on any
        # machine, so an end within STOPPED_WITHIN seconds is the signal's doing.
        p = self.problem()
        sparse_file(os.path.join(p.folder, "huge.bin"))
        proc = p.start("--max-file-size", str(2 << 20))
        p.wait_for_the_lock(proc)
        time.sleep(0.5)
        start = time.monotonic()
        proc.send_signal(signal.SIGTERM)
        _, err = proc.communicate(timeout=60)
        self.assertLess(time.monotonic() - start, STOPPED_WITHIN)
        self.assertEqual(proc.returncode, 2, err)
        self.assertIn("verify: interrupted (SIGTERM); partial results kept", err)
        self.assertEqual(p.results()["end"], "interrupted")
        self.assertNothingLeft(p)

    def test_a_copy_stops_at_once_when_the_run_is_stopped(self):
        # The copy runs in a worker thread, as a test's copy does; SIGTERM to the process stops it.
        with tempfile.TemporaryDirectory(prefix="verify-guarantees-") as folder:
            huge = os.path.join(folder, "huge.bin")
            sparse_file(huge)   # a copy of minutes on any machine
            script = (
                "import signal, sys, threading\n"
                f"sys.path.insert(0, {os.path.join(ROOT, 'tools')!r})\n"
                "from pkgverify.system import outside as safefiles, processes\n"
                "signal.signal(signal.SIGTERM, lambda *a: processes.stop_all())\n"
                "safefiles.set_max_file_size(2 << 40)\n"
                "said = []\n"
                "def copy():\n"
                "    try:\n"
                f"        safefiles.copy({huge!r}, '/dev/null', 'line 1')\n"
                "        said.append('copied')\n"
                "    except processes.Interrupted:\n"
                "        said.append('interrupted')\n"
                "worker = threading.Thread(target=copy)\n"
                "worker.start()\n"
                "print('copying', flush=True)\n"
                "while worker.is_alive():\n"
                "    worker.join(0.05)\n"
                "print(said[0])\n")
            proc = subprocess.Popen([sys.executable, "-c", script], stdout=subprocess.PIPE, text=True)
            self.assertEqual(proc.stdout.readline(), "copying\n")
            time.sleep(0.5)
            start = time.monotonic()
            proc.send_signal(signal.SIGTERM)
            out, _ = proc.communicate(timeout=60)
            self.assertLess(time.monotonic() - start, STOPPED_WITHIN)
            self.assertEqual(out, "interrupted\n")


class Zips(Case):
    def make_zip(self, folder, entries):
        path = os.path.join(folder, "bomb.zip")
        with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as z:
            for name, data in entries:
                z.writestr(name, data)
        return path

    def test_caps_on_what_a_zip_unpacks(self):
        cases = [
            ([("problem.yaml", "name: x\n"), ("data/big.in", b"\0" * (5 * MIB))], {"max_file": MIB},
             "entry data/big.in is 5 MiB, over the cap of 1 MiB"),
            ([(f"data/{i}.in", b"\0" * MIB) for i in range(3)], {"max_file": 4 * MIB, "max_total": 2 * MIB},
             "unpacks to more than 2 MiB, over the cap of its total size"),
            ([(f"data/{i}.in", "1\n") for i in range(20)], {"max_files": 10}, "20 entries, over the cap of 10"),
            ([("../outside.txt", "x")], {}, "entry ../outside.txt lies outside the problem"),
        ]
        for entries, caps, message in cases:
            with self.subTest(message=message), tempfile.TemporaryDirectory(prefix="verify-guarantees-") as root:
                path = self.make_zip(root, entries)
                dest = os.path.join(root, "out")
                with self.assertRaises(PackageError) as caught:
                    safefiles.extract_zip(path, dest, **caps)
                self.assertEqual(str(caught.exception), f"{path}: {message}")
                written = sum(os.path.getsize(os.path.join(b, f)) for b, _, fs in os.walk(dest) for f in fs)
                self.assertLessEqual(written, 4 * MIB)

    def test_a_zip_bomb_is_refused_by_verify(self):
        with tempfile.TemporaryDirectory(prefix="verify-guarantees-") as root:
            path = self.make_zip(root, [("problem.yaml", "name: bomb\n"), ("data/secret/1.in", b"\0" * (64 * MIB))])
            self.assertLess(os.path.getsize(path), MIB)
            done = subprocess.run([sys.executable, os.path.join(ROOT, "verify"), "--no-build", "--package", path,
                                   "--work", os.path.join(root, "work"), "--max-file-size", "8"],
                                  capture_output=True, text=True, timeout=60, preexec_fn=capped)
            self.assertEqual(done.returncode, 2, done.stderr)
            self.assertOneLine(done.stderr, "entry data/secret/1.in is 64 MiB, over the cap of 8 MiB (--max-file-size)")


class WorkFolder(Case):
    def test_two_runs_in_one_folder(self):
        # One holds the folder to its end, the other is refused at once. The first runs
        # afresh, with a solution spinning to its cap, so that it still holds the folder
        # when the second starts (a run that reuses its results ends within a second).
        p = self.problem("solution fixture_tl time-limit\ntest fixture_gen 7 1\n")
        first = p.start("--fresh")
        p.wait_for_the_lock(first)
        second = p.start()
        ends = [proc.communicate(timeout=120) + (proc.returncode, proc.pid) for proc in (first, second)]
        codes = sorted(end[2] for end in ends)
        self.assertEqual(codes, [0, 2], ends)
        refused = next(end for end in ends if end[2] == 2)
        holder = next(end for end in ends if end[2] == 0)
        self.assertOneLine(refused[1], f"the work folder {p.work} is in use by another run of ./verify "
                                       f"(pid {holder[3]})")
        entry = p.results()["problems"][0]
        self.assertEqual((entry["state"], p.results()["exit_code"]), ("complete", 0))
        self.assertNothingLeft(p)

    def test_a_killed_runs_folder_is_taken_over(self):
        p = self.problem()
        holder = subprocess.Popen(
            [sys.executable, "-c", f"import sys, time; sys.path.insert(0, {os.path.join(ROOT, 'tools')!r})\n"
                                   "from pkgverify.system import worklock\n"
                                   f"worklock.acquire({p.work!r}); print('held', flush=True); time.sleep(60)"],
            stdout=subprocess.PIPE, text=True)
        self.assertEqual(holder.stdout.readline(), "held\n")
        code, _, err = p.run()
        self.assertEqual(code, 2)
        self.assertOneLine(err, f"(pid {holder.pid})")
        holder.kill()
        holder.communicate()
        code, _, err = p.run()
        self.assertEqual(code, 0, err)
        self.assertIn(f"verify: note: the run of pid {holder.pid} ended without releasing {p.work}: taken over",
                      err)
        code, _, err = p.run()   # a run that ended normally leaves nothing to take over
        self.assertEqual(code, 0, err)
        self.assertNotIn("taken over", err)

    def test_concurrent_writers_of_the_results_file(self):
        # Even without the lock, each write has a temporary file of its own: no
        # write fails and a reader never sees a part of a file.
        with tempfile.TemporaryDirectory(prefix="verify-guarantees-") as work:
            writer = (f"import sys; sys.path.insert(0, {os.path.join(ROOT, 'tools')!r})\n"
                      "from pkgverify.report import results_file as results\n"
                      "for i in range(150):\n"
                      f"    results.write({work!r}, 0, 'success', 'every role holds', [])\n")
            writers = [subprocess.Popen([sys.executable, "-c", writer], stderr=subprocess.PIPE, text=True)
                       for _ in range(2)]
            path = os.path.join(work, "verify-results.json")
            reads = 0
            while any(w.poll() is None for w in writers):
                if os.path.exists(path):
                    with open(path, encoding="utf-8") as f:
                        self.assertEqual(json.load(f)["end"], "success")
                    reads += 1
            for w in writers:
                _, err = w.communicate()
                self.assertEqual((w.returncode, err), (0, ""))
            self.assertGreater(reads, 0)
            self.assertEqual(sorted(os.listdir(work)), ["verify-results.json"])


class Results(Case):
    def test_an_entry_of_another_shape_is_replaced_with_a_warning(self):
        p = self.problem()
        os.makedirs(p.work)
        odd = {"problem": "old", "package": "/elsewhere/package.txt", "time_limit": "five", "solutions": []}
        with open(os.path.join(p.work, "verify-results.json"), "w") as f:
            json.dump({"problems": [odd, 7]}, f)
        code, out, err = p.run()
        self.assertEqual(code, 0, err)
        self.assertIn("verify: every role holds", out)
        path = os.path.join(p.work, "verify-results.json")
        self.assertIn(f"verify: warning: {path}: entry 1 of the problems (/elsewhere/package.txt) is not of the "
                      "shape this version writes: dropped", err)
        self.assertIn(f"verify: warning: {path}: entry 2 of the problems (unnamed) is not", err)
        self.assertEqual([e["package"] for e in p.results()["problems"]], [p.package])
        # The tool's own entries are of its shape: a second run keeps them without a word.
        code, out, err = p.run()
        self.assertEqual(code, 0, err)
        self.assertNotIn("warning", err)

    def test_a_results_file_of_another_kind_is_replaced(self):
        # Read at the run's end, when signals no longer stop it: a FIFO must not block it.
        for kind, make in [("a FIFO", os.mkfifo), ("a character device", lambda path: os.symlink("/dev/zero", path))]:
            with self.subTest(kind=kind):
                p = self.problem()
                os.makedirs(p.work)
                path = os.path.join(p.work, "verify-results.json")
                make(path)
                code, out, err = p.run()
                self.assertEqual(code, 0, err)
                self.assertIn(f"verify: warning: {path} is {kind}, not a regular file: it is replaced\n", err)
                self.assertEqual(p.results()["end"], "success")
                self.assertNothingLeft(p)

    def test_results_that_cannot_be_written(self):
        p = self.problem()
        os.makedirs(os.path.join(p.work, "verify-results.json"))
        code, out, err = p.run()
        self.assertEqual(code, 2)
        path = os.path.join(p.work, "verify-results.json")
        self.assertOneLine(err, f"the results could not be written to {path}: {path} is a folder")
        self.assertNotIn("None", out + err)
        self.assertNothingLeft(p)


class FullDisk(Case):
    """The work folder on a 2 MiB file system of its own (a tmpfs in a private
    mount namespace, gone with the run): the disk fills without filling one."""

    MOUNT = ["unshare", "--user", "--map-root-user", "--mount", "sh", "-c"]
    SCRIPT = 'mount -t tmpfs -o size=2m tmpfs "$0" && {fill}exec "$@"'
    FILL = 'dd if=/dev/zero of="$0/ballast" bs=64k 2>/dev/null; '

    @classmethod
    def setUpClass(cls):
        try:
            probe = subprocess.run(cls.MOUNT + [cls.SCRIPT.format(fill=""), tempfile.gettempdir(), "true"],
                                   capture_output=True, timeout=30)
        except (OSError, subprocess.TimeoutExpired):
            probe = None
        if probe is None or probe.returncode != 0:
            raise unittest.SkipTest("no private tmpfs here (user and mount namespaces)")

    def run_full(self, p, *extra, fill=False):
        os.makedirs(p.work)
        script = self.SCRIPT.format(fill=self.FILL if fill else "")
        return p.run(*extra, prefix=self.MOUNT + [script, p.work])

    def test_a_full_work_folder_is_named(self):
        # Tests are generated side by side: the problem's first test (fixture_gen)
        # may be the write that finds the disk full, and is then the one named.
        cases = [
            # A generator's output fills the disk: its test is cut, so the run stops.
            ("test fixture_probe write 3145728\n", r"\((fixture_probe|fixture_gen) writing "),
            # A copy of a test file fills the disk.
            ("test file big.txt\n", r"\((fixture_gen )?writing "),
        ]
        for line, where in cases:
            with self.subTest(line=line):
                p = self.problem(line)
                p.write("big.txt", "x" * (3 * MIB))
                code, out, err = self.run_full(p)
                self.assertEqual(code, 2, err)
                self.assertOneLine(err, "verify: no space left on the device of the work folder (")
                self.assertRegex(err, "verify: no space left on the device of the work folder " + where)
                self.assertNothingLeft(p)

    def test_results_on_a_full_disk(self):
        # The disk is full from the start: the test and the results cannot be written.
        p = self.problem()
        code, out, err = self.run_full(p, fill=True)
        self.assertEqual(code, 2, err)
        results = os.path.join(p.work, "verify-results.json")
        self.assertEqual(err.splitlines(), [
            f"verify: no space left on the device of the work folder (fixture_gen writing "
            f"{os.path.join(p.work, 'tests', 'sum', '01')})",
            f"verify: the results could not be written to {results}: no space left on the device of the work "
            "folder"])


if __name__ == "__main__":
    unittest.main(verbosity=2)
