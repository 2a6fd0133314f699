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

  // A whole number within low .. high: the module takes 32-bit integers,
  // and would make 2**32 + 50 into 50, 1.9 into 1 and 'big' into 0.
  function checkWhole(name, value, low = -2147483648, high = 2147483647) {
    if (!(Number.isInteger(value) && value >= low && value <= high)) {
      throw new Error(name + ' is a whole number from ' + low + ' to ' + high + ', not ' + value);
    }
  }

  // A text for a field of size bytes: the module would cut a longer one,
  // or one with a NUL, short and take what was left.
  function checkText(module, name, value, size) {
    const text = String(value);
    if (text.includes('\0') || module.lengthBytesUTF8(text) >= size) {
      throw new Error(name + ' takes at most ' + (size - 1) + ' bytes of UTF-8 and no NUL, not ' +
                      module.lengthBytesUTF8(text) + (text.includes('\0') ? ' with a NUL' : ''));
    }
    return text;
  }

  // Memory of the module, one piece for each size, handed to use and freed
  // after it whatever it does. Each piece starts with a 0 byte, so that a
  // sentence the library did not write reads as none, never as what lay
  // there before. _malloc gives 0 when the page's module cannot grow, and
  // writing there would overwrite the module's own memory: an Error instead.
  function withMemory(module, sizes, use) {
    const addresses = [];
    try {
      for (const size of sizes) {
        const address = module._malloc(size);
        if (address === 0) throw new Error('E_OUTOFMEMORY: the page has no memory left for the chart');
        module.HEAPU8[address] = 0;
        addresses.push(address);
      }
      return use(...addresses);
    } finally {
      addresses.forEach((address) => module._free(address));
    }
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
          if (!text) return;
          const told = chart.setScript(slot, text);
          if (!told.ok) throw new Error('script ' + slot + (told.line > 0 ? ', line ' + told.line : '') + ': ' + told.message);
        });
        const code = chart.draw();
        if (code !== 0) throw new Error('the chart could not draw: ' + chart.sentence(code));
      } catch (error) {
        // A chart the caller never gets is given back at once, not when the
        // page's collector comes round to it.
        chart.destroy();
        throw error;
      }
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
      this.pixels = module._malloc(this.width * this.height * 4);
      if (this.pixels === 0) throw new Error('the chart could not start: the page has no memory left for its picture');
      this.host = module._talvex_window_create(this.width, this.height);
      this.handle = module._TALVEX_ControlCreate();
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
      // What puts each slot's last good content back (its script or its
      // data; null: empty): a failed compile empties a slot, and the
      // picture is to keep what it showed.
      this.restore = [null, null, null];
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

    // Throws for a chart that was destroyed: its calls would reach the
    // library with a handle of 0 and be refused there, unseen.
    alive() {
      if (this.handle === 0) throw new Error('the chart was destroyed');
    }

    // Throws with the library's sentence for a code other than 0.
    check(code, what) {
      if (code !== 0) throw new Error(what + ': ' + this.sentence(code));
    }


    // A script into slot 0, 1 or 2 ("" empties it), calculated at once.
    // Returns {ok, code, line, message}: line counts from 1, 0 when the
    // script compiled; a slot whose script fails keeps its last picture.
    setScript(slot, text) {
      this.alive();
      checkSlot(slot);
      const script = String(text);
      const code = this.compile(slot, script);
      if (code !== 0) {
        const line = this.module._TALVEX_ControlScriptGetErrorLine(this.handle, slot) + 1;
        const message = this.slotError(slot).message;
        if (this.restore[slot] !== null) this.restore[slot]();
        else this.compile(slot, '');
        this.module._TALVEX_ControlCalculate(this.handle);
        return {ok: false, code, line, message};
      }
      this.restore[slot] = () => this.compile(slot, script);
      this.module._TALVEX_ControlCalculate(this.handle);
      const failure = this.slotError(slot);
      this.redraw();
      return failure === null ? {ok: true, code: 0, line: 0, message: ''} : failure;
    }

    // The library's compile of a text (any line ends).
    compile(slot, text) {
      const m = this.module, size = m.lengthBytesUTF8(text) + 1;
      return withMemory(m, [size], (address) => {
        m.stringToUTF8(text, address, size);
        return m._talvex_set_script(this.handle, slot, address);
      });
    }

    // What the last calculation said of the slot, or null.
    slotError(slot) {
      const m = this.module;
      return withMemory(m, [4, 512], (code, text) => {
        m.HEAP32[code >> 2] = 0;
        m._talvex_get_slot_error(this.handle, slot, code, text, 512);
        const result = m.HEAP32[code >> 2];
        return result === 0 ? null : {ok: false, code: result, line: 0, message: m.UTF8ToString(text)};
      });
    }

    // Heights z (an array of rows, x along each row) over a grid into a
    // slot; x and y, when given, one value a column and one a row. NaN
    // leaves a hole. Throws with the library's reason for data it refuses.
    setGrid(slot, z, x = null, y = null) {
      this.alive();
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
      this.setData(slot, (why, size, arrays) => this.module._talvex_set_grid(
          this.handle, slot, columns, rows, arrays[0], arrays[1], arrays[2], why, size), [flat, x, y]);
    }

    // Any surface as three arrays of rows of one shape (a sphere, a torus).
    setSurface(slot, x, y, z) {
      this.alive();
      checkSlot(slot);
      const rows = z.length, columns = rows > 0 ? z[0].length : 0;
      const flat = (array, name) => {
        if (array.length !== rows || array.some((row) => row.length !== columns)) {
          throw new Error(name + ' needs ' + rows + ' rows of ' + columns + ' values, as z');
        }
        // A loop, not concat(...rows): one argument a row overflows the
        // stack for a tall surface.
        const values = new Float64Array(rows * columns);
        let at = 0;
        for (const row of array) for (const value of row) values[at++] = Number(value);
        return values;
      };
      const arrays = [flat(x, 'x'), flat(y, 'y'), flat(z, 'z')];
      this.setData(slot, (why, size, addresses) => this.module._talvex_set_surface(
          this.handle, slot, columns, rows, addresses[0], addresses[1], addresses[2], why, size), arrays);
    }

    // Points (x[i], y[i], z[i]) as a cloud, or joined in order as a curve.
    setPoints(slot, x, y, z) { this.setLine(slot, x, y, z, '_talvex_set_points'); }
    setCurve(slot, x, y, z) { this.setLine(slot, x, y, z, '_talvex_set_curve'); }

    setLine(slot, x, y, z, name) {
      this.alive();
      checkSlot(slot);
      if (x.length !== y.length || y.length !== z.length) throw new Error('x, y and z need one length');
      this.setData(slot, (why, size, arrays) => this.module[name](
          this.handle, slot, z.length, arrays[0], arrays[1], arrays[2], why, size), [x, y, z]);
    }

    // Data into a slot: a copy of the arrays (null stays null) is kept, so
    // that a script that fails to compile in the slot later puts it back.
    setData(slot, set, arrays) {
      const kept = arrays.map((values) => (values === null || values === undefined ? null : Float64Array.from(values, Number)));
      const told = this.putData(set, kept);
      if (told.code !== 0) throw new Error(told.code === E_INVALIDARG && told.reason ? told.reason : this.sentence(told.code));
      this.restore[slot] = () => this.putData(set, kept);
      this.redraw();
    }

    // Copies the arrays into the module, calls set, frees; the code and the
    // library's reason.
    putData(set, arrays) {
      const m = this.module;
      const present = arrays.filter((values) => values !== null);
      return withMemory(m, [256, ...present.map((values) => Math.max(1, values.length) * 8)], (why, ...held) => {
        let next = 0;
        const addresses = arrays.map((values) => {
          if (values === null) return 0;
          const address = held[next++];
          m.HEAPF64.set(values, address / 8);
          return address;
        });
        const code = set(why, 256, addresses);
        return {code, reason: m.UTF8ToString(why)};
      });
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
      this.alive();
      const m = this.module;
      const texts = {};
      if ('colorMap' in options) texts.colorMap = checkText(m, 'colorMap', options.colorMap, 16);
      if ('title' in options) texts.title = checkText(m, 'title', options.title, 256);
      if ('labels' in options) {
        texts.labels = options.labels.map((name, axis) => checkText(m, 'label ' + axis, name, STYLE.axisNameSize));
      }
      // Any whole number: the library says why one is not 1 or 4.
      if ('samples' in options) checkWhole('samples', options.samples);
      this.rested();
      const told = withMemory(m, [STYLE.size, 256], (style, why) => {
        m.HEAPU32[style >> 2] = STYLE.size;
        m._talvex_get_style(this.handle, style);
        const int = (offset, value) => { m.HEAP32[(style + offset) >> 2] = value ? Number(value) : 0; };
        const string = (offset, value, size) => { m.stringToUTF8(value, style + offset, size); };
        if ('look' in options) int(STYLE.look, LOOKS[options.look]);
        if ('colorMap' in options) string(STYLE.colorMap, texts.colorMap, 16);
        if ('colorBy' in options) int(STYLE.colorBy, COORDINATES[options.colorBy]);
        // The library refuses a size outside what it draws, with its reason.
        if ('textSize' in options) m.HEAPF64[(style + STYLE.textSize) >> 3] = Number(options.textSize);
        if ('title' in options) string(STYLE.title, texts.title, 256);
        if ('labels' in options) texts.labels.forEach((name, axis) =>
          string(STYLE.axisNames + axis * STYLE.axisNameSize, name, STYLE.axisNameSize));
        for (const field of ['samples', 'lighting', 'axes', 'colorBar', 'equalAspect']) {
          if (field in options) int(STYLE[field], field === 'samples' ? options.samples : options[field] ? 1 : 0);
        }
        const code = m._talvex_set_style(this.handle, style, why, 256);
        return {code, reason: m.UTF8ToString(why)};
      });
      if (told.code !== 0) throw new Error(told.reason || this.sentence(told.code));
      this.redraw();
    }

    // The classic look's settings, as the 33 functions set them: zoom
    // (0 .. 100), background and pointColor (0xRRGGBB), solid, points, axes,
    // leftHanded, zDistance. Fields not given keep their value.
    setSettings(options) {
      this.alive();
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
      // Every field is checked before the first is set.
      const whole = {zoom: [-2147483648, 2147483647], background: [0, 0xFFFFFF], pointColor: [0, 0xFFFFFF]};
      for (const [field, value] of Object.entries(options)) {
        if (!Object.prototype.hasOwnProperty.call(calls, field)) throw new Error('no setting ' + field);
        if (Object.prototype.hasOwnProperty.call(whole, field)) checkWhole(field, value, ...whole[field]);
      }
      for (const [field, value] of Object.entries(options)) {
        const code = calls[field](value);
        if (code !== 0) throw new Error(field + ': ' + this.sentence(code));
      }
      this.redraw();
    }

    // The range of an axis (0 x, 1 y, 2 z) that data is drawn in, or the
    // data's own again for null.
    setRange(axis, low = null, high = null) {
      this.alive();
      checkWhole('axis', axis);
      const m = this.module;
      const told = withMemory(m, [256], (why) => {
        const code = m._talvex_set_axis_range(this.handle, axis, low === null ? NaN : low, high === null ? NaN : high,
                                              why, 256);
        return {code, reason: m.UTF8ToString(why)};
      });
      if (told.code !== 0) throw new Error(told.reason || this.sentence(told.code));
      this.redraw();
    }

    // Whether every data slot shares one box, the union of their ranges.
    setSharedBox(shared) {
      this.alive();
      this.check(this.module._talvex_set_shared_box(this.handle, shared ? 1 : 0), 'setSharedBox');
      this.redraw();
    }

    // The view's angles in degrees, as talvex_set_view_angles takes them
    // (the chart style: elevation, azimuth, roll).
    setView(first, second, third) {
      this.alive();
      this.check(this.module._talvex_set_view_angles(this.handle, Number(first), Number(second), Number(third)),
                 'setView(' + [first, second, third].join(', ') + ')');
      this.redraw();
    }

    // The view: a left drag of so many pixels, as the mouse turns it.
    turn(right, down) {
      this.alive();
      checkWhole('right', right);
      checkWhole('down', down);
      this.check(this.module._talvex_turn_view(this.handle, right, down), 'turn');
      this.redraw();
    }

    // Zoom in (a positive number of wheel notches) or out, 0.1 a notch.
    zoom(notches) {
      this.alive();
      if (!(Number.isInteger(notches) || Math.abs(notches) === Infinity)) {
        throw new Error('zoom takes a whole number of notches, not ' + notches);
      }
      // The library keeps the zoom within 0.4 .. 2.0: one notch brings any
      // zoom into that range, 16 more cross it, so more notches change
      // nothing (and Infinity would never end).
      const count = Math.min(Math.abs(notches), 32);
      for (let i = 0; i < count; ++i) {
        // A wheel message's delta sits in the high word of its first parameter.
        this.check(this.module._TALVEX_ControlMouseWheel(this.handle, (notches > 0 ? 120 : -120) << 16, 0), 'zoom');
      }
      this.redraw();
    }

    // Zoom 1.0 and the first view of the look again, as the middle button
    // gives them in every host.
    reset() {
      this.alive();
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
      return withMemory(m, [STYLE.size], (style) => {
        m.HEAPU32[style >> 2] = STYLE.size;
        m._talvex_get_style(this.handle, style);
        if (count !== null) {
          m.HEAP32[(style + STYLE.samples) >> 2] = count;
          m._talvex_set_style(this.handle, style, 0, 0);
        }
        return m.HEAP32[(style + STYLE.samples) >> 2];
      });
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
        // Whole pixels (a zoomed page gives fractions): what is left over
        // counts toward the next move.
        const right = Math.trunc(event.clientX - last.x), down = Math.trunc(event.clientY - last.y);
        last = {x: last.x + right, y: last.y + down};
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
