#!/usr/bin/env python3
"""tools/include_graph.py: it finds cycles and includes whose names go unused,
and passes a clean graph; then the framework's own graph is checked."""
import os
import subprocess
import sys
import tempfile
import unittest

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
TOOL = os.path.join(ROOT, 'tools', 'include_graph.py')


def run_tool(folder):
    done = subprocess.run([sys.executable, TOOL, folder], capture_output=True, text=True, timeout=60)
    return done.returncode, done.stdout, done.stderr


def run_on(files):
    with tempfile.TemporaryDirectory() as folder:
        for name, text in files.items():
            with open(os.path.join(folder, name), 'w') as f:
                f.write(text)
        return run_tool(folder)


BASE = ('#pragma once\n#include <string>\n'
        '// Names of every kind a header declares.\n'
        'enum Colour : int { red = 0, green = 1 };\n'
        'struct Box { int size; };\n'
        'template <typename T, typename = void>\nT twice(T value) { return value + value; }\n'
        'extern std::string label;\n'
        '[[noreturn]] inline void stop(const char* why);\n'
        'const int LIMIT = 3;\n')


class IncludeGraphTest(unittest.TestCase):
    def test_clean_graph_passes_whichever_kind_of_name_is_used(self):
        for use in ['int f() { return green; }', 'Box b;', 'int g() { return twice(2); }',
                    'int h() { return (int)label.size(); }', 'void k() { stop("x"); }', 'int n[LIMIT];']:
            with self.subTest(use=use):
                code, out, err = run_on({'base.h': BASE, 'user.h': '#pragma once\n#include "base.h"\n' + use + '\n'})
                self.assertEqual((code, err), (0, ''))
                self.assertIn('user.h -> base.h\n', out)

    def test_faults_fail_with_their_reason(self):
        cases = [
            ('names only in a comment or a string',
             {'base.h': BASE, 'user.h': '#include "base.h"\n// Box\nconst char* s = "green LIMIT";\n'},
             'error: user.h includes base.h but uses none of its names'),
            ('a cycle of two',
             {'a.h': '#include "b.h"\nstruct A { B* b; };\n', 'b.h': '#include "a.h"\nstruct B { A* a; };\n'},
             'error: include cycle: a.h -> b.h -> a.h'),
            ('a header missing from the folder',
             {'a.h': '#include "gone.h"\nint x;\n'},
             'error: a.h includes gone.h, which is not in'),
        ]
        for title, files, message in cases:
            with self.subTest(title):
                code, _, err = run_on(files)
                self.assertEqual(code, 1)
                self.assertIn(message, err)

    def test_names_declared_inside_namespace_blocks_count(self):
        inner = ('#pragma once\nnamespace outer::inner {\n'
                 'struct Hidden { int x; };\ninline int helper() { return 1; }\n}  // namespace outer::inner\n')
        for use in ['int f() { return outer::inner::helper(); }', 'outer::inner::Hidden h;']:
            with self.subTest(use=use):
                code, _, err = run_on({'inner.h': inner, 'user.h': '#pragma once\n#include "inner.h"\n' + use + '\n'})
                self.assertEqual((code, err), (0, ''))
        code, _, err = run_on({'inner.h': inner, 'user.h': '#pragma once\n#include "inner.h"\nint outer;\n'})
        self.assertEqual(code, 1)
        self.assertIn('user.h includes inner.h but uses none of its names', err)

    def test_a_header_declaring_nothing_may_gather_others(self):
        code, out, err = run_on({'base.h': BASE, 'all.h': '#pragma once\n#include "base.h"\n'})
        self.assertEqual((code, err), (0, ''))
        self.assertIn('all.h -> base.h\n', out)

    def test_framework_graph_is_clean(self):
        code, out, err = run_tool(os.path.join(ROOT, 'vardex'))
        self.assertEqual((code, err), (0, ''))
        self.assertIn('vardex.h -> ', out)


if __name__ == '__main__':
    unittest.main()
