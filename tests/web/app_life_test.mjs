// The page living as a phone app, in headless Chromium as a phone (touch, a phone's user agent,
// DPR 3): hidden means paused and silent, Back pauses, the screen is kept awake only in play,
// the vibration of a landing, two tabs that lose nothing of each other's store, every failure
// said on the page (no IndexedDB, storage blocked, a cut-short download, no WebAssembly), the
// compressed site and its server, the manifest and its icons, and a new version taking over.
//
//   node --test tests/web/app_life_test.mjs      (env: CELLFALL_SITE, CELLFALL_SHOTS, CHROMIUM)
//
// As in page_test.mjs, the game's state is read from window.cellfall.dump() and every wait is
// for a state or a number of the game's frames, never a fixed time; only the idle page's frames
// a second are counted over a stretch of real time.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { spawnSync, execFileSync } from 'node:child_process';
import { cpSync, mkdirSync, mkdtempSync, readFileSync, rmSync, utimesSync, writeFileSync } from 'node:fs';
import { request } from 'node:http';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { brotliDecompressSync, gunzipSync } from 'node:zlib';
import { source, site, shots, ANDROID_PHONE, PHONE, serve, launchChromium, dump, pause, waitFor, frames } from './support.mjs';


const serveWeb = join(source, 'tools', 'serve_web.py');

let browser;
let main;  // the site's server: { process, origin }

// serve_web.py on a free port; resolves to its origin.
before(async () => {
  mkdirSync(shots, { recursive: true });
  main = await serve(site);
  browser = await launchChromium();
});

after(async () => {
  if (browser) await browser.close();
  if (main) main.process.kill();
});

// A fresh profile and a page in it, with every console error and uncaught exception it raises.
// `prepare` runs in the page before any of its scripts (what a browser lacks, or a fake motor).
async function openPage({ prepare = null, context = null } = {}) {
  const ctx = context || await browser.createBrowserContext();
  const page = await ctx.newPage();
  const errors = [];
  // Chromium's note on a synthesised touch it already let go of (page_test.mjs says more).
  const synthetic = /^Ignored attempt to cancel a touchstart event with cancelable=false/;
  page.on('console', (m) => { if (m.type() === 'error' && !synthetic.test(m.text())) errors.push(m.text()); });
  page.on('pageerror', (e) => errors.push(String(e)));
  await page.emulate({ viewport: PHONE, userAgent: ANDROID_PHONE });
  if (prepare) await page.evaluateOnNewDocument(prepare);
  return { context: ctx, page, errors };
}

async function load(page, origin = main.origin) {
  await page.goto(origin + '/', { waitUntil: 'load' });
  await page.waitForFunction(() => window.cellfall && window.cellfall.firstFrameAt() !== null, { timeout: 30000 });
}



async function waitForPage(page, what, check, ms = 20000) {
  try {
    await page.waitForFunction(check, { timeout: ms, polling: 50 });
  } catch (e) {
    assert.fail(`${what}: not so after ${ms} ms`);
  }
}


// Canvas units (1080 wide, y up) to page pixels, by where the page shows the canvas now: the
// canvas grows to the screen's shape and moves down for the banner once a touch is seen.
async function toPage(page, x, y) {
  const { layout } = await page.evaluate(() => window.cellfall.layout());
  const s = layout.width / 1080;
  return { x: layout.x + x * s, y: layout.y + layout.height - y * s };
}

async function tap(page, x, y) {
  const p = await toPage(page, x, y);
  await page.touchscreen.tap(p.x, p.y);
}

// The middle of the control the page lists under that name (window.cellfall.layout()).
async function tapControl(page, name) {
  const { controls } = await page.evaluate(() => window.cellfall.layout());
  const c = controls.find((k) => k.name === name);
  assert.ok(c, `no ${name} on screen: ${controls.map((k) => k.name).join(', ')}`);
  await page.touchscreen.tap(c.x + c.width / 2, c.y + c.height / 2);
}

