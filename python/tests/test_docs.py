"""docs/python.md names every public function, class, method and setting of
the package, and the typed user code of typed_usage.py runs as it reads."""
import dataclasses
import inspect
import os
import re

import numpy as np
import pytest

import talvex
import typed_usage
from conftest import REPOSITORY, SURFACE


def public_names():
    """Every name a user of the package reaches, with whether it is called: talvex.NAME,
    and the public methods, properties and settings of its classes (a dataclass's
    fields too), beyond what they inherit from Python's own classes."""
    names = {}
    for name in talvex.__all__ + ["__version__"]:
        value = getattr(talvex, name)
        names[name] = inspect.isfunction(value)
        if inspect.isclass(value):
            inherited = set().union(*(dir(base) for base in value.__mro__[1:] if base.__module__ == "builtins"))
            for attribute in dir(value):
                if not attribute.startswith("_") and attribute not in inherited:
                    names[attribute] = inspect.isfunction(getattr(value, attribute))
            if dataclasses.is_dataclass(value):
                names.update((field.name, False) for field in dataclasses.fields(value))
    return sorted(names.items())


def documented_code():
    """The code of docs/python.md, its `spans` and its fenced blocks, without file
    names ("chart.png" does not document png())."""
    with open(os.path.join(REPOSITORY, "docs", "python.md"), encoding="utf-8") as file:
        text = file.read()
    blocks = re.findall(r"```.*?```", text, re.S)
    spans = re.findall(r"`([^`\n]+)`", re.sub(r"```.*?```", "", text, flags=re.S))
    return re.sub(r"[\w-]+\.(png|bmp|gif|obj|stl|ipynb|md|html|so)\b", "", "\n".join(blocks + spans))


def test_the_package_has_the_names_looked_for():
    names = dict(public_names())
    assert {"Chart", "png", "geometry", "save_mesh", "view_angles", "failures", "colormap", "Interactive"} <= set(names)
    assert names["png"] and names["plot"] and not names["zoom"] and not names["Chart"]


@pytest.mark.parametrize("name, called", public_names())
def test_every_public_name_is_documented(name, called):
    # A function or method as a call, "png()"; anything else by its name.
    pattern = r"\b%s\(" if called else r"\b%s\b"
    assert re.search(pattern % re.escape(name), documented_code()), "docs/python.md does not tell of %s" % name


def test_the_documented_code_runs_as_it_reads(tmp_path, monkeypatch):
    # The session as a doctest, its outputs and messages word for word; the
    # other blocks in order, as a reader runs them one after another.
    import doctest
    with open(os.path.join(REPOSITORY, "docs", "python.md"), encoding="utf-8") as file:
        blocks = re.findall(r"```python\n(.*?)```", file.read(), re.S)
    monkeypatch.chdir(tmp_path)
    sessions = [block for block in blocks if block.startswith(">>>")]
    assert len(sessions) == 1 and len(blocks) >= 3
    test = doctest.DocTestParser().get_doctest(sessions[0], {}, "python.md", "docs/python.md", 0)
    runner = doctest.DocTestRunner(optionflags=doctest.ELLIPSIS)
    runner.run(test)
    assert runner.summarize(verbose=False) == (0, len(test.examples))
    namespace = {}
    for block in blocks:
        if not block.startswith(">>>"):
            exec(compile(block, "docs/python.md", "exec"), namespace)
    assert {"surface.png", "surface.stl", "chart-look.png"} <= set(os.listdir(tmp_path))


def test_the_typed_user_code_runs_as_it_reads():
    with talvex.Chart(120, 90, style="classic") as chart:
        chart.set_script(0, "z = x*y/4")
        heights, triangles = typed_usage.heights_and_triangles(chart)
        _, vertices, _ = chart.geometry(0, coordinates="script")
        np.testing.assert_allclose(heights, vertices[:, 0] * vertices[:, 1] / 4, atol=1e-4)
        assert triangles.shape == (20 * 20 * 2, 3) and heights.dtype == np.float64
        corners = typed_usage.box_corners(chart, 0)
        assert corners.shape == (800, 3, 3) and corners.dtype == np.float32
        assert typed_usage.turned(chart, np.array([10.0, 20.0, 30.0])) == pytest.approx((10, 20, 30), abs=1e-5)
        assert chart.z_distance == 2.5
        assert typed_usage.settings_from_numpy(chart) == (60, 0x102030, False)
        assert typed_usage.slots_and_sizes_from_numpy(chart, np.int64(1), np.int32(60), np.uint16(40)) == (60, 40, "surface")
        assert (chart.width, chart.height, chart.script(1)) == (60, 40, None)
        slot, line, code, sentence = typed_usage.where_a_script_failed(chart, "z = 1\nz = (x")
        assert (slot, line, code) == (2, 2, 9) and sentence == talvex._codes.library_sentence(9)
        chart.set_script(1, SURFACE)
        with pytest.raises(ValueError, match="slot 0 holds"):
            chart.set_script(0, "x = 1; y = 2; z = 3")
            typed_usage.heights_and_triangles(chart)
