"""Programs of a problem in the ICPC problem package format: which language a
program is written in, and how it is compiled and started, the way the
format's judges do it. A program is one source file, or a folder of them (or a
folder with an executable `build` or `run` script). Each is copied into the
work folder and built there, so the problem folder is never written to; its
start command is a small executable file a person can run, while every run
through vrun starts the command itself (no shell between)."""

from __future__ import annotations

import fnmatch
import hashlib
import os
import shlex
import shutil
import stat
import subprocess
import sys
from collections.abc import Callable
from dataclasses import dataclass

from ..system import outside
from ..system import processes, runner
from . import cmake

COMPILE_SECONDS = 60.0        # the format's default compilation time limit
STATIC = "-static"            # the judges' static link, left out where this machine cannot link so
SOURCE_BYTES = 16 << 20       # a program's files together, read at most this much


@dataclass(frozen=True)
class Language:
    """A language of the format's judges: the files it claims, its compile and
    run commands as word templates. Placeholders: {binary} the built program,
    {files} every source file (several words), {main} the main file,
    {mainclass} its name without extension, {Mainclass} capitalised, {path}
    the program's folder, {memory} the memory limit in MiB."""

    ident: str
    name: str
    priority: int             # breaks ties between languages claiming as many files
    patterns: tuple[str, ...]
    run: tuple[str, ...]
    compile: tuple[str, ...] = ()
    shebang: str = ""         # a .py file counts for this language only with this in its first line
    entry: str = ""           # the main file of a folder of sources (the format's default entry point)


def _words(text: str) -> tuple[str, ...]:
    return tuple(text.split())


# The format's judges compile C and C++ statically with gcc/g++ at -O2 (their
# -g only adds debug information and is left out here); Python 3 runs on
# PyPy 3 where installed, otherwise on CPython. The JVM keeps no performance
# data file (-XX:-UsePerfData): runs in PID namespaces of their own share one
# pid, the JVMs' files would collide, and the JVM then warns on standard output.
LANGUAGES = (
    Language("cpp", "C++", 1000, ("*.cc", "*.C", "*.cpp", "*.cxx", "*.c++"), _words("{binary}"),
             _words("{cxx} -O2 -std=gnu++23 -static -o {binary} {files} -lrt -Wl,--whole-archive -lpthread "
                    "-Wl,--no-whole-archive")),
    Language("c", "C", 950, ("*.c",), _words("{binary}"),
             _words("{cc} -O2 -std=gnu17 -static -o {binary} {files} -lm")),
    Language("python2", "Python 2", 860, ("*.py", "*.py2"), _words("{python2} {main}"),
             _words("{python2} -m py_compile {files}"), shebang="python2", entry="__main__.py"),
    Language("python3", "Python 3", 850, ("*.py", "*.py3"), _words("{python3} {main}"),
             _words("{python3} -m py_compile {files}"), entry="__main__.py"),
    Language("java", "Java", 800, ("*.java",),
             _words("java -Dfile.encoding=UTF-8 -XX:+UseSerialGC -XX:-UsePerfData -Xss64m -Xms{memory}m "
                    "-Xmx{memory}m -cp {path} {mainclass}"),
             _words("javac -encoding UTF-8 -sourcepath {path} -d {path} {files}")),
    Language("csharp", "C#", 700, ("*.cs",), _words("mono {binary}.exe"),
             _words("mcs -out:{binary}.exe -optimize+ -r:System.Numerics {files}")),
    Language("ruby", "Ruby", 650, ("*.rb",), _words("ruby {main}"), _words("ruby -c {main}")),
    Language("haskell", "Haskell", 600, ("*.hs",), _words("{binary}"),
             _words("ghc -O2 -ferror-spans -threaded -rtsopts -tmpdir {path} -o {binary} {files}")),
    Language("rust", "Rust", 575, ("*.rs",), _words("{binary}"),
             _words("rustc -C opt-level=3 --crate-type bin --edition 2021 {main} -o {binary}")),
    Language("javascript", "JavaScript", 500, ("*.js",), _words("node {main}"), _words("node --check {main}")),
    Language("php", "PHP", 450, ("*.php",), _words("php -n -d display_errors=stderr -f {main}"),
             _words("php -n -l {main}")),
    Language("go", "Go", 400, ("*.go",), _words("{binary}"), _words("gccgo -O2 -o {binary} {files}")),
    Language("pascal", "Pascal", 350, ("*.pas",), _words("{binary}"),
             _words("fpc -O2 -XS -Xt -o{binary} {main}")),
    Language("kotlin", "Kotlin", 250, ("*.kt",),
             _words("kotlin -J-XX:+UseSerialGC -J-XX:-UsePerfData -J-Xss64m -J-Xmx{memory}m -cp {path} "
                    "{Mainclass}Kt"),
             _words("kotlinc -d {path} {files}")),
    Language("shell", "shell script", 10, ("*.sh",), _words("bash {main}"), _words("bash -n {main}")),
)

