"""The HTML report of ./verify, read through the DOM of headless Chromium: a
results file written here (a scored problem of the run that wrote it and an
interactive one kept from an earlier run) and the report of a real fixture
run. A probe script, added to a copy of the page, says what the browser drew."""

import html
import itertools
import json
import math
import os
import random
import re
import shutil
import struct
import subprocess
import tempfile
import unittest

from verify_test import ALL_SOLUTIONS, HEADER, PLAN, Fixture

from pkgverify.report.html import page as html_report  # noqa: E402
from pkgverify.report.html import problem as html_problem  # noqa: E402


def chromium():
    return shutil.which("chromium") or shutil.which("chromium-browser")


FLAGS = ["--headless", "--no-sandbox", "--disable-gpu", "--disable-quic", "--no-first-run",
         "--disable-background-networking", "--disable-component-update", "--disable-sync"]


def browse(url, *args):
    """Headless Chromium on a page, with a fresh profile each time."""
    with tempfile.TemporaryDirectory(prefix="verify-chromium-") as profile:
        return subprocess.run([chromium(), *FLAGS, f"--user-data-dir={profile}", *args, url],
                              capture_output=True, timeout=120)


# Runs once the page is laid out (and scrolled to its anchor); leaves what the
# browser drew as JSON in <pre id="probe">.
PROBE = """
<script>
window.addEventListener('load', function () { setTimeout(function () {
  function all(root, selector) { return Array.prototype.slice.call(root.querySelectorAll(selector)); }
  function shown(el) { return el.getClientRects().length > 0; }
  function cells(tr) {
    return all(tr, 'td').map(function (c) {
      return {text: c.textContent, verdict: c.getAttribute('data-verdict'), title: c.title,
              bg: getComputedStyle(c).backgroundColor};
    });
  }
  var out = {summaryShown: shown(document.getElementById('summary')),
             exitCode: document.getElementById('exit-code').textContent,
             totals: all(document, '#summary .totals').map(function (p) { return p.textContent; }),
             entries: all(document, '#summary tr[data-run]').map(function (tr) {
               var a = tr.querySelector('a');
               return {run: tr.getAttribute('data-run'), holding: +tr.getAttribute('data-holding'),
                       solutions: +tr.getAttribute('data-solutions'), href: a.getAttribute('href')};
             }),
             sections: []};
  all(document, 'section.problem').forEach(function (s) {
    out.sections.push({
      id: s.id, run: s.getAttribute('data-run'), shown: shown(s), top: s.getBoundingClientRect().top,
      badges: all(s, 'h2 .badge').map(function (b) { return b.textContent; }),
      legend: all(s, '.legend .key[data-verdict]').map(function (k) {
        return [k.getAttribute('data-verdict'), getComputedStyle(k).backgroundColor, k.nextSibling.textContent];
      }),
      rolesHead: all(s, 'table.roles th').map(function (th) { return th.textContent; }),
      roles: all(s, 'table.roles tr[data-solution]').map(function (tr) {
        return all(tr, 'td').map(function (td) { return td.textContent; });
      }),
      failureTargets: all(s, 'td.failure a').map(function (a) {
        return !!document.getElementById(a.getAttribute('href').slice(1));
      }),
      head: all(s, 'table.matrix tr:first-child th').map(function (th) { return th.textContent; }),
      rows: all(s, 'table.matrix tr').slice(1).map(function (tr) { return {kind: tr.className, cells: cells(tr)}; }),
      plots: all(s, 'svg.plot').filter(shown).length,
      noplot: (s.querySelector('.noplot') || {textContent: ''}).textContent
    });
  });
  out.views = {};
  ['memory', 'message', 'time'].forEach(function (view) {
    showView(view);
    out.views[view] = all(document, 'td.cell .val').map(function (v) { return v.textContent; });
  });
  var pre = document.createElement('pre');
  pre.id = 'probe';
  pre.textContent = JSON.stringify(out);
  document.body.appendChild(pre);
}, 0); });
</script>
"""


def probe(page_html, fragment=""):
    """What Chromium drew of the page (opened at #fragment)."""
    with tempfile.TemporaryDirectory(prefix="verify-report-") as folder:
        path = os.path.join(folder, "report.html")
        with open(path, "w", encoding="utf-8") as f:
            f.write(page_html.replace("</body>", PROBE + "</body>"))
        done = browse("file://" + path + fragment, "--window-size=1200,900", "--virtual-time-budget=5000",
                      "--dump-dom")
    if done.returncode != 0:
        raise AssertionError(done.stderr.decode(errors="replace")[-2000:])
    found = re.search(r'<pre id="probe">(.*?)</pre>', done.stdout.decode(), re.DOTALL)
    if not found:
        raise AssertionError("the probe did not run: " + done.stdout.decode()[-2000:])
    return json.loads(html.unescape(found.group(1)))


