"""The example notebook executed with Jupyter (nbconvert, on the kernel its
metadata names, installed as docs/python.md installs it, for the system's
Python with the package of this checkout on the native library of this
build), exported to HTML, and the export opened in headless Chromium with no
kernel behind it: its live chart draws the picture the notebook saved as
PNG, a drag turns it and a double click brings its view back.

notebook_test.py NOTEBOOK PYTHON_PACKAGE_DIRECTORY LIBRARY WORK_DIRECTORY
"""
import json
import os
import shutil
import subprocess
import sys

from selenium.webdriver.common.action_chains import ActionChains
from selenium.webdriver.common.by import By

from browser import canvas_rgb, check, chromium, made_canvas_rgb, summary, wait_for


def main():
    notebook, package, library, work = sys.argv[1:5]
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)
    env = dict(os.environ, PYTHONPATH=package, TALVEX_LIBRARY=library, PYTHONDONTWRITEBYTECODE="1",
               JUPYTER_RUNTIME_DIR=os.path.join(work, "runtime"), JUPYTER_CONFIG_DIR=os.path.join(work, "config"),
               JUPYTER_DATA_DIR=os.path.join(work, "data"), IPYTHONDIR=os.path.join(work, "ipython"))
    shutil.copy(notebook, os.path.join(work, "example.ipynb"))
    # The kernel the notebook names, installed with --user as a user does
    # (JUPYTER_DATA_DIR keeps it in the work directory); the kernel inherits
    # PYTHONPATH and TALVEX_LIBRARY from this environment.
    with open(notebook, encoding="utf-8") as file:
        kernel = json.load(file)["metadata"]["kernelspec"]["name"]
    installed = subprocess.run([sys.executable, "-m", "ipykernel", "install", "--user", "--name", kernel],
                               env=env, capture_output=True, text=True, timeout=120)
    check(installed.returncode == 0, "the notebook's kernel %s installs " % kernel + installed.stderr[-2000:])
    exported = subprocess.run(
        [sys.executable, "-m", "nbconvert", "--to", "html", "--execute", "--ExecutePreprocessor.timeout=120",
         "--output", "example.html", "example.ipynb"],
        cwd=work, env=env, capture_output=True, text=True, timeout=300)
    check(exported.returncode == 0, "the notebook executes and exports to HTML " + exported.stderr[-2000:])
    if exported.returncode != 0:
        return summary()

    driver = chromium()
    try:
        driver.get("file://" + os.path.join(os.path.abspath(work), "example.html"))
        ready = wait_for(driver, "const c = document.querySelector('.talvex-interactive canvas');"
                                 "return c !== null && c.dataset.ready === 'yes'", 30)
        check(ready, "the export's live chart starts without a kernel")
        if not ready:
            return summary()
        canvas = driver.find_element(By.CSS_SELECTOR, ".talvex-interactive canvas")
        first = canvas_rgb(driver, canvas)
        # The PNG the notebook saved from the same chart, shown in the export
        # as a data URL (which does not taint a canvas, as a file would).
        saved = made_canvas_rgb(
            driver,
            "const images = Array.from(document.querySelectorAll('img')).filter("
            "  (i) => i.src.startsWith('data:image/png') && i.naturalWidth === arguments[0].width);"
            "const image = images[images.length - 1];"
            "const c = document.createElement('canvas'); c.width = image.naturalWidth; c.height = image.naturalHeight;"
            "c.getContext('2d').drawImage(image, 0, 0); return c;", canvas)
        check(saved == first, "it draws the chart's own picture, as the notebook saved it")
        ActionChains(driver).move_to_element(canvas).click_and_hold().move_by_offset(60, 20).release().perform()
        wait_for(driver, "return false", 0.3)
        turned = canvas_rgb(driver, canvas)
        check(turned != first, "a drag turns it")
        ActionChains(driver).double_click(canvas).perform()
        wait_for(driver, "return false", 0.3)
        check(canvas_rgb(driver, canvas) != turned, "a double click resets its view")
    finally:
        driver.quit()
    return summary()


if __name__ == "__main__":
    sys.exit(main())
