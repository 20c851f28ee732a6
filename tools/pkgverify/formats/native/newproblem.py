"""./verify new NAME [--kind batch|scored|interactive]: a new problem folder
problem_<name>/ made from the templates beside this file (template/common/:
a generator, a validator, a checker, the main solution, a deliberately wrong
one, a statement and the sample; template/<kind>/: package.txt, a
CMakeLists.txt of the foreach style, and what the kind adds or changes),
which passes ./verify NAME and its export as made."""

from __future__ import annotations

import glob
import os
import re
import shutil

from ...build import project
from .package_file import parse

TEMPLATE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "template")
# Each kind: the programs it builds, and the files of template/common/ it leaves out.
KINDS = {"batch": (("gen", "val", "chk", "sol", "wrong"), ()),
         "scored": (("gen", "val", "chk", "sol", "wrong"), ()),
         "interactive": (("gen", "val", "int", "sol", "wrong"), ("chk.cpp",))}
PROGRAMS = tuple(dict.fromkeys(p for programs, _ in KINDS.values() for p in programs))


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


def template_files(kind: str) -> dict[str, str]:
    """{path in the new folder: template file} of a kind: the common files
    it keeps, then its own, which take the place of common ones."""
    _, left_out = KINDS[kind]
    files: dict[str, str] = {}
    for source in (os.path.join(TEMPLATE, "common"), os.path.join(TEMPLATE, kind)):
        for base, _, names in os.walk(source):
            for file_name in names:
                relative = os.path.relpath(os.path.join(base, file_name), source)
                if source.endswith("common") and relative in left_out:
                    continue
                files[relative] = os.path.join(base, file_name)
    return dict(sorted(files.items()))


def create(root: str, name: str, kind: str = "batch") -> str:
    """Writes problem_<name>/ from the templates of the kind; returns the folder."""
    suffix = name.lower()
    folder = os.path.join(root, f"problem_{suffix}")
    temporary = folder + ".new"
    shutil.rmtree(temporary, ignore_errors=True)
    for relative, source in template_files(kind).items():
        target = os.path.join(temporary, relative)
        os.makedirs(os.path.dirname(target), exist_ok=True)
        with open(source, encoding="utf-8") as f:
            text = f.read().replace("@NAME@", name).replace("@ID@", suffix)
        with open(target, "w", encoding="utf-8") as f:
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