def result(test, verdict, time, message="", fraction=None, stopped="", reused=False, memory_kib=2048):
    return {"test": test, "verdict": verdict, "time": time, "memory_kib": memory_kib, "message": message,
            "fraction": 1.0 if verdict == "OK" else 0.0 if fraction is None else fraction,
            "repeats": None, "stopped": stopped, "reused": reused}


def solution(name, role, results, holds, score=None, groups=None, expected=None):
    counts = {v: sum(r["verdict"] == v for r in results) for v in html_problem.ALL_VERDICTS}
    failing = [r["test"] for r in results if r["verdict"] != "OK"]
    return {"name": name, "role": role, "role_holds": holds, "counts": counts,
            "slowest": max(r["time"] for r in results), "peak_memory_kib": max(r["memory_kib"] for r in results),
            "first_failure": failing[0] if failing else None, "score": score, "group_scores": groups,
            "expected_score": expected, "results": results}


def tests(sizes, groups=None):
    groups = groups or [None] * len(sizes)
    return [{"number": n, "file": f"/nonexistent/{n:02}", "package_line": 10 + n, "plan": f"gen {n}", "bytes": size,
             "sample": False, "group": group} for n, (size, group) in enumerate(zip(sizes, groups), 1)]


# The run that wrote the file: problem D, scored, one role contradicted (exit code 1).
SCORED = {
    "problem": "D", "id": "problem_d", "package": "/p/problem_d/package.txt", "run_id": "run-2",
    "state": "complete", "ran_at": "2024-05-02T10:00:00+00:00", "kind": "batch", "time_limit": 1.0,
    "memory_limit_mib": 64,
    "groups": [{"name": "small", "points": 40, "rule": "all", "tests": [2, 3]},
               {"name": "large", "points": 60, "rule": "min", "tests": [4, 5]}],
    "tests": tests([4, 12, 30, 2000, 50000], [None, "small", "small", "large", "large"]),
    "solutions": [
        solution("sol_d", "main", [result(n, "OK", 0.01 * n, reused=n < 5) for n in range(1, 6)], True,
                 100, {"small": 40, "large": 60}),
        solution("sol_half", "score 70", [result(1, "OK", 0.01), result(2, "OK", 0.02), result(3, "OK", 0.03),
                                          result(4, "PT", 0.2, "half: 3 of 6", 0.5), result(5, "OK", 0.3)],
                 True, 70, {"small": 40, "large": 30}, [70, 70]),
        solution("sol_slow", "score 40..50", [result(1, "OK", 0.01), result(2, "OK", 0.02), result(3, "OK", 0.03),
                                              result(4, "TL", 0.40, "wall-clock time over 4.00 s", stopped="wall"),
                                              result(5, "TL", 1.52, "CPU time over 1.52 s", stopped="cpu")],
                 True, 40, {"small": 40, "large": 0}, [40, 50]),
        solution("sol_crash", "score 60", [result(1, "OK", 0.01),
                                           dict(result(2, "RE", 0.0, "killed by signal SIGSEGV"),
                                                stderr="depth 1\ndepth 2 [standard error cut: 9 bytes written]"),
                                           result(3, "WA", 0.02, "expected 5, found 6"),
                                           result(4, "ML", 0.1, "peak memory 64 MiB", stopped="memory",
                                                  memory_kib=65 << 10),
                                           result(5, "TL", 1.2, "CPU time 1.20 s")],
                 False, 0, {"small": 0, "large": 0}, [60, 60]),
    ],
}

# Kept from an earlier run: problem E, interactive, one role contradicted.
INTERACTIVE = {
    "problem": "E", "id": "problem_e", "package": "/p/problem_e/package.txt", "run_id": "run-1",
    "state": "complete", "ran_at": "2024-05-01T09:00:00+00:00", "kind": "interactive", "time_limit": 2.0,
    "memory_limit_mib": 64, "groups": [], "tests": tests([10, 20, 40]),
    "solutions": [
        solution("sol_e", "main", [result(n, "OK", 0.01, f"found {n + 6} in 3 queries") for n in (1, 2, 3)], True),
        solution("sol_idle", "time-limit",
                 [result(1, "OK", 0.01, "found 7 in 3 queries"),
                  result(2, "TL", 0.02, "wall-clock time over 5.00 s with CPU time 0.02 s", stopped="idle"),
                  result(3, "OK", 0.01, "found 9 in 3 queries")], True),
        solution("sol_guess", "accepted", [result(1, "OK", 0.01, "found 7 in 3 queries"),
                                           result(2, "WA", 0.01, "query 31 over the limit of 30"),
                                           result(3, "OK", 0.01, "found 9 in 3 queries")], False),
    ],
}

