"""The configured CMake project as its build folder describes it (CMake's file
API, codemodel version 2): every target with its kind, the sources it compiles
and the file it builds. Exact whatever style the CMakeLists.txt files use
(foreach loops, variables, target_sources, subfolders), and refreshed by CMake
itself at every configure, a reconfigure during a build included."""

from __future__ import annotations

import glob
import json
import os
from dataclasses import dataclass
from typing import Any

Json = Any                # a value read from CMake's reply files

CLIENT = "client-pkgverify"


@dataclass(frozen=True)
class Target:
    name: str
    kind: str                 # EXECUTABLE, STATIC_LIBRARY, INTERFACE_LIBRARY, UTILITY, ...
    folder: str               # absolute source folder of the CMakeLists.txt that defines it
    sources: tuple[str, ...]  # absolute paths of the sources it compiles, in CMake's order
    artifact: str             # absolute path of the file it builds ("" when none)
    defines: tuple[str, ...] = ()  # preprocessor definitions its sources are compiled with ("NAME=value")
    build_folder: str = ""    # absolute build folder of the CMakeLists.txt that defines it


def _query_file(build_dir: str) -> str:
    return os.path.join(build_dir, ".cmake", "api", "v1", "query", CLIENT, "query.json")


def request(build_dir: str) -> bool:
    """Asks CMake to describe the project at its next configure. True when the
    request is new (the folder must be configured again before read())."""
    path = _query_file(build_dir)
    if os.path.isfile(path):
        return False
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w", encoding="utf-8") as f:
        json.dump({"requests": [{"kind": "codemodel", "version": 2}]}, f)
    return True


def _load(path: str) -> Json:
    with open(path, encoding="utf-8") as f:
        return json.load(f)


def read(build_dir: str) -> dict[str, Target] | None:
    """{target name: Target} from CMake's newest answer, or None when there is
    none yet (request() first, then configure)."""
    reply = os.path.join(build_dir, ".cmake", "api", "v1", "reply")
    indexes = sorted(glob.glob(os.path.join(reply, "index-*.json")))
    if not indexes:
        return None
    try:
        index = _load(indexes[-1])
        responses = index["reply"][CLIENT]["query.json"]["responses"]
        codemodel_file = next(r["jsonFile"] for r in responses if r.get("kind") == "codemodel")
        codemodel = _load(os.path.join(reply, codemodel_file))
    except (OSError, ValueError, KeyError, StopIteration):
        return None
    source_root = codemodel["paths"]["source"]
    build_root = codemodel["paths"]["build"]
    targets = {}
    # Single-configuration generators have one configuration; the first is the one built.
    for entry in codemodel["configurations"][0]["targets"]:
        data = _load(os.path.join(reply, entry["jsonFile"]))
        sources = tuple(os.path.normpath(os.path.join(source_root, s["path"]))
                        for s in data.get("sources", []) if "compileGroupIndex" in s)
        artifacts = data.get("artifacts", [])
        artifact = os.path.normpath(os.path.join(build_root, artifacts[0]["path"])) if artifacts else ""
        folder = os.path.normpath(os.path.join(source_root, data.get("paths", {}).get("source", ".")))
        defines = tuple(dict.fromkeys(d["define"] for group in data.get("compileGroups", [])
                                      for d in group.get("defines", [])))
        built_in = os.path.normpath(os.path.join(build_root, data.get("paths", {}).get("build", ".")))
        targets[data["name"]] = Target(data["name"], data["type"], folder, sources, artifact, defines, built_in)
    return targets
