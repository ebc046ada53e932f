// The site in headless Chromium on loopback: how soon after navigation the first frame is drawn,
// and the longest main-thread task after it (menu, a tap on Play, a few seconds of play). Each
// round is a fresh profile (no service worker, nothing cached), as a first visit.
//   node bench/web_page_bench.mjs ORIGIN [ROUNDS]
//   web page: first frame 612 ms (median of 5; 580..700), longest task after it 48 ms
import puppeteer from '../tests/web/node_modules/puppeteer-core/lib/esm/puppeteer/puppeteer-core.js';

const origin = process.argv[2];
const rounds = Number(process.argv[3] || 5);
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
const browser = await puppeteer.launch({
  executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
  headless: true,
  args: ['--no-sandbox', '--use-angle=swiftshader', '--enable-unsafe-swiftshader'],
});
const firsts = [];
let longest = 0;
try {
  for (let i = 0; i < rounds; i++) {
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
    await page.goto(origin + '/', { waitUntil: 'load' });
    await page.waitForFunction(() => window.cellfall && window.cellfall.firstFrameAt() !== null, { timeout: 30000 });
    await sleep(1500);
    const s = Math.min(390 / 1080, 844 / 1920);
    await page.touchscreen.tap((390 - 1080 * s) / 2 + 540 * s, (844 - 1920 * s) / 2 + (1920 - 780) * s);
    await sleep(3000);
    const { first, tasks } = await page.evaluate(() => ({ first: window.cellfall.firstFrameAt(), tasks: window.__longTasks }));
    firsts.push(first);
    for (const [start, duration] of tasks) if (start >= first) longest = Math.max(longest, duration);
    await context.close();
  }
} finally {
  await browser.close();
}
firsts.sort((a, b) => a - b);
const median = firsts[Math.floor(firsts.length / 2)];
console.log(`web page: first frame ${median.toFixed(0)} ms (median of ${rounds}; ${firsts[0].toFixed(0)}..${firsts[firsts.length - 1].toFixed(0)}), ` +
  `longest task after it ${longest.toFixed(0)} ms`);