DATA = {"exit_code": 1, "end": "contradicted", "reason": "roles contradicted: D: sol_crash (score 60)",
        "mode": "check", "run_id": "run-2", "started_at": "2024-05-02T09:59:58+00:00",
        "finished_at": "2024-05-02T10:00:05+00:00", "problems": [INTERACTIVE, SCORED]}


@unittest.skipUnless(chromium(), "Chromium is not installed")
class Drawn(unittest.TestCase):
    """The page of DATA as Chromium draws it."""

    @classmethod
    def setUpClass(cls):
        cls.page = html_report.render(DATA)
        cls.drawn = probe(cls.page)
        cls.sections = {s["id"]: s for s in cls.drawn["sections"]}

    def matrix(self, section):
        """{test number: {solution: cell}} and the group rows of a section."""
        s = self.sections[section]
        solutions = s["head"][2:-1] if s["head"][1] == "group" else s["head"][1:-1]
        first = 2 if s["head"][1] == "group" else 1
        tests = {int(r["cells"][0]["text"]): dict(zip(solutions, r["cells"][first:-1]))
                 for r in s["rows"] if r["kind"] == ""}
        return tests, [r for r in s["rows"] if r["kind"] != ""]

    def test_legend_names_every_verdict_in_its_cell_colour(self):
        legend = self.sections["problem-problem_d"]["legend"]
        self.assertEqual([v for v, _, _ in legend], ["OK", "WA", "PE", "PT", "TL", "RE", "ML"])
        self.assertEqual(len({bg for _, bg, _ in legend}), 7)
        self.assertEqual(dict((v, meaning) for v, _, meaning in legend)["PT"], "part of the test's points")
        colour = {v: bg for v, bg, _ in legend}
        tests, _ = self.matrix("problem-problem_d")
        for row in tests.values():
            for cell in row.values():
                with self.subTest(cell=cell["text"]):
                    self.assertEqual(cell["bg"], colour[cell["verdict"]])

    def test_group_column_and_points_in_the_cells(self):
        s = self.sections["problem-problem_d"]
        self.assertEqual(s["head"], ["test", "group", "sol_d", "sol_half", "sol_slow", "sol_crash", "plan line"])
        tests, totals = self.matrix("problem-problem_d")
        groups = {int(r["cells"][0]["text"]): r["cells"][1]["text"] for r in s["rows"] if r["kind"] == ""}
        self.assertEqual(groups, {1: "", 2: "small", 3: "small", 4: "large", 5: "large"})
        self.assertEqual(tests[4]["sol_half"]["text"], "PT 0.2050%")     # code, time / limit, share of points
        self.assertEqual(tests[4]["sol_d"]["text"], "0.04\u21bb100%")     # reused, whole
        self.assertEqual(tests[1]["sol_d"]["text"], "0.01\u21bb")         # no group: no points
        # Rows of points per group, then the score with the expected one.
        self.assertEqual([[c["text"] for c in r["cells"][1:-1]] for r in totals],
                         [["small: 40", "40", "40", "40", "0"], ["large: 60", "60", "30", "0", "0"],
                          ["score", "100", "70expected 70", "40expected 40..50", "0expected 60"]])
        self.assertEqual(s["rolesHead"][2:13],
                         ["OK", "WA", "PE", "PT", "TL", "RE", "ML", "small (40, all)", "large (60, min)", "score",
                          "expected"])

    def test_stopped_runs_are_lower_bounds_with_the_reason(self):
        scored, _ = self.matrix("problem-problem_d")
        interactive, _ = self.matrix("problem-problem_e")
        cases = [
            # cell, text, reason on hover (None: an exact time)
            (scored[4]["sol_slow"], "TL >0.400%", "stopped by the wall-clock cap: its CPU time is a lower bound"),
            (scored[5]["sol_slow"], "TL >1.520%", "stopped at the CPU-time cap"),
            (scored[5]["sol_crash"], "TL 1.200%", None),
            (scored[4]["sol_crash"], "ML 0.100%", "stopped at the memory limit: its peak memory is a lower bound"),
            # Stopped while both waited: said in words, its CPU time tells nothing.
            (interactive[2]["sol_idle"], "TL idle", "the solution and the interactor waited for each other"),
        ]
        for cell, shown, reason in cases:
            with self.subTest(shown=shown):
                self.assertEqual(cell["text"], shown)
                if reason:
                    self.assertIn(reason, cell["title"])
                else:
                    self.assertNotIn("lower bound", cell["title"])
        roles = {r[0]: r for r in self.sections["problem-problem_d"]["roles"]}
        self.assertEqual(roles["sol_slow"][13], ">1.52")
        self.assertEqual(roles["sol_crash"][13], "1.20")

    def test_first_failure_column_links_to_its_test(self):
        s = self.sections["problem-problem_d"]
        self.assertEqual(s["rolesHead"][-1], "first failure")
        self.assertEqual([r[-1] for r in s["roles"]], ["", "test 4 PT: gen 4", "test 4 TL: gen 4", "test 2 RE: gen 2"])
        self.assertEqual(s["failureTargets"], [True, True, True])

    def test_interactive_mark_and_messages(self):
        self.assertEqual(self.sections["problem-problem_e"]["badges"], ["interactive", "from an earlier run"])
        self.assertEqual(self.sections["problem-problem_d"]["badges"], [])
        self.assertIn("found 7 in 3 queries", self.drawn["views"]["message"])
        self.assertIn("interactor: found 8 in 3 queries", self.matrix("problem-problem_e")[0][2]["sol_e"]["title"])
        self.assertTrue(self.matrix("problem-problem_d")[0][2]["sol_crash"]["title"].endswith(
            "killed by signal SIGSEGV\nstandard error: depth 1\ndepth 2 [standard error cut: 9 bytes written]"))
        # The memory view and back: every cell of both problems switches.
        self.assertIn(">65.0", self.drawn["views"]["memory"])
        self.assertEqual(len(self.drawn["views"]["time"]), 3 * 3 + 4 * 5)

    def test_plot_only_over_an_order_of_magnitude_of_sizes(self):
        self.assertEqual(self.sections["problem-problem_d"]["plots"], 1)
        self.assertEqual(self.sections["problem-problem_e"]["plots"], 0)
        self.assertIn("10 to 40 bytes", self.sections["problem-problem_e"]["noplot"])

    def test_summary_counts_the_entries_shown_and_agrees_with_the_exit_code(self):
        drawn = self.drawn
        self.assertTrue(drawn["summaryShown"])
        self.assertEqual([(e["href"], e["run"]) for e in drawn["entries"]],
                         [("#problem-problem_e", "earlier"), ("#problem-problem_d", "this")])
        for entry in drawn["entries"]:
            section = self.sections[entry["href"][1:]]
            with self.subTest(section=section["id"]):
                self.assertEqual(section["run"], entry["run"])
                holds = [row[-2] for row in section["roles"]]
                self.assertEqual((entry["holding"], entry["solutions"]), (holds.count("yes"), len(holds)))
        self.assertEqual(drawn["exitCode"], "exit code 1: roles contradicted: D: sol_crash (score 60)")
        self.assertEqual(drawn["totals"], [
            "This run: 1 problem; roles holding: 3 of 4; contradicted: D: sol_crash (score 60)",
            "Kept from earlier runs, not part of this run's exit code: 1 problem; roles holding: 2 of 3; "
            "contradicted: E: sol_guess (accepted)"])

    def test_an_anchor_opens_its_problem_alone(self):
        for target in ("problem-problem_e", "problem-problem_d"):
            with self.subTest(target=target):
                drawn = probe(self.page, "#" + target)
                shown = [s["id"] for s in drawn["sections"] if s["shown"]]
                self.assertEqual(shown, [target])
                self.assertFalse(drawn["summaryShown"])
                top = next(s["top"] for s in drawn["sections"] if s["id"] == target)
                self.assertTrue(0 <= top < 50, top)


