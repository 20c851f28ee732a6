"""vrun, the runner of ./verify, against programs of known behaviour
(fixture_probe): the memory it reports (with the shared memory a run keeps
outside its processes), the CPU time (of children nobody waits for too), the
limits, that no process of a run outlives it and that it leaves nothing in
/tmp and /dev/shm: in a PID namespace and without one, as root and as
another user."""

import os
import pwd
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import time
import unittest
import uuid

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from processes import marked, marked_environment, wait_for  # noqa: E402

ROOT = os.environ.get("VERIFY_ROOT", os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__)))))
BIN = os.environ.get("VERIFY_FIXTURE_BIN", os.path.join(ROOT, "build", "tests", "verify_fixture", "bin"))
RUNNER = os.environ.get("VERIFY_RUNNER", os.path.join(ROOT, "build", "bin", "vrun"))
PROBE = os.path.join(BIN, "fixture_probe")
MIB = 1024   # KiB
# Far past any figure a run reaches when the runner stops it as it should, yet
# far below what would end it otherwise (the probe's own bound, a cap the
# test sets): no load on the machine comes near it.
STOPPED_WITHIN = 30   # seconds
NOBODY = 65534
AS_NOBODY = ("setpriv", f"--reuid={NOBODY}", f"--regid={NOBODY}", "--clear-groups")


class Run:
    """One vrun run of the probe; its result keys, its output and its processes' marker.
    A run as another user (prefix) takes its runner and probe from `programs`
    (a folder that user can reach) and keeps its files there."""

    def __init__(self, *probe_args, options=(), env=None, prefix=(), programs=None):
        base = programs
        self.dir = tempfile.TemporaryDirectory(prefix="vrun-test-", dir=base)
        if prefix:
            os.chmod(self.dir.name, 0o777)   # for a run as another user
        self.out = os.path.join(self.dir.name, "out")
        self.err = os.path.join(self.dir.name, "err")
        self.env, self.marker = env or marked_environment()
        runner = os.path.join(programs, "vrun") if programs else RUNNER
        probe = os.path.join(programs, "fixture_probe") if programs else PROBE
        self.command = [*prefix, runner, "--stdout", self.out, "--stderr", self.err, *options, "--", probe,
                        *probe_args]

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
        with open(self.err, "rb") as f:
            self.error_output = f.read()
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
        # 1 MiB passes a 10 MiB limit; 100 MiB held until the end is stopped by the runner.
        small = run("alloc", "1", options=("--memory", str(10 << 20)))
        self.assertEqual(small.result["status"], "ok")
        big = run("alloc", "100", "300", options=("--memory", str(10 << 20)))
        self.assertEqual(big.result["status"], "memory")
        self.assertGreater(big.kib(), 10 * MIB)
        self.assertEqual(big.result["exit_code"], "-9")
        self.assertLess(float(big.result["wall"]), STOPPED_WITHIN)

    def test_memory_of_every_process_of_the_run(self):
        # Four children of 20 MiB each: 80 MiB together, against a 50 MiB limit.
        spread = run("children", "4", "20")
        self.assertEqual(spread.result["status"], "ok")
        self.assertGreaterEqual(spread.kib(), 80 * MIB)
        stopped = run("children", "4", "20", options=("--memory", str(50 << 20)))
        self.assertEqual(stopped.result["status"], "memory")
        # Pages a child shares with its parent after fork count once: 40 MiB, not 80.
        shared = run("fork-share", "40", options=("--memory", str(60 << 20)))
        self.assertEqual(shared.result["status"], "ok")
        self.assertLess(shared.kib(), 50 * MIB)

    def test_stack_takes_the_memory_limit(self):
        # 100 MiB of recursion: a crash under the inherited 8 MiB stack, fine under a 256 MiB memory limit.
        deep = run("recurse", "100", options=("--memory", str(256 << 20)))
        self.assertEqual((deep.result["status"], deep.result["exit_code"]), ("ok", "0"))
        self.assertGreaterEqual(deep.kib(), 100 * MIB)
        over = run("recurse", "100", options=("--memory", str(64 << 20)))
        self.assertIn(over.result["status"], ("memory", "signal"))


