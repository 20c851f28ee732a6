"""Files a package names are data from outside, never trusted: only regular
files inside the problem folder are read (no absolute path, no '..' or
symbolic link leading out of it), each under a size cap, in chunks, so that an
interruption stops a copy at once; a FIFO or a device is refused before it is
read (opened without blocking, its kind checked on the open file). A zip is
unpacked under a cap on its total size and on its number of files. A full
disk is named as such wherever a copy or an extraction meets it."""

from __future__ import annotations

import errno
import hashlib
import os
import stat
import zipfile
from collections.abc import Iterator
from typing import IO, BinaryIO

from ..errors import Interrupted, NoSpace, PackageError
from ..reporting import Reporter
from . import processes

MAX_FILE_SIZE = 256 << 20      # bytes of one file a package names (a test, an answer, a zip entry)
ZIP_TOTAL_LIMIT = 4 << 30      # bytes unpacked from one zip
ZIP_FILE_LIMIT = 10000         # entries of one zip
SOURCE_FILE_LIMIT = 10000      # files of a problem folder in its sources hash
CHUNK = 1 << 20
NO_SPACE = "no space left on the device of the work folder"

_max_file_size = MAX_FILE_SIZE


def set_max_file_size(size: int) -> None:
    """The cap on one file a package names (./verify --max-file-size)."""
    global _max_file_size
    _max_file_size = size


def max_file_size() -> int:
    return _max_file_size


def _mib(size: int) -> str:
    mib = size / (1 << 20)
    return f"{mib:.0f} MiB" if mib >= 10 else f"{mib:.3g} MiB"


def kind_of(mode: int) -> str:
    """What a file that is not a regular one is: 'a FIFO', 'a folder', ..."""
    for test, name in ((stat.S_ISFIFO, "a FIFO"), (stat.S_ISCHR, "a character device"),
                       (stat.S_ISBLK, "a block device"), (stat.S_ISSOCK, "a socket"), (stat.S_ISDIR, "a folder"),
                       (stat.S_ISLNK, "a symbolic link")):
        if test(mode):
            return name
    return "not a regular file"


def no_space(error: OSError, what: str) -> NoSpace | None:
    """A NoSpace naming `what` for an ENOSPC (or EDQUOT) error, else None."""
    if error.errno in (errno.ENOSPC, errno.EDQUOT):
        return NoSpace(f"{NO_SPACE} ({what})")
    return None


def package_file(folder: str, written: str, where: str) -> str:
    """The real path of the file a package line names, `written` relative to
    the problem folder. Refused (a PackageError starting with `where`) when
    absolute or leading out of the folder, by '..' or by a symbolic link."""
    if os.path.isabs(written):
        raise PackageError(f"{where}: '{written}' is an absolute path: name files relative to the problem folder")
    root = os.path.realpath(folder)
    real = os.path.realpath(os.path.join(folder, written))
    if os.path.commonpath([real, root]) != root:
        lexical = os.path.normpath(os.path.join(root, written))
        how = "by '..'" if os.path.commonpath([lexical, root]) != root else "by a symbolic link"
        raise PackageError(f"{where}: '{written}' leads out of the problem folder ({how})")
    return real


def _over_cap(what: str, size: int | None, limit: int) -> PackageError:
    option = " (--max-file-size)" if limit == _max_file_size else ""
    found = f"is {_mib(size)}" if size is not None else "grows"
    return PackageError(f"{what} {found}, over the cap of {_mib(limit)}{option}")


