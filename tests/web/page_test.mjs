// The browser build as a player meets it, in headless Chromium driven by puppeteer-core: the page
// on a phone-sized touch screen held upright and turned, on a phone held sideways, on a
// desktop-sized landscape window, and in a browser without WebGL; played with touch, mouse and
// keys; screenshots checked for the landmarks of each layout, as the Xvfb window tests check
// theirs; the store and the analytics lines beside it kept over a reload; the game started again
// offline from the service worker; the sound running after the first tap.
//
//   node --test tests/web/page_test.mjs      (env: CELLFALL_SITE, CELLFALL_SHOTS, CHROMIUM)
//
// The page's window.cellfall.dump() gives the same JSON as --dump, so the game's state is read,
// not guessed from pixels, and every wait is for a state or a number of the game's own frames:
// nothing depends on how fast this machine is at the time.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdirSync } from 'node:fs';
import { join } from 'node:path';
import { site, shots, ANDROID_PHONE, PHONE, serve, launchChromium, dump, pause, waitFor, frames } from './support.mjs';

const DESKTOP = 'Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/126.0 Safari/537.36';
const PHONE_SIDEWAYS = { width: 844, height: 390, deviceScaleFactor: 3, isMobile: true, hasTouch: true, isLandscape: true };
const WIDE = { width: 1280, height: 720, deviceScaleFactor: 1 };

let server;
let origin;
let browser;

before(async () => {
  mkdirSync(shots, { recursive: true });
  ({ process: server, origin } = await serve(site));
  browser = await launch([]);
});

// Root (as CI runs) needs --no-sandbox; WebGL comes from SwiftShader on a machine without a GPU.
// Sound only after a gesture, as on a phone (headless Chromium lets it start anyway, so the test
// can only see that it runs after the first tap).
function launch(more) {
  return launchChromium(['--autoplay-policy=document-user-activation-required', ...more]);
}

after(async () => {
  if (browser) await browser.close();
  if (server) server.kill();
});

// A fresh profile (its own IndexedDB and service worker), a page in it, and every console error
// and uncaught exception the page raises.
async function openPage(viewport, userAgent = ANDROID_PHONE, inBrowser = browser) {
  const context = await inBrowser.createBrowserContext();
  const page = await context.newPage();
  const errors = [];
  // Chromium's note on a touch that the compositor already let go of: here it follows only the
  // held touch that puppeteer synthesises (a tap never raises it). Everything else counts.
  const synthetic = /^Ignored attempt to cancel a touchstart event with cancelable=false/;
  page.on('console', (m) => { if (m.type() === 'error' && !synthetic.test(m.text())) errors.push(m.text()); });
  page.on('pageerror', (e) => errors.push(String(e)));
  await page.emulate({ viewport, userAgent });
  return { context, page, errors };
}

async function load(page, how = {}) {
  if (how.reload) await page.reload({ waitUntil: 'load' });
  else await page.goto(origin + '/', { waitUntil: 'load' });
  await page.waitForFunction(() => window.cellfall && window.cellfall.firstFrameAt() !== null, { timeout: 30000 });
}




// The layout's own canvas: 1080 × 1920 upright, 1920 × 1080 sideways.
const canvasOf = (viewport) => (viewport.width > viewport.height ? { w: 1920, h: 1080 } : { w: 1080, h: 1920 });

// The game grows its canvas to the page's shape and keeps the layout's own in the middle (below
// the banner's room on a touch screen held upright); window.cellfall.layout() says where it
// stands, in CSS pixels. Read before every tap and with every screenshot.
let ownCanvas = null;
const ownCanvasAt = new Map();  // screenshot file -> where the layout's canvas stood in it
async function readOwnCanvas(page) {
  ownCanvas = await page.evaluate(() => window.cellfall.layout().layout);
  return ownCanvas;
}

// Canvas units of the layout (y up from the bottom) to page pixels.
function toPage(viewport, x, y, own = ownCanvas) {
  const c = canvasOf(viewport);
  const s = own.width / c.w;
  return { x: own.x + x * s, y: own.y + (c.h - y) * s };
}

async function tap(page, viewport, x, y) {
  await readOwnCanvas(page);
  const p = toPage(viewport, x, y);
  await page.touchscreen.tap(p.x, p.y);
}

