"""Checker tests: hand-made outputs of a test, each with the verdict the
checker must give it (`checker-test 3 tests/off-by-one.out points 0.5`).
Every run judges them once the answers are there; a checker that disagrees,
or gives no verdict, is a fault naming the package line."""

from __future__ import annotations

import os
from typing import Callable

from ...engine.conventions import Context
from ...errors import RunFault
from ...model.findings import CheckerTestResult
from ...model.problem import CheckerTest, Package
from ...model.results import Test
from ...system import outside

# (verdict, fraction, message) of the checker on one output: NativeConventions.check.
Check = Callable[[Test, str, str], tuple[str, float, str]]


def agrees(expected: CheckerTest, verdict: str, fraction: float, points_scale: float) -> bool:
    """Whether the checker's word is the one the line expects: the verdict,
    or for points the share of the test (points / points-scale)."""
    if expected.verdict == "points":
        assert expected.points is not None   # the package refuses 'points' without a number
        return abs(fraction - expected.points / points_scale) < 1e-9
    return verdict == expected.verdict


def said(verdict: str, fraction: float, points_scale: float) -> str:
    """'WA', or 'points 0.5' for a share of the test."""
    return verdict if verdict != "PT" else f"points {fraction * points_scale:g}"


def run_all(ctx: Context, pkg: Package, tests: list[Test], check: Check) -> list[CheckerTestResult]:
    """Judges every checker test whose test this run has (all of them on a
    whole run), in package order."""
    by_number = {t.number: t for t in tests}
    chosen = [c for c in pkg.checker_tests if c.test in by_number]
    if not chosen:
        return []
    folder = os.path.join(ctx.dir, "checker-tests")
    os.makedirs(folder, exist_ok=True)
    checker = ctx.program_digest(pkg.checker)

    def one(c: CheckerTest) -> CheckerTestResult:
        test = by_number[c.test]
        where = f"{pkg.path}:{c.line}"
        real = outside.package_file(os.path.dirname(pkg.path), os.path.relpath(c.output, os.path.dirname(pkg.path)),
                                    where)
        output = os.path.join(folder, f"line-{c.line}.out")
        outside.copy(real, output, where)
        key = ctx.key("checker-test", checker=checker, args=pkg.checker_args, input=test.digest,
                      answer=test.answer_digest, output=ctx.cache.digest(output), points_scale=pkg.points_scale)
        record = ctx.cache.get(key)
        if record is None:
            try:
                verdict, fraction, message = check(test, output, os.path.join(folder, f"line-{c.line}.chk"))
            except RunFault as e:
                # No verdict: a fault of this run, never kept for the next.
                return CheckerTestResult(line=c.line, test=c.test, output=c.output, expected=c.expected(),
                                         verdict="", fraction=0.0, message=str(e), agrees=False)
            record = {"verdict": verdict, "fraction": fraction, "message": message}
            ctx.cache.put(key, record)
        return result_of(c, pkg, record["verdict"], record["fraction"], record["message"])

    return ctx.parallel(chosen, one, f"{pkg.ident}: checker tests")


def result_of(c: CheckerTest, pkg: Package, verdict: str, fraction: float, message: str) -> CheckerTestResult:
    return CheckerTestResult(line=c.line, test=c.test, output=c.output, expected=c.expected(),
                             verdict=said(verdict, fraction, pkg.points_scale), fraction=fraction, message=message,
                             agrees=agrees(c, verdict, fraction, pkg.points_scale))


def faults(pkg: Package, results: list[CheckerTestResult]) -> list[str]:
    """A fault for each checker test the checker disagrees with."""
    folder = os.path.dirname(pkg.path)
    found = []
    for r in results:
        if r["agrees"]:
            continue
        output = os.path.relpath(r["output"], folder)
        if not r["verdict"]:
            found.append(f"{pkg.path}:{r['line']}: checker test: no verdict on {output}: {r['message']}")
            continue
        found.append(f"{pkg.path}:{r['line']}: the checker {pkg.checker} gives {r['verdict']} to {output} on "
                     f"test {r['test']}, where the line expects {r['expected']}"
                     + (f" (its message: {r['message']})" if r["message"] else ""))
    return found