class Entries(unittest.TestCase):
    """Entries of an older shape are drawn as far as they go; a partial run is named."""

    def test_partial_run(self):
        page = html_report.render({"problems": [dict(SCORED, subset={"tests": [1, 2, 3, 5], "solutions": None})]})
        self.assertIn('<span class="badge partial">partial run</span>', page)
        self.assertIn("a partial run, tests 1..3, 5: roles not judged on the tests left out", page)

    def test_drawn_without_failing(self):
        old_tl = result(1, "TL", 0.3, "wall-clock time over 3.00 s")
        del old_tl["stopped"]
        cases = [
            ("no run ids, no stopped field", {"problems": [dict(INTERACTIVE, solutions=[
                solution("sol_old", "time-limit", [old_tl], True)], run_id=None)]}),
            ("fields of the wrong type", {"problems": [{"problem": "X", "time_limit": "1", "tests": "none",
                                                        "solutions": [{"results": [5, {"time": None}]}, "y"]}]}),
            ("missing fields", {"problems": [{}, 3, None]}),
            ("no problems", {"exit_code": 2, "reason": "a fault"}),
            ("not an object", ["problems"]),
        ]
        for name, data in cases:
            with self.subTest(name):
                page = html_report.render(data)
                self.assertTrue(page.rstrip().endswith("</html>"))
        page = html_report.render(cases[0][1])
        self.assertIn("the file does not say which run wrote each", page)
        self.assertIn('data-time="&gt;0.15"', page)     # a TL under the limit: stopped by the wall-clock cap

    def test_damaged_fields_anywhere(self):
        # DATA with fields dropped or replaced by values of every JSON type, at random places.
        values = [None, "x", 3, -1.5, float("nan"), True, [], {}, [1, "a"], {"a": None}, 10 ** 30]

        def damage(node, rng):
            keys = list(node) if isinstance(node, dict) else range(len(node)) if isinstance(node, list) else []
            for key in reversed(list(keys)):
                draw = rng.random()
                if draw < 0.03 and isinstance(node, dict):
                    del node[key]
                elif draw < 0.06:
                    node[key] = rng.choice(values)
                else:
                    damage(node[key], rng)

        for seed in range(300):
            data = json.loads(json.dumps(DATA))
            damage(data, random.Random(seed))
            with self.subTest(seed=seed):
                self.assertTrue(html_report.render(data).endswith("</body></html>\n"))


