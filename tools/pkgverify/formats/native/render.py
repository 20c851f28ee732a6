"""Statements rendered and kept: a PDF made with lualatex and one
self-contained HTML page made with pandoc (formulas as MathML, which browsers
show without any script; samples as tables), for one problem or for the
problems of a contest together (the problem set, behind a title page).

A statement is LaTeX (`statement.tex`: the body of a document, with
`\\problemname{Title}` and the environments Input, Output and Interaction) or
Markdown (`statement.md`: a first heading `# Title`, then the body). The
samples are always typeset from the sample tests, in plan order: where the
statement shows them itself (the sample environments, or fenced blocks
`sampleinput`, `sampleoutput` and `sampleinteraction` in Markdown; checked
against the tests by statement.py), each pair is replaced by its test;
elsewhere `\\nextsample` (`{{nextsample}}`) places the next one and
`\\remainingsamples` (`{{remainingsamples}}`) the rest, and what is left goes
to the end.

The same sources give the same bytes: every date is SOURCE_DATE_EPOCH (a
fixed day unless the environment gives one) and nothing of the temporary
folder enters the files. A statement that does not render is a fault naming
the line of the setter's file; without lualatex or pandoc one line says what
was not rendered."""

from __future__ import annotations

import html
import os
import re
import shutil
import subprocess
import tempfile
from dataclasses import dataclass, field
from typing import Callable, Optional

from ...reporting import Reporter
from ...system import processes
from . import statement

TEX_SECONDS = 180.0
PANDOC_SECONDS = 60.0
MAX_LOG_BYTES = 4 << 20
# What is not rendered without a renderer, each said once.
AS_PDF = "statements and problem sets as PDF"
AS_HTML = "statements and problem sets as HTML"
MARKDOWN = "Markdown statements"
# 2020-01-01 00:00 UTC: the date of every render unless SOURCE_DATE_EPOCH is set.
DEFAULT_EPOCH = "1577836800"

_NEXT = re.compile(r"\\nextsample\b|\{\{\s*nextsample\s*\}\}")
_REST = re.compile(r"\\remainingsamples\b|\{\{\s*remainingsamples\s*\}\}")
_MARK = "VARDEXSAMPLE"          # a sample's place while pandoc converts the text around it
_MARK_HTML = re.compile(r"<p>" + _MARK + r"(\d+)</p>")
_MARK_LINE = re.compile(r"^" + _MARK + r"(\d+)[ \t]*$", re.M)
_FILE_LINE = re.compile(r"^(.*?\.tex):(\d+): (.*)$")
_PANDOC_LINE = re.compile(r"\(line (\d+), column (\d+)\)")

# What the format's statements may use: its commands and environments. The
# title is the page's own heading, so \problemname shows nothing here.
_PREAMBLE = r"""\documentclass[11pt,a4paper]{article}
\usepackage[margin=2.2cm]{geometry}
\usepackage{amsmath,amssymb,graphicx,url,fancyvrb,longtable,booktabs,array,calc}
\IfFileExists{ulem.sty}{\usepackage[normalem]{ulem}}{}
\IfFileExists{hyperref.sty}{\usepackage[hidelinks]{hyperref}}{}
\pdfvariable suppressoptionalinfo 767
\setlength{\parindent}{0pt}
\setlength{\parskip}{0.6em}
\newcommand{\problemname}[1]{}
\newenvironment{Input}{\subsection*{Input}}{}
\newenvironment{Output}{\subsection*{Output}}{}
\newenvironment{Interaction}{\subsection*{Interaction}}{}
\providecommand{\tightlist}{\setlength{\itemsep}{0pt}\setlength{\parskip}{0pt}}
\newcommand{\vardexheader}[4]{%
  {\noindent\Large\bfseries #1\par}\vspace{0.3em}
  {\noindent\small Time limit: #2\quad Memory limit: #3\par}\vspace{0.2em}\hrule\vspace{0.6em}
  \markright{#4}}
\newcommand{\vardexsample}[3]{%
  \par\noindent\begin{minipage}[t]{0.485\textwidth}\textbf{Sample input #1}
  \VerbatimInput[frame=single,fontsize=\small]{#2}\end{minipage}\hfill
  \begin{minipage}[t]{0.485\textwidth}\textbf{Sample output #1}
  \VerbatimInput[frame=single,fontsize=\small]{#3}\end{minipage}\par\medskip}
\newcommand{\vardexinteraction}[2]{%
  \par\noindent\textbf{Sample interaction #1} (\texttt{<} the judge writes, \texttt{>} the solution writes)
  \VerbatimInput[frame=single,fontsize=\small]{#2}\par\medskip}
"""

