"""Verdicts with points: the result file a checker or an interactor writes, and
the score of a solution over the groups of its problem."""

import html
import re

# Outcome names of the result file and the verdicts they give.
OUTCOMES = {"accepted": "OK", "wrong-answer": "WA", "presentation-error": "PE"}
EXIT_OUTCOMES = {0: "accepted", 1: "wrong-answer", 2: "presentation-error", 3: "fail", 7: "points"}

XML = re.compile(r'<result outcome = "([^"]*)"(?: points = "([^"]*)")?(?: pctype = "([^"]*)")?>(.*)</result>',
                 re.DOTALL)


class Judgement:
    """What a checker or interactor said: outcome (a result-file outcome name),
    the points of a points verdict, the grade of a partially-correct one and
    the message."""

    def __init__(self, outcome, message, points=None, grade=None):
        self.outcome, self.message, self.points, self.grade = outcome, message, points, grade


def read_result(text, exit_code, console):
    """The judgement from the result file's text (XML or plain), the exit code
    and the console text. Without a result file (a program that ignores the
    argument) the exit code and the console message decide."""
    match = XML.search(text)
    if match:
        outcome, points, grade, message = match.groups()
        message = html.unescape(message).strip()
        try:
            return Judgement(outcome, message, float(points) if points else None, int(grade) if grade else None)
        except ValueError:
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


def verdict_of(judgement, points_scale):
    """(verdict, fraction of the test, error): OK 1, WA and PE 0, points and
    partially-correct grades as a fraction (points / points-scale, grade /
    100) shown as PT unless whole (OK) or zero (WA). error is a text when the
    judgement is a failure or a fraction lies outside 0..1."""
    outcome = judgement.outcome
    if outcome in OUTCOMES:
        return OUTCOMES[outcome], 1.0 if outcome == "accepted" else 0.0, ""
    if outcome == "points":
        fraction = judgement.points / points_scale
        what = f"points {judgement.points:g} (points-scale {points_scale:g})"
    elif outcome == "partially-correct":
        fraction = judgement.grade / 100
        what = f"partially correct ({judgement.grade})"
    else:
        return "", 0.0, judgement.message or f"outcome '{outcome}'"
    if not 0 <= fraction <= 1:
        return "", 0.0, f"{what} is outside the test's 0..1"
    if fraction == 1:
        return "OK", 1.0, ""
    return ("PT" if fraction > 0 else "WA"), fraction, ""


def group_scores(package, tests, outcomes):
    """{group name: points} for one solution: outcomes maps a test number to
    its Outcome (with .fraction). Rule all: the group's points when every test
    is whole; rule min: the points times the smallest fraction."""
    scores = {}
    for g in package.groups:
        fractions = [outcomes[t.number].fraction for t in tests if t.plan.group == g.name and t.number in outcomes]
        if not fractions:
            scores[g.name] = 0.0
        elif g.rule == "all":
            scores[g.name] = g.points if all(f == 1 for f in fractions) else 0.0
        else:
            scores[g.name] = g.points * min(fractions)
    return scores