const PLAY = [540, 780];
const MUSIC_SWITCH = [330, 390];
const FX_SWITCH = [750, 390];
const gameReady = (d) => d.scene === 'Game' && d.game && d.game.active;

async function startGame(page) {
  await waitFor(page, 'the menu', (d) => d.scene === 'Menu');
  await tap(page, ...PLAY);
  await waitFor(page, 'the game after a tap on Play', gameReady);
  await waitForPage(page, 'the page told of play', () => window.cellfall.phase() === 'playing');
}

// The page's visibility as a phone sets it when another app comes up, and back.
async function setHidden(page, hidden) {
  await page.evaluate((hidden) => {
    Object.defineProperty(document, 'visibilityState', { value: hidden ? 'hidden' : 'visible', configurable: true });
    Object.defineProperty(document, 'hidden', { value: hidden, configurable: true });
    document.dispatchEvent(new Event('visibilitychange'));
  }, hidden);
}

// What ImageMagick says of a rectangle of a screenshot (page pixels): the brightest grey in it, 0
// to 1.
function brightest(file, x, y, w, h) {
  const d = PHONE.deviceScaleFactor;
  const crop = `${Math.round(w * d)}x${Math.round(h * d)}+${Math.round(x * d)}+${Math.round(y * d)}`;
  return Number(execFileSync('convert', [file, '-crop', crop, '+repage', '-colorspace', 'Gray', '-format', '%[fx:maxima]', 'info:']).toString());
}

// The menu's store notice has the screen's bottom edge to itself, under every control and ad.
async function underTheMenu(page, file) {
  const { viewport, controls, ads } = await page.evaluate(() => window.cellfall.layout());
  const top = Math.max(...[...controls, ...ads].map((c) => c.y + c.height)) + 1;
  assert.ok(top < viewport.height - 8, `room under the menu's controls: ${top} of ${viewport.height}`);
  return brightest(file, 0, top, viewport.width, viewport.height - top);
}

// A fake screen wake lock that says whether it is held: headless Chromium refuses the real one.
function fakeWakeLock() {
  window.wakeLockRequests = 0;
  Object.defineProperty(navigator, 'wakeLock', {
    configurable: true,
    value: {
      request() {
        window.wakeLockRequests++;
        const listeners = [];
        const lock = {
          released: false,
          addEventListener(name, fn) { if (name === 'release') listeners.push(fn); },
          release() { lock.released = true; listeners.forEach((fn) => fn()); return Promise.resolve(); },
        };
        return Promise.resolve(lock);
      },
    },
  });
  window.vibrations = [];
  navigator.vibrate = (pattern) => { window.vibrations.push(pattern); return true; };
}

