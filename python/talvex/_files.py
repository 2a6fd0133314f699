"""Files written whole or not at all, as the library writes its pictures."""

import contextlib
import errno
import os
import stat

# What of the target's own name the new file beside it keeps: a name near the file
# system's limit (255 bytes) leaves room for what is added.
_KEPT_OF_NAME = 200


def _first_bytes(name: str, count: int) -> str:
    """The longest start of name within count bytes as the file system has it, ending at a
    whole character: the limit is in bytes, and a name cut inside a character is no name some
    file systems take."""
    encoded = os.fsencode(name)
    if len(encoded) <= count:
        return name
    while count > 0 and encoded[count] & 0xC0 == 0x80:
        count -= 1
    return os.fsdecode(encoded[:count])


def write_whole(name: str, data: bytes) -> None:
    """Writes data as the file name: into a new file beside it first, renamed over it once
    written and flushed, so that a failure (a full disk, an interrupt) leaves an earlier file
    of that name as it was and no part of the new one.

    A link is followed: the file it names is replaced and the link stays (a link to nothing is
    refused rather than replaced by a file). A target that is there and is not a regular file
    (a directory, a device, a pipe) is refused untouched. A file that is replaced keeps its
    permissions; a new one gets those open() gives it."""
    # The name as given: its ".." after a linked folder is the system's to resolve, from the
    # folder the link names, as the library's write does.
    target = os.fspath(name)
    if os.path.islink(target):
        if not os.path.exists(target):
            raise FileNotFoundError(errno.ENOENT, "a link to nothing: not replaced by a file", name)
        target = os.path.realpath(target)
    try:
        existing = os.stat(target)
    except FileNotFoundError:
        existing = None
    if existing is not None and not stat.S_ISREG(existing.st_mode):
        raise IsADirectoryError(errno.EISDIR, "not a regular file: left as it is", name) \
            if stat.S_ISDIR(existing.st_mode) else OSError(errno.EINVAL, "not a regular file: left as it is", name)
    directory, base = os.path.split(target)
    kept = _first_bytes(base, _KEPT_OF_NAME)
    for attempt in range(1000):
        partial = os.path.join(directory, "%s.%d.%d.tmp" % (kept, os.getpid(), attempt))
        try:
            file = open(partial, "xb")
        except FileExistsError:
            continue
        except OSError as error:
            # Told of the file asked for: the name beside it is the package's own.
            raise OSError(error.errno, error.strerror, name) from None
        try:
            with file:
                if existing is not None and hasattr(os, "fchmod"):
                    os.fchmod(file.fileno(), stat.S_IMODE(existing.st_mode))
                file.write(data)
                file.flush()
                os.fsync(file.fileno())
            os.replace(partial, target)
        except BaseException:
            with contextlib.suppress(OSError):
                os.unlink(partial)
            raise
        return
    raise FileExistsError(errno.EEXIST, "no free name for the new file beside it", name)