# The same commands for pandoc's reader of LaTeX, on one line, so that a line
# of the statement keeps its number plus one.
_PANDOC_PRELUDE = (r"\newcommand{\problemname}[1]{}\newenvironment{Input}{\subsection*{Input}}{}"
                   r"\newenvironment{Output}{\subsection*{Output}}{}"
                   r"\newenvironment{Interaction}{\subsection*{Interaction}}{}" "\n")

_STYLE = """
body { font: 16px/1.5 Georgia, 'DejaVu Serif', serif; max-width: 52em; margin: 2em auto; padding: 0 1em;
       color: #1a1a1a; }
header.contest { text-align: center; margin-bottom: 3em; }
header.contest ol { display: inline-block; text-align: left; }
section.problem { border-top: 2px solid #444; padding-top: 1em; margin-top: 3em; }
section.problem h1 { margin: 0; font-size: 1.7em; }
p.limits { color: #444; margin-top: 0.2em; font-size: 0.95em; }
math[display="block"] { margin: 0.8em 0; }
table.sample { border-collapse: collapse; width: 100%; margin: 1em 0; table-layout: fixed; }
table.sample th { text-align: left; background: #eee; border: 1px solid #999; padding: 0.2em 0.5em; }
table.sample td { vertical-align: top; border: 1px solid #999; padding: 0.3em 0.5em; }
table.sample pre { margin: 0; font: 14px/1.35 'DejaVu Sans Mono', monospace; white-space: pre-wrap;
                   overflow-wrap: anywhere; }
table.interaction td.judge { background: #f4f4f4; }
"""


class RenderError(Exception):
    """A statement that does not render; the text names the setter's file (and line where known)."""


@dataclass
class Sample:
    number: int                          # 1, 2, ... in plan order
    input: bytes = b""
    answer: bytes = b""
    interaction: Optional[bytes] = None  # an interactive problem's exchange ('<' and '>' lines)


@dataclass
class Page:
    """One problem as its statement shows it."""
    source: str              # the setter's file
    text: str
    title: str
    label: str = ""          # 'A' in a contest; '' for a problem alone
    time_limit: float = 1.0
    memory_mib: int = 256
    samples: list[Sample] = field(default_factory=list)

    @property
    def markdown(self) -> bool:
        return self.source.endswith(".md")

    @property
    def heading(self) -> str:
        return f"Problem {self.label}: {self.title}" if self.label else self.title

    @property
    def limits(self) -> tuple[str, str]:
        seconds = f"{self.time_limit:g}"
        return f"{seconds} second{'' if seconds == '1' else 's'}", f"{self.memory_mib} MiB"


@dataclass
class TitlePage:
    name: str
    date: str = ""           # as written on the title page ('' for none)


def environment(folders: list[str]) -> dict[str, str]:
    """The environment of a render: fixed dates, the statements' folders for
    their pictures, no file written outside the render's folder."""
    epoch = os.environ.get("SOURCE_DATE_EPOCH", DEFAULT_EPOCH)
    # openin_any and openout_any "p": TeX reads and writes no file by an
    # absolute path, through '..' or hidden (a statement is data from outside).
    return dict(os.environ, SOURCE_DATE_EPOCH=epoch if epoch.isdigit() else DEFAULT_EPOCH, FORCE_SOURCE_DATE="1",
                TEXINPUTS="".join(f"{f}//:" for f in folders), openin_any="p", openout_any="p", TZ="UTC")


def missing(tool: str, what: str, reporter: Reporter) -> bool:
    """Whether a renderer is missing; if so, says once what is not rendered."""
    if shutil.which(tool):
        return False
    package = {"lualatex": "texlive-luatex texlive-latex-extra texlive-fonts-recommended",
               "pandoc": "pandoc"}[tool]
    reporter.once(f"verify: {what} not rendered: {tool} is not installed (Debian: {package})")
    return True


