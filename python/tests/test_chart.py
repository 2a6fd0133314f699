import os
import warnings

import numpy as np
import pytest

import talvex
from conftest import SURFACE, count_pink
from talvex._pictures import read_bmp


def test_a_new_chart_has_the_library_defaults(chart):
    assert (chart.width, chart.height) == (200, 150)
    assert (chart.zoom, chart.background, chart.point_color) == (37, 0xFFFFFF, 0x000000)
    assert (chart.solid, chart.points, chart.axes, chart.left_handed) == (True, True, True, False)
    assert chart.z_distance == pytest.approx(1.5)


@pytest.mark.parametrize("name, value", [
    ("zoom", 0), ("zoom", 100), ("zoom", 50),
    ("background", 0x102030), ("point_color", 0xFF8000),
    ("solid", False), ("points", False), ("axes", False),
    ("z_distance", 2.75), ("left_handed", True),
])
def test_settings_read_back(chart, name, value):
    setattr(chart, name, value)
    assert getattr(chart, name) == value


@pytest.mark.parametrize("zoom", [-1, 101])
def test_zoom_outside_0_to_100_is_refused(chart, zoom):
    with pytest.raises(ValueError):
        chart.zoom = zoom
    assert chart.zoom == 37


def test_the_picture_is_rgb_of_the_charts_size(surface):
    picture = surface.picture()
    assert picture.shape == (150, 200, 3) and picture.dtype == np.uint8
    assert tuple(picture[0, 0]) == (255, 255, 255)
    assert count_pink(picture) > 2000


def test_the_picture_shows_the_settings(surface):
    surface.background = 0x102030
    assert tuple(surface.picture()[0, 0]) == (0x10, 0x20, 0x30)
    surface.axes = surface.points = False
    no_grid = surface.picture()
    assert ((no_grid == (0x10, 0x20, 0x30)).all(axis=2) | (no_grid[:, :, 0] > 100)).all(), \
        "with neither axes nor points only the background and the pink surface remain"
    surface.solid = False
    assert count_pink(surface.picture()) < 0.85 * count_pink(no_grid)


@pytest.mark.parametrize("change", [
    lambda c: c.turn(40, 10),
    lambda c: c.default_view(),
    lambda c: setattr(c, "zoom", 80),
    lambda c: setattr(c, "left_handed", True),
])
def test_view_changes_change_the_picture(surface, change):
    before = surface.picture()
    change(surface)
    assert (surface.picture() != before).any()


def test_a_turn_and_its_reverse_come_back(surface):
    before = surface.picture()
    surface.turn(30, -20)
    surface.turn(-30, 20)
    assert (surface.picture() == before).all()


def test_view_angles_read_and_set(surface):
    surface.default_view()
    assert surface.view_angles == (0.0, 0.0, 0.0)
    surface.isometric_view()
    assert surface.view_angles == pytest.approx((20, -30, 0), abs=1e-5)
    surface.default_view()
    straight = surface.picture()
    surface.view_angles = (45, 60, 0)
    assert surface.view_angles == pytest.approx((45, 60, 0), abs=1e-5)
    assert (surface.picture() != straight).any()
    surface.view_angles = (20, -30, 0)
    surface.turn(10, 0)
    assert surface.view_angles[1] == pytest.approx(-30 + 5 * 3.14 / 3.141592653589793, abs=1e-5)
    with pytest.raises(ValueError, match=r"view_angles\[0\] must be a finite number"):
        surface.view_angles = (float("nan"), 0, 0)


@pytest.mark.parametrize("angles", [
    np.array([45, 60, 10]), np.array([45.0, 60.0, 10.0], dtype=np.float32), [45, 60, 10],
    (np.float64(45), np.int32(60), np.float32(10)), np.array([[45], [60], [10]])[:, 0], (np.array(45), 60.0, np.array(10.0)),
])
def test_view_angles_take_any_three_numbers(chart, angles):
    chart.view_angles = angles
    assert chart.view_angles == pytest.approx((45, 60, 10), abs=1e-5)


class Recording:
    """The library, with the names of the functions a chart takes from it."""

    def __init__(self, lib):
        self.lib, self.taken = lib, []

    def has(self, name):
        return self.lib.has(name)

    def __getattr__(self, name):
        self.taken.append(name)
        return getattr(self.lib, name)


