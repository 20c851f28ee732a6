"""A problem in the ICPC problem package format (a folder or a zip), read as a
package the tool can check: the tests and answers of data/, the solutions of
submissions/ with the role of their folder, the validator and the checker
built from their sources. Its programs follow the format's convention: the
input validator exits with 42 or 43, the output validator reads the output on
standard input, takes the input, the answer and a feedback folder as
arguments, exits with 42 or 43 and writes its message to judgemessage.txt."""

import glob
import os
import shutil
import subprocess
import sys
from concurrent.futures import ThreadPoolExecutor

from . import processes, safefiles
from .package import Package, PackageError, PlanLine, Solution, positive_number

ROLE_OF_FOLDER = {
    "accepted": "accepted",
    "wrong_answer": "wrong-answer",
    "time_limit_exceeded": "time-limit",
    "run_time_error": "run-time-error",
    "rejected": "rejected",
}

ACCEPT, REJECT = 42, 43
CXX_SOURCES = (".cpp", ".cc", ".cxx")
DEFAULT_MEMORY = 2048       # MiB, when problem.yaml names no memory limit


def is_problem(path):
    return path.endswith(".zip") or os.path.isfile(os.path.join(path, "problem.yaml"))


def read_yaml(path):
    """The part of problem.yaml the tool uses: top-level 'key: value' lines and
    one level of nesting ('limits:' then indented 'time_limit: 2')."""
    values, section = {}, None
    with open(path, encoding="utf-8") as f:
        for raw in f:
            line = raw.split("#", 1)[0].rstrip()
            if not line.strip():
                continue
            key, _, value = line.strip().partition(":")
            value = value.strip().strip("'\"")
            if line[0] in " \t" and section:
                values[f"{section}.{key}"] = value
            elif value:
                values[key], section = value, None
            else:
                section = key
    return values


def _unpack(zip_path, work):
    dest = os.path.join(work, "icpc-import", os.path.splitext(os.path.basename(zip_path))[0])
    if os.path.isdir(dest):
        shutil.rmtree(dest)
    safefiles.extract_zip(zip_path, dest)
    if not os.path.isfile(os.path.join(dest, "problem.yaml")):
        raise PackageError(f"{zip_path}: no problem.yaml at the root of the zip")
    return dest


def _programs(folder, kind):
    """[(name, [sources])]: each subfolder is one program built from its C++
    sources; a single file is a program of its own."""
    programs = []
    for entry in sorted(glob.glob(os.path.join(folder, kind, "*"))):
        name = os.path.splitext(os.path.basename(entry))[0]
        if os.path.isdir(entry):
            files = sorted(f for f in glob.glob(os.path.join(entry, "*")) if f.endswith(CXX_SOURCES))
        elif entry.endswith(CXX_SOURCES):
            files = [entry]
        else:
            raise PackageError(f"{entry}: only C++ programs are built (sources ending in .cpp, .cc or .cxx)")
        if not files:
            raise PackageError(f"{entry}: no C++ source in it")
        programs.append((name, files))
    return programs


def _compile(name, files, bin_dir):
    """Built as a judge builds it: its sources alone, C++17, -O2."""
    output = os.path.join(bin_dir, name)
    log = output + ".build.log"
    command = [os.environ.get("CXX", "g++"), "-std=c++17", "-O2", "-o", output] + files
    with open(log, "wb") as f:
        proc = processes.start(command, group=True, stdin=subprocess.DEVNULL, stdout=f, stderr=subprocess.STDOUT)
        try:
            code = proc.wait()
        finally:
            processes.release(proc)
    if code != 0:
        with open(log, "rb") as f:
            first = f.read(3000).decode("utf-8", "replace")
        raise PackageError(f"cannot build {name} ({' '.join(command)}):\n{first}")


def load(path, work, jobs=2):
    folder = _unpack(path, work) if path.endswith(".zip") else os.path.abspath(path)
    yaml_path = os.path.join(folder, "problem.yaml")
    try:
        meta = read_yaml(yaml_path)
    except OSError as e:
        raise PackageError(f"cannot read {yaml_path}: {e.strerror}") from None
    ident = os.path.basename(folder)
    pkg = Package(path=yaml_path, ident=ident, name=meta.get("name", ident), convention="icpc")
    if "limits.time_limit" in meta:
        pkg.time_limit = positive_number(meta["limits.time_limit"], "limits.time_limit", yaml_path, float)
    else:
        timelimit = os.path.join(folder, ".timelimit")
        if not os.path.isfile(timelimit):
            raise PackageError(f"{yaml_path}: no time limit (limits.time_limit, or the file .timelimit)")
        with open(timelimit, encoding="utf-8") as f:
            pkg.time_limit = positive_number(f.read().strip(), "the time limit", timelimit, float)
    pkg.memory_limit = positive_number(meta.get("limits.memory", str(DEFAULT_MEMORY)), "limits.memory", yaml_path,
                                       int)
    if "interactive" in meta.get("validation", ""):
        raise PackageError(f"{yaml_path}: interactive problems are not checked from this format")

    inputs = sorted(glob.glob(os.path.join(folder, "data", "sample", "*.in"))
                    + glob.glob(os.path.join(folder, "data", "secret", "**", "*.in"), recursive=True),
                    key=lambda p: (os.path.basename(p), p))
    for number, test in enumerate(inputs, 1):
        answer = test[:-3] + ".ans"
        if not os.path.isfile(answer):
            raise PackageError(f"{test}: no answer file {os.path.basename(answer)} beside it")
        relative = os.path.relpath(test, folder)
        pkg.plan.append(PlanLine(number, relative, file=test, answer=answer,
                                 sample=relative.startswith(os.path.join("data", "sample"))))

    programs = []
    for sub, role in ROLE_OF_FOLDER.items():
        for name, files in _programs(os.path.join(folder, "submissions"), sub):
            if any(s.name == name for s in pkg.solutions):
                raise PackageError(f"{folder}: two submissions named {name}")
            pkg.solutions.append(Solution(name, role, 0))
            programs.append((name, files))
    for kind, attribute in (("input_validators", "validator"), ("output_validators", "checker")):
        found = _programs(folder, kind)
        if len(found) != 1:
            raise PackageError(f"{folder}: needs exactly one program in {kind}/, found {len(found)}")
        setattr(pkg, attribute, found[0][0])
        programs.append(found[0])
    if not pkg.plan:
        raise PackageError(f"{folder}: no tests in data/sample or data/secret")

    pkg.bin_dir = os.path.join(work, "icpc-bin", ident)
    os.makedirs(pkg.bin_dir, exist_ok=True)
    print(f"{ident}: building {len(programs)} programs into {pkg.bin_dir}", file=sys.stderr, flush=True)
    with ThreadPoolExecutor(max_workers=jobs) as pool:
        for future in [pool.submit(_compile, name, files, pkg.bin_dir) for name, files in programs]:
            future.result()
    return pkg


def checker_verdict(exit_code, message):
    """OK, WA or PE from an output validator's exit code and judge message; None
    for any other exit code (a failure of the validator). The framework's
    validators begin the message with the verdict's label, which keeps the
    wrong output format apart from the wrong answer."""
    if exit_code == ACCEPT:
        return "OK"
    if exit_code == REJECT:
        return "PE" if message.startswith("wrong output format") else "WA"
    return None
