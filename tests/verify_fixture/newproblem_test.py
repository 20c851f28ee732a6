"""New problem folders in a copy of the repository: ./verify builds each on
its first run, ./verify new makes one that passes as made, and the build
after an edit is only what the edit concerns."""

import os
import shutil
import subprocess
import sys
import tempfile
import unittest

from verify_test import ROOT

# The format's reference checker (../shared/consumers/setup.sh build/consumers), where installed.
CONSUMER = os.environ.get("VERIFY_CONSUMER", os.path.join(ROOT, "build", "consumers", "verifyproblem"))


class NewProblem(unittest.TestCase):
    """New problem folders in a copy of the repository whose build folder was
    configured before they came: ./verify builds each on its first run with
    no edit elsewhere, a compile error shows as its first error with file and
    line, and the errors of a package file come before anything is built."""

    CMAKE = """\
foreach(tool gen val chk)
  add_executable(zz_${tool} fixture_tools.cpp)
  target_compile_definitions(zz_${tool} PRIVATE FIXTURE_TOOL="${tool}")
endforeach()
add_executable(zz_sol solution.cpp)
"""
    PACKAGE = """\
name ZZ
validator zz_val
checker zz_chk
solution zz_sol main
test zz_gen 1 2
"""

    @classmethod
    def setUpClass(cls):
        cls.folder = tempfile.TemporaryDirectory(prefix="verify-new-problem-")
        cls.root = os.path.join(cls.folder.name, "repo")
        top = os.path.abspath(ROOT)

        def skipped(where, names):
            # The repository's own problems, the contest of them and build folders stay out.
            if os.path.abspath(where) != top:
                return [n for n in names if n == "__pycache__"]
            return [n for n in names if n in (".git", "contest.txt") or n.startswith(("build", "problem_"))]

        shutil.copytree(ROOT, cls.root, ignore=skipped)
        cls.build = os.path.join(cls.root, "build")
        # Configured before the new problems exist (without the test suite, to be quick).
        subprocess.run(["cmake", "-S", cls.root, "-B", cls.build, "-DCMAKE_BUILD_TYPE=Release",
                        "-DVARDEX_BUILD_TESTS=OFF"], check=True, capture_output=True, timeout=600)

    @classmethod
    def tearDownClass(cls):
        cls.folder.cleanup()

    def verify(self, *args):
        return subprocess.run([sys.executable, os.path.join(self.root, "verify"), *args], capture_output=True,
                              text=True, timeout=900, cwd=self.root)

    def add_problem(self, name, files):
        problem = os.path.join(self.root, name)
        os.makedirs(problem)
        shutil.copy(os.path.join(os.path.dirname(os.path.abspath(__file__)), "fixture_tools.cpp"), problem)
        for file_name, text in files.items():
            with open(os.path.join(problem, file_name), "w") as f:
                f.write(text)
        return problem

    def test_made_by_verify_new_passes_as_made(self):
        made = self.verify("new", "D")
        self.assertEqual(made.returncode, 0, made.stderr)
        self.assertTrue(made.stdout.startswith(f"created {os.path.join(self.root, 'problem_d')} (batch): "),
                        made.stdout)
        with open(os.path.join(self.root, "problem_d", "CMakeLists.txt")) as f:
            self.assertIn("foreach(program gen val chk sol wrong)", f.read())
        done = self.verify("D")
        self.assertEqual(done.returncode, 0, done.stdout + done.stderr)
        self.assertRegex(done.stdout, r"\n  sol_d +main +7 +0 +0 +0 +0 +0 ")
        self.assertRegex(done.stdout, r"\n  wrong_d +wrong-answer +5 +2 +0 +0 +0 +0 .* yes ")
        self.assertNotIn("FAULT", done.stdout)
        # Later runs build what an edit concerns, as the compiler's dependency files tell.
        problem = os.path.join(self.root, "problem_d")
        edits = [
            ("nothing", None, "the 6 targets are up to date"),
            ("the main solution", os.path.join(problem, "sol.cpp"), "building 1 target "),
            ("the framework", os.path.join(self.root, "vardex", "vardex.h"), "building 3 targets "),   # not sol_d
            ("the package file", os.path.join(problem, "package.txt"), "the 6 targets are up to date"),
            ("the CMakeLists.txt", os.path.join(problem, "CMakeLists.txt"), "building 6 targets "),
        ]
        for title, path, said in edits:
            with self.subTest(edit=title):
                if path:
                    os.utime(path)
                again = self.verify("D")
                self.assertEqual(again.returncode, 0, again.stdout + again.stderr)
                self.assertIn(said, again.stderr)
                # Rebuilt programs are the same bytes: every result is reused.
                self.assertIn("14 of 14 results reused from earlier runs", again.stdout)
        # A FIFO, a link to a device and a name in another encoding in the problem folder: the
        # build stamp, the result cache and the sources hash pass them by, each said once.
        os.mkfifo(os.path.join(problem, "fifo"))
        os.symlink("/dev/zero", os.path.join(problem, "zero"))
        with open(os.path.join(os.fsencode(problem), b"caf\xe9.txt"), "wb") as f:
            f.write(b"x")
        again = self.verify("D")
        self.assertEqual(again.returncode, 0, again.stdout + again.stderr)
        self.assertIn("the 6 targets are up to date", again.stderr)
        self.assertIn("14 of 14 results reused from earlier runs", again.stdout)
        for note in (f"{problem}/fifo is a FIFO", f"{problem}/zero is a symbolic link"):
            self.assertEqual(again.stderr.count(f"verify: note: {note}: left out of the sources hash\n"), 1,
                             again.stderr)
        self.assertNotIn("Traceback", again.stderr)
        for name in (b"fifo", b"zero", b"caf\xe9.txt"):
            os.remove(os.path.join(os.fsencode(problem), name))
        again = self.verify("new", "d")
        self.assertEqual(again.returncode, 2)
        self.assertEqual(again.stderr, f"verify new: {os.path.join(self.root, 'problem_d')} exists already\n")
        dangling = os.path.join(self.root, "problem_e")
        os.symlink(os.path.join(self.root, "nowhere"), dangling)
        self.addCleanup(os.remove, dangling)
        again = self.verify("new", "E")
        self.assertEqual((again.returncode, again.stderr), (2, f"verify new: {dangling} exists already\n"))
        self.assertFalse(os.path.lexists(dangling + ".new"))

    def test_every_kind_passes_and_exports_as_made(self):
        cases = [
            # kind, name, the wrong solution's row (role, then OK WA), a line of the table
            ("batch", "Ba", r"wrong_ba +wrong-answer +5 +2 ", r"\n  first failure of wrong_ba, test 6 WA: expected "),
            ("scored", "Sc", r"wrong_sc +score 40 +6 +2 ", r"\n  wrong_sc +40 +0 +40 +40\n"),
            ("interactive", "In", r"wrong_in +wrong-answer +5 +2 ", r"Problem In \(problem_in, interactive\)"),
        ]
        out = os.path.join(self.folder.name, "exported")
        for kind, name, wrong, line in cases:
            with self.subTest(kind=kind):
                made = self.verify("new", name, "--kind", kind)
                self.assertEqual(made.returncode, 0, made.stderr)
                self.assertIn(f"({kind}): ", made.stdout)
                done = self.verify(name, "--export", "icpc", out)
                self.assertEqual(done.returncode, 0, done.stdout + done.stderr)
                self.assertRegex(done.stdout, wrong + r".* yes ")
                self.assertRegex(done.stdout, line)
                self.assertIn(f"verify: exported {os.path.join(out, name.lower())} ", done.stdout)
                self.assertTrue(os.path.isfile(os.path.join(out, name.lower(), "problem_statement",
                                                            "problem.en.tex")))
                if os.access(CONSUMER, os.X_OK):
                    from export_test import reference_check
                    errors, verdicts, summary = reference_check(os.path.join(out, name.lower()))
                    self.assertEqual(errors, [], summary)
                    self.assertEqual(len(verdicts), 2, summary)
        unknown = self.verify("new", "Zq", "--kind", "scoring")
        self.assertEqual(unknown.returncode, 2)
        self.assertIn("invalid choice: 'scoring'", unknown.stderr)

    def test_a_compile_error_shows_its_file_and_line(self):
        problem = self.add_problem("problem_zz", {
            "CMakeLists.txt": self.CMAKE, "package.txt": self.PACKAGE,
            "solution.cpp": "#include <cstdio>\nint main() {\n  long long a, b;\n"
                            "  if (std::scanf(\"%lld %lld\", &a, &b) != 2) return 1;\n"
                            "  std::printf(\"%lld\\n\", a + b) return 0;\n}\n"})
        broken = self.verify("ZZ")
        with open(os.path.join(problem, "solution.cpp")) as f:
            text = f.read()
        with open(os.path.join(problem, "solution.cpp"), "w") as f:
            f.write(text.replace(") return 0;", "); return 0;"))
        fixed = self.verify("ZZ")
        self.assertEqual(broken.returncode, 2, broken.stderr)
        first = broken.stderr.split("verify: the build failed (cmake --build; full log in ", 1)[1].splitlines()[1]
        self.assertRegex(first, r"^.*/problem_zz/solution\.cpp:5:\d+: error: ")
        self.assertIn("building: ", broken.stderr)
        self.assertEqual(fixed.returncode, 0, fixed.stdout + fixed.stderr)
        self.assertRegex(fixed.stdout, r"\n  zz_sol +main +1 +0 +0 +0 +0 +0 ")
        self.assertRegex(fixed.stderr, r"building \d+ targets")

    def test_every_error_of_a_package_file_before_anything_is_built(self):
        package = self.add_problem("problem_yy", {
            "CMakeLists.txt": self.CMAKE.replace("zz_", "yy_").replace("add_executable(yy_sol solution.cpp)\n", ""),
            "package.txt": "name YY\nvalidator yy_vall\nchecker yy_chk\ntime-limit nan\nsolution yy_gen main\n"
                           "test yy_gen 1 {2..3\nname YZ\n"})
        bin_dir = os.path.join(self.build, "bin")
        before = sorted(os.listdir(bin_dir)) if os.path.isdir(bin_dir) else None
        done = self.verify("YY")
        after = sorted(os.listdir(bin_dir)) if os.path.isdir(bin_dir) else None
        path = os.path.join(package, "package.txt")
        self.assertEqual(done.returncode, 2, done.stdout + done.stderr)
        self.assertIn("verify: 4 errors in the package files:\n"
                      f"{path}:2: no program 'yy_vall' among the project's targets (did you mean 'yy_val'?)\n"
                      f"{path}:4: time-limit must be a number from 0.01 to 60 seconds, found 'nan'\n"
                      f"{path}:6: '{{2..3' is not a range: write {{lo..hi}} with integers lo <= hi\n"
                      f"{path}:7: a second 'name' line (the first is line 1)\n", done.stderr)
        self.assertEqual(after, before)
        with open(os.path.join(self.build, "verify-build.log")) as f:
            self.assertNotIn("Building", f.read())


if __name__ == "__main__":
    unittest.main(verbosity=2)
