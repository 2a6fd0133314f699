"""One chart control in a window of the native window system."""

import ctypes
import math
import numbers
import os
import struct
import sys
import tempfile
import warnings
from typing import (Any, Callable, Dict, Generic, List, Literal, NamedTuple, Optional, Sequence, Set, Tuple, TypeVar,
                    Union, overload)

import numpy as np
import numpy.typing as npt

from . import _codes, _welding
from ._files import write_whole
from ._interactive import Interactive, interactive_html, slot_data
from ._arrays import Float64Array, as_values, same_shapes, vector_of
from ._library import Library, TalvexAxisMapping, TalvexBoxMapping, TalvexSlotData, TalvexSlotGeometry, TalvexStyle, library
from ._pictures import png_bytes, read_bmp
from .style import Style, from_record, to_record

#: What a slot holds: a script's surface, curve or point, a host's cloud of points, or nothing.
Kind = Literal["surface", "curve", "point", "cloud", "none"]

_CHART_ID = 1
_KINDS: Dict[int, Kind] = {0: "none", 1: "point", 2: "curve", 3: "surface", 4: "cloud"}
# The corners of one element of a kind, a row of its indices.
_CORNERS = {"surface": 3, "curve": 2}
_MAX_SIDE = 16384
_SLOTS = 3
# D3DERR_NOTAVAILABLE: from a library built without giflib, for turntables.
_NOT_AVAILABLE = -2005530518
_MAX_DRAG = 30000
# The largest single-precision number, as the library keeps angles and the z distance.
_FLOAT_MAX = float(np.finfo(np.float32).max)

#: A file name: str or an os.PathLike of str (pathlib.Path).
PathType = Union[str, "os.PathLike[str]"]
#: A (height, width, 3) uint8 RGB picture.
Picture = npt.NDArray[np.uint8]
#: (n, 3) vertices: float32 in the chart's box, float64 in a script's coordinates.
Vertices = Union[npt.NDArray[np.float32], npt.NDArray[np.float64]]
#: int32 indices: (n, 3) triangles, (n, 2) segments, or 1-D (a cloud's points; none for a point).
Indices = npt.NDArray[np.int32]


#: What the settings take: Python's numbers and bools, and numpy's.
IntegerLike = Union[int, np.integer[Any]]
NumberLike = Union[float, np.floating[Any], np.integer[Any]]
Flag = Union[bool, np.bool_]
#: Three angles in degrees: a tuple, a list or a numpy array.
AnglesLike = Union[Sequence[NumberLike], npt.NDArray[Any]]

_Value = TypeVar("_Value")
_Taken = TypeVar("_Taken")


class _Setting(Generic[_Value, _Taken]):
    """A chart's setting, read as one type and set from more: numpy's numbers and
    arrays as well as Python's. (A property's type is its getter's alone to
    mypy, which would refuse chart.zoom = np.int64(60) in a user's checked code.)"""

    def __init__(self, get: Callable[["Chart"], _Value], set: Callable[["Chart", _Taken], None]) -> None:
        self._get, self._set = get, set
        self.__doc__ = get.__doc__

    @overload
    def __get__(self, chart: None, owner: Any) -> "_Setting[_Value, _Taken]":
        ...

    @overload
    def __get__(self, chart: "Chart", owner: Any) -> _Value:
        ...

    def __get__(self, chart: Optional["Chart"], owner: Any) -> Union[_Value, "_Setting[_Value, _Taken]"]:
        return self if chart is None else self._get(chart)

    def __set__(self, chart: "Chart", value: _Taken) -> None:
        self._set(chart, value)


class TalvexError(Exception):
    """A failure of the library, with its result code."""

    def __init__(self, code: int, message: str) -> None:
        super().__init__(message)
        self.code = code


class SlotError(TalvexError, ValueError):
    """A slot outside 0 ... 2: a ValueError, and a TalvexError with the library's code 21."""

    def __init__(self, slot: int) -> None:
        super().__init__(_codes.BAD_SLOT, "slot %d is outside 0 ... %d" % (slot, _SLOTS - 1))
        self.slot = slot


class ScriptError(TalvexError):
    """A script that does not compile: .code, .slot (as passed to set_script),
    .line (from 1) and .sentence, the library's words for what it stopped at;
    the message reads "slot S, line L: sentence"."""

    def __init__(self, code: int, line: int, slot: int, sentence: Optional[str] = None) -> None:
        self.sentence = sentence or _codes.library_sentence(code) or _codes.describe(code)
        super().__init__(code, "slot %d, line %d: %s" % (slot, line, self.sentence))
        self.line = line
        self.slot = slot


class CalculationError(TalvexError):
    """Slots whose scripts could not be calculated.

    .failures maps each failing slot to (code, sentence), the library's words
    for the cause; .code is the first failing slot's code; the message names
    each slot with its sentence ("slot 0: 'k' is used but never defined").
    The other slots were calculated and are drawn.
    """

    def __init__(self, code: int, failures: Optional[Dict[int, Tuple[int, str]]] = None,
                 message: Optional[str] = None) -> None:
        self.failures: Dict[int, Tuple[int, str]] = dict(failures or {})
        if message is None:
            if self.failures:
                message = "; ".join("slot %d: %s" % (slot, sentence)
                                    for slot, (_, sentence) in sorted(self.failures.items()))
            else:
                message = "calculate: %s" % _codes.describe(code)
        super().__init__(code, message)


def _address(array: Optional[Float64Array]) -> Optional[int]:
    """Where an array's values are, for the library; None for no array."""
    return None if array is None else int(array.ctypes.data)


def _blank(script: str) -> bool:
    """Whether a script says nothing: white space, ';' and '#' comments alone (the
    library would take it as a script of no name, failing with three free variables)."""
    return all(not line.split("#", 1)[0].strip(" \t;") for line in script.replace("\r", "\n").split("\n"))


def _axis(axis: Union[IntegerLike, str]) -> int:
    """An axis named "x", "y", "z" or numbered 0, 1, 2 (numpy's ints too), as its number."""
    if isinstance(axis, str):
        number = {"x": 0, "y": 1, "z": 2}.get(axis, -1)
    elif isinstance(axis, numbers.Integral) and not isinstance(axis, (bool, np.bool_)):
        number = int(axis)
    else:
        raise TypeError('an axis is "x", "y", "z", 0, 1 or 2, not %s' % type(axis).__name__)
    if not 0 <= number <= 2:
        raise ValueError('an axis is "x", "y", "z", 0, 1 or 2, not %r' % (axis,))
    return number