# Files beside programs that are no program: ignored without a word.
NOT_PROGRAMS = ("*.md", "*.txt", "*.yaml", "*.yml", "*.json", "*.pdf", "*.html", "*.h", "*.hpp", "*.in", "*.ans")


class BuildFailed(Exception):
    """A program that does not compile; the message holds the compiler's first error."""


class Unavailable(Exception):
    """A program in a language whose compiler or interpreter is not on this machine."""


@dataclass
class Source:
    """One program of the problem: a file or a folder."""

    path: str                 # absolute path in the problem folder
    files: list[str]          # its files, relative to path (a folder) or [basename]
    language: Language | None = None
    scripted: bool = False    # a folder with an executable build or run script
    # Applied to the bytes of each file as it is copied to be built (the constants of a problem).
    transform: Callable[[bytes], bytes] | None = None

    @property
    def main(self) -> str:
        """The file the run command names: the only source, else the entry
        point the format's languages table gives (Python: __main__.py), else
        main.*, else the first."""
        sources = self.sources()
        if self.language and self.language.entry and self.language.entry in sources:
            return self.language.entry
        mains = [f for f in sources if os.path.basename(f).lower().startswith("main.")]
        return (mains or sources)[0]

    def sources(self) -> list[str]:
        patterns = self.language.patterns if self.language else ()
        return sorted(f for f in self.files if any(fnmatch.fnmatchcase(os.path.basename(f), p) for p in patterns))


def _first_line(path: str) -> str:
    try:
        with open(path, "rb") as f:
            return f.readline(256).decode("utf-8", "replace")
    except OSError:
        return ""


def _counts_for(language: Language, path: str) -> bool:
    """A file of the language's patterns is evidence for it, unless the
    language asks for a shebang (Python 2) that the file does not have."""
    if not any(fnmatch.fnmatchcase(os.path.basename(path), p) for p in language.patterns):
        return False
    if language.shebang and path.endswith(".py"):
        first = _first_line(path)
        return first.startswith("#!") and language.shebang in first
    return True


def detect(paths: list[str]) -> Language | None:
    """The language claiming the most files (ties: the higher priority); None
    when no language claims any."""
    best, best_key = None, (0, 0)
    for language in LANGUAGES:
        count = sum(1 for p in paths if _counts_for(language, p))
        if count and (count, language.priority) > best_key:
            best, best_key = language, (count, language.priority)
    return best


def is_program_file(name: str) -> bool:
    return not name.startswith(".") and not any(fnmatch.fnmatchcase(name, p) for p in NOT_PROGRAMS)


def list_files(folder: str) -> list[str]:
    """Every regular file under folder (relative paths, sorted); symbolic links
    and special files are left out, so nothing outside the folder is read."""
    found = []
    for base, dirs, files in os.walk(folder):
        dirs[:] = sorted(d for d in dirs if not os.path.islink(os.path.join(base, d)))
        for name in files:
            path = os.path.join(base, name)
            if os.path.isfile(path) and not os.path.islink(path):
                found.append(os.path.relpath(path, folder))
    return sorted(found)


def source(path: str) -> Source | None:
    """The program at path (a file or a folder), or None when no language
    claims it and it has no build or run script."""
    if os.path.isdir(path):
        files = list_files(path)
        for script in ("build", "run"):
            full = os.path.join(path, script)
            if script in files and os.access(full, os.X_OK):
                return Source(path, files, scripted=True)
        language = detect([os.path.join(path, f) for f in files])
        return Source(path, files, language) if language else None
    language = detect([path])
    return Source(path, [os.path.basename(path)], language) if language else None


# Tools found on this machine, by placeholder name ({cxx}, {python3}, ...).
_found_tools: dict[str, str | None] = {}


