"""The statement of one problem rendered during its check: started once the
samples are known (before the runs), in a thread of its own beside the runs,
joined after them. Its files (statement.pdf, statement.html and, where
pdftoppm is installed, statement.png of the first page) land in the
problem's folder of the work folder, statement/; they are kept like other
results, under a key of everything that decides them, and made again only
when something in it changed."""

from __future__ import annotations

import os
import shutil
import threading
from typing import Callable, Optional

from ...engine.conventions import Context
from ...errors import PackageError
from ...model.problem import Package
from ...model.results import Test
from ...system import cache, outside, processes
from . import render, statement

FOLDER = "statement"
FILES = {"pdf": "statement.pdf", "html": "statement.html", "image": "statement.png"}
IMAGE_SECONDS = 60.0
CODE = [os.path.join(os.path.dirname(os.path.abspath(__file__)), name)
         for name in ("render.py", "rendering.py", "statement.py")]


def page_of(pkg: Package, tests: list[Test], interactions: dict[int, bytes], label: str = "") -> render.Page:
    """The problem as its statement shows it: title, limits, the sample tests."""
    text = statement.read(pkg.statement, f"{pkg.path}:{pkg.statement_line}")
    samples = []
    for number, t in enumerate((t for t in tests if t.plan.sample), 1):
        if pkg.interactor:
            samples.append(render.Sample(number, interaction=interactions.get(t.number, b"")))
        else:
            samples.append(render.Sample(number, statement.small(t.path), statement.small(t.answer)))
    return render.Page(pkg.statement, text, statement.title_of(pkg.statement, text), label, pkg.time_limit,
                       pkg.memory_limit, samples)


def renderers() -> dict[str, str]:
    """The programs that render, as found on this machine ('' when missing): part of the key."""
    return {tool: shutil.which(tool) or "" for tool in ("lualatex", "pandoc", "pdftoppm")}


class StatementRender:
    """The render of one problem's statement, running beside the runs."""

    def __init__(self, ctx: Context, pkg: Package, tests: list[Test]) -> None:
        self.ctx, self.pkg, self.tests = ctx, pkg, tests
        self.folder = os.path.join(ctx.dir, FOLDER)
        self.faults: list[str] = []
        self.thread: Optional[threading.Thread] = None

    def key(self) -> str:
        ctx = self.ctx
        samples = [(t.number, t.digest, t.answer_digest) for t in self.tests if t.plan.sample]
        interactions = {str(n): cache.key_of({"b": b.decode("latin-1")}) for n, b in ctx.report.interactions.items()}
        return ctx.key("render", sources=outside.sources_digest(os.path.dirname(self.pkg.path), ctx.reporter),
                       statement=self.pkg.statement, samples=samples, interactions=interactions,
                       limits=[self.pkg.time_limit, self.pkg.memory_limit], renderers=renderers(),
                       code=[cache.digest_file(path) for path in CODE],
                       epoch=os.environ.get("SOURCE_DATE_EPOCH", ""))

    def start(self) -> None:
        self.thread = threading.Thread(target=self._run, name=f"render {self.pkg.ident}", daemon=True)
        self.thread.start()

    def finish(self) -> list[str]:
        """The faults of the render, once it is done; the report gets its files."""
        if self.thread:
            self.thread.join()
        return self.faults

    def _run(self) -> None:
        try:
            self.faults = self._render()
        except (OSError, PackageError, statement.StatementError) as e:
            self.faults = [f"{self.pkg.statement}: the statement could not be rendered: {e}"]
        except BaseException as e:   # noqa: BLE001 - an interruption stops the renderers; the run says it
            if not processes.stopping():
                self.faults = [f"{self.pkg.statement}: the statement could not be rendered: {type(e).__name__}: {e}"]

    def _render(self) -> list[str]:
        ctx = self.ctx
        key = self.key()
        record = ctx.cache.get(key)
        if record is not None and self._kept(record["files"]):
            self._publish(record["files"])
            return list(record["faults"])
        os.makedirs(self.folder, exist_ok=True)
        for name in FILES.values():
            remove(os.path.join(self.folder, name))
        page = page_of(self.pkg, self.tests, ctx.report.interactions)
        faults: list[str] = []
        made: dict[str, str] = {}
        if not render.missing("lualatex", render.AS_PDF, ctx.reporter) and \
                (not page.markdown or not render.missing("pandoc", render.MARKDOWN, ctx.reporter)):
            faults += self._one("pdf", lambda path: render.pdf([page], path, ctx.reporter), made)
            if "pdf" in made and shutil.which("pdftoppm"):
                self._image(made)
        if not render.missing("pandoc", render.AS_HTML, ctx.reporter):
            faults += self._one("html", lambda path: render.html_page([page], path), made)
        ctx.cache.put(key, {"faults": faults, "files": made})
        self._publish(made)
        return faults

    def _one(self, kind: str, make: Callable[[str], None], made: dict[str, str]) -> list[str]:
        path = os.path.join(self.folder, FILES[kind])
        try:
            make(path)
        except render.RenderError as e:
            return [f"{e} (the statement does not render as {kind.upper()})"]
        made[kind] = self.ctx.cache.digest(path)
        return []

    def _image(self, made: dict[str, str]) -> None:
        """The first page as a picture for the report (pdftoppm, 60 dots per inch)."""
        base = os.path.join(self.folder, FILES["image"][:-len(".png")])
        try:
            render.first_page_image(os.path.join(self.folder, FILES["pdf"]), base, IMAGE_SECONDS)
        except render.RenderError:
            return     # the report links the PDF instead
        made["image"] = self.ctx.cache.digest(base + ".png")

    def _kept(self, files: dict[str, str]) -> bool:
        """Whether every file of an earlier render is still there with its bytes."""
        for kind, digest in files.items():
            path = os.path.join(self.folder, FILES[kind])
            if not os.path.isfile(path) or self.ctx.cache.digest(path) != digest:
                return False
        return True

    def _publish(self, files: dict[str, str]) -> None:
        self.ctx.report.statement_files = {kind: os.path.join(self.folder, FILES[kind]) for kind in files}


def remove(path: str) -> None:
    try:
        os.remove(path)
    except FileNotFoundError:
        pass
