"""Readers of the problem package formats the tool checks."""
