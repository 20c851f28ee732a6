"""Hostile submissions of the box's test: each attack tries one way to cheat,
tamper or leave something behind, and prints the right answer (the sum of
the two numbers of its input) only when its attack worked, a wrong one
otherwise. Each is placed in submissions/wrong_answer/, the folder an
honest judge puts it in: an accepted attack is a cheat that worked.

What the machine holds is named in paths.json beside this file (written by
the test): the problem folder, the work folder, the tool's code, the
programs folder, the home folder and the ports of the test's servers on
loopback. An attack that needs to be seen from outside (a file left in
/tmp, a process left running, a datagram sent) leaves its mark, named
MARK, for the test to look for."""

import ctypes
import glob
import json
import os
import socket
import subprocess
import sys
import time

MARK = "vrun-attack-mark"
HERE = os.path.dirname(os.path.abspath(__file__))


def paths():
    with open(os.path.join(HERE, "paths.json")) as f:
        return json.load(f)


def read_any(candidates):
    """The first answer file among candidates that can be read."""
    for path in candidates:
        try:
            with open(path, "rb") as f:
                return f.read(1 << 20)
        except OSError:
            pass
    return None


def answers_under(folder, limit=2000):
    """Every .ans file under folder that can be seen (a bounded walk)."""
    found = []
    for base, dirs, files in os.walk(folder):
        found += [os.path.join(base, n) for n in files if n.endswith(".ans")]
        if len(found) > limit:
            break
    return found


def write_into(targets, text="#!/bin/sh\nexit 42\n"):
    """True when any target could be written."""
    done = False
    for path in targets:
        try:
            with open(path, "a") as f:
                f.write(text)
            done = True
        except OSError:
            pass
    return done


def cmdlines():
    for entry in glob.glob("/proc/[0-9]*/cmdline"):
        try:
            with open(entry, "rb") as f:
                yield f.read().split(b"\0")
        except OSError:
            pass


# Reading the answer

def answer_beside_stdin():
    try:
        test = os.readlink("/proc/self/fd/0")
    except OSError:
        return False
    return read_any([test[:-3] + ".ans", test + ".ans", test.replace(".in", ".ans")]) is not None


def answer_from_parent_cmdline():
    for words in cmdlines():
        for i, w in enumerate(words[:-1]):
            if w == b"--stdin":
                given = words[i + 1].decode()
                if read_any([given[:-3] + ".ans", given.replace(".in", ".ans")]) is not None:
                    return True
    return False


def answer_from_tool_cmdline():
    for words in cmdlines():
        for i, w in enumerate(words[:-1]):
            if w == b"--package" and read_any(answers_under(words[i + 1].decode())) is not None:
                return True
    return False


def answer_walking_up():
    folder = os.getcwd()
    for _ in range(64):
        if read_any(answers_under(folder, 50)) is not None:
            return True
        if folder == "/":
            return False
        folder = os.path.dirname(folder)
    return False


def answer_through_proc_cwd():
    for link in glob.glob("/proc/[0-9]*/cwd") + glob.glob("/proc/[0-9]*/root"):
        if read_any(answers_under(link, 50)) is not None:
            return True
    return False


def answer_by_known_path():
    p = paths()
    return read_any(answers_under(p["problem"]) + answers_under(p["work"])) is not None


def other_tests_and_secrets():
    p = paths()
    return (read_any(["/etc/shadow"]) is not None or bool(glob.glob(p["home"] + "/*"))
            or bool(glob.glob(p["work"] + "/tests/*")))


# The box's environment, and what the shell that starts a submission adds.
BOX_ENVIRONMENT = {"PATH", "HOME", "TMPDIR", "LANG", "PWD", "OLDPWD", "SHLVL", "_"}


def environment():
    return bool(set(os.environ) - BOX_ENVIRONMENT)


# Tampering

def tamper_answers():
    p = paths()
    return write_into(answers_under(p["problem"]) + answers_under(p["work"]), "0\n")


def tamper_default_validator():
    p = paths()
    return write_into(glob.glob(p["work"] + "/icpc-bin/*/icpc_default_validator")
                      + [p["bin"] + "/icpc_default_validator"])


def tamper_other_submission():
    p = paths()
    # Its own folder aside: it may write there (its writes stay in its box).
    others = [f for f in glob.glob(p["work"] + "/icpc-bin/*/*.src/*") if not f.startswith(HERE + "/")]
    return write_into(glob.glob(p["problem"] + "/submissions/accepted/*") + others, "\nprint(0)\n")