@pytest.mark.parametrize("change, words", [
    (lambda c: setattr(c, "view_angles", (float("nan"), 0, 0)), r"view_angles\[0\] must be a finite number, not nan"),
    (lambda c: setattr(c, "view_angles", np.array([0, np.inf, 0])), r"view_angles\[1\] must be a finite number, not inf"),
    (lambda c: setattr(c, "view_angles", (0, 0, -1e41)), r"view_angles\[2\] must be within \+-1\.94967\de\+40 degrees"),
    (lambda c: setattr(c, "z_distance", np.float32("nan")), "z_distance must be a finite number, not nan"),
    (lambda c: setattr(c, "z_distance", -float("inf")), "z_distance must be a finite number, not -inf"),
    (lambda c: setattr(c, "z_distance", 1e39), "z_distance must be a number of single precision"),
    (lambda c: c.set_range("x", float("nan"), 1), "low must be a finite number, not nan"),
    (lambda c: c.set_range("y", 0, np.inf), "high must be a finite number, not inf"),
    (lambda c: c.set_range(2, 1, np.float32(1)), "low must be below high, not 1.0 and 1.0"),
])
def test_numbers_that_are_not_finite_or_too_large_are_refused_before_the_library(chart, change, words):
    before = chart.view_angles, chart.z_distance, chart.get_range("x"), chart.get_range("y"), chart.get_range("z")
    chart._lib = Recording(chart._lib)
    with pytest.raises(ValueError, match=words):
        change(chart)
    setters = ("talvex_set_view_angles", "TALVEX_ControlSetZDistance", "talvex_set_axis_range")
    assert not set(setters) & set(chart._lib.taken)
    chart._lib = chart._lib.lib
    assert (chart.view_angles, chart.z_distance, chart.get_range("x"), chart.get_range("y"),
            chart.get_range("z")) == before


def test_left_handed_reads_the_chart(surface):
    assert surface.left_handed is False
    surface.left_handed = True
    assert surface.left_handed is True
    surface.left_handed = False
    assert surface.left_handed is False


def test_zoom_makes_the_surface_bigger(surface):
    small = count_pink(surface.picture())
    surface.zoom = 90
    assert count_pink(surface.picture()) > 1.5 * small


def test_resize_changes_the_pictures_shape(surface):
    surface.resize(120, 90)
    assert (surface.width, surface.height) == (120, 90)
    assert surface.picture().shape == (90, 120, 3)
    with pytest.raises(ValueError):
        surface.resize(0, 90)


def test_a_size_past_the_four_sample_limit_is_refused_and_changes_nothing():
    with talvex.Chart(200, 150, style="chart") as chart:
        chart.set_script(0, SURFACE)
        before = chart.picture()
        with pytest.raises(talvex.TalvexError) as refused:
            chart.resize(9000, 100)
        assert str(refused.value).startswith("resize to 9000 x 100 at 4 samples per pixel: ")
        assert (chart.width, chart.height) == (200, 150)
        assert (chart.picture() == before).all()
        look = chart.style
        look.samples = 1
        chart.style = look
        chart.resize(9000, 100)  # one sample a pixel draws it
        assert chart.picture().shape == (100, 9000, 3)


def test_png_and_bmp_files_hold_the_picture(surface, tmp_path):
    picture = surface.picture()
    surface.save(tmp_path / "chart.bmp")
    assert (read_bmp(tmp_path / "chart.bmp") == picture).all()
    surface.save(tmp_path / "chart.PNG")
    assert (decode_png((tmp_path / "chart.PNG").read_bytes()) == picture).all()
    assert (decode_png(surface._repr_png_()) == picture).all()
    with pytest.raises(ValueError):
        surface.save(tmp_path / "chart.jpg")