# The text of one statement with each sample's place marked.
def _placed(page: Page, mark: Callable[[int], str]) -> tuple[str, list[int]]:
    """The statement's text with the samples it shows replaced by the mark of
    each sample's index, \\nextsample and \\remainingsamples too, every line
    kept in its place; and the indexes of the samples left for the end."""
    pending = list(range(len(page.samples)))
    kinds = statement.expected_blocks(bool(page.samples and page.samples[0].interaction is not None))
    text = page.text
    if page.markdown:
        text = statement.MD_TITLE.sub("", text, count=1)
    pattern = statement.block_pattern(page.source)
    out: list[str] = []
    last = 0
    for m in pattern.finditer(text):
        out.append(text[last:m.start()])
        last = m.end()
        # The first block of each sample's pair marks its place; the others vanish.
        placed = mark(pending.pop(0)) if m.group(1) == kinds[0] and pending else ""
        out.append(placed + "\n" * max(0, m.group(0).count("\n") - placed.count("\n")))
    out.append(text[last:])
    text = "".join(out)

    def next_one(_: re.Match[str]) -> str:
        return mark(pending.pop(0)) if pending else ""

    text = _NEXT.sub(next_one, text)

    def the_rest(_: re.Match[str]) -> str:
        marks = "".join(mark(i) for i in pending)
        pending.clear()
        return marks

    text = _REST.sub(the_rest, text)
    return text, pending


def _word_mark(index: int) -> str:
    """A sample's place as a paragraph of one word, which pandoc passes on."""
    return f"\n\n{_MARK}{index}\n\n"


# PDF
def pdf(pages: list[Page], target: str, reporter: Reporter, title_page: Optional[TitlePage] = None) -> None:
    """Renders the pages into one PDF at target (each problem on pages of its
    own). Raises RenderError."""
    with tempfile.TemporaryDirectory(prefix="verify-render-") as scratch:
        parts = [_PREAMBLE, "\\begin{document}\n"]
        if title_page:
            parts.append(_title_page(title_page, pages))
        for index, page in enumerate(pages):
            parts.append(_problem_tex(page, index, scratch, reporter))
        parts.append("\\end{document}\n")
        _write(os.path.join(scratch, "main.tex"), "".join(parts))
        _lualatex(pages, scratch, reporter)
        shutil.copyfile(os.path.join(scratch, "main.pdf"), target + ".tmp")
        os.replace(target + ".tmp", target)


def _tex_text(text: str) -> str:
    """Plain text for LaTeX."""
    special = {"\\": r"\textbackslash{}", "{": r"\{", "}": r"\}", "$": r"\$", "&": r"\&", "#": r"\#",
               "^": r"\^{}", "_": r"\_", "%": r"\%", "~": r"\~{}"}
    return "".join(special.get(c, c) for c in text)


def _title_page(title: TitlePage, pages: list[Page]) -> str:
    rows = "".join(f"\\textbf{{{_tex_text(p.label)}}} & {_tex_text(p.title)}\\\\\n" for p in pages)
    date = f"{{\\large {_tex_text(title.date)}\\par}}\n" if title.date else ""
    return ("\\begin{titlepage}\\centering\\vspace*{5cm}\n"
            f"{{\\Huge\\bfseries {_tex_text(title.name)}\\par}}\\vspace{{1.5cm}}\n{date}\\vspace{{1.5cm}}\n"
            f"{{\\Large\\begin{{tabular}}{{ll}}\n{rows}\\end{{tabular}}\\par}}\n\\end{{titlepage}}\n")


def _problem_tex(page: Page, index: int, scratch: str, reporter: Reporter) -> str:
    """The LaTeX of one problem: its heading and limits, its statement as a
    file of its own (problem-N.tex, so that an error names its line), the
    samples."""
    def sample_file(i: int) -> str:
        return f"\\input{{sample-{index}-{i}.tex}}%"

    if page.markdown:
        text, rest = _placed(page, _word_mark)
        body = _MARK_LINE.sub(lambda m: sample_file(int(m.group(1))) + "\n", _markdown_to_latex(page, text))
    else:
        text, rest = _placed(page, sample_file)
        body = text
    _write(os.path.join(scratch, f"problem-{index}.tex"), body)
    for i, sample in enumerate(page.samples):
        base = os.path.join(scratch, f"sample-{index}-{i}")
        if sample.interaction is not None:
            _write_bytes(base + ".interaction", sample.interaction)
            tex = f"\\vardexinteraction{{{sample.number}}}{{sample-{index}-{i}.interaction}}\n"
        else:
            _write_bytes(base + ".in", sample.input)
            _write_bytes(base + ".ans", sample.answer)
            tex = f"\\vardexsample{{{sample.number}}}{{sample-{index}-{i}.in}}{{sample-{index}-{i}.ans}}\n"
        _write(base + ".tex", tex)
    seconds, memory = page.limits
    rest_tex = "".join(f"\\input{{sample-{index}-{i}.tex}}\n" for i in rest)
    return (f"\\clearpage\n\\vardexheader{{{_tex_text(page.heading)}}}{{{seconds}}}{{{memory}}}"
            f"{{{_tex_text(page.heading)}}}\n\\input{{problem-{index}.tex}}\n{rest_tex}")