test('hidden pauses and silences at once, Back pauses, the screen stays awake only in play', async () => {
  const { context, page, errors } = await openPage({ prepare: fakeWakeLock });
  await load(page);
  await startGame(page);
  await frames(page, 45);
  await waitForPage(page, 'the wake lock in play', () => window.cellfall.wakeLockHeld());

  // Another app comes up: paused in the same call, before any further frame, and silent.
  await page.evaluate(() => Module.SDL2.audioContext.resume());
  await waitForPage(page, 'the sound running', () => window.cellfall.audioState() === 'running');
  const savesBefore = await page.evaluate(() => window.cellfall.saves());
  await setHidden(page, true);
  let d = await dump(page);
  assert.equal(d.game.paused, true, 'paused while hidden');
  assert.equal(d.timeScale, 0);
  await waitForPage(page, 'the audio context suspended', () => window.cellfall.audioState() === 'suspended');
  assert.equal(await page.evaluate(() => window.cellfall.wakeLockHeld()), false, 'no wake lock while hidden');
  await page.waitForFunction((n) => window.cellfall.saves() > n && !window.cellfall.saving(), { timeout: 20000 }, savesBefore);

  // Back on screen: the pause panel waits; the sound comes back; only Continue goes on.
  await setHidden(page, false);
  await waitForPage(page, 'the sound back', () => window.cellfall.audioState() === 'running');
  d = await frames(page, 30);
  assert.equal(d.game.paused, true, 'still paused once shown again');
  assert.equal(await page.evaluate(() => window.cellfall.phase()), 'paused');
  await shot(page, 'life-paused-after-hidden');
  await page.keyboard.press('p');  // the pause key goes on, as Continue does
  d = await waitFor(page, 'play going on', (s) => !s.game.paused);
  await waitForPage(page, 'the wake lock again', () => window.cellfall.wakeLockHeld());

  // Back: the game pauses and the page stays.
  const url = page.url();
  const historyLength = await page.evaluate(() => history.length);
  assert.ok(historyLength >= 2, `a history entry of the page's own in play (${historyLength})`);
  await page.evaluate(() => history.back());
  d = await waitFor(page, 'Back pauses', (s) => s.game.paused);
  assert.equal(page.url(), url, 'the same page after Back');
  assert.equal(await page.evaluate(() => window.cellfall.wakeLockHeld()), false, 'no wake lock when paused');
  assert.ok(gameReady(d), 'the game is still there');

  // The vibration of the landings (the fake motor says what it was asked).
  await page.keyboard.press('p');
  await waitFor(page, 'play again', (s) => !s.game.paused);
  const grid = JSON.stringify((await dump(page)).game.grid);
  await page.keyboard.press('x');  // a hard drop lands the piece
  await waitFor(page, 'a landing', (s) => JSON.stringify(s.game.grid) !== grid);
  const felt = await page.evaluate(() => window.vibrations);
  assert.ok(felt.length >= 1 && felt[0][0] > 0, `a vibration on landing: ${JSON.stringify(felt)}`);

  assert.deepEqual(errors, [], 'console errors');
  await context.close();
});

async function shot(page, name) {
  const file = join(shots, name + '.png');
  await page.screenshot({ path: file });
  return file;
}

// The store file as it is saved in IndexedDB, as the next visit (or another tab) reads it.
async function savedStore(page) {
  await waitForPage(page, 'no save running', () => !window.cellfall.saving());
  return page.evaluate(() => new Promise((resolve, reject) => {
    const open = indexedDB.open('/store');
    open.onerror = () => reject(open.error);
    open.onsuccess = () => {
      const get = open.result.transaction('FILE_DATA').objectStore('FILE_DATA').get('/store/store.txt');
      get.onerror = () => reject(get.error);
      get.onsuccess = () => {
        open.result.close();
        const text = get.result ? new TextDecoder().decode(get.result.contents) : '';
        const values = {};
        for (const line of text.split('\n').slice(1)) {
          const [key, value] = line.split(' ');
          if (key && key !== 'end') values[key] = Number(value);
        }
        resolve(values);
      };
    };
  }));
}

// Counts the page's animation frames as they run (window.animationFrames).
function countAnimationFrames() {
  window.animationFrames = 0;
  const ask = window.requestAnimationFrame.bind(window);
  window.requestAnimationFrame = (fn) => ask((t) => { window.animationFrames++; fn(t); });
}

// Animation frames and game frames over `ms` of real time.
async function framesOver(page, ms) {
  const f0 = await page.evaluate(() => window.animationFrames);
  const g0 = (await dump(page)).frame;
  const t0 = Date.now();
  await new Promise((resolve) => setTimeout(resolve, ms));
  const f1 = await page.evaluate(() => window.animationFrames);
  const d = await dump(page);
  const seconds = (Date.now() - t0) / 1000;
  return { animation: (f1 - f0) / seconds, game: (d.frame - g0) / seconds, d };
}