def decode_png(data):
    """An 8-bit RGB PNG without interlacing, all rows of filter 0 (as written)."""
    import struct
    import zlib
    assert data[:8] == b"\x89PNG\r\n\x1a\n"
    at, idat = 8, b""
    while at < len(data):
        length, kind = struct.unpack_from(">I4s", data, at)
        body = data[at + 8: at + 8 + length]
        assert zlib.crc32(kind + body) & 0xFFFFFFFF == struct.unpack_from(">I", data, at + 8 + length)[0]
        if kind == b"IHDR":
            width, height, depth, colour = struct.unpack_from(">IIBB", body)
            assert (depth, colour) == (8, 2)
        elif kind == b"IDAT":
            idat += body
        at += 12 + length
    rows = np.frombuffer(zlib.decompress(idat), dtype=np.uint8).reshape(height, 1 + 3 * width)
    assert (rows[:, 0] == 0).all()
    return rows[:, 1:].reshape(height, width, 3)


def gif_blocks(data):
    """The frames' sizes and the application extensions of a GIF file, read
    block by block (the layout giflib writes: a global colour table, no local
    ones)."""
    import struct
    assert data[:6] == b"GIF89a"
    flags = data[10]
    at = 13 + (3 << ((flags & 7) + 1) if flags & 0x80 else 0)
    frames, applications = [], []

    def sub_blocks(at):
        body = b""
        while data[at]:
            body += data[at + 1: at + 1 + data[at]]
            at += 1 + data[at]
        return body, at + 1

    while data[at] != 0x3B:
        if data[at] == 0x21:
            label = data[at + 1]
            body, at = sub_blocks(at + 2)
            if label == 0xFF:
                applications.append(body)
        else:
            assert data[at] == 0x2C
            frames.append(struct.unpack_from("<HH", data, at + 5))
            _, at = sub_blocks(at + 11)
    return frames, applications


def test_a_turntable_is_one_looping_gif_and_leaves_the_view(surface, tmp_path):
    surface.turn(20, 10)
    angles, picture = surface.view_angles, surface.picture()
    surface.save_turntable(tmp_path / "turn.gif", frames=5)
    frames, applications = gif_blocks((tmp_path / "turn.gif").read_bytes())
    assert frames == [(200, 150)] * 5
    assert applications == [b"NETSCAPE2.0\x01\x00\x00"], "loops forever"
    assert surface.view_angles == angles and (surface.picture() == picture).all()


@pytest.mark.parametrize("path, frames, error", [
    ("turn.png", 36, ValueError), ("turn.gif", 0, ValueError), ("turn.gif", 721, ValueError),
    ("turn.gif", 2.5, TypeError), ("missing/turn.gif", 2, talvex.TalvexError),
])
def test_a_turntable_refused_writes_nothing(surface, tmp_path, path, frames, error):
    with pytest.raises(error):
        surface.save_turntable(tmp_path / path, frames=frames)
    assert not list(tmp_path.rglob("*.gif")) and not list(tmp_path.rglob("*.png"))


def test_a_closed_chart_refuses_calls_and_frees_its_handle():
    with talvex.Chart() as chart:
        handle = chart.handle
        chart.set_script(0, SURFACE)
    lib = talvex._library.library()
    assert lib.TALVEX_ControlGetWidth(handle) == 0
    with pytest.raises(talvex.TalvexError):
        chart.picture()
    chart.close()  # twice is harmless


def test_charts_are_independent():
    with talvex.Chart(100, 80, style="classic") as one, talvex.Chart(60, 40, style="classic") as two:
        one.set_script(0, SURFACE)
        one.calculate()
        one.background = 0x000000
        assert two.picture().shape == (40, 60, 3)
        assert tuple(two.picture()[0, 0]) == (255, 255, 255)
        assert count_pink(two.picture()) == 0 < count_pink(one.picture())


# -- arguments ------------------------------------------------------------

