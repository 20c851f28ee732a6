#!/usr/bin/env python3
"""The work folder's cache: a file's digest read again only when the file
changed, the records a run used kept and older ones up to a bound, a file of
another layout ignored, and the tool's digest changed by exactly the code
that decides results."""
import json
import os
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__)))),
                                "tools"))

from pkgverify.system import cache  # noqa: E402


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


if __name__ == "__main__":
    unittest.main(verbosity=2)
