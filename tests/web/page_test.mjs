// The browser build as a player meets it, in headless Chromium driven by puppeteer-core: the page
// on a phone-sized touch screen and in landscape, played with touch, mouse and keys; screenshots
// checked as the Xvfb window test checks its own; the store kept over a reload; the game started
// again offline from the service worker; the sound running after the first tap.
//
//   node --test tests/web/page_test.mjs      (env: CELLFALL_SITE, CELLFALL_SHOTS, CHROMIUM)
//
// The page's window.cellfall.dump() gives the same JSON as --dump, so the game's state is read,
// not guessed from pixels.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { spawn, execFileSync } from 'node:child_process';
import { mkdirSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import puppeteer from 'puppeteer-core';

const here = dirname(fileURLToPath(import.meta.url));
const source = join(here, '..', '..');
const site = process.env.CELLFALL_SITE || join(source, 'build', 'web', 'site');
const shots = process.env.CELLFALL_SHOTS || join(source, 'build', 'web', 'screenshots');
const chromium = process.env.CHROMIUM || '/usr/bin/chromium';
const ANDROID_PHONE = 'Mozilla/5.0 (Linux; Android 14; Pixel 8) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/126.0 Mobile Safari/537.36';
const PHONE = { width: 390, height: 844, deviceScaleFactor: 3, isMobile: true, hasTouch: true };
const LANDSCAPE = { width: 844, height: 390, deviceScaleFactor: 3, isMobile: true, hasTouch: true, isLandscape: true };

let server;
let origin;
let browser;

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

before(async () => {
  mkdirSync(shots, { recursive: true });
  server = spawn('python3', [join(source, 'tools', 'serve_web.py'), '--port', '0', '--quiet', site], {
    stdio: ['ignore', 'pipe', 'inherit'],
  });
  origin = await new Promise((resolve, reject) => {
    server.once('exit', (code) => reject(new Error(`serve_web.py exited with ${code}`)));
    server.stdout.on('data', (chunk) => {
      const m = /(http:\/\/127\.0\.0\.1:\d+)\//.exec(String(chunk));
      if (m) resolve(m[1]);
    });
  });
  browser = await puppeteer.launch({
    executablePath: chromium,
    headless: true,
    // Root (as CI runs) needs --no-sandbox; WebGL comes from SwiftShader on a machine without a GPU.
    // Sound only after a gesture, as on a phone (headless Chromium lets it start anyway, so the
    // test can only see that it runs after the first tap).
    args: ['--no-sandbox', '--use-angle=swiftshader', '--enable-unsafe-swiftshader',
      '--autoplay-policy=document-user-activation-required'],
  });
});

after(async () => {
  if (browser) await browser.close();
  if (server) server.kill();
});

// A fresh profile (its own IndexedDB and service worker), a page in it, and every console error
// and uncaught exception the page raises.
async function openPage(viewport, userAgent = ANDROID_PHONE) {
  const context = await browser.createBrowserContext();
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

const dump = (page) => page.evaluate(() => window.cellfall.dump());

async function waitFor(page, what, check, ms = 5000) {
  const end = Date.now() + ms;
  for (;;) {
    const d = await dump(page);
    if (check(d)) return d;
    if (Date.now() > end) assert.fail(`${what}: not so after ${ms} ms (scene ${d && d.scene})`);
    await sleep(50);
  }
}

// Canvas units (1080 × 1920, y up from the bottom) to page pixels: the canvas fills the page and
// the game letterboxes its portrait picture in it, as the desktop window does.
function toPage(viewport, x, y) {
  const s = Math.min(viewport.width / 1080, viewport.height / 1920);
  const ox = (viewport.width - 1080 * s) / 2;
  const oy = (viewport.height - 1920 * s) / 2;
  return { x: ox + x * s, y: oy + (1920 - y) * s };
}

async function tap(page, viewport, x, y) {
  const p = toPage(viewport, x, y);
  await page.touchscreen.tap(p.x, p.y);
}

async function swipe(page, viewport, from, to) {
  const a = toPage(viewport, from[0], from[1]);
  const b = toPage(viewport, to[0], to[1]);
  await page.touchscreen.touchStart(a.x, a.y);
  for (let i = 1; i <= 6; i++) {
    await page.touchscreen.touchMove(a.x + ((b.x - a.x) * i) / 6, a.y + ((b.y - a.y) * i) / 6);
    await sleep(16);
  }
  await page.touchscreen.touchEnd();
}

async function shot(page, name) {
  const file = join(shots, name + '.png');
  await page.screenshot({ path: file });
  return file;
}

// What ImageMagick says of a screenshot: how many colours, and the mean brightness (0..1) of a
// canvas rectangle (centre x, y, size w × h) drawn at `viewport`.
function colours(file) {
  return Number(execFileSync('convert', [file, '-format', '%k', 'info:']).toString());
}

function brightness(file, viewport, x, y, w, h) {
  const dpr = viewport.deviceScaleFactor || 1;
  const a = toPage(viewport, x - w / 2, y + h / 2);
  const b = toPage(viewport, x + w / 2, y - h / 2);
  const crop = `${Math.round((b.x - a.x) * dpr)}x${Math.round((b.y - a.y) * dpr)}+${Math.round(a.x * dpr)}+${Math.round(a.y * dpr)}`;
  return Number(execFileSync('convert', [file, '-crop', crop, '-colorspace', 'Gray', '-format', '%[fx:mean]', 'info:']).toString());
}

function assertNotBlank(file) {
  const n = colours(file);
  assert.ok(n > 50, `${file} looks blank (${n} colours)`);
}

const column = (d) => d.game.active.reference[0];
const row = (d) => d.game.active.reference[1];

test('phone, portrait: menu, touch play, swipes, the held drop, game over, reload, offline', async () => {
  const { context, page, errors } = await openPage(PHONE);
  await load(page);
  const menu = await waitFor(page, 'the menu', (d) => d.scene === 'Menu');
  await sleep(1000);  // the title fades in, the banner comes
  const canvasSize = await page.evaluate(() => [canvas.width, canvas.height]);
  assert.deepEqual(canvasSize, [PHONE.width * 3, PHONE.height * 3], 'the canvas has the screen\'s own pixels');
  const menuShot = await shot(page, 'phone-menu');
  assertNotBlank(menuShot);

  // The sound switch, by touch: kept in the store, and kept over a reload below.
  const fxBefore = menu.store.kayit_fx;
  await tap(page, PHONE, 750, 390);
  await waitFor(page, 'the sound switch', (d) => d.store.kayit_fx !== fxBefore);
  assert.equal(await page.evaluate(() => window.cellfall.audioState()), 'running', 'sound after the first tap');

  await tap(page, PHONE, 540, 780);
  let d = await waitFor(page, 'the game after a tap on Play', (s) => s.scene === 'Game' && s.game && s.game.active);
  await sleep(700);
  const gameShot = await shot(page, 'phone-game');
  assertNotBlank(gameShot);
  const field = brightness(gameShot, PHONE, 360, 1000, 500, 1000);
  const margin = brightness(gameShot, PHONE, 25, 1000, 40, 1000);
  assert.ok(field > margin + 0.02, `no field where it belongs (field ${field}, margin ${margin})`);

  // Swipes over the field move the piece a column each way.
  d = await dump(page);
  const start = column(d);
  await swipe(page, PHONE, [540, 1100], [300, 1100]);
  d = await waitFor(page, 'a swipe to the left', (s) => column(s) < start);
  const left = column(d);
  await swipe(page, PHONE, [400, 1100], [640, 1100]);
  await waitFor(page, 'a swipe to the right', (s) => column(s) > left);

  // The drop button held down: the piece falls far faster than its own pace (a row per 0.6 s).
  d = await dump(page);
  const piece = d.game.active.name;
  const before = row(d);
  const drop = toPage(PHONE, 510, 165);
  await page.touchscreen.touchStart(drop.x, drop.y);
  await sleep(400);
  d = await dump(page);
  await page.touchscreen.touchEnd();
  assert.ok(d.game.active.name !== piece || before - row(d) >= 4, `held drop: row ${before} -> ${row(d)}`);

  // Keys work as on the desktop: space held drops piece after piece until the stack is full.
  for (let i = 0; i < 24 && !(await dump(page)).game.gameOver; i++) {
    await page.keyboard.down('Space');
    await sleep(900);
    await page.keyboard.up('Space');
    await sleep(60);
  }
  d = await waitFor(page, 'game over', (s) => s.game && s.game.gameOver, 10000);
  await sleep(2000);
  const overShot = await shot(page, 'phone-gameover');
  assertNotBlank(overShot);
  const panel = brightness(overShot, PHONE, 540, 960, 700, 900);
  assert.ok(panel > field, `no game-over panel over the field (${panel} vs field ${field})`);

  // A reload keeps the best score and the switches: the store is saved to IndexedDB as it is written.
  d = await dump(page);
  const kept = d.store;
  assert.ok('highscore' in kept, 'a finished game writes the best score');
  await page.waitForFunction(() => window.cellfall.saves() > 0, { timeout: 5000 });
  await sleep(300);
  await load(page, { reload: true });
  d = await waitFor(page, 'the menu after a reload', (s) => s.scene === 'Menu');
  assert.deepEqual(d.store, kept, 'the store after a reload');

  // Offline: the service worker has every file, so the page starts and plays without the server.
  await page.evaluate(() => navigator.serviceWorker.ready);
  await page.setOfflineMode(true);
  await load(page, { reload: true });
  await waitFor(page, 'the menu offline', (s) => s.scene === 'Menu');
  await tap(page, PHONE, 540, 780);
  await waitFor(page, 'the game offline', (s) => s.scene === 'Game');
  await page.setOfflineMode(false);

  assert.deepEqual(errors, [], 'console errors');
  await context.close();
});

test('landscape: the portrait picture in the middle, mouse and keys', async () => {
  const { context, page, errors } = await openPage(LANDSCAPE);
  await load(page);
  await waitFor(page, 'the menu', (d) => d.scene === 'Menu');
  await sleep(1000);  // the title fades in, the banner comes
  const menuShot = await shot(page, 'landscape-menu');
  assertNotBlank(menuShot);
  // Bars at both sides: the picture keeps its shape.
  const bar = brightness(menuShot, LANDSCAPE, -200, 960, 100, 1800);
  assert.ok(bar < 0.02, `the side bars are not empty (${bar})`);

  const play = toPage(LANDSCAPE, 540, 780);
  await page.mouse.click(play.x, play.y);
  let d = await waitFor(page, 'the game after a click on Play', (s) => s.scene === 'Game' && s.game && s.game.active);
  await sleep(700);  // the new piece grows in before it moves
  d = await dump(page);
  const start = column(d);
  await page.keyboard.press('ArrowLeft');
  d = await waitFor(page, 'a key to the left', (s) => column(s) < start);
  await page.keyboard.press('p');
  await waitFor(page, 'the pause key', (s) => s.game.paused);
  await sleep(300);
  assertNotBlank(await shot(page, 'landscape-pause'));
  assert.deepEqual(errors, [], 'console errors');
  await context.close();
});
