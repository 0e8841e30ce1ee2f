// The page's program under node: both packs in its files, the page's side answered by a harness
// that keeps the text screen and the pictures' hashes the program reports at capture times.
import { createRequire } from 'node:module';
import { readFileSync } from 'node:fs';
import path from 'node:path';

const require = createRequire(import.meta.url);

// Runs the show to its end; resolves to { code, captures: [[ms, hash]...], text }.
export async function runUnderNode(pageDir, words) {
  const createKalmora = require(path.resolve(pageDir, 'kalmora.js'));
  const captures = [];
  let text = '';
  let status = '';
  let ended;
  const done = new Promise((resolve) => { ended = resolve; });
  const page = {
    videoMode() {}, picture() {}, overlay() {},
    captured(ms, hash) { captures.push([ms, hash]); },
    quitAsked: () => false, studyShown: () => false, paused: () => false,
    text(bytes) { text += Buffer.from(bytes).toString('utf8'); },
    clearScreen() { text += '\n'; }, clearToEndOfLine() {}, cursor() {},
    audio: null,
    status(s) { status = s; },
    ended(code) { ended(code); },
  };
  await createKalmora({
    arguments: words,
    page,
    wasmBinary: readFileSync(path.join(pageDir, 'kalmora.wasm')),  // read here: no fetch under node
    print: () => {}, printErr: (s) => { status += s + '\n'; },
    preRun: [(m) => {
      m.FS.mkdir('/data');
      for (const name of ['kalmora.exe', 'kalmora.dat']) m.FS.writeFile('/data/' + name, readFileSync(path.join(pageDir, name)));
    }],
  });
  const code = await done;
  process.exitCode = undefined;  // the program's 255 is the show's, not the harness's
  return { code, captures, text, status };
}
