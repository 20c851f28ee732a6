"""The console tables, the results file and the HTML report: what a run shows and keeps."""