class Cpu(unittest.TestCase):
    def test_busy_loop_of_known_length(self):
        r = run("spin", "0.6")
        self.assertEqual(r.result["status"], "ok")
        self.assertGreaterEqual(r.cpu(), 0.6)
        self.assertLess(r.cpu(), 0.75)
        self.assertGreaterEqual(float(r.result["wall"]), 0.6)

    def test_cpu_limit_stops_the_program(self):
        # The runner's SIGKILL at the limit, not the kernel's SIGXCPU at its backstop (2 s).
        r = run("spin", "60", options=("--cpu", "0.5", "--wall", "120"))
        self.assertEqual((r.result["status"], r.result["exit_code"]), ("cpu", "-9"))
        self.assertGreaterEqual(r.cpu(), 0.5)
        self.assertLess(r.cpu(), 2.0)

    def test_wall_cap(self):
        # A program that sleeps burns no CPU: only the wall-clock cap ends it,
        # well before its sleep of 300 s would.
        r = Run(options=("--wall", "0.4"))
        r.command[r.command.index("--") + 1:] = ["/bin/sh", "-c", "sleep 300"]
        r = r()
        self.assertEqual((r.result["status"], r.result["exit_code"]), ("wall", "-9"))
        self.assertGreaterEqual(float(r.result["wall"]), 0.4)
        self.assertLess(float(r.result["wall"]), STOPPED_WITHIN)


class Processes(unittest.TestCase):
    """Nothing the program starts outlives its run: in a PID namespace of its
    own (where the machine allows it) and without one (ProcessesWithoutNamespace)."""

    options: tuple = ()
    prefix: tuple = ()
    programs = None           # the folder of vrun and the probe for a run as another user
    isolation = ("pid-namespace", "user-namespace")

    def assertNoSurvivor(self, marker):
        # vrun reaps every process of the run before it prints its result.
        self.assertEqual(marked(marker), [])

    def probe(self, *args, options=()):
        return Run(*args, options=self.options + options, prefix=self.prefix, programs=self.programs)

    def test_forked_children_die_with_the_run(self):
        for mode in ("fork-exit", "fork-escape"):
            with self.subTest(mode=mode):
                r = self.probe(mode)()
                self.assertEqual(r.result["status"], "ok")
                self.assertIn(r.result["isolation"], self.isolation)
                self.assertNoSurvivor(r.marker)

    def test_cpu_limit_counts_every_live_process(self):
        # fork-spin: the parent only waits while its child burns the CPU time;
        # double-fork-spin: the spinning grandchild left the session and its
        # parent is gone. Either way the run stops at the CPU limit, not at the
        # wall-clock cap, with the CPU time the processes used while they ran:
        # the runner kills the program, before the spinning process's own
        # backstop (SIGXCPU at 2 s) would end it.
        for mode in ("fork-spin", "double-fork-spin"):
            with self.subTest(mode=mode):
                r = self.probe(mode, options=("--cpu", "0.5", "--wall", "120"))()
                self.assertEqual((r.result["status"], r.result["exit_code"]), ("cpu", "-9"))
                self.assertGreaterEqual(r.cpu(), 0.5)
                self.assertLess(r.cpu(), 2.0)
                self.assertNoSurvivor(r.marker)

    def test_signals_to_the_runner_end_the_program(self):
        # Only the signal can end these runs early: the spinning child runs for
        # 300 s, the cap is 120 s.
        for sig in (signal.SIGTERM, signal.SIGINT, signal.SIGHUP):
            with self.subTest(signal=sig.name):
                r = self.probe("fork-spin", options=("--wall", "120"))
                proc = r.start()
                self.assertTrue(wait_for(r.marker, "fixture_probe", STOPPED_WITHIN))
                proc.send_signal(sig)
                r.finish(proc)
                self.assertEqual((r.result["status"], r.result["exit_code"]), ("interrupted", "-9"))
                self.assertLess(float(r.result["wall"]), STOPPED_WITHIN)
                self.assertNoSurvivor(r.marker)

    def test_a_halt_ends_the_run_as_halted(self):
        # SIGURG: the tool has its verdict (an interactor rejected the
        # solution); the run ends at once, never as an interruption.
        r = self.probe("fork-spin", options=("--wall", "120"))
        proc = r.start()
        self.assertTrue(wait_for(r.marker, "fixture_probe", STOPPED_WITHIN))
        proc.send_signal(signal.SIGURG)
        r.finish(proc)
        self.assertEqual((r.result["status"], r.result["exit_code"]), ("halted", "-9"))
        self.assertLess(float(r.result["wall"]), STOPPED_WITHIN)
        self.assertNoSurvivor(r.marker)

    def test_pinned_to_the_cores_given(self):
        # The last processor vrun may use, alone: the program's affinity is that one.
        core = max(os.sched_getaffinity(0))
        r = self.probe(options=("--cores", str(core)))
        r.command[r.command.index("--") + 1:] = ["/bin/grep", "Cpus_allowed_list", "/proc/self/status"]
        r()
        self.assertEqual(r.result["status"], "ok")
        self.assertEqual(r.output.split(), [b"Cpus_allowed_list:", str(core).encode()])

    def test_signals_from_the_program_do_not_stop_its_run(self):
        # The probe sends SIGTERM, SIGINT and SIGHUP to its parent (the keeper).
        r = self.probe("signal-parent")()
        self.assertEqual((r.result["status"], r.output), ("ok", b"ok\n"))

    def test_runs_at_once_never_share_a_pid(self):
        # Programs that name files after their pid (the JVM in /tmp) must not
        # meet: each run writes its pid to a shared file and ends only once all
        # three are there, so the three live at once (30 s at most).
        runs = [self.probe() for _ in range(3)]
        shared = os.path.join(runs[0].dir.name, "pids")
        open(shared, "w").close()
        os.chmod(shared, 0o666)
        script = ('echo $$ >> "$1"; i=0; while [ "$(wc -l < "$1")" -lt 3 ] && [ $i -lt 3000 ]; do '
                  'sleep 0.01; i=$((i + 1)); done; echo $$')
        for r in runs:
            r.command[r.command.index("--") + 1:] = ["/bin/sh", "-c", script, "sh", shared]
        procs = [r.start() for r in runs]
        pids = [r.finish(proc).output for r, proc in zip(runs, procs)]
        self.assertEqual(len(set(pids)), 3, pids)

    def test_nothing_survives_the_runner_killed_outright(self):
        # Both the program and its child sleep; SIGKILL of vrun leaves neither.
        r = self.probe("fork-sleep")
        proc = r.start()
        deadline = time.monotonic() + STOPPED_WITHIN
        while len(marked(r.marker, "fixture_probe")) < 2 and time.monotonic() < deadline:
            time.sleep(0.05)
        self.assertEqual(len(marked(r.marker, "fixture_probe")), 2)
        proc.kill()
        proc.communicate()
        # The kernel ends them (the namespace's end, or the keeper's kill) in
        # its own time: waited for, up to a bound no load reaches.
        deadline = time.monotonic() + STOPPED_WITHIN
        while marked(r.marker, "fixture_probe") and time.monotonic() < deadline:
            time.sleep(0.05)
        self.assertEqual(marked(r.marker, "fixture_probe"), [])
        r.dir.cleanup()
        # The cgroups the killed vrun made go at the next run's start.
        self.probe("alloc", "0")()
        self.assertEqual(cgroup_folders_of(proc.pid), [])