# Colour-vision deficiencies simulated on linear RGB (Machado, Oliveira and
# Fernandes, 2009, severity 1).
DEFICIENCIES = {
    "none": ((1, 0, 0), (0, 1, 0), (0, 0, 1)),
    "protanopia": ((0.152286, 1.052583, -0.204868), (0.114503, 0.786281, 0.099216),
                   (-0.003882, -0.048116, 1.051998)),
    "deuteranopia": ((0.367322, 0.860646, -0.227968), (0.280085, 0.672501, 0.047413),
                     (-0.011820, 0.042940, 0.968881)),
    "tritanopia": ((1.255528, -0.076749, -0.178779), (-0.078411, 0.930809, 0.147602),
                   (0.004733, 0.691367, 0.303900)),
}


def lab(colour, matrix):
    """CIELAB of a #rrggbb colour as seen with a deficiency."""
    def linear(c):
        c /= 255
        return c / 12.92 if c <= 0.04045 else ((c + 0.055) / 1.055) ** 2.4
    rgb = [linear(int(colour[i:i + 2], 16)) for i in (1, 3, 5)]
    r, g, b = [min(1.0, max(0.0, sum(m * c for m, c in zip(row, rgb)))) for row in matrix]
    x, y, z = (0.4124 * r + 0.3576 * g + 0.1805 * b) / 0.95047, 0.2126 * r + 0.7152 * g + 0.0722 * b, \
        (0.0193 * r + 0.1192 * g + 0.9505 * b) / 1.08883
    fx, fy, fz = [t ** (1 / 3) if t > 0.008856 else 7.787 * t + 16 / 116 for t in (x, y, z)]
    return 116 * fy - 16, 500 * (fx - fy), 200 * (fy - fz)


class Palette(unittest.TestCase):
    def test_verdicts_stay_apart_with_each_colour_vision(self):
        # A colour difference (CIE76) of 15 and more tells two cells apart at a glance.
        for name, matrix in DEFICIENCIES.items():
            seen = {v: lab(bg, matrix) for v, (bg, _) in html_problem.COLOURS.items()}
            for a, b in itertools.combinations(seen, 2):
                with self.subTest(vision=name, pair=(a, b)):
                    self.assertGreater(math.dist(seen[a], seen[b]), 15)


