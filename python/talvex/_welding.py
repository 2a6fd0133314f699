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

# Half of the 26 neighbours: a pair found from one side is the pair.
_NEIGHBOURS = [offset for offset in itertools.product((-1, 0, 1), repeat=3) if offset > (0, 0, 0)]


def tolerance(points: npt.NDArray[np.float64]) -> npt.NDArray[np.float64]:
    """1e-9 of each side of the box around the finite (n, 3) points, as the chart fits
    each axis into its box by its own range; zeros for none."""
    finite = points[np.isfinite(points).all(axis=1)]
    if len(finite) == 0:
        return np.zeros(3)
    high, low = finite.max(axis=0), finite.min(axis=0)
    # From -1e308 to 1e308 is more than a float64 holds: that side in halves,
    # so that the tolerance stays finite (an infinite one welds a whole axis).
    with np.errstate(over="ignore"):
        side = high - low
    extent: npt.NDArray[np.float64] = np.where(np.isfinite(side), RELATIVE_TOLERANCE * side,
                                               2 * RELATIVE_TOLERANCE * (high / 2 - low / 2))
    return extent


class _Cells:
    """The cells (n, 3) of int64 of some points, each as one int64 number, sorted, so that
    a cell is found with a search of one dimension: each axis's values ranked, the ranks of
    x and y as one number ranked again, z's after it; every number stays below the count
    of points squared. .numbers holds each cell once; .cell_of is each point's there."""

    def __init__(self, cells: npt.NDArray[np.int64]) -> None:
        self.axes = [np.unique(cells[:, axis]) for axis in range(3)]
        ranks = [np.searchsorted(values, cells[:, axis]) for axis, values in enumerate(self.axes)]
        self.columns = np.unique(ranks[0] * len(self.axes[1]) + ranks[1])
        self.numbers, cell_of = np.unique(self._numbers(cells)[0], return_inverse=True)
        self.cell_of = cell_of.reshape(-1)

    def _numbers(self, cells: npt.NDArray[np.int64]) -> "tuple[npt.NDArray[np.int64], npt.NDArray[np.bool_]]":
        """The cells' numbers, and which of them are cells of this set's axes and columns."""
        found = np.ones(len(cells), dtype=bool)
        ranks = []
        for axis, values in enumerate(self.axes):
            rank = np.minimum(np.searchsorted(values, cells[:, axis]), len(values) - 1)
            found &= values[rank] == cells[:, axis]
            ranks.append(rank)
        column = ranks[0] * len(self.axes[1]) + ranks[1]
        at = np.minimum(np.searchsorted(self.columns, column), len(self.columns) - 1)
        found &= self.columns[at] == column
        return at * len(self.axes[2]) + ranks[2], found

    def find(self, cells: npt.NDArray[np.int64]) -> npt.NDArray[np.int64]:
        """Where each of the cells is among the numbers; -1 where it is not."""
        numbers, found = self._numbers(cells)
        at = np.minimum(np.searchsorted(self.numbers, numbers), len(self.numbers) - 1)
        found &= self.numbers[at] == numbers
        located: npt.NDArray[np.int64] = np.where(found, at, -1)
        return located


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
    lowest = p[:, spaced].min(axis=0)
    with np.errstate(over="ignore"):
        offset = p[:, spaced] - lowest
    # Values spread past the largest float64 are counted in halves.
    halves = (p[:, spaced] / 2 - lowest / 2) / (within[spaced] / 2)
    keys[:, spaced] = np.floor(np.where(np.isfinite(offset), offset / within[spaced], halves)).astype(np.int64)
    index = _Cells(keys)
    numbers, cell_of = index.numbers, index.cell_of
    # Each cell's first point (as an index into p), its cell, and the group it is in.
    leader = np.full(len(numbers), len(p))
    np.minimum.at(leader, cell_of, np.arange(len(p)))
    unique = keys[leader]
    group = np.arange(len(numbers))
    pairs = []
    for offset in _NEIGHBOURS:
        at = index.find(unique + np.array(offset))
        found = np.flatnonzero(at >= 0)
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
    owner = np.full(len(numbers), len(points))
    np.minimum.at(owner, group[cell_of], kept)
    first[kept] = owner[group[cell_of]]
    return first