def open_regular(path: str, where: str, limit: int | None = None) -> BinaryIO:
    """Opens a regular file of at most `limit` bytes (the --max-file-size cap
    by default) for reading; a FIFO, a device or a folder is refused without
    blocking, and so is a symbolic link in the last place of the path."""
    limit = _max_file_size if limit is None else limit
    place = "" if where == path else f"{where}: "     # the path said once when it is the place too
    try:
        fd = os.open(path, os.O_RDONLY | os.O_NONBLOCK | os.O_NOFOLLOW | os.O_CLOEXEC)
    except OSError as e:
        if e.errno == errno.ELOOP:
            raise PackageError(f"{place}{path} is a symbolic link") from None
        raise PackageError(f"{place}cannot read {path}: {e.strerror}") from None
    info = os.fstat(fd)
    if not stat.S_ISREG(info.st_mode):
        os.close(fd)
        raise PackageError(f"{place}{path} is {kind_of(info.st_mode)}, not a regular file")
    if info.st_size > limit:
        os.close(fd)
        raise _over_cap(f"{place}{path}", info.st_size, limit)
    return os.fdopen(fd, "rb")


def chunks(source: IO[bytes], limit: int, what: str) -> Iterator[bytes]:
    """The bytes of `source` in chunks, at most `limit` of them (a file that
    grows past the cap is refused, `what` naming it); an interruption stops
    it between chunks."""
    total = 0
    while True:
        if processes.stopping():
            raise Interrupted()
        block = source.read(CHUNK)
        if not block:
            return
        total += len(block)
        if total > limit:
            raise _over_cap(what, None, limit)
        yield block


def _write_all(target: str, blocks: Iterator[bytes]) -> int:
    """Writes the blocks to `target` (created or emptied); its size. A full
    disk raises NoSpace; the partial file is removed."""
    written = 0
    try:
        with open(target, "wb") as out:
            for block in blocks:
                out.write(block)
                written += len(block)
    except OSError as e:
        _remove(target)
        full = no_space(e, f"writing {target}")
        if full:
            raise full from None
        if e.errno == errno.EFBIG:
            raise PackageError(f"cannot write {target}: over the limit on the size of the files this process "
                               "may write (ulimit -f)") from None
        raise
    except BaseException:
        _remove(target)
        raise
    return written


def _remove(path: str) -> None:
    """Removes a partial copy; anything but a regular file (a device given as
    the target) stays."""
    try:
        if stat.S_ISREG(os.lstat(path).st_mode):
            os.remove(path)
    except OSError:
        pass


def copy(source: str, target: str, where: str) -> int:
    """Copies a regular file a package names (already checked by
    package_file) to the work folder; its size."""
    with open_regular(source, where) as f:
        return _write_all(target, chunks(f, _max_file_size, f"{where}: {source}"))


def extract_zip(zip_path: str, dest: str, *, max_total: int = ZIP_TOTAL_LIMIT, max_files: int = ZIP_FILE_LIMIT,
                max_file: int | None = None) -> None:
    """Unpacks a zip into `dest` (which must not exist yet): every entry must
    stay inside it, at most `max_files` entries, at most `max_file` bytes each
    (--max-file-size by default) and `max_total` bytes in all, counted on the
    bytes unpacked, whatever the zip declares."""
    max_file = _max_file_size if max_file is None else max_file
    root = os.path.realpath(dest)
    try:
        with open_regular(zip_path, zip_path, limit=max_total) as raw, zipfile.ZipFile(raw) as z:
            entries = z.infolist()
            if len(entries) > max_files:
                raise PackageError(f"{zip_path}: {len(entries)} entries, over the cap of {max_files}")
            for info in entries:
                target = os.path.realpath(os.path.join(dest, info.filename))
                if os.path.isabs(info.filename) or os.path.commonpath([target, root]) != root:
                    raise PackageError(f"{zip_path}: entry {info.filename} lies outside the problem")
            os.makedirs(dest)
            total = 0
            for info in entries:
                target = os.path.realpath(os.path.join(dest, info.filename))
                if info.is_dir():
                    os.makedirs(target, exist_ok=True)
                    continue
                what = f"{zip_path}: entry {info.filename}"
                if info.file_size > max_file:
                    raise _over_cap(what, info.file_size, max_file)
                os.makedirs(os.path.dirname(target), exist_ok=True)
                with z.open(info) as member:
                    total += _write_all(target, _counted(chunks(member, max_file, what), total, max_total, zip_path))
    except (OSError, zipfile.BadZipFile, EOFError) as e:
        if isinstance(e, OSError):
            full = no_space(e, f"unpacking {zip_path}")
            if full:
                raise full from None
        raise PackageError(f"cannot read {zip_path}: {e}") from None


