// A game in play outlives the page: reloaded mid-game on a phone, the page comes back with the
// same game (board, score, lines, level, hold, queue, the piece in play), paused; Home then ends
// it, and the reload after that opens the menu. In headless Chromium through puppeteer-core.
//
//   node --test tests/web/resume_test.mjs      (env: CELLFALL_SITE, CELLFALL_SHOTS, CHROMIUM)
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { mkdirSync } from 'node:fs';
import { join } from 'node:path';
import { site, shots, ANDROID_PHONE, PHONE, serve, launchChromium, dump, pause, waitFor } from './support.mjs';

const RECORD = 'game-in-progress.txt';

let server;
let origin;
let browser;

before(async () => {
  mkdirSync(shots, { recursive: true });
  ({ process: server, origin } = await serve(site));
  browser = await launchChromium();
});

after(async () => {
  if (browser) await browser.close();
  if (server) server.kill();
});


async function load(page, reload = false) {
  if (reload) await page.reload({ waitUntil: 'load' });
  else await page.goto(origin + '/', { waitUntil: 'load' });
  await page.waitForFunction(() => window.cellfall && window.cellfall.firstFrameAt() !== null, { timeout: 30000 });
}


// The record of the game in play as the page saved it in IndexedDB (null: none), as the next
// visit finds it.
async function savedRecord(page) {
  await page.waitForFunction(() => !window.cellfall.saving(), { timeout: 20000 });
  return page.evaluate((name) => new Promise((resolve, reject) => {
    const open = indexedDB.open('/store');
    open.onerror = () => reject(open.error);
    open.onsuccess = () => {
      const get = open.result.transaction('FILE_DATA').objectStore('FILE_DATA').get('/store/' + name);
      get.onerror = () => reject(get.error);
      get.onsuccess = () => {
        open.result.close();
        resolve(get.result && get.result.contents ? new TextDecoder().decode(get.result.contents) : null);
      };
    };
  }), RECORD);
}

const framesOf = (record) => Number(/^frames (\d+)$/m.exec(record || '')?.[1] || 0);

// What stays put between the record's last write and the reload: everything but where the
// falling piece has fallen to since.
const kept = (d) => ({
  grid: d.game.grid, score: d.game.score, lines: d.game.lines, level: d.game.level,
  hold: d.game.hold, queue: d.game.queue, piece: d.game.active && d.game.active.name,
});

test('a reload mid-game brings the same game back, paused; Home ends it', async () => {
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  const errors = [];
  page.on('pageerror', (e) => errors.push(String(e)));
  await page.emulate({ viewport: PHONE, userAgent: ANDROID_PHONE });
  await load(page);
  await waitFor(page, 'the menu', (d) => d.scene === 'Menu');

  // Started and played by keys: two pieces dropped, one kept aside.
  await page.keyboard.press('Enter');
  await waitFor(page, 'the game', (d) => d.scene === 'Game' && d.game && d.game.active && d.game.active.scale === 1);
  await page.keyboard.press('Enter');  // past the first game's lesson
  await page.keyboard.press('ArrowLeft');
  await page.keyboard.press('x');
  await waitFor(page, 'the first landing', (d) => d.game.grid.some((r) => r.includes('#')));
  await page.keyboard.press('c');
  await page.keyboard.press('ArrowRight');
  await page.keyboard.press('x');
  const played = await waitFor(page, 'the hold and the second landing', (d) => d.game.hold.name &&
    d.game.grid.join('').split('#').length - 1 >= 8);
  // Written within a second or two of the last input, and saved with the folder.
  const end = Date.now() + 20000;
  let record;
  while (framesOf(record = await savedRecord(page)) <= played.frame) {
    if (Date.now() > end) assert.fail(`no record of the game saved after frame ${played.frame}: ${record}`);
    await pause(100);
  }
  const before = await dump(page);
  assert.equal(before.game.paused, false, 'the game is in play when the page reloads');

  await load(page, true);
  const after = await waitFor(page, 'the game after the reload', (d) => d.scene === 'Game' && d.game);
  assert.equal(after.game.paused, true, 'the game comes back paused');
  assert.equal(after.timeScale, 0);
  assert.deepEqual(kept(after), kept(before), 'the same game after the reload');
  await shot(page, 'resume-after-reload');
  assert.ok(after.log.some((l) => l.startsWith('game in progress: brought back after')), after.log.join('\n'));

  // Home, tapped on the pause panel, ends the game: its record goes from the saved folder, and
  // the next reload opens the menu.
  const saves = await page.evaluate(() => window.cellfall.saves());
  const { controls } = await page.evaluate(() => window.cellfall.layout());
  const home = controls.find((c) => c.name === 'HomeButton');
  assert.ok(home, `the pause panel's Home: ${controls.map((c) => c.name).join(', ')}`);
  await page.touchscreen.tap(home.x + home.width / 2, home.y + home.height / 2);
  await waitFor(page, 'the menu after Home', (d) => d.scene === 'Menu');
  await page.waitForFunction((n) => window.cellfall.saves() > n, { timeout: 20000 }, saves);
  assert.equal(await savedRecord(page), null, 'no record once the game has gone home');
  await load(page, true);
  await waitFor(page, 'the menu after the next reload', (d) => d.scene === 'Menu');
  assert.deepEqual(errors, []);
  await context.close();
});

async function shot(page, name) {
  await page.screenshot({ path: join(shots, name + '.png') });
}
