import os
import re
import shutil
import struct
import subprocess
import warnings

import numpy as np
import pytest

import talvex
from conftest import NATIVE_HEADER, REPOSITORY, SURFACE
from talvex._library import library

pytestmark = pytest.mark.skipif(not NATIVE_HEADER, reason="this tree has no include/talvex_native.h")


def test_the_library_has_the_native_interface():
    assert library().has("talvex_get_slot_geometry") and library().has("talvex_render_picture")


@pytest.mark.parametrize("script, kind, per_primitive", [
    ("z = sin(x)*cos(y)", "surface", 3),
    ("x = 4*cos(t)\ny = 4*sin(t)\nz = t - 3", "curve", 2),
    ("x = 1\ny = 2\nz = 3", "point", 1),
])
def test_each_kind_of_graph(chart, script, kind, per_primitive):
    chart.set_script(1, script)
    chart.calculate()
    got, vertices, indices = chart.geometry(1)
    assert got == kind
    assert vertices.dtype == np.float32 and vertices.ndim == 2 and vertices.shape[1] == 3
    assert len(vertices) > 0 and np.isfinite(vertices).all()
    assert indices.dtype == np.int32
    if kind == "point":
        assert indices.shape == (0,)
    else:
        assert indices.ndim == 2 and len(indices) > 0 and indices.shape[1] == per_primitive
        assert 0 <= indices.min() and indices.max() < len(vertices)


def test_a_surface_holds_its_values(chart):
    chart.set_script(0, "z = x*y/10")
    chart.calculate()
    _, vertices, _ = chart.geometry(0)
    # Box coordinates: with the default scale of 10 a script unit is 10 box
    # units, so X = 10x, Y = 10y, and z = xy/10 is Z = -XY/100 on a
    # right-handed chart (z points away from the viewer) and +XY/100 on a
    # left-handed one.
    x, y, z = vertices[:, 0], vertices[:, 1], vertices[:, 2]
    assert x.min() == -50 and x.max() == 50 and y.min() == -50 and y.max() == 50
    assert np.allclose(z, -x * y / 100, atol=1e-3)
    chart.left_handed = True
    chart.calculate()
    _, vertices, _ = chart.geometry(0)
    assert np.allclose(vertices[:, 2], vertices[:, 0] * vertices[:, 1] / 100, atol=1e-3)


def test_an_empty_slot_has_no_geometry(chart):
    chart.set_script(0, "z = 1")
    chart.calculate()
    kind, vertices, indices = chart.geometry(2)
    assert kind == "none" and vertices.shape == (0, 3) and indices.shape == (0,)


def test_the_arrays_are_copies(chart):
    chart.set_script(0, "z = x")
    chart.calculate()
    _, vertices, indices = chart.geometry(0)
    kept = vertices.copy(), indices.copy()
    chart.set_script(0, "x = 1\ny = 2\nz = 3")
    chart.calculate()
    chart.resize(90, 60)
    assert (vertices == kept[0]).all() and (indices == kept[1]).all()


def test_slots_outside_0_to_2_are_refused(chart):
    with pytest.raises(talvex.TalvexError) as raised:
        chart.geometry(3)
    assert raised.value.code == 21


def test_script_coordinates_are_the_scripts_own(chart, tmp_path):
    chart.set_script(0, "x = 1\ny = 2\nz = 3")
    chart.set_script(1, "z = x*y/4")
    chart.calculate()
    kind, vertices, _ = chart.geometry(0, coordinates="script")
    assert kind == "point" and vertices.tolist() == [[1.0, 2.0, 3.0]]
    assert chart.geometry(0)[1].tolist() == [[10.0, 20.0, -30.0]], "the box, z negated"
    _, surface, indices = chart.geometry(1, coordinates="script")
    assert np.allclose(surface[:, 2], surface[:, 0] * surface[:, 1] / 4, atol=1e-4)
    # Counter-clockwise about d/dx x d/dy = (-y/4, -x/4, 1), whose z is
    # positive everywhere, in the script's own coordinates.
    a, b, c = (surface[i] for i in indices[0])
    assert np.cross(b - a, c - a)[2] > 0
    chart.left_handed = True
    _, _, mirrored = chart.geometry(1, coordinates="script")
    a, b, c = (chart.geometry(1, coordinates="script")[1][i] for i in mirrored[0])
    assert np.cross(b - a, c - a)[2] > 0, "the same winding whatever the handedness"
    path = tmp_path / "chart.obj"
    chart.save_mesh(path)
    lines = path.read_text().splitlines()
    assert lines[0].startswith("# TALVEX chart geometry in the scripts' own coordinates")
    assert "v 1 2 3" in lines and "p 1" in lines