class FixtureRun(unittest.TestCase):
    """The report of a real fixture run (4 tests, 8 solutions, every verdict)."""

    @classmethod
    def setUpClass(cls):
        cls.fixture = Fixture(HEADER + ALL_SOLUTIONS + PLAN)
        cls.done, cls.data = cls.fixture.run()
        cls.path = os.path.join(cls.fixture.dir.name, "work", "verify-report.html")
        with open(cls.path, encoding="utf-8") as f:
            cls.html = f.read()

    @classmethod
    def tearDownClass(cls):
        cls.fixture.close()

    def test_path_is_printed_last(self):
        self.assertEqual(self.done.stdout.splitlines()[-1], f"verify: report in {self.path}")

    def test_page_fetches_nothing(self):
        for reference in ("src=", "href=\"http", "@import", "url(", "<link", "https:"):
            with self.subTest(reference=reference):
                self.assertNotIn(reference, self.html)

    def test_content_of_the_page(self):
        self.assertIn("roles holding: 7 of 8", self.html)
        self.assertIn("contradicted: sum: fixture_ml (accepted)", self.html)
        self.assertIn("line 16: file hundred.txt", self.html)
        # Cells row by row (tests), solution by solution: verdict, CPU time / limit, memory in MiB.
        cells = re.findall(r'<td class="cell v-(\w+)[^"]*"[^>]*'
                           r'data-time="(?:&gt;)?([0-9.]+)" data-mem="(?:&gt;)?([0-9.]+)"', self.html)
        problem = self.data["problems"][0]
        expected = [(r["verdict"], f"{r['time'] / 0.5:.2f}", f"{r['memory_kib'] / 1024:.1f}")
                    for n in range(1, 5) for s in problem["solutions"] for r in s["results"] if r["test"] == n]
        self.assertEqual(cells, expected)
        self.assertEqual([c[0] for c in cells[8:16]], ["OK", "OK", "WA", "PE", "TL", "RE", "RE", "ML"])

    def test_findings_of_the_package_checks_when_present(self):
        self.assertNotIn('class="warn', self.html)       # the fixture run has none
        problem = dict(self.data["problems"][0])
        problem.update({
            "faults": ["the validator accepts n = 0"],
            "warnings": ["test 3 is identical to test 2"],
            "margins": {"time_limit": 0.5, "slowest_accepted": {"time": 0.3, "solution": "fixture_main", "test": 2},
                        "fastest_time_limit": None},
            "coverage": {"bounds": {"a": {"min": True, "max": True}, "b": {"min": False, "max": True}},
                         "features": {"zero": False}},
            "repeated": [{"solution": "fixture_main", "test": 2, "times": [0.48, 0.51, 0.49], "verdict": "OK"}],
        })
        page = html_report.render({"problems": [problem]})
        for line in [
            '<div class="warn fault"><b>fault</b>: the validator accepts n = 0</div>',
            '<div class="warn"><b>warning</b>: test 3 is identical to test 2</div>',
            "slowest accepted 0.30 s (0.60 of the limit; fixture_main, test 2); fastest TL none",
            "fixture_main on test 2: 0.48, 0.51, 0.49 s, judged OK on the median",
            "a min/max, b max, feature zero never hit; <span class=\"broken\">never reached: b min, feature zero",
        ]:
            with self.subTest(line=line):
                self.assertIn(line, page)

    @unittest.skipUnless(chromium(), "Chromium is not installed")
    def test_opens_in_a_browser(self):
        drawn = probe(self.html)
        (section,) = drawn["sections"]
        self.assertEqual(len([c for r in section["rows"] for c in r["cells"] if c["verdict"]]), 4 * 8)
        legend = {v: bg for v, bg, _ in section["legend"]}
        self.assertEqual(legend["WA"], "rgb(213, 94, 0)")
        self.assertEqual(legend["TL"], "rgb(0, 114, 178)")
        self.assertEqual((section["plots"], section["noplot"][:30]), (0, "No plot: the inputs are 4 to 8"))
        (entry,) = drawn["entries"]
        self.assertEqual((entry["holding"], entry["solutions"], entry["href"]), (7, 8, "#problem-sum"))
        self.assertNotEqual(entry["run"], "earlier")
        with tempfile.TemporaryDirectory(prefix="verify-shot-") as folder:
            shot = os.path.join(folder, "report.png")
            done = browse("file://" + self.path, f"--screenshot={shot}", "--window-size=1200,900",
                          "--hide-scrollbars")
            self.assertEqual(done.returncode, 0, done.stderr[-2000:])
            with open(shot, "rb") as f:
                png = f.read()
        self.assertEqual(png[:8], b"\x89PNG\r\n\x1a\n")
        self.assertEqual(struct.unpack(">II", png[16:24]), (1200, 900))


if __name__ == "__main__":
    unittest.main(verbosity=2)
