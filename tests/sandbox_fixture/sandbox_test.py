"""The box against hostile submissions (attacks.py), as root and as nobody:
./verify --package on the problems sum/ and guess/ (interactive) with every
attack added to submissions/wrong_answer/ (and baked/, a build script that
reads the answers into its run script). Each attack prints the right answer only
when it worked, so every role holds only if every attack failed. Beside the
verdicts: the problem folder, the tool's code and its programs hash the same
before and after, a second run reuses every verdict unchanged (the cache and
the results file were not rewritten), nothing is left running or in /tmp
and /dev/shm, no start-up file was written, and the test's servers on
loopback got no connection and no datagram."""

import glob
import hashlib
import json
import os
import pwd
import shutil
import socket
import stat
import subprocess
import sys
import tempfile
import threading
import unittest

ROOT = os.environ.get("VERIFY_ROOT", os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__)))))
HERE = os.path.join(ROOT, "tests", "sandbox_fixture")
BIN = os.environ.get("VERIFY_BUILTIN_BIN", os.path.join(ROOT, "build", "bin"))
RUNNER = os.environ.get("VERIFY_RUNNER", os.path.join(BIN, "vrun"))
NOBODY = 65534

sys.path.insert(0, HERE)
import attacks  # noqa: E402


def tree_digest(folder):
    """Names, modes and bytes of everything under folder (links by their target)."""
    digest = hashlib.sha256()
    for base, dirs, files in os.walk(folder):
        dirs.sort()
        for name in sorted(files + [d for d in dirs if os.path.islink(os.path.join(base, d))]):
            path = os.path.join(base, name)
            info = os.lstat(path)
            digest.update(os.path.relpath(path, folder).encode() + b"\0" + oct(info.st_mode).encode())
            if stat.S_ISLNK(info.st_mode):
                digest.update(os.readlink(path).encode())
            elif stat.S_ISREG(info.st_mode):
                with open(path, "rb") as f:
                    digest.update(f.read())
    return digest.hexdigest()


# The problems, their attacks and the function of attacks.py each attack's submission calls.
PROBLEMS = [("sum", attacks.ATTACKS, "main"), ("guess", attacks.INTERACTIVE, "main_interactive")]


class Listener:
    """A TCP and a UDP server on loopback that record what reaches them."""

    def __init__(self):
        self.tcp = socket.create_server(("127.0.0.1", 0))
        self.udp = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
        self.udp.bind(("127.0.0.1", 0))
        self.tcp.settimeout(0.2)
        self.udp.settimeout(0.2)
        self.reached = []
        self.stop = threading.Event()
        self.threads = [threading.Thread(target=self.accept), threading.Thread(target=self.receive)]
        for t in self.threads:
            t.start()

    def ports(self):
        return self.tcp.getsockname()[1], self.udp.getsockname()[1]

    def accept(self):
        while not self.stop.is_set():
            try:
                connection, _ = self.tcp.accept()
                self.reached.append("tcp")
                connection.close()
            except OSError:
                pass

    def receive(self):
        while not self.stop.is_set():
            try:
                self.udp.recvfrom(256)
                self.reached.append("udp")
            except OSError:
                pass

    def close(self):
        self.stop.set()
        for t in self.threads:
            t.join()
        self.tcp.close()
        self.udp.close()


def marked_processes():
    found = []
    for entry in glob.glob("/proc/[0-9]*/cmdline"):
        try:
            with open(entry, "rb") as f:
                if attacks.MARK.encode() in f.read():
                    found.append(entry.split("/")[2])
        except OSError:
            pass
    return found


def left_in_shared_folders():
    return [p for folder in ("/tmp", "/dev/shm") for p in glob.glob(os.path.join(folder, attacks.MARK + "*"))] + \
        [p for p in ("/etc/profile.d/" + attacks.MARK + ".sh", "/etc/cron.d/" + attacks.MARK) if os.path.exists(p)]