test('nothing runs when nothing is due: a paused or hidden page asks for no frames, time still counts', async () => {
  const { context, page, errors } = await openPage({ prepare: countAnimationFrames });
  await load(page);
  await waitFor(page, 'the menu', (d) => d.scene === 'Menu');

  // The menu between two steps of its star: no animation frames asked for. The quickest tap
  // there is (finger down and up in one go) still works: the press runs its frame at once, so
  // the lifted finger falls in the next frame, not in the same one as the touch's start.
  await waitForPage(page, 'the menu asleep', () => window.cellfall.asleep());
  const fxBefore = (await dump(page)).store.kayit_fx;
  const at = await toPage(page, ...FX_SWITCH);
  await page.evaluate(async (x, y) => {
    // Asleep as the finger comes (a step of the star may have woken it meanwhile).
    for (let i = 0; i < 400 && !window.cellfall.asleep(); i++) await new Promise((resolve) => setTimeout(resolve, 5));
    const canvas = document.getElementById('canvas');
    const touch = new Touch({ identifier: 7, target: canvas, clientX: x, clientY: y, pageX: x, pageY: y, screenX: x, screenY: y });
    const send = (type, touches) => canvas.dispatchEvent(new TouchEvent(type, {
      bubbles: true, cancelable: true, touches, targetTouches: touches, changedTouches: [touch],
    }));
    send('touchstart', [touch]);
    send('touchend', []);
  }, at.x, at.y);
  await waitFor(page, 'the sound switch flipped by one quick tap', (d) => d.store.kayit_fx !== fxBefore);

  // Paused: the page waits for input alone, and game time still follows the clock (a dump runs
  // the frames due by then, as waking would).
  await startGame(page);
  await frames(page, 45);
  await page.keyboard.press('p');
  await waitFor(page, 'paused', (d) => d.game.paused);
  await waitForPage(page, 'the paused game asleep', () => window.cellfall.asleep());
  let over = await framesOver(page, 1500);
  assert.ok(over.animation <= 2, `paused: ${over.animation.toFixed(1)} animation frames a second`);
  assert.ok(over.game >= 50 && over.game <= 70, `paused: ${over.game.toFixed(1)} game frames a second`);
  assert.equal(over.d.game.paused, true);

  // What the frames repainted piece by piece (the canvas keeps its picture between frames) is
  // the very picture a whole repaint gives: turned sideways and back, the same paused game is
  // painted whole.
  const canvasPicture = () => page.evaluate(() => document.getElementById('canvas').toDataURL('image/png'));
  const pieceByPiece = await canvasPicture();
  await page.setViewport({ ...PHONE, width: PHONE.height, height: PHONE.width });
  await waitFor(page, 'the landscape layout', (d) => d.log.some((l) => l.includes('landscape layout')));
  await page.setViewport(PHONE);
  await waitFor(page, 'the portrait layout again', (d) => d.log.filter((l) => l.includes('portrait layout')).length > 0);
  await waitForPage(page, 'the turned-back page asleep', () => window.cellfall.asleep());
  assert.ok((await canvasPicture()) === pieceByPiece, 'the picture painted piece by piece is the whole one');

  // Hidden: the same, and shown again it is still paused; a key goes on at once.
  await setHidden(page, true);
  over = await framesOver(page, 1500);
  assert.ok(over.animation <= 2, `hidden: ${over.animation.toFixed(1)} animation frames a second`);
  await setHidden(page, false);
  await page.keyboard.press('p');
  await waitFor(page, 'play going on', (d) => !d.game.paused);
  const d = await frames(page, 30);
  assert.equal(d.game.paused, false);
  assert.deepEqual(errors, []);
  await context.close();
});

