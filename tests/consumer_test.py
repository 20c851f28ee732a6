#!/usr/bin/env python3
"""Another project uses vardex the two ways CMake offers (tests/consumer/):
find_package after `cmake --install` of this build into a fresh prefix, and
add_subdirectory of this source tree. Each way is configured asking for
C++14, so that it compiles only if vardex::vardex raises the standard to 17
or later (vardex.h stops a C++14 build); each build's checker is then run as
a judge runs it.

Environment (set by CTest): CONSUMER_WORK (a folder of its own, emptied
first), VARDEX_BUILD (this build), VARDEX_ROOT (the source tree), CMAKE,
CMAKE_GENERATOR, CXX, VARDEX_VERSION and, when the build uses one,
CXX_LAUNCHER.
"""

from __future__ import annotations

import json
import os
import shutil
import subprocess
import tempfile
import unittest

WORK = os.environ["CONSUMER_WORK"]
BUILD = os.environ["VARDEX_BUILD"]
ROOT = os.environ["VARDEX_ROOT"]
CMAKE = os.environ.get("CMAKE", "cmake")
VERSION = os.environ["VARDEX_VERSION"]
PREFIX = os.path.join(WORK, "prefix")


def run(command: list[str]) -> str:
    done = subprocess.run(command, capture_output=True, text=True, timeout=600)
    if done.returncode != 0:
        raise AssertionError(f"{' '.join(command)} exited with {done.returncode}:\n{done.stdout}{done.stderr}")
    return done.stdout


def build_consumer(name: str, how: list[str]) -> tuple[str, str]:
    """Configures and builds tests/consumer in WORK/name; its configure output
    and the compile command of its checker."""
    folder = os.path.join(WORK, name)
    command = [CMAKE, "-S", os.path.join(ROOT, "tests", "consumer"), "-B", folder, "-G", os.environ["CMAKE_GENERATOR"],
               "-DCMAKE_BUILD_TYPE=Release", f"-DCMAKE_CXX_COMPILER={os.environ['CXX']}",
               "-DCMAKE_CXX_STANDARD=14", "-DCMAKE_EXPORT_COMPILE_COMMANDS=ON", *how]
    if os.environ.get("CXX_LAUNCHER"):
        command.append(f"-DCMAKE_CXX_COMPILER_LAUNCHER={os.environ['CXX_LAUNCHER']}")
    configured = run(command)
    run([CMAKE, "--build", folder])
    with open(os.path.join(folder, "compile_commands.json")) as f:
        commands = [entry["command"] for entry in json.load(f) if entry["file"].endswith("largest_checker.cpp")]
    return configured, commands[0]


def judge(checker: str, input_text: str, output_text: str) -> tuple[int, str]:
    with tempfile.TemporaryDirectory() as folder:
        paths = []
        for name, text in (("input", input_text), ("output", output_text), ("answer", "")):
            paths.append(os.path.join(folder, name))
            with open(paths[-1], "w") as f:
                f.write(text)
        done = subprocess.run([checker, *paths], capture_output=True, text=True, timeout=30)
        return done.returncode, done.stderr


class Consumer(unittest.TestCase):
    @classmethod
    def setUpClass(cls) -> None:
        shutil.rmtree(WORK, ignore_errors=True)
        os.makedirs(WORK)

    def check_checker(self, folder: str) -> None:
        checker = os.path.join(WORK, folder, "largest_checker")
        cases = [
            ("3\n4 -2 9\n", "9\n", 0, "ok the largest is 9\n"),
            ("3\n4 -2 9\n", "4\n", 1, "wrong answer expected 9, found 4\n"),
            ("0\n", "0\n", 3, None),   # n out of its range: the input is the jury's fault
        ]
        for input_text, output_text, code, message in cases:
            with self.subTest(folder=folder, output=output_text):
                found_code, found_message = judge(checker, input_text, output_text)
                self.assertEqual(found_code, code, found_message)
                if message is not None:
                    self.assertEqual(found_message, message)

    def test_find_package_after_install(self) -> None:
        run([CMAKE, "--install", BUILD, "--prefix", PREFIX])
        headers = os.path.join(PREFIX, "include", "vardex")
        self.assertTrue(os.path.isfile(os.path.join(headers, "vardex.h")))
        self.assertEqual(sorted(os.listdir(os.path.join(PREFIX, "share", "cmake", "vardex"))),
                         ["vardexConfig.cmake", "vardexConfigVersion.cmake", "vardexTargets.cmake"])

        configured, compile_command = build_consumer("installed", [f"-DCMAKE_PREFIX_PATH={PREFIX}"])
        self.assertIn(f"Found vardex {VERSION} in {os.path.join(PREFIX, 'share', 'cmake', 'vardex')}", configured)
        # The installed headers are the ones compiled, as C++17 or later although C++14 was asked for.
        self.assertIn(headers, compile_command)
        self.assertNotIn(os.path.join(ROOT, "vardex"), compile_command)
        self.assertNotRegex(compile_command, r"-std=\S*14\b")
        self.check_checker("installed")

    def test_add_subdirectory(self) -> None:
        _, compile_command = build_consumer("subdirectory", [f"-DVARDEX_TREE={ROOT}"])
        self.assertIn(os.path.join(ROOT, "vardex"), compile_command)
        self.assertNotRegex(compile_command, r"-std=\S*14\b")
        # Only the library comes with the tree: none of the package's programs or tests.
        built = os.listdir(os.path.join(WORK, "subdirectory"))
        self.assertNotIn("bin", built)
        self.assertFalse(os.path.exists(os.path.join(WORK, "subdirectory", "vardex", "tests")))
        self.check_checker("subdirectory")


if __name__ == "__main__":
    unittest.main(verbosity=2)
