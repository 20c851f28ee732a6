"""The steps of a check, the same for every format: the judge, its worker pool, the package checks, repeats near the limit, stress runs."""
