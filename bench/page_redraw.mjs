// How long a key of the explore mode takes in headless Chromium, from the key event to the new
// screen on the canvas: every key, at N = 2,000 and 16,000, with nothing over the plots and with
// the theory and the axes shown, at the machine's speed and with the CPU slowed 4x through the
// DevTools protocol (a stand-in for a mid-range phone). Several builds of the page can be given:
// their presses alternate in one run, so that they meet the same load of the machine.
//
// A key is timed from its keydown event's time stamp to the return of the canvas's putImageData
// that follows it. Keys that change the state for good (a toggle, a selection, a spread, N) are
// undone after each timed press by a key that is not timed, so that every timed press starts from
// the same state.
//
// With --profile the first page's redraws are sampled by the DevTools profiler instead, and the
// time is split by where it goes: the series, the plots, the text, the theory and the report, the
// screen's conversion to RGBA, the canvas, the handing of control to the browser and back
// (Asyncify), and the rest. Give it a build linked with --profiling-funcs, so that the profile
// names the WebAssembly functions (cmake --build --preset wasm --target measdemo_page_profiled
// writes one to build/wasm/web-profiled).
//
// Usage: node bench/page_redraw.mjs NODE_MODULES PAGE_DIR [PAGE_DIR...] [--presses=N]
//            [--rates=1,4] [--counts=2000,16000] [--keys=Space,KeyL] [--profile]
//   NODE_MODULES  puppeteer-core's folder, as the browser test installs it:
//                 build/wasm/tests/backends/browser/browser_e2e/npm/node_modules
//   PAGE_DIR      build/wasm/web, or a copy of an earlier build to compare with
import { launchChromium, startServer } from '../tests/backends/browser/harness.mjs';

const options = Object.fromEntries(process.argv.slice(2).filter((a) => a.startsWith('--'))
  .map((a) => { const [name, value = 'true'] = a.slice(2).split('='); return [name, value]; }));
const [modules, ...pageDirs] = process.argv.slice(2).filter((a) => !a.startsWith('--'));
const presses = Number(options.presses || 9);
const rates = (options.rates || '1,4').split(',').map(Number);
const counts = (options.counts || '2000,16000').split(',').map(Number);
const profile = options.profile === 'true';
const waitLimit = { timeout: 120000 };

// The explore mode's counts, as Down and Up step through them.
const exploreCounts = [100, 200, 500, 1000, 2000, 5000, 10000, 16000];
const startIndex = 4;

// Each timed key with the keys pressed before it (to reach the state it starts from) and after
// it (to come back), untimed. Down and Up are timed arriving at N; at the largest N, Down is timed
// leaving it. L, Left and Right are not undone, so that each press meets laws not shown before
// (but the seventh L, which brings the first law back; Left then Right do not: 0.9 * 1.1 is not
// 1); L comes last, so that the other keys meet the demonstration's laws.
const keyRows = [
  { label: 'H (help)', key: 'KeyH', after: ['KeyH'] },
  { label: 'Space (new series)', key: 'Space' },
  { label: 'T (theory)', key: 'KeyT', after: ['KeyT'] },
  { label: 'I (independent)', key: 'KeyI', after: ['KeyI'] },
  { label: '2 (select)', key: 'Digit2', after: ['Digit1'] },
  { label: '← (spread −)', key: 'ArrowLeft' },
  { label: '→ (spread +)', key: 'ArrowRight' },
  { label: '↓ (N −)', key: 'ArrowDown', before: ['ArrowUp'] },
  { label: '↑ (N +)', key: 'ArrowUp', before: ['ArrowDown'] },
  { label: 'A (axes)', key: 'KeyA', after: ['KeyA'] },
  { label: 'E (language)', key: 'KeyE', after: ['KeyE'] },
  { label: 'L (law)', key: 'KeyL' },
].filter((row) => !options.keys || options.keys.split(',').includes(row.key));

const layers = [{ label: 'plain', keys: [] }, { label: 'theory and axes', keys: ['T', 'A'] }];

// Notes the time stamp of every keydown (before the page hears it) and the moment every screen is
// on the canvas.
function watchRedraws() {
  window.redrawsForBench = { keys: [], shown: [] };
  window.addEventListener('keydown', (event) => {
    if (!event.repeat) window.redrawsForBench.keys.push(event.timeStamp);
  }, true);
  const putImageData = CanvasRenderingContext2D.prototype.putImageData;
  CanvasRenderingContext2D.prototype.putImageData = function (...args) {
    putImageData.apply(this, args);
    window.redrawsForBench.shown.push(performance.now());
  };
}