def cgroup_folders_of(pid):
    """The cgroup folders a vrun of this pid made (vrun-<pid>-<n>), on every hierarchy."""
    found = []
    for base, dirs, _ in os.walk("/sys/fs/cgroup"):
        found += [os.path.join(base, d) for d in dirs if d.startswith(f"vrun-{pid}-")]
    return found


class ProcessesWithoutNamespace(Processes):
    """The fallback of machines without PID namespaces: the keeper as subreaper."""

    options = ("--no-namespace",)
    isolation = ("none",)


def programs_for_nobody(test):
    """A fresh folder holding copies of vrun and the probe that nobody can run
    (the checkout may lie in a folder other users cannot enter), removed at
    the end of `test`'s class; raises SkipTest, saying why, where there is none."""
    if os.geteuid() != 0 or not shutil.which("setpriv"):
        raise unittest.SkipTest("needs root, to run vrun as another user")
    try:
        pwd.getpwuid(NOBODY)
    except KeyError:
        raise unittest.SkipTest(f"no user {NOBODY} on this machine") from None
    tried = []
    for base in dict.fromkeys([tempfile.gettempdir(), "/tmp", "/var/tmp"]):
        if not os.path.isdir(base):
            continue
        folder = tempfile.mkdtemp(prefix="vrun-programs-", dir=base)
        os.chmod(folder, 0o755)
        for source, name in ((RUNNER, "vrun"), (PROBE, "fixture_probe")):
            shutil.copy2(source, os.path.join(folder, name))
        reach = subprocess.run([*AS_NOBODY, "test", "-x", os.path.join(folder, "fixture_probe"), "-a",
                                "-x", os.path.join(folder, "vrun")], capture_output=True)
        if reach.returncode == 0:
            test.addClassCleanup(shutil.rmtree, folder, True)
            return folder
        os.chmod(folder, 0o700)
        shutil.rmtree(folder, True)
        tried.append(base)
    raise unittest.SkipTest(f"user {NOBODY} can reach no folder made in {', '.join(tried)}")


