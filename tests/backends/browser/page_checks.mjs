// What the page's two browser tests share: their list of failed checks, the page's states, its
// canvas read back and compared with the native program's screenshot, and the native program's
// screens and reports.
import { mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';

import { decodePng, launchChromium, runNative, startServer } from './harness.mjs';

export const waitLimit = { timeout: 30000 };

const failures = [];

// Notes a failed check; gives the condition.
export function check(condition, what) {
  if (!condition) failures.push(what);
  return condition;
}

// Runs a browser test: `body(browser, server)` with headless Chromium and a server of `pageDir`
// of its own, then prints the failed checks and sets the exit code; an exception fails the test.
export function runBrowserTest(pageDir, modules, work, body) {
  const run = async () => {
    mkdirSync(work, { recursive: true });
    const server = await startServer(pageDir);
    let chromium = null;
    try {
      chromium = await launchChromium(modules, work);
      await body(chromium.browser, server);
    } finally {
      if (chromium) await chromium.close();
      await server.close();
    }
    for (const failure of failures) console.log(`FAIL: ${failure}`);
    console.log(failures.length === 0 ? 'all checks passed' : `${failures.length} checks failed`);
    process.exitCode = failures.length === 0 ? 0 : 1;
  };
  run().catch((error) => {
    console.log(`FAIL: ${error.stack || error}`);
    process.exitCode = 1;
  });
}

export async function waitForState(page, states) {
  await page.waitForFunction((wanted) => wanted.includes(document.documentElement.dataset.state),
    waitLimit, states);
  return page.evaluate(() => document.documentElement.dataset.state);
}

// Waits until the program has read `count` keys and waits for the next.
export async function waitForKeysRead(page, count) {
  await page.waitForFunction((wanted) => document.documentElement.dataset.keys === wanted &&
    document.documentElement.dataset.state === 'exploring', waitLimit, String(count));
}

export async function dataset(page) {
  return page.evaluate(() => ({ ...document.documentElement.dataset }));
}

// The canvas's backing store, RGBA.
export async function canvasPixels(page) {
  const { width, height, base64 } = await page.evaluate(() => {
    const canvas = document.getElementById('screen');
    const data = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
    let text = '';
    for (let at = 0; at < data.length; at += 0x8000) {
      text += String.fromCharCode.apply(null, data.subarray(at, at + 0x8000));
    }
    return { width: canvas.width, height: canvas.height, base64: btoa(text) };
  });
  return { width, height, rgba: Buffer.from(base64, 'base64') };
}

// Checks the canvas against `expected` (640x480 RGBA) pixel for pixel; keeps the canvas in
// `work` on a mismatch.
export async function checkScreen(page, expected, what, work) {
  const actual = await canvasPixels(page);
  if (!check(actual.width === 640 && actual.height === 480,
    `${what}: the canvas is ${actual.width}x${actual.height}, not 640x480`)) return;
  let differing = 0;
  let first = -1;
  for (let pixel = 0; pixel < 640 * 480; ++pixel) {
    if (actual.rgba.compare(expected.rgba, pixel * 4, pixel * 4 + 4, pixel * 4, pixel * 4 + 4)) {
      if (first < 0) first = pixel;
      ++differing;
    }
  }
  if (!check(differing === 0, `${what}: ${differing} pixels differ from the expected screen, ` +
    `the first at (${first % 640}, ${Math.floor(first / 640)})`)) {
    writeFileSync(join(work, `actual-${what.replace(/\W+/g, '_')}.rgba`), actual.rgba);
  }
}

// The native program's last screen (decoded) and its report, run with `args` and a screenshot
// named after `name` in `work`.
export function nativeScreen(program, work, name, args) {
  const png = join(work, `${name.replace(/\W+/g, '_')}.png`);
  const report = runNative(program, [...args, '--screenshot', png, '--no-wait', '--report']);
  return { screen: decodePng(readFileSync(png)), report };
}

// Runs each of `parts` with `args` in turn, saying how long each took.
export async function runTimed(parts, ...args) {
  for (const part of parts) {
    const started = Date.now();
    await part(...args);
    console.log(`${part.name}: ${Date.now() - started} ms`);
  }
}
