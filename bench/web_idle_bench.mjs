// What the page costs while nothing is due, and whether its game keeps up on a slow CPU, in
// headless Chromium on a phone-sized page, beside an empty page: animation frames a second, the
// renderer processes' CPU time (SystemInfo.getProcessInfo) and the GPU process's (/proc), each as
// a share of one core (the GPU is SwiftShader on this machine), in the idle menu, in a paused game and in the menu
// with the page hidden (its visibility set as a phone sets it when another app comes up); then,
// at CPU ×4 (Emulation.setCPUThrottlingRate), the game's frames a second of real time in play.
//   node bench/web_idle_bench.mjs ORIGIN [SECONDS]      (the site served by tools/serve_web.py)
//   idle_raf_per_s menu 9.0 paused 0.0 hidden 0.0 empty 0.0
//   renderer_cpu_percent menu 2.5 paused 0.6 hidden 0.6 empty 1.4
//   gpu_cpu_percent menu 12.9 paused 0.0 hidden 0.0 empty 1.0
//   game_frames_per_s_at_x4 60.0
// Last, what the menu's star costs to paint, on the page as it is (repainting what changed) and
// on one told its canvas keeps nothing (every paint whole): the GPU process's CPU in the idle
// menu, where SwiftShader rasterises:
//   menu_gpu_cpu_percent partial 23.8 whole 54.5 ratio 0.44
// Every wait has a time limit: a page that does not get somewhere in time ends the run with a
// line saying where it stood (exit 1), and the whole run has a limit of its own, so it never hangs.
import { readdirSync, readFileSync } from 'node:fs';
import { PHONE, UA, pause, within, launchBrowser } from './web_bench_browser.mjs';

const origin = process.argv[2];
const seconds = Number(process.argv[3] || 20);

// The whole run: four states of SECONDS each, the ×4 part, the loads and the waits between.
const watchdog = setTimeout(() => {
  console.error('web_idle_bench: the run took too long; stopped');
  process.exit(1);
}, (seconds * 8 + 240) * 1000);

const browser = await launchBrowser();

