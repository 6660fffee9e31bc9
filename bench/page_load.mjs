// What loading the page costs in headless Chromium: the bytes it transfers, and the time from the
// start of navigation to its first frame on the screen and to its complete screen. Loads of the
// served page and of the single file alternate in one run; each load gets a new tab, and the
// server sends nothing from a cache.
//
// The first frame is the first screen the program hands to the canvas, the complete screen the
// last one before the tone (all five quantities drawn); each is timed at the next animation frame,
// when the browser paints it. Each load is made at the machine's speed and with the CPU slowed
// 4x through the DevTools protocol (a stand-in for a mid-range phone), in turn.
//
// Several builds of the page can be given: their loads alternate in one run, so that they meet
// the same load of the machine. Their loads alternate with those of the floor, a served page that
// only puts one screen into a canvas and waits: what the browser itself takes for a first frame.
//
// Usage: node bench/page_load.mjs NODE_MODULES PAGE_DIR [PAGE_DIR...] [--loads=N]
//   NODE_MODULES  puppeteer-core's folder, as the browser test installs it:
//                 build/wasm/tests/backends/browser/browser_e2e/npm/node_modules
//   PAGE_DIR      build/wasm/web, or a copy of an earlier build to compare with
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { pathToFileURL } from 'node:url';

import { launchChromium, startServer } from '../tests/backends/browser/harness.mjs';

const options = Object.fromEntries(process.argv.slice(2).filter((a) => a.startsWith('--'))
  .map((a) => a.slice(2).split('=')));
const [modules, ...pageDirs] = process.argv.slice(2).filter((a) => !a.startsWith('--'));
const loads = Number(options.loads || 10);
const rates = [1, 4];

// Notes when each screen handed to the canvas is painted (at the next animation frame), and how
// many screens came before the page began to wait.
function watchFrames() {
  window.framesForBench = { painted: [] };
  const putImageData = CanvasRenderingContext2D.prototype.putImageData;
  CanvasRenderingContext2D.prototype.putImageData = function (...args) {
    putImageData.apply(this, args);
    const frames = window.framesForBench;
    const index = frames.painted.push(undefined) - 1;
    requestAnimationFrame(() => { frames.painted[index] = performance.now(); });
  };
  new MutationObserver(() => {
    const frames = window.framesForBench;
    if (document.documentElement.dataset.state === 'waiting' && frames.shown === undefined) {
      frames.shown = frames.painted.length;
    }
  }).observe(document, { attributes: true, attributeFilter: ['data-state'], subtree: true });
}

async function measureLoad(browser, url, rate) {
  const page = await browser.newPage();
  const client = await page.createCDPSession();
  await client.send('Emulation.setCPUThrottlingRate', { rate });
  await client.send('Network.enable');
  await client.send('Network.setCacheDisabled', { cacheDisabled: true });
  // The page's own files: the data: address that the single file decodes its code from is no
  // transfer.
  const urls = new Map();
  let transferred = 0;
  client.on('Network.requestWillBeSent', (event) => urls.set(event.requestId, event.request.url));
  client.on('Network.loadingFinished', (event) => {
    if (!urls.get(event.requestId).startsWith('data:')) transferred += event.encodedDataLength;
  });
  await page.evaluateOnNewDocument(watchFrames);
  await page.goto(url);
  await page.waitForFunction(() => window.framesForBench.shown !== undefined &&
    window.framesForBench.painted[window.framesForBench.shown - 1] !== undefined,
  { timeout: 30000 });
  const frames = await page.evaluate(() => window.framesForBench);
  await page.close();
  return { first: frames.painted[0], complete: frames.painted[frames.shown - 1],
    frames: frames.shown, transferred };
}

function summary(values) {
  const sorted = [...values].sort((a, b) => a - b);
  return `median ${sorted[Math.floor(sorted.length / 2)].toFixed(1)}, ` +
    `max ${sorted[sorted.length - 1].toFixed(1)}`;
}

// The floor's page, in a new folder.
function floorPage() {
  const folder = mkdtempSync(join(tmpdir(), 'page-floor-'));
  writeFileSync(join(folder, 'index.html'), `<!doctype html>
<html lang="en"><head><meta charset="utf-8"><title>floor</title></head>
<body><canvas width="640" height="480"></canvas><script>
const canvas = document.querySelector('canvas');
canvas.getContext('2d').putImageData(new ImageData(640, 480), 0, 0);
document.documentElement.dataset.state = 'waiting';
</script></body></html>
`);
  return folder;
}

async function main() {
  const floor = floorPage();
  const servers = [await startServer(floor)];
  for (const dir of pageDirs) servers.push(await startServer(dir));
  let chromium = null;
  const variants = { floor: `${servers[0].origin}/` };
  pageDirs.forEach((dir, index) => {
    variants[`${dir}, served`] = `${servers[index + 1].origin}/?clock=12:34:56.78`;
    variants[`${dir}, single file`] =
      `${pathToFileURL(join(dir, 'measdemo.html')).href}?clock=12:34:56.78`;
  });
  const results = {};
  try {
    chromium = await launchChromium(modules);
    for (let load = 0; load < loads; ++load) {
      for (const rate of rates) {
        for (const [variant, url] of Object.entries(variants)) {
          const name = `${variant}, CPU slowed ${rate}x`;
          (results[name] ||= []).push(await measureLoad(chromium.browser, url, rate));
        }
      }
    }
  } finally {
    if (chromium) await chromium.close();
    for (const server of servers) await server.close();
    rmSync(floor, { recursive: true, force: true });
  }
  for (const [name, runs] of Object.entries(results)) {
    console.log(`${name}: ${runs.length} loads; bytes transferred ${runs[0].transferred} ` +
      `(uncompressed); ${runs[0].frames} frames; ms from navigation: first frame ` +
      `${summary(runs.map((run) => run.first))}; complete screen ` +
      `${summary(runs.map((run) => run.complete))}`);
  }
}

main().catch((error) => {
  console.error(error.stack || error);
  process.exitCode = 1;
});
