"""The HTML report: one offline page drawn from the results file."""