// A page whose animation frames are counted as they run. `whole`: the canvas's context says it
// keeps nothing between frames, so every paint is whole.
async function open(url, { whole = false } = {}) {
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  await page.emulate({ viewport: PHONE, userAgent: UA });
  if (whole) {
    await page.evaluateOnNewDocument(() => {
      const attributes = WebGLRenderingContext.prototype.getContextAttributes;
      WebGLRenderingContext.prototype.getContextAttributes = function () {
        const a = attributes.call(this);
        if (a) a.preserveDrawingBuffer = false;
        return a;
      };
    });
  }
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
// CPU seconds so far of this browser's GPU process, from /proc (SystemInfo reports none for it
// here): SwiftShader rasterises there, so this is where a whole repaint costs.
const tick = 100;  // the kernel's clock ticks a second (getconf CLK_TCK)
function gpuProcSeconds() {
  const root = browser.process() && browser.process().pid;
  if (!root) return 0;
  const parents = new Map();
  for (const name of readdirSync('/proc')) {
    if (!/^\d+$/.test(name)) continue;
    try {
      const stat = readFileSync(`/proc/${name}/stat`, 'utf8');
      const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
      parents.set(Number(name), { ppid: Number(fields[1]), cpu: (Number(fields[11]) + Number(fields[12])) / tick });
    } catch { /* gone meanwhile */ }
  }
  const ours = (pid) => { for (let p = pid, n = 0; p > 1 && n < 10; p = parents.get(p)?.ppid ?? 0, n++) if (p === root) return true; return false; };
  let sum = 0;
  for (const [pid, info] of parents) {
    if (!ours(pid)) continue;
    try {
      if (readFileSync(`/proc/${pid}/cmdline`, 'utf8').includes('--type=gpu-process')) sum += info.cpu;
    } catch { /* gone meanwhile */ }
  }
  return sum;
}
// CPU seconds so far of the browser's processes of one type ('renderer', 'gpu').
async function cpuSeconds(type) {
  const { processInfo } = await within(10000, 'the process list', system.send('SystemInfo.getProcessInfo'));
  return processInfo.filter((p) => p.type === type).reduce((sum, p) => sum + p.cpuTime, 0);
}
const dump = (page) => within(10000, 'the state dump', page.evaluate(() => window.cellfall.dump()));
const frames = (page) => within(10000, 'the frame count', page.evaluate(() => window.__frames));
const press = (page, key) => within(10000, `the key ${key}`, page.keyboard.press(key));

// Animation frames a second and the main thread's share of a core over `seconds`.
async function measure(page) {
  const f0 = await frames(page);
  const r0 = await cpuSeconds('renderer');
  const g0 = await cpuSeconds('gpu') + gpuProcSeconds();
  const start = Date.now();
  await pause(seconds * 1000);
  const wall = (Date.now() - start) / 1000;
  const f1 = await frames(page);
  const r1 = await cpuSeconds('renderer');
  const g1 = await cpuSeconds('gpu') + gpuProcSeconds();
  return { raf: (f1 - f0) / wall, cpu: (100 * (r1 - r0)) / wall, gpu: (100 * (g1 - g0)) / wall };
}

async function waitFor(page, what, check, ms = 30000) {
  const end = Date.now() + ms;
  for (;;) {
    const d = await dump(page).catch(() => null);
    if (d && check(d)) return d;
    if (Date.now() > end) throw new Error(`${what}: not so after ${ms} ms (scene ${d && d.scene}, frame ${d && d.frame})`);
    await pause(50);
  }
}

// The page's visibility as a phone sets it when another app comes up, and back.
const setHidden = (page, hidden) => within(10000, 'the visibility', page.evaluate((h) => {
  Object.defineProperty(document, 'visibilityState', { value: h ? 'hidden' : 'visible', configurable: true });
  Object.defineProperty(document, 'hidden', { value: h, configurable: true });
  document.dispatchEvent(new Event('visibilitychange'));
}, hidden));

try {
  const empty = await open('about:blank');
  const blank = await measure(empty.page);
  await empty.context.close();

  const game = await open(origin + '/');
  await game.page.waitForFunction(() => window.cellfall && window.cellfall.firstFrameAt() !== null, { timeout: 30000 });
  await waitFor(game.page, 'the menu', (d) => d.scene === 'Menu');
  await pause(3000);  // the title's fade and the banner, then the star alone
  const menu = await measure(game.page);
  await setHidden(game.page, true);
  await pause(1000);
  const hidden = await measure(game.page);
  await setHidden(game.page, false);
  await press(game.page, 'Enter');
  await waitFor(game.page, 'a game', (d) => d.scene === 'Game' && d.game && d.game.active && d.game.active.scale === 1);
  await press(game.page, 'Enter');  // past the first game's lesson
  await press(game.page, 'p');
  await waitFor(game.page, 'paused', (d) => d.game.paused);
  await pause(1000);
  const paused = await measure(game.page);

  // In play at ×4: the game's frames against real time, the piece left to fall.
  await press(game.page, 'p');
  await waitFor(game.page, 'playing again', (d) => !d.game.paused);
  await within(10000, 'the CPU throttle', game.cdp.send('Emulation.setCPUThrottlingRate', { rate: 4 }));
  await pause(1000);
  const g0 = (await dump(game.page)).frame;
  const w0 = Date.now();
  await pause(Math.min(seconds, 10) * 1000);
  const g1 = (await dump(game.page)).frame;
  const slow = (g1 - g0) / ((Date.now() - w0) / 1000);
  await within(10000, 'the CPU throttle', game.cdp.send('Emulation.setCPUThrottlingRate', { rate: 1 }));
  await game.context.close();

  // The idle menu's GPU side, repainting what changed and repainting everything.
  const menuGpu = async (whole) => {
    const menuPage = await open(origin + '/', { whole });
    await menuPage.page.waitForFunction(() => window.cellfall && window.cellfall.firstFrameAt() !== null, { timeout: 30000 });
    await waitFor(menuPage.page, 'the menu', (d) => d.scene === 'Menu');
    await pause(3000);
    const g0 = gpuProcSeconds(), t0 = Date.now();
    await pause(Math.min(seconds, 10) * 1000);
    const gpu = (100 * (gpuProcSeconds() - g0)) / ((Date.now() - t0) / 1000);
    await menuPage.context.close();
    return gpu;
  };
  const partialGpu = await menuGpu(false);
  const wholeGpu = await menuGpu(true);

  const f = (v) => v.toFixed(1);
  const row = (k) => `menu ${f(menu[k])} paused ${f(paused[k])} hidden ${f(hidden[k])} empty ${f(blank[k])}`;
  console.log(`idle_raf_per_s ${row('raf')}`);
  console.log(`renderer_cpu_percent ${row('cpu')}`);
  console.log(`gpu_cpu_percent ${row('gpu')}`);
  console.log(`game_frames_per_s_at_x4 ${f(slow)}`);
  console.log(`menu_gpu_cpu_percent partial ${f(partialGpu)} whole ${f(wholeGpu)} ratio ${(partialGpu / wholeGpu).toFixed(2)}`);
} catch (e) {
  console.error(`web_idle_bench: ${e.message}`);
  process.exitCode = 1;
} finally {
  await within(15000, 'closing the browser', browser.close()).catch(() => browser.process() && browser.process().kill('SIGKILL'));
  clearTimeout(watchdog);
}
