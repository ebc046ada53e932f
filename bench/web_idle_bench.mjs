// What the page costs while nothing is due, and whether its game keeps up on a slow CPU, in
// headless Chromium on a phone-sized page, beside an empty page: animation frames a second, the
// renderer processes' CPU time and the GPU process's (SystemInfo.getProcessInfo, as a share of one
// core; the GPU is SwiftShader on this machine) in the idle menu and in a paused game; then, at
// CPU ×4 (Emulation.setCPUThrottlingRate), the game's frames a second of real time in play.
//   node bench/web_idle_bench.mjs ORIGIN [SECONDS]      (the site served by tools/serve_web.py)
//   idle_raf_per_s menu 60.0 paused 60.0 empty 0.0
//   renderer_cpu_percent menu 3.7 paused 4.4 empty 1.6
//   gpu_cpu_percent menu 0.0 paused 0.0 empty 0.0
//   game_frames_per_s_at_x4 53.3
import puppeteer from '../tests/web/node_modules/puppeteer-core/lib/esm/puppeteer/puppeteer-core.js';

const origin = process.argv[2];
const seconds = Number(process.argv[3] || 20);
const PHONE = { width: 390, height: 844, deviceScaleFactor: 3, isMobile: true, hasTouch: true };
const UA = 'Mozilla/5.0 (Linux; Android 14; Pixel 8) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/126.0 Mobile Safari/537.36';
const pause = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

const browser = await puppeteer.launch({
  executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
  headless: true,
  args: ['--no-sandbox', '--use-angle=swiftshader', '--enable-unsafe-swiftshader'],
});

// A page whose animation frames are counted as they run.
async function open(url) {
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  await page.emulate({ viewport: PHONE, userAgent: UA });
  await page.evaluateOnNewDocument(() => {
    window.__frames = 0;
    const ask = window.requestAnimationFrame.bind(window);
    window.requestAnimationFrame = (fn) => ask((t) => { window.__frames++; fn(t); });
  });
  const cdp = await page.createCDPSession();
  await page.goto(url, { waitUntil: 'load' });
  return { context, page, cdp };
}

const system = await browser.target().createCDPSession();
// CPU seconds so far of the browser's processes of one type ('renderer', 'gpu').
async function cpuSeconds(type) {
  const { processInfo } = await system.send('SystemInfo.getProcessInfo');
  return processInfo.filter((p) => p.type === type).reduce((sum, p) => sum + p.cpuTime, 0);
}
const dump = (page) => page.evaluate(() => window.cellfall.dump());

// Animation frames a second and the main thread's share of a core over `seconds`.
async function measure(page) {
  const f0 = await page.evaluate(() => window.__frames);
  const r0 = await cpuSeconds('renderer');
  const g0 = await cpuSeconds('gpu');
  const start = Date.now();
  await pause(seconds * 1000);
  const wall = (Date.now() - start) / 1000;
  const f1 = await page.evaluate(() => window.__frames);
  const r1 = await cpuSeconds('renderer');
  const g1 = await cpuSeconds('gpu');
  return { raf: (f1 - f0) / wall, cpu: (100 * (r1 - r0)) / wall, gpu: (100 * (g1 - g0)) / wall };
}

async function waitFor(page, check, ms = 30000) {
  const end = Date.now() + ms;
  for (;;) {
    const d = await dump(page).catch(() => null);
    if (d && check(d)) return d;
    if (Date.now() > end) throw new Error('the page did not get there in time');
    await pause(50);
  }
}

try {
  const empty = await open('about:blank');
  const blank = await measure(empty.page);
  await empty.context.close();

  const game = await open(origin + '/');
  await game.page.waitForFunction(() => window.cellfall && window.cellfall.firstFrameAt() !== null, { timeout: 30000 });
  await waitFor(game.page, (d) => d.scene === 'Menu');
  await pause(3000);  // the title's fade and the banner, then the star alone
  const menu = await measure(game.page);
  await game.page.keyboard.press('Enter');
  await waitFor(game.page, (d) => d.scene === 'Game' && d.game && d.game.active && d.game.active.scale === 1);
  await game.page.keyboard.press('Enter');  // past the first game's lesson
  await game.page.keyboard.press('p');
  await waitFor(game.page, (d) => d.game.paused);
  await pause(1000);
  const paused = await measure(game.page);

  // In play at ×4: the game's frames against real time, the piece left to fall.
  await game.page.keyboard.press('p');
  await waitFor(game.page, (d) => !d.game.paused);
  await game.cdp.send('Emulation.setCPUThrottlingRate', { rate: 4 });
  await pause(1000);
  const g0 = (await dump(game.page)).frame;
  const w0 = Date.now();
  await pause(Math.min(seconds, 10) * 1000);
  const g1 = (await dump(game.page)).frame;
  const slow = (g1 - g0) / ((Date.now() - w0) / 1000);
  await game.cdp.send('Emulation.setCPUThrottlingRate', { rate: 1 });
  await game.context.close();

  const f = (v) => v.toFixed(1);
  console.log(`idle_raf_per_s menu ${f(menu.raf)} paused ${f(paused.raf)} empty ${f(blank.raf)}`);
  console.log(`renderer_cpu_percent menu ${f(menu.cpu)} paused ${f(paused.cpu)} empty ${f(blank.cpu)}`);
  console.log(`gpu_cpu_percent menu ${f(menu.gpu)} paused ${f(paused.gpu)} empty ${f(blank.gpu)}`);
  console.log(`game_frames_per_s_at_x4 ${f(slow)}`);
} finally {
  await browser.close();
}