// A finger drawn across the screen, one step per game frame.
async function swipe(page, viewport, from, to) {
  await readOwnCanvas(page);
  const a = toPage(viewport, from[0], from[1]);
  const b = toPage(viewport, to[0], to[1]);
  await page.touchscreen.touchStart(a.x, a.y);
  for (let i = 1; i <= 6; i++) {
    await page.touchscreen.touchMove(a.x + ((b.x - a.x) * i) / 6, a.y + ((b.y - a.y) * i) / 6);
    await frames(page, 1);
  }
  await page.touchscreen.touchEnd();
}

async function shot(page, name) {
  const file = join(shots, name + '.png');
  await page.screenshot({ path: file });
  ownCanvasAt.set(file, await readOwnCanvas(page));
  return file;
}

// What ImageMagick says of a screenshot: how many colours, and the mean or the brightest (fx
// 'mean' or 'maxima', 0..1) of a canvas rectangle (centre x, y, size w × h) drawn at `viewport`.
function colours(file) {
  return Number(execFileSync('convert', [file, '-format', '%k', 'info:']).toString());
}

function measure(file, viewport, x, y, w, h, fx = 'mean') {
  const dpr = viewport.deviceScaleFactor || 1;
  const own = ownCanvasAt.get(file) || ownCanvas;
  const a = toPage(viewport, x - w / 2, y + h / 2, own);
  const b = toPage(viewport, x + w / 2, y - h / 2, own);
  const crop = `${Math.round((b.x - a.x) * dpr)}x${Math.round((b.y - a.y) * dpr)}+${Math.round(a.x * dpr)}+${Math.round(a.y * dpr)}`;
  return Number(execFileSync('convert', [file, '-crop', crop, '+repage', '-colorspace', 'Gray', '-format', `%[fx:${fx}]`, 'info:']).toString());
}

function assertNotBlank(file) {
  const n = colours(file);
  assert.ok(n > 50, `${file} looks blank (${n} colours)`);
}

// The canvas has the screen's own pixels (crisp at the pixel ratio), and the game says which
// layout it chose for them.
async function assertFillsTheScreen(page, viewport) {
  const dpr = viewport.deviceScaleFactor || 1;
  const size = await page.evaluate(() => [canvas.width, canvas.height, canvas.clientWidth, canvas.clientHeight]);
  assert.deepEqual(size, [viewport.width * dpr, viewport.height * dpr, viewport.width, viewport.height],
    'the canvas covers the page with one pixel per screen pixel');
}

const layoutLines = (d) => d.log.filter((l) => / layout for a /.test(l));

// The landmarks of the upright game (as tests/desktop/landscape_window_test.sh checks them): the
// field left of the middle, the preview box right of it, the touch controls along the bottom.
function assertPortraitGame(file, viewport) {
  const field = measure(file, viewport, 360, 1000, 500, 1000);
  const margin = measure(file, viewport, 25, 1000, 40, 1000);
  const box = measure(file, viewport, 870, 1350, 300, 400);
  const above = measure(file, viewport, 800, 1780, 160, 60);
  assert.ok(field > margin + 0.02, `${file}: no field where the portrait layout puts it (field ${field}, margin ${margin})`);
  assert.ok(box > above + 0.02, `${file}: no preview box right of the field (${box} vs ${above})`);
  return field;
}

// The landscape game: the field at full height in the middle, the preview box right of it, the
// score left of it; the touch controls only where a finger has played.
function assertLandscapeGame(file, viewport, touch) {
  const field = measure(file, viewport, 960, 400, 300, 600);
  const left = measure(file, viewport, 730, 400, 30, 600);
  const right = measure(file, viewport, 1190, 400, 30, 600);
  const box = measure(file, viewport, 1283, 730, 200, 300);
  const beside = measure(file, viewport, 1700, 730, 200, 300);
  const score = measure(file, viewport, 430, 535, 300, 60, 'maxima');
  // The arrow buttons keep to the bottom left corner of the screen, wherever the layout's canvas is.
  const own = ownCanvasAt.get(file);
  const s = own.width / 1920;
  const buttons = measure(file, viewport, 210 - own.x / s, 110, 380, 180, 'maxima');
  const what = `field ${field} (beside it ${left}, ${right}), box ${box} (${beside}), score ${score}, buttons ${buttons}`;
  assert.ok(field > left + 0.01 && field > right + 0.01, `${file}: no field in the middle: ${what}`);
  assert.ok(box > beside + 0.02, `${file}: no preview box right of the field: ${what}`);
  assert.ok(score > 0.8, `${file}: no score left of the field: ${what}`);
  if (touch) assert.ok(buttons > 0.6, `${file}: no touch controls after touch play: ${what}`);
  else assert.ok(buttons < 0.3, `${file}: touch controls shown for mouse and keys: ${what}`);
}

