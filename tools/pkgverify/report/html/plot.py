"""The report's plot: CPU time against the input's size, log-log, one line per
solution, drawn as inline SVG. It is drawn only when the sizes of the inputs
span at least one order of magnitude: below that the slope is noise."""

from __future__ import annotations

import math
from typing import NamedTuple

from html import escape

# Okabe-Ito hues (yellow left out: it vanishes on white) and dash patterns,
# so that lines stay apart without colour vision too.
LINE_COLOURS = ("#0072B2", "#D55E00", "#009E73", "#CC79A7", "#E69F00", "#56B4E9", "#000000")
DASHES = ("", "6 3", "2 3", "8 3 2 3")

MIN_SPAN = 10.0   # largest / smallest input size needed for a plot


class Point(NamedTuple):
    size: int          # bytes of the input
    time: float        # CPU time, s
    verdict: str
    lower_bound: bool  # the run was stopped: its CPU time is a lower bound


class Series(NamedTuple):
    name: str
    points: list[Point]


def size_span(sizes: list[int]) -> tuple[int, int] | None:
    """(smallest, largest) input size, or None without sizes."""
    if not sizes:
        return None
    return min(sizes), max(sizes)


def plottable(sizes: list[int]) -> bool:
    span = size_span(sizes)
    return span is not None and max(span[1], 1) >= MIN_SPAN * max(span[0], 1)


def _decades(lo: float, hi: float) -> list[int]:
    return list(range(math.floor(math.log10(lo)), math.ceil(math.log10(hi)) + 1))


def svg(series: list[Series], limit: float, label: str, height: int = 360) -> str:
    """The plot of the series, the time limit as a dashed line, the names of
    the series to its right. Stopped runs (lower bounds) are hollow."""
    xs = [max(p.size, 1) for s in series for p in s.points]
    ys = [max(p.time, 1e-3) for s in series for p in s.points] + ([limit] if limit > 0 else [])
    xd = _decades(min(xs), max(max(xs), min(xs) * 10))
    yd = _decades(min(ys), max(max(ys), min(ys) * 10))
    left, top, bottom, pw = 60, 15, 40, 430
    right = 44 + 7 * max(len(s.name) for s in series)      # room for the longest name
    width, ph = left + pw + right, height - top - bottom

    def sx(v: float) -> float:
        return left + pw * (math.log10(max(v, 1)) - xd[0]) / (xd[-1] - xd[0])

    def sy(v: float) -> float:
        return top + ph * (1 - (math.log10(max(v, 1e-3)) - yd[0]) / (yd[-1] - yd[0]))

    out = [f"<svg class=\"plot\" xmlns=\"http://www.w3.org/2000/svg\" width=\"{width}\" height=\"{height}\" "
           f"viewBox=\"0 0 {width} {height}\" role=\"img\" aria-label=\"{escape(label)}\">",
           f"<rect x=\"{left}\" y=\"{top}\" width=\"{pw}\" height=\"{ph}\" fill=\"#fff\" stroke=\"#999\"/>"]
    for d in xd:
        x = sx(10 ** d)
        out.append(f"<line x1=\"{x:.1f}\" y1=\"{top}\" x2=\"{x:.1f}\" y2=\"{top + ph}\" stroke=\"#eee\"/>"
                   f"<text x=\"{x:.1f}\" y=\"{top + ph + 14}\" text-anchor=\"middle\">1e{d}</text>")
    for d in yd:
        y = sy(10 ** d)
        out.append(f"<line x1=\"{left}\" y1=\"{y:.1f}\" x2=\"{left + pw}\" y2=\"{y:.1f}\" stroke=\"#eee\"/>"
                   f"<text x=\"{left - 4}\" y=\"{y + 4:.1f}\" text-anchor=\"end\">1e{d} s</text>")
    out.append(f"<text x=\"{left + pw / 2:.1f}\" y=\"{height - 6}\" text-anchor=\"middle\">input size (bytes)</text>")
    out.append(f"<text transform=\"rotate(-90)\" x=\"{-(top + ph / 2):.1f}\" y=\"12\" "
               f"text-anchor=\"middle\">CPU time (s)</text>")
    if limit > 0:
        y = sy(limit)
        out.append(f"<line class=\"limit\" x1=\"{left}\" y1=\"{y:.1f}\" x2=\"{left + pw}\" y2=\"{y:.1f}\" "
                   f"stroke=\"#000\" stroke-dasharray=\"6 4\" stroke-width=\"1.5\"/>"
                   f"<text x=\"{left + pw - 4}\" y=\"{y - 4:.1f}\" text-anchor=\"end\">"
                   f"time limit {limit:g} s</text>")
    for i, (name, points) in enumerate(series):
        colour = LINE_COLOURS[i % len(LINE_COLOURS)]
        dash = DASHES[(i // len(LINE_COLOURS)) % len(DASHES)]
        dashed = f" stroke-dasharray=\"{dash}\"" if dash else ""
        path = " ".join(f"{sx(p.size):.1f},{sy(p.time):.1f}" for p in points)
        out.append(f"<polyline class=\"series\" data-solution=\"{escape(name)}\" points=\"{path}\" fill=\"none\" "
                   f"stroke=\"{colour}\" stroke-width=\"1.5\"{dashed} opacity=\"0.85\"/>")
        for p in points:
            fill = "#fff" if p.lower_bound else colour
            bound = ">" if p.lower_bound else ""
            out.append(f"<circle cx=\"{sx(p.size):.1f}\" cy=\"{sy(p.time):.1f}\" r=\"2.5\" fill=\"{fill}\" "
                       f"stroke=\"{colour}\"><title>{escape(name)}: {escape(p.verdict)}, {bound}{p.time:.3f} s, "
                       f"{p.size} bytes</title></circle>")
        ly = top + 12 + 16 * i
        out.append(f"<line x1=\"{left + pw + 10}\" y1=\"{ly - 4}\" x2=\"{left + pw + 30}\" y2=\"{ly - 4}\" "
                   f"stroke=\"{colour}\" stroke-width=\"2\"{dashed}/><text x=\"{left + pw + 34}\" y=\"{ly}\">"
                   f"{escape(name)}</text>")
    out.append("</svg>")
    return "\n".join(out)