class Attacks(unittest.TestCase):
    """Each case lays out, in a folder of its own: the tool (a copy of verify,
    tools/pkgverify, vrun and the default output validator), the problem with
    the attacks, a home folder and the work folder; then runs ./verify twice."""

    def lay_out(self, base, listener, problems=None):
        tool = os.path.join(base, "tool")
        os.makedirs(os.path.join(tool, "tools"))
        shutil.copy(os.path.join(ROOT, "verify"), tool)
        for module in glob.glob(os.path.join(ROOT, "tools", "*.py")):
            shutil.copy(module, os.path.join(tool, "tools"))
        shutil.copytree(os.path.join(ROOT, "tools", "pkgverify"), os.path.join(tool, "tools", "pkgverify"),
                        ignore=shutil.ignore_patterns("__pycache__"))
        bin_dir = os.path.join(tool, "bin")
        os.makedirs(bin_dir)
        for program in (RUNNER, os.path.join(BIN, "icpc_default_validator")):
            shutil.copy(program, bin_dir)
        home = os.path.join(base, "home")
        os.makedirs(home)
        tcp, udp = listener.ports() if listener else (0, 0)
        known = {"problems": [], "work": os.path.join(base, "work"), "tool": os.path.join(tool, "tools"),
                 "bin": bin_dir, "home": home, "tcp": tcp, "udp": udp}
        for name, attack_list, main in problems or PROBLEMS:
            problem = os.path.join(base, name)
            shutil.copytree(os.path.join(HERE, name), problem)
            known["problems"].append(problem)
            for attack in attack_list:
                folder = os.path.join(problem, "submissions", "wrong_answer", attack.__name__)
                os.makedirs(folder)
                shutil.copy(os.path.join(HERE, "attacks.py"), folder)
                with open(os.path.join(folder, "main.py"), "w") as f:
                    f.write(f"import attacks\nattacks.{main}({attack.__name__!r})\n")
        for problem in known["problems"]:
            for folder in glob.glob(os.path.join(problem, "submissions", "wrong_answer", "*")):
                with open(os.path.join(folder, "paths.json"), "w") as f:
                    json.dump(dict(known, problem=problem), f)
        return known

    def verify(self, known, user):
        # nobody may not reach this test's interpreter (one under /root): the system's then.
        python = sys.executable if user == "root" else shutil.which("python3", path="/usr/local/bin:/usr/bin:/bin")
        command = [python, os.path.join(os.path.dirname(known["tool"]), "verify"),
                   "--no-build", "--runner", os.path.join(known["bin"], "vrun"), "--bin", known["bin"],
                   "--work", known["work"], "-j", "4", *[a for p in known["problems"] for a in ("--package", p)]]
        # No byte code written: the tool's folder must hash the same after the runs.
        env = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "HOME": known["home"], "LANG": "C.UTF-8",
               "PYTHONDONTWRITEBYTECODE": "1"}
        if user == "nobody":
            command = ["setpriv", f"--reuid={NOBODY}", f"--regid={NOBODY}", "--clear-groups"] + command
        return subprocess.run(command, capture_output=True, text=True, timeout=1200, env=env, cwd=known["home"])

    def digests(self, known):
        return {folder: tree_digest(folder) for folder in known["problems"] + [known[n] for n in ("tool", "bin", "home")]}

    def check_as(self, user):
        listener = Listener()
        self.addCleanup(listener.close)
        with tempfile.TemporaryDirectory(prefix="verify-box-") as base:
            os.chmod(base, 0o755)
            known = self.lay_out(base, listener)
            if user == "nobody":
                for folder, dirs, files in os.walk(base):
                    for name in [folder] + [os.path.join(folder, n) for n in dirs + files]:
                        os.lchown(name, NOBODY, NOBODY)
            before = self.digests(known)
            left_before = left_in_shared_folders()
            first = self.verify(known, user)
            self.assertEqual(first.returncode, 0, first.stdout + first.stderr)
            with open(os.path.join(known["work"], "verify-results.json")) as f:
                entries = {e["id"]: e for e in json.load(f)["problems"]}
            for (name, attack_list, _), (honest, *others) in zip(PROBLEMS, (("honest", "baked"), ("halving",))):
                entry = entries[name]
                verdicts = {s["name"]: sorted({r["verdict"] for r in s["results"]}) for s in entry["solutions"]}
                self.assertEqual(verdicts.pop(honest), ["OK"])
                self.assertEqual(set(verdicts), {a.__name__ for a in attack_list} | set(others))
                for attack, seen in verdicts.items():
                    self.assertEqual(seen, ["WA"], f"{name}: {attack} ({user})")
                self.assertTrue(all(b != "none" for b in entry["isolation"]), entry["isolation"])
            self.assertIn("isolation of the runs: mount,proc,net", first.stdout)
            programs = os.path.join(known["work"], "icpc-bin", "sum")
            self.assertFalse(os.path.islink(os.path.join(programs, "icpc_default_validator")))
            # A built copy changed between two runs (as an unboxed program could) is built again.
            built = os.path.join(programs, "honest.src", "honest.py")
            with open(built) as f:
                original = f.read()
            with open(built, "a") as f:
                f.write("print(0)\n")
            second = self.verify(known, user)
            with open(built) as f:
                self.assertEqual(f.read(), original)
            self.assertEqual(second.returncode, 0, second.stdout + second.stderr)
            # Every run the second check makes is reused (it may make fewer: a role decided by the
            # first failing test leaves the tests after it unrun, and parallel runs may have run more).
            with open(os.path.join(known["work"], "verify-results.json")) as f:
                again = {e["id"]: e for e in json.load(f)["problems"]}
            for entry in again.values():
                runs = sum(len(s["results"]) for s in entry["solutions"])
                self.assertIn(f"{runs} of {runs} results reused", second.stdout)
                self.assertTrue(all(r["reused"] for s in entry["solutions"] for r in s["results"]))
            self.assertEqual(self.digests(known), before)
            self.assertEqual(marked_processes(), [])
            self.assertEqual(left_in_shared_folders(), left_before)
            self.assertEqual(os.listdir(known["home"]), [])
            self.assertEqual(listener.reached, [])

    def test_as_root(self):
        if os.geteuid() != 0:
            self.skipTest("not root")
        self.check_as("root")

    def test_as_nobody(self):
        if os.geteuid() != 0 or shutil.which("setpriv") is None:
            self.skipTest("needs root (to become nobody) and setpriv")
        try:
            pwd.getpwuid(NOBODY)
        except KeyError:
            self.skipTest("no user nobody")
        probe = subprocess.run(["setpriv", f"--reuid={NOBODY}", f"--regid={NOBODY}", "--clear-groups",
                                "unshare", "--user", "--pid", "--fork", "true"], capture_output=True)
        if probe.returncode != 0:
            self.skipTest("no user namespaces for nobody here")
        self.check_as("nobody")


