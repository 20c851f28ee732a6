"""Export of checked problems to the ICPC problem package format: one folder and
one zip per problem, with the tests and answers of the run, the solutions
sorted by their expected verdict, and the validator and checker as sources
that build on the judge with the framework's headers shipped beside them."""

import glob
import os
import re
import shutil
import zipfile

from .icpc import CXX_SOURCES, ROLE_OF_FOLDER
from .package import PackageError

# Folder of submissions/ for each role: the reverse of what the import reads,
# and `main` is an accepted solution there.
SUBMISSION_FOLDERS = {"main": "accepted", **{role: folder for folder, role in ROLE_OF_FOLDER.items()}}

# Included by the exported validator and checker in place of the framework's
# own header: it selects the judge's calling convention, then includes the
# framework shipped in the folder vardex/ beside it.
SHIM = """\
// The judge's calling convention (exit codes 42 and 43, feedback folder),
// then the framework shipped beside this file.
#ifndef VARDEX_ICPC
#define VARDEX_ICPC
#endif
#include "vardex/vardex.h"
"""

ADD_EXECUTABLE = re.compile(r"add_executable\s*\(\s*([A-Za-z0-9_.+-]+)\s+([^)]*)\)")

# Fixed time stamp of the zip entries, so that the same export gives the same bytes.
ZIP_TIME = (2020, 1, 1, 0, 0, 0)


def program_sources(folder):
    """{program: [source paths]} from the add_executable lines of the problem's
    CMakeLists.txt (the way a problem folder names the source of each program)."""
    path = os.path.join(folder, "CMakeLists.txt")
    try:
        with open(path, encoding="utf-8") as f:
            text = re.sub(r"#[^\n]*", "", f.read())
    except OSError:
        return {}
    sources = {}
    for name, files in ADD_EXECUTABLE.findall(text):
        words = [w for w in files.split() if w.endswith(CXX_SOURCES)]
        sources[name] = [os.path.join(folder, w) for w in words]
    return sources


def _source(pkg, sources, program, what):
    found = sources.get(program)
    if not found:
        raise PackageError(f"{pkg.ident}: cannot export {what} {program}: no add_executable({program} <source>) "
                           f"in {os.path.join(os.path.dirname(pkg.path), 'CMakeLists.txt')}")
    if len(found) != 1:
        raise PackageError(f"{pkg.ident}: cannot export {what} {program}: it is built from {len(found)} sources, "
                           "the export takes one")
    return found[0]


def _seconds(value):
    return f"{value:g}"


def problem_yaml(pkg):
    interactive = " interactive" if pkg.interactor else ""
    return (f"# Exported by ./verify from {os.path.basename(os.path.dirname(pkg.path))}/package.txt\n"
            f"name: {pkg.name}\n"
            f"validation: custom{interactive}\n"
            "limits:\n"
            f"  time_limit: {_seconds(pkg.time_limit)}\n"
            f"  memory: {pkg.memory_limit}\n")


def _program_folder(dest, source, vardex_dir):
    """A validator or checker folder: its one source, the header shim and the framework."""
    os.makedirs(dest)
    shutil.copyfile(source, os.path.join(dest, os.path.basename(source)))
    with open(os.path.join(dest, "vardex.h"), "w", encoding="utf-8") as f:
        f.write(SHIM)
    shutil.copytree(vardex_dir, os.path.join(dest, "vardex"),
                    ignore=shutil.ignore_patterns("*.cpp", "*.cc", "CMakeLists.txt"))


