"""Every error the tool reports to its user: the command line prints each as
one line (verify: ...) and chooses the exit code by its kind."""

from __future__ import annotations


class PackageError(Exception):
    """A malformed package file or a fault of the package's own programs. The
    text may hold several lines, one error each."""


class RunFault(PackageError):
    """A program of the package that judges (a checker, an interactor, an
    output validator) gave no verdict on one run: a fault named with its test;
    the other runs go on, and the run ends with every such fault."""


class NoSpace(PackageError):
    """The work folder's device is full."""


class Busy(PackageError):
    """Another run holds the work folder."""


class RunnerMissing(Exception):
    """vrun is not built or cannot be started."""


class Interrupted(Exception):
    """The run was stopped by SIGINT, SIGTERM or SIGHUP."""


class WriteFailed(Exception):
    """The results file could not be written; the message says why."""


class Refusal(Exception):
    """What keeps one problem from being exported, in one line."""


def error_text(errors: list[str]) -> str:
    """One error as it is; several under a line that counts them."""
    if len(errors) == 1:
        return errors[0]
    return f"{len(errors)} errors in the package files:\n" + "\n".join(errors)
