"""What the browser tests share: headless Chromium through Debian's
chromium-driver, checks that print as they go, a page's canvas read back as
r, g, b bytes, and a static server on 127.0.0.1."""
import base64
import functools
import http.server
import threading
import time

from selenium import webdriver
from selenium.webdriver.chrome.options import Options

failures = []


def check(condition, what):
    print(("ok    " if condition else "FAIL  ") + what)
    if not condition:
        failures.append(what)


def summary():
    """The exit status of the test: 1 when a check failed."""
    print("%d checks failed" % len(failures) if failures else "every check passed")
    return 1 if failures else 0


def chromium():
    options = Options()
    # window.gc(): a test can have what a page dropped collected now.
    for argument in ["--headless=new", "--no-sandbox", "--disable-gpu", "--disable-dev-shm-usage",
                     "--js-flags=--expose-gc"]:
        options.add_argument(argument)
    driver = webdriver.Chrome(options=options)
    driver.set_script_timeout(60)
    return driver


def serve(directory):
    """A static server of directory on 127.0.0.1, on a port of its own; its
    shutdown() stops it."""
    handler = functools.partial(http.server.SimpleHTTPRequestHandler, directory=directory)
    http.server.SimpleHTTPRequestHandler.log_message = lambda *args: None
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server


def wait_for(driver, script, seconds=10):
    """Whether script returns a true value within seconds."""
    deadline = time.time() + seconds
    while time.time() < deadline:
        if driver.execute_script(script):
            return True
        time.sleep(0.05)
    return False


# A canvas's pixels as a base64 text of r, g, b bytes, top row first.
_RGB = ("const rgb = (c) => { const d = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;"
        "let s = ''; for (let i = 0; i < d.length; i += 4) s += String.fromCharCode(d[i], d[i + 1], d[i + 2]);"
        "return btoa(s); };")


def canvas_rgb(driver, canvas):
    """The pixels of a canvas element as r, g, b bytes, top row first."""
    return base64.b64decode(driver.execute_script(_RGB + "return rgb(arguments[0]);", canvas))


def made_canvas_rgb(driver, body, *arguments):
    """The pixels, as canvas_rgb gives them, of the canvas that the function
    body makes (of the page's elements in arguments)."""
    return base64.b64decode(driver.execute_script(_RGB + "return rgb((function () {" + body + "}).apply(null, "
                                                  "arguments));", *arguments))


def settle(driver, chart="window.chart"):
    """Waits until the chart has drawn what is pending."""
    wait_for(driver, "return !%s.pending" % chart, 2)
