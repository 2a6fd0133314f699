"""The playground (web/index.html with talvex.js) in headless Chromium, from the
file system and from a server on 127.0.0.1 started and stopped here: its
picture equals the native library's (talvex-plot's) to the bit; a broken
script is shown with its line and the picture kept; a drag turns the view,
the wheel zooms, a double click resets; bad input gets a message and the tab
stays responsive. Prints the frames a second turning three 100 x 100
surfaces at 800 x 600 in the chart style, the module's size and the time to
the first picture.

playground_test.py PAGE_DIRECTORY TALVEX_PLOT WORK_DIRECTORY
"""
import os
import struct
import subprocess
import sys
import time

from selenium.webdriver.common.action_chains import ActionChains
from selenium.webdriver.common.by import By

from browser import canvas_rgb, check, chromium, made_canvas_rgb, serve, settle, summary, wait_for

WIDTH, HEIGHT = 800, 600


def read_bmp(path):
    """The pixels of a 24-bit BMP as rows of (r, g, b) bytes, top row first."""
    with open(path, "rb") as file:
        data = file.read()
    offset, = struct.unpack_from("<I", data, 10)
    width, height = struct.unpack_from("<ii", data, 18)
    stride = (width * 3 + 3) & ~3
    rows = []
    for row in range(abs(height)):
        source = row if height < 0 else abs(height) - 1 - row
        line = data[offset + source * stride: offset + source * stride + width * 3]
        rows.append(bytes(b for i in range(0, len(line), 3) for b in (line[i + 2], line[i + 1], line[i])))
    return b"".join(rows)


