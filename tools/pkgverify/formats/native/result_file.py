"""Verdicts with points: the result file a checker or an interactor writes, and
the score of a solution over the groups of its problem."""

from __future__ import annotations

import re
import xml.etree.ElementTree as ElementTree
from collections.abc import Mapping

from ...model.problem import Package
from ...model.results import Outcome, Test

# Outcome names of the result file and the verdicts they give.
OUTCOMES = {"accepted": "OK", "wrong-answer": "WA", "presentation-error": "PE"}
EXIT_OUTCOMES = {0: "accepted", 1: "wrong-answer", 2: "presentation-error", 3: "fail", 7: "points"}

# Characters that XML does not allow in a document. The framework writes a
# message's bytes as they are (UTF-8 in practice, whatever the declaration
# says), read here as UTF-8, so a message may hold U+FFFE or U+FFFF (and
# another writer's, control characters); they read as U+FFFD, as undecodable
# bytes do.
NOT_XML = re.compile("[\x00-\x08\x0b\x0c\x0e-\x1f\ud800-\udfff\ufffe\uffff]")


class Judgement:
    """What a checker or interactor said: outcome (a result-file outcome name),
    the points of a points verdict, the grade of a partially-correct one and
    the message."""

    def __init__(self, outcome: str, message: str, points: float | None = None, grade: int | None = None) -> None:
        self.outcome, self.message, self.points, self.grade = outcome, message, points, grade


def xml_result(text: str) -> tuple[Mapping[str, str], str] | None:
    """The attributes and the text of the result file's root element
    <result outcome="..." ...>, or None when the text is no well-formed XML
    document with that root. The text is parsed as decoded already: the
    document's declared encoding is not applied."""
    try:
        root = ElementTree.fromstring(NOT_XML.sub("\ufffd", text.lstrip()))
    except ElementTree.ParseError:
        return None
    if root.tag != "result" or "outcome" not in root.attrib:
        return None
    return root.attrib, "".join(root.itertext())


def read_result(text: str, exit_code: int, console: str) -> Judgement:
    """The judgement from the result file's text (XML or plain), the exit code
    and the console text. Without a result file (a program that ignores the
    argument) the exit code and the console message decide; a file that is
    not a well-formed XML result is read in the plain form."""
    found = xml_result(text)
    if found:
        attributes, message = found
        outcome, points, grade = attributes["outcome"], attributes.get("points"), attributes.get("pctype")
        # A points or a partially-correct verdict carries its number.
        complete = not (outcome == "points" and not points or outcome == "partially-correct" and not grade)
        try:
            if complete:
                return Judgement(outcome, message.strip(), float(points) if points else None,
                                 int(grade) if grade else None)
        except ValueError:
            pass
        return Judgement("fail", f"unreadable result file: {text[:200]}")
    message = text.strip() if text.strip() else console
    if exit_code == 7:
        # The plain form of a points verdict starts with the points.
        first = message.split(maxsplit=1)[0] if message.split() else ""
        try:
            return Judgement("points", message, float(first))
        except ValueError:
            return Judgement("fail", f"points verdict without points: {message}")
    if exit_code in EXIT_OUTCOMES:
        return Judgement(EXIT_OUTCOMES[exit_code], message)
    if exit_code > 3:
        # _pc(n) exits with n; the plain form cannot tell _pc(0) from accepted.
        return Judgement("partially-correct", message, grade=exit_code)
    return Judgement("fail", message)


def verdict_of(judgement: Judgement, points_scale: float) -> tuple[str, float, str]:
    """(verdict, fraction of the test, error): OK 1, WA and PE 0, points and
    partially-correct grades as a fraction (points / points-scale, grade /
    100) shown as PT unless whole (OK) or zero (WA). error is a text when the
    judgement is a failure or a fraction lies outside 0..1."""
    outcome = judgement.outcome
    if outcome in OUTCOMES:
        return OUTCOMES[outcome], 1.0 if outcome == "accepted" else 0.0, ""
    if outcome == "points" and judgement.points is not None:
        fraction = judgement.points / points_scale
        what = f"points {judgement.points:g} (points-scale {points_scale:g})"
    elif outcome == "partially-correct" and judgement.grade is not None:
        fraction = judgement.grade / 100
        what = f"partially correct ({judgement.grade})"
    else:
        return "", 0.0, judgement.message or f"outcome '{outcome}'"
    if not 0 <= fraction <= 1:
        return "", 0.0, f"{what} is outside the test's 0..1"
    if fraction == 1:
        return "OK", 1.0, ""
    return ("PT" if fraction > 0 else "WA"), fraction, ""


def group_scores(package: Package, tests: list[Test], outcomes: Mapping[int, Outcome]) -> dict[str, float]:
    """{group name: points} for one solution: outcomes maps a test number to
    its Outcome (with .fraction). Rule all: the group's points when every test
    is whole; rule min: the points times the smallest fraction. A group that
    depends on others scores nothing unless each of them passes: every test
    whole, and the groups it depends on passed in turn."""
    scores: dict[str, float] = {}
    passed: dict[str, bool] = {}
    for g in package.groups:
        fractions = [outcomes[t.number].fraction for t in tests if t.plan.group == g.name and t.number in outcomes]
        # A group depends only on groups above it, so theirs are known.
        built_on = all(passed.get(name, False) for name in g.depends)
        passed[g.name] = bool(fractions) and all(f == 1 for f in fractions) and built_on
        if not fractions or not built_on:
            scores[g.name] = 0.0
        elif g.rule == "all":
            scores[g.name] = g.points if all(f == 1 for f in fractions) else 0.0
        else:
            scores[g.name] = g.points * min(fractions)
    return scores