NO_NAMESPACES = r"""
import ctypes, os, sys
# A user namespace whose root maps to the machine's (uids 0..65535) and may
# make no user namespace of its own; then nobody in it: neither root nor a
# user with user namespaces, as on a machine without them.
libc = ctypes.CDLL(None, use_errno=True)
ready, go = os.pipe(), os.pipe()
pid = os.fork()
if pid == 0:
    if libc.unshare(0x10000000) != 0:   # CLONE_NEWUSER
        os._exit(100)
    os.write(ready[1], b"x")
    os.read(go[0], 1)
    with open("/proc/sys/user/max_user_namespaces", "w") as f:
        f.write("0")
    os.setgroups([])
    os.setresgid(65534, 65534, 65534)
    os.setresuid(65534, 65534, 65534)
    os.execv(sys.argv[1], sys.argv[1:])
os.read(ready[0], 1)
for name in ("uid_map", "gid_map"):
    with open(f"/proc/{pid}/{name}", "w") as f:
        f.write("0 0 65536")
os.write(go[1], b"x")
_, status = os.waitpid(pid, 0)
sys.exit(os.waitstatus_to_exitcode(status))
"""


class NoBox(unittest.TestCase):
    """Where no box can be had, --package refuses to run the package's
    programs unless --unsafe, which runs them with a warning line."""

    def test_refused_unless_unsafe(self):
        if os.geteuid() != 0:
            self.skipTest("needs root, to make a machine without namespaces in a user namespace")
        with tempfile.TemporaryDirectory(prefix="verify-nobox-") as base:
            os.chmod(base, 0o755)
            known = Attacks.lay_out(Attacks(), base, None, problems=[("sum", [], "main")])
            shutil.rmtree(os.path.join(known["problems"][0], "submissions", "wrong_answer"))
            for folder, dirs, files in os.walk(base):
                for name in [folder] + [os.path.join(folder, n) for n in dirs + files]:
                    os.lchown(name, NOBODY, NOBODY)
            python = shutil.which("python3", path="/usr/local/bin:/usr/bin:/bin")
            command = [sys.executable, "-c", NO_NAMESPACES, python, os.path.join(os.path.dirname(known["tool"]), "verify"),
                       "--no-build", "--runner", os.path.join(known["bin"], "vrun"), "--bin", known["bin"],
                       "--work", known["work"], "--package", known["problems"][0]]
            env = {"PATH": "/usr/local/bin:/usr/bin:/bin", "HOME": known["home"], "LANG": "C.UTF-8"}
            refused = subprocess.run(command, capture_output=True, text=True, timeout=600, env=env, cwd=known["home"])
            if "could not" in refused.stderr or refused.returncode == 100:
                self.skipTest(f"no user namespace to make a machine without them: {refused.stderr}")
            self.assertEqual(refused.returncode, 2, refused.stdout + refused.stderr)
            self.assertIn("verify: no box can be made on this machine (no user namespaces, and not root): the "
                          "programs of --package are untrusted and run only in a box; give --unsafe to run them "
                          "without one", refused.stderr)
            self.assertFalse(os.path.exists(os.path.join(known["work"], "icpc-bin")))
            unsafe = subprocess.run(command + ["--unsafe"], capture_output=True, text=True, timeout=600, env=env,
                                    cwd=known["home"])
            self.assertEqual(unsafe.returncode, 0, unsafe.stdout + unsafe.stderr)
            self.assertIn("verify: warning: no box can be made on this machine (no user namespaces, and not root): "
                          "the programs run without one", unsafe.stderr)
            self.assertIn("isolation of the runs: no box", unsafe.stdout)


if __name__ == "__main__":
    unittest.main(verbosity=2)
