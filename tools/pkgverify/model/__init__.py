"""The data the tool works on: problems, their results and the findings of the checks."""
