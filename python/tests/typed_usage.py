"""Code as a user writes it, which mypy --strict must accept with the package's
hints (the python_types test checks this file with the package) and which
test_geometry.py runs."""
from typing import Tuple

import numpy as np
import numpy.typing as npt

import talvex


def heights_and_triangles(chart: talvex.Chart) -> Tuple[npt.NDArray[np.float64], npt.NDArray[np.int32]]:
    """The script's own heights of slot 0's surface and its triangles, (n, 3) each."""
    kind, vertices, triangles = chart.geometry(0, coordinates="script")
    if kind != "surface":
        raise ValueError("slot 0 holds %s, not a surface" % kind)
    heights: npt.NDArray[np.float64] = vertices[:, 2]
    return heights, triangles


def box_corners(chart: talvex.Chart, slot: int) -> npt.NDArray[np.float32]:
    """The corners of each of a surface's triangles in the chart's box, (n, 3, 3)."""
    _, vertices, triangles = chart.geometry(slot)
    corners: npt.NDArray[np.float32] = vertices[triangles]
    return corners


def turned(chart: talvex.Chart, angles: npt.NDArray[np.float64]) -> Tuple[float, float, float]:
    chart.view_angles = angles
    chart.z_distance = np.float32(2.5)
    return chart.view_angles


def settings_from_numpy(chart: talvex.Chart) -> Tuple[int, int, bool]:
    chart.zoom = np.int64(60)
    chart.background = np.uint32(0x102030)
    chart.solid = np.bool_(False)
    return chart.zoom, chart.background, chart.solid


def where_a_script_failed(chart: talvex.Chart, text: str) -> Tuple[int, int, int, str]:
    """(slot, line, code, sentence) of a script that does not compile into slot 2."""
    try:
        chart.set_script(2, text)
    except talvex.ScriptError as error:
        return error.slot, error.line, error.code, error.sentence
    raise AssertionError("the script compiled")


def slots_and_sizes_from_numpy(chart: talvex.Chart, slot: np.int64, width: np.int32,
                               height: np.uint16) -> Tuple[int, int, str]:
    """Slots, sides and counts as numpy's ints, as a loop over an array gives them."""
    chart.resize(width, height)
    chart.set_script(slot, "z = x*y")
    chart.turn(slot, slot)
    kind, _, _ = chart.geometry(slot, coordinates="script")
    chart.del_script(slot)
    with talvex.plot("z = x", width=width, height=height) as made:
        return made.width, made.height, kind
