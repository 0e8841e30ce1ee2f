// The web page's figures, measured side by side with the desktop program (after scripts/web build):
//  1. the whole show in virtual time, silent: under node against the native program (RUNS each,
//     medians; one core each via taskset, then unpinned);
//  2. the download: wasm, script, page files and packs, raw and gzipped;
//  3. the time from the click on "Music" to the first picture, on localhost in headless Chromium;
//  4. real time with music in headless Chromium for SECONDS (default 60; the whole show is about
//     375): refreshes handed to the canvas per second (goal 70.086), frames drawn, the worklet's
//     underruns, and the CPU of the browser's processes as a share of one core.
// Usage: node bench/web-page.mjs [--runs N] [--seconds S] [--page build-web/page] [--native build]
import { execFileSync, spawnSync } from 'node:child_process';
import { readFileSync, readdirSync } from 'node:fs';
import path from 'node:path';
import { gzipSync } from 'node:zlib';
import { fileURLToPath } from 'node:url';

const here = path.dirname(fileURLToPath(import.meta.url));
const root = path.resolve(here, '..');
const option = (name, fallback) => {
  const i = process.argv.indexOf(name);
  return i >= 0 && i + 1 < process.argv.length ? process.argv[i + 1] : fallback;
};
const runs = Number(option('--runs', '5'));
const seconds = Number(option('--seconds', '60'));
const pageDir = path.resolve(option('--page', path.join(root, 'build-web/page')));
const nativeDir = path.resolve(option('--native', path.join(root, 'build')));
const { launchChromium, serveFolder } = await import(path.join(root, 'tests/web/browser.mjs'));
const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const haveTaskset = spawnSync('taskset', ['-c', '0', 'true']).status === 0;

// 1. Whole show, virtual time, silent: each program on one core (node's compiler threads share
// it), then each free to use the machine's cores as it likes.
for (const pinned of haveTaskset ? [true, false] : [false]) {
  const nativeSeconds = [], nodeSeconds = [];
  const onOneCore = (command) => (pinned ? ['taskset', ['-c', '1', ...command]] : [command[0], command.slice(1)]);
  for (let i = 0; i < runs; i++) {
    const start = process.hrtime.bigint();
    const [program, args] = onOneCore([path.join(nativeDir, 'kalmora'), '--data', nativeDir, '--headless', '--virtual-time']);
    spawnSync(program, args, { input: '0', env: { ...process.env, SDL_AUDIODRIVER: 'dummy' }, stdio: ['pipe', 'ignore', 'ignore'] });
    nativeSeconds.push(Number(process.hrtime.bigint() - start) / 1e9);
    const script = `import { runUnderNode } from ${JSON.stringify(path.join(root, 'tests/web/harness.mjs'))};
      const t = process.hrtime.bigint(); await runUnderNode(${JSON.stringify(pageDir)}, ['sound=0', 'virtual=1']);
      console.log(Number(process.hrtime.bigint() - t) / 1e9);`;
    const [node, nodeArgs] = onOneCore([process.execPath, '--input-type=module', '-e', script]);
    nodeSeconds.push(Number(execFileSync(node, nodeArgs).toString().trim()));
  }
  const n = median(nativeSeconds), w = median(nodeSeconds);
  console.log(`whole show, virtual time, silent, ${pinned ? 'one core each' : 'unpinned'} (median of ${runs}): ` +
    `native ${n.toFixed(2)} s, node ${w.toFixed(2)} s: ${(w / n).toFixed(2)}x (goal 1.5x at most)`);
}

// 2. The download.
let raw = 0, gzipped = 0;
const sizes = [];
for (const name of readdirSync(pageDir).sort()) {
  const bytes = readFileSync(path.join(pageDir, name));
  const z = gzipSync(bytes, { level: 9 }).length;
  raw += bytes.length;
  gzipped += z;
  sizes.push(`${name} ${(bytes.length / 1024).toFixed(0)}/${(z / 1024).toFixed(0)}`);
}
console.log(`download: ${(raw / 1048576).toFixed(2)} MB, gzipped ${(gzipped / 1048576).toFixed(2)} MB (goal 3 MB); KB raw/gzipped: ${sizes.join(', ')}`);

// CPU seconds of a process and its descendants, from /proc.
function cpuSeconds(pid) {
  const ticks = 100;  // USER_HZ
  let total = 0;
  const children = new Map();
  for (const entry of readdirSync('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const stat = readFileSync(`/proc/${entry}/stat`, 'utf8');
      const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
      const parent = Number(fields[1]);
      if (!children.has(parent)) children.set(parent, []);
      children.get(parent).push({ pid: Number(entry), cpu: (Number(fields[11]) + Number(fields[12])) / ticks });
    } catch { /* the process ended meanwhile */ }
  }
  const walk = (p) => { for (const c of children.get(p) || []) { total += c.cpu; walk(c.pid); } };
  walk(pid);
  return total;
}

const server = await serveFolder(pageDir);
const chromium = await launchChromium();
const pid = chromium.browser.process().pid;

// 3. Click to first picture.
const clickTimes = [];
for (let i = 0; i < 3; i++) {
  const page = await chromium.browser.newPage();
  await page.goto(server.url);
  await page.waitForSelector('#music');
  const t = await page.evaluate(() => new Promise((resolve) => {
    const start = performance.now();
    document.getElementById('music').click();
    const poll = () => (window.kalmora.pictures > 0 ? resolve(performance.now() - start) : setTimeout(poll, 1));
    poll();
  }));
  clickTimes.push(t);
  await page.close();
}
console.log(`click to first picture on localhost: median ${median(clickTimes).toFixed(0)} ms of 3 (goal 1000 ms)`);

// 4. Real time with music.
const page = await chromium.browser.newPage();
await page.setViewport({ width: 1024, height: 800 });
await page.goto(`${server.url}?sound=1`);
await page.waitForFunction(() => window.kalmora.pictures > 0, { timeout: 30000 });
const sample = () => page.evaluate(() => ({ pictures: window.kalmora.pictures, drawn: window.kalmora.drawn,
  underruns: window.kalmora.underruns, heard: window.kalmora.heard(), ended: window.kalmora.ended, t: performance.now() }));
const a = await sample(), cpuA = cpuSeconds(pid);
// Short looks, not one long wait (the browser's protocol gives up on a call after 180 s).
for (const until = Date.now() + seconds * 1000; Date.now() < until;) {
  if (await page.evaluate(() => window.kalmora.ended !== null)) break;
  await new Promise((r) => setTimeout(r, 500));
}
const b = await sample(), cpuB = cpuSeconds(pid);
const elapsed = (b.t - a.t) / 1000;
console.log(`real time with music, ${elapsed.toFixed(0)} s${b.ended !== null ? ' (to the closing text)' : ''}: ` +
  `${((b.pictures - a.pictures) / elapsed).toFixed(2)} refreshes/s handed to the canvas (goal 70.09), ` +
  `${((b.drawn - a.drawn) / elapsed).toFixed(1)} canvas draws/s, ${b.underruns - a.underruns} worklet underruns, ` +
  `${((b.heard - a.heard) / elapsed).toFixed(0)} frames heard/s, browser CPU ${(100 * (cpuB - cpuA) / elapsed).toFixed(0)} % of one core`);
await page.close();
await chromium.close();
await server.close();
