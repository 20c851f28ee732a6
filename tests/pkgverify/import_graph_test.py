#!/usr/bin/env python3
"""tools/import_graph.py: it finds cycles and imports against the layers,
wherever the import stands (in a function, for type checking only), and
passes a clean graph; then the package tool's own graph is checked."""
import os
import subprocess
import sys
import tempfile
import textwrap
import unittest

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
TOOL = os.path.join(ROOT, "tools", "import_graph.py")


def run_tool(folder):
    done = subprocess.run([sys.executable, TOOL, folder], capture_output=True, text=True, timeout=60)
    return done.returncode, done.stdout, done.stderr


def run_on(files):
    """The tool on a package 'pkgverify' made of files {relative path: text}."""
    with tempfile.TemporaryDirectory() as base:
        folder = os.path.join(base, "pkgverify")
        for name, text in files.items():
            path = os.path.join(folder, name)
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, "w") as f:
                f.write(textwrap.dedent(text))
        for sub in {os.path.dirname(n) for n in files if os.path.dirname(n)} | {""}:
            init = os.path.join(folder, sub, "__init__.py")
            if not os.path.exists(init):
                open(init, "w").close()
        return run_tool(folder)


class ImportGraphTest(unittest.TestCase):
    def test_imports_down_the_layers_pass_in_every_form(self):
        code, out, err = run_on({
            "errors.py": "class Fault(Exception): pass\n",
            "model/problem.py": "from ..errors import Fault\n",
            "engine/judge.py": """\
                from typing import TYPE_CHECKING
                from .. import errors
                from ..model import problem
                if TYPE_CHECKING:
                    from ..model.problem import Fault
                def late():
                    from pkgverify.model import problem
                """,
            "cli.py": "from .engine.judge import late\nimport pkgverify.model.problem\n",
        })
        self.assertEqual((code, err), (0, ""))
        self.assertIn("pkgverify.engine.judge -> pkgverify.errors, pkgverify.model.problem\n", out)
        self.assertIn("pkgverify.cli -> pkgverify.engine.judge, pkgverify.model.problem\n", out)

    def test_faults(self):
        cases = [
            ("an import up the layers, in a function",
             {"model/problem.py": "def f():\n    from ..engine import judge\n", "engine/judge.py": ""},
             "pkgverify.model.problem imports pkgverify.engine.judge: layer engine is above model"),
            ("an import up the layers, for type checking only",
             {"system/runner.py": "from typing import TYPE_CHECKING\nif TYPE_CHECKING:\n    from ..report import console\n",
              "report/console.py": ""},
             "pkgverify.system.runner imports pkgverify.report.console: layer report is above system"),
            ("a cycle within a layer",
             {"engine/judge.py": "from . import repeats\n", "engine/repeats.py": "from .judge import Judge\n"},
             "import cycle of 2 modules: pkgverify.engine.judge, pkgverify.engine.repeats"),
            ("a module in no layer", {"helpers.py": ""}, "pkgverify.helpers: not in a layer"),
        ]
        for title, files, problem in cases:
            with self.subTest(title):
                code, _, err = run_on(files)
                self.assertEqual(code, 1)
                self.assertIn("error: " + problem, err)

    def test_the_package_tools_own_graph(self):
        code, out, err = run_tool(os.path.join(ROOT, "tools", "pkgverify"))
        self.assertEqual((code, err), (0, ""))
        self.assertIn("pkgverify.engine.judge -> ", out)


if __name__ == "__main__":
    unittest.main(verbosity=2)
