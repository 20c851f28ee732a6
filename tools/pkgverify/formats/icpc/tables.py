"""The verdict and folder tables of the ICPC problem package format, in one
place: its verdicts and their order, the tool's verdicts in the format's
terms and back, the submission folders with the verdicts they expect and the
roles they show, and the words of the @EXPECTED_RESULTS@ header line."""

from __future__ import annotations

LEGACY, V2025 = "legacy", "2025-09"

# The verdicts of the format, from the worst to the best (the order of the
# default grader's worst_error).
ORDER = ("JE", "RTE", "MLE", "TLE", "OLE", "WA", "AC")
# 2025-09 expectations name four verdicts; a memory or output limit is a crash there.
FOUR = {"AC": "AC", "WA": "WA", "TLE": "TLE", "RTE": "RTE", "MLE": "RTE", "OLE": "RTE"}
FOUR_VERDICTS = ("AC", "WA", "TLE", "RTE")

# Submission folders: the final verdicts a submission there may get (legacy
# grading), and the role it shows in the tables.
FOLDERS = {
    "accepted": (("AC",), "accepted"),
    "partially_accepted": (("AC",), "partially-accepted"),
    "wrong_answer": (("WA",), "wrong-answer"),
    "time_limit_exceeded": (("TLE",), "time-limit"),
    "run_time_error": (("RTE",), "run-time-error"),
    "rejected": (("WA", "TLE", "RTE", "MLE", "OLE"), "rejected"),
    "brute_force": (("AC", "TLE"), "brute-force"),
}
VERSION_FOLDERS = {
    LEGACY: ("accepted", "partially_accepted", "wrong_answer", "time_limit_exceeded", "run_time_error"),
    V2025: ("accepted", "rejected", "wrong_answer", "time_limit_exceeded", "run_time_error", "brute_force"),
}
# 2025-09: the requirements of the default folders (permitted, required).
DEFAULT_RULES: dict[str, tuple[tuple[str, ...] | None, tuple[str, ...] | None]] = {
    "accepted": (("AC",), None),
    "rejected": (None, ("RTE", "TLE", "WA")),
    "wrong_answer": (("AC", "WA"), ("WA",)),
    "time_limit_exceeded": (("AC", "TLE"), ("TLE",)),
    "run_time_error": (("AC", "RTE"), ("RTE",)),
    "brute_force": (("AC", "RTE", "TLE"), ("RTE", "TLE")),
}

# Verdict words of the @EXPECTED_RESULTS@ header line.
RESULT_WORDS = {
    "CORRECT": "AC", "ACCEPTED": "AC", "AC": "AC",
    "WRONG_ANSWER": "WA", "WA": "WA", "NO_OUTPUT": "WA",
    "TIMELIMIT": "TLE", "TIME_LIMIT_EXCEEDED": "TLE", "TLE": "TLE",
    "RUN_ERROR": "RTE", "RUN_TIME_ERROR": "RTE", "RTE": "RTE",
    "MEMORY_LIMIT": "MLE", "MEMORY_LIMIT_EXCEEDED": "MLE", "MLE": "MLE",
    "OUTPUT_LIMIT": "OLE", "OUTPUT_LIMIT_EXCEEDED": "OLE", "OLE": "OLE",
    "COMPILER_ERROR": "CE", "COMPILE_ERROR": "CE", "CE": "CE",
}
# The tool's verdicts in the format's terms (a points verdict short of the
# whole test is a wrong answer there).
FORMAT_VERDICT = {"OK": "AC", "WA": "WA", "PE": "WA", "PT": "WA", "TL": "TLE", "RE": "RTE", "ML": "RTE"}
# The folder whose role a failing verdict of the format gives, and the order
# in which the judge's default grader takes the worst of a scored problem's groups.
FOLDER_OF_FORMAT_VERDICT = {"WA": "wrong_answer", "TLE": "time_limit_exceeded", "RTE": "run_time_error"}
WORST_FIRST = ("RTE", "TLE", "WA")
# The submission folder of a failing verdict of the tool.
FOLDER_OF_VERDICT = {verdict: FOLDER_OF_FORMAT_VERDICT[FORMAT_VERDICT[verdict]]
                     for verdict in FORMAT_VERDICT if verdict != "OK"}
