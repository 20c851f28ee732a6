"""A time limit proposed from the runs: the slowest accepted run times a
factor of headroom is the least limit; the time-limit solutions must stay
over the limit by another factor, which bounds it from above. A run a cap
stopped used at least its time, so the bound it gives may be higher."""

from __future__ import annotations

import math
from typing import Optional

from ..model.findings import Margin, Proposal
from ..model.results import Outcome, SolutionReport

ACCEPTED_FACTOR = 2.0      # the limit is at least this multiple of the slowest accepted run
TIME_LIMIT_FACTOR = 1.5    # a time-limit solution's slowest run is at least this multiple of the limit
RESOLUTION = 0.1           # the limit is a multiple of this (s)
CAPPED = ("cpu", "wall", "idle")   # runs whose time is a lower bound

Run = tuple[float, str, int, bool]   # (time, solution, test, stopped by a cap)


def _slowest(report: SolutionReport, numbers: list[int]) -> Optional[Run]:
    runs: list[tuple[float, int, Outcome]] = [(report.outcomes[n].time, n, report.outcomes[n])
                                              for n in numbers if n in report.outcomes]
    if not runs:
        return None
    time, number, outcome = max(runs, key=lambda r: (r[0], r[2].stopped in CAPPED))
    return time, report.solution.name, number, outcome.stopped in CAPPED


def accepted_run(reports: list[SolutionReport]) -> Optional[Run]:
    """The slowest run of a main or accepted solution, and of a solution on a
    group it is expected to pass."""
    found: list[Optional[Run]] = []
    for r in reports:
        if r.solution.role in ("main", "accepted"):
            found.append(_slowest(r, list(r.outcomes)))
        for e in r.solution.groups:
            if e.role == "accepted":
                found.append(_slowest(r, [n for n in r.outcomes if r.group_of.get(n) == e.group]))
    runs = [f for f in found if f is not None]
    return max(runs, key=lambda f: (f[0], f[3])) if runs else None


def time_limit_run(reports: list[SolutionReport]) -> Optional[Run]:
    """The least of the slowest runs of each set of runs that must hold a TL:
    a time-limit solution's runs, or its runs on a group expected to time out.
    One TL is enough, so it is each set's slowest run that must stay over."""
    found: list[Optional[Run]] = []
    for r in reports:
        if r.solution.role == "time-limit":
            found.append(_slowest(r, list(r.outcomes)))
        for e in r.solution.groups:
            if e.role == "time-limit":
                found.append(_slowest(r, [n for n in r.outcomes if r.group_of.get(n) == e.group]))
    runs = [f for f in found if f is not None]
    return min(runs, key=lambda f: (f[0], not f[3])) if runs else None


def _margin(run: Optional[Run]) -> Optional[Margin]:
    if run is None:
        return None
    time, name, number, capped = run
    return {"time": round(time, 3), "solution": name, "test": number, "wall_capped": capped}


def round_up(seconds: float) -> float:
    """The least multiple of RESOLUTION at or above seconds (at least one step)."""
    return round(max(1, math.ceil(seconds / RESOLUTION - 1e-9)) * RESOLUTION, 6)


def propose(reports: list[SolutionReport]) -> Proposal:
    """The limit proposed from the runs, or none (limit None) when no limit
    keeps the accepted runs within and the time-limit runs out by the factors."""
    accepted, limited = accepted_run(reports), time_limit_run(reports)
    lowest = round_up(accepted[0] * ACCEPTED_FACTOR) if accepted else None
    highest = limited[0] / TIME_LIMIT_FACTOR if limited else None
    limit: Optional[float]
    if lowest is None:
        limit = None
    elif highest is None or lowest <= highest + 1e-9:
        limit = lowest
    else:
        limit = None
    proposal: Proposal = {
        "limit": limit, "lowest": lowest, "highest": round(highest, 3) if highest is not None else None,
        "highest_lower_bound": bool(limited and limited[3]),
        "slowest_accepted": _margin(accepted), "slowest_time_limit": _margin(limited),
        "accepted_factor": ACCEPTED_FACTOR, "time_limit_factor": TIME_LIMIT_FACTOR, "resolution": RESOLUTION,
        "text": ""}
    proposal["text"] = reasoning(proposal)
    return proposal


def _run_text(m: Margin) -> str:
    return f"{'>' if m['wall_capped'] else ''}{m['time']:.2f} s ({m['solution']}, test {m['test']})"


def reasoning(p: Proposal) -> str:
    """The proposal in one line, with the factors it uses."""
    accepted, limited = p["slowest_accepted"], p["slowest_time_limit"]
    if accepted is None:
        return "no accepted run to propose a limit from"
    parts = [f"slowest accepted {_run_text(accepted)} x {p['accepted_factor']:g}, rounded up to "
             f"{p['resolution']:g} s: at least {p['lowest']:g} s"]
    if limited is None:
        parts.append("no time-limit run bounds it from above")
    else:
        more = " or more (a cap stopped that run)" if p["highest_lower_bound"] else ""
        parts.append(f"fastest time-limit solution's slowest run {_run_text(limited)} / "
                     f"{p['time_limit_factor']:g}: at most {p['highest']:.2f} s{more}")
    if p["limit"] is None and p["highest_lower_bound"]:
        return ("no limit separates them as measured, but the time-limit run was stopped by a cap: give a "
                "larger time-limit to measure it: " + "; ".join(parts))
    if p["limit"] is None:
        return "no limit separates them: " + "; ".join(parts)
    return f"proposed {p['limit']:g} s: " + "; ".join(parts)
