#!/usr/bin/env python3
"""tools/state_check.py: a mutable global of any kind outside the state object
fails with its place; constants, references, declarations, the state object and
the listed scratch spaces pass; then the framework's own headers are checked."""
import os
import subprocess
import sys
import tempfile
import unittest

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
TOOL = os.path.join(ROOT, 'tools', 'state_check.py')


def run_tool(folder):
    done = subprocess.run([sys.executable, TOOL, folder], capture_output=True, text=True, timeout=60)
    return done.returncode, done.stderr


def run_on(text):
    with tempfile.TemporaryDirectory() as folder:
        with open(os.path.join(folder, 'area.h'), 'w') as f:
            f.write(text)
        return run_tool(folder)


# Everything a header may hold: no finding.
CLEAN = '''#pragma once
#include <string>
// inline int inComment = 0;
const char* const text = "inline int inString = 0;";
namespace vardex::detail {
struct State { int mode = 0; std::string name; static constexpr int LIMIT = 3; };
inline State state;
inline char formatBuffer[16];
inline constexpr int answer = 42;
inline const char* const version = "1.0";
extern int& mode;
template <typename T, typename = void> struct Probe : std::false_type {};
template <typename T> struct Probe<T, decltype(void(T()))> { static constexpr bool value = true; };
inline int f(int x = 3) { static const int table[] = {1, 2}; return table[x]; }
inline std::string g() { if (true) { int local = 0; return std::to_string(local); } else { return {}; } }
}  // namespace vardex::detail
inline int& mode = vardex::detail::state.mode;
inline std::string (&names)[2] = vardex::detail::names;
class Widget {
public:
    static int& shared;
    static constexpr const char* label = "w";
    int count = 0;
    Widget& operator=(const Widget&) = default;
    bool operator==(const Widget& other) const { return count == other.count; }
    static int twice(int x) { return 2 * x; }
};
inline int& Widget::shared = vardex::detail::state.mode;
enum Colour : int { red = 0, green = 1 };
template <typename T>
std::string vtos(const T& value) { static std::stringstream stream; stream << value; return stream.str(); }
[[noreturn]] inline void quit(int result, const char* message);
inline constexpr auto twice = [](int x) { return 2 * x; };
'''


class StateCheckTest(unittest.TestCase):
    def test_a_header_of_constants_references_and_the_state_passes(self):
        self.assertEqual(run_on(CLEAN), (0, ''))

    def test_each_kind_of_mutable_global_is_found_with_its_place(self):
        cases = [
            ('inline variable', 'inline int counter = 0;\n', 'area.h:2: counter:'),
            ('in a namespace block', 'namespace vardex::detail {\ninline bool flag;\n}\n', 'area.h:3: flag:'),
            ('brace-initialised', 'inline std::string name{"x"};\n', 'area.h:2: name:'),
            ('static data member', 'struct Guard {\n    static inline bool alive = true;\n};\n', 'area.h:3: alive:'),
            ('function-local static', 'inline int next() {\n    static int calls = 0;\n    return ++calls;\n}\n',
             'area.h:3: calls:'),
            ('pointer to constant data', 'inline const char* current = "a";\n', 'area.h:2: current:'),
            ('defined out of its namespace', 'inline std::string vardex::detail::folder;\n', 'area.h:2: folder:'),
            ('after an initialised table',
             'inline const int table[] = {1, 2};\nstatic std::string cache;\n', 'area.h:3: cache:'),
        ]
        for title, text, place in cases:
            with self.subTest(title):
                code, err = run_on('#pragma once\n' + text)
                self.assertEqual(code, 1, err)
                self.assertIn(place, err)
                self.assertIn('a mutable variable outside the state object', err)

    def test_framework_keeps_its_state_in_one_object(self):
        self.assertEqual(run_tool(os.path.join(ROOT, 'vardex')), (0, ''))


if __name__ == '__main__':
    unittest.main()
