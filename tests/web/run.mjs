// The web page's tests (scripts/web test; scripts/test runs them):
//  - under node, the whole show in virtual time, silent and with music: the display's hash at every
//    golden time is the recorded one, and at every 50 ms of the run the same as the desktop's;
//  - in headless Chromium, the deterministic clock: the canvas shows, at every golden time, the
//    very pixels of the desktop's PNG frame;
//  - in headless Chromium, real time with music: the show advances, the page stays responsive,
//    the audio worklet is fed and plays; Space pauses and resumes, Tab shows the study overlay,
//    Escape ends the show; a start
//    at a scene runs ahead and then plays on with its music.
// Usage: node run.mjs --page build-web/page --native build
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync, readdirSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { runUnderNode } from './harness.mjs';
import { launchChromium, serveFolder } from './browser.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
const source = path.resolve(here, '../..');
const argument = (name) => {
  const i = process.argv.indexOf(name);
  if (i < 0 || i + 1 >= process.argv.length) throw new Error(`usage: node run.mjs --page DIR --native DIR (${name} missing)`);
  return path.resolve(process.argv[i + 1]);
};
const pageDir = argument('--page');
const nativeDir = argument('--native');

let passed = 0, failed = 0;
async function check(name, body) {
  const started = Date.now();
  try {
    await body();
    passed++;
    console.log(`ok   ${name} (${((Date.now() - started) / 1000).toFixed(1)} s)`);
  } catch (e) {
    failed++;
    console.log(`FAIL ${name}: ${e.message}`);
  }
}
function expect(condition, message) {
  if (!condition) throw new Error(message);
}