_PACKAGE = os.path.dirname(os.path.abspath(__file__))


def _warn(message: str) -> None:
    """A UserWarning told at the line of the user's code that called into the package, however
    deep in it the warning arose: a filter by module, and the default of once a line, then
    apply to the user's code, not to a line of the package's."""
    level, frame = 2, sys._getframe(1)
    while frame.f_back is not None and os.path.dirname(os.path.abspath(frame.f_code.co_filename)) == _PACKAGE:
        level, frame = level + 1, frame.f_back
    warnings.warn(message, stacklevel=level)


def _check(code: int, what: str) -> None:
    if code != 0:
        raise TalvexError(code, "%s: %s" % (what, _codes.describe(code)))


# -- argument checks ------------------------------------------------------
# ctypes turns a wrong type into an ArgumentError far from the call, or
# silently truncates it; these say which argument is wrong and why.

def _integer(value: object, name: str) -> int:
    """An int (numpy's too), never a bool: True as slot 1 or zoom 1 is a slip."""
    if isinstance(value, (bool, np.bool_)) or not isinstance(value, numbers.Integral):
        raise TypeError("%s must be an int, not %s" % (name, type(value).__name__))
    return int(value)


def _in_range(value: object, name: str, low: int, high: int, how: str = "") -> int:
    number = _integer(value, name)
    if not low <= number <= high:
        raise ValueError("%s takes %s, not %d" % (name, how or "%d ... %d" % (low, high), number))
    return number


def _slot(value: object) -> int:
    slot = _integer(value, "slot")
    if not 0 <= slot < _SLOTS:
        raise SlotError(slot)
    return slot


def _colour(value: object, name: str) -> int:
    return _in_range(value, name, 0, 0xFFFFFF, "0x000000 ... 0xFFFFFF (0xRRGGBB)")


def _boolean(value: object, name: str) -> bool:
    if not isinstance(value, (bool, np.bool_)):
        raise TypeError("%s must be True or False, not %r" % (name, value))
    return bool(value)


def _real(value: object, name: str) -> float:
    """A real number (numpy's scalars and 0-d arrays too), never a bool, that is finite:
    NaN or an infinity in a setting is a slip that the library would keep or refuse
    far from the call."""
    if isinstance(value, np.ndarray) and value.ndim == 0:
        value = value[()]
    if isinstance(value, (bool, np.bool_)) or not isinstance(value, numbers.Real):
        raise TypeError("%s must be a number, not %s" % (name, type(value).__name__))
    try:
        number = float(value)
    except OverflowError:
        # An int beyond the largest double: out of range, as an infinity is.
        raise ValueError("%s must be a finite number, not an int beyond the largest double" % name) from None
    if not math.isfinite(number):
        raise ValueError("%s must be a finite number, not %r" % (name, number))
    return number


def _numbers(value: object, name: str, count: int, how: str) -> List[object]:
    """The count items of a sequence or a 1-D numpy array, to be checked one by one;
    how says what the argument takes ("three numbers (about x, y, z)")."""
    if isinstance(value, np.ndarray):
        if value.shape != (count,):
            raise TypeError("%s takes %s, not an array of shape %s" % (name, how, value.shape))
        return list(value)
    if isinstance(value, (str, bytes)) or not isinstance(value, Sequence) or len(value) != count:
        raise TypeError("%s takes %s, not %r" % (name, how, value))
    return list(value)


def _angle(value: object, name: str) -> float:
    """Degrees the library can keep: it holds an angle as single-precision radians."""
    degrees = _real(value, name)
    if abs(degrees * (math.pi / 180.0)) > _FLOAT_MAX:
        raise ValueError("%s must be within +-%.7g degrees (single-precision radians), not %r"
                         % (name, _FLOAT_MAX * 180.0 / math.pi, degrees))
    return degrees


def _path(value: object) -> str:
    if not isinstance(value, (str, os.PathLike)):
        raise TypeError("path must be a str or os.PathLike, not %s" % type(value).__name__)
    path = os.fspath(value)
    if not isinstance(path, str):
        raise TypeError("path must name a file with a str, not %s" % type(path).__name__)
    # The library takes the name as a C string: it would end at a NUL and
    # write the file the name's start names.
    if "\0" in path:
        raise ValueError("path holds a NUL character: %r" % path)
    return path


def _size(width: object, height: object) -> Tuple[int, int]:
    how = "1 ... %d pixels" % _MAX_SIDE
    return _in_range(width, "width", 1, _MAX_SIDE, how), _in_range(height, "height", 1, _MAX_SIDE, how)


