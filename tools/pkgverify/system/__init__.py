"""The machine: processes, the runner vrun, files from outside, the work folder's lock and cache."""