def _plan(report, checkers_dir):
    """Where each program's source is, found before anything is written."""
    pkg = report.package
    sources = program_sources(os.path.dirname(pkg.path))
    # The standard checkers (builtin:NAME) are built from the tool's own sources.
    for path in glob.glob(os.path.join(checkers_dir, "*.cpp")):
        sources.setdefault("builtin_" + os.path.splitext(os.path.basename(path))[0], [path])
    if pkg.groups or any(s.role not in SUBMISSION_FOLDERS for s in pkg.solutions):
        raise PackageError(f"{pkg.ident}: cannot export a scored problem (groups, expected scores): the export "
                           "writes pass-fail problems")
    if pkg.checker_args:
        raise PackageError(f"{pkg.ident}: cannot export: the checker is given arguments "
                           f"({' '.join(pkg.checker_args)}) that the format's call does not pass")
    solutions = [(s, _source(pkg, sources, s.name, "solution")) for s in pkg.solutions]
    # An interactive problem's interactor is its output validator: it judges the run alone, so a
    # checker of the interactor's test output has no place in the format.
    interactor = pkg.interactor
    if interactor and pkg.checker:
        raise PackageError(f"{pkg.ident}: cannot export: the checker {pkg.checker} judges what the interactor "
                           f"{interactor} writes, and in this format the interactor alone judges a run")
    judge = (interactor, _source(pkg, sources, interactor, "interactor")) if interactor else \
        (pkg.checker, _source(pkg, sources, pkg.checker, "checker"))
    return solutions, (pkg.validator, _source(pkg, sources, pkg.validator, "validator")), judge


def export_problem(report, plan, out_dir, vardex_dir):
    """Writes OUT_DIR/<ident>/ and OUT_DIR/<ident>.zip for one checked problem."""
    pkg = report.package
    solutions, validator, judge = plan
    dest = os.path.join(out_dir, pkg.ident)
    if os.path.exists(dest):
        if not os.path.exists(os.path.join(dest, "problem.yaml")):
            raise PackageError(f"{dest} exists and is not an exported problem: not overwritten")
        shutil.rmtree(dest)
    os.makedirs(dest)
    with open(os.path.join(dest, "problem.yaml"), "w", encoding="utf-8") as f:
        f.write(problem_yaml(pkg))
    # Judges of the older form of the format read the time limit from this file.
    with open(os.path.join(dest, ".timelimit"), "w", encoding="utf-8") as f:
        f.write(_seconds(pkg.time_limit) + "\n")

    # Tests keep their numbers, so that sample and secret together sort in the plan's order.
    width = max(2, len(str(len(report.tests))))
    for kind in ("sample", "secret"):
        os.makedirs(os.path.join(dest, "data", kind))
    for t in report.tests:
        base = os.path.join(dest, "data", "sample" if t.plan.sample else "secret", str(t.number).zfill(width))
        shutil.copyfile(t.path, base + ".in")
        shutil.copyfile(t.answer, base + ".ans")

    for s, source in solutions:
        target = os.path.join(dest, "submissions", SUBMISSION_FOLDERS[s.role])
        os.makedirs(target, exist_ok=True)
        # Named after the program, so that a check of the export reports the same names.
        shutil.copyfile(source, os.path.join(target, s.name + os.path.splitext(source)[1]))

    _program_folder(os.path.join(dest, "input_validators", validator[0]), validator[1], vardex_dir)
    _program_folder(os.path.join(dest, "output_validators", judge[0]), judge[1], vardex_dir)

    zip_path = dest + ".zip"
    _zip(dest, zip_path)
    return dest, zip_path


def _zip(folder, zip_path):
    """The problem folder's content at the root of the zip, as judges import it."""
    entries = []
    for base, dirs, files in os.walk(folder):
        dirs.sort()
        for name in sorted(files):
            path = os.path.join(base, name)
            entries.append((path, os.path.relpath(path, folder)))
    with zipfile.ZipFile(zip_path + ".tmp", "w", zipfile.ZIP_DEFLATED) as z:
        for path, arcname in entries:
            info = zipfile.ZipInfo(arcname, ZIP_TIME)
            info.compress_type = zipfile.ZIP_DEFLATED
            info.external_attr = 0o644 << 16
            with open(path, "rb") as f:
                z.writestr(info, f.read())
    os.replace(zip_path + ".tmp", zip_path)


def export_icpc(reports, out_dir, vardex_dir, checkers_dir):
    plans = [_plan(r, checkers_dir) for r in reports]
    os.makedirs(out_dir, exist_ok=True)
    return [export_problem(r, plan, out_dir, vardex_dir) for r, plan in zip(reports, plans)]