def open_edges(faces):
    """Edges that only one triangle has: a closed surface has none."""
    uses = {}
    for face in faces:
        for k in range(3):
            edge = tuple(sorted((face[k], face[(k + 1) % 3])))
            uses[edge] = uses.get(edge, 0) + 1
    return sum(1 for count in uses.values() if count == 1)


def mesh_lines(chart, tmp_path, kind):
    path = tmp_path / "chart.obj"
    chart.save_mesh(path)
    return [line.split()[1:] for line in path.read_text().splitlines() if line.startswith(kind + " ")]


with open(os.path.join(REPOSITORY, "examples", "scripts", "torus.txt")) as torus_file:
    TORUS = torus_file.read()


# The seams where the parameters meet their start again and the poles,
# where a row of samples is one point, are welded: every edge two
# triangles', the triangles a pole leaves without area dropped.
CLOSED = [
    (TORUS, 60 * 30, 2 * 60 * 30),
    ("x = (3 + cos(q))*cos(p); y = (3 + cos(q))*sin(p); z = sin(q); pmin = 6.283185307179586; pmax = 0",
     20 * 20, 2 * 20 * 20),
    ("x = cos(p)*sin(q); y = sin(p)*sin(q); z = cos(q); qmax = 3.141592653589793", 20 * 19 + 2, 2 * 20 * 20 - 2 * 20),
]


@pytest.mark.parametrize("script, vertices, faces", CLOSED)
def test_closed_surfaces_save_closed(chart, tmp_path, script, vertices, faces):
    chart.set_script(0, script)
    assert len(mesh_lines(chart, tmp_path, "v")) == vertices
    written = mesh_lines(chart, tmp_path, "f")
    assert len(written) == faces
    assert open_edges(written) == 0


def test_only_vertices_within_the_tolerance_are_welded(chart, tmp_path):
    # The extent is 1, the tolerance 1e-9: the second and third points lie
    # either side of a cube's face and are one; the fourth, 1e-8 on, is not.
    x = [0, 0.4999999998, 0.5000000002, 0.50000001, 1, 1]
    y = [0, 0, 0, 0, 1, 1]
    z = [0, 0, 0, 0, 1, 1.0000000001]
    chart.set_curve(0, x, y, z)
    assert mesh_lines(chart, tmp_path, "v") == [["0.0", "0.0", "0.0"], ["0.4999999998", "0.0", "0.0"],
                                                ["0.50000001", "0.0", "0.0"], ["1.0", "1.0", "1.0"]]
    assert mesh_lines(chart, tmp_path, "l") == [["1", "2"], ["2", "3"], ["3", "4"]], "no segment of no length"


def test_values_spread_past_the_largest_float_weld_only_within_the_tolerance(chart, tmp_path):
    chart.set_curve(0, [-1e308, 0, 1e308], [0, 0, 1], [0, 0, 0])
    with warnings.catch_warnings():
        warnings.simplefilter("error")
        assert mesh_lines(chart, tmp_path, "v") == [["-1e+308", "0.0", "0.0"], ["0.0", "0.0", "0.0"],
                                                    ["1e+308", "1.0", "0.0"]]
    assert mesh_lines(chart, tmp_path, "l") == [["1", "2"], ["2", "3"]]


@pytest.mark.parametrize("coordinates", ["box", "script"])
def test_geometry_calculates_a_changed_script_first(chart, coordinates):
    chart.set_script(0, "z = x")
    kind, vertices, indices = chart.geometry(0, coordinates=coordinates)
    assert kind == "surface" and vertices.shape == (21 * 21, 3) and indices.shape == (20 * 20 * 2, 3)
    chart.set_script(0, "x = 1\ny = 2\nz = 3")
    changed = chart.geometry(0, coordinates=coordinates)
    assert changed[0] == "point" and changed[1].shape == (1, 3)
    chart.calculate()
    calculated = chart.geometry(0, coordinates=coordinates)
    assert all(np.array_equal(a, b) for a, b in zip(changed[1:], calculated[1:]))
    chart.set_script(1, "z = k")
    with pytest.warns(UserWarning, match="slot 1: 'k' is used but never defined"):
        assert chart.geometry(1, coordinates=coordinates)[0] == "none"


# -- STL --------------------------------------------------------------------