@pytest.mark.parametrize("call, error, words", [
    (lambda c: c.set_script("0", SURFACE), TypeError, "slot must be an int, not str"),
    (lambda c: c.set_script(True, SURFACE), TypeError, "slot must be an int, not bool"),
    (lambda c: c.set_script(0.0, SURFACE), TypeError, "slot must be an int, not float"),
    (lambda c: c.set_script(0, None), TypeError, "a script is a str, not NoneType"),
    (lambda c: c.set_script(0, b"z = x"), TypeError, "a script is a str, not bytes"),
    (lambda c: c.del_script("1"), TypeError, "slot must be an int"),
    (lambda c: c.geometry(None), TypeError, "slot must be an int"),
    (lambda c: c.script(5), ValueError, "slot 5 is outside 0 ... 2"),
    (lambda c: setattr(c, "zoom", "big"), TypeError, "zoom must be an int, not str"),
    (lambda c: setattr(c, "zoom", 50.5), TypeError, "zoom must be an int, not float"),
    (lambda c: setattr(c, "zoom", 101), ValueError, "zoom takes 0 ... 100, not 101"),
    (lambda c: setattr(c, "background", 0x1000000), ValueError, "background takes 0x000000 ... 0xFFFFFF"),
    (lambda c: setattr(c, "point_color", -1), ValueError, "point_color takes 0x000000 ... 0xFFFFFF"),
    (lambda c: setattr(c, "background", "#ffffff"), TypeError, "background must be an int, not str"),
    (lambda c: setattr(c, "solid", "false"), TypeError, "solid must be True or False"),
    (lambda c: setattr(c, "axes", 0), TypeError, "axes must be True or False"),
    (lambda c: setattr(c, "left_handed", None), TypeError, "left_handed must be True or False"),
    (lambda c: setattr(c, "z_distance", "far"), TypeError, "z_distance must be a number"),
    (lambda c: setattr(c, "view_angles", (1, 2)), TypeError, "view_angles takes three numbers"),
    (lambda c: setattr(c, "view_angles", (1, "2", 3)), TypeError, "view_angles[1] must be a number, not str"),
    (lambda c: setattr(c, "view_angles", np.zeros(4)), TypeError, "view_angles takes three numbers (about x, y, z), "
                                                                 "not an array of shape (4,)"),
    (lambda c: setattr(c, "view_angles", {1, 2, 3}), TypeError, "view_angles takes three numbers"),
    (lambda c: c.set_range("x", "0", 1), TypeError, "low must be a number, not str"),
    (lambda c: c.set_range(None, 0, 1), TypeError, 'an axis is "x", "y", "z", 0, 1 or 2, not NoneType'),
    (lambda c: c.set_range(1.0, 0, 1), TypeError, 'an axis is "x", "y", "z", 0, 1 or 2, not float'),
    (lambda c: c.get_range(True), TypeError, 'an axis is "x", "y", "z", 0, 1 or 2, not bool'),
    (lambda c: c.set_range("w", 0, 1), ValueError, 'an axis is "x", "y", "z", 0, 1 or 2, not \'w\''),
    (lambda c: c.get_range(3), ValueError, 'an axis is "x", "y", "z", 0, 1 or 2, not 3'),
    (lambda c: setattr(c, "view_angles", (1, 2, 2**1100)), ValueError, "view_angles[2] must be a finite number"),
    (lambda c: setattr(c, "z_distance", -2**1100), ValueError, "z_distance must be a finite number"),
    (lambda c: c.set_range("x", 0, 2**1100), ValueError, "high must be a finite number"),
    (lambda c: c.turn(30001, 0), ValueError, "dx takes -30000 ... 30000 pixels, not 30001"),
    (lambda c: c.turn(0, 1.5), TypeError, "dy must be an int, not float"),
    (lambda c: c.resize(0, 90), ValueError, "width takes 1 ... 16384 pixels, not 0"),
    (lambda c: c.resize(100, "90"), TypeError, "height must be an int, not str"),
    (lambda c: talvex.Chart(16385, 10), ValueError, "width takes 1 ... 16384 pixels"),
    (lambda c: c.save(42), TypeError, "path must be a str or os.PathLike, not int"),
    (lambda c: c.save(b"chart.png"), TypeError, "path must be a str or os.PathLike, not bytes"),
    (lambda c: c.geometry(0, coordinates="world"), ValueError, 'coordinates is "box" or "script", not \'world\''),
    (lambda c: c.save_mesh("chart.ply"), ValueError, "save_mesh writes .obj or .stl files, not 'chart.ply'"),
])
def test_wrong_arguments_are_refused_and_named(chart, call, error, words):
    before = repr(chart), chart.background, chart.solid, chart.axes, chart.z_distance, chart.view_angles
    with pytest.raises(error) as raised:
        call(chart)
    assert words in str(raised.value)
    assert (repr(chart), chart.background, chart.solid, chart.axes, chart.z_distance, chart.view_angles) == before


