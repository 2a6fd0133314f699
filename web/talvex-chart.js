// TalvexChart: a chart of the WebAssembly library on a page's <canvas>.
// Load talvex.js (the module, the wasm inside it) first, then this file;
// both are plain scripts, so a page opened from the file system works.
//
//   const chart = await TalvexChart.create(canvas, {scripts: ['z = sin(x)*cos(y)']});
//   chart.setScript(1, 'x = cos(t)\ny = sin(t)\nz = t/5');
//   chart.setGrid(2, [[0, 1], [1, 0]]);
//   chart.setStyle({colorMap: 'magma', title: 'Waves'});
//
// A left drag turns the view, the wheel zooms, a double click resets.
// The chart draws when something changed, on the next animation frame,
// never in a loop of its own.
(function (global) {
  'use strict';

  // The layout of TalvexStyle (talvex_native.h) in the module's memory;
  // src/platform/web/module.cpp checks it against the compiler's.
  const STYLE = {
    size: 504, look: 4, colorMap: 8, colorBy: 24, lighting: 28, samples: 32, axes: 36, colorBar: 40,
    equalAspect: 44, textSize: 48, title: 56, axisNames: 312, axisNameSize: 64,
  };
  const LOOKS = {classic: 0, chart: 1};
  const COORDINATES = {x: 0, y: 1, z: 2};
  const E_INVALIDARG = -2147024809;
  const WM_MBUTTONUP = 0x0208;

  let modulePromise = null;

  // A slot is 0, 1 or 2 as a number: the module would take 0.5 or '1' as
  // some other slot, and the chart keeps each slot's last good script by it.
  function checkSlot(slot) {
    if (!(Number.isInteger(slot) && slot >= 0 && slot <= 2)) throw new Error('slot ' + slot + ' is not 0, 1 or 2');
  }

  // What a chart holds in the module: its control, its window and its
  // picture's bytes (some 20 MB at 800 x 600 with four samples). The
  // module's memory never shrinks and is shared by every chart of the page,
  // so a chart the page drops without destroy() (a notebook cell run again,
  // its output cleared) gives it back once the browser has collected it;
  // nothing outside its canvas refers to a chart for that to happen.
  function release(held) {
    held.module._TALVEX_ControlDestroy(held.handle);
    held.module._talvex_window_destroy(held.host);
    held.module._free(held.pixels);
  }
  const dropped = typeof FinalizationRegistry === 'function' ? new FinalizationRegistry(release) : null;

  // The module, made once for every chart of the page.
  function loadModule() {
    if (modulePromise === null) {
      if (typeof global.createTalvexModule !== 'function') {
        return Promise.reject(new Error('load talvex.js before talvex-chart.js'));
      }
      modulePromise = global.createTalvexModule();
    }
    return modulePromise;
  }

  class TalvexChart {
    // A chart on canvas: options.scripts (up to three texts), options.style
    // (as setStyle takes it). Resolves once the first picture is drawn.
    static async create(canvas, options = {}) {
      const module = await loadModule();
      const chart = new TalvexChart(module, canvas);
      try {
        chart.setStyle(Object.assign({look: 'chart', samples: 4}, options.style || {}));
        (options.scripts || []).forEach((text, slot) => {
          if (text) chart.setScript(slot, text);
        });
      } catch (error) {
        // A chart the caller never gets is given back at once, not when the
        // page's collector comes round to it.
        chart.destroy();
        throw error;
      }
      chart.draw();
      return chart;
    }

    constructor(module, canvas) {
      if (!(canvas.width > 0 && canvas.height > 0)) {
        // The library would take the size and then draw nothing, ever.
        throw new Error('the chart could not start: its canvas is ' + canvas.width + ' x ' + canvas.height +
                        ' pixels, with no picture to draw');
      }
      this.module = module;
      this.canvas = canvas;
      this.width = canvas.width;
      this.height = canvas.height;
      this.host = module._talvex_window_create(this.width, this.height);
      this.handle = module._TALVEX_ControlCreate();
      this.pixels = module._malloc(this.width * this.height * 4);
      // The held record refers to the module, never to the chart.
      this.held = {module, handle: this.handle, host: this.host, pixels: this.pixels};
      let code = module._TALVEX_ControlInit(this.handle, this.host, 0, 1);
      if (code === 0) code = module._TALVEX_ControlSize(this.handle, this.width, this.height);
      if (code !== 0) {
        const sentence = this.sentence(code);
        release(this.held);
        throw new Error('the chart could not start: ' + sentence);
      }
      if (dropped !== null) dropped.register(this, this.held, this);
      this.context = canvas.getContext('2d');
      this.frameRequested = false;
      // While the mouse turns or zooms the chart it is drawn at
      // movingSamples a pixel (null: the style's own), and once more at the
      // style's samples when the mouse has rested for restMilliseconds.
      this.movingSamples = 1;
      this.restMilliseconds = 200;
      this.restingSamples = null;
      this.restTimer = null;
      // The last text of each slot that compiled: a failed compile empties
      // a slot, and the picture is to keep what it showed.
      this.goodScripts = ['', '', ''];
      this.listen();
    }

    // Gives the chart's memory in the module back and stops its mouse. The
    // chart is then done with: the library refuses its calls (a handle of 0,
    // never another chart's), and draw() returns its code.
    destroy() {
      if (this.handle === 0) return;
      if (dropped !== null) dropped.unregister(this);
      if (this.restTimer !== null) clearTimeout(this.restTimer);
      this.restTimer = null;
      this.unlisten();
      release(this.held);
      this.handle = this.host = this.pixels = 0;
    }

    // The library's sentence for a code.
    sentence(code) {
      return this.module.UTF8ToString(this.module._talvex_error_text(code));
    }

    // A text in the module's memory, freed by the caller.
    text(value) {
      const size = this.module.lengthBytesUTF8(value) + 1;
      const address = this.module._malloc(size);
      this.module.stringToUTF8(value, address, size);
      return address;
    }

    // A script into slot 0, 1 or 2 ("" empties it), calculated at once.
    // Returns {ok, code, line, message}: line counts from 1, 0 when the
    // script compiled; a slot whose script fails keeps its last picture.
    setScript(slot, text) {
      if (this.handle === 0) throw new Error('the chart was destroyed');
      checkSlot(slot);
      const code = this.compile(slot, String(text));
      if (code !== 0) {
        const line = this.module._TALVEX_ControlScriptGetErrorLine(this.handle, slot) + 1;
        const message = this.slotError(slot).message;
        this.compile(slot, this.goodScripts[slot]);
        this.module._TALVEX_ControlCalculate(this.handle);
        return {ok: false, code, line, message};
      }
      this.goodScripts[slot] = String(text);
      this.module._TALVEX_ControlCalculate(this.handle);
      const failure = this.slotError(slot);
      this.redraw();
      return failure === null ? {ok: true, code: 0, line: 0, message: ''} : failure;
    }

    // The library's compile of a text (any line ends).
    compile(slot, text) {
      const address = this.text(text);
      const code = this.module._talvex_set_script(this.handle, slot, address);
      this.module._free(address);
      return code;
    }

    // What the last calculation said of the slot, or null.
    slotError(slot) {
      const m = this.module;
      const code = m._malloc(4), text = m._malloc(512);
      m._talvex_get_slot_error(this.handle, slot, code, text, 512);
      const result = m.HEAP32[code >> 2], message = m.UTF8ToString(text);
      m._free(code);
      m._free(text);
      return result === 0 ? null : {ok: false, code: result, line: 0, message};
    }

    // Heights z (an array of rows, x along each row) over a grid into a
    // slot; x and y, when given, one value a column and one a row. NaN
    // leaves a hole. Throws with the library's reason for data it refuses.
    setGrid(slot, z, x = null, y = null) {
      checkSlot(slot);
      const rows = z.length, columns = rows > 0 ? z[0].length : 0;
      const flat = [];
      z.forEach((row) => {
        if (row.length !== columns) throw new Error('every row of z needs ' + columns + ' values');
        for (const value of row) flat.push(Number(value));
      });
      // The library reads columns values of x and rows of y: shorter arrays
      // would give it whatever lies beyond them in the module's memory.
      if (x != null && x.length !== columns) throw new Error('x needs ' + columns + ' values, one a column');
      if (y != null && y.length !== rows) throw new Error('y needs ' + rows + ' values, one a row');
      this.setData((why, size, arrays) => this.module._talvex_set_grid(
          this.handle, slot, columns, rows, arrays[0], arrays[1], arrays[2], why, size), [flat, x, y]);
    }

    // Any surface as three arrays of rows of one shape (a sphere, a torus).
    setSurface(slot, x, y, z) {
      checkSlot(slot);
      const rows = z.length, columns = rows > 0 ? z[0].length : 0;
      const flat = (array, name) => {
        if (array.length !== rows || array.some((row) => row.length !== columns)) {
          throw new Error(name + ' needs ' + rows + ' rows of ' + columns + ' values, as z');
        }
        return [].concat(...array.map((row) => Array.from(row, Number)));
      };
      const arrays = [flat(x, 'x'), flat(y, 'y'), flat(z, 'z')];
      this.setData((why, size, addresses) => this.module._talvex_set_surface(
          this.handle, slot, columns, rows, addresses[0], addresses[1], addresses[2], why, size), arrays);
    }

    // Points (x[i], y[i], z[i]) as a cloud, or joined in order as a curve.
    setPoints(slot, x, y, z) { this.setLine(slot, x, y, z, '_talvex_set_points'); }
    setCurve(slot, x, y, z) { this.setLine(slot, x, y, z, '_talvex_set_curve'); }

    setLine(slot, x, y, z, name) {
      checkSlot(slot);
      if (x.length !== y.length || y.length !== z.length) throw new Error('x, y and z need one length');
      this.setData((why, size, arrays) => this.module[name](
          this.handle, slot, z.length, arrays[0], arrays[1], arrays[2], why, size), [x, y, z]);
    }

    // Copies the arrays (null stays null) into the module, calls set, frees.
    setData(set, arrays) {
      const m = this.module;
      const addresses = arrays.map((values) => {
        if (values === null || values === undefined) return 0;
        const address = m._malloc(Math.max(1, values.length) * 8);
        m.HEAPF64.set(Array.from(values, Number), address / 8);
        return address;
      });
      const why = m._malloc(256);
      const code = set(why, 256, addresses);
      const reason = m.UTF8ToString(why);
      addresses.forEach((address) => { if (address) m._free(address); });
      m._free(why);
      if (code !== 0) throw new Error(code === E_INVALIDARG && reason ? reason : this.sentence(code));
      this.redraw();
    }

    // The style: look ('chart' or 'classic'), colorMap, colorBy ('x', 'y'
    // or 'z'), title, labels (three names), samples (1 or 4), textSize
    // (pixels), lighting, axes, colorBar, equalAspect. Fields not given keep
    // their value. Throws with the
    // library's reason, keeping the old style, for a value it refuses.
    setStyle(options) {
      // Every field is checked before the record is made: the record has room
      // for three names, and a throw must not leave it allocated.
      const own = (table, key) => Object.prototype.hasOwnProperty.call(table, key);
      if ('look' in options && !own(LOOKS, options.look)) {
        throw new Error('a look is "chart" or "classic", not ' + options.look);
      }
      if ('colorBy' in options && !own(COORDINATES, options.colorBy)) {
        throw new Error('colorBy is "x", "y" or "z", not ' + options.colorBy);
      }
      if ('labels' in options && !(Array.isArray(options.labels) && options.labels.length === 3)) {
        throw new Error('labels takes three names (x, y, z), not ' + options.labels);
      }
      this.rested();
      const m = this.module;
      const style = m._malloc(STYLE.size), why = m._malloc(256);
      let code, reason;
      try {
        m.HEAPU32[style >> 2] = STYLE.size;
        m._talvex_get_style(this.handle, style);
        const int = (offset, value) => { m.HEAP32[(style + offset) >> 2] = value ? Number(value) : 0; };
        const string = (offset, value, size) => { m.stringToUTF8(String(value), style + offset, size); };
        if ('look' in options) int(STYLE.look, LOOKS[options.look]);
        if ('colorMap' in options) string(STYLE.colorMap, options.colorMap, 16);
        if ('colorBy' in options) int(STYLE.colorBy, COORDINATES[options.colorBy]);
        // The library refuses a size outside what it draws, with its reason.
        if ('textSize' in options) m.HEAPF64[(style + STYLE.textSize) >> 3] = Number(options.textSize);
        if ('title' in options) string(STYLE.title, options.title, 256);
        if ('labels' in options) options.labels.forEach((name, axis) =>
          string(STYLE.axisNames + axis * STYLE.axisNameSize, name, STYLE.axisNameSize));
        for (const field of ['samples', 'lighting', 'axes', 'colorBar', 'equalAspect']) {
          if (field in options) int(STYLE[field], field === 'samples' ? options.samples : options[field] ? 1 : 0);
        }
        code = m._talvex_set_style(this.handle, style, why, 256);
        reason = m.UTF8ToString(why);
      } finally {
        m._free(why);
        m._free(style);
      }
      if (code !== 0) throw new Error(reason || this.sentence(code));
      this.redraw();
    }

    // The classic look's settings, as the 33 functions set them: zoom
    // (0 .. 100), background and pointColor (0xRRGGBB), solid, points, axes,
    // leftHanded, zDistance. Fields not given keep their value.
    setSettings(options) {
      const m = this.module, h = this.handle;
      const calls = {
        zoom: (v) => m._TALVEX_ControlSetScale(h, v),
        background: (v) => m._TALVEX_ControlSetBackgroundColor(h, v),
        pointColor: (v) => m._TALVEX_ControlSetPointColor(h, v),
        solid: (v) => m._TALVEX_ControlSetSolid(h, v ? 1 : 0),
        points: (v) => m._TALVEX_ControlSetPointVisible(h, v ? 1 : 0),
        axes: (v) => m._TALVEX_ControlSetAxisVisible(h, v ? 1 : 0),
        // The buffers are made anew, empty, for the new direction of z: a
        // calculation fills them (an empty chart has nothing to fill).
        leftHanded: (v) => {
          const code = v ? m._TALVEX_ControlSetLeftHand(h) : m._TALVEX_ControlSetRightHand(h);
          if (code === 0) m._TALVEX_ControlCalculate(h);
          return code;
        },
        zDistance: (v) => m._TALVEX_ControlSetZDistance(h, v),
      };
      for (const [field, value] of Object.entries(options)) {
        if (!(field in calls)) throw new Error('no setting ' + field);
        const code = calls[field](value);
        if (code !== 0) throw new Error(field + ': ' + this.sentence(code));
      }
      this.redraw();
    }

    // The range of an axis (0 x, 1 y, 2 z) that data is drawn in, or the
    // data's own again for null.
    setRange(axis, low = null, high = null) {
      const why = this.module._malloc(256);
      const code = this.module._talvex_set_axis_range(this.handle, axis, low === null ? NaN : low,
                                                      high === null ? NaN : high, why, 256);
      const reason = this.module.UTF8ToString(why);
      this.module._free(why);
      if (code !== 0) throw new Error(reason || this.sentence(code));
      this.redraw();
    }

    // Whether every data slot shares one box, the union of their ranges.
    setSharedBox(shared) {
      this.module._talvex_set_shared_box(this.handle, shared ? 1 : 0);
      this.redraw();
    }

    // The view's angles in degrees, as talvex_set_view_angles takes them
    // (the chart style: elevation, azimuth, roll).
    setView(first, second, third) {
      this.module._talvex_set_view_angles(this.handle, first, second, third);
      this.redraw();
    }

    // The view: a left drag of so many pixels, as the mouse turns it.
    turn(right, down) {
      this.module._talvex_turn_view(this.handle, right, down);
      this.redraw();
    }

    // Zoom in (a positive number of wheel notches) or out, 0.1 a notch.
    zoom(notches) {
      // The library keeps the zoom within 0.4 .. 2.0: one notch brings any
      // zoom into that range, 16 more cross it, so more notches change
      // nothing (and Infinity would never end).
      const count = Math.min(Math.abs(notches), 32);
      for (let i = 0; i < count; ++i) {
        // A wheel message's delta sits in the high word of its first parameter.
        this.module._TALVEX_ControlMouseWheel(this.handle, (notches > 0 ? 120 : -120) << 16, 0);
      }
      this.redraw();
    }

    // Zoom 1.0 and the first view of the look again, as the middle button
    // gives them in every host.
    reset() {
      const window = this.module._talvex_window_find_child(this.host, 1);
      this.module._talvex_window_send(window, WM_MBUTTONUP, 0, 0);
      this.redraw();
    }

    // Whether a picture is still to come: a frame asked for, or the one
    // drawn when the mouse rests.
    get pending() { return this.frameRequested || this.restTimer !== null; }

    // Draws on the next animation frame (once, however many changes).
    redraw() {
      if (this.frameRequested) return;
      this.frameRequested = true;
      const frame = global.requestAnimationFrame || ((callback) => setTimeout(callback, 0));
      frame(() => {
        this.frameRequested = false;
        this.draw();
      });
    }

    // The mouse moves the view: fewer samples until it rests. A frame at
    // one sample takes about half the time of one at four.
    moving() {
      if (this.movingSamples === null) return;
      if (this.restingSamples === null) {
        const samples = this.samples();
        if (samples > this.movingSamples) {
          this.restingSamples = samples;
          this.samples(this.movingSamples);
        }
      }
      if (this.restTimer !== null) clearTimeout(this.restTimer);
      this.restTimer = setTimeout(() => this.rested(), this.restMilliseconds);
    }

    // The mouse rests: the style's own samples again, and a picture with them.
    rested() {
      if (this.restTimer !== null) clearTimeout(this.restTimer);
      this.restTimer = null;
      if (this.restingSamples === null) return;
      this.samples(this.restingSamples);
      this.restingSamples = null;
      this.redraw();
    }

    // The style's samples a pixel; with a number, sets them first.
    samples(count = null) {
      const m = this.module;
      const style = m._malloc(STYLE.size);
      m.HEAPU32[style >> 2] = STYLE.size;
      m._talvex_get_style(this.handle, style);
      if (count !== null) {
        m.HEAP32[(style + STYLE.samples) >> 2] = count;
        m._talvex_set_style(this.handle, style, 0, 0);
      }
      const samples = m.HEAP32[(style + STYLE.samples) >> 2];
      m._free(style);
      return samples;
    }

    // Draws now; returns the library's code.
    draw() {
      const m = this.module;
      const code = m._talvex_web_picture(this.handle, this.pixels, this.width, this.height);
      if (code !== 0) return code;
      // A view of the module's memory, made anew each time (memory that
      // grows leaves old views empty); putImageData copies it.
      const bytes = new Uint8ClampedArray(m.HEAPU8.buffer, this.pixels, this.width * this.height * 4);
      this.context.putImageData(new ImageData(bytes, this.width, this.height), 0, 0);
      return 0;
    }

    // A PNG of the picture, as a data URL.
    png() { return this.canvas.toDataURL('image/png'); }

    // The page's own listeners (mousemove and mouseup of the window, so that a
    // drag may leave the canvas) are there only during a drag: otherwise the
    // window would keep every chart alive, dropped or not.
    listen() {
      let last = null;
      const move = (event) => {
        const right = event.clientX - last.x, down = event.clientY - last.y;
        last = {x: event.clientX, y: event.clientY};
        if (right !== 0 || down !== 0) {
          this.moving();
          this.turn(right, down);
        }
      };
      const up = () => {
        last = null;
        global.removeEventListener('mousemove', move);
        global.removeEventListener('mouseup', up);
      };
      const down = (event) => {
        if (event.button !== 0) return;
        if (last === null) {
          global.addEventListener('mousemove', move);
          global.addEventListener('mouseup', up);
        }
        last = {x: event.clientX, y: event.clientY};
      };
      const wheel = (event) => {
        // A sideways scroll (deltaX alone) is the page's, not a zoom out.
        if (event.deltaY === 0) return;
        event.preventDefault();
        this.moving();
        this.zoom(event.deltaY < 0 ? 1 : -1);
      };
      const reset = () => this.reset();
      this.canvas.addEventListener('mousedown', down);
      this.canvas.addEventListener('wheel', wheel, {passive: false});
      this.canvas.addEventListener('dblclick', reset);
      this.unlisten = () => {
        up();
        this.canvas.removeEventListener('mousedown', down);
        this.canvas.removeEventListener('wheel', wheel, {passive: false});
        this.canvas.removeEventListener('dblclick', reset);
      };
    }
  }

  global.TalvexChart = TalvexChart;
})(typeof window !== 'undefined' ? window : globalThis);
