"""The findings of a problem's package checks: faults (any makes the run
end with exit code 2), warnings, the validator's coverage, the time-limit
margins and the runs repeated near the limit."""

from __future__ import annotations

from dataclasses import dataclass, field
from typing import Optional, TypedDict


class Coverage(TypedDict, total=False):
    bounds: dict[str, dict[str, bool]]   # value name -> {"min": reached, "max": reached}
    features: dict[str, bool]            # declared feature -> hit by some test


class Margin(TypedDict):
    time: float
    solution: str
    test: int
    wall_capped: bool


class Margins(TypedDict, total=False):
    time_limit: float
    slowest_accepted: Optional[Margin]
    fastest_time_limit: Optional[Margin]


class Repeated(TypedDict):
    """A run near the limit, run again and judged on the median (repeats.py)."""
    solution: str
    test: int
    first: Optional[float]    # the first run's time; None when reused from an earlier run
    times: list[float]
    verdict: str
    reused: bool


class CheckerTestResult(TypedDict):
    """A checker test judged: what the package line expects and what the checker said."""
    line: int
    test: int
    output: str          # the output file of the package
    expected: str        # "OK", "WA", "PE" or "points 0.5"
    verdict: str         # the checker's, in the same terms
    fraction: float
    message: str
    agrees: bool


class Proposal(TypedDict):
    """A time limit proposed from the runs (engine/timelimit.py)."""
    limit: Optional[float]           # None: no limit separates the accepted and the time-limit runs
    lowest: Optional[float]          # the smallest limit the accepted runs allow
    highest: Optional[float]         # the largest limit the time-limit runs allow (None: no such run)
    highest_lower_bound: bool        # that largest limit comes from a run a cap stopped: it may be higher
    slowest_accepted: Optional[Margin]
    slowest_time_limit: Optional[Margin]   # the fastest time-limit solution's slowest run
    accepted_factor: float
    time_limit_factor: float
    resolution: float
    text: str                        # the reasoning in one line


@dataclass
class Findings:
    faults: list[str] = field(default_factory=list)      # any fault makes ./verify exit with 2
    warnings: list[str] = field(default_factory=list)
    coverage: Coverage = field(default_factory=lambda: Coverage())
    margins: Margins = field(default_factory=lambda: Margins())
    repeated: list[Repeated] = field(default_factory=list)
    checker_tests: list[CheckerTestResult] = field(default_factory=list)
    proposal: Optional[Proposal] = None