STL_RECORD = np.dtype([("normal", "<f4", (3,)), ("corners", "<f4", (3, 3)), ("attribute", "<u2")])


def read_stl(path):
    """A binary STL file's header and records, checked to be one: 80 bytes, a
    count, and that many records of 50 bytes, nothing after them."""
    data = path.read_bytes()
    (count,) = struct.unpack_from("<I", data, 80)
    assert STL_RECORD.itemsize == 50 and len(data) == 84 + 50 * count
    return data[:80], np.frombuffer(data, dtype=STL_RECORD, offset=84, count=count)


def directed_edges(corners):
    """Each triangle's three edges, corner to corner in its winding, as byte strings."""
    keys = [corner.tobytes() for corner in corners.reshape(-1, 3)]
    return [(keys[3 * t + k], keys[3 * t + (k + 1) % 3]) for t in range(len(corners)) for k in range(3)]


@pytest.mark.parametrize("script, vertices, faces", CLOSED)
def test_a_closed_surface_saves_a_closed_stl(chart, tmp_path, script, vertices, faces):
    chart.set_script(0, script)
    chart.save_mesh(tmp_path / "chart.stl")
    header, records = read_stl(tmp_path / "chart.stl")
    assert header.startswith(b"TALVEX chart surfaces in the scripts' own coordinates")
    assert len(records) == faces and (records["attribute"] == 0).all()
    corners = records["corners"]
    # The triangles of the OBJ, corner for corner.
    obj_vertices = np.array(mesh_lines(chart, tmp_path, "v"), dtype=np.float64).astype(np.float32)
    obj_faces = np.array(mesh_lines(chart, tmp_path, "f"), dtype=int) - 1
    assert np.array_equal(corners, obj_vertices[obj_faces])
    # Watertight and consistently wound: every edge is met once each way.
    edges = directed_edges(corners)
    assert len(set(edges)) == len(edges) and set(edges) == {(b, a) for a, b in edges}
    # Each normal is the unit normal of its triangle's winding.
    wide = corners.astype(np.float64)
    cross = np.cross(wide[:, 1] - wide[:, 0], wide[:, 2] - wide[:, 0])
    np.testing.assert_allclose(records["normal"], cross / np.linalg.norm(cross, axis=1, keepdims=True), atol=1e-6)
    if shutil.which("admesh"):  # a second opinion, where it is installed
        report = subprocess.run(["admesh", str(tmp_path / "chart.stl")], capture_output=True, text=True).stdout
        found = {name: int(re.search(name + r"\s*:\s*(\d+)", report).group(1))
                 for name in ("Total disconnected facets", "Edges fixed", "Backwards edges", "Normals fixed",
                              "Number of parts")}
        assert found == {"Total disconnected facets": 0, "Edges fixed": 0, "Backwards edges": 0,
                         "Normals fixed": 0, "Number of parts": 1}, report


def test_a_torus_in_stl_faces_outward_with_its_volume(chart, tmp_path):
    chart.set_script(0, TORUS)
    chart.save_mesh(tmp_path / "torus.stl")
    corners = read_stl(tmp_path / "torus.stl")[1]["corners"].astype(np.float64)
    # The divergence theorem: positive for triangles wound about outward normals.
    volume = np.einsum("ij,ij->i", corners[:, 0], np.cross(corners[:, 1], corners[:, 2])).sum() / 6
    big, small = 3, 1.2
    assert volume == pytest.approx(2 * np.pi ** 2 * big * small ** 2, rel=0.02)


@pytest.mark.parametrize("fill, words", [
    (lambda c: (c.set_script(0, SURFACE), c.set_script(1, "x = cos(t); y = sin(t); z = t")),
     r"an STL holds triangles only \(slot 1 is a curve\): an \.obj holds those"),
    (lambda c: (c.set_curve(0, [0, 1], [0, 1], [0, 1]), c.set_script(1, SURFACE), c.set_points(2, [0], [0], [0])),
     r"an STL holds triangles only \(slot 0 is a curve, slot 2 is a cloud\)"),
    (lambda c: c.set_script(2, "x = 1; y = 2; z = 3"), r"\(slot 2 is a point\)"),
    (lambda c: None, "an STL holds triangles only, and the chart has no surface"),
])
def test_an_stl_of_more_than_triangles_is_refused_naming_the_slots(chart, tmp_path, fill, words):
    fill(chart)
    with pytest.raises(ValueError, match=words):
        chart.save_mesh(tmp_path / "chart.stl")
    assert not (tmp_path / "chart.stl").exists()