// A tab exploring at count `count` with `layer`'s keys given, its CPU slowed `rate` times.
async function openExplore(browser, origin, count, layer, rate) {
  const page = await browser.newPage();
  page.on('pageerror', (error) => console.error(`page error: ${error.message}`));
  const client = await page.createCDPSession();
  await client.send('Emulation.setCPUThrottlingRate', { rate });
  await page.evaluateOnNewDocument(watchRedraws);
  const steps = exploreCounts.indexOf(count) - startIndex;
  const keys = [...layer.keys, ...Array(Math.max(0, steps)).fill('<Up>'),
    ...Array(Math.max(0, -steps)).fill('<Down>')];
  await page.goto(`${origin}/?explore=1&clock=12:34:56.78&keys=${encodeURIComponent(keys.join(' '))}`);
  await page.waitForFunction(() => document.documentElement.dataset.state === 'exploring',
    waitLimit);
  return { page, client, read: 0 };
}

// Presses `key` and waits until the program has drawn for it; gives the milliseconds from the
// key event to the screen on the canvas.
async function press(tab, key) {
  const before = await tab.page.evaluate(() => window.redrawsForBench.shown.length);
  await tab.page.keyboard.press(key);
  tab.read += 1;
  await tab.page.waitForFunction((wanted) => document.documentElement.dataset.keys === wanted &&
    document.documentElement.dataset.state === 'exploring', waitLimit, String(tab.read));
  return tab.page.evaluate((index) => {
    const redraws = window.redrawsForBench;
    return redraws.shown[index] - redraws.keys[redraws.keys.length - 1];
  }, before);
}

function rowAt(row, count) {
  if (row.key !== 'ArrowDown' || count !== exploreCounts[exploreCounts.length - 1]) return row;
  return { label: `${row.label} to ${exploreCounts[exploreCounts.length - 2]}`, key: row.key,
    after: ['ArrowUp'] };
}

async function timedPress(tab, row) {
  for (const key of row.before || []) await press(tab, key);
  const ms = await press(tab, row.key);
  for (const key of row.after || []) await press(tab, key);
  return ms;
}

function median(values) {
  const sorted = [...values].sort((a, b) => a - b);
  const middle = Math.floor(sorted.length / 2);
  return sorted.length % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
}

// Times every key row on every page at one count, layer and rate; the pages' presses alternate.
async function timeKeys(browser, origins, count, layer, rate) {
  const tabs = [];
  for (const origin of origins) tabs.push(await openExplore(browser, origin, count, layer, rate));
  const rows = [];
  for (const row of keyRows.map((r) => rowAt(r, count))) {
    const times = tabs.map(() => []);
    for (let round = 0; round < presses; ++round) {
      for (const [index, tab] of tabs.entries()) {
        await tab.page.bringToFront();
        times[index].push(await timedPress(tab, row));
      }
    }
    rows.push({ label: row.label, medians: times.map(median) });
  }
  for (const tab of tabs) await tab.page.close();
  return rows;
}

function printTable(title, rows) {
  console.log(`\n${title}: median ms from the key event to the canvas (${presses} presses)`);
  const header = pageDirs.length > 1 ? pageDirs.map((_, i) => `page ${i + 1}`).join('\t') +
    (pageDirs.length === 2 ? '\tratio' : '') : 'ms';
  console.log(`key\t${header}`);
  for (const row of rows) {
    const ratio = row.medians.length === 2 ? `\t${(row.medians[1] / row.medians[0]).toFixed(2)}` : '';
    console.log(`${row.label}\t${row.medians.map((ms) => ms.toFixed(1)).join('\t')}${ratio}`);
  }
}

// ---- The profile --------------------------------------------------------------------------------

// Where a sample's time goes: the Asyncify and canvas entries by the function the sample is in,
// the others by the first of them that a frame on the sample's stack names.
const leafPhases = [
  { phase: 'handing control to the browser and back (Asyncify)',
    match: (name) => /asyncify|Asyncify|handleSleep|handleAsync|maybeStopUnwind|doRewind/.test(name) },
  { phase: 'canvas (putImageData)', match: (name) => /putImageData/.test(name) },
];
const stackPhases = [
  { phase: 'screen to RGBA', match: (name) => /RgbaScreen|CanvasDisplay::Show/.test(name) },
  { phase: 'report', match: (name) => /ExploreReport/.test(name) },
  { phase: 'distances (Kolmogorov)', match: (name) => /LargestGap/.test(name) },
  { phase: 'theory and axes layers', match: (name) => /DrawLayers/.test(name) },
  { phase: 'series', match: (name) =>
    /DoMeasurementsSeries|FillTwoDiametersSum|FillWeight/.test(name) },
  { phase: 'plots', match: (name) => /ShowDistributeLaw|ShowDistributeFunction/.test(name) },
  { phase: 'text blocks', match: (name) => /ShowParameters|GetStatistics/.test(name) },
  // The independent draws, wherever they are inlined into the experiment's setup.
  { phase: 'independent draws', match: (name) => /DrawIndependent|ScenarioOf/.test(name) },
  { phase: 'rest of the redraw', match: (name) => /DrawExplore|DrawInstruments|TExploreScreens/.test(name) },
];
// Software binary128 arithmetic (the extended type where long double is binary128).
const softFloat = /^__\w+tf\d$|^__\w+ti3$|^support::.*Extended/;