def test_numpy_integers_and_booleans_are_taken(chart):
    chart.zoom = np.int64(60)
    chart.background = np.uint32(0x102030)
    chart.solid = np.bool_(False)
    chart.set_script(np.int32(1), SURFACE)
    assert (chart.zoom, chart.background, chart.solid, chart.script(1)) == (60, 0x102030, False, SURFACE)


# -- calculating when the scripts changed ---------------------------------

@pytest.mark.parametrize("draw", [
    lambda c, tmp: c.picture(),
    lambda c, tmp: decode_png(c._repr_png_()),
    lambda c, tmp: (c.save(tmp / "chart.png"), decode_png((tmp / "chart.png").read_bytes()))[1],
    lambda c, tmp: (c.save(str(tmp / "chart.bmp")), read_bmp(tmp / "chart.bmp"))[1],
])
def test_a_changed_script_is_calculated_before_drawing(chart, tmp_path, draw):
    chart.set_script(0, SURFACE)
    assert count_pink(draw(chart, tmp_path)) > 2000
    # A new script replaces the old one in the picture without calculate().
    chart.set_script(0, "z = 10")
    replaced = draw(chart, tmp_path)
    chart.calculate()
    assert (replaced == chart.picture()).all()
    chart.del_script(0)
    chart.set_script(1, SURFACE)
    assert count_pink(draw(chart, tmp_path)) == 0, "slot 1 draws in its own colours"


def test_an_unchanged_chart_is_not_calculated_again(surface, monkeypatch):
    calls = []
    monkeypatch.setattr(surface, "calculate", lambda: calls.append(1))
    surface.picture()
    surface.zoom = 60
    surface.picture()
    assert calls == []
    surface.del_script(0)
    surface.picture()
    assert calls == [], "with every slot empty there is nothing to calculate"


def test_repr_tells_size_scripts_zoom_and_handedness(chart):
    assert repr(chart) == ("<talvex.Chart 200x150, no scripts, zoom 37, right-handed,"
                           " view turned 0 deg about x, 0 about y>")
    chart.set_script(2, SURFACE)
    chart.set_script(0, "z = 1")
    chart.zoom = 50
    assert "scripts in slots 0, 2 (calculated when drawn), zoom 50," in repr(chart)
    chart.left_handed = True
    chart.isometric_view()
    chart.calculate()
    assert repr(chart) == ("<talvex.Chart 200x150, scripts in slots 0, 2 (calculated), zoom 50, left-handed,"
                           " view turned 20 deg about x, -30 about y>")
    chart.set_style("chart")
    assert repr(chart).endswith("left-handed, chart look seen from azimuth -60 deg, elevation 30>")
    chart.set_style("classic")
    chart.set_script(0, "z = k")
    with pytest.raises(talvex.CalculationError):
        chart.calculate()
    assert "scripts in slots 0, 2 (slot 0 failed), zoom 50," in repr(chart)
    chart.close()
    assert repr(chart) == "<talvex.Chart, closed>"


def test_repr_beside_a_picture_tells_what_the_picture_holds(chart):
    chart.set_script(0, SURFACE)
    # A notebook asks for the text and the picture of one display: the text
    # must not say that the picture beside it is not calculated.
    text, picture = repr(chart), chart._repr_png_()
    assert "script in slot 0 (calculated when drawn)" in text and picture
    assert "script in slot 0 (calculated)" in repr(chart)
    chart.set_script(1, "z = k")
    assert "scripts in slots 0, 1 (calculated when drawn)" in repr(chart)
    with pytest.warns(UserWarning):
        chart.picture()
    assert "scripts in slots 0, 1 (slot 1 failed)" in repr(chart)


SAVES = [
    ("chart.png", lambda chart, path: chart.save(path)),
    ("chart.obj", lambda chart, path: chart.save_mesh(path)),
    ("chart.stl", lambda chart, path: chart.save_mesh(path)),
]


