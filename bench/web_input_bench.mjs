// How soon a touch shows on screen, in headless Chromium as a phone (390x844 at DPR 3, touch, a
// phone's user agent), at CPU x1 and x4 (Emulation.setCPUThrottlingRate), in two situations: the
// menu asleep (no animation frame asked for) and a tap on its sound switch, and a game in play
// (the page awake) and a touch-down on the on-screen RightButton.
//   node bench/web_input_bench.mjs ORIGIN [TOUCHES]     (the site served by tools/serve_web.py)
//   input_to_picture_ms menu_asleep x1 median 45.7 worst 65.2 (25 touches, 0 within 16.7 ms, ...)
//     game frames from the touch to the picture ...; animation frames ... that ran no game frame
//     split (medians): touch to frame 29.0, frame work 0.9, lift 1.3 after the touch-down, ...
//   (the same for play_awake, then both at x4)
// The clock starts at the touch event's timeStamp in the page (when the browser took the touch
// in) and stops when the first frame whose picture holds the change is presented. The page is
// not changed for this: the bench wraps requestAnimationFrame and, once a touch is out, reads the
// state dump around each of the game's frames. The first frame that sees the change (before its
// callback: drawn by a task ahead of the frame; after it: drawn by the frame itself) commits it,
// and the compositor shows that commit at the next frame's start: the timestamp of the next
// animation frame is the end of the paint. Each touch's split: touch to the start of the frame
// that drew it, that frame's own work, and the wait for the frame after it.
// Every wait has a time limit; a touch that does not show in 3 s ends the run saying so (exit 1).
import { PHONE, UA, pause, within, launchBrowser } from './web_bench_browser.mjs';

const origin = process.argv[2];
const touches = Number(process.argv[3] || 25);
const FRAME_MS = 1000 / 60;
const FX_SWITCH = [750, 390];  // canvas units (1080 wide, y up), as the page's tests tap it

const watchdog = setTimeout(() => {
  console.error('web_input_bench: the run took too long; stopped');
  process.exit(1);
}, (touches * 16 + 240) * 1000);

const browser = await launchBrowser();

// In the page, before its own scripts: the touch's timeStamp, and the frames that follow it.
// window.__watch = { changed: () => bool } arms it; window.__seen then holds the figures.
function watchFrames() {
  const ask = window.requestAnimationFrame.bind(window);
  window.__touchAt = null;
  window.__watch = null;
  window.__seen = null;
  window.__liftAt = null;
  window.__frameNo = 0;
  window.__framesAtTouch = 0;
  window.addEventListener('touchstart', (e) => { window.__touchAt = e.timeStamp; window.__framesAtTouch = window.__frameNo; }, { capture: true, passive: true });
  window.addEventListener('touchend', (e) => { window.__liftAt = e.timeStamp; }, { capture: true, passive: true });
  const see = (frameAt, drawnBy) => {
    const seen = { frameAt, drawnBy, late: window.__frameNo - window.__framesAtTouch - 1, trail: window.__trail.slice(), workEnd: performance.now(), shownAt: null };
    window.__seen = seen;
    window.__watch = null;
    ask((t) => { seen.shownAt = t; });
  };
  // While armed, the game's frame count after each animation frame: how many game frames ran
  // between the touch and the picture, and which animation frames ran none.
  window.__trail = [];
  window.requestAnimationFrame = (fn) => ask((t) => {
    window.__frameNo++;
    const w = window.__watch;
    const d0 = w && window.cellfall.dump();
    if (w && w.changed(d0)) see(t, 'a task before the frame');
    fn(t);
    const v = window.__watch;
    if (v) {
      const d = window.cellfall.dump();
      window.__trail.push({ no: window.__frameNo, before: d0 ? d0.frame : d.frame, frame: d.frame });
      if (v.changed(d)) see(t, 'the frame');
    }
  });
}

async function open() {
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  await page.emulate({ viewport: PHONE, userAgent: UA });
  await page.evaluateOnNewDocument(watchFrames);
  const cdp = await page.createCDPSession();
  await within(30000, 'the page load', page.goto(origin + '/', { waitUntil: 'load' }));
  await page.waitForFunction(() => window.cellfall && window.cellfall.firstFrameAt() !== null, { timeout: 30000 });
  return { context, page, cdp };
}