class Chart:
    """A TALVEX chart of width x height pixels.

    Use it as a context manager or call close(); in Jupyter a chart shows as
    its picture. picture(), save() and the notebook's display calculate first
    when a script changed since the last calculate().
    """

    def __init__(self, width: IntegerLike = 320, height: IntegerLike = 240, style: Union[str, Style] = "chart") -> None:
        self._lib: Library = library()
        self._handle = 0
        self._window: Optional[int] = None
        self._calculated = False
        # The slots that hold a compiled script, and whether one changed
        # since the last calculation.
        self._scripts: Dict[int, str] = {}
        # The slots that hold a host's data (set_grid, set_points ...).
        self._data: Set[int] = set()
        # The zoom last set: the library's own starting factor (1.0) is no
        # setting's, and a setting read back may be one lower, so a copy of
        # the chart (interactive()) repeats what was set, not what reads back.
        self._zoom: Optional[int] = None
        self._changed = False
        width, height = _size(width, height)
        self._window = self._lib.talvex_window_create(width, height)
        handle = int(self._lib.TALVEX_ControlCreate())
        if handle == 0:
            self.close()
            raise TalvexError(0, "no free chart handle")
        self._handle = handle
        result = int(self._lib.TALVEX_ControlInit(handle, self._window, None, _CHART_ID))
        if result != 0:
            self.close()
            raise TalvexError(result, "the chart could not start: %s" % _codes.describe(result))
        try:
            self.resize(width, height)
            self.set_style(style)
        except BaseException:
            # The error's traceback holds this chart: closed now, not when the error goes.
            self.close()
            raise

    # -- life cycle -------------------------------------------------------

    def close(self) -> None:
        """Destroys the chart and its window; later calls raise TalvexError."""
        if self._handle:
            self._lib.TALVEX_ControlDestroy(self._handle)
            self._handle = 0
        if self._window:
            self._lib.talvex_window_destroy(self._window)
            self._window = None

    def __enter__(self) -> "Chart":
        return self

    def __exit__(self, *exception: object) -> None:
        self.close()

    def __del__(self) -> None:
        try:
            self.close()
        except Exception:
            pass

    def __repr__(self) -> str:
        if not getattr(self, "_handle", 0):
            return "<talvex.Chart, closed>"
        slots = sorted(self._scripts)
        if not slots:
            scripts = "no scripts"
        else:
            if not self._calculated or self._changed:
                # Every picture calculates changed scripts first (picture(),
                # save(), a notebook's display), so this is what a picture
                # shown beside this text holds.
                state = "calculated when drawn"
            else:
                failing = sorted(self.failures())
                state = "calculated" if not failing else "slot%s %s failed" % (
                    "s" if len(failing) > 1 else "", ", ".join(map(str, failing)))
            scripts = "script%s in slot%s %s (%s)" % (
                "s" if len(slots) > 1 else "", "s" if len(slots) > 1 else "",
                ", ".join(map(str, slots)), state)
        if self._data:
            data = "data in slot%s %s" % ("s" if len(self._data) > 1 else "", ", ".join(map(str, sorted(self._data))))
            scripts = data if not slots else scripts + ", " + data
        first, second, _ = self.view_angles
        if self.style.look == "chart":
            view = "chart look seen from azimuth %g deg, elevation %g" % (second, first)
        else:
            view = "view turned %g deg about x, %g about y" % (first, second)
        return "<talvex.Chart %dx%d, %s, zoom %d, %s-handed, %s>" % (
            self.width, self.height, scripts, self.zoom, "left" if self.left_handed else "right", view)

    @property
    def handle(self) -> int:
        """The control's handle for the C functions; raises on a closed chart."""
        if not self._handle:
            raise TalvexError(_codes.E_FAIL, "the chart is closed")
        return self._handle

    # -- scripts ----------------------------------------------------------

    def set_script(self, slot: IntegerLike, text: str) -> None:
        """Compiles text (LF, CR LF or CR line ends) into slot 0, 1 or 2.

        Raises ScriptError (.code, .slot, .line from 1) when it does not
        compile, which leaves the slot empty; an empty text, or one of white
        space, ';' and '#' comments alone, clears the slot.
        """
        slot = _slot(slot)
        if not isinstance(text, str):
            raise TypeError("a script is a str, not %s" % type(text).__name__)
        if "\0" in text:
            raise ValueError("a script holds no NUL character: the text would end there")
        if _blank(text):
            # Taken as it stands it would be a script of no name, failing
            # only when calculated, with three free variables.
            text = ""
        # Encoded before anything changes: text UTF-8 cannot hold (a lone
        # surrogate) raises here, and the slot keeps its script, as the
        # library's slot does.
        if self._lib.has("talvex_set_script"):
            encoded = text.encode("utf-8")
        else:
            encoded = text.replace("\r\n", "\n").replace("\n", "\r\n").encode("utf-8")
        handle = self.handle
        self._changed = True
        self._scripts.pop(slot, None)
        if self._lib.has("talvex_set_script"):
            code = int(self._lib.talvex_set_script(handle, slot, encoded))
        else:
            # The library lower-cases the text in place: a buffer of its own.
            code = int(self._lib.TALVEX_ControlSetScript(handle, slot, ctypes.create_string_buffer(encoded)))
        self._data.discard(slot)
        if code < 0:  # not a compile code: the call itself failed
            _check(code, "set slot %d's script" % slot)
        if code != 0:
            line: Optional[int] = None
            sentence: Optional[str] = None
            if self._lib.has("talvex_get_slot_error"):
                _, line, sentence = self._slot_failure(slot)
            if line is None:
                line = int(self._lib.TALVEX_ControlScriptGetErrorLine(handle, slot)) + 1
            raise ScriptError(code, line, slot, sentence or None)
        if text:
            self._scripts[slot] = text

    def del_script(self, slot: IntegerLike) -> None:
        """Empties slot 0, 1 or 2 (of its script or its data)."""
        slot = _slot(slot)
        _check(self._lib.TALVEX_ControlDelScript(self.handle, slot), "empty slot %d" % slot)
        self._changed = True
        self._scripts.pop(slot, None)
        self._data.discard(slot)

    # -- data ---------------------------------------------------------------

    def set_grid(self, slot: IntegerLike, z: object, x: Optional[object] = None, y: Optional[object] = None) -> None:
        """Heights z (rows, columns) over a grid into slot 0, 1 or 2, in place of its script.

        z[row, column] is the height at x[column], y[row] (x and y default
        to 0, 1, 2 ...), as matplotlib's Z[y, x]. Any array-like of real
        numbers; NaN, infinities and a masked array's masked values make
        holes. The chart draws it at once, without calculate().
        """
        heights = as_values(z, "z", 2)
        rows, columns = heights.shape
        xs = vector_of(x, "x", columns)
        ys = vector_of(y, "y", rows)
        self._set_data(slot, lambda why: int(self._lib.talvex_set_grid(
            self.handle, slot, columns, rows, heights.ctypes.data, _address(xs), _address(ys), why, len(why))))

    def set_surface(self, slot: IntegerLike, x: object, y: object, z: object) -> None:
        """Any surface as three arrays of one (rows, columns) shape into slot 0, 1 or 2."""
        arrays = [(name, as_values(value, name, 2)) for name, value in (("x", x), ("y", y), ("z", z))]
        same_shapes(arrays)
        xs, ys, zs = (array for _, array in arrays)
        rows, columns = zs.shape
        self._set_data(slot, lambda why: int(self._lib.talvex_set_surface(
            self.handle, slot, columns, rows, xs.ctypes.data, ys.ctypes.data, zs.ctypes.data, why, len(why))))

    def set_curve(self, slot: IntegerLike, x: object, y: object, z: object) -> None:
        """A curve through the points (x[i], y[i], z[i]), joined in order, into slot 0, 1 or 2."""
        self._set_point_data(slot, x, y, z, "talvex_set_curve")

    def set_points(self, slot: IntegerLike, x: object, y: object, z: object) -> None:
        """A cloud of the points (x[i], y[i], z[i]) into slot 0, 1 or 2."""
        self._set_point_data(slot, x, y, z, "talvex_set_points")

    def _set_point_data(self, slot: IntegerLike, x: object, y: object, z: object, function: str) -> None:
        arrays = [(name, as_values(value, name, 1)) for name, value in (("x", x), ("y", y), ("z", z))]
        same_shapes(arrays)
        xs, ys, zs = (array for _, array in arrays)
        call = getattr(self._lib, function)
        self._set_data(slot, lambda why: int(call(
            self.handle, slot, len(zs), xs.ctypes.data, ys.ctypes.data, zs.ctypes.data, why, len(why))))

    def _set_data(self, slot: IntegerLike, call: Callable[[ctypes.Array[ctypes.c_char]], int]) -> None:
        # call holds the arrays it passes alive through the call; the library copies them.
        slot = _slot(slot)
        why = ctypes.create_string_buffer(256)
        code = int(call(why))
        if code == _codes.E_INVALIDARG:
            raise ValueError(why.value.decode("utf-8", "replace"))
        _check(code, "set slot %d's data" % slot)
        self._scripts.pop(slot, None)
        self._data.add(slot)

    def set_range(self, axis: Union[IntegerLike, str], low: Optional[NumberLike] = None,
                  high: Optional[NumberLike] = None) -> None:
        """The range axis "x", "y" or "z" (or 0, 1, 2) maps onto the box, in place of the data's own.

        Data beyond it is held at the box's faces; the chart style's box spans it. Without low and
        high the axis takes the data's own range again. ValueError, changing nothing, for a range
        whose ends are not finite or not in order.
        """
        number = _axis(axis)
        if (low is None) != (high is None):
            raise ValueError("a range needs both ends, or neither for the data's own")
        ends = (math.nan, math.nan)
        if low is not None and high is not None:
            ends = (_real(low, "low"), _real(high, "high"))
            if not ends[0] < ends[1]:
                raise ValueError("low must be below high, not %r and %r" % ends)
        why = ctypes.create_string_buffer(256)
        code = int(self._lib.talvex_set_axis_range(self.handle, number, ends[0], ends[1], why, len(why)))
        if code == _codes.E_INVALIDARG:
            raise ValueError(why.value.decode("utf-8", "replace"))
        _check(code, "set a range")

    def get_range(self, axis: Union[IntegerLike, str]) -> Optional[Tuple[float, float]]:
        """The range set on an axis, or None when it takes the data's own."""
        low, high = ctypes.c_double(), ctypes.c_double()
        _check(self._lib.talvex_get_axis_range(self.handle, _axis(axis), ctypes.byref(low), ctypes.byref(high)),
               "get a range")
        return None if math.isnan(low.value) else (low.value, high.value)

    def _get_shared_box(self) -> bool:
        """Whether every data slot shares one box, the union of their ranges, so that they compare."""
        shared = ctypes.c_int32()
        _check(self._lib.talvex_get_shared_box(self.handle, ctypes.byref(shared)), "shared_box")
        return bool(shared.value)

    def _set_shared_box(self, value: Flag) -> None:
        _check(self._lib.talvex_set_shared_box(self.handle, int(_boolean(value, "shared_box"))), "shared_box")

    shared_box = _Setting(_get_shared_box, _set_shared_box)

    def script(self, slot: IntegerLike) -> Optional[str]:
        """The text slot 0, 1 or 2 holds, as given to set_script; None when empty."""
        return self._scripts.get(_slot(slot))

    def calculate(self) -> None:
        """Samples the scripts into geometry.

        Raises CalculationError when any slot's script could not be
        calculated (the others are, and are drawn), or when there is none.
        A grid coarser than a script asked for (a slot holds at most 10,000
        cells) is told as a UserWarning naming the slot and both grids.
        """
        code = int(self._lib.TALVEX_ControlCalculate(self.handle))
        self._calculated = True
        self._changed = False
        self._warn_of_notes()
        failures = self.failures()
        if failures:
            raise CalculationError(failures[min(failures)][0], failures)
        if code != 0:
            raise CalculationError(code)

    def _warn_of_notes(self) -> None:
        # A grid coarser than the script asked for is never drawn silently.
        if not self._lib.has("talvex_get_slot_note"):
            return
        text = ctypes.create_string_buffer(512)
        for slot in sorted(self._scripts):
            if int(self._lib.talvex_get_slot_note(self.handle, slot, text, len(text))) == 0 and text.value:
                _warn("slot %d: %s" % (slot, text.value.decode("utf-8", "replace")))

    def _slot_failure(self, slot: int) -> Tuple[int, Optional[int], str]:
        """What the slot's last compile or calculation failed on, in the library's words:
        (code, line from 1 for a compile or None, sentence); code 0 and "" for nothing."""
        text = ctypes.create_string_buffer(512)
        code = ctypes.c_int32()
        _check(self._lib.talvex_get_slot_error(self.handle, slot, ctypes.byref(code), text, len(text)),
               "read slot %d's failure" % slot)
        line, sentence = _codes.split_slot_failure(text.value.decode("utf-8", "replace"))
        return code.value, line, sentence

    def failures(self) -> Dict[int, Tuple[int, str]]:
        """What the last calculation failed on, by slot: {slot: (code, sentence)}, the
        sentence the library's ("'k' is used but never defined")."""
        failures: Dict[int, Tuple[int, str]] = {}
        self.handle  # a closed chart raises, though it held nothing to ask about
        # A slot emptied by a failed compile keeps that failure (set_script
        # raised it); only the slots that hold something were calculated.
        for slot in sorted(set(self._scripts) | self._data):
            code, _, sentence = self._slot_failure(slot)
            if code != 0:
                failures[slot] = (code, sentence or _codes.describe(code))
        return failures

    def _calculate_if_changed(self) -> None:
        # A picture after set_script shows the new script, not the axes
        # alone; with every slot empty there is nothing to calculate. A slot
        # that fails is told as a warning: the picture shows the rest.
        if not (self._changed and self._scripts):
            return
        try:
            self.calculate()
        except CalculationError as error:
            _warn(str(error))

    # -- view and settings ------------------------------------------------

    @property
    def width(self) -> int:
        return int(self._lib.TALVEX_ControlGetWidth(self.handle))

    @property
    def height(self) -> int:
        return int(self._lib.TALVEX_ControlGetHeight(self.handle))

    def _get_zoom(self) -> int:
        """0 ... 100 for the zoom factors 0.4 ... 2.0 (37 is 1.0).

        The library keeps the factor and reads it back truncated: some values
        come back one lower (62 reads 61).
        """
        return int(self._lib.TALVEX_ControlGetScale(self.handle))

    def _set_zoom(self, value: IntegerLike) -> None:
        zoom = _in_range(value, "zoom", 0, 100)
        self._lib.TALVEX_ControlSetScale(self.handle, zoom)
        self._zoom = zoom

    zoom = _Setting(_get_zoom, _set_zoom)

    def _get_background(self) -> int:
        """The background colour, 0xRRGGBB."""
        return int(self._lib.TALVEX_ControlGetBackgroundColor(self.handle))

    def _set_background(self, color: IntegerLike) -> None:
        self._lib.TALVEX_ControlSetBackgroundColor(self.handle, _colour(color, "background"))

    background = _Setting(_get_background, _set_background)

    def _get_point_color(self) -> int:
        """The colour of the grid points and the axes, 0xRRGGBB."""
        return int(self._lib.TALVEX_ControlGetPointColor(self.handle))

    def _set_point_color(self, color: IntegerLike) -> None:
        self._lib.TALVEX_ControlSetPointColor(self.handle, _colour(color, "point_color"))

    point_color = _Setting(_get_point_color, _set_point_color)

    def _get_solid(self) -> bool:
        """Surfaces as chessboards (True) or as triangle edges (False)."""
        return bool(self._lib.TALVEX_ControlIsSolid(self.handle))

    def _set_solid(self, value: Flag) -> None:
        self._lib.TALVEX_ControlSetSolid(self.handle, int(_boolean(value, "solid")))

    solid = _Setting(_get_solid, _set_solid)

    def _get_points(self) -> bool:
        """Whether the point grid is drawn."""
        return bool(self._lib.TALVEX_ControlIsPointVisible(self.handle))

    def _set_points(self, value: Flag) -> None:
        self._lib.TALVEX_ControlSetPointVisible(self.handle, int(_boolean(value, "points")))

    points = _Setting(_get_points, _set_points)

    def _get_axes(self) -> bool:
        """Whether the axes are drawn."""
        return bool(self._lib.TALVEX_ControlIsAxisVisible(self.handle))

    def _set_axes(self, value: Flag) -> None:
        self._lib.TALVEX_ControlSetAxisVisible(self.handle, int(_boolean(value, "axes")))

    axes = _Setting(_get_axes, _set_axes)

    def _get_left_handed(self) -> bool:
        """Left-handed axes (z grows away from the viewer)."""
        left = ctypes.c_int32()
        _check(self._lib.talvex_get_left_handed(self.handle, ctypes.byref(left)), "read the handedness")
        return bool(left.value)

    def _set_left_handed(self, value: Flag) -> None:
        left = _boolean(value, "left_handed")
        handle = self.handle  # a closed chart raises before anything changes
        if left:
            self._lib.TALVEX_ControlSetLeftHand(handle)
        else:
            self._lib.TALVEX_ControlSetRightHand(handle)
        # The chart rebuilds its buffers empty for the new direction of z;
        # a chart whose scripts were calculated, or that holds data (drawn
        # without a calculation), is calculated again to fill them. The
        # handedness is set by now: a slot that fails again is told as a
        # picture tells it, not raised as though the setting were refused.
        if (self._calculated and self._scripts) or self._data:
            try:
                self.calculate()
            except CalculationError as error:
                warnings.warn(str(error), stacklevel=3)

    left_handed = _Setting(_get_left_handed, _set_left_handed)

    def _get_z_distance(self) -> float:
        """A stored value (single precision) with no effect on drawing."""
        return float(self._lib.TALVEX_ControlGetZDistance(self.handle))

    def _set_z_distance(self, value: NumberLike) -> None:
        distance = _real(value, "z_distance")
        # It travels as single precision: beyond it the library would keep an infinity.
        if abs(distance) > _FLOAT_MAX:
            raise ValueError("z_distance must be a number of single precision (within +-%.7g), not %r"
                             % (_FLOAT_MAX, distance))
        self._lib.TALVEX_ControlSetZDistance(self.handle, distance)

    z_distance = _Setting(_get_z_distance, _set_z_distance)

    def default_view(self) -> None:
        """Looking straight at the x-y plane."""
        self._lib.TALVEX_ControlSetDefaultView(self.handle)

    def isometric_view(self) -> None:
        """Turned 20 degrees about x and -30 degrees about y."""
        self._lib.TALVEX_ControlSetIsometricView(self.handle)

    def turn(self, dx: IntegerLike, dy: IntegerLike) -> None:
        """Turns the view as a left-button drag of dx, dy pixels on the chart."""
        how = "-%d ... %d pixels" % (_MAX_DRAG, _MAX_DRAG)
        dx = _in_range(dx, "dx", -_MAX_DRAG, _MAX_DRAG, how)
        dy = _in_range(dy, "dy", -_MAX_DRAG, _MAX_DRAG, how)
        _check(self._lib.talvex_turn_view(self.handle, dx, dy), "turn the view")

    @property
    def style(self) -> Style:
        """The look, a talvex.Style; setting it is set_style()."""
        record = TalvexStyle()
        record.size = ctypes.sizeof(TalvexStyle)
        _check(self._lib.talvex_get_style(self.handle, ctypes.byref(record)), "read the style")
        return from_record(record)

    @style.setter
    def style(self, value: Style) -> None:
        self.set_style(value)

    def set_style(self, value: Union[str, Style]) -> None:
        """Takes a talvex.Style, or "chart" or "classic" for that look's defaults
        (4 samples per pixel in the chart look where the picture allows, 1 in the classic look).

        A value the library refuses raises ValueError with its reason, and the chart keeps its style.
        """
        named = isinstance(value, str)
        if isinstance(value, str):
            if value not in ("chart", "classic"):
                raise ValueError("a style is 'chart', 'classic' or a talvex.Style, not %r" % (value,))
            value = Style(look=value, samples=4 if value == "chart" else 1)
        record = to_record(value)
        why = ctypes.create_string_buffer(256)
        code = int(self._lib.talvex_set_style(self.handle, ctypes.byref(record), why, len(why)))
        if code != 0 and named and value.samples == 4:
            # A picture too large for 4 samples per pixel: the look's
            # defaults with one.
            record.samples = 1
            code = int(self._lib.talvex_set_style(self.handle, ctypes.byref(record), why, len(why)))
        reason = why.value.decode("utf-8", "replace")
        if code == _codes.E_INVALIDARG:
            raise ValueError(reason)
        if code != 0 and reason:
            raise TalvexError(code, "set the style: %s" % reason)
        _check(code, "set the style")

    def _get_view_angles(self) -> Tuple[float, float, float]:
        """The view's angles in degrees.

        In the classic look: turned about x, y and z (z is kept, not drawn). In the chart look:
        the eye's elevation (-90 .. 90), its azimuth about z and the kept roll.
        """
        x, y, z = ctypes.c_double(), ctypes.c_double(), ctypes.c_double()
        _check(self._lib.talvex_get_view_angles(self.handle, ctypes.byref(x), ctypes.byref(y), ctypes.byref(z)),
               "read the view angles")
        return x.value, y.value, z.value

    def _set_view_angles(self, angles: AnglesLike) -> None:
        # Any three numbers: a tuple, a list, a numpy array or numpy's scalars.
        items = _numbers(angles, "view_angles", 3, "three numbers (about x, y, z)")
        about_x, about_y, about_z = (_angle(item, "view_angles[%d]" % axis) for axis, item in enumerate(items))
        _check(self._lib.talvex_set_view_angles(self.handle, about_x, about_y, about_z), "set the view angles")

    view_angles = _Setting(_get_view_angles, _set_view_angles)

    def resize(self, width: IntegerLike, height: IntegerLike) -> None:
        """Resizes the picture (and recalculates); a size the device refuses changes nothing."""
        width, height = _size(width, height)
        code = int(self._lib.TALVEX_ControlSize(self.handle, width, height))
        if code != 0:
            # The device's refusal alone would not say that the samples are
            # what makes the size too large.
            what = "resize to %d x %d" % (width, height)
            if self._lib.has("talvex_get_style") and self.style.samples == 4:
                what += " at 4 samples per pixel"
            _check(code, what)
        # The window follows only a size the chart took.
        self._lib.TALVEX_ControlMove(self.handle, 0, 0, width, height, 0)

    # -- pictures ---------------------------------------------------------

    def picture(self) -> Picture:
        """The chart's picture: a (height, width, 3) uint8 RGB array.

        Calculates first when a script changed since the last calculate() (a
        slot that fails is told as a warning; the picture shows the rest)."""
        self._calculate_if_changed()
        width, height = self.width, self.height
        if self._lib.has("talvex_render_picture"):
            pixels = np.zeros((height, width), dtype=np.uint32)
            code = int(self._lib.talvex_render_picture(self.handle, pixels.ctypes.data, width, height))
            _check(code, "render")
            rgb = np.empty((height, width, 3), dtype=np.uint8)
            rgb[:, :, 0] = (pixels >> 16) & 0xFF
            rgb[:, :, 1] = (pixels >> 8) & 0xFF
            rgb[:, :, 2] = pixels & 0xFF
            return rgb
        # A library without the native interface: through its BMP snapshot.
        with tempfile.TemporaryDirectory() as directory:
            path = os.path.join(directory, "picture.bmp")
            self._save_bmp(path)
            return read_bmp(path)

    def _save_bmp(self, path: str) -> None:
        _check(self._lib.TALVEX_SaveBMP(self.handle, os.fsencode(path)), "save %s" % path)

    def png(self) -> bytes:
        """The picture as the bytes of a PNG file (calculating first, as picture())."""
        return png_bytes(self.picture())

    def save(self, path: PathType) -> None:
        """Writes the picture as PNG or BMP, by the file name's extension
        (calculating first, as picture()), whole or not at all."""
        name = _path(path)
        extension = os.path.splitext(name)[1].lower()
        if extension == ".png":
            write_whole(name, self.png())
        elif extension == ".bmp":
            self._calculate_if_changed()
            self._save_bmp(name)
        else:
            raise ValueError("save writes .png or .bmp files, not %r" % name)

    def save_turntable(self, path: PathType, frames: IntegerLike = 36) -> None:
        """Writes one full turn about the height axis as an animated GIF that
        loops forever (calculating first, as picture()): frames pictures
        (1 ... 720), the first at the current view, 6 hundredths of a second
        apart, under one palette chosen from them all and dithered. The view
        is left as it was; the file is written whole or not at all."""
        name = _path(path)
        if not name.lower().endswith(".gif"):
            raise ValueError("save_turntable writes a .gif file, not %r" % name)
        count = _in_range(frames, "frames", 1, 720)
        if not self._lib.has("talvex_save_turntable"):
            raise RuntimeError("this libtalvex has no turntables: build the library of this package")
        self._calculate_if_changed()
        code = int(self._lib.talvex_save_turntable(self.handle, os.fsencode(name), count))
        if code == _NOT_AVAILABLE:
            raise RuntimeError("save_turntable %s: %s: this libtalvex was built without giflib (libgif-dev)"
                               % (name, _codes.describe(code)))
        _check(code, "save_turntable %s" % name)

    def _repr_png_(self) -> bytes:
        return self.png()

    # -- geometry ---------------------------------------------------------

    @overload
    def geometry(self, slot: IntegerLike, coordinates: Literal["box"] = ...) -> Tuple[Kind, npt.NDArray[np.float32], Indices]:
        ...

    @overload
    def geometry(self, slot: IntegerLike, coordinates: Literal["script"]) -> Tuple[Kind, npt.NDArray[np.float64], Indices]:
        ...

    @overload
    def geometry(self, slot: IntegerLike, coordinates: str) -> Tuple[Kind, Vertices, Indices]:
        ...

    def geometry(self, slot: IntegerLike, coordinates: str = "box") -> Tuple[Kind, Vertices, Indices]:
        """The geometry of a slot: (kind, vertices, indices).

        Scripts set since the last calculation are calculated first, as for picture().
        kind is "surface", "curve", "point", "cloud" (a host's points) or "none"; indices
        int32: (n, 3) for a surface's triangles, (n, 2) for a curve's segments, 1-D for a
        cloud's points (and empty for a point or nothing). vertices has shape
        (n, 3): with coordinates="box" (the default) float32 in the chart's
        box, -100 ... 100 on each axis, z negated on a right-handed chart;
        with coordinates="script" float64 x, y, z as the script computed them
        (clamped to the box's faces) or a data slot's values as given, and then each triangle winds
        counter-clockwise about the parameters' cross product d/du x d/dv.
        Both are copies.
        """
        slot = _slot(slot)
        if coordinates not in ("box", "script"):
            raise ValueError('coordinates is "box" or "script", not %r' % (coordinates,))
        self._calculate_if_changed()
        if not self._lib.has("talvex_get_slot_geometry"):
            raise TalvexError(_codes.E_FAIL, "this libtalvex.so has no talvex_get_slot_geometry")
        out = TalvexSlotGeometry()
        _check(self._lib.talvex_get_slot_geometry(self.handle, slot, ctypes.byref(out)), "geometry")
        vertices: Vertices = np.zeros((0, 3), dtype=np.float32)
        indices: npt.NDArray[np.int32] = np.zeros(0, dtype=np.int32)
        if out.vertexCount > 0 and out.vertices:
            raw = np.ctypeslib.as_array(ctypes.cast(out.vertices, ctypes.POINTER(ctypes.c_float)),
                                        shape=(out.vertexCount, 8))
            vertices = raw[:, :3].astype(np.float32)
        if out.indexCount > 0 and self._lib.has("talvex_get_slot_indices"):
            # As 32-bit numbers: a large data set's vertices go beyond 16 bits.
            wide = ctypes.POINTER(ctypes.c_uint32)()
            count = ctypes.c_int32(0)
            _check(self._lib.talvex_get_slot_indices(self.handle, slot, ctypes.byref(wide), ctypes.byref(count)),
                   "geometry")
            if count.value > 0 and wide:
                indices = np.ctypeslib.as_array(wide, shape=(count.value,)).astype(np.int32)
        elif out.indexCount > 0 and out.indices:
            indices = np.ctypeslib.as_array(out.indices, shape=(out.indexCount,)).astype(np.int32)
        kind = _KINDS.get(out.kind, "none")
        if coordinates == "script":
            # A scale on each axis: geometry made from data has one per axis, and
            # a slot keeps it when a script that replaced the data failed.
            mapping: Union[TalvexAxisMapping, TalvexBoxMapping]
            if self._lib.has("talvex_get_slot_axis_mapping"):
                mapping = TalvexAxisMapping()
                _check(self._lib.talvex_get_slot_axis_mapping(self.handle, slot, ctypes.byref(mapping)), "geometry")
                scale: Union[float, npt.NDArray[np.float64]] = np.array(list(mapping.scale))
            else:
                mapping = TalvexBoxMapping()
                _check(self._lib.talvex_get_slot_mapping(self.handle, slot, ctypes.byref(mapping)), "geometry")
                scale = mapping.scale
            script = vertices.astype(np.float64)
            if mapping.zNegated:
                script[:, 2] = -script[:, 2]
            # Divided first: a scale near the largest doubles times 100 overflows.
            vertices = script / 100 * scale + np.array(list(mapping.centre))
            exact = self._data_values(slot)
            if exact is not None:
                vertices = exact
            if kind == "surface" and mapping.trianglesReversed:
                indices = indices.reshape(-1, 3)[:, [0, 2, 1]].reshape(-1).copy()
        if kind in _CORNERS:
            indices = indices.reshape(-1, _CORNERS[kind])
        return kind, vertices, indices

    def interactive(self) -> Interactive:
        """The chart as a live canvas for a notebook's output (or a page: .save(path)).

        The scripts, data, style and view go along into the HTML with the
        library built for the browser, which computes and draws the chart
        there: a drag turns it, the wheel zooms, a double click resets, with
        no kernel behind it, so it still turns in an HTML export of the
        notebook. Its pictures are this chart's to the bit.
        """
        data: Dict[int, Dict[str, Any]] = {}
        for slot in sorted(self._data):
            out = TalvexSlotData()
            _check(self._lib.talvex_get_slot_data(self.handle, slot, ctypes.byref(out)), "read slot %d's data" % slot)
            if out.shape == 0:
                continue
            count = out.columns * out.rows

            def values(pointer: Any, length: int) -> Optional[List[float]]:
                return np.ctypeslib.as_array(pointer, shape=(length,)).tolist() if pointer else None

            along = out.columns if out.shape == 1 else count
            down = out.rows if out.shape == 1 else count
            data[slot] = slot_data(out.shape, out.columns, out.rows, values(out.x, along), values(out.y, down),
                                   values(out.z, count) or [])
        return Interactive(interactive_html(self, data))

    def _data_values(self, slot: int) -> Optional[npt.NDArray[np.float64]]:
        """A data slot's own values as (n, 3) float64, as the host gave them; None for a script's slot."""
        if slot not in self._data or not self._lib.has("talvex_get_slot_data"):
            return None
        out = TalvexSlotData()
        _check(self._lib.talvex_get_slot_data(self.handle, slot, ctypes.byref(out)), "read slot %d's data" % slot)
        if out.shape == 0:
            return None
        count = out.columns * out.rows
        z = np.ctypeslib.as_array(out.z, shape=(count,))
        if out.shape == 1:  # a grid: x along each row, y down the rows
            x = (np.ctypeslib.as_array(out.x, shape=(out.columns,)) if out.x
                 else np.arange(out.columns, dtype=np.float64))
            y = (np.ctypeslib.as_array(out.y, shape=(out.rows,)) if out.y
                 else np.arange(out.rows, dtype=np.float64))
            grid: npt.NDArray[np.float64] = np.stack([np.tile(x, out.rows), np.repeat(y, out.columns), z], axis=1)
            return grid.astype(np.float64)
        points: npt.NDArray[np.float64] = np.stack(
            [np.ctypeslib.as_array(out.x, shape=(count,)), np.ctypeslib.as_array(out.y, shape=(count,)), z], axis=1)
        return points.astype(np.float64)

    def save_mesh(self, path: PathType) -> None:
        """Writes every calculated slot in the scripts' own coordinates, by the file name's extension.

        .obj: a Wavefront OBJ file, one object a slot (surfaces, curves and points), as
        talvex-plot's --mesh writes it. .stl: a binary STL file of the surfaces' triangles, each
        with its facet normal; an STL holds nothing else, so a chart with a curve or points is
        refused (ValueError naming those slots; an .obj holds them), as is one without a surface.
        A surface's or a curve's vertices within 1e-9 of the geometry's extent on each axis are
        welded into one (written once, as the first of them), so that a closed surface comes out
        closed; the triangles and segments that welding leaves without length are left out.
        Calculates first, as picture(); nothing is written when the file is refused, and the
        file is written whole or not at all.
        """
        name = _path(path)
        extension = os.path.splitext(name)[1].lower()
        if extension not in (".obj", ".stl"):
            raise ValueError("save_mesh writes .obj or .stl files, not %r" % name)
        self.handle  # a closed chart holds no geometry: it writes no file, not an empty one
        self._calculate_if_changed()
        meshes = self._welded_meshes()
        content = _stl_bytes(meshes) if extension == ".stl" else _obj_text(meshes).encode("utf-8")
        write_whole(name, content)

    def _welded_meshes(self) -> List["_Mesh"]:
        """Each slot that holds geometry, in the scripts' own coordinates, welded."""
        # Only the slots the chart holds: an emptied slot keeps the geometry it
        # had, but it is no longer drawn.
        held = sorted(set(self._scripts) | self._data)
        slots = [(slot,) + geometry for slot, geometry in
                 ((slot, self.geometry(slot, coordinates="script")) for slot in held) if geometry[0] != "none"]
        everything = np.concatenate([vertices for _, _, vertices, _ in slots]) if slots else np.zeros((0, 3))
        within = _welding.tolerance(everything.astype(np.float64))
        meshes = []
        for slot, kind, vertices, indices in slots:
            # A data slot's values are written to the digit, its holes left out.
            data = slot in self._data
            count = len(vertices)
            kept = np.isfinite(vertices).all(axis=1) if data else np.ones(count, dtype=bool)
            welded = (_welding.weld(vertices.astype(np.float64), within) if kind in _CORNERS
                      else np.arange(count))
            written = kept & (welded == np.arange(count))
            number = (np.cumsum(written) - 1)[welded]
            if kind == "point":
                elements = np.zeros((1, 1), dtype=np.int64)
            elif kind == "cloud":
                elements = number[indices].reshape(-1, 1)
            else:
                groups = number[indices]
                # Not one welded away to a point or a line.
                distinct = groups[:, 0] != groups[:, 1]
                if kind == "surface":
                    distinct &= (groups[:, 1] != groups[:, 2]) & (groups[:, 0] != groups[:, 2])
                elements = groups[distinct]
            meshes.append(_Mesh(slot, kind, vertices[written].astype(np.float64), elements, data))
        return meshes


