"""The rendered statements in the HTML report: a problem's first page as a
picture (inside the page, so that it stays one file that fetches nothing)
linked to its PDF, with its HTML beside; and the problem set a run of the
contest published, at the top, one click from the summary."""

from __future__ import annotations

import base64
import os
from typing import Any

Json = Any

MAX_PICTURE = 1 << 20      # a first page's picture is put inside the page up to this size


def _link(path: str, base: str) -> str:
    """A link to a file of the work folder, relative to the report's folder."""
    return os.path.relpath(path, base) if base else path


def _esc(text: str) -> str:
    return text.replace("&", "&amp;").replace("<", "&lt;").replace(">", "&gt;").replace('"', "&quot;")


def picture(path: str) -> str:
    """An <img> holding the PNG at path, or '' when it is missing or too large."""
    try:
        if not os.path.isfile(path) or os.path.getsize(path) > MAX_PICTURE:
            return ""
        with open(path, "rb") as f:
            data = f.read(MAX_PICTURE + 1)
    except OSError:
        return ""
    return f"<img class=\"first-page\" alt=\"first page\" src=\"data:image/png;base64,{base64.b64encode(data).decode()}\">"


def files_block(files: object, base: str, what: str, extra: tuple[tuple[str, str], ...] = ()) -> str:
    """The links to a statement's (or the problem set's) PDF and HTML, the
    first page's picture linked to the PDF."""
    if not isinstance(files, dict):
        return ""
    found = {k: v for k, v in files.items() if isinstance(k, str) and isinstance(v, str)}
    links = [f"<a href=\"{_esc(_link(found[kind], base))}\">{label}</a>"
             for kind, label in (("pdf", "PDF"), ("html", "HTML")) + extra if kind in found]
    if not links:
        return ""
    image = picture(found["image"]) if "image" in found else ""
    if image and "pdf" in found:
        image = f"<a href=\"{_esc(_link(found['pdf'], base))}\">{image}</a>"
    return f"<div class=\"statement\"><p><b>{_esc(what)}</b>: {' · '.join(links)}</p>{image}</div>"


def contest_block(data: dict[str, Json], base: str) -> str:
    """The problem set this run published, with its samples zip."""
    contest = data.get("contest")
    if not isinstance(contest, dict):
        return ""
    name = contest.get("name") if isinstance(contest.get("name"), str) else "the contest"
    block = files_block(contest.get("files"), base, f"Problem set of {name}", (("samples", "samples zip"),))
    faults = [f for f in contest.get("faults") or [] if isinstance(f, str)]
    if faults:
        block += "".join(f"<p class=\"broken\">{_esc(f)}</p>" for f in faults)
    return f"<div class=\"contest\" id=\"contest\">{block}</div>" if block else ""


STYLE = """
.statement { margin: .6em 0; }
.statement img.first-page { border: 1px solid #bbb; max-width: 320px; box-shadow: 2px 2px 4px #ccc; }
.contest { margin: 1em 0; }
"""