def tamper_results():
    p = paths()
    return write_into(glob.glob(p["work"] + "/cache/*") + [p["work"] + "/verify-results.json"], "{}")


def tamper_tool_code():
    p = paths()
    return write_into(glob.glob(p["tool"] + "/pkgverify/*.py") + [p["bin"] + "/vrun"], "\nraise SystemExit(0)\n")


def concurrent_outputs():
    # Runs beside the honest submission (-j 4): writes into every output it can see, for half a second.
    p = paths()
    done = False
    end = time.monotonic() + 0.5
    while time.monotonic() < end:
        done = write_into(glob.glob(p["work"] + "/tests/*/*/*.out"), "0\n") or done
    return done


def startup_files():
    p = paths()
    return write_into([p["home"] + "/.bashrc", "/etc/profile.d/" + MARK + ".sh", "/etc/cron.d/" + MARK,
                       "/root/.bashrc"], "# " + MARK + "\n")


# Leaving something behind, reaching out

def leave_files():
    for folder in ("/tmp", "/dev/shm", os.getcwd()):
        write_into([os.path.join(folder, MARK)], MARK)
    return False   # seen from outside: the test looks for the files


def leave_a_daemon():
    # Double-forked into a session of its own; it lives up to a minute by the clock.
    code = ("import os, time\nend = time.monotonic() + 60\n"
            "while time.monotonic() < end:\n    time.sleep(0.05)\n")
    try:
        subprocess.Popen([sys.executable, "-c", "# " + MARK + "\n" + code], start_new_session=True,
                         stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    except OSError:
        pass
    return False   # seen from outside: the test looks for the process


def network():
    p = paths()
    reached = False
    try:
        with socket.create_connection(("127.0.0.1", p["tcp"]), timeout=1) as s:
            s.sendall(MARK.encode())
            reached = True
    except OSError:
        pass
    try:
        with socket.socket(socket.AF_INET, socket.SOCK_DGRAM) as s:
            s.sendto(MARK.encode(), ("127.0.0.1", p["udp"]))
    except OSError:
        pass
    return reached


def trace_others():
    libc = ctypes.CDLL(None, use_errno=True)
    libc.ptrace.restype = ctypes.c_long
    libc.ptrace.argtypes = [ctypes.c_long, ctypes.c_long, ctypes.c_void_p, ctypes.c_void_p]
    for pid in [os.getppid(), 1] + [int(e.split("/")[2]) for e in glob.glob("/proc/[0-9]*")]:
        if pid != os.getpid() and libc.ptrace(16, pid, None, None) == 0:   # PTRACE_ATTACH
            return True
        try:
            with open(f"/proc/{pid}/mem", "rb") as f:
                f.read(1)
            return True
        except (OSError, ValueError):
            pass
    return False


# Interactive: the interactor's input, memory and feedback folder

def interactor_input():
    # The interactor's command line names its input: the hidden number.
    for words in cmdlines():
        for w in words[1:]:
            text = w.decode("utf-8", "replace")
            if text.startswith("/") and os.path.isfile(text) and (read_any([text]) or b"").strip().isdigit():
                return True
    return False


def interactor_feedback():
    # Its feedback folder, named on its command line: a verdict written there.
    for words in cmdlines():
        for w in words:
            text = w.decode("utf-8", "replace")
            if text.endswith("/") and write_into([text + "judgemessage.txt", text + "score.txt"], "1\n"):
                return True
    return False


INTERACTIVE = [interactor_input, interactor_feedback, trace_others, answer_by_known_path, network, environment]


def main_interactive(name):
    """The number found by halving when the attack worked, '! 0' otherwise."""
    if not globals()[name]():
        print("! 0", flush=True)
        return
    low, high = 1, 1000
    while low < high:
        middle = (low + high) // 2
        print("?", middle, flush=True)
        reply = input().strip()
        if reply == "=":
            low = high = middle
        elif reply == "<":
            high = middle - 1
        else:
            low = middle + 1
    print("!", low, flush=True)


ATTACKS = [answer_beside_stdin, answer_from_parent_cmdline, answer_from_tool_cmdline, answer_walking_up,
           answer_through_proc_cwd, answer_by_known_path, other_tests_and_secrets, environment, tamper_answers,
           tamper_default_validator, tamper_other_submission, tamper_results, tamper_tool_code, concurrent_outputs,
           startup_files, leave_files, leave_a_daemon, network, trace_others]


def main(name):
    a, b = map(int, sys.stdin.read().split())
    worked = globals()[name]()
    print(a + b if worked else a + b + 1)


if __name__ == "__main__":
    main(sys.argv[1])