def main():
    page, plot, work = sys.argv[1:4]
    os.makedirs(work, exist_ok=True)
    reference = os.path.join(work, "playground_reference.bmp")
    subprocess.run([plot, "-e", "z = sin(x)*cos(y)", "--size", "%dx%d" % (WIDTH, HEIGHT), "-o", reference],
                   check=True)
    native = read_bmp(reference)

    server = serve(page)
    driver = chromium()
    try:
        for url in ["file://" + os.path.join(os.path.abspath(page), "index.html"),
                    "http://127.0.0.1:%d/index.html" % server.server_address[1]]:
            started = time.time()
            driver.get(url)
            check(wait_for(driver, "return document.body.dataset.ready === 'yes'"), "the playground starts from " + url.split(":")[0])
            print("      first picture %.0f ms after the page was asked for" % ((time.time() - started) * 1000))
            settle(driver)
            canvas = driver.find_element(By.ID, "chart")
            check(canvas_rgb(driver, canvas) == native, "its picture equals talvex-plot's to the bit")

        first = canvas_rgb(driver, canvas)
        area = driver.find_element(By.ID, "script0")
        area.send_keys("*(x")
        settle(driver)
        message = driver.find_element(By.ID, "message0").text
        check(message.startswith("script 1, line 1:") and "(" in message, "a broken script is told with its line: " + message)
        check(canvas_rgb(driver, canvas) == first, "and the picture keeps the last good script")
        area.clear()
        area.send_keys("z = x*y/9")
        settle(driver)
        check(driver.find_element(By.ID, "message0").text == "", "a good script clears the message")
        check(canvas_rgb(driver, canvas) != first, "and is drawn")

        before = canvas_rgb(driver, canvas)
        ActionChains(driver).move_to_element(canvas).click_and_hold().move_by_offset(80, 30).release().perform()
        settle(driver)
        turned = canvas_rgb(driver, canvas)
        check(turned != before, "a drag turns the view")
        driver.execute_script("arguments[0].dispatchEvent(new WheelEvent('wheel', {deltaY: -100, bubbles: true,"
                              " cancelable: true}))", canvas)
        settle(driver)
        check(canvas_rgb(driver, canvas) != turned, "the wheel zooms")
        # As many notches as the zoom's range takes, or more: the same picture, at once.
        pictures = []
        for notches in ["-20", "-1e9", "-Infinity", "20", "1e9", "Infinity"]:
            pictures.append(made_canvas_rgb(driver, "const c = window.chart; c.zoom(Number(arguments[0])); c.draw();"
                                            " return c.canvas;", notches))
        check(pictures[0] == pictures[1] == pictures[2] != pictures[3] == pictures[4] == pictures[5],
              "zooming out or in by 20, a billion or infinitely many notches: the same picture")
        driver.execute_script("window.chart.reset(); window.chart.zoom(1); window.chart.draw()")
        zoomed = canvas_rgb(driver, canvas)
        kept = driver.execute_script("return arguments[0].dispatchEvent(new WheelEvent('wheel', {deltaX: 100,"
                                     " bubbles: true, cancelable: true}))", canvas)
        settle(driver)
        check(kept and canvas_rgb(driver, canvas) == zoomed, "a sideways scroll is left to the page and zooms nothing")
        ActionChains(driver).double_click(canvas).perform()
        settle(driver)
        check(canvas_rgb(driver, canvas) == before, "a double click brings the first view back")
        check(driver.execute_script("return window.chart.png().startsWith('data:image/png;base64,')"),
              "the picture comes as a PNG")

        # Bad input: a message, and the page answers afterwards.
        for name, text in [("an empty script", ""), ("1 MB of text", "z = x" + " + x" * 262144),
                           ("binary garbage", "".join(chr(c) for c in range(1, 256)) * 4),
                           ("an unknown name", "z = q*w*e*r")]:
            started = time.time()
            result = driver.execute_script("return window.chart.setScript(1, arguments[0])", text)
            elapsed = time.time() - started
            answered = driver.execute_script("return 1 + 1") == 2
            told = result["ok"] or bool(result["message"])
            check(told and answered, "%s: %s (%.2f s)" % (name, result["message"] or "taken", elapsed))
        nan = driver.execute_script(
            "try { window.chart.setGrid(2, [[0, NaN], [1, 2]]); return 'taken'; } catch (e) { return e.message; }")
        check(nan == "taken", "data with NaN is taken (a hole)")
        refused = driver.execute_script(
            "try { window.chart.setGrid(2, [[NaN, NaN], [NaN, NaN]]); return ''; } catch (e) { return e.message; }")
        check("nothing to draw" in refused, "data without a finite point is refused: " + refused)
        for x, y, expected in [([0, 1], None, "x needs 3 values"), ([0, 1, 2, 3], None, "x needs 3 values"),
                               (None, [5], "y needs 2 values"), ([0, 1, 2], [5, 6], "taken")]:
            told = driver.execute_script(
                "try { window.chart.setGrid(2, [[1, 2, 3], [4, 5, 6]], arguments[0], arguments[1]); return 'taken'; }"
                " catch (e) { return e.message; }", x, y)
            check(told.startswith(expected), "a grid of 3 x 2 with x %s and y %s: %s" % (x, y, told))
        # A slot is 0, 1 or 2, whatever is asked of it.
        for call in ["setScript(%s, 'z = (x')", "setScript(%s, 'z = x')", "setGrid(%s, [[1, 2], [3, 4]])",
                     "setCurve(%s, [0, 1], [0, 1], [0, 1])"]:
            for slot in ["3", "-1", "0.5", "'1'"]:
                told = driver.execute_script(
                    "try { window.chart.%s; return 'taken'; } catch (e) { return e.message; }" % (call % slot))
                check(told.startswith("slot ") and told.endswith(" is not 0, 1 or 2"), "%s: %s" % (call % slot, told))
        # Styles refused before the module is touched: the record has room for
        # three names, and no refusal leaves memory behind.
        for style, expected in [({"labels": ["x", "y", "z", "W" * 63, "V" * 63]}, "labels takes three names"),
                                ({"labels": "xyz"}, "labels takes three names"),
                                ({"look": "toString"}, "a look is"), ({"colorBy": "w"}, "colorBy is"),
                                # Texts longer than their field, or with a NUL, were cut short and
                                # taken; numbers past 32 bits wrapped round.
                                ({"title": "a" * 300}, "title takes at most 255 bytes"),
                                ({"colorMap": "magma\0 and more"}, "colorMap takes at most 15 bytes"),
                                ({"labels": ["x", "y", "z" * 100]}, "label 2 takes at most 63 bytes"),
                                ({"samples": 4294967297}, "samples is a whole number"),
                                ({"samples": 1.9}, "samples is a whole number")]:
            told = driver.execute_script(
                "const m = window.chart.module, before = m.HEAP8.length; let told = 'taken';"
                "for (let i = 0; i < 20000; ++i) {"
                "  try { window.chart.setStyle(arguments[0]); } catch (e) { told = e.message; } }"
                "window.chart.setScript(1, 'z = x - y');"
                "return [told, m.HEAP8.length - before, window.chart.draw()];", style)
            check(told[0].startswith(expected) and told[1] == 0 and told[2] == 0,
                  "style %s refused 20000 times: %s, memory grown by %d bytes, drawn after: %d"
                  % (str(style)[:40], told[0][:40], told[1], told[2]))

        # Refusals are said, never taken as a change: a number the module
        # would have wrapped, a setting the object's prototype has, an angle
        # the library refuses.
        for call, expected in [("setView(NaN, 10, 0)", "setView(NaN, 10, 0): E_INVALIDARG"),
                               ("setSettings({zoom: 'big'})", "zoom is a whole number"),
                               ("setSettings({background: 2 ** 32 + 50})", "background is a whole number"),
                               ("setSettings({toString: 1})", "no setting toString"),
                               ("setRange(0.5, 0, 1)", "axis is a whole number"),
                               ("turn(2 ** 32 + 1, 0)", "right is a whole number"),
                               ("zoom(0.5)", "zoom takes a whole number")]:
            told = driver.execute_script(
                "try { window.chart.%s; return 'taken'; } catch (e) { return e.message; }" % call)
            check(told.startswith(expected), "%s: %s" % (call, told))
        # A script that does not compile in a slot of data leaves the data
        # drawn (it put the slot's last script back, or none); a surface of
        # 200000 rows is taken (one argument a row overflowed the stack).
        kept = driver.execute_script(
            "const chart = window.chart, m = chart.module;"
            "const picture = () => { chart.draw();"
            "  const b = new Uint8Array(m.HEAPU8.buffer, chart.pixels, chart.width * chart.height * 4);"
            "  let h = 0; for (let i = 0; i < b.length; i += 7) h = (h * 31 + b[i]) >>> 0; return h; };"
            "chart.setScript(2, '');"
            "const empty = picture();"
            "chart.setGrid(2, [[0, 1, 2], [1, 2, 3]]);"
            "const grid = picture(), told = chart.setScript(2, 'z = sin(');"
            "const after = picture();"
            "const rows = 200000, column = (f) => Array.from({length: rows}, (_, i) => [f(i, 0), f(i, 1)]);"
            "let tall = 'taken';"
            "try { chart.setSurface(2, column((i, j) => j), column((i) => i / rows), column((i, j) => i * j / rows)); }"
            "catch (e) { tall = e.message; }"
            "chart.setScript(2, '');"
            "return [empty !== grid, told.ok, grid === after, tall];")
        check(kept == [True, False, True, "taken"], "a failed script over data keeps the data drawn, a tall surface is"
              " taken: %s" % kept)

        # Charts made and then destroyed, or dropped by the page with their
        # canvas, give the module's memory back: each holds some 20 MB, and
        # 120 of them would take the module past its 2 GB.
        grown = driver.execute_async_script(
            "const done = arguments[arguments.length - 1], m = window.chart.module, before = m.HEAP8.length;"
            "const pause = () => new Promise((resolve) => setTimeout(resolve, 20));"
            "(async () => {"
            "  for (let i = 0; i < 120; ++i) {"
            "    const c = document.createElement('canvas'); c.width = 800; c.height = 600;"
            "    document.body.appendChild(c);"
            "    const chart = await TalvexChart.create(c, {scripts: ['z = x*y']});"
            "    if (i % 2 === 1 && chart.destroy) chart.destroy();"
            "    c.remove();"
            "    if (i % 8 === 7) { window.gc(); await pause(); }"
            "  }"
            "  window.chart.setScript(1, 'z = x + y');"
            "  return [(m.HEAP8.length - before) / 1048576, window.chart.draw()];"
            "})().then(done, (error) => done([String(error), -1]));")
        check(grown[1] == 0 and grown[0] < 400, "120 charts made and destroyed or dropped at 800 x 600: the module"
              " grew by %s MB and still draws" % grown[0])
        # A canvas without pixels, or options refused, reject the promise and
        # leave nothing of the chart behind (each would hold some 6 MB).
        refused = driver.execute_async_script(
            "const done = arguments[arguments.length - 1], m = window.chart.module, before = m.HEAP8.length;"
            "(async () => {"
            "  const told = [];"
            "  for (const [w, h, options] of [[0, 0, {}], [300, 0, {}], [800, 600, {style: {look: 'nope'}}],"
            "                                  [800, 600, {scripts: ['z = x', 'z = y', 'z = 1', 'z = 2']}],"
            "                                  [800, 600, {scripts: ['z = x', 'z = sin(']}]]) {"
            "    for (let i = 0; i < 100; ++i) {"
            "      const c = document.createElement('canvas'); c.width = w; c.height = h;"
            "      try { await TalvexChart.create(c, options); told.push('taken'); break; }"
            "      catch (e) { if (i === 0) told.push(e.message); }"
            "    }"
            "  }"
            "  return [told, (m.HEAP8.length - before) / 1048576];"
            "})().then(done, (error) => done([[String(error)], -1]));")
        check(refused[0][0].endswith("its canvas is 0 x 0 pixels, with no picture to draw")
              and refused[0][1].endswith("its canvas is 300 x 0 pixels, with no picture to draw")
              and refused[0][2].startswith("a look is") and refused[0][3].startswith("slot 3 is not")
              and refused[0][4].startswith("script 1, line 1: ")
              and 0 <= refused[1] < 100, "charts refused 100 times each: %s, the module grew by %s MB" % tuple(refused))
        destroyed = driver.execute_async_script(
            "const done = arguments[arguments.length - 1], c = document.createElement('canvas');"
            "TalvexChart.create(c, {}).then((chart) => { chart.destroy(); chart.destroy();"
            "  const told = [];"
            "  for (const call of [() => chart.setScript(0, 'z = x'), () => chart.setView(1, 2, 3),"
            "                      () => chart.turn(1, 1), () => chart.zoom(1), () => chart.setSharedBox(true),"
            "                      () => chart.setStyle({title: 'x'}), () => chart.setRange(0, 1, 2),"
            "                      () => chart.setSettings({zoom: 5}), () => chart.setGrid(0, [[1, 2], [3, 4]]),"
            "                      () => chart.reset()]) {"
            "    try { call(); told.push('taken'); } catch (e) { told.push(e.message); }"
            "  }"
            "  done(told.every((t) => t === 'the chart was destroyed') + ', ' + chart.draw());"
            "}, (error) => done(String(error)));")
        check(destroyed.startswith("true, -"), "a destroyed chart refuses whatever it is asked: " + destroyed)

        # The speed of turning three 100 x 100 surfaces in the chart style.
        driver.execute_script(
            "const grid = 'xgrid = 99\\nygrid = 99\\n';"
            "window.chart.setScript(0, grid + 'z = sin(x)*cos(y)');"
            "window.chart.setScript(1, grid + 'z = sqrt(x^2 + y^2)');"
            "window.chart.setScript(2, grid + 'z = exp((x*x + y*y)/(0-8))*cos(x*y)*3');")
        milliseconds = driver.execute_script(
            "const start = performance.now();"
            "for (let i = 0; i < 20; ++i) { window.chart.turn(4, 0); window.chart.draw(); }"
            "return (performance.now() - start) / 20;")
        print("      turning three 100 x 100 surfaces at %d x %d (chart style, 4 samples): %.1f frames a second"
              % (WIDTH, HEIGHT, 1000.0 / milliseconds))
        # The same under the mouse: drawn at one sample while it moves, at
        # the style's four once it rests.
        moving = driver.execute_script(
            "const c = document.getElementById('chart'), r = c.getBoundingClientRect();"
            "const at = (x) => ({button: 0, clientX: r.left + x, clientY: r.top + 20, bubbles: true});"
            "c.dispatchEvent(new MouseEvent('mousedown', at(10)));"
            "const start = performance.now();"
            "for (let i = 1; i <= 20; ++i) {"
            "  window.dispatchEvent(new MouseEvent('mousemove', at(10 + 4 * i))); window.chart.draw(); }"
            "const milliseconds = (performance.now() - start) / 20;"
            "const samples = window.chart.samples();"
            "window.dispatchEvent(new MouseEvent('mouseup', at(90)));"
            "return [milliseconds, samples];")
        print("      the same turned by the mouse (one sample while it moves): %.1f frames a second"
              % (1000.0 / moving[0]))
        check(moving[1] == 1, "the mouse turns the chart at one sample")
        settle(driver)
        rested = canvas_rgb(driver, canvas)
        driver.execute_script("window.chart.draw()")
        check(driver.execute_script("return window.chart.samples()") == 4 and canvas_rgb(driver, canvas) == rested,
              "at rest the chart is drawn at the style's four samples again")
        print("      talvex.js (the module with its wasm and font inside): %d bytes"
              % os.path.getsize(os.path.join(page, "talvex.js")))
        # A server without a favicon is no fault of the page's.
        logs = [entry for entry in driver.get_log("browser")
                if entry["level"] == "SEVERE" and "favicon.ico" not in entry["message"]]
        check(not logs, "no error in the browser's console %s" % logs[:3])
    finally:
        driver.quit()
        server.shutdown()
    return summary()


if __name__ == "__main__":
    sys.exit(main())