// The landscape menu: the play button in the middle, the title above it.
function assertLandscapeMenu(file, viewport) {
  const play = measure(file, viewport, 960, 690, 500, 120);
  const above = measure(file, viewport, 960, 790, 500, 40);
  const title = measure(file, viewport, 960, 940, 600, 120, 'maxima');
  assert.ok(play > above + 0.1, `${file}: no play button in the middle (${play} vs ${above})`);
  assert.ok(title > 0.6, `${file}: no title above it (${title})`);
}

const column = (d) => d.game.active.reference[0];
const row = (d) => d.game.active.reference[1];
const gameReady = (d) => d.scene === 'Game' && d.game && d.game.active;

// The store folder as the page saved it in IndexedDB (file name to text), read straight from the
// browser's database, as the next visit will find it. Waits for the save running, if any.
async function savedFolder(page) {
  await page.waitForFunction(() => !window.cellfall.saving(), { timeout: 20000 });
  return page.evaluate(() => new Promise((resolve, reject) => {
    const open = indexedDB.open('/store');
    open.onerror = () => reject(open.error);
    open.onsuccess = () => {
      const all = open.result.transaction('FILE_DATA').objectStore('FILE_DATA').openCursor();
      const files = {};
      all.onerror = () => reject(all.error);
      all.onsuccess = () => {
        const c = all.result;
        if (!c) { open.result.close(); resolve(files); return; }
        if (c.value.contents) files[String(c.key).replace('/store/', '')] = new TextDecoder().decode(c.value.contents);
        c.continue();
      };
    };
  }));
}

// Adds `text` to a file of the saved folder, in the same record form as the page's own store file:
// what an earlier visit's analytics would have left there.
async function addToSavedFile(page, name, text) {
  await page.evaluate((name, text) => new Promise((resolve, reject) => {
    const open = indexedDB.open('/store');
    open.onerror = () => reject(open.error);
    open.onsuccess = () => {
      const files = open.result.transaction('FILE_DATA', 'readwrite').objectStore('FILE_DATA');
      const get = files.get('/store/store.txt');
      get.onsuccess = () => {
        const record = Object.assign({}, get.result, { timestamp: new Date(), contents: new TextEncoder().encode(text) });
        const put = files.put(record, '/store/' + name);
        put.onsuccess = () => { open.result.close(); resolve(); };
        put.onerror = () => reject(put.error);
      };
      get.onerror = () => reject(get.error);
    };
  }), name, text);
}