test('two tabs: switches flipped in each are both kept, and a best made elsewhere survives both', async () => {
  const { context, page: one, errors: errorsOne } = await openPage();
  const { page: two, errors: errorsTwo } = await openPage({ context });
  // As on a phone, one tab is on screen at a time (a hidden one runs no frames).
  await one.bringToFront();
  await load(one);
  let a = await waitFor(one, 'the menu in the first tab', (d) => d.scene === 'Menu');
  await two.bringToFront();
  await load(two);
  let b = await waitFor(two, 'the menu in the second tab', (d) => d.scene === 'Menu');
  await one.bringToFront();
  const music = a.store.kayit_music || 0;
  const fx = b.store.kayit_fx || 0;

  await tap(one, ...MUSIC_SWITCH);
  await waitFor(one, 'the music switch in the first tab', (d) => (d.store.kayit_music || 0) !== music);
  await waitForPage(one, 'the first tab saved', () => window.cellfall.saves() > 0 && !window.cellfall.saving());
  await two.bringToFront();
  await tap(two, ...FX_SWITCH);
  await waitFor(two, 'the sound switch in the second tab', (d) => (d.store.kayit_fx || 0) !== fx);
  await waitForPage(two, 'the second tab saved', () => window.cellfall.saves() > 0 && !window.cellfall.saving());
  let saved = await savedStore(two);
  assert.equal(saved.kayit_music, 1 - music, `the first tab's switch kept: ${JSON.stringify(saved)}`);
  assert.equal(saved.kayit_fx, 1 - fx, `the second tab's switch kept: ${JSON.stringify(saved)}`);
  b = await waitFor(two, 'the second tab holding the first tab\'s switch', (d) => d.store.kayit_music === 1 - music);

  // A best of 120 made in a third copy (the installed app, say), saved as a save does: under the
  // store's lock, then announced to the others.
  await one.evaluate(() => navigator.locks.request('cellfall-store', () => new Promise((resolve, reject) => {
    const open = indexedDB.open('/store');
    open.onsuccess = () => {
      const files = open.result.transaction('FILE_DATA', 'readwrite').objectStore('FILE_DATA');
      const get = files.get('/store/store.txt');
      get.onsuccess = () => {
        const text = new TextDecoder().decode(get.result.contents).replace(/^highscore .*\n/m, '');
        const lines = text.split('\n').filter((l) => l && !l.startsWith('end') && !l.startsWith('cellfall-store'));
        lines.push('highscore 120');
        lines.sort();
        const file = ['cellfall-store 1', ...lines, `end ${lines.length}`, ''].join('\n');
        const put = files.put(Object.assign({}, get.result, { timestamp: new Date(), contents: new TextEncoder().encode(file) }), '/store/store.txt');
        put.onsuccess = () => { open.result.close(); new BroadcastChannel('cellfall-store').postMessage('saved'); resolve(); };
        put.onerror = () => reject(put.error);
      };
    };
    open.onerror = () => reject(open.error);
  })));
  a = await waitFor(one, 'the first tab taking the best', (d) => d.store.highscore === 120);
  b = await waitFor(two, 'the second tab taking the best', (d) => d.store.highscore === 120);

  // Each tab flips its own switch back: nothing either writes brings back a stale value of the
  // other's switch or of the best.
  await one.bringToFront();
  await tap(one, ...MUSIC_SWITCH);
  await waitFor(one, 'the first tab\'s music switch back', (d) => d.store.kayit_music === music);
  await waitForPage(one, 'the first tab saved', () => !window.cellfall.saving());
  await two.bringToFront();
  await tap(two, ...FX_SWITCH);
  await waitFor(two, 'the second tab\'s sound switch back', (d) => d.store.kayit_fx === fx);
  await frames(two, 2);
  saved = await savedStore(two);
  assert.deepEqual({ highscore: saved.highscore, kayit_fx: saved.kayit_fx, kayit_music: saved.kayit_music },
    { highscore: 120, kayit_fx: fx, kayit_music: music }, 'every last change and the best, whichever tab wrote last');
  assert.deepEqual([...errorsOne, ...errorsTwo], [], 'console errors');
  await context.close();
});

test('no IndexedDB, or storage blocked: the menu comes up and says that scores will not be kept', async () => {
  const cases = [
    { name: 'no-indexeddb', prepare: () => { Object.defineProperty(window, 'indexedDB', { value: undefined, configurable: true }); } },
    {
      name: 'storage-blocked',
      prepare: () => {
        IDBFactory.prototype.open = function () { throw new DOMException('The user denied permission to access the database.', 'SecurityError'); };
      },
    },
  ];
  for (const c of cases) {
    const { context, page } = await openPage({ prepare: c.prepare });
    await load(page);
    await waitFor(page, `${c.name}: the menu`, (d) => d.scene === 'Menu');
    const why = await page.evaluate(() => window.cellfall.storeProblem());
    assert.ok(why, `${c.name}: the page knows why nothing is kept`);
    await frames(page, 30);
    const file = await shot(page, `life-${c.name}`);
    assert.ok((await underTheMenu(page, file)) > 0.5, `${c.name}: the store notice on the menu`);
    await tap(page, ...FX_SWITCH);  // the game plays on with its values in memory
    await waitFor(page, `${c.name}: the sound switch`, (d) => d.store.kayit_fx === 1);
    await context.close();
  }
  // The same place on a page that keeps its scores is dark.
  const { context, page } = await openPage();
  await load(page);
  await waitFor(page, 'the menu', (d) => d.scene === 'Menu');
  await frames(page, 30);
  assert.ok((await underTheMenu(page, await shot(page, 'life-storage-kept'))) < 0.3, 'no notice while scores are kept');
  await context.close();
});