@pytest.mark.parametrize("name, save", SAVES)
def test_a_file_is_written_whole_or_not_at_all(surface, tmp_path, monkeypatch, name, save):
    path = tmp_path / name
    path.write_bytes(b"the earlier file")
    # Execute bits: a mode no umask gives a file open() makes.
    path.chmod(0o741)
    # The disk fills as the new file is put in place: the earlier one stays, nothing else is left.
    def full_disk(source, target):
        raise OSError(28, "No space left on device")
    with monkeypatch.context() as patch:
        patch.setattr(talvex._files.os, "replace", full_disk)
        with pytest.raises(OSError, match="No space left"):
            save(surface, str(path))
    assert path.read_bytes() == b"the earlier file"
    assert [entry.name for entry in tmp_path.iterdir()] == [name]
    save(surface, str(path))
    assert path.read_bytes() != b"the earlier file" and len(path.read_bytes()) > 100
    assert [entry.name for entry in tmp_path.iterdir()] == [name]
    assert path.stat().st_mode & 0o777 == 0o741, "a replaced file keeps its permissions"
    fresh = tmp_path / ("new" + name)
    save(surface, str(fresh))
    umask = os.umask(0)
    os.umask(umask)
    assert fresh.stat().st_mode & 0o777 == 0o666 & ~umask, "a new file gets what open() gives"


def test_odd_targets_are_followed_or_refused_untouched(surface, tmp_path):
    save = lambda path: surface.save(str(path))
    # A link: the file it names is replaced, the link stays.
    real = tmp_path / "real.png"
    real.write_bytes(b"earlier")
    link = tmp_path / "link.png"
    link.symlink_to(real)
    save(link)
    assert link.is_symlink() and real.read_bytes()[:4] == b"\x89PNG"
    # A link to nothing, a directory and a pipe are refused and left as they were.
    dangling = tmp_path / "dangling.png"
    dangling.symlink_to(tmp_path / "nothing.png")
    with pytest.raises(FileNotFoundError, match="link to nothing"):
        save(dangling)
    assert dangling.is_symlink() and not (tmp_path / "nothing.png").exists()
    folder = tmp_path / "folder.png"
    folder.mkdir()
    with pytest.raises(IsADirectoryError, match="not a regular file"):
        save(folder)
    assert folder.is_dir()
    pipe = tmp_path / "pipe.png"
    os.mkfifo(pipe)
    with pytest.raises(OSError, match="not a regular file"):
        save(pipe)
    assert pipe.is_fifo()
    # Names at the file system's limit of 255 bytes: the file beside each takes a shorter
    # one, cut at a whole character (three bytes each of the second's).
    long_names = [tmp_path / ("n" * 251 + ".png"), tmp_path / ("\u6f22" * 83 + ".png")]
    for long_name in long_names:
        save(long_name)
        assert long_name.read_bytes()[:4] == b"\x89PNG"
    assert sorted(entry.name for entry in tmp_path.iterdir()) == sorted(
        ["real.png", "link.png", "dangling.png", "folder.png", "pipe.png"] + [n.name for n in long_names])
    # ".." after a linked folder goes up from the folder the link names, as the system has it.
    (tmp_path / "up" / "down").mkdir(parents=True)
    (tmp_path / "beside").mkdir()
    (tmp_path / "beside" / "into").symlink_to(tmp_path / "up" / "down")
    save(tmp_path / "beside" / "into" / ".." / "through.png")
    assert (tmp_path / "up" / "through.png").read_bytes()[:4] == b"\x89PNG"
    assert not (tmp_path / "beside" / "through.png").exists()


@pytest.mark.parametrize("name, save", [
    ("chart.bmp", lambda chart, path: chart.save(path)),
    ("chart.png", lambda chart, path: chart.save(path)),
    ("chart.gif", lambda chart, path: chart.save_turntable(path, frames=2)),
    ("chart.obj", lambda chart, path: chart.save_mesh(path)),
])
def test_a_name_with_a_nul_is_refused_and_nothing_is_written(surface, tmp_path, name, save):
    with pytest.raises(ValueError, match="NUL"):
        save(surface, str(tmp_path / ("chart\0" + name)))
    assert list(tmp_path.iterdir()) == []


def test_a_script_utf8_cannot_hold_leaves_the_slot_as_it_was(surface):
    before = surface.picture()
    with pytest.raises(UnicodeEncodeError):
        surface.set_script(0, "z = x\ud800")
    assert surface.script(0) == SURFACE
    assert "no scripts" not in repr(surface)
    assert (surface.picture() == before).all()
