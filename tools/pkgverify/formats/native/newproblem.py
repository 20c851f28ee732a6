"""./verify new NAME: a new problem folder problem_<name>/ made from the
template beside this file (a generator, a validator, a checker, the main
solution, package.txt and a CMakeLists.txt of the foreach style), which passes
./verify NAME as made."""

from __future__ import annotations

import glob
import os
import re
import shutil

from ...build import project
from .package_file import parse

TEMPLATE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "template")
PROGRAMS = ("gen", "val", "chk", "sol")


def taken(root: str, name: str, suffix: str) -> str:
    """Why the name cannot be used ('' when it can): another problem's name,
    or a target of the project with one of the new programs' names."""
    for path in glob.glob(os.path.join(root, "problem_*", "package.txt")):
        pkg, _ = parse(path)
        if pkg.name.lower() == name.lower():
            return f"{os.path.relpath(path, root)} already names a problem '{pkg.name}'"
    targets = project.read(os.path.join(root, "build")) or {}
    clash = [f"{p}_{suffix}" for p in PROGRAMS if f"{p}_{suffix}" in targets]
    if clash:
        return f"the project already has target{'s' if len(clash) > 1 else ''} {', '.join(clash)}"
    return ""


def create(root: str, name: str) -> str:
    """Writes problem_<name>/ from the template; returns the folder."""
    suffix = name.lower()
    folder = os.path.join(root, f"problem_{suffix}")
    temporary = folder + ".new"
    shutil.rmtree(temporary, ignore_errors=True)
    for base, _, files in os.walk(TEMPLATE):
        target = os.path.join(temporary, os.path.relpath(base, TEMPLATE))
        os.makedirs(target, exist_ok=True)
        for file_name in files:
            with open(os.path.join(base, file_name), encoding="utf-8") as f:
                text = f.read().replace("@NAME@", name).replace("@ID@", suffix)
            with open(os.path.join(target, file_name), "w", encoding="utf-8") as f:
                f.write(text)
    # Whole or not at all: a folder half written would be built and checked.
    os.rename(temporary, folder)
    return folder


def refusal(root: str, name: str) -> str:
    """Why ./verify new cannot make a problem of this name ('' when it can)."""
    if not re.fullmatch(r"[A-Za-z][A-Za-z0-9_]{0,31}", name):
        return f"'{name}' is not a problem name: a letter, then letters, digits or underscores (32 at most)"
    folder = os.path.join(root, f"problem_{name.lower()}")
    if os.path.lexists(folder):     # a symbolic link leading nowhere too: the folder could not take its place
        return f"{folder} exists already"
    return taken(root, name, name.lower())
