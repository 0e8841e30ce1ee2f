// The page around the show: the sound choice, the packs, the canvas and the text screen, the audio
// worklet, the viewer's keys and touches. The show itself is the program in kalmora.wasm; what it
// asks of the page is the `page` object below (see platform/web/page_bridge.h).
//
// Address settings: ?sound=1 or ?sound=0 answers the sound choice; ?scene=2.5 (or a name, or a
// position) starts at that scene; ?pacing=blend mixes the two refreshes nearest each of the
// screen's frames; ?study=1 shows the study overlay. For tests: ?virtual=1&at=9.592,19.183 runs
// the deterministic clock unpaced and keeps the canvas at those show times.
'use strict';

(function () {
  const RefreshMs = 1000 * 1000 / 70086;  // one refresh of mode 13h
  const BlendDelayMs = RefreshMs + 3;     // a blended frame shows this far back: both refreshes are in
  const Width = 320, Height = 200;

  const params = new URLSearchParams(location.search);
  const settings = {
    sound: params.get('sound'),
    scene: params.get('scene') || '',
    blend: params.get('pacing') === 'blend',
    study: params.get('study') === '1',
    virtual: params.get('virtual') === '1',
    at: (params.get('at') || '').split(',').filter((t) => t !== '').map((t) => Math.round(Number(t) * 1000)),
  };

  const el = (id) => document.getElementById(id);
  const screen = el('screen'), picture = el('picture'), overlay = el('overlay'), textScreen = el('text');
  const choice = el('choice'), controls = el('controls'), statusLine = el('status'), note = el('note');

  // What the tests and the benchmark read.
  const report = { started: false, ended: null, pictures: 0, drawn: 0, captures: {}, underruns: 0, audioPushes: 0 };
  window.kalmora = report;

  // --- the 4:3 box and the crisp enlargement ---

  const base = document.createElement('canvas');
  base.width = Width;
  base.height = Height;
  const baseContext = base.getContext('2d');
  const baseImage = baseContext.createImageData(Width, Height);
  const pictureContext = picture.getContext('2d', { alpha: false });
  let factorX = 1, factorY = 1;

  function layout() {
    const full = document.fullscreenElement === screen;
    const availableWidth = full ? window.innerWidth : Math.min(window.innerWidth * 0.96, 1280);
    const availableHeight = full ? window.innerHeight : window.innerHeight * 0.86;
    const width = Math.max(320, Math.floor(Math.min(availableWidth, availableHeight * 4 / 3)));
    const height = Math.round(width * 3 / 4);
    screen.style.width = width + 'px';
    screen.style.height = height + 'px';
    textScreen.style.fontSize = (height / 25 / 1.2) + 'px';
    // Whole-pixel factors at least as large as the box on the device; the browser then scales down
    // smoothly, so every source row stays the same height.
    const ratio = window.devicePixelRatio || 1;
    factorX = Math.max(1, Math.ceil(width * ratio / Width));
    factorY = Math.max(1, Math.ceil(height * ratio / Height));
    picture.width = Width * factorX;
    picture.height = Height * factorY;
    drawEnlarged();
  }

  function drawEnlarged() {
    pictureContext.imageSmoothingEnabled = false;
    pictureContext.drawImage(base, 0, 0, picture.width, picture.height);
  }

  // --- pictures and their pacing ---

  const kept = [];  // { rgba, dueMs } of the latest refreshes, oldest first
  let newest = null;
  let shownKey = null;

  function keepPicture(rgba, dueMs) {
    report.pictures++;
    const entry = kept.length >= 6 ? kept.shift() : { rgba: new Uint8ClampedArray(Width * Height * 4), dueMs: 0 };
    entry.rgba.set(rgba);
    entry.dueMs = dueMs;
    entry.serial = report.pictures;
    kept.push(entry);
    newest = entry;
  }

  function showRgba(rgba) {
    baseImage.data.set(rgba);
    baseContext.putImageData(baseImage, 0, 0);
    drawEnlarged();
    report.drawn++;
  }

  // The weight of the later of two refreshes for a frame shown at `at`, as the desktop blends.
  function blendWeight(first, second, at) {
    if (at <= first || second <= first) return at <= first ? 0 : 256;
    if (at >= second) return 256;
    return Math.floor((at - first) * 256 / (second - first));
  }

  const blended = new Uint8ClampedArray(Width * Height * 4);
  function frame() {
    requestAnimationFrame(frame);
    if (kept.length === 0) return;
    if (!settings.blend) {
      if (shownKey !== newest.serial) {
        shownKey = newest.serial;
        showRgba(newest.rgba);
      }
      return;
    }
    const at = performance.now() - BlendDelayMs;
    let first = 0;
    while (first + 1 < kept.length && kept[first + 1].dueMs <= at) first++;
    const a = kept[first], b = kept[first + 1];
    const w = b ? blendWeight(Math.max(a.dueMs, b.dueMs - RefreshMs), b.dueMs, at) : 0;
    const key = w === 0 ? a.serial * 257 : (w === 256 ? b.serial * 257 : a.serial * 257 + w);
    if (key === shownKey) return;
    shownKey = key;
    if (w === 0 || w === 256) {
      showRgba(w === 0 ? a.rgba : b.rgba);
      return;
    }
    const x = a.rgba, y = b.rgba;
    for (let i = 0; i < blended.length; i++) blended[i] = (x[i] * (256 - w) + y[i] * w + 128) >> 8;
    showRgba(blended);
  }

  // What the visible canvas shows, one sample at the middle of each source pixel, as RGB.
  function readBack() {
    const shown = pictureContext.getImageData(0, 0, picture.width, picture.height).data;
    const rgb = new Uint8Array(Width * Height * 3);
    for (let y = 0; y < Height; y++) {
      const row = (y * factorY + (factorY >> 1)) * picture.width;
      for (let x = 0; x < Width; x++) {
        const s = 4 * (row + x * factorX + (factorX >> 1)), d = 3 * (y * Width + x);
        rgb[d] = shown[s];
        rgb[d + 1] = shown[s + 1];
        rgb[d + 2] = shown[s + 2];
      }
    }
    let binary = '';
    for (let i = 0; i < rgb.length; i += 0x8000) binary += String.fromCharCode.apply(null, rgb.subarray(i, i + 0x8000));
    return btoa(binary);
  }

  // --- the text screen: 80 x 25 cells ---

  const text = { cells: [], column: 0, row: 0 };
  function clearCells() { text.cells = Array.from({ length: 25 }, () => new Array(80).fill(' ')); }
  clearCells();
  function renderText() { textScreen.textContent = text.cells.map((r) => r.join('').replace(/ +$/, '')).join('\n'); }
  function newLine() {
    text.column = 0;
    if (++text.row >= 25) {
      text.cells.shift();
      text.cells.push(new Array(80).fill(' '));
      text.row = 24;
    }
  }
  const decoder = new TextDecoder('utf-8');

  // --- sound: the audio worklet ---

  let audio = null;
  report.heard = () => (audio ? audio.playedBefore + audio.played : 0);  // frames the worklet has played
  let paused = false, pausedByHiding = false, quitAsked = false, studyShown = settings.study;

  async function openAudio() {
    const AudioContextType = window.AudioContext || window.webkitAudioContext;
    if (!AudioContextType) throw new Error('this browser has no Web Audio');
    const context = new AudioContextType({ sampleRate: 48000, latencyHint: 'interactive' });
    if (!context.audioWorklet) throw new Error('music needs an audio worklet: open the page from https or localhost');
    await context.audioWorklet.addModule('audio_worklet.js');
    const node = new AudioWorkletNode(context, 'kalmora-mix', { numberOfInputs: 0, outputChannelCount: [2] });
    node.connect(context.destination);
    if (context.state !== 'running') await Promise.race([context.resume(), new Promise((r) => setTimeout(r, 300))]);
    const a = {
      context, node, generation: 0, sent: 0, played: 0, playedAt: 0, playedBefore: 0,
      open() {
        this.playedBefore += this.played;
        this.generation++;
        this.sent = this.played = 0;
        this.playedAt = performance.now();
        node.port.postMessage({ reset: this.generation });
        return true;
      },
      close() {
        node.port.postMessage({ reset: ++this.generation });
        this.playedBefore += this.played;
        this.sent = this.played = 0;
      },
      push(samples, frames) {
        const left = new Float32Array(frames), right = new Float32Array(frames);
        for (let i = 0; i < frames; i++) {
          left[i] = samples[2 * i] / 32768;
          right[i] = samples[2 * i + 1] / 32768;
        }
        node.port.postMessage({ left, right }, [left.buffer, right.buffer]);
        this.sent += frames;
        report.audioPushes++;
      },
      // The frame heard now: the worklet's last count, moved on by the time since it came.
      heardFrame() {
        let f = this.played;
        if (context.state === 'running' && !paused) f += (performance.now() - this.playedAt) * 48;
        return Math.min(f, this.sent, this.played + 2048);
      },
    };
    node.port.onmessage = (e) => {
      if (e.data.generation !== a.generation) return;
      a.played = e.data.played;
      a.playedAt = performance.now();
      report.underruns = e.data.underruns;
    };
    return a;
  }

  function setPaused(on) {
    paused = on;
    el('pause').textContent = on ? 'Resume' : 'Pause';
    statusLine.textContent = on ? 'Paused (Space goes on)' : '';
    if (audio) (on ? audio.context.suspend() : audio.context.resume()).catch(() => {});
  }

  // --- what the program asks of the page ---

  const page = {
    videoMode(graphics) {
      textScreen.hidden = graphics;
      picture.hidden = !graphics;
      overlay.hidden = !graphics || !studyShown;
      if (!graphics) renderText();
    },
    picture(rgba, dueMs) {
      if (report.pictures === 0) statusLine.textContent = '';  // the run ahead to a scene is over
      keepPicture(rgba, dueMs);
      if (settings.virtual) showRgba(rgba);  // unpaced: drawn at once, for the captures
    },
    overlay(rgba, width, height) {
      if (!rgba) return;
      if (overlay.width !== width || overlay.height !== height) {
        overlay.width = width;
        overlay.height = height;
      }
      const image = new ImageData(new Uint8ClampedArray(rgba), width, height);
      overlay.getContext('2d').putImageData(image, 0, 0);
    },
    captured(ms, hash) { report.captures[ms] = { hash, rgb: readBack() }; },
    quitAsked: () => quitAsked,
    studyShown: () => studyShown,
    paused: () => paused,
    text(bytes) {
      for (const ch of decoder.decode(bytes)) {
        if (ch === '\n') newLine();
        else if (ch === '\r') text.column = 0;
        else {
          text.cells[text.row][text.column] = ch;
          if (++text.column >= 80) newLine();
        }
      }
      if (!textScreen.hidden) renderText();
    },
    clearScreen() { clearCells(); text.column = text.row = 0; renderText(); },
    clearToEndOfLine() { text.cells[text.row].fill(' ', text.column); },
    cursor(column, row) { text.column = Math.min(79, column); text.row = Math.min(24, row); },
    audio: null,
    status(s) { statusLine.textContent = s; },
    ended(code) {
      report.ended = code;
      controls.hidden = true;
      page.videoMode(false);
      statusLine.textContent = '';
      const again = document.createElement('button');
      again.textContent = 'Play again';
      again.onclick = () => location.reload();
      statusLine.appendChild(again);
      if (document.fullscreenElement) document.exitFullscreen().catch(() => {});
    },
  };

  // --- starting ---

  async function start(music) {
    if (report.started) return;
    report.started = true;
    choice.hidden = true;
    statusLine.textContent = 'Loading…';
    try {
      if (music) {
        audio = await openAudio();
        page.audio = audio;
      }
      const [exe, dat] = await Promise.all(['kalmora.exe', 'kalmora.dat'].map(async (name) => {
        const response = await fetch(name);
        if (!response.ok) throw new Error('cannot load ' + name + ' (' + response.status + ')');
        return new Uint8Array(await response.arrayBuffer());
      }));
      const words = ['sound=' + (music ? '1' : '0')];
      const scene = el('scene').value || settings.scene;
      if (scene) words.push('scene=' + scene);
      if (settings.virtual) words.push('virtual=1');
      if (settings.at.length) words.push('at=' + settings.at.join(','));
      statusLine.textContent = scene ? 'Running ahead to scene ' + scene + '…' : '';
      controls.hidden = false;
      report.startedAt = performance.now();
      await createKalmora({
        arguments: words,
        page,
        print: (s) => console.log(s),
        printErr: (s) => console.warn(s),
        preRun: [(m) => {
          m.FS.mkdir('/data');
          m.FS.writeFile('/data/kalmora.exe', exe);
          m.FS.writeFile('/data/kalmora.dat', dat);
        }],
      });
    } catch (e) {
      statusLine.textContent = 'The show cannot start: ' + e.message;
      report.error = e.message;
    }
  }

  // The scene list, made from the show itself when the page was built.
  fetch('scenes.json').then((r) => (r.ok ? r.json() : [])).then((scenes) => {
    const select = el('scene');
    for (const s of scenes) {
      const option = document.createElement('option');
      option.value = s.part + '.' + s.number;
      option.textContent = s.part + '.' + s.number + ' ' + s.name + ' (' + s.start.toFixed(0) + ' s)';
      select.appendChild(option);
    }
    if (settings.scene) select.value = settings.scene;
  }).catch(() => {});

  function toggleFullscreen() {
    if (document.fullscreenElement) document.exitFullscreen().catch(() => {});
    else if (screen.requestFullscreen) screen.requestFullscreen().catch(() => {});
  }

  el('music').onclick = () => start(true);
  el('silence').onclick = () => start(false);
  el('pause').onclick = () => setPaused(!paused);
  el('study').onclick = () => { studyShown = !studyShown; overlay.hidden = !studyShown || picture.hidden; };
  el('fullscreen').onclick = toggleFullscreen;
  el('quit').onclick = () => { quitAsked = true; };
  screen.addEventListener('dblclick', toggleFullscreen);

  document.addEventListener('keydown', (e) => {
    if (e.target && e.target.tagName === 'SELECT') return;
    if (!report.started) {
      if (e.key === '1') start(true);
      else if (e.key === '0') start(false);
      return;
    }
    if (report.ended !== null) return;
    if (e.key === 'Escape') quitAsked = true;
    else if (e.key === 'Tab') el('study').onclick();
    else if (e.key === ' ') setPaused(!paused);
    else if (e.key === 'f' || e.key === 'F' || e.key === 'F11') toggleFullscreen();
    else return;
    e.preventDefault();
  });
  // A hidden page gets no turns worth the name: the show waits for it.
  document.addEventListener('visibilitychange', () => {
    if (document.hidden && !paused && report.started) {
      pausedByHiding = true;
      setPaused(true);
    } else if (!document.hidden && pausedByHiding) {
      pausedByHiding = false;
      setPaused(false);
    }
  });
  window.addEventListener('resize', layout);
  document.addEventListener('fullscreenchange', layout);

  picture.hidden = true;
  overlay.hidden = true;
  textScreen.hidden = true;
  layout();
  requestAnimationFrame(frame);
  if (settings.sound === '0') start(false);
  else if (settings.sound === '1') {
    // Music without a click where the browser allows sound at once; otherwise one click starts it.
    const context = new (window.AudioContext || window.webkitAudioContext)();
    const allowed = context.state === 'running';
    context.close();
    if (allowed) start(true);
    else {
      el('silence').hidden = true;
      note.textContent = 'The browser plays sound only after a click or a key.';
    }
  }
})();