class _Mesh(NamedTuple):
    """One slot's welded geometry: the vertices written and its elements (triangles,
    segments or points, a row each) as indices into them, from 0."""

    slot: int
    kind: Kind
    vertices: npt.NDArray[np.float64]
    elements: npt.NDArray[np.int64]
    data: bool


def _obj_text(meshes: List[_Mesh]) -> str:
    lines = ["# TALVEX chart geometry in the scripts' own coordinates",
             "# vertices that lie within 1e-9 of the geometry's extent on each axis welded into one"]
    base = 1
    for mesh in meshes:
        lines.append("o slot%d" % mesh.slot)
        # repr is the shortest text that reads back as the same double: a
        # host's data comes back as it was given.
        for vertex in mesh.vertices:
            lines.append("v " + " ".join(repr(float(c)) if mesh.data else "%.9g" % c for c in vertex))
        element = {"surface": "f", "curve": "l"}.get(mesh.kind, "p")
        for group in mesh.elements + base:
            lines.append(element + "".join(" %d" % i for i in group))
        base += len(mesh.vertices)
    return "\n".join(lines) + "\n"


# What an STL cannot hold, as a refusal names it.
_NOT_TRIANGLES = {"curve": "a curve", "point": "a point", "cloud": "a cloud"}
# One binary STL record: the facet normal, three corners, an attribute count of 0.
_STL_RECORD = np.dtype([("normal", "<f4", (3,)), ("corners", "<f4", (3, 3)), ("attribute", "<u2")])


