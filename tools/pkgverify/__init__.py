"""Package checker behind ./verify: builds the package, generates and validates
each problem's tests, runs every solution under its limits, judges the outputs
with the problem's checker and compares the results with the declared roles."""

from __future__ import annotations