test('phone upright and turned: touch play, swipes, the held drop, game over, reload, offline', async () => {
  const { context, page, errors } = await openPage(PHONE);
  await load(page);
  const menu = await waitFor(page, 'the menu', (d) => d.scene === 'Menu');
  await assertFillsTheScreen(page, PHONE);
  assert.deepEqual(layoutLines(menu), [], 'an upright phone keeps the portrait layout');
  await frames(page, 60);  // the title fades in, the banner comes
  assertNotBlank(await shot(page, 'phone-menu'));
  // The sound device is opened after the first picture, not skipped: the menu's music has one.
  assert.equal(await page.evaluate(() => window.cellfall.soundDeviceOpen()), true, 'the sound device after the first frames');

  // The sound switch, by touch: kept in the store, and kept over a reload below.
  const fxBefore = menu.store.kayit_fx;
  await tap(page, PHONE, 750, 390);
  await waitFor(page, 'the sound switch', (d) => d.store.kayit_fx !== fxBefore);
  assert.equal(await page.evaluate(() => window.cellfall.audioState()), 'running', 'sound after the first tap');

  await tap(page, PHONE, 540, 780);
  let d = await waitFor(page, 'the game after a tap on Play', gameReady);
  await frames(page, 45);  // the new piece grows in before it moves
  const gameShot = await shot(page, 'phone-game');
  assertNotBlank(gameShot);
  const field = assertPortraitGame(gameShot, PHONE);

  // Swipes over the field move the piece a column each way.
  d = await dump(page);
  const start = column(d);
  await swipe(page, PHONE, [540, 1100], [300, 1100]);
  d = await waitFor(page, 'a swipe to the left', (s) => column(s) < start);
  const left = column(d);
  await swipe(page, PHONE, [400, 1100], [640, 1100]);
  await waitFor(page, 'a swipe to the right', (s) => column(s) > left);

  // The drop button held down: the piece falls far faster than its own pace (a row per 36 frames).
  d = await dump(page);
  const grid = JSON.stringify(d.game.grid);
  const before = row(d);
  // The controls keep to the bottom of the screen: where the button is, the page says.
  const dropBox = await page.evaluate(() => window.cellfall.layout().controls.find((c) => c.name === 'DropButton'));
  const drop = { x: dropBox.x + dropBox.width / 2, y: dropBox.y + dropBox.height / 2 };
  await page.touchscreen.touchStart(drop.x, drop.y);
  d = await frames(page, 24);
  await page.touchscreen.touchEnd();
  // Either it fell four rows or more, or it has landed already (a slow machine's frames come in
  // bunches, and the next piece may be of the same kind, high up again).
  assert.ok(JSON.stringify(d.game.grid) !== grid || before - row(d) >= 4, `held drop: row ${before} -> ${row(d)}`);

  // Turned sideways during play: the landscape layout on the turned screen's own pixels, the
  // same game going on; and back upright.
  await page.setViewport(PHONE_SIDEWAYS);
  d = await waitFor(page, 'the landscape layout after turning', (s) => layoutLines(s).length === 1);
  assert.deepEqual(layoutLines(d), ['desktop: landscape layout for a 2532x1170 window']);
  await assertFillsTheScreen(page, PHONE_SIDEWAYS);
  await frames(page, 10);
  const turned = await shot(page, 'phone-turned-game');
  assertLandscapeGame(turned, PHONE_SIDEWAYS, true);
  await page.setViewport(PHONE);
  d = await waitFor(page, 'the portrait layout after turning back', (s) => layoutLines(s).length === 2);
  assert.equal(layoutLines(d)[1], 'desktop: portrait layout for a 1170x2532 window');
  await assertFillsTheScreen(page, PHONE);
  assert.ok(!d.game.gameOver && gameReady(d), 'the game goes on across the turns');

  // Keys work as on the desktop: space held drops each piece until the stack is full.
  for (let i = 0; i < 40 && !d.game.gameOver; i++) {
    const grid = JSON.stringify(d.game.grid);
    await page.keyboard.down('Space');
    d = await waitFor(page, 'the held drop lands the piece', (s) => s.game.gameOver || JSON.stringify(s.game.grid) !== grid);
    await page.keyboard.up('Space');
    d = await waitFor(page, 'the next piece', (s) => s.game.gameOver || s.game.active);
  }
  assert.ok(d.game.gameOver, 'game over after forty held drops');
  await frames(page, 120);  // the panel slides in
  const overShot = await shot(page, 'phone-gameover');
  assertNotBlank(overShot);
  const panel = measure(overShot, PHONE, 540, 960, 700, 900);
  assert.ok(panel > field, `no game-over panel over the field (${panel} vs field ${field})`);

  // A reload keeps the best score and the switches, and the analytics lines kept beside them: the
  // folder is saved to IndexedDB as it is written, and read back before the first scene.
  const kept = (await dump(page)).store;
  assert.ok('highscore' in kept, 'a finished game writes the best score');
  await frames(page, 2);
  let saved = await savedFolder(page);
  assert.ok('store.txt' in saved, `the store file is saved in IndexedDB (${Object.keys(saved)})`);
  const earlier = saved['analytics.jsonl'] || '';
  const line = '{"name":"level_up","params":{"level":2}}\n';
  await addToSavedFile(page, 'analytics.jsonl', earlier + line);
  await load(page, { reload: true });
  d = await waitFor(page, 'the menu after a reload', (s) => s.scene === 'Menu');
  assert.deepEqual(d.store, kept, 'the store after a reload');
  await tap(page, PHONE, 750, 390);  // a store write, which saves the whole folder again
  await waitFor(page, 'the sound switch after the reload', (s) => s.store.kayit_fx !== kept.kayit_fx);
  await frames(page, 2);
  saved = await savedFolder(page);
  assert.ok((saved['analytics.jsonl'] || '').startsWith(earlier + line),
    `the analytics lines are kept over a reload and the next save: ${JSON.stringify(saved['analytics.jsonl'])}`);

  // Offline: the service worker has every file, so the page starts and plays without the server.
  await page.evaluate(() => navigator.serviceWorker.ready);
  await page.setOfflineMode(true);
  await load(page, { reload: true });
  await waitFor(page, 'the menu offline', (s) => s.scene === 'Menu');
  await tap(page, PHONE, 540, 780);
  await waitFor(page, 'the game offline', gameReady);
  await page.setOfflineMode(false);

  assert.deepEqual(errors, [], 'console errors');
  await context.close();
});

