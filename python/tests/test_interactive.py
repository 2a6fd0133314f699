"""chart.interactive(): the live chart in a notebook's output, computed and
drawn by the browser. Its picture in headless Chromium is the chart's own."""
import json
import os
import shutil
import time

import numpy as np
import pytest

import talvex


def _classic() -> talvex.Chart:
    """The classic look with every setting away from its default, and a data
    slot in a host's range."""
    chart = talvex.Chart(240, 180)
    chart.set_script(0, "x = 3*cos(t)\ny = 3*sin(t)\nz = t/2")
    chart.set_grid(1, np.outer(np.arange(4.0), np.arange(5.0)))
    chart.set_range("z", -20, 20)
    chart.shared_box = True
    chart.zoom, chart.background, chart.point_color = 55, 0x203040, 0xFFFF00
    chart.solid, chart.points, chart.axes, chart.left_handed, chart.z_distance = False, False, True, True, 2.25
    chart.turn(15, 25)
    return chart


def _chart() -> talvex.Chart:
    chart = talvex.Chart(240, 180, style=talvex.Style(title="Live", samples=4))
    chart.set_script(0, "z = sin(x)*cos(y)")
    z = np.add.outer(np.arange(5.0), np.arange(6.0))
    z[2, 3] = np.nan
    chart.set_grid(1, z, x=np.linspace(-4, 4, 6))
    chart.set_points(2, [1, 2, 3], [0, 1, 0], [2, 3, 4])
    chart.view_angles = (25, -40, 0)
    return chart


def test_the_html_holds_the_module_and_the_chart():
    with _chart() as chart:
        html = chart.interactive()._repr_html_()
    assert "createTalvexModule" in html and "TalvexChart" in html
    assert 'width="240" height="180"' in html
    assert "z = sin(x)*cos(y)" in html and '"title": "Live"' in html
    assert "null" in html, "the hole travels as null"
    live = talvex.plot("z = x*y", interactive=True)
    assert isinstance(live, talvex.Interactive) and "z = x*y" in live._repr_html_()


# Texts a user may give that the HTML must carry as text: each ends the
# script element or opens a comment when written into it as it is.
_HOSTILE = ["</script><script>document.title = 'ran';</script>", "<!-- <script>", "</SCRIPT >&amp;"]


def _hostile() -> talvex.Chart:
    chart = talvex.Chart(240, 180, style=talvex.Style(title=_HOSTILE[0], labels=tuple(_HOSTILE)))
    chart.set_script(0, "z = sin(x)*cos(y)\n# " + _HOSTILE[0])
    return chart


def _styled() -> talvex.Chart:
    """The style's fields that only the chart look draws: colour by x, a larger text."""
    chart = talvex.Chart(240, 180, style=talvex.Style(title="Sized", color_by="x", text_size=24))
    chart.set_script(0, "z = sin(x)*cos(y)")
    return chart


@pytest.mark.parametrize("text", _HOSTILE)
def test_the_users_text_stays_inside_its_script(text):
    with talvex.Chart(240, 180, style=talvex.Style(title=text, labels=(text, "y", "z"))) as chart:
        chart.set_script(0, "z = x*y\n# " + text)
        html = chart.interactive()._repr_html_()
    assert html.lower().count("</script") == 3, "only the three elements' own ends"
    assert "<!--" not in html
    spec = html[html.index("const spec = ") + len("const spec = "):]
    spec = json.loads(spec[:spec.index(";\n")])
    assert spec["style"]["title"] == text and spec["style"]["labels"][0] == text and spec["scripts"][0].endswith(text)


@pytest.mark.parametrize("make", [_chart, _classic, _hostile, _styled])
def test_the_browser_draws_the_charts_own_picture(tmp_path, make):
    webdriver = pytest.importorskip("selenium.webdriver")
    if shutil.which("chromedriver") is None:
        pytest.skip("no chromedriver")
    with make() as chart:
        page = str(tmp_path / "live.html")
        chart.interactive().save(page)
        expected = chart.picture()
    options = webdriver.ChromeOptions()
    for argument in ["--headless=new", "--no-sandbox", "--disable-gpu", "--disable-dev-shm-usage"]:
        options.add_argument(argument)
    driver = webdriver.Chrome(options=options)
    try:
        driver.get("file://" + os.path.abspath(page))
        canvas = driver.find_element("css selector", "canvas")
        for _ in range(200):
            if canvas.get_attribute("data-ready") == "yes":
                break
            time.sleep(0.05)
        assert canvas.get_attribute("data-ready") == "yes", driver.find_element("css selector", "div div").text
        data = driver.execute_script(
            "const c = arguments[0]; return Array.from(c.getContext('2d').getImageData(0, 0, c.width, c.height).data)",
            canvas)
        shown = np.array(data, dtype=np.uint8).reshape(180, 240, 4)[:, :, :3]
        assert np.array_equal(shown, expected), "%d pixels differ" % int((shown != expected).any(axis=2).sum())
        before = shown
        webdriver.ActionChains(driver).move_to_element(canvas).click_and_hold().move_by_offset(40, 10) \
            .release().perform()
        time.sleep(0.3)
        data = driver.execute_script(
            "const c = arguments[0]; return Array.from(c.getContext('2d').getImageData(0, 0, c.width, c.height).data)",
            canvas)
        assert not np.array_equal(np.array(data, dtype=np.uint8).reshape(180, 240, 4)[:, :, :3], before), \
            "a drag turns it"
    finally:
        driver.quit()