// "MS HASH" lines of a golden file, and the golden times (ms).
const readPairs = (file) => readFileSync(file, 'utf8').split('\n').filter((l) => l && l[0] !== '#').map((l) => l.split(/\s+/));
const goldenTimesMs = readFileSync(path.join(source, 'tests/golden/times.txt'), 'utf8').split('\n')
  .map((l) => l.replace(/#.*/, '').trim()).filter((l) => l).map((l) => Math.round(Number(l) * 1000));
const everyFiftyMs = Array.from({ length: 420 * 20 }, (_, i) => i * 50);  // beyond the show's end
const secondsList = (timesMs) => timesMs.map((t) => (t / 1000).toFixed(3)).join(',');

// The desktop program at the given times (device key 0 or 1 answers the setup), writing what
// `outputArgs` ask for; `endings` are the exit codes it may end with.
function runDesktop(deviceKey, outputArgs, timesMs, endings) {
  try {
    execFileSync(path.join(nativeDir, 'kalmora'), ['--data', nativeDir, ...outputArgs, '--at', secondsList(timesMs)],
      { input: deviceKey, env: { ...process.env, SDL_AUDIODRIVER: 'dummy', SDL_VIDEODRIVER: 'dummy' }, stdio: ['pipe', 'ignore', 'ignore'] });
  } catch (e) {
    if (!endings.includes(e.status)) throw new Error(`the desktop program ended with ${e.status}`);
  }
}

// The desktop program's hashes at the given times.
function nativeHashes(deviceKey, timesMs) {
  const dir = mkdtempSync(path.join(tmpdir(), 'kalmora-web-'));
  const out = path.join(dir, 'hashes.txt');
  // Every end of the show is 255; 1 says that times past the show's end never came.
  runDesktop(deviceKey, ['--hashes', out], timesMs, [255, 1]);
  const pairs = new Map(readPairs(out).map(([ms, hash]) => [Number(ms), hash]));
  rmSync(dir, { recursive: true, force: true });
  return pairs;
}

async function nodeRun(sound, goldenFile) {
  const times = [...new Set([...goldenTimesMs, ...everyFiftyMs])].sort((a, b) => a - b);
  const run = await runUnderNode(pageDir, [`sound=${sound}`, 'virtual=1', 'at=' + times.join(',')]);
  expect(run.code === 255, `exit code ${run.code} (${run.status})`);
  const got = new Map(run.captures.map(([ms, hash]) => [ms, hash]));
  for (const [ms, hash] of readPairs(path.join(source, 'tests/golden', goldenFile))) {
    expect(got.get(Number(ms)) === hash, `golden frame at ${ms} ms: ${got.get(Number(ms))} instead of ${hash}`);
  }
  const desktop = nativeHashes(sound, everyFiftyMs);
  const fifty = everyFiftyMs.filter((t) => desktop.has(t));
  expect(fifty.length > 7000, `the desktop's run gave only ${fifty.length} moments`);
  const differing = fifty.filter((t) => got.get(t) !== desktop.get(t));
  expect(differing.length === 0, `${differing.length} of ${fifty.length} moments differ from the desktop's, first at ${differing[0]} ms`);
  expect(got.size === fifty.length + goldenTimesMs.filter((t) => !fifty.includes(t)).length,
    `the page took ${got.size} moments, the desktop ${fifty.length}`);
  console.log(`     ${fifty.length} moments every 50 ms identical to the desktop's`);
  expect(/KALMORA by Norva/.test(run.text), 'no closing text on the text screen');
}

// Raw RGB of the desktop's PNG frames at the golden times.
function nativeFrames(deviceKey) {
  const dir = mkdtempSync(path.join(tmpdir(), 'kalmora-web-frames-'));
  runDesktop(deviceKey, ['--frames', dir], goldenTimesMs, [255]);
  const frames = new Map();
  for (const name of readdirSync(dir)) {
    const m = /^frame-(\d+)\.(\d+)\.png$/.exec(name);
    if (!m) continue;
    frames.set(Number(m[1]) * 1000 + Number(m[2]), execFileSync('convert', [path.join(dir, name), '-depth', '8', 'rgb:-'], { maxBuffer: 1 << 24 }));
  }
  rmSync(dir, { recursive: true, force: true });
  return frames;
}

const waitFor = async (page, condition, timeoutMs, what) => {
  try {
    await page.waitForFunction(condition, { timeout: timeoutMs, polling: 100 });
  } catch {
    throw new Error(`timed out waiting for ${what}`);
  }
};

// A new tab, and the script errors it raises.
async function openPage(browser) {
  const page = await browser.newPage();
  const errors = [];
  page.on('pageerror', (e) => errors.push(e.message));
  return { page, errors };
}

async function canvasRun(browser, url, sound) {
  const { page, errors } = await openPage(browser);
  await page.setViewport({ width: 1024, height: 800 });
  await page.goto(`${url}?sound=${sound}&virtual=1&at=` + secondsList(goldenTimesMs));
  await waitFor(page, () => window.kalmora.ended !== null, 120000, 'the end of the show');
  const captures = await page.evaluate(() => window.kalmora.captures);
  await page.close();
  expect(errors.length === 0, 'page errors: ' + errors.join('; '));
  const desktop = nativeFrames(sound);
  expect(desktop.size === goldenTimesMs.length, `the desktop wrote ${desktop.size} frames`);
  let differing = 0, first = '';
  for (const ms of goldenTimesMs) {
    expect(captures[ms], `no canvas picture at ${ms} ms`);
    const shown = Buffer.from(captures[ms].rgb, 'base64');
    if (!shown.equals(desktop.get(ms))) {
      differing++;
      first = first || `${ms} ms`;
    }
  }
  expect(differing === 0, `${differing} of ${goldenTimesMs.length} canvas pictures differ from the desktop's, first at ${first}`);
}

async function realTimeRun(browser, url) {
  const { page, errors } = await openPage(browser);
  await page.setViewport({ width: 1024, height: 800 });
  // How long the page's own timers wait beyond their time: the page's responsiveness.
  await page.evaluateOnNewDocument(() => {
    window.lag = { worst: 0, last: performance.now() };
    setInterval(() => {
      const now = performance.now();
      window.lag.worst = Math.max(window.lag.worst, now - window.lag.last - 20);
      window.lag.last = now;
    }, 20);
  });
  await page.goto(`${url}?sound=1`);
  await waitFor(page, () => window.kalmora.pictures > 0, 30000, 'the first picture');
  const state = () => page.evaluate(() => ({ pictures: window.kalmora.pictures, pushes: window.kalmora.audioPushes,
    heard: window.kalmora.heard(), lag: window.lag.worst, underruns: window.kalmora.underruns }));
  await page.evaluate(() => { window.lag.worst = 0; });
  const a = await state();
  await new Promise((r) => setTimeout(r, 4000));
  const b = await state();
  expect(b.pictures - a.pictures > 4 * 40, `only ${b.pictures - a.pictures} refreshes in 4 s`);
  expect(b.pushes > a.pushes && b.heard - a.heard > 3 * 48000, `the worklet played ${b.heard - a.heard} frames in 4 s`);
  expect(b.lag < 250, `the page's timers were held up ${b.lag.toFixed(0)} ms`);
  console.log(`     4 s: ${b.pictures - a.pictures} refreshes, ${b.heard - a.heard} frames heard, worst timer delay ${b.lag.toFixed(0)} ms, underruns ${b.underruns}`);

  await page.keyboard.press('Space');
  await new Promise((r) => setTimeout(r, 300));
  const c = await state();
  await new Promise((r) => setTimeout(r, 1000));
  const d = await state();
  expect(d.pictures - c.pictures <= 1 && d.heard === c.heard, `paused, yet ${d.pictures - c.pictures} refreshes came`);
  await page.keyboard.press('Space');
  await new Promise((r) => setTimeout(r, 1000));
  const e = await state();
  expect(e.pictures - d.pictures > 30, 'the show did not go on after the pause');

  await page.keyboard.press('Tab');
  await waitFor(page, () => {
    const overlay = document.getElementById('overlay');
    return !overlay.hidden && overlay.width === 320 && overlay.height > 1;
  }, 3000, 'the study overlay after Tab');

  await page.keyboard.press('Escape');
  await waitFor(page, () => window.kalmora.ended !== null, 10000, 'the end after Escape');
  const ended = await page.evaluate(() => window.kalmora.ended);
  expect(ended === 255, `exit code ${ended} after Escape`);
  await page.close();
  expect(errors.length === 0, 'page errors: ' + errors.join('; '));
}

// A start at a scene: the show runs ahead unheard and unseen, then plays on there with its music.
async function startAtRun(browser, url) {
  const scenes = JSON.parse(readFileSync(path.join(pageDir, 'scenes.json'), 'utf8'));
  const donuts = scenes.find((s) => s.part === 1 && s.number === 5);
  expect(donuts && donuts.start > 30, 'no scene 1.5 in scenes.json');
  const { page, errors } = await openPage(browser);
  const started = Date.now();
  await page.goto(`${url}?sound=1&scene=1.5`);
  await waitFor(page, () => window.kalmora.pictures > 0, 30000, 'the first picture');
  const ahead = (Date.now() - started) / 1000;
  expect(ahead < donuts.start / 3, `the first picture of scene 1.5 (at ${donuts.start} s) took ${ahead} s`);
  const heard = await page.evaluate(() => window.kalmora.heard());
  await new Promise((r) => setTimeout(r, 2000));
  const later = await page.evaluate(() => window.kalmora.heard());
  expect(later - heard > 48000, `the worklet played ${later - heard} frames in 2 s after the start`);
  await page.close();
  expect(errors.length === 0, 'page errors: ' + errors.join('; '));
}

await check('whole show under node, silent: golden frames, every 50 ms as the desktop', () => nodeRun('0', 'silent.txt'));
await check('whole show under node, with music: golden frames, every 50 ms as the desktop', () => nodeRun('1', 'music.txt'));
const server = await serveFolder(pageDir);
let chromium = null;
await check('headless Chromium starts', async () => { chromium = await launchChromium(); });
if (chromium) {
  try {
    await check('canvas pixels at the golden times, silent, as the desktop\'s frames', () => canvasRun(chromium.browser, server.url, '0'));
    await check('canvas pixels at the golden times, with music, as the desktop\'s frames', () => canvasRun(chromium.browser, server.url, '1'));
    await check('a start at scene 1.5 with music: run ahead, then heard', () => startAtRun(chromium.browser, server.url));
    await check('real time with music: advances, responsive, worklet fed; Space pauses; Tab shows the overlay; Escape ends', () => realTimeRun(chromium.browser, server.url));
  } finally {
    await chromium.close();  // no browser is left behind, whatever happened
  }
}
await server.close();
console.log(`web: ${passed} passed, ${failed} failed`);
process.exit(failed === 0 ? 0 : 1);