def _stl_bytes(meshes: List[_Mesh]) -> bytes:
    """A binary STL file of the meshes' triangles (all of them surfaces)."""
    others = ["slot %d is %s" % (mesh.slot, _NOT_TRIANGLES[mesh.kind]) for mesh in meshes if mesh.kind != "surface"]
    if others:
        raise ValueError("an STL holds triangles only (%s): an .obj holds those" % ", ".join(others))
    if not meshes:
        raise ValueError("an STL holds triangles only, and the chart has no surface")
    # The corners as the file holds them, single precision, so that each
    # normal agrees with its stored triangle; welded corners are the same
    # floats in every triangle that shares them. A triangle whose corners
    # single precision makes one would have no side to face.
    corners = np.concatenate([mesh.vertices.astype(np.float32)[mesh.elements] for mesh in meshes])
    same = [(corners[:, a] == corners[:, b]).all(axis=1) for a, b in ((0, 1), (1, 2), (0, 2))]
    corners = corners[~(same[0] | same[1] | same[2])]
    if len(corners) == 0:
        raise ValueError("an STL holds triangles only, and the chart's surfaces have none")
    wide = corners.astype(np.float64)
    normals = np.cross(wide[:, 1] - wide[:, 0], wide[:, 2] - wide[:, 0])
    lengths = np.linalg.norm(normals, axis=1, keepdims=True)
    records = np.zeros(len(corners), dtype=_STL_RECORD)
    records["normal"] = np.divide(normals, lengths, out=np.zeros_like(normals), where=lengths > 0)
    records["corners"] = corners
    header = b"TALVEX chart surfaces in the scripts' own coordinates".ljust(80, b"\0")
    return header + struct.pack("<I", len(records)) + records.tobytes()