def _interpreter(candidates: tuple[str, ...]) -> str | None:
    """The real executable of the first candidate on PATH (a wrapper script,
    such as a version manager's shim, is resolved so that it adds no start-up
    time to every run)."""
    for name in candidates:
        path = shutil.which(name)
        if not path:
            continue
        proc = processes.start([path, "-c", "import sys; print(sys.executable)"], group=True,
                               stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
        try:
            out, _ = proc.communicate(timeout=30)
        except subprocess.TimeoutExpired:
            processes.kill(proc)
            proc.wait()
            continue
        finally:
            processes.release(proc)
        real = out.decode("utf-8", "replace").strip()
        found = real if proc.returncode == 0 and os.path.isfile(real) else path
        _show_installation(found)
        return found
    return None


def tool_python() -> str:
    """The Python that runs this tool, for the tool's own readers run as a
    package's programs (checktestdata's): shown to every box where it is
    installed outside /usr."""
    _show_installation(sys.executable)
    return sys.executable


def show_installed(folder: str) -> None:
    """A folder of a tool of the machine (a validator language's) that every
    box shows read-only, unless /usr holds it already."""
    if not os.path.realpath(folder).startswith("/usr/"):
        runner.show_everywhere(folder)


def _show_installation(executable: str) -> None:
    """An interpreter installed outside /usr (a version manager's): its
    installation folder (the one above its bin/) is shown to every box."""
    real = os.path.realpath(executable)
    if not real.startswith("/usr/"):
        runner.show_everywhere(os.path.dirname(os.path.dirname(real)))


def tool(placeholder: str) -> str | None:
    """The command behind a placeholder of the templates, or None when missing."""
    if placeholder not in _found_tools:
        if placeholder == "cxx":
            found = shutil.which(os.environ.get("CXX", "g++"))
        elif placeholder == "cc":
            found = shutil.which(os.environ.get("CC", "gcc"))
        elif placeholder == "python3":
            found = _interpreter(("pypy3", "python3"))
        elif placeholder == "python2":
            found = _interpreter(("pypy", "python2"))
        else:
            found = shutil.which(placeholder)
        _found_tools[placeholder] = found
    return _found_tools[placeholder]


def _command_words(template: tuple[str, ...]) -> list[str]:
    """The executables a template starts: its first word (a placeholder or a name)."""
    first = template[0]
    if first.startswith("{") and first.endswith("}"):
        name = first[1:-1]
        return [] if name in ("binary", "main") else [name]
    return [first]


def missing_tool(language: Language) -> str:
    """'' when the language can be compiled and run here, else the missing command."""
    for template in (language.compile, language.run):
        if not template:
            continue
        for name in _command_words(template):
            if tool(name) is None:
                return os.environ.get(name.upper(), name) if name in ("cxx", "cc") else name
    return ""


def _expand(template: tuple[str, ...], values: dict[str, object]) -> list[str]:
    words: list[str] = []
    for word in template:
        if word == "{files}":
            files = values["files"]
            assert isinstance(files, list)   # the sources' paths
            words += files
            continue
        text = word
        for key, value in values.items():
            if key != "files":
                text = text.replace("{" + key + "}", str(value))
        for placeholder in ("cxx", "cc", "python3", "python2"):
            if "{" + placeholder + "}" in text:
                text = text.replace("{" + placeholder + "}", tool(placeholder) or placeholder)
        words.append(text)
    if words and not os.path.isabs(words[0]):
        words[0] = shutil.which(words[0]) or words[0]
    return words


@dataclass
class Built:
    """A program ready to run: the file to start and the log of its build."""

    executable: str
    log: str
    reused: bool = False      # the build of an earlier run, same sources and command
    dynamic: str = ""         # linked without -static, since the static link failed here: its first error


def _program_files(program: Source, extra: dict[str, bytes]) -> tuple[dict[str, bytes], str]:
    """The program's files (relative name -> bytes) with the extra files, and
    a digest of every name and byte; at most SOURCE_BYTES in all."""
    folder = program.path if os.path.isdir(program.path) else os.path.dirname(program.path)
    contents: dict[str, bytes] = {}
    total = 0
    for relative in program.files:
        with outside.open_regular(os.path.join(folder, relative), program.path, SOURCE_BYTES) as f:
            data = f.read(SOURCE_BYTES + 1 - total)
        total += len(data)
        if total > SOURCE_BYTES:
            raise BuildFailed(f"its files pass {SOURCE_BYTES >> 20} MiB together")
        contents[relative] = program.transform(data) if program.transform else data
    contents.update(extra)
    digest = hashlib.sha256()
    for relative, data in sorted(contents.items()):
        digest.update(relative.encode("utf-8", "surrogateescape") + b"\0" + hashlib.sha256(data).digest())
    return contents, digest.hexdigest()


def _write_files(program: Source, contents: dict[str, bytes], dest: str) -> None:
    """A fresh copy of the program's files in dest, with their modes."""
    if os.path.isdir(dest):
        shutil.rmtree(dest)
    os.makedirs(dest)
    folder = program.path if os.path.isdir(program.path) else os.path.dirname(program.path)
    for relative, data in contents.items():
        target = os.path.join(dest, relative)
        os.makedirs(os.path.dirname(target), exist_ok=True)
        with open(target, "wb") as f:
            f.write(data)
        original = os.path.join(folder, relative)
        mode = os.stat(original).st_mode & 0o777 if relative in program.files else 0o644
        os.chmod(target, mode | stat.S_IRUSR | stat.S_IWUSR)


# A compile (or a build script) is a program of the problem like any other:
# it runs through vrun, in a box that shows it the program's folder alone,
# writable. Its memory: that of the format's judges' compilers.
COMPILE_MEMORY = 4 << 30
COMPILE_OUTPUT = 256 << 20


def _run_step(command: list[str], cwd: str, log_path: str, seconds: float) -> int:
    """One compile (or build script) step through vrun, its output (standard
    output, then standard error) appended to the log; stopped at the time
    limit (wall-clock, and its CPU time within 4 times as much: compilers
    may use several threads)."""
    with open(log_path, "ab") as log:
        log.write(("$ " + " ".join(shlex.quote(w) for w in command) + "\n").encode())
    out, err = log_path + ".step.out", log_path + ".step.err"
    limits = runner.Limits(cpu=4 * seconds, wall=seconds, memory=COMPILE_MEMORY, output=COMPILE_OUTPUT)
    try:
        result = runner.run(command, None, out, err, limits, shown=[runner.Shown(cwd, kind="rw")], cwd=cwd)
    finally:
        with open(log_path, "ab") as log:
            for part in (out, err):
                try:
                    with open(part, "rb") as f:
                        shutil.copyfileobj(f, log)
                    os.remove(part)
                except FileNotFoundError:
                    pass
    if result.stopped:
        with open(log_path, "ab") as log:
            log.write(f"\nstopped: {result.describe()} (compile time limit {seconds:g} s)\n".encode())
        return -1
    if result.message:
        with open(log_path, "ab") as log:
            log.write(f"\n{result.message}\n".encode())
        return -1
    return result.exit_code


def _write_starter(path: str, command: list[str], cwd: str, stamp: str) -> None:
    """The executable file that starts the program: a shell script that enters
    cwd (when given) and replaces itself with the command, for a person to
    run; the runs start the command themselves, with no shell between
    (runner.start_directly). It names the build's stamp (the sources and the
    commands), so that its digest, part of every cache key of the program's
    runs, changes with them."""
    runner.start_directly(path, command, cwd)
    lines = ["#!/bin/sh", f"# build sha256 {stamp}"]
    if cwd:
        lines.append(f"cd {shlex.quote(cwd)} || exit 127")
    lines.append("exec " + " ".join(shlex.quote(w) for w in command) + ' "$@"')
    with open(path + ".tmp", "w", encoding="utf-8") as f:
        f.write("\n".join(lines) + "\n")
    os.chmod(path + ".tmp", 0o755)
    os.replace(path + ".tmp", path)


def build_program(program: Source, executable: str, memory_mib: int, in_own_folder: bool,
                  extra: dict[str, bytes] | None = None, compile_seconds: float = COMPILE_SECONDS) -> Built:
    """Copies the program to <executable>.src/, compiles it there and writes
    <executable>, which starts it (in its own folder when in_own_folder, as
    judges run submissions). A build of the same files with the same command
    is kept from an earlier run. Raises Unavailable or BuildFailed."""
    language = program.language
    if language and missing_tool(language):
        raise Unavailable(f"{language.name} needs '{missing_tool(language)}', which is not installed here")
    folder = executable + ".src"
    log = executable + ".build.log"
    stamp_path = executable + ".stamp"
    contents, digest = _program_files(program, extra or {})
    values: dict[str, object] = {"path": folder, "binary": os.path.join(folder, "run-binary"),
                                 "memory": memory_mib}
    if language:
        # The include files take part: their sources are compiled, their main.* is the main file.
        whole = Source(program.path, sorted(set(program.files) | set(extra or {})), language)
        main = whole.main
        values.update(files=[os.path.join(folder, f) for f in whole.sources()], main=os.path.join(folder, main),
                      mainclass=os.path.splitext(os.path.basename(main))[0])
        values["Mainclass"] = str(values["mainclass"])[:1].upper() + str(values["mainclass"])[1:]
        compile_command = _expand(language.compile, values) if language.compile else []
        run_command = _expand(language.run, values)
    else:
        compile_command = [os.path.join(folder, "build")] if "build" in program.files else []
        run_command = [os.path.join(folder, "run")]
    stamp = hashlib.sha256((digest + "\0" + "\0".join(compile_command + run_command)).encode()).hexdigest()
    cwd = folder if in_own_folder else ""
    recorded = _read(stamp_path).split("\n")
    if recorded[0] == stamp and os.path.isdir(folder) and recorded[1:2] == [_built_digest(folder)]:
        # The same files built by the same commands in an earlier run, as they were built.
        _write_starter(executable, run_command, cwd, stamp)
        return Built(executable, log, reused=True, dynamic=_read(executable + ".dynamic"))
    if os.path.exists(stamp_path):
        os.remove(stamp_path)
    _write_files(program, contents, folder)
    with open(log, "wb"):
        pass
    dynamic = ""
    if compile_command:
        code = _run_step(compile_command, folder, log, compile_seconds)
        if code != 0 and STATIC in compile_command:
            # The judges link statically; a machine without the static libraries links dynamically.
            dynamic = _first_complaint(_read(log))
            code = _run_step([w for w in compile_command if w != STATIC], folder, log, compile_seconds)
        if code != 0:
            raise BuildFailed(f"does not compile ({' '.join(compile_command)}; log in {log}):\n"
                              + cmake.first_error(_read(log)))
    if not language and not os.access(run_command[0], os.X_OK):
        raise BuildFailed(f"its build script made no executable 'run' (log in {log})")
    _write_starter(executable, run_command, cwd, stamp)
    with open(stamp_path, "w", encoding="utf-8") as f:
        f.write(stamp + "\n" + _built_digest(folder))
    with open(executable + ".dynamic", "w", encoding="utf-8") as f:
        f.write(dynamic)
    return Built(executable, log, dynamic=dynamic)


def _first_complaint(log: str) -> str:
    """The first line of a compiler's output that says what is wrong (an
    error, else any line that is not a command of the log)."""
    lines = [line.strip() for line in log.splitlines() if line.strip() and not line.startswith("$ ")]
    return next((line for line in lines if "error" in line.lower() or "cannot" in line), lines[0] if lines else "")


BUILT_BYTES = 1 << 30         # a built program's folder, digested at most this much


def _built_digest(folder: str) -> str:
    """A digest of the names, modes and bytes of every file of a built
    program's folder, links and special files by their kind: a build is
    reused only while it holds what its build left. '' past BUILT_BYTES."""
    digest = hashlib.sha256()
    total = 0
    for base, dirs, files in os.walk(folder):
        dirs.sort()
        for name in sorted(files + [d for d in dirs if os.path.islink(os.path.join(base, d))]):
            path = os.path.join(base, name)
            info = os.lstat(path)
            digest.update(os.path.relpath(path, folder).encode("utf-8", "surrogateescape") + b"\0"
                          + oct(info.st_mode).encode() + b"\0")
            if os.path.islink(path):
                digest.update(os.readlink(path).encode("utf-8", "surrogateescape"))
            elif stat.S_ISREG(info.st_mode):
                total += info.st_size
                if total > BUILT_BYTES:
                    return ""
                with open(path, "rb") as f:
                    for chunk in iter(lambda: f.read(1 << 20), b""):
                        digest.update(chunk)
            digest.update(b"\0")
    return digest.hexdigest()


def _read(path: str, limit: int = 1 << 16) -> str:
    try:
        with open(path, "rb") as f:
            return f.read(limit).decode("utf-8", "replace")
    except OSError:
        return ""