test('phone held sideways: the landscape layout, touch play and swipes', async () => {
  const { context, page, errors } = await openPage(PHONE_SIDEWAYS);
  await load(page);
  let d = await waitFor(page, 'the menu', (s) => s.scene === 'Menu');
  await assertFillsTheScreen(page, PHONE_SIDEWAYS);
  assert.deepEqual(layoutLines(d), ['desktop: landscape layout for a 2532x1170 window']);
  await frames(page, 60);
  const menuShot = await shot(page, 'landscape-menu');
  assertNotBlank(menuShot);
  assertLandscapeMenu(menuShot, PHONE_SIDEWAYS);

  await tap(page, PHONE_SIDEWAYS, 960, 690);
  await waitFor(page, 'the game after a tap on Play', gameReady);
  await frames(page, 45);
  d = await dump(page);
  const start = column(d);
  await swipe(page, PHONE_SIDEWAYS, [960, 500], [760, 500]);
  await waitFor(page, 'a swipe to the left', (s) => column(s) < start);
  await frames(page, 10);
  assertLandscapeGame(await shot(page, 'landscape-game'), PHONE_SIDEWAYS, true);
  assert.deepEqual(errors, [], 'console errors');
  await context.close();
});

test('a wide desktop window: the landscape layout, mouse and keys, no touch controls', async () => {
  const { context, page, errors } = await openPage(WIDE, DESKTOP);
  await load(page);
  let d = await waitFor(page, 'the menu', (s) => s.scene === 'Menu');
  await assertFillsTheScreen(page, WIDE);
  assert.deepEqual(layoutLines(d), ['desktop: landscape layout for a 1280x720 window']);
  await frames(page, 60);
  assertLandscapeMenu(await shot(page, 'wide-menu'), WIDE);

  await readOwnCanvas(page);
  const play = toPage(WIDE, 960, 690);
  await page.mouse.click(play.x, play.y);
  await waitFor(page, 'the game after a click on Play', gameReady);
  await frames(page, 45);
  d = await dump(page);
  const start = column(d);
  await page.keyboard.press('ArrowLeft');
  await waitFor(page, 'a key to the left', (s) => column(s) < start);
  await frames(page, 10);
  assertLandscapeGame(await shot(page, 'wide-game'), WIDE, false);
  await page.keyboard.press('p');
  await waitFor(page, 'the pause key', (s) => s.game.paused);
  await frames(page, 20);
  assertNotBlank(await shot(page, 'wide-pause'));
  assert.deepEqual(errors, [], 'console errors');
  await context.close();
});

test('a browser without WebGL: the software renderer still fills the canvas', async () => {
  const plain = await launch(['--disable-webgl', '--disable-3d-apis']);
  try {
    const { page, errors } = await openPage(PHONE, ANDROID_PHONE, plain);
    await load(page);
    const d = await waitFor(page, 'the menu', (s) => s.scene === 'Menu');
    assert.ok(d.log.includes('web: software renderer'), `the renderer: ${d.log.filter((l) => l.startsWith('web: '))}`);
    // A canvas of CSS pixels, which the browser stretches over the screen's.
    const size = await page.evaluate(() => [canvas.width, canvas.height, canvas.clientWidth, canvas.clientHeight]);
    assert.deepEqual(size, [PHONE.width, PHONE.height, PHONE.width, PHONE.height]);
    await frames(page, 60);
    const menuShot = await shot(page, 'phone-menu-without-webgl');
    // The play button where the portrait layout puts it over the whole screen, not in a corner.
    const play = measure(menuShot, PHONE, 540, 780, 500, 100);
    const gap = measure(menuShot, PHONE, 540, 1116, 500, 60);
    assert.ok(play > gap + 0.1, `no play button in the middle of the screen (${play} vs ${gap})`);
    assert.deepEqual(errors, [], 'console errors');
  } finally {
    await plain.close();
  }
});