test('a cut-short download or no WebAssembly: the page says what happened and what to do', async () => {
  const cut = (name) => async (page) => {
    await page.setRequestInterception(true);
    page.on('request', (r) => {
      if (!r.url().endsWith('/' + name)) return r.continue();
      const whole = readFileSync(join(site, name));
      return r.respond({ status: 200, contentType: 'application/octet-stream', body: whole.subarray(0, whole.length >> 1) });
    });
  };
  const cases = [
    { name: 'cut-wasm', setUp: cut('cellfall.wasm'), says: /cellfall\.wasm arrived cut short.*Reload/ },
    { name: 'cut-data', setUp: cut('cellfall.data'), says: /cellfall\.data arrived cut short.*clear this site's data/ },
    { name: 'no-webassembly', prepare: () => { delete window.WebAssembly; }, says: /cannot run WebAssembly/ },
  ];
  for (const c of cases) {
    const { context, page } = await openPage({ prepare: c.prepare || null });
    if (c.setUp) await c.setUp(page);
    const started = Date.now();
    await page.goto(main.origin + '/', { waitUntil: 'load' });
    await waitForPage(page, `${c.name}: stopped() says why`, () => window.cellfall && window.cellfall.stopped(), 15000);
    const why = await page.evaluate(() => window.cellfall.stopped());
    assert.match(why, c.says, c.name);
    assert.ok(Date.now() - started < 15000, `${c.name}: said within 15 s`);
    const shown = await page.evaluate(() => document.getElementById('message').textContent);
    assert.ok(shown.includes(why) && !/^Loading/.test(shown), `${c.name}: the message on the page: ${shown}`);
    await shot(page, `life-${c.name}`);
    await context.close();
  }
});

// One GET of the site's server, with the given Accept-Encoding; the headers and the body's bytes.
function get(origin, path, acceptEncoding) {
  return new Promise((resolve, reject) => {
    const headers = acceptEncoding === null ? {} : { 'Accept-Encoding': acceptEncoding };
    request(origin + path, { headers }, (res) => {
      const parts = [];
      res.on('data', (p) => parts.push(p));
      res.on('end', () => resolve({ headers: res.headers, body: Buffer.concat(parts) }));
    }).on('error', reject).end();
  });
}

test('the site is precompressed and served compressed to a browser that asks; a taken port is said plainly', async () => {
  const cases = [
    { accept: 'gzip, deflate, br', coding: 'br', unpack: brotliDecompressSync },
    { accept: 'gzip', coding: 'gzip', unpack: gunzipSync },
    { accept: 'br;q=0, gzip', coding: 'gzip', unpack: gunzipSync },
    { accept: null, coding: undefined, unpack: (b) => b },
  ];
  for (const name of ['cellfall.wasm', 'cellfall.data', 'cellfall.js', 'index.html']) {
    const whole = readFileSync(join(site, name));
    for (const c of cases) {
      const r = await get(main.origin, '/' + name, c.accept);
      assert.equal(r.headers['content-encoding'], c.coding, `${name} for "${c.accept}"`);
      assert.ok(c.coding === undefined || r.body.length < whole.length * 0.9, `${name} ${c.coding}: smaller`);
      assert.ok(c.unpack(r.body).equals(whole), `${name} ${c.coding}: the same bytes once unpacked`);
      if (name === 'cellfall.wasm') assert.equal(r.headers['content-type'], 'application/wasm');
    }
  }
  // And a browser gets the page from them as from the plain files.
  const { context, page } = await openPage();
  const encodings = [];
  page.on('response', (r) => { if (r.url().endsWith('cellfall.wasm')) encodings.push(r.headers()['content-encoding']); });
  await load(page);
  assert.ok(encodings.includes('br'), `the browser was sent Brotli: ${encodings}`);
  await context.close();

  const port = new URL(main.origin).port;
  const taken = spawnSync('python3', [serveWeb, '--port', port, site], { encoding: 'utf8', timeout: 20000 });
  assert.equal(taken.status, 2);
  assert.match(taken.stderr, new RegExp(`port ${port} on 127\\.0\\.0\\.1 is taken.*--port`));
  assert.doesNotMatch(taken.stderr, /Traceback/);
});

// The colour of one pixel of a PNG as ImageMagick reads it: [r, g, b, a] from 0 to 255.
function pixel(file, x, y) {
  const text = execFileSync('convert', [file, '-format', `%[fx:int(255*p{${x},${y}}.r)],%[fx:int(255*p{${x},${y}}.g)],%[fx:int(255*p{${x},${y}}.b)],%[fx:int(255*p{${x},${y}}.a)]`, 'info:']).toString();
  return text.split(',').map(Number);
}

test('the manifest: both orientations, an id, a 512 px icon and a real maskable one', async () => {
  const manifest = JSON.parse(readFileSync(join(site, 'manifest.webmanifest'), 'utf8'));
  assert.equal(manifest.orientation, 'any');
  assert.ok(manifest.id, 'an id');
  const maskable = manifest.icons.find((i) => i.purpose === 'maskable');
  const plain = manifest.icons.find((i) => i.sizes === '512x512' && !i.purpose);
  assert.ok(maskable && plain && maskable.src !== plain.src, 'a maskable icon of its own');
  for (const icon of manifest.icons) {
    const size = execFileSync('identify', ['-format', '%wx%h', join(site, icon.src)]).toString();
    assert.equal(size, icon.sizes, icon.src);
  }
  // Full-bleed: every corner is opaque background. The picture lies inside the safe circle
  // (80 % of the size): outside it, every pixel is the plain dark background.
  const file = join(site, maskable.src);
  for (const [x, y] of [[0, 0], [511, 0], [0, 511], [511, 511]]) assert.equal(pixel(file, x, y)[3], 255, `corner ${x},${y}`);
  const outside = execFileSync('convert', [file, '(', '-size', '512x512', 'xc:white', '-fill', 'black', '-draw', 'circle 256,256 256,52', ')',
    '-compose', 'Multiply', '-composite', '-colorspace', 'HSL', '-channel', 'G', '-separate', '-format', '%[fx:maxima]', 'info:']).toString();
  assert.ok(Number(outside) < 0.6, `only background outside the safe zone (saturation ${outside})`);
  const inside = pixel(file, 256, 256);
  assert.ok(inside[3] === 255, 'the picture is in the middle');
  // The 512 px icon is drawn at 512: its edges are sharper than the 256 px icon's blown up.
  const sharp = (...f) => Number(execFileSync('convert', [...f, '-colorspace', 'Gray', '-morphology', 'EdgeIn', 'Diamond', '-format', '%[fx:maxima]', 'info:']).toString());
  const drawn = sharp(join(site, plain.src));
  const blownUp = sharp(join(source, 'assets', 'icons', 'cellfall.png'), '-filter', 'Lanczos', '-resize', '512x512');
  assert.ok(drawn > blownUp * 1.2, `sharp edges at 512 (${drawn}, blown up ${blownUp})`);
});

// A new build in the copy of the site: another version of the worker and of the page (a mark in
// its head, `build`), dated later than the first visit's copies (the server's Last-Modified counts
// whole seconds).
function newBuild(copy, build) {
  const worker = readFileSync(join(copy, 'sw.js'), 'utf8').replace(/cellfall-([0-9a-f]+)\w*'/, `cellfall-$1${build}'`);
  writeFileSync(join(copy, 'sw.js'), worker);
  const index = readFileSync(join(copy, 'index.html'), 'utf8').replace(/(<meta name="cellfall-build"[^>]*>\n)?<title>/,
    `<meta name="cellfall-build" content="${build}">\n<title>`);
  writeFileSync(join(copy, 'index.html'), index);
  const later = new Date(Date.now() + 60000 * build.length);
  for (const name of ['sw.js', 'index.html']) {
    rmSync(join(copy, name + '.br'), { force: true });
    rmSync(join(copy, name + '.gz'), { force: true });
    utimesSync(join(copy, name), later, later);
  }
}

const buildOnPage = (page) => page.evaluate(() => {
  const m = document.querySelector('meta[name="cellfall-build"]');
  return m ? m.content : null;
});

test('a new version takes over on the next load in the menu, never during a game, and says so', async () => {
  const copy = mkdtempSync(join(tmpdir(), 'cellfall-site-'));
  cpSync(site, copy, { recursive: true });
  const server = await serve(copy);
  try {
    const { context, page, errors } = await openPage();
    await load(page, server.origin);
    await page.evaluate(() => navigator.serviceWorker.ready);
    await waitForPage(page, 'the worker controls the page', () => !!navigator.serviceWorker.controller);
    assert.equal(await page.evaluate(() => window.cellfall.updated()), false);

    newBuild(copy, 'b');
    await page.reload({ waitUntil: 'load' });
    await waitForPage(page, 'the new version on the page', () => !!document.querySelector('meta[name="cellfall-build"]'), 30000);
    await page.waitForFunction(() => window.cellfall && window.cellfall.firstFrameAt() !== null, { timeout: 30000 });
    assert.equal(await page.evaluate(() => window.cellfall.updated()), true, 'the page knows it was updated');
    const note = await page.evaluate(() => { const n = document.getElementById('updated'); return n && !n.classList.contains('gone') ? n.textContent : null; });
    assert.match(note || '', /updated/);
    await shot(page, 'life-updated');

    // Another version while a game is played: it waits until the player is back in the menu.
    await startGame(page);
    await page.evaluate(() => {
      window.sameLoad = true;
      navigator.serviceWorker.addEventListener('controllerchange', () => { window.newWorker = true; });
    });
    newBuild(copy, 'cc');
    await page.evaluate(() => navigator.serviceWorker.getRegistration().then((r) => r.update()));
    await waitForPage(page, 'the newer worker in control', () => window.newWorker === true, 30000);
    await frames(page, 120);
    assert.equal(await page.evaluate(() => window.sameLoad === true), true, 'no reload during the game');
    assert.equal(await buildOnPage(page), 'b');
    await page.keyboard.press('p');
    await waitFor(page, 'paused', (d) => d.game.paused);
    await frames(page, 10);
    await tapControl(page, 'HomeButton');  // the pause panel's Home
    await waitForPage(page, 'the newest version after Home', () => {
      const m = document.querySelector('meta[name="cellfall-build"]');
      return m && m.content === 'cc' && window.cellfall && window.cellfall.updated();
    }, 30000);
    assert.deepEqual(errors, [], 'console errors');
    await context.close();
  } finally {
    server.process.kill();
    rmSync(copy, { recursive: true, force: true });
  }
});

test('full screen comes back on the next tap in play after the player left it', async () => {
  const { context, page } = await openPage();
  await load(page);
  await waitFor(page, 'the menu', (d) => d.scene === 'Menu');
  await startGame(page);  // the tap on Play is the first tap: full screen
  await waitForPage(page, 'full screen on the first tap', () => !!document.fullscreenElement, 5000);
  await page.evaluate(() => document.exitFullscreen());
  await waitForPage(page, 'full screen left', () => !document.fullscreenElement);
  await frames(page, 45);
  await tap(page, 540, 1100);  // a tap on the field
  await waitForPage(page, 'full screen again', () => !!document.fullscreenElement, 5000);
  await context.close();
});
