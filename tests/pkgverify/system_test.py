#!/usr/bin/env python3
"""The work folder's cache: a file's digest read again only when the file
changed, the records a run used kept and older ones up to a bound, a file of
another layout ignored, and the tool's digest changed by exactly the code
that decides results. The runner's box: asked for by default, left out only
for a run of the tool's own program, and never where the box is off."""
import json
import os
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__)))),
                                "tools"))

from pkgverify.system import cache, runner  # noqa: E402


class Cache(unittest.TestCase):
    def setUp(self):
        self.work = tempfile.TemporaryDirectory(prefix="cache-test-")
        self.addCleanup(self.work.cleanup)

    def path(self, name):
        return os.path.join(self.work.name, name)

    def test_a_files_digest_follows_its_bytes(self):
        c = cache.Cache(self.work.name, "p")
        with open(self.path("f"), "wb") as f:
            f.write(b"one")
        first = c.digest(self.path("f"))
        self.assertEqual(first, cache.digest_file(self.path("f")))
        with open(self.path("f"), "wb") as f:
            f.write(b"three")
        self.assertNotEqual(c.digest(self.path("f")), first)
        self.assertEqual(c.digest(self.path("f")), cache.digest_file(self.path("f")))

    def test_records_kept_across_runs_and_bounded(self):
        c = cache.Cache(self.work.name, "p")
        for n in range(600):
            c.put(f"old{n}", {"n": n})
        c.save()
        again = cache.Cache(self.work.name, "p")
        self.assertEqual(again.get("old599"), {"n": 599})
        again.put("new", {"n": -1})
        again.save()
        # The used records, then the most recent unused up to four times the used (at least 100).
        kept = cache.Cache(self.work.name, "p")
        self.assertEqual(kept.get("new"), {"n": -1})
        self.assertEqual(kept.get("old599"), {"n": 599})
        self.assertIsNone(kept.get("old100"))
        self.assertEqual(len(kept.records), 2 + cache.KEPT_UNUSED * 100)

    def test_fresh_reuses_nothing_and_other_files_are_ignored(self):
        c = cache.Cache(self.work.name, "p")
        c.put("k", {"v": 1})
        c.save()
        self.assertIsNone(cache.Cache(self.work.name, "p", fresh=True).get("k"))
        for text in ("not json", json.dumps({"version": cache.VERSION + 1, "records": {"k": {"v": 1}}}), "[]"):
            with self.subTest(text=text):
                with open(c.path, "w") as f:
                    f.write(text)
                self.assertIsNone(cache.Cache(self.work.name, "p").get("k"))

    def test_the_tools_digest_follows_the_deciding_code_and_the_runner(self):
        tool = self.path("tool")
        for name in cache.DECIDING + ("cli.py",):
            os.makedirs(os.path.dirname(os.path.join(tool, name)), exist_ok=True)
            with open(os.path.join(tool, name), "w") as f:
                f.write(name)
        runner = self.path("vrun")
        with open(runner, "w") as f:
            f.write("runner")
        base = cache.tool_digest(tool, runner)
        with open(os.path.join(tool, "cli.py"), "a") as f:
            f.write("# shows results, decides none")
        self.assertEqual(cache.tool_digest(tool, runner), base)
        for changed in (os.path.join(tool, cache.DECIDING[0]), os.path.join(tool, cache.DECIDING[-1]), runner):
            with self.subTest(changed=os.path.relpath(changed, self.work.name)):
                with open(changed, "a") as f:
                    f.write("# changed")
                self.assertNotEqual(cache.tool_digest(tool, runner), base)
                base = cache.tool_digest(tool, runner)


class Box(unittest.TestCase):
    """What vrun is asked for, and where a program finds the files it is given."""

    def setUp(self):
        runner.use(sys.executable)          # any executable stands for vrun: nothing runs here
        self.addCleanup(runner.use_box, runner.boxed())
        self.scratch = tempfile.TemporaryDirectory(prefix="box-test-")
        self.addCleanup(self.scratch.cleanup)

    def command(self, boxed, network="/proc/1/ns/net"):
        limits = runner.Limits(cpu=1, wall=2, memory=1 << 20)
        return runner.vrun_command(["/bin/prog", "arg"], None, "out", "err", limits, network=network, boxed=boxed)

    def test_every_run_boxed_but_the_tools_own(self):
        cases = [  # (box on, run boxed, --box asked, files at their own paths)
            (True, True, True, False),
            (True, False, False, True),
            (False, True, False, True),
            (False, False, False, True),
        ]
        for box_on, boxed, asks_box, own_paths in cases:
            with self.subTest(box_on=box_on, boxed=boxed):
                runner.use_box(box_on)
                command = self.command(boxed)
                self.assertEqual("--box" in command, asks_box, command)
                self.assertEqual("--net" in command, asks_box, command)
                self.assertEqual(command[-3:], ["--", "/bin/prog", "arg"])
                given = runner.Given(os.path.join(self.scratch.name, "box"), boxed)
                path = os.path.join(self.scratch.name, "input")
                self.assertEqual(given.read(path, "input"), path if own_paths else runner.BOX_FILES + "/input")
                self.assertEqual(given.shown == [], own_paths)


if __name__ == "__main__":
    unittest.main(verbosity=2)
