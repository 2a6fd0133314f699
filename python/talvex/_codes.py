"""The library's result codes the package tests for, and their sentences.

Every sentence is the library's own (talvex_error_text, from
include/talvex_codes.h): the package keeps no copy that could drift from it.
"""

import re
from typing import Optional, Tuple

E_FAIL = 0x80004005 - (1 << 32)
E_POINTER = 0x80004003 - (1 << 32)
E_INVALIDARG = 0x80070057 - (1 << 32)
E_OUTOFMEMORY = 0x8007000E - (1 << 32)
BAD_SLOT = 21

# How the library starts a slot's failure (talvex_get_slot_error): "script N: "
# or "script N, line L: ", N counted from 1 as talvex-plot counts.
_SLOT_PREFIX = re.compile(r"script (\d+)(?:, line (\d+))?: ", re.ASCII)


def library_sentence(code: int) -> Optional[str]:
    """The library's sentence of a code; None for a number that is no code of its."""
    from ._library import library  # the library is loaded once, on first use

    lib = library()
    if not lib.has("talvex_error_text"):
        return None
    text: Optional[bytes] = lib.talvex_error_text(code)
    return text.decode("utf-8", "replace") if text else None


def describe(code: int) -> str:
    """The library's sentence of a code with its number ("...: the graphics
    device is lost (code -2005530520)"), or the number as an HRESULT for a
    number the library has no sentence for."""
    text = library_sentence(code)
    if text is not None:
        return "%s (code %d)" % (text, code)
    return "code 0x%08X" % (code & 0xFFFFFFFF)


def split_slot_failure(text: str) -> Tuple[Optional[int], str]:
    """A slot's failure sentence as the library words it, taken apart into
    (line, sentence): the line from 1 for a compile failure (None for a
    calculation's), and the sentence without the library's "script N"
    prefix, whose N counts from 1 where the package names slots as the user
    passed them. This is the one place that numbering is read."""
    match = _SLOT_PREFIX.match(text)
    if match is None:
        return None, text
    return (int(match.group(2)) if match.group(2) else None), text[match.end():]