def _markdown_to_latex(page: Page, text: str) -> str:
    """A Markdown statement as LaTeX, by pandoc (the sample marks stay words of their own)."""
    return _pandoc(page, text, ["-f", "markdown", "-t", "latex"], offset=0)


def _lualatex(pages: list[Page], scratch: str, reporter: Reporter) -> None:
    folders = sorted({os.path.dirname(os.path.abspath(p.source)) for p in pages})
    command = [shutil.which("lualatex") or "lualatex", "--interaction=nonstopmode", "--halt-on-error",
               "--no-shell-escape", "--file-line-error", "main.tex"]
    code = _run(command, scratch, environment(folders), TEX_SECONDS, "lualatex", pages)
    if code != 0 or not os.path.isfile(os.path.join(scratch, "main.pdf")):
        raise RenderError(_tex_error(pages, os.path.join(scratch, "main.log"), scratch))


def _run(command: list[str], cwd: str, env: dict[str, str], seconds: float, what: str, pages: list[Page],
         errors: Optional[str] = None) -> int:
    """Runs a renderer in its own process group (a signal to the tool stops
    it), its standard error to the file errors (or nowhere)."""
    with open(errors or os.devnull, "wb") as err:
        proc = processes.start(command, group=True, cwd=cwd, env=env, stdin=subprocess.DEVNULL,
                               stdout=subprocess.DEVNULL, stderr=err)
    try:
        return proc.wait(timeout=seconds)
    except subprocess.TimeoutExpired:
        processes.kill(proc)
        proc.wait()
        raise RenderError(f"{_names(pages)}: {what} took more than {seconds:g} s") from None
    finally:
        processes.release(proc)


def _names(pages: list[Page]) -> str:
    return ", ".join(p.source for p in pages)


def _tex_error(pages: list[Page], log_path: str, scratch: str) -> str:
    """The first error of lualatex's log, at the setter's file and line."""
    try:
        with open(log_path, encoding="utf-8", errors="replace") as f:
            lines = f.read(MAX_LOG_BYTES).splitlines()
    except OSError:
        return f"{_names(pages)}: lualatex failed and wrote no log"
    for i, line in enumerate(lines):
        found = _FILE_LINE.match(line)
        if not found and not line.startswith("! "):
            continue
        message = (found.group(3) if found else line[2:]).strip()
        context = next((x for x in lines[i + 1:i + 8] if re.match(r"l\.\d+", x)), "")
        if not found:
            return f"{_names(pages)}: {message}"
        file_name, number = os.path.basename(found.group(1)), int(found.group(2))
        problem = re.fullmatch(r"problem-(\d+)\.tex", file_name)
        if problem and int(problem.group(1)) < len(pages):
            page = pages[int(problem.group(1))]
            if not page.markdown:
                return f"{page.source}:{number}: {message}"
            where = _markdown_line(page, context)
            return f"{page.source}{f':{where}' if where else ''}: {message} (in its LaTeX form: {context.strip()})"
        return f"{_names(pages)}: {message} (in {file_name}, line {number}: {context.strip()})"
    return f"{_names(pages)}: lualatex failed"


def _markdown_line(page: Page, context: str) -> int:
    """The line of a Markdown statement that holds the text lualatex stopped
    at (the context of its error), or 0 when none does."""
    words = re.sub(r"^l\.\d+\s*", "", context).strip()
    for size in (24, 12, 6):
        piece = words[-size:].strip()
        if len(piece) < 3:
            continue
        for number, line in enumerate(page.text.split("\n"), 1):
            if piece in line:
                return number
    return 0


def first_page_image(pdf_path: str, base: str, seconds: float) -> None:
    """The PDF's first page as base.png (pdftoppm). Raises RenderError."""
    if not shutil.which("pdftoppm"):
        raise RenderError(f"{pdf_path}: no picture of the first page: pdftoppm is not installed (Debian: poppler-utils)")
    command = [shutil.which("pdftoppm") or "pdftoppm", "-png", "-r", "60", "-f", "1", "-l", "1", "-singlefile",
               pdf_path, base]
    page = Page(pdf_path, "", "")
    if _run(command, os.path.dirname(pdf_path), environment([]), seconds, "pdftoppm", [page]) != 0 or \
            not os.path.isfile(base + ".png"):
        raise RenderError(f"{pdf_path}: pdftoppm made no picture of the first page")


