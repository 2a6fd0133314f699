"""Files written whole or not at all, as the library writes its pictures."""

import contextlib
import os


def write_whole(name: str, data: bytes) -> None:
    """Writes data as the file name: into a new file beside it first, renamed over it once
    written and flushed, so that a failure (a full disk, an interrupt) leaves an earlier file
    of that name as it was and no part of the new one. The new file is made as open() makes
    one, with the permissions the umask allows, which the rename keeps."""
    directory, base = os.path.split(os.path.abspath(name))
    for attempt in range(1000):
        partial = os.path.join(directory, ".%s.%d.%d.partial" % (base, os.getpid(), attempt))
        try:
            file = open(partial, "xb")
        except FileExistsError:
            continue
        try:
            with file:
                file.write(data)
                file.flush()
                os.fsync(file.fileno())
            os.replace(partial, name)
        except BaseException:
            with contextlib.suppress(OSError):
                os.unlink(partial)
            raise
        return
    raise FileExistsError("cannot write %s: no free name for the new file beside it" % name)
