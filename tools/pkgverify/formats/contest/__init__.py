"""Contests: the contest file, the problem set, the samples zip and the contest package."""
