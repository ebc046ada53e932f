// What the page tests share: where the site and the screenshots are, the phone they pose as, the
// site's server, the browser, and waiting on the game's own state (window.cellfall.dump()).
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import puppeteer from 'puppeteer-core';

const here = dirname(fileURLToPath(import.meta.url));
export const source = join(here, '..', '..');
export const site = process.env.CELLFALL_SITE || join(source, 'build', 'web', 'site');
export const shots = process.env.CELLFALL_SHOTS || join(source, 'build', 'web', 'screenshots');
export const chromium = process.env.CHROMIUM || '/usr/bin/chromium';
export const ANDROID_PHONE = 'Mozilla/5.0 (Linux; Android 14; Pixel 8) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/126.0 Mobile Safari/537.36';
export const PHONE = { width: 390, height: 844, deviceScaleFactor: 3, isMobile: true, hasTouch: true };

// Serves a site folder with tools/serve_web.py on a free loopback port: { process, origin }.
export function serve(folder) {
  const process = spawn('python3', [join(source, 'tools', 'serve_web.py'), '--port', '0', '--quiet', folder],
    { stdio: ['ignore', 'pipe', 'inherit'] });
  return new Promise((resolve, reject) => {
    process.once('exit', (code) => reject(new Error(`serve_web.py exited with ${code}`)));
    process.stdout.on('data', (chunk) => {
      const m = /(http:\/\/127\.0\.0\.1:\d+)\//.exec(String(chunk));
      if (m) resolve({ process, origin: m[1] });
    });
  });
}

// Headless Chromium drawing WebGL in software, as on a machine with no GPU.
export function launchChromium(more = []) {
  return puppeteer.launch({
    executablePath: chromium,
    headless: true,
    args: ['--no-sandbox', '--use-angle=swiftshader', '--enable-unsafe-swiftshader', ...more],
  });
}

export const dump = (page) => page.evaluate(() => window.cellfall.dump());
export const pause = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// Polls the dump until `check` holds; the limits are generous, as the machine may be busy.
export async function waitFor(page, what, check, ms = 20000) {
  const end = Date.now() + ms;
  for (;;) {
    const d = await dump(page);
    if (d && check(d)) return d;
    if (Date.now() > end) assert.fail(`${what}: not so after ${ms} ms (scene ${d && d.scene}, frame ${d && d.frame})`);
    await pause(20);
  }
}

// Lets `n` of the game's frames pass (at 60 a second): animations are timed in frames, not in the
// test's milliseconds.
export async function frames(page, n) {
  const from = (await dump(page)).frame;
  return waitFor(page, `${n} frames`, (d) => d.frame >= from + n, 20000 + n * 100);
}
