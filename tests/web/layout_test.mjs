// The page on phones and tablets, upright and sideways, as a thumb meets it: the game fills the
// screen (no band, nothing pure black at its edges), every control a finger can press is at least
// 48 × 48 CSS pixels and overlaps no other, every text is 12 CSS pixels or more, no ad comes
// within 32 CSS pixels of a control, the field takes 60 % of the height upright and 85 %
// sideways, and a finger going down on the Right button moves the piece before it lifts. Read
// from window.cellfall.layout() (CSS pixels of what is on screen), in the menu, the settings, the
// keys, the scores, in play, paused, on the game-over panel and with the rewarded video up.
// Screenshots of each device in play go to CELLFALL_SHOTS as layout-<device>.png, of the game
// over as layout-<device>-over.png.
// On the smallest phone, upright and sideways, the same for the best game watched: the menu's
// button, the bar over the game, and its end, which is the game's own end (watch-<device>.png).
//
//   node --test tests/web/layout_test.mjs      (env: CELLFALL_SITE, CELLFALL_SHOTS, CHROMIUM, CELLFALL_NODE)
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { spawn, execFileSync } from 'node:child_process';
import { mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { site, shots, serve, launchChromium, dump, pause, waitFor, frames } from './support.mjs';

// The headless runner of the same build, under node: it plays the best game the page then watches.
const nodeRunner = process.env.CELLFALL_NODE || join(site, '..', 'app', 'cellfall-node');
const ANDROID = 'Mozilla/5.0 (Linux; Android 14; Pixel 8) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/126.0 Mobile Safari/537.36';
const TABLET = 'Mozilla/5.0 (Linux; Android 14; Pixel Tablet) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/126.0 Safari/537.36';

const DEVICES = [
  [360, 640, 2], [390, 844, 3], [412, 915, 2.625], [640, 360, 2], [844, 390, 3], [768, 1024, 2], [1024, 768, 2],
].map(([width, height, deviceScaleFactor]) => ({
  name: `${width}x${height}`,
  viewport: { width, height, deviceScaleFactor, isMobile: true, hasTouch: true, isLandscape: width > height },
  userAgent: Math.min(width, height) >= 600 ? TABLET : ANDROID,
}));

let server;
let origin;
let browser;
const report = [];

before(async () => {
  mkdirSync(shots, { recursive: true });
  ({ process: server, origin } = await serve(site));
  browser = await launchChromium();
});

after(async () => {
  if (browser) await browser.close();
  if (server) server.kill();
  // One line per device: the smallest control and the ad nearest a control, in CSS pixels.
  for (const line of report) console.log(line);
});

const layout = (page) => page.evaluate(() => window.cellfall.layout());



const centre = (r) => ({ x: r.x + r.width / 2, y: r.y + r.height / 2 });
const overlaps = (a, b) => a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
function gap(a, b) {
  const dx = Math.max(0, b.x - (a.x + a.width), a.x - (b.x + b.width));
  const dy = Math.max(0, b.y - (a.y + a.height), a.y - (b.y + b.height));
  return Math.hypot(dx, dy);
}

async function control(page, name) {
  const l = await layout(page);
  const c = l.controls.find((e) => e.name === name);
  assert.ok(c, `no control ${name} on screen (${l.controls.map((e) => e.name).join(', ')})`);
  return c;
}

async function tapControl(page, name) {
  const p = centre(await control(page, name));
  await page.touchscreen.tap(p.x, p.y);
}

// The thumb's rules on what is on screen now, and the eye's on its words; keeps the smallest
// control side, the nearest ad's gap and the smallest text in `stats`.
async function checkThumb(page, where, stats) {
  const l = await layout(page);
  assert.ok(l.controls.length > 0, `${where}: no controls`);
  assert.ok(l.texts.length > 0, `${where}: no texts`);
  for (const t of l.texts) {
    // The ad's words are the ad's (a network draws its own); their size is reported, not held to the game's rule.
    if (t.name === 'Ad') {
      stats.smallestAdText = Math.min(stats.smallestAdText, t.size);
      continue;
    }
    assert.ok(t.size >= 12 - 0.01, `${where}: ${t.name} is set at ${t.size.toFixed(1)} px`);
    stats.smallestText = Math.min(stats.smallestText, t.size);
  }
  for (const c of l.controls) {
    assert.ok(c.width >= 48 - 0.01 && c.height >= 48 - 0.01, `${where}: ${c.name} is ${c.width.toFixed(1)} × ${c.height.toFixed(1)}`);
    stats.smallest = Math.min(stats.smallest, c.width, c.height);
  }
  for (let i = 0; i < l.controls.length; i++)
    for (let j = i + 1; j < l.controls.length; j++)
      assert.ok(!overlaps(l.controls[i], l.controls[j]), `${where}: ${l.controls[i].name} overlaps ${l.controls[j].name}`);
  for (const ad of l.ads)
    for (const c of l.controls) {
      if (c.name === 'AdCloseButton') continue;  // the ad's own
      const g = gap(ad, c);
      stats.nearestAd = Math.min(stats.nearestAd, g);
      assert.ok(g >= 32 - 0.01, `${where}: ${ad.name} is ${g.toFixed(1)} px from ${c.name}`);
    }
  return l;
}

// No edge of the picture is pure black: the game's own colour reaches every edge.
function checkEdges(file, name) {
  const [w, h] = execFileSync('identify', ['-format', '%w %h', file]).toString().split(' ').map(Number);
  for (const [label, crop] of [['left', `2x${h}+0+0`], ['right', `2x${h}+${w - 2}+0`], ['top', `${w}x2+0+0`],
    ['bottom', `${w}x2+0+${h - 2}`]]) {
    const black = Number(execFileSync('convert', [file, '-crop', crop, '+repage', '-fill', 'white', '+opaque', '#000000',
      '-fill', 'black', '-opaque', '#000000', '-negate', '-colorspace', 'Gray', '-format', '%[fx:mean]', 'info:']).toString());
    assert.ok(black < 0.5, `${name}: the ${label} edge is pure black (${(black * 100).toFixed(0)} %)`);
  }
}

// A fresh profile posing as the device, the page loaded and its menu up; every uncaught error the
// page raises goes into `errors`.
async function openDevice(device) {
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  const errors = [];
  page.on('pageerror', (e) => errors.push(String(e)));
  await page.emulate({ viewport: device.viewport, userAgent: device.userAgent });
  await page.goto(origin + '/', { waitUntil: 'load' });
  await page.waitForFunction(() => window.cellfall && window.cellfall.firstFrameAt() !== null, { timeout: 30000 });
  await waitFor(page, 'the menu', (d) => d.scene === 'Menu');
  return { context, page, errors };
}

for (const device of DEVICES) {
  test(`${device.name}: fills the screen and fits the thumb`, async () => {
    const { context, page, errors } = await openDevice(device);
    const { width, height } = device.viewport;
    // A first touch on the picture's edge, where nothing takes it: from now on the page knows a finger.
    await page.touchscreen.tap(width / 2, 2);
    await frames(page, 90);  // the banner comes
    const stats = { smallest: Infinity, nearestAd: Infinity, smallestText: Infinity, smallestAdText: Infinity };
    const box = await page.evaluate(() => { const r = document.getElementById('canvas').getBoundingClientRect(); return [r.width, r.height]; });
    assert.ok(box[0] >= 0.9 * width && box[1] >= 0.9 * height, `the game spans ${box[0]} × ${box[1]} of ${width} × ${height}`);
    const menu = await checkThumb(page, `${device.name} menu`, stats);
    assert.ok(menu.ads.length > 0, 'no banner in the menu');

    await tapControl(page, 'SettingsButton');
    await page.waitForFunction(() => window.cellfall.layout().controls.some((c) => c.name === 'SettingsBack'), { timeout: 20000 });
    await checkThumb(page, `${device.name} settings`, stats);
    await tapControl(page, 'SettingsKeys');
    await page.waitForFunction(() => window.cellfall.layout().controls.some((c) => c.name === 'KeysBack'), { timeout: 20000 });
    await checkThumb(page, `${device.name} keys`, stats);
    await tapControl(page, 'KeysBack');
    await page.waitForFunction(() => window.cellfall.layout().controls.some((c) => c.name === 'SettingsBack'), { timeout: 20000 });
    await tapControl(page, 'SettingsBack');
    await page.waitForFunction(() => window.cellfall.layout().controls.some((c) => c.name === 'PlayButton'), { timeout: 20000 });

    await tapControl(page, 'ScoresButton');
    await page.waitForFunction(() => window.cellfall.layout().controls.some((c) => c.name === 'ScoresBack'), { timeout: 20000 });
    await checkThumb(page, `${device.name} scores`, stats);
    await tapControl(page, 'ScoresBack');
    await page.waitForFunction(() => window.cellfall.layout().controls.some((c) => c.name === 'PlayButton'), { timeout: 20000 });

    await tapControl(page, 'PlayButton');
    let d = await waitFor(page, 'the game', (s) => s.scene === 'Game' && s.game && s.game.active);
    await frames(page, 60);
    const play = await checkThumb(page, `${device.name} play`, stats);
    const file = join(shots, `layout-${device.name}.png`);
    await page.screenshot({ path: file });
    checkEdges(file, device.name);
    const field = play.field.height / height;
    assert.ok(field >= (height > width ? 0.6 : 0.85) - 1e-4, `the field takes ${(field * 100).toFixed(1)} % of the height`);
    // The Right button under a finger that stays down: the piece has moved before it lifts.
    d = await dump(page);
    const column = d.game.active.reference[0];
    const right = centre(await control(page, 'RightButton'));
    await page.touchscreen.touchStart(right.x, right.y);
    await waitFor(page, 'the piece moved under a finger still down', (s) => s.game.active.reference[0] > column, 5000);
    await page.touchscreen.touchEnd();

    await tapControl(page, 'PauseButton');
    await waitFor(page, 'paused', (s) => s.game && s.game.paused);
    await checkThumb(page, `${device.name} paused`, stats);

    // Hard drops by key until the stack reaches the top: the game-over panel.
    await tapControl(page, 'ContinueButton');
    await waitFor(page, 'playing again', (s) => !s.game.paused);
    for (let i = 0; i < 80 && !(await dump(page)).game.gameOver; i++) {
      await page.keyboard.press('x');
      await pause(120);
    }
    await page.waitForFunction(() => window.cellfall.layout().controls.some((c) => c.name === 'AgainButton'), { timeout: 20000 });
    await frames(page, 40);  // the card fades in
    await checkThumb(page, `${device.name} game over`, stats);
    await page.screenshot({ path: join(shots, `layout-${device.name}-over.png`) });

    // "Keep your score": the rewarded video, whose close button is the one control.
    await tapControl(page, 'AgainVideoButton');
    await waitFor(page, 'the rewarded video', (s) => s.ads && s.ads.onScreen === 'rewarded');
    await checkThumb(page, `${device.name} rewarded video`, stats);
    await tapControl(page, 'AdCloseButton');
    await waitFor(page, 'the video closed', (s) => s.ads && s.ads.onScreen === null);

    report.push(`layout ${device.name}: smallest control ${stats.smallest.toFixed(1)} px, nearest ad ${stats.nearestAd.toFixed(1)} px` +
      ` from a control, field ${(field * 100).toFixed(1)} % of the height, smallest text ${stats.smallestText.toFixed(1)} px (the ads' own ${stats.smallestAdText.toFixed(1)} px)`);
    assert.deepEqual(errors, []);
    await context.close();
  });
}

// A game that ends with a best (two rows cleared by an O piece, then pieces dropped to the top),
// played by the headless runner into a store folder: the kept file, and the game's state as it ended.
function bestGame() {
  const folder = mkdtempSync(join(tmpdir(), 'cellfall-best-'));
  try {
    const lines = ['5 click PlayButton'];
    for (const y of [0, 1]) for (let x = 0; x < 8; x++) lines.push(`100 cell ${x} ${y}`);
    lines.push('101 spawn ShapeO', '102 move 4 0', '103 tap HardDrop');
    for (let f = 200; f < 1400; f += 30) lines.push(`${f} tap HardDrop`);
    writeFileSync(join(folder, 'script.txt'), lines.join('\n') + '\n');
    execFileSync(nodeRunner, ['--headless', '--scene', 'Menu', '--store', join(folder, 'store'), '--set-store', 'lesson_done=1',
      '--input', join(folder, 'script.txt'), '--frames', '1600', '--trace', join(folder, 'trace.jsonl')]);
    const ended = readFileSync(join(folder, 'trace.jsonl'), 'utf8').split('\n').filter(Boolean).map((l) => JSON.parse(l))
      .find((d) => d.game && d.game.gameOver);
    assert.ok(ended, 'the best game did not end');
    return { file: readFileSync(join(folder, 'store', 'best-game.txt')), game: ended.game };
  } finally {
    rmSync(folder, { recursive: true, force: true });
  }
}

// Puts the file into the page's saved folder (as another copy's save would), for the next load.
async function keepInPage(page, bytes) {
  await page.waitForFunction(() => !window.cellfall.saving(), { timeout: 20000 });
  await page.evaluate((contents) => new Promise((resolve, reject) => {
    const open = indexedDB.open('/store');
    open.onerror = () => reject(open.error);
    open.onsuccess = () => {
      const files = open.result.transaction('FILE_DATA', 'readwrite').objectStore('FILE_DATA');
      const get = files.get('/store/store.txt');
      get.onsuccess = () => {
        const put = files.put(Object.assign({}, get.result, { timestamp: new Date(), contents: new Uint8Array(contents) }),
          '/store/best-game.txt');
        put.onsuccess = () => { open.result.close(); resolve(); };
        put.onerror = () => reject(put.error);
      };
      get.onerror = () => reject(get.error);
    };
  }), [...bytes]);
}

for (const device of DEVICES.filter((d) => d.name === '360x640' || d.name === '640x360')) {
  test(`${device.name}: the best game watched fits the thumb and ends as the game did`, async () => {
    const best = bestGame();
    const { context, page, errors } = await openDevice(device);
    await frames(page, 30);  // the store saved once
    await keepInPage(page, best.file);
    await page.reload({ waitUntil: 'load' });
    await page.waitForFunction(() => window.cellfall && window.cellfall.firstFrameAt() !== null, { timeout: 30000 });
    await waitFor(page, 'the menu offering the best game', (d) => d.scene === 'Menu' && d.watch && d.watch.kept);
    await page.touchscreen.tap(device.viewport.width / 2, 2);
    await frames(page, 60);
    const stats = { smallest: Infinity, nearestAd: Infinity };
    await checkThumb(page, `${device.name} menu with the best game`, stats);
    await control(page, 'WatchBestButton');
    await page.screenshot({ path: join(shots, `watch-menu-${device.name}.png`) });

    await tapControl(page, 'WatchBestButton');
    await waitFor(page, 'watching', (d) => d.watch && d.watch.watching);
    await frames(page, 120);
    const watching = await checkThumb(page, `${device.name} watching`, stats);
    assert.deepEqual(watching.ads, [], 'an ad during the watch');
    await page.screenshot({ path: join(shots, `watch-${device.name}.png`) });
    // Presses on the game's own controls reach nothing; 2×, then 4×.
    await tapControl(page, 'RightButton');
    await tapControl(page, 'WatchSpeedButton');
    await tapControl(page, 'WatchSpeedButton');
    const end = await waitFor(page, 'the watch at its end', (d) => d.watch && d.watch.ended, 60000);
    assert.equal(end.watch.speed, 4);
    assert.deepEqual(end.game, best.game, 'the watched game ended elsewhere than the game itself');
    await checkThumb(page, `${device.name} watched to the end`, stats);
    await page.screenshot({ path: join(shots, `watch-end-${device.name}.png`) });
    await tapControl(page, 'WatchMenuButton');
    await waitFor(page, 'the menu again', (d) => d.scene === 'Menu' && !d.watch.watching);
    report.push(`watch ${device.name}: smallest control ${stats.smallest.toFixed(1)} px`);
    assert.deepEqual(errors, []);
    await context.close();
  });
}
