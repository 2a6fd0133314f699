"""Welding a mesh's vertices, as talvex-plot's meshes weld them.

Computed vertices meant to be one point (the seam where a closed surface's
parameters meet their start, a pole) come out of the arithmetic a rounding
apart, and a file that keeps them apart has open edges there. Positions are
cut into boxes of the tolerance's sides: the vertices of one box are one,
and so are those of neighbouring boxes whose first vertices lie within the
tolerance on each axis (a rounding can put two such vertices either side of
a face). Each group is written as its first vertex.
"""

import itertools

import numpy as np
import numpy.typing as npt

#: The welding tolerance on each axis as a part of the geometry's extent along it.
RELATIVE_TOLERANCE = 1e-9

_CELL = np.dtype([("x", "<i8"), ("y", "<i8"), ("z", "<i8")])
# Half of the 26 neighbours: a pair found from one side is the pair.
_NEIGHBOURS = [offset for offset in itertools.product((-1, 0, 1), repeat=3) if offset > (0, 0, 0)]


def tolerance(points: npt.NDArray[np.float64]) -> npt.NDArray[np.float64]:
    """1e-9 of each side of the box around the finite (n, 3) points, as the chart fits
    each axis into its box by its own range; zeros for none."""
    finite = points[np.isfinite(points).all(axis=1)]
    if len(finite) == 0:
        return np.zeros(3)
    extent: npt.NDArray[np.float64] = RELATIVE_TOLERANCE * (finite.max(axis=0) - finite.min(axis=0))
    return extent


def _cells(keys: npt.NDArray[np.int64]) -> npt.NDArray[np.void]:
    cells = np.zeros(len(keys), dtype=_CELL)
    cells["x"], cells["y"], cells["z"] = keys[:, 0], keys[:, 1], keys[:, 2]
    return cells


def weld(points: npt.NDArray[np.float64], within: npt.NDArray[np.float64]) -> npt.NDArray[np.int64]:
    """For each of the (n, 3) points, the point it is welded to: the first of its group, or itself.

    Points that are not finite are left alone; on an axis of tolerance 0 only equal values weld.
    """
    first = np.arange(len(points))
    kept = np.flatnonzero(np.isfinite(points).all(axis=1))
    if len(kept) == 0:
        return first
    p = points[kept]
    # Counted from the lowest value, every index stays below about 1e9; along
    # an axis of tolerance 0 a value's own bits (0.0 for -0.0) are its cell.
    spaced = within > 0
    keys = (p + 0.0).view(np.int64).copy()
    keys[:, spaced] = np.floor((p[:, spaced] - p[:, spaced].min(axis=0)) / within[spaced]).astype(np.int64)
    unique, cell_of = np.unique(keys, axis=0, return_inverse=True)
    cell_of = cell_of.reshape(-1)
    # Each cell's first point (as an index into p) and the group it is in.
    leader = np.full(len(unique), len(p))
    np.minimum.at(leader, cell_of, np.arange(len(p)))
    group = np.arange(len(unique))
    cells = _cells(unique)  # sorted as np.unique sorts them: searchable
    pairs = []
    for offset in _NEIGHBOURS:
        neighbours = _cells(unique + np.array(offset))
        at = np.minimum(np.searchsorted(cells, neighbours), len(cells) - 1)
        found = np.flatnonzero(cells[at] == neighbours)
        near = (np.abs(p[leader[found]] - p[leader[at[found]]]) <= within).all(axis=1)
        pairs.append((found[near], at[found][near]))
    a = np.concatenate([pair[0] for pair in pairs])
    b = np.concatenate([pair[1] for pair in pairs])
    # Every group takes the lowest number among its cells.
    while len(a):
        before = group.copy()
        lowest = np.minimum(group[a], group[b])
        np.minimum.at(group, a, lowest)
        np.minimum.at(group, b, lowest)
        group = group[group]
        if (group == before).all():
            break
    owner = np.full(len(unique), len(points))
    np.minimum.at(owner, group[cell_of], kept)
    first[kept] = owner[group[cell_of]]
    return first