const evaluate = (page, what, fn, ...args) => within(10000, what, page.evaluate(fn, ...args));
async function waitForPage(page, what, fn, ms = 10000) {
  await within(ms + 1000, what, page.waitForFunction(fn, { timeout: ms, polling: 5 }));
}
const dump = (page) => evaluate(page, 'the state dump', () => window.cellfall.dump());
const touch = (cdp, type, x, y) => within(10000, `the ${type}`, cdp.send('Input.dispatchTouchEvent', {
  type, touchPoints: type === 'touchEnd' ? [] : [{ x, y, id: 1 }],
}));

// One touch's figures once the page has seen it drawn and shown.
async function settle(page, what) {
  await waitForPage(page, what, () => window.__seen && window.__seen.shownAt !== null, 3000);
  const s = await evaluate(page, 'the figures', () => ({ ...window.__seen, touchAt: window.__touchAt, liftAt: window.__liftAt, armFrame: window.__armFrame, framesAtTouch: window.__framesAtTouch }));
  return {
    total: s.shownAt - s.touchAt,
    toFrame: s.frameAt - s.touchAt,
    lift: s.liftAt === null ? null : s.liftAt - s.touchAt,
    work: s.workEnd - s.frameAt,
    drawnBy: s.drawnBy,
    late: s.late,
    // Game frames from the last one before the touch to the one that showed the change, and the
    // animation frames after the touch, up to the picture, that ran no game frame.
    steps: (() => {
      const before = s.trail.filter((e) => e.no <= s.framesAtTouch);
      const base = before.length ? before[before.length - 1].frame : s.armFrame;
      return s.trail.length ? s.trail[s.trail.length - 1].frame - base : null;
    })(),
    idle: s.trail.filter((e) => e.no > s.framesAtTouch && e.frame === e.before).length,
  };
}

// The menu asleep, a tap on the sound switch (finger down and up), the switch's state changed.
async function menuAsleep(page, cdp) {
  const { layout } = await evaluate(page, 'the layout', () => window.cellfall.layout());
  const s = layout.width / 1080;
  const x = layout.x + FX_SWITCH[0] * s, y = layout.y + layout.height - FX_SWITCH[1] * s;
  const out = [];
  for (let i = 0; i < touches; i++) {
    await waitForPage(page, 'the menu asleep', () => window.cellfall.asleep());
    await pause(100 + Math.random() * 200);  // anywhere between two steps of the star
    // Armed in the page while asleep (its dump runs nothing then: no frame is due).
    const armed = await evaluate(page, 'arming', () => {
      if (!window.cellfall.asleep()) return false;
      const d = window.cellfall.dump();
      const fx = d.store.kayit_fx;
      window.__armFrame = d.frame;
      window.__seen = window.__touchAt = window.__liftAt = null;
      window.__trail = [];
      window.__watch = { changed: (d) => d.store.kayit_fx !== fx };
      return true;
    });
    if (!armed) { i--; continue; }  // a step of the star came meanwhile: wait for the next sleep
    await touch(cdp, 'touchStart', x, y);
    await touch(cdp, 'touchEnd', x, y);
    out.push(await settle(page, `tap ${i + 1} on the sound switch shown`));
  }
  return out;
}

async function tapControl(page, cdp, name) {
  const { controls } = await evaluate(page, 'the layout', () => window.cellfall.layout());
  const c = controls.find((k) => k.name === name);
  if (!c) throw new Error(`no ${name} on screen: ${controls.map((k) => k.name).join(', ')}`);
  await touch(cdp, 'touchStart', c.x + c.width / 2, c.y + c.height / 2);
  await touch(cdp, 'touchEnd', c.x + c.width / 2, c.y + c.height / 2);
}

