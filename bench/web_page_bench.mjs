// The site in headless Chromium on loopback: how soon after navigation the first frame is drawn,
// where that time went (the page's and the module's start-up marks, "cellfall:*", and the
// resource timings of its three files), and the longest main-thread task after it (menu, a tap on
// Play, a few seconds of play). Each round is a fresh profile (no service worker, nothing
// cached), as a first visit.
//   node bench/web_page_bench.mjs ORIGIN [ROUNDS] [TRACE_FILE]
// prints one line per figure, "name value", then the start-up's steps (medians, ms):
//   first_frame_ms 236 (median of 5; 221..260)
//   longest_task_after_ms 48
// TRACE_FILE: one more round under Chrome's tracing (open it in chrome://tracing or Perfetto).
// WEB_BENCH_CPU=N slows the page's CPU N times (Chrome's CPU throttling, as its DevTools do) to
// stand in for a slower phone: 4 for a low one.
import puppeteer from '../tests/web/node_modules/puppeteer-core/lib/esm/puppeteer/puppeteer-core.js';

const origin = process.argv[2];
const rounds = Number(process.argv[3] || 5);
const traceFile = process.argv[4];
const cpuSlowdown = Number(process.env.WEB_BENCH_CPU || 1);
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
const median = (xs) => { const s = [...xs].sort((a, b) => a - b); return s[Math.floor(s.length / 2)]; };

// The start-up's steps: [label, start, end], each a time after navigation (ms). The downloads and
// the store's read run side by side; main waits for the downloads and opens the canvas, and the
// game is set up once the store's read has ended too.
const STEPS = [
  ['page and its script parsed', () => 0, (t) => t.marks.page],
  ['cellfall.wasm downloaded', () => 0, (t) => t.files['cellfall.wasm']],
  ['cellfall.data downloaded', () => 0, (t) => t.files['cellfall.data']],
  ['cellfall.js downloaded (asked for from the head)', () => 0, (t) => t.files['cellfall.js']],
  ['cellfall.js run (once the data is in)', (t) => t.marks.data, (t) => t.marks['store-read']],
  ['store read from IndexedDB', (t) => t.marks['store-read'], (t) => t.marks['store-done']],
  ['WebGL context made (beside the store read)', (t) => t.marks['store-read'], (t) => t.marks['webgl-context']],
  ['the code and data to main (instantiate, runtime)', (t) => Math.max(t.files['cellfall.wasm'], t.files['cellfall.data']), (t) => t.marks.main],
  ['SDL video, canvas and renderer (beside the store read)', (t) => t.marks.main, (t) => t.marks.canvas],
  ['host: store, settings, world (after both)', (t) => Math.max(t.marks.canvas, t.marks['store-done']), (t) => t.marks.host],
  ['first scene loaded', (t) => t.marks.host, (t) => t.marks.scene],
  ['painter and frame step', (t) => t.marks.scene, (t) => t.marks.ready],
  ['wait for the first animation frame', (t) => t.marks.ready, (t) => t.marks['first-frame-start']],
  ['first frame: logic, pictures, text, painting', (t) => t.marks['first-frame-start'], (t) => t.marks['first-frame-end']],
  ['after it: the sound device opened', (t) => t.marks['first-frame-end'], (t) => t.marks.sound],
  ['then the other scenes checked', (t) => t.marks.sound, (t) => t.marks['scenes-checked']],
];

async function oneRound(browser, tracePath) {
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  await page.emulate({ viewport: { width: 390, height: 844, deviceScaleFactor: 3, isMobile: true, hasTouch: true },
    userAgent: 'Mozilla/5.0 (Linux; Android 14; Pixel 8) Mobile' });
  // Long tasks are recorded from the start; those that begin after the first frame count.
  await page.evaluateOnNewDocument(() => {
    window.__longTasks = [];
    new PerformanceObserver((list) => {
      for (const e of list.getEntries()) window.__longTasks.push([e.startTime, e.duration]);
    }).observe({ type: 'longtask', buffered: true });
  });
  if (cpuSlowdown > 1) {
    const cdp = await page.createCDPSession();
    await cdp.send('Emulation.setCPUThrottlingRate', { rate: cpuSlowdown });
  }
  if (tracePath) await page.tracing.start({ path: tracePath, categories: ['devtools.timeline', 'v8', 'v8.wasm', 'disabled-by-default-devtools.timeline', 'blink.user_timing', 'gpu'] });
  await page.goto(origin + '/', { waitUntil: 'load' });
  await page.waitForFunction(() => window.cellfall && window.cellfall.firstFrameAt() !== null, { timeout: 30000 });
  if (tracePath) await page.tracing.stop();
  await sleep(1500);
  const s = Math.min(390 / 1080, 844 / 1920);
  await page.touchscreen.tap((390 - 1080 * s) / 2 + 540 * s, (844 - 1920 * s) / 2 + (1920 - 780) * s);
  await sleep(3000);
  const round = await page.evaluate(() => {
    const marks = {};
    for (const m of performance.getEntriesByType('mark'))
      if (m.name.startsWith('cellfall:') && !(m.name.slice(9) in marks)) marks[m.name.slice(9)] = m.startTime;
    const files = {};
    for (const r of performance.getEntriesByType('resource')) {
      const name = new URL(r.name).pathname.split('/').pop();
      if (name.startsWith('cellfall.')) files[name] = r.responseEnd;
    }
    return { first: window.cellfall.firstFrameAt(), tasks: window.__longTasks, marks, files,
      dump: window.cellfall.dump() };
  });
  await context.close();
  if (!round.dump || round.dump.scene !== 'Game') throw new Error('the tap on Play did not start a game: ' + JSON.stringify(round.dump && round.dump.scene));
  return round;
}

const browser = await puppeteer.launch({
  executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
  headless: true,
  args: ['--no-sandbox', '--use-angle=swiftshader', '--enable-unsafe-swiftshader'],
});
const all = [];
try {
  for (let i = 0; i < rounds; i++) all.push(await oneRound(browser));
  if (traceFile) await oneRound(browser, traceFile);
} finally {
  await browser.close();
}
const firsts = all.map((r) => r.first).sort((a, b) => a - b);
let longestAfter = 0;
let longestBefore = 0;
for (const r of all) {
  for (const [start, duration] of r.tasks) {
    if (start >= r.first) longestAfter = Math.max(longestAfter, duration);
    else longestBefore = Math.max(longestBefore, duration);
  }
}
console.log(`first_frame_ms ${median(firsts).toFixed(0)} (median of ${rounds}; ${firsts[0].toFixed(0)}..${firsts[firsts.length - 1].toFixed(0)})`);
// The long-task observer sees tasks of 50 ms and more: 0 means none that long.
console.log(`longest_task_after_ms ${longestAfter.toFixed(0)}`);
console.log(`longest_task_before_ms ${longestBefore.toFixed(0)}`);
console.log('start-up, step by step (medians of the rounds, ms after navigation):');
for (const [label, from, to] of STEPS) {
  const spans = all.map((r) => [from(r), to(r)]);
  if (spans.some(([a, b]) => typeof a !== 'number' || typeof b !== 'number' || Number.isNaN(a) || Number.isNaN(b))) {
    console.log(`  ${label.padEnd(52)} (not marked)`);
    continue;
  }
  const took = median(spans.map(([a, b]) => b - a));
  console.log(`  ${label.padEnd(52)} ${took.toFixed(1).padStart(7)}  (${median(spans.map(([a]) => a)).toFixed(0).padStart(4)} .. ${median(spans.map(([, b]) => b)).toFixed(0).padStart(4)})`);
}