class ProcessesInUserNamespace(Processes):
    """A user without the right to make a PID namespace: vrun makes one inside
    a user namespace of its own ids (tried as nobody when the test runs as root,
    with copies of vrun and the probe in a folder nobody can reach)."""

    prefix = AS_NOBODY
    isolation = ("user-namespace",)

    @classmethod
    def setUpClass(cls):
        cls.programs = programs_for_nobody(cls)
        r = Run("alloc", "0", prefix=cls.prefix, programs=cls.programs)()
        if r.result.get("isolation") != "user-namespace":
            raise unittest.SkipTest("no unprivileged user namespaces here")
        if r.result["status"] != "ok":
            raise AssertionError(f"the probe does not run as user {NOBODY}: {r.result}")


# The isolation modes a run can be in from this test: the best the machine
# gives root, without a cgroup, without any namespace, and as another user.
MODES = [("best", (), False), ("no cgroup", ("--no-cgroup",), False), ("no namespace", ("--no-namespace",), False),
         ("as nobody", (), True)]


class ModesTest(unittest.TestCase):
    """Runs of the probe in every mode of MODES this machine offers."""

    @classmethod
    def setUpClass(cls):
        cls.no_nobody = ""
        try:
            cls.nobody = programs_for_nobody(cls)
        except unittest.SkipTest as e:
            cls.nobody, cls.no_nobody = None, str(e)

    def modes(self):
        """(name, run maker, why it is out of reach or "") for every mode."""
        return [(name, lambda *args, more=(), options=options, as_nobody=as_nobody: Run(
                    *args, options=options + more, prefix=AS_NOBODY if as_nobody else (),
                    programs=self.nobody if as_nobody else None),
                 self.no_nobody if as_nobody and not self.nobody else "")
                for name, options, as_nobody in MODES]


class IgnoredChildren(ModesTest):
    """Children that a parent ignoring SIGCHLD never waits for: the kernel reaps
    them, and their CPU time must count all the same (cgroup, task clock)."""

    def test_cpu_of_children_nobody_waits_for(self):
        for name, probe, out_of_reach in self.modes():
            with self.subTest(mode=name):
                if out_of_reach:
                    self.skipTest(out_of_reach)
                for how in ("ignore", "nocldwait"):
                    r = probe("ignored-children", "1.0", *(("nocldwait",) if how == "nocldwait" else ()))()
                    self.assertEqual(r.result["status"], "ok", (how, r.result))
                    if r.result["accounting"] == "samples":
                        continue   # said in the result: samples miss such children (see the test below)
                    self.assertIn(r.result["accounting"], ("cgroup", "task-clock"))
                    # What the children's own CPU clocks measured, at the least.
                    self.assertGreaterEqual(r.cpu(), float(r.output), (how, r.result))

    def test_cpu_limit_stops_such_children(self):
        # 5 s of children against a 0.5 s limit: the runner's SIGKILL, not the
        # probe's own end, finishes the run.
        for name, probe, out_of_reach in self.modes():
            with self.subTest(mode=name):
                if out_of_reach:
                    self.skipTest(out_of_reach)
                r = probe("ignored-children", "5", more=("--cpu", "0.5", "--wall", "120"))()
                if r.result["accounting"] == "samples":
                    self.skipTest("no cgroup and no task clock for this mode here")
                self.assertEqual((r.result["status"], r.result["exit_code"]), ("cpu", "-9"), r.result)
                self.assertGreaterEqual(r.cpu(), 0.5)

    def test_the_fallback_says_so(self):
        r = run("ignored-children", "0.2", options=("--no-cgroup", "--no-task-clock"))
        self.assertEqual((r.result["status"], r.result["accounting"]), ("ok", "samples"))


def shm_segments():
    """(shmid, size) of the System V segments this process's IPC namespace shows."""
    with open("/proc/sysvipc/shm") as f:
        lines = f.read().splitlines()
    names = lines[0].split()
    return {(int(row[names.index("shmid")]), int(row[names.index("size")])) for row in map(str.split, lines[1:])}