# HTML
def html_page(pages: list[Page], target: str, heading: Optional[TitlePage] = None) -> None:
    """Writes one self-contained HTML page of the pages: the contest's name
    and problem list first when heading is given. Raises RenderError."""
    title = heading.name if heading else (pages[0].heading if pages else "")
    parts = ["<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n",
             f"<title>{html.escape(title)}</title>\n<style>{_STYLE}</style>\n</head>\n<body>\n"]
    if heading:
        items = "".join(f"<li><a href=\"#problem-{html.escape(p.label)}\">{html.escape(p.label)}: "
                        f"{html.escape(p.title)}</a></li>\n" for p in pages)
        date = f"<p>{html.escape(heading.date)}</p>\n" if heading.date else ""
        parts.append(f"<header class=\"contest\">\n<h1>{html.escape(heading.name)}</h1>\n{date}<ol>\n{items}</ol>\n"
                     "</header>\n")
    for page in pages:
        parts.append(_problem_html(page))
    parts.append("</body>\n</html>\n")
    _write(target + ".tmp", "".join(parts))
    os.replace(target + ".tmp", target)


def _problem_html(page: Page) -> str:
    text, rest = _placed(page, _word_mark)
    if page.markdown:
        body = _pandoc(page, text, ["-f", "markdown", "-t", "html", "--mathml"], offset=0)
    else:
        body = _pandoc(page, _PANDOC_PRELUDE + text, ["-f", "latex", "-t", "html", "--mathml"], offset=1)
    body = _MARK_HTML.sub(lambda m: _sample_html(page.samples[int(m.group(1))]), body)
    body += "".join(_sample_html(page.samples[i]) for i in rest)
    seconds, memory = page.limits
    anchor = f" id=\"problem-{html.escape(page.label)}\"" if page.label else ""
    return (f"<section class=\"problem\"{anchor}>\n<h1>{html.escape(page.heading)}</h1>\n"
            f"<p class=\"limits\">Time limit: {seconds}. Memory limit: {memory}.</p>\n{body}</section>\n")


def _pre(data: bytes) -> str:
    return f"<pre>{html.escape(data.decode('utf-8', 'replace'))}</pre>"


def _sample_html(sample: Sample) -> str:
    if sample.interaction is None:
        return (f"<table class=\"sample\">\n<tr><th>Sample input {sample.number}</th>"
                f"<th>Sample output {sample.number}</th></tr>\n"
                f"<tr><td>{_pre(sample.input)}</td><td>{_pre(sample.answer)}</td></tr>\n</table>\n")
    rows = []
    for line in sample.interaction.split(b"\n"):
        if not line:
            continue
        text = _pre(line[1:])
        rows.append(f"<tr><td class=\"judge\">{text}</td><td></td></tr>" if line.startswith(b"<")
                    else f"<tr><td class=\"judge\"></td><td>{text}</td></tr>")
    return (f"<table class=\"sample interaction\">\n<tr><th>Sample interaction {sample.number}: the judge writes"
            "</th><th>the solution writes</th></tr>\n" + "\n".join(rows) + "\n</table>\n")


def _pandoc(page: Page, text: str, how: list[str], offset: int) -> str:
    """Converts text with pandoc; an error names the setter's line (offset:
    the lines put before the statement's own)."""
    with tempfile.TemporaryDirectory(prefix="verify-pandoc-") as scratch:
        source, out, err = (os.path.join(scratch, name) for name in ("in", "out", "err"))
        _write(source, text)
        # --sandbox: pandoc reads no file but its input (a statement's \\input{/etc/...} reads nothing).
        command = [shutil.which("pandoc") or "pandoc", *how, "--sandbox", "--wrap=preserve", "-o", out, source]
        code = _run(command, scratch, environment([]), PANDOC_SECONDS, "pandoc", [page], err)
        with open(err, encoding="utf-8", errors="replace") as f:
            message = " ".join(f.read(4096).split())
        if code != 0 or not os.path.isfile(out):
            found = _PANDOC_LINE.search(message)
            line = int(found.group(1)) - offset if found else 0
            raise RenderError(f"{page.source}{f':{line}' if line > 0 else ''}: pandoc: {message or 'failed'}")
        with open(out, encoding="utf-8") as f:
            return f.read()


def _write(path: str, text: str) -> None:
    with open(path, "w", encoding="utf-8") as f:
        f.write(text)


def _write_bytes(path: str, data: bytes) -> None:
    with open(path, "wb") as f:
        f.write(data)