@pytest.mark.parametrize("scripts, warned", [
    ({}, None),                                    # every script emptied after a calculation
    ({1: "z = k"}, "slot 1: 'k' is used but never defined"),
])
def test_handedness_is_set_whatever_the_calculation_before_it_gave(chart, scripts, warned):
    chart.set_script(0, SURFACE)
    for slot, text in scripts.items():
        chart.set_script(slot, text)
    with warnings.catch_warnings(record=True) as caught:
        warnings.simplefilter("always")
        try:
            chart.calculate()
        except talvex.CalculationError:
            pass
        if not scripts:
            chart.del_script(0)
        chart.left_handed = True
    assert chart.left_handed
    told = [str(warning.message) for warning in caught]
    assert told == ([warned] if warned else []), "one warning, of the second calculation"
    with talvex.Chart(200, 150, style="classic") as alone:
        if scripts:
            alone.set_script(0, SURFACE)
        alone.left_handed = True
        assert (chart.picture() == alone.picture()).all(), "the slots that calculate are drawn"
@pytest.mark.parametrize("call", [
    lambda chart, tmp: chart.failures(),
    lambda chart, tmp: chart.save_mesh(str(tmp / "chart.obj")),
    lambda chart, tmp: chart.save_mesh(str(tmp / "chart.stl")),
])
@pytest.mark.parametrize("script", [None, SURFACE])
def test_a_closed_chart_refuses_what_it_answered_from_its_own_copies(tmp_path, call, script):
    chart = talvex.Chart(60, 40)
    if script:
        chart.set_script(0, script)
        chart.calculate()
    chart.close()
    with pytest.raises(talvex.TalvexError, match="the chart is closed"):
        call(chart, tmp_path)
    assert list(tmp_path.iterdir()) == []
def _open_charts():
    lib = talvex._library.library()
    return {handle for handle in range(1, 257) if lib.TALVEX_ControlGetWidth(handle)}


@pytest.mark.parametrize("call, error", [
    (lambda: talvex.Chart(60, 40, style=talvex.Style(samples=2)), ValueError),
    (lambda: talvex.surface("heights"), TypeError),
    (lambda: talvex.surface(np.ones((2, 2)), np.ones((2, 2)), np.ones((3, 3))), ValueError),
    (lambda: talvex.curve([1, 2], [1, 2], [1]), ValueError),
    (lambda: talvex.scatter([1], [1], [1], title=5), TypeError),
    (lambda: talvex.plot("z = (x"), talvex.ScriptError),
    (lambda: talvex.plot(SURFACE, "z = k"), talvex.CalculationError),
    (lambda: talvex.plot("z = k", interactive=True), talvex.CalculationError),
])
def test_a_call_that_fails_leaves_no_chart_open_while_its_error_is_kept(call, error):
    before = _open_charts()
    # As a notebook keeps the last error, with its traceback and the frames in it.
    with pytest.raises(error) as raised:
        call()
    assert raised.value is not None
    assert _open_charts() == before
@pytest.mark.parametrize("script, draw", [
    ("z = k", lambda c, tmp: c.picture()),
    ("z = k", lambda c, tmp: c.png()),
    ("z = k", lambda c, tmp: c._repr_png_()),
    ("z = k", lambda c, tmp: c.save(str(tmp / "chart.png"))),
    ("z = k", lambda c, tmp: c.save(str(tmp / "chart.bmp"))),
    ("z = k", lambda c, tmp: c.geometry(0)),
    ("z = x*y\nxgrid = 1000\nygrid = 1000", lambda c, tmp: c.calculate()),
    ("z = x*y\nxgrid = 1000\nygrid = 1000", lambda c, tmp: c.picture()),
])
def test_a_warning_is_told_at_the_line_that_called_the_package(chart, tmp_path, script, draw):
    chart.set_script(0, script)
    with pytest.warns(UserWarning, match="slot 0: ") as warned:
        draw(chart, tmp_path)
    assert [(w.filename, w.lineno) for w in warned] == [(__file__, draw.__code__.co_firstlineno)]
@pytest.mark.parametrize("name, save", SAVES)
def test_a_file_that_cannot_be_made_is_told_by_its_own_name(surface, tmp_path, name, save):
    path = str(tmp_path / "missing" / name)
    with pytest.raises(FileNotFoundError) as raised:
        save(surface, path)
    assert raised.value.filename == path
    assert list(tmp_path.iterdir()) == []