// Self time of every function, and the time of every phase.
function splitProfile(profileData) {
  const nodes = new Map(profileData.nodes.map((node) => [node.id, node]));
  const parents = new Map();
  for (const node of profileData.nodes) {
    for (const child of node.children || []) parents.set(child, node.id);
  }
  const self = new Map();
  const callers = new Map();
  const byPhase = new Map();
  let total = 0;
  const add = (map, key, ms) => map.set(key, (map.get(key) || 0) + ms);
  profileData.samples.forEach((id, index) => {
    const ms = (profileData.timeDeltas[index + 1] || 0) / 1000;
    const frame = nodes.get(id).callFrame;
    const leaf = frame.functionName ||
      `(anonymous at ${frame.url.replace(/^.*\//, '')}:${frame.lineNumber + 1})`;
    if (leaf === '(idle)' || leaf === '(program)') return;
    total += ms;
    add(self, leaf, ms);
    if (softFloat.test(leaf)) {
      let at = parents.get(id);
      while (at !== undefined && softFloat.test(nodes.get(at).callFrame.functionName)) at = parents.get(at);
      if (at !== undefined) add(callers, nodes.get(at).callFrame.functionName, ms);
    }
    const stack = [];
    for (let at = id; at !== undefined; at = parents.get(at)) {
      stack.push(nodes.get(at).callFrame.functionName);
    }
    const found = leafPhases.find(({ match }) => match(leaf)) ||
      stackPhases.find(({ match }) => stack.some(match));
    const phase = found ? found.phase : 'other';
    add(byPhase, phase, ms);
    if (softFloat.test(leaf)) add(byPhase, `  of which ${phase}: binary128 arithmetic`, ms);
  });
  return { self, byPhase, total, callers };
}

async function profileKeys(browser, origin, count, layer, rate) {
  const tab = await openExplore(browser, origin, count, layer, rate);
  await tab.client.send('Profiler.enable');
  await tab.client.send('Profiler.setSamplingInterval', { interval: 100 });
  await tab.client.send('Profiler.start');
  for (const row of keyRows.map((r) => rowAt(r, count))) {
    for (let round = 0; round < presses; ++round) await timedPress(tab, row);
  }
  const { profile: profileData } = await tab.client.send('Profiler.stop');
  await tab.page.close();
  const { self, byPhase, total, callers } = splitProfile(profileData);
  console.log(`\nN = ${count}, ${layer.label}, CPU slowed ${rate}x: ${total.toFixed(0)} ms sampled`);
  for (const [phase, ms] of [...byPhase].sort((a, b) => b[1] - a[1])) {
    console.log(`  ${(100 * ms / total).toFixed(1).padStart(5)} %  ${phase}`);
  }
  console.log('  binary128 arithmetic by caller:');
  for (const [name, ms] of [...callers].sort((a, b) => b[1] - a[1]).slice(0, 15)) {
    console.log(`  ${(100 * ms / total).toFixed(1).padStart(5)} %  ${name.slice(0, 110)}`);
  }
  console.log('  functions by self time:');
  for (const [name, ms] of [...self].sort((a, b) => b[1] - a[1]).slice(0, 20)) {
    console.log(`  ${(100 * ms / total).toFixed(1).padStart(5)} %  ${name.slice(0, 110)}`);
  }
}

async function main() {
  const servers = [];
  for (const dir of pageDirs) servers.push(await startServer(dir));
  let chromium = null;
  try {
    chromium = await launchChromium(modules);
    for (const rate of rates) {
      for (const count of counts) {
        for (const layer of layers) {
          if (profile) {
            await profileKeys(chromium.browser, servers[0].origin, count, layer, rate);
          } else {
            printTable(`N = ${count}, ${layer.label}, CPU slowed ${rate}x`,
              await timeKeys(chromium.browser, servers.map((s) => s.origin), count, layer, rate));
          }
        }
      }
    }
  } finally {
    if (chromium) await chromium.close();
    for (const server of servers) await server.close();
  }
}

main().catch((error) => {
  console.error(error.stack || error);
  process.exitCode = 1;
});