// A game in play, a touch-down on RightButton moving the piece one cell; LeftButton, unmeasured,
// brings it back so that no wall stops it.
async function playAwake(page, cdp) {
  const { controls } = await evaluate(page, 'the layout', () => window.cellfall.layout());
  const at = (name) => {
    const c = controls.find((k) => k.name === name);
    if (!c) throw new Error(`no ${name} on screen: ${controls.map((k) => k.name).join(', ')}`);
    return [c.x + c.width / 2, c.y + c.height / 2];
  };
  const right = at('RightButton'), left = at('LeftButton');
  const out = [];
  let misses = 0;
  for (let i = 0; i < touches; i++) {
    await pause(100 + Math.random() * 100);
    const d = await dump(page);
    if (!d.game || d.game.gameOver) throw new Error('the game ended during the touches');
    if (!d.game.active || d.game.active.scale !== 1) { i--; await pause(100); continue; }
    await evaluate(page, 'arming', (x0, frame) => {
      window.__armFrame = frame;
      window.__seen = window.__touchAt = window.__liftAt = null;
      window.__trail = [];
      window.__watch = { changed: (d) => !!d.game.active && d.game.active.position[0] === x0 + 1 };
    }, d.game.active.position[0], d.frame);
    await touch(cdp, 'touchStart', ...right);
    try {
      out.push(await settle(page, `touch ${i + 1} on RightButton shown`));
    } catch (e) {
      // The piece locked or was blocked meanwhile: not a figure; a few are allowed.
      if (++misses > touches / 4) throw e;
      i--;
    }
    await evaluate(page, 'disarming', () => { window.__watch = null; });
    await touch(cdp, 'touchEnd', ...right);
    await pause(50);
    await touch(cdp, 'touchStart', ...left);
    await touch(cdp, 'touchEnd', ...left);
  }
  return { out, misses };
}

const median = (v) => { const s = [...v].sort((a, b) => a - b); return s.length % 2 ? s[(s.length - 1) / 2] : (s[s.length / 2 - 1] + s[s.length / 2]) / 2; };
const f = (v) => v.toFixed(1);
function report(situation, rate, runs, extra = '') {
  const totals = runs.map((r) => r.total);
  const worst = Math.max(...totals);
  const within = totals.filter((t) => t <= FRAME_MS).length;
  const first = runs.filter((r) => r.late === 0).length;
  console.log(`input_to_picture_ms ${situation} x${rate} median ${f(median(totals))} worst ${f(worst)}` +
    ` (${runs.length} touches, ${within} within ${f(FRAME_MS)} ms,` +
    ` ${first} drawn by the first animation frame after the touch, the latest by animation frame ${Math.max(...runs.map((r) => r.late)) + 1}${extra})`);
  const by = {};
  for (const r of runs) by[r.drawnBy] = (by[r.drawnBy] || 0) + 1;
  const steps = runs.map((r) => r.steps).filter((v) => v !== null);
  console.log(`  game frames from the touch to the picture: median ${median(steps)}, most ${Math.max(...steps)};` +
    ` animation frames after the touch that ran no game frame: ${runs.reduce((n, r) => n + r.idle, 0)} in all`);
  console.log(`  split (medians): touch to frame ${f(median(runs.map((r) => r.toFrame)))}, frame work` +
    ` ${f(median(runs.map((r) => r.work)))},` +
    (runs.every((r) => r.lift !== null) ? ` lift ${f(median(runs.map((r) => r.lift)))} after the touch-down,` : '') +
    ` drawn by ${Object.entries(by).map(([k, n]) => `${k} ${n}`).join(', ')}`);
}

try {
  for (const rate of [1, 4]) {
    const { context, page, cdp } = await open();
    await within(10000, 'the CPU throttle', cdp.send('Emulation.setCPUThrottlingRate', { rate }));
    const start = Date.now();
    for (;;) {
      const d = await dump(page);
      if (d && d.scene === 'Menu') break;
      if (Date.now() - start > 30000) throw new Error('the menu: not up after 30 s');
      await pause(50);
    }
    await pause(3000);  // the title's fade and the banner, then the star alone
    report('menu_asleep', rate, await menuAsleep(page, cdp));

    await tapControl(page, cdp, 'PlayButton');
    await waitForPage(page, 'a game', () => { const d = window.cellfall.dump(); return d.scene === 'Game' && d.game && d.game.active; }, 20000)
      .catch(async (e) => { const d = await dump(page); throw new Error(`${e.message} (scene ${d.scene}, game ${JSON.stringify(d.game && d.game.active)})`); });
    await within(10000, 'Enter', page.keyboard.press('Enter'));  // past the first game's lesson
    await pause(500);
    const { out, misses } = await playAwake(page, cdp);
    report('play_awake', rate, out, misses ? `, ${misses} left out: the piece locked or was blocked` : '');
    await context.close();
  }
} catch (e) {
  console.error(`web_input_bench: ${e.message}`);
  process.exitCode = 1;
} finally {
  await within(15000, 'closing the browser', browser.close()).catch(() => browser.process() && browser.process().kill('SIGKILL'));
  clearTimeout(watchdog);
}
