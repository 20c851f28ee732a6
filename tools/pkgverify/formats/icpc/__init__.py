"""The ICPC problem package format: reading a problem, its judging and grading rules, and the export."""
