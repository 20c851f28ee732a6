"""What the layers below the command line say while they work: progress,
notes and warnings go to a Reporter they are handed, never to print(). The
console's reporter (report/console.py) writes them to standard error; a
silent one serves where nothing is to be shown."""

from __future__ import annotations

from typing import Protocol


class Progress(Protocol):
    """Steps of one task: 'problem_a: running 37/120'."""

    def step(self, reused: bool = False) -> None: ...


class Reporter(Protocol):
    @property
    def tty(self) -> bool:
        """Whether a line may be updated in place (standard error is a terminal)."""
        ...

    def progress(self, label: str, total: int) -> Progress:
        """A task of total steps, shown as they are done."""
        ...

    def note(self, text: str) -> None:
        """One line on standard error, said as it is."""
        ...

    def once(self, text: str) -> None:
        """A line said once per run however often it comes."""
        ...

    def status(self, text: str) -> None:
        """One line updated in place on a terminal (a count that grows)."""
        ...

    def keep(self) -> None:
        """The line updated in place stays as it is (the next line goes below it)."""
        ...


class _Steps:
    def step(self, reused: bool = False) -> None:
        pass


class Silent:
    """Says nothing (library use, tests)."""

    tty = False

    def progress(self, label: str, total: int) -> Progress:
        return _Steps()

    def note(self, text: str) -> None:
        pass

    def once(self, text: str) -> None:
        pass

    def status(self, text: str) -> None:
        pass

    def keep(self) -> None:
        pass
