// Where the page's start-up spends its main-thread time: a fresh profile loads the site in
// headless Chromium under V8's sampling profiler until the first frame is drawn, and the samples
// are summed per function below each of the module's entry points (main, the first frame's step)
// and for V8's own work (lazy compilation of WebAssembly functions shows as their first calls).
// Function names need a module linked with --profiling-funcs (see bench/RESULTS.md).
//   node bench/web_page_profile.mjs ORIGIN [TOP]
// WEB_BENCH_CPU=N slows the page's CPU N times, as in bench/web_page_bench.mjs.
import puppeteer from '../tests/web/node_modules/puppeteer-core/lib/esm/puppeteer/puppeteer-core.js';

const origin = process.argv[2];
const top = Number(process.argv[3] || 25);
const browser = await puppeteer.launch({
  executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
  headless: true,
  args: ['--no-sandbox', '--use-angle=swiftshader', '--enable-unsafe-swiftshader'],
});
let profile;
try {
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  await page.emulate({ viewport: { width: 390, height: 844, deviceScaleFactor: 3, isMobile: true, hasTouch: true },
    userAgent: 'Mozilla/5.0 (Linux; Android 14; Pixel 8) Mobile' });
  const cdp = await page.createCDPSession();
  const cpuSlowdown = Number(process.env.WEB_BENCH_CPU || 1);
  if (cpuSlowdown > 1) await cdp.send('Emulation.setCPUThrottlingRate', { rate: cpuSlowdown });
  await cdp.send('Profiler.enable');
  await cdp.send('Profiler.setSamplingInterval', { interval: 100 });
  await cdp.send('Profiler.start');
  await page.goto(origin + '/', { waitUntil: 'load' });
  await page.waitForFunction(() => window.cellfall && window.cellfall.firstFrameAt() !== null, { timeout: 30000, polling: 5 });
  ({ profile } = await cdp.send('Profiler.stop'));
  await context.close();
} finally {
  await browser.close();
}

const nodes = new Map(profile.nodes.map((n) => [n.id, n]));
const parent = new Map();
for (const n of profile.nodes) for (const c of n.children || []) parent.set(c, n.id);
const selfUs = new Map();
profile.samples.forEach((id, i) => selfUs.set(id, (selfUs.get(id) || 0) + (profile.timeDeltas[i] || 0)));
// The entry point a node runs under: the outermost named C++ frame among main, the frame step
// and the page's own functions, else the node's own top frame.
const ROOTS = [/^main$/, /^app::FrameStep::Step/, /^\(anonymous namespace\)::Frame/, /CheckAllScenes/];
function rootOf(id) {
  let found = null;
  for (let at = id; at !== undefined; at = parent.get(at)) {
    const name = nodes.get(at).callFrame.functionName;
    if (ROOTS.some((r) => r.test(name))) found = name;
  }
  return found || '(outside the module: ' + nodes.get(id).callFrame.functionName + ')';
}
const byRoot = new Map();
const byFunction = new Map();
for (const [id, us] of selfUs) {
  const r = rootOf(id);
  byRoot.set(r, (byRoot.get(r) || 0) + us);
  const name = nodes.get(id).callFrame.functionName || '(anonymous)';
  const key = r + '\u0000' + name;
  byFunction.set(key, (byFunction.get(key) || 0) + us);
}
const ms = (us) => (us / 1000).toFixed(1).padStart(7);
console.log('main-thread time until the first frame, by entry point (ms):');
for (const [r, us] of [...byRoot].sort((a, b) => b[1] - a[1]).slice(0, 12)) console.log(`${ms(us)}  ${r}`);
console.log(`\nthe ${top} costliest functions (self time, ms), with their entry point:`);
for (const [key, us] of [...byFunction].sort((a, b) => b[1] - a[1]).slice(0, top)) {
  const [r, name] = key.split('\u0000');
  console.log(`${ms(us)}  ${name.slice(0, 90)}   [${r.slice(0, 40)}]`);
}
