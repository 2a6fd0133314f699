"""Charts in one call, as a numpy user reaches for them first: each returns a
talvex.Chart (in the chart look) that shows itself in a notebook."""

from typing import Callable, Literal, Optional, Union, overload

from . import _codes
from ._interactive import Interactive
from .chart import CalculationError, Chart, IntegerLike, _blank
from .style import Style

_WIDTH, _HEIGHT = 640, 480


def _chart(width: IntegerLike, height: IntegerLike, style: Union[str, Style], title: str,
           fill: Callable[[Chart], None]) -> Chart:
    """A new chart filled by fill; closed again when that raises, so that a call that fails
    leaves no chart open for as long as its error is kept (a notebook keeps the last one)."""
    chart = Chart(width, height, style=style)
    try:
        if title:
            look = chart.style
            look.title = title
            chart.style = look
        fill(chart)
    except BaseException:
        chart.close()
        raise
    return chart


@overload
def surface(z: object, /, *, x: Optional[object] = None, y: Optional[object] = None, title: str = "",
            width: IntegerLike = _WIDTH, height: IntegerLike = _HEIGHT, style: Union[str, Style] = "chart") -> Chart: ...


@overload
def surface(x: object, y: object, z: object, /, *, title: str = "", width: IntegerLike = _WIDTH, height: IntegerLike = _HEIGHT,
            style: Union[str, Style] = "chart") -> Chart: ...


def surface(*arrays: object, x: Optional[object] = None, y: Optional[object] = None, title: str = "",
            width: IntegerLike = _WIDTH, height: IntegerLike = _HEIGHT, style: Union[str, Style] = "chart") -> Chart:
    """A surface: surface(Z) or surface(Z, x=..., y=...) for heights Z[row, column]
    over a grid (x along the columns, y along the rows), or surface(X, Y, Z) for
    any surface of three arrays of one 2-D shape. NaN makes holes."""
    if len(arrays) == 1:
        return _chart(width, height, style, title, lambda chart: chart.set_grid(0, arrays[0], x=x, y=y))
    if len(arrays) == 3:
        if x is not None or y is not None:
            raise TypeError("surface(X, Y, Z) takes no x= or y=")
        return _chart(width, height, style, title, lambda chart: chart.set_surface(0, arrays[0], arrays[1], arrays[2]))
    raise TypeError("surface takes Z, or X, Y and Z, not %d arrays" % len(arrays))


def curve(x: object, y: object, z: object, *, title: str = "", width: IntegerLike = _WIDTH, height: IntegerLike = _HEIGHT,
          style: Union[str, Style] = "chart") -> Chart:
    """A curve through the points (x[i], y[i], z[i]) in order."""
    return _chart(width, height, style, title, lambda chart: chart.set_curve(0, x, y, z))


def scatter(x: object, y: object, z: object, *, title: str = "", width: IntegerLike = _WIDTH, height: IntegerLike = _HEIGHT,
            style: Union[str, Style] = "chart") -> Chart:
    """A cloud of the points (x[i], y[i], z[i])."""
    return _chart(width, height, style, title, lambda chart: chart.set_points(0, x, y, z))


@overload
def plot(*scripts: str, title: str = ..., width: IntegerLike = ..., height: IntegerLike = ..., style: Union[str, Style] = ...,
         interactive: Literal[False] = ...) -> Chart: ...


@overload
def plot(*scripts: str, title: str = ..., width: IntegerLike = ..., height: IntegerLike = ..., style: Union[str, Style] = ...,
         interactive: Literal[True]) -> Interactive: ...


def plot(*scripts: str, title: str = "", width: IntegerLike = _WIDTH, height: IntegerLike = _HEIGHT,
         style: Union[str, Style] = "chart", interactive: bool = False) -> Union[Chart, Interactive]:
    """Up to three scripts ("z = sin(x)*cos(y)"), calculated; with interactive=True the live
    chart for a notebook's output (Chart.interactive()). A script that is empty or says
    nothing raises CalculationError("slot N is empty"), as talvex-plot refuses one."""
    if not 1 <= len(scripts) <= 3:
        raise TypeError("plot takes one to three scripts, not %d" % len(scripts))
    for slot, text in enumerate(scripts):
        if isinstance(text, str) and _blank(text):
            # Checked here: the library would take it as a script of no
            # name and fail with three free variables.
            raise CalculationError(_codes.E_FAIL, {slot: (_codes.E_FAIL, "the script says nothing")},
                                   "slot %d is empty" % slot)

    def calculated(chart: Chart) -> None:
        for slot, text in enumerate(scripts):
            chart.set_script(slot, text)
        chart.calculate()

    chart = _chart(width, height, style, title, calculated)
    if interactive:
        with chart:
            return chart.interactive()
    return chart
