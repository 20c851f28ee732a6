"""The custom grader of a legacy scoring problem (graders/), run on the
results of each group whose testdata.yaml says `grading: custom`:

    grader [grader_flags] < judgeresults

Its input is a line per item of the group, in the format's order: the
verdict's code (AC, WA, RTE, TLE: a memory or output limit is a run-time
error there) and the score; it exits 0 and writes one line in the same form,
the group's result. Anything else (another exit code, a limit, another
output) gives the group no result: a fault, named once with the input that
gave it. A grader's word depends on its input and flags alone, so each input
is graded once."""

from __future__ import annotations

import os
import re
import threading

from ...engine.programs import TOOL_LIMITS, abnormal_end, read_text, tail
from ...system import runner
from .reader import Group
from .tables import FOUR, ORDER

Result = tuple[str, float]

OUTPUT = re.compile(r"\s*(AC|WA|TLE|RTE|MLE|OLE|JE)\s+(-?[0-9]+(?:\.[0-9]*)?(?:[eE][-+]?[0-9]+)?)\s*")


class CustomGrader:
    """Grades a group's results with the problem's grader program; every
    fault it meets is kept in faults, for the checks after the runs."""

    def __init__(self, program: str, where: str, folder: str) -> None:
        self.program = program       # the built grader
        self.where = where           # graders/NAME, for messages
        self.folder = folder         # where its input and output files go
        self.graded: dict[tuple[tuple[str, ...], str], Result] = {}
        self.faults: list[str] = []
        self.lock = threading.Lock()

    def __call__(self, group: Group, results: list[Result]) -> Result:
        if any(verdict not in ORDER or verdict == "JE" for verdict, _ in results):
            return "JE", 0.0        # a test not run (a stopped check), or no result below
        if not results:
            return "AC", 0.0        # an empty group, as the default grader has it
        text = "".join(f"{FOUR.get(verdict, verdict)} {score!r}\n" for verdict, score in results)
        key = (group.settings.grader_flags, text)
        with self.lock:
            if key not in self.graded:
                self.graded[key] = self.run(group, text, len(self.graded))
            return self.graded[key]

    def run(self, group: Group, text: str, number: int) -> Result:
        os.makedirs(self.folder, exist_ok=True)
        base = os.path.join(self.folder, f"grade-{number}")
        with open(base + ".in", "w", encoding="ascii") as f:
            f.write(text)
        result = runner.run([self.program, *group.settings.grader_flags], base + ".in", base + ".out", base + ".err",
                            TOOL_LIMITS)
        said = read_text(base + ".out")
        match = OUTPUT.fullmatch(said)
        where = f"{self.where} on the results of data/{group.name}".rstrip("/")
        if abnormal_end(result) or result.exit_code != 0:
            why = abnormal_end(result) or f"exit code {result.exit_code}"
            self.fault(f"{where}: the grader failed ({why}; it ends with 0): {tail(base + '.err')}")
        elif match is None:
            self.fault(f"{where}: the grader wrote {said.strip()[:80]!r}, not a verdict and a score ('AC 30')")
        else:
            return match.group(1), float(match.group(2))
        return "JE", 0.0

    def fault(self, text: str) -> None:
        if text not in self.faults:
            self.faults.append(text)
