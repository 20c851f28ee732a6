"""What a contest publishes once its problems are checked, in the work
folder's contest/: the problem set as one PDF (a title page, then each
problem on pages of its own with its label, name, limits and samples) and as
one HTML page, and the samples zip contestants download (per problem its
label's folder with each sample's input and answer, or an interactive
sample's exchange). Kept like other results: made again only when a
statement, a sample, a limit, the contest file or the renderers changed."""

from __future__ import annotations

import io
import os
import zipfile
from dataclasses import dataclass, field
from typing import Optional

from ...model.results import ProblemReport
from ...reporting import Reporter
from ...system import cache, outside
from ..native import render, rendering, statement
from .contest_file import Contest

FOLDER = "contest"
FILES = {"pdf": "problemset.pdf", "html": "problemset.html", "samples": "samples.zip", "image": "problemset.png"}
ZIP_TIME = (2020, 1, 1, 0, 0, 0)
_CODE = [os.path.join(os.path.dirname(os.path.abspath(__file__)), "problemset.py")] + rendering.CODE


@dataclass
class Published:
    folder: str
    files: dict[str, str] = field(default_factory=dict)    # kind -> path
    faults: list[str] = field(default_factory=list)
    left_out: list[str] = field(default_factory=list)      # 'C: why', problems the set does not hold


def publish(contest: Contest, reports: list[tuple[str, ProblemReport]], work: str, reporter: Reporter,
            fresh: bool = False) -> Published:
    """The problem set and the samples zip of the checked problems
    ((label, report) in the contest's order)."""
    out = Published(os.path.join(work, FOLDER))
    os.makedirs(out.folder, exist_ok=True)
    pages: list[render.Page] = []
    for label, report in reports:
        pkg = report.package
        if pkg.convention or not pkg.statement:
            out.left_out.append(f"{label}: " + ("read from the ICPC problem package format, whose statements this "
                                                "tool does not render" if pkg.convention else "it names no statement"))
            continue
        try:
            pages.append(rendering.page_of(pkg, report.tests, report.interactions, label))
        except (OSError, statement.StatementError) as e:
            out.faults.append(f"{contest.path}: problem {label}: {e}")
    store = cache.Cache(work, f"contest-{contest.ident}", fresh)
    key = cache.key_of({"kind": "problemset", "contest": [contest.name, contest.date()],
                        "pages": [_page_key(p) for p in pages], "renderers": rendering.renderers(),
                        "code": [cache.digest_file(path) for path in _CODE],
                        "epoch": os.environ.get("SOURCE_DATE_EPOCH", "")})
    record = store.get(key)
    if record is not None and _kept(store, out.folder, record["files"]):
        out.files = {kind: os.path.join(out.folder, FILES[kind]) for kind in record["files"]}
        out.faults += record["faults"]
        return out
    for name in FILES.values():
        rendering.remove(os.path.join(out.folder, name))
    made: dict[str, str] = {}
    faults: list[str] = []
    title = render.TitlePage(contest.name, contest.date())
    _samples_zip(pages, os.path.join(out.folder, FILES["samples"]))
    made["samples"] = store.digest(os.path.join(out.folder, FILES["samples"]))
    if pages and not render.missing("lualatex", render.AS_PDF, reporter) and \
            (not any(p.markdown for p in pages) or not render.missing("pandoc", render.MARKDOWN, reporter)):
        path = os.path.join(out.folder, FILES["pdf"])
        try:
            render.pdf(pages, path, reporter, title)
        except render.RenderError as e:
            faults.append(f"{contest.path}: the problem set does not render as PDF: {e}")
        else:
            made["pdf"] = store.digest(path)
            image = os.path.join(out.folder, FILES["image"])
            try:
                render.first_page_image(path, image[:-len(".png")], rendering.IMAGE_SECONDS)
                made["image"] = store.digest(image)
            except render.RenderError:
                pass      # the report links the PDF instead
    if pages and not render.missing("pandoc", render.AS_HTML, reporter):
        path = os.path.join(out.folder, FILES["html"])
        try:
            render.html_page(pages, path, title)
            made["html"] = store.digest(path)
        except render.RenderError as e:
            faults.append(f"{contest.path}: the problem set does not render as HTML: {e}")
    store.put(key, {"files": made, "faults": faults})
    store.save()
    out.files = {kind: os.path.join(out.folder, FILES[kind]) for kind in made}
    out.faults += faults
    return out


def _page_key(page: render.Page) -> list[object]:
    samples = [[s.number, cache.key_of({"i": s.input.decode("latin-1"), "a": s.answer.decode("latin-1"),
                                        "x": (s.interaction or b"").decode("latin-1")})] for s in page.samples]
    folder = os.path.dirname(os.path.abspath(page.source))
    return [page.source, outside.sources_hash(folder)[0], page.label, page.time_limit, page.memory_mib, samples]


def _kept(store: cache.Cache, folder: str, files: dict[str, str]) -> bool:
    for kind, digest in files.items():
        path = os.path.join(folder, FILES[kind])
        if not os.path.isfile(path) or store.digest(path) != digest:
            return False
    return True


def samples_entries(pages: list[render.Page]) -> list[tuple[str, bytes]]:
    """(name in the zip, bytes): LABEL/N.in and LABEL/N.ans per sample, or LABEL/N.interaction."""
    entries = []
    for page in pages:
        for sample in page.samples:
            base = f"{page.label}/{sample.number}"
            if sample.interaction is not None:
                entries.append((base + ".interaction", sample.interaction))
            else:
                entries += [(base + ".in", sample.input), (base + ".ans", sample.answer)]
    return entries


def _samples_zip(pages: list[render.Page], path: str) -> None:
    """The same samples always give the same bytes."""
    buffer = io.BytesIO()
    with zipfile.ZipFile(buffer, "w", zipfile.ZIP_DEFLATED) as z:
        for name, data in samples_entries(pages):
            info = zipfile.ZipInfo(name, ZIP_TIME)
            info.compress_type = zipfile.ZIP_DEFLATED
            info.external_attr = 0o644 << 16
            z.writestr(info, data)
    with open(path + ".tmp", "wb") as f:
        f.write(buffer.getvalue())
    os.replace(path + ".tmp", path)


def problem_labels(contest: Contest, reports: list[ProblemReport]) -> list[tuple[str, ProblemReport]]:
    """The checked problems of the contest in its order, with their labels."""
    by_folder = {os.path.realpath(os.path.dirname(r.package.path)): r for r in reports}
    found: list[tuple[str, ProblemReport]] = []
    for problem in contest.problems:
        report: Optional[ProblemReport] = by_folder.get(os.path.realpath(problem.folder))
        if report is not None:
            found.append((problem.label, report))
    return found