def on_tmpfs(path):
    """Whether the mount holding `path` is a tmpfs (its pages are memory)."""
    best, kind = "", ""
    with open("/proc/self/mountinfo") as f:
        for line in f:
            fields = line.split()
            point, fstype = fields[4], fields[fields.index("-") + 1]
            if (path == point or path.startswith(point.rstrip("/") + "/")) and len(point) >= len(best):
                best, kind = point, fstype
    return kind == "tmpfs"


class SharedMemory(ModesTest):
    """Memory the run keeps outside its processes: files in /dev/shm and /tmp,
    memfds, System V segments. Each mode guarantees what its result says:
    private=/tmp,/dev/shm,ipc: counted, and nothing left behind; shmem=cgroup:
    every shared page counted; shmem=files: the private folders' use, what the
    processes hold open, System V segments of a private IPC namespace."""

    MIB = 48

    def left_behind(self, name):
        return [f"{d}/{e}" for d in ("/dev/shm", "/tmp") if os.path.isdir(d)
                for e in os.listdir(d) if e.startswith(name)]

    def test_counted_and_removed(self):
        mib = self.MIB
        for mode, probe, out_of_reach in self.modes():
            with self.subTest(mode=mode):
                if out_of_reach:
                    self.skipTest(out_of_reach)
                for case in ("file shm", "file tmp", "memfd", "sysv", "shared-anon"):
                    name = f"vrun-probe-{uuid.uuid4().hex}"
                    args = {"file shm": ("file", "shm", name, str(mib)), "file tmp": ("file", "tmp", name, str(mib)),
                            "memfd": ("memfd", str(mib)), "sysv": ("sysv", str(mib)),
                            "shared-anon": ("shared-anon", str(mib // 2))}[case]
                    before = shm_segments()
                    r = probe(*args)()
                    left = self.left_behind(name)
                    for path in left:
                        os.remove(path)
                    segments = shm_segments() - before
                    for shmid, _ in segments:
                        subprocess.run(["ipcrm", "-m", str(shmid)], capture_output=True)
                    self.assertEqual(r.result["status"], "ok", (case, r.result))
                    own = r.result["private"].split(",")
                    where = {"file shm": "/dev/shm", "file tmp": "/tmp", "sysv": "ipc"}.get(case)
                    private = where in own if where else True
                    if private:
                        self.assertEqual(left, [], case)
                        if case == "sysv":
                            self.assertFalse([s for s in segments if s[1] == mib << 20], case)
                    # Counted: by a memory cgroup always; by files where the run's
                    # own folder or namespace holds it, or a process holds it open.
                    counted = (private or case in ("memfd", "shared-anon")
                               or (r.result["shmem"] == "cgroup" and (case == "sysv" or on_tmpfs(where))))
                    if counted:
                        self.assertGreaterEqual(r.kib(), mib * MIB, (case, r.result))
                    if mode in ("best", "no cgroup", "as nobody") and r.result["isolation"] != "none":
                        self.assertEqual(own, ["/tmp", "/dev/shm", "ipc"], (case, r.result))

    def test_mapped_pages_count_once(self):
        mib = self.MIB
        for mode, probe, out_of_reach in self.modes():
            with self.subTest(mode=mode):
                if out_of_reach:
                    self.skipTest(out_of_reach)
                for args in (("file-mapped", "shm", f"vrun-probe-{uuid.uuid4().hex}", str(mib)),
                             ("memfd-mapped", str(mib))):
                    r = probe(*args)()
                    for path in self.left_behind(args[2]) if args[0] == "file-mapped" else ():
                        os.remove(path)
                    self.assertEqual(r.result["status"], "ok", r.result)
                    self.assertGreaterEqual(r.kib(), mib * MIB, (args[0], r.result))
                    self.assertLess(r.kib(), mib * MIB + 8 * MIB, (args[0], r.result))

    def test_memory_limit_holds(self):
        # Twice the limit in /dev/shm, or in memfds held until the end.
        limit = str(self.MIB << 20)
        for mode, probe, out_of_reach in self.modes():
            with self.subTest(mode=mode):
                if out_of_reach:
                    self.skipTest(out_of_reach)
                for args in (("file", "shm", f"vrun-probe-{uuid.uuid4().hex}", str(2 * self.MIB)),
                             ("memfd", str(2 * self.MIB), "300")):
                    r = probe(*args, more=("--memory", limit, "--wall", "120"))()
                    for path in self.left_behind(args[2]) if args[0] == "file" else ():
                        os.remove(path)
                    if args[0] == "file" and r.result["shmem"] == "files" and "/dev/shm" not in r.result["private"]:
                        continue   # written and closed in the machine's /dev/shm: not counted there (docs)
                    self.assertEqual(r.result["status"], "memory", (mode, args[0], r.result))
                    self.assertLess(float(r.result["wall"]), STOPPED_WITHIN)

    def test_paths_the_run_is_given_stay_the_machines(self):
        # A program reads a file of a folder in /tmp and writes another there,
        # by the paths on its command line, as checkers do; one given a path
        # directly in /tmp keeps the machine's /tmp.
        for mode, probe, out_of_reach in self.modes():
            with self.subTest(mode=mode):
                if out_of_reach:
                    self.skipTest(out_of_reach)
                folder = tempfile.mkdtemp(prefix="vrun-given-", dir="/tmp")
                os.chmod(folder, 0o777)
                try:
                    source = os.path.join(folder, "in")
                    with open(source, "w") as f:
                        f.write("given\n")
                    os.chmod(source, 0o644)
                    loose = f"/tmp/vrun-loose-{uuid.uuid4().hex}"
                    for target, stays_private in ((os.path.join(folder, "out"), True), (loose, False)):
                        r = probe()
                        r.command[r.command.index("--") + 1:] = ["/bin/sh", "-c", 'cat "$1" > "$2"', "sh", source, target]
                        r = r()
                        self.assertEqual(r.result["status"], "ok", r.result)
                        with open(target) as f:
                            self.assertEqual(f.read(), "given\n")
                        os.remove(target)
                        if r.result["private"] != "none":
                            self.assertEqual("/tmp" in r.result["private"].split(","), stays_private, r.result)
                finally:
                    shutil.rmtree(folder, True)

    def test_temporary_folder_variables(self):
        # TMPDIR=/tmp is served by the run's own /tmp; a folder inside /tmp is the machine's, kept.
        folder = tempfile.mkdtemp(prefix="vrun-tmpdir-", dir="/tmp")
        try:
            for value in ("/tmp", folder):
                with self.subTest(TMPDIR=value):
                    env, marker = marked_environment()
                    env["TMPDIR"] = value
                    r = Run(env=(env, marker))
                    r.command[r.command.index("--") + 1:] = ["/bin/sh", "-c", 'mktemp -p "$TMPDIR"']
                    r = r()
                    self.assertEqual(r.result["status"], "ok", r.result)
                    if r.result["private"] == "none":
                        self.skipTest("no namespace for the run here")
                    self.assertIn("/tmp", r.result["private"].split(","), r.result)
                    made = r.output.decode().strip()
                    # Made in the machine's folder, it is there; in the run's own /tmp, gone.
                    self.assertEqual(os.path.exists(made), value == folder, made)
        finally:
            shutil.rmtree(folder, True)


class Box(ModesTest):
    """vrun --box, as root and as nobody: what the program sees of the machine,
    its privileges, the network, its writable places counted as its memory,
    an overlaid folder and a writable one."""

    BOX_IDS = 2000000000

    def boxed(self, script, as_nobody, options=(), pass_fds=()):
        """Runs `sh -c script` in a box; (result keys, standard output)."""
        base = tempfile.mkdtemp(prefix="vrun-box-", dir=self.nobody if as_nobody else None)
        self.addCleanup(shutil.rmtree, base, True)
        os.chmod(base, 0o777)
        out = os.path.join(base, "out")
        runner = os.path.join(self.nobody, "vrun") if as_nobody else RUNNER
        command = [*(AS_NOBODY if as_nobody else ()), runner, "--box", "--stdout", out, *options,
                   "--", "/bin/sh", "-c", script]
        done = subprocess.run(command, capture_output=True, text=True, timeout=60, pass_fds=pass_fds)
        self.assertEqual(done.returncode, 0, done.stderr)
        result = dict(line.split("=", 1) for line in done.stdout.splitlines())
        with open(out) as f:
            return result, f.read()

    def users(self):
        return [("root", False)] + ([("nobody", True)] if self.nobody else [])

    def test_what_the_program_sees(self):
        script = ("echo env $(env | cut -d= -f1 | sort | tr '\\n' ' '); echo host $(hostname); "
                  "echo uid $(id -u); echo fds $(ls /proc/self/fd | tr '\\n' ' '); "
                  "grep -E '^(CapEff|CapBnd|NoNewPrivs|Seccomp):' /proc/self/status | tr -d '\\t'; "
                  "for p in /etc/shadow /root /home /proc/1 /var /opt; do test -e $p && echo sees $p; done; true")
        keep = os.open(os.devnull, os.O_RDONLY)
        self.addCleanup(os.close, keep)
        for user, as_nobody in self.users():
            with self.subTest(user=user):
                result, out = self.boxed(script, as_nobody, pass_fds=(keep,))
                self.assertEqual(result["status"], "ok", result)
                lines = out.splitlines()
                names = set(lines[0].split()[1:])
                self.assertLessEqual(names, {"PATH", "HOME", "TMPDIR", "LANG", "PWD", "OLDPWD", "SHLVL", "_"})
                self.assertEqual(lines[1], "host box")
                uid = int(lines[2].split()[1])
                self.assertEqual(uid >= self.BOX_IDS, user == "root")
                self.assertEqual(uid == NOBODY, as_nobody)
                # ls's own folder, and nothing vrun was handed beyond 0-2.
                self.assertEqual(lines[3], "fds 0 1 2 3")
                seccomp = "seccomp" in result["box"].split(",")
                self.assertEqual(lines[4:8], ["CapEff:0000000000000000", "CapBnd:0000000000000000", "NoNewPrivs:1",
                                              "Seccomp:" + ("2" if seccomp else "0")])
                # No path of the machine's beyond the system, and no keeper (pid 1) in its /proc.
                self.assertEqual(lines[8:], [])

    def held_network(self):
        """--net of a holder (vrun --hold-net) where one can be made (as root), else ()."""
        holder = subprocess.Popen([RUNNER, "--hold-net"], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                  stderr=subprocess.DEVNULL)
        self.addCleanup(holder.wait)
        self.addCleanup(holder.stdin.close)
        return ("--net", f"/proc/{holder.pid}/ns/net") if holder.stdout.readline() == b"ready\n" else ()

    def test_no_network(self):
        server = socket.create_server(("127.0.0.1", 0))
        server.settimeout(0.5)
        self.addCleanup(server.close)
        port = server.getsockname()[1]
        for network in ((), self.held_network()):
            for user, as_nobody in self.users():
                with self.subTest(user=user, network=network):
                    result, out = self.boxed(f"bash -c 'echo hi > /dev/tcp/127.0.0.1/{port}' 2>/dev/null "
                                             "&& echo reached || echo refused; cat /proc/net/dev | tail -n +3 | "
                                             "cut -d: -f1 | tr -d ' '", as_nobody, options=network)
                    self.assertEqual(out, "refused\nlo\n")
                    with self.assertRaises(socket.timeout):
                        server.accept()

    def test_nothing_of_a_run_stays_in_a_held_network(self):
        # The first run leaves a listener behind in the background, and sees it
        # listen; the run's end kills it, so the next run through the same
        # namespace finds nothing there.
        network = self.held_network()
        if not network:
            self.skipTest("no network namespace can be held here (not root)")
        listen = ("(exec /usr/bin/python3 -c 'import socket, time; s = socket.create_server((\"127.0.0.1\", 4567)); "
                  "time.sleep(300)') & i=0; until bash -c 'echo > /dev/tcp/127.0.0.1/4567' 2>/dev/null; do "
                  "i=$((i + 1)); [ $i -gt 3000 ] && break; sleep 0.01; done; [ $i -le 3000 ] && echo listening")
        reach = "bash -c 'echo > /dev/tcp/127.0.0.1/4567' 2>/dev/null && echo reached || echo refused"
        self.assertEqual(self.boxed(listen, False, options=network)[1], "listening\n")
        self.assertEqual(self.boxed(reach, False, options=network)[1], "refused\n")

    def test_writable_places_are_memory(self):
        # Each fills its tmpfs (a little over the limit): the run is over the memory limit.
        for place in ("/tmp", "/dev/shm", "/work"):
            for user, as_nobody in self.users():
                with self.subTest(place=place, user=user):
                    result, _ = self.boxed(f"head -c 40000000 /dev/zero > {place}/fill", as_nobody,
                                           options=("--memory", str(20 << 20)))
                    self.assertEqual(result["status"], "memory", result)
                    self.assertGreaterEqual(int(result["memory_kib"]), 20 * MIB)

    def test_an_overlaid_and_a_writable_folder(self):
        for user, as_nobody in self.users():
            with self.subTest(user=user):
                base = tempfile.mkdtemp(prefix="vrun-box-folders-", dir=self.nobody if as_nobody else None)
                self.addCleanup(shutil.rmtree, base, True)
                os.chmod(base, 0o755)
                lower, written = os.path.join(base, "lower"), os.path.join(base, "written")
                for folder in (lower, written):
                    os.makedirs(folder)
                    if as_nobody:
                        os.chown(folder, NOBODY, NOBODY)
                with open(os.path.join(lower, "a"), "w") as f:
                    f.write("kept\n")
                result, out = self.boxed(f"cat {lower}/a; echo new > {lower}/b && cat {lower}/b; "
                                         f"echo result > /files/out/r; stat -c %u /files/out", as_nobody,
                                         options=("--overlay", lower, "--rw", f"{written}=/files/out"))
                self.assertEqual(result["written"], "1")
                lines = out.splitlines()
                self.assertEqual(lines[:2], ["kept", "new"])
                self.assertEqual(os.listdir(lower), ["a"])
                self.assertEqual(int(lines[2]) >= self.BOX_IDS, user == "root")
                # After the run the written folder and all it holds are vrun's user's again.
                made = os.path.join(written, "r")
                with open(made) as f:
                    self.assertEqual(f.read(), "result\n")
                owner = NOBODY if as_nobody else 0
                self.assertEqual((os.stat(written).st_uid, os.stat(made).st_uid), (owner, owner))
                unwritten = self.boxed(f"cat {lower}/a", as_nobody, options=("--overlay", lower))[0]
                self.assertEqual(unwritten["written"], "0")

    def test_processes_are_bounded(self):
        # Thirty children at once under a bound of ten: forks fail, whatever counts them
        # (a pids cgroup, or the process limit of the box's own user).
        for user, as_nobody in self.users():
            with self.subTest(user=user):
                result, out = self.boxed("n=0; for i in $(seq 30); do sleep 5 & n=$((n + 1)); done 2>/dev/null; "
                                         "echo $n", as_nobody, options=("--processes", "10", "--wall", "30"))
                self.assertLess(float(result["wall"]), 5, result)
                self.assertNotEqual(out, "30\n")

    def test_no_box_without_namespaces(self):
        result, out = self.boxed("echo ran", False, options=("--no-namespace",))
        self.assertEqual((result["box"], out), ("none", "ran\n"))


class Output(unittest.TestCase):
    def test_closing_the_output_early(self):
        r = run("close-output")
        self.assertEqual((r.result["status"], r.result["exit_code"]), ("ok", "0"))
        self.assertEqual(r.output, b"early\n")
        self.assertGreaterEqual(r.cpu(), 0.2)

    def test_output_limit(self):
        r = run("flood", options=("--output", str(1 << 20), "--wall", "20"))
        self.assertEqual(r.result["status"], "output")
        self.assertLessEqual(len(r.output), (1 << 20) + 1)
        self.assertEqual(int(r.result["output_bytes"]), len(r.output))

    def test_output_over_the_cap_is_found_by_its_size(self):
        # Exactly the cap passes; one byte more is over it, also from a program that ignores SIGXFSZ.
        cases = [(("write", "1000"), "1000", "ok"), (("write", "1001"), "1000", "output"),
                 (("flood-past-xfsz",), str(1 << 20), "output")]
        for args, cap, status in cases:
            with self.subTest(args=args, cap=cap):
                r = run(*args, options=("--output", cap, "--wall", "20"))
                self.assertEqual(r.result["status"], status)

    def test_standard_error_has_its_own_cap(self):
        # 8 MiB of debug text under a 1 MiB output cap: the run is fine, the first MiB is kept.
        r = run("stderr", "8", options=("--output", str(1 << 20), "--stderr-limit", str(1 << 20)))
        self.assertEqual((r.result["status"], r.output), ("ok", b"done\n"))
        self.assertEqual(r.result["stderr_bytes"], str(8 << 20))
        self.assertEqual(r.result["stderr_truncated"], "1")
        self.assertEqual(r.error_output, (b"e" * 1023 + b"\n") * 1024)
        small = run("stderr", "1", options=("--stderr-limit", str(1 << 20)))
        self.assertEqual((small.result["stderr_bytes"], small.result["stderr_truncated"]), (str(1 << 20), "0"))
        self.assertEqual(len(small.error_output), 1 << 20)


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