def _counted(blocks: Iterator[bytes], before: int, limit: int, zip_path: str) -> Iterator[bytes]:
    """The blocks, refused once `before` plus their bytes pass `limit`."""
    total = before
    for block in blocks:
        total += len(block)
        if total > limit:
            raise PackageError(f"{zip_path}: unpacks to more than {_mib(limit)}, over the cap of its total size")
        yield block


def sources_hash(folder: str) -> tuple[str, list[str]]:
    """SHA-256 over the names and bytes of the regular files of a problem
    folder (folders starting with '.' skipped), and a note for each thing left
    out: anything else than a regular file (a FIFO, a device, a symbolic
    link), a file over --max-file-size, the files past SOURCE_FILE_LIMIT.
    Names are hashed as the bytes the system gives, whatever their encoding."""
    notes: list[str] = []
    digest = hashlib.sha256()
    for name, content in file_digests(folder, notes).items():
        digest.update(os.fsencode(name) + b"\0")
        digest.update(content)
    return digest.hexdigest(), notes


def file_digests(folder: str, notes: list[str]) -> dict[str, bytes]:
    """{relative path: SHA-256} of the regular files of a folder, in the
    order sources_hash hashes them; `notes` gets what is left out."""
    found: dict[str, bytes] = {}
    count = 0
    for base, dirs, files in os.walk(folder):
        kept = []
        for d in sorted(dirs):
            if d.startswith("."):
                continue
            if os.path.islink(os.path.join(base, d)):
                notes.append(f"{os.path.join(base, d)}: a symbolic link, left out of the sources hash")
            else:
                kept.append(d)
        dirs[:] = kept
        for name in sorted(files):
            path = os.path.join(base, name)
            count += 1
            if count > SOURCE_FILE_LIMIT:
                notes.append(f"{folder}: more than {SOURCE_FILE_LIMIT} files, the rest left out of the sources hash")
                return found
            content = _file_hash(path, notes)
            if content is not None:
                found[os.path.relpath(path, folder)] = content
    return found


def changed_files(folder: str, before: dict[str, bytes]) -> list[str]:
    """The files of a folder that changed, appeared or went since `before` (file_digests)."""
    after = file_digests(folder, [])
    return sorted(name for name in before.keys() | after.keys() if before.get(name) != after.get(name))


def sources_digest(folder: str, reporter: Reporter) -> str:
    """sources_hash's digest; each note is said once in a run (the folder is
    hashed again for the statement's check)."""
    digest, notes = sources_hash(folder)
    for note in notes:
        reporter.once(f"verify: note: {note}")
    return digest


def _file_hash(path: str, notes: list[str]) -> bytes | None:
    """SHA-256 of a regular file within the cap; None, with a note, for anything else."""
    try:
        info = os.lstat(path)
        if not stat.S_ISREG(info.st_mode):
            notes.append(f"{path} is {kind_of(info.st_mode)}: left out of the sources hash")
            return None
        if info.st_size > _max_file_size:
            notes.append(f"{_over_cap(path, info.st_size, _max_file_size)}: left out of the sources hash")
            return None
        with open_regular(path, path) as f:
            content = hashlib.sha256()
            for block in chunks(f, _max_file_size, path):
                content.update(block)
        return content.digest()
    except (OSError, PackageError) as e:
        notes.append(f"{e if isinstance(e, PackageError) else f'{path}: {e.strerror}'}: left out of the sources hash")
        return None
