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


@dataclass
class Findings:
    faults: list[str] = field(default_factory=list)      # any fault makes ./verify exit with 2
    warnings: list[str] = field(default_factory=list)
    coverage: Coverage = field(default_factory=lambda: Coverage())
    margins: Margins = field(default_factory=lambda: Margins())
    repeated: list[Repeated] = field(default_factory=list)


