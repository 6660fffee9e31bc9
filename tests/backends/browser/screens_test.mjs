// The page on the screens a class has, and for those who cannot see it or type on it. At four
// emulated devices (a phone and a tablet with touch, a desktop, a narrow window) the canvas lies
// whole inside the viewport, as large as the page's rule makes it, with the native program's
// pixels, and tapping the touch bar's buttons gives the screen that typing the same keys gives.
// More sizes from 320 CSS pixels up, and a rotation, scroll nothing sideways. The full-screen
// button works and F11 stays the browser's; a focused button keeps Enter and Space but a clicked
// one does not; axe-core finds no serious or critical violation on the demonstration or in the
// explore mode; the live region holds the report.
// Usage: node screens_test.mjs PAGE_DIR NATIVE_PROGRAM NODE_MODULES WORK_DIR
import { readFileSync } from 'node:fs';
import { join } from 'node:path';

import {
  check, checkScreen, dataset, nativeScreen, runBrowserTest, runTimed, waitForKeysRead,
  waitForState, waitLimit,
} from './page_checks.mjs';

const [pageDir, nativeProgram, modules, work] = process.argv.slice(2);
const clock = '12:34:56.78';

const devices = [
  { name: 'phone', width: 390, height: 844, deviceScaleFactor: 3, isMobile: true, hasTouch: true },
  { name: 'tablet', width: 820, height: 1180, deviceScaleFactor: 2, isMobile: true, hasTouch: true },
  { name: 'desktop', width: 1920, height: 1080, deviceScaleFactor: 1 },
  { name: 'narrow window', width: 390, height: 700, deviceScaleFactor: 1 },
];

// The buttons tapped in turn, by the codes of their keys, and the same keys for --keys.
const tapped = ['KeyT', 'Digit2', 'KeyL', 'ArrowLeft', 'KeyA', 'ArrowUp', 'Space', 'KeyI', 'KeyE'];
const tappedKeys = 'T 2 L <Left> A <Up> <Space> I E';

function nativeExplore(keys) {
  return nativeScreen(nativeProgram, work, `explore-${keys}`,
    ['--explore', '--keys', keys, '--clock', clock]);
}

async function newPage(browser, viewport) {
  const page = await browser.newPage();
  page.on('pageerror', (error) => console.log(`page error: ${error.message}`));
  await page.setViewport(viewport);
  return page;
}

async function nextFrames(page) {
  await page.evaluate(() => new Promise((resolve) => {
    requestAnimationFrame(() => requestAnimationFrame(resolve));
  }));
}

// Where the canvas, the space it is given and the buttons lie, in CSS pixels.
async function layout(page) {
  return page.evaluate(() => {
    const main = document.querySelector('main');
    const visible = [...document.querySelectorAll('button')].filter((b) => b.offsetParent);
    return {
      canvas: document.getElementById('screen').getBoundingClientRect().toJSON(),
      space: { width: main.clientWidth, height: main.clientHeight },
      ratio: window.devicePixelRatio,
      viewport: { width: window.innerWidth, height: window.innerHeight },
      scrollWidth: document.documentElement.scrollWidth,
      clientWidth: document.documentElement.clientWidth,
      rendering: getComputedStyle(document.getElementById('screen')).imageRendering,
      buttons: visible.map((b) => ({ name: b.textContent, ...b.getBoundingClientRect().toJSON() })),
    };
  });
}

// The canvas at the rule's scale: a whole number of device pixels per screen pixel where that
// fills at least 85 % of its space's binding dimension, else the exact scale that fits; whole
// inside the viewport; nothing wider than the viewport; every button at least 44 by 44 CSS
// pixels and inside the viewport, or where the viewport is too short for all of them
// (`scrolling`), inside its width.
async function checkFit(page, what, scrolling = false) {
  const box = await layout(page);
  const fit = Math.min(box.space.width / 640, box.space.height / 480);
  const whole = Math.floor(fit * box.ratio + 1e-9) / box.ratio;
  const scale = whole > 0 && whole >= 0.85 * fit ? whole : fit;
  const near = (a, b) => Math.abs(a - b) < 0.02;
  check(near(box.canvas.width, 640 * scale) && near(box.canvas.height, 480 * scale),
    `${what}: the canvas is ${box.canvas.width}x${box.canvas.height} in a space of ` +
    `${box.space.width}x${box.space.height} at ${box.ratio}, not at scale ${scale}`);
  const across = (r) => r.left >= -0.5 && r.right <= box.viewport.width + 0.5;
  const inside = (r) => across(r) && r.top >= -0.5 && r.bottom <= box.viewport.height + 0.5;
  check(inside(box.canvas), `${what}: the canvas ${JSON.stringify(box.canvas)} leaves the viewport`);
  check(box.scrollWidth <= box.clientWidth,
    `${what}: the page is ${box.scrollWidth} wide in a viewport of ${box.clientWidth}`);
  check(box.rendering === 'pixelated', `${what}: image-rendering is ${box.rendering}`);
  for (const button of box.buttons) {
    check(button.width >= 44 && button.height >= 44 && (scrolling ? across : inside)(button),
      `${what}: the button "${button.name}" is ${button.width}x${button.height} at ` +
      `(${button.left}, ${button.top})`);
  }
  return box;
}

// Taps (or, without touch, clicks) the touch bar's button for the key `code`.
async function tapKey(page, code, touch) {
  const selector = `#keys button[data-code="${code}"]`;
  if (touch) {
    await page.tap(selector);
  } else {
    await page.click(selector);
  }
}

async function openExplore(browser, origin, viewport, query = '') {
  const page = await newPage(browser, viewport);
  await page.goto(`${origin}/?explore=1&clock=${clock}${query}`);
  check(await waitForState(page, ['exploring', 'failed']) === 'exploring',
    `${viewport.name || 'explore'}: not exploring`);
  return page;
}

async function buttonName(page, code) {
  return page.$eval(`#keys button[data-code="${code}"]`, (button) => ({
    label: button.dataset.label, lang: document.documentElement.lang,
  }));
}

// At each device: the fit, the first screen's pixels, then the buttons tapped in turn, labelled
// in Russian and after E in English, to the native screen of the same keys.
async function checkDevices(browser, origin) {
  const first = nativeExplore('');
  const afterTaps = nativeExplore(tappedKeys);
  for (const device of devices) {
    const page = await openExplore(browser, origin, device);
    const box = await checkFit(page, device.name);
    check(Math.max(box.canvas.width / device.width, box.canvas.height / device.height) >= 0.85,
      `${device.name}: the canvas uses less than 85 % of the viewport's binding dimension`);
    await checkScreen(page, first.screen, `${device.name}, first screen`, work);
    const russian = await buttonName(page, 'KeyT');
    check(russian.label === 'Теория' && russian.lang === 'ru',
      `${device.name}: the theory button is "${russian.label}" on a page in ${russian.lang}`);
    for (const [index, code] of tapped.entries()) {
      await tapKey(page, code, device.hasTouch);
      await waitForKeysRead(page, index + 1);
    }
    await checkScreen(page, afterTaps.screen, `${device.name}, after tapping ${tappedKeys}`, work);
    check((await dataset(page)).report === afterTaps.report, `${device.name}: the report differs`);
    const english = await buttonName(page, 'KeyT');
    check(english.label === 'Theory' && english.lang === 'en',
      `${device.name}: after E the theory button is "${english.label}" on a page in ${english.lang}`);
    await checkFit(page, `${device.name}, in English`);
    await tapKey(page, 'Escape', device.hasTouch);
    check(await waitForState(page, ['ended']) === 'ended', `${device.name}: the end button`);
    await page.close();
  }
  // Typing the same keys gives the same pixels as tapping them.
  const page = await openExplore(browser, origin, devices[2]);
  for (const [index, code] of tapped.entries()) {
    await page.keyboard.press(code);
    await waitForKeysRead(page, index + 1);
  }
  await checkScreen(page, afterTaps.screen, `desktop, after typing ${tappedKeys}`, work);
  await page.close();
}

// More sizes, from 320 CSS pixels wide, portrait and landscape, with and without the touch bar,
// and a phone turned on its side and back, each fitted anew. At 320 by 480 the page scrolls down
// to the last keys.
async function checkSizes(browser, origin) {
  const sizes = [
    { width: 320, height: 480, deviceScaleFactor: 2, isMobile: true, hasTouch: true,
      scrolling: true },
    { width: 360, height: 740, deviceScaleFactor: 3, isMobile: true, hasTouch: true },
    { width: 568, height: 320, deviceScaleFactor: 2, isMobile: true, hasTouch: true },
    { width: 844, height: 390, deviceScaleFactor: 3, isMobile: true, hasTouch: true },
    { width: 1024, height: 768, deviceScaleFactor: 1 },
    { width: 1366, height: 768, deviceScaleFactor: 1.25 },
    { width: 2560, height: 1440, deviceScaleFactor: 1 },
  ];
  for (const query of ['?nowait=1&clock=' + clock, '?explore=1&clock=' + clock]) {
    for (const size of sizes) {
      const page = await newPage(browser, size);
      await page.goto(`${origin}/${query}`);
      await waitForState(page, ['ended', 'exploring']);
      await checkFit(page, `${query} at ${size.width}x${size.height}x${size.deviceScaleFactor}`,
        size.scrolling);
      await page.close();
    }
  }
  const page = await openExplore(browser, origin, devices[0]);
  for (const [width, height] of [[844, 390], [390, 844]]) {
    await page.setViewport({ ...devices[0], width, height });
    await nextFrames(page);
    await checkFit(page, `the phone turned to ${width}x${height}`);
  }
  await page.close();
}

// The full-screen button, where the browser has the Fullscreen API, fills the screen and leaves
// it again; F11 does not end the demonstration, another key does.
async function checkFullScreen(browser, origin) {
  const page = await newPage(browser, devices[2]);
  await page.goto(`${origin}/?clock=${clock}`);
  await waitForState(page, ['waiting']);
  const enabled = await page.evaluate(() => document.fullscreenEnabled);
  const hidden = await page.$eval('#fullscreen', (button) => button.hidden);
  check(hidden === !enabled, `the full-screen button is hidden: ${hidden}, the API enabled: ${enabled}`);
  if (enabled) {
    for (const wanted of [true, false]) {
      await page.click('#fullscreen');
      await page.waitForFunction((on) => (document.fullscreenElement !== null) === on, waitLimit,
        wanted);
      // The change's event comes with the next animation frame.
      await nextFrames(page);
      const pressed = await page.$eval('#fullscreen', (button) => button.ariaPressed);
      check(pressed === String(wanted), `full screen ${wanted}: the button is pressed ${pressed}`);
      await checkFit(page, `full screen ${wanted}`);
    }
  }
  check((await dataset(page)).state === 'waiting', 'the full-screen button ended the wait');
  await page.keyboard.press('F11');
  await nextFrames(page);
  check((await dataset(page)).state === 'waiting', 'F11 ended the wait');
  await page.keyboard.press('KeyA');
  check(await waitForState(page, ['ended']) === 'ended', 'a key did not end the wait after F11');
  await page.close();
}

// A clicked button leaves no focus behind, so that Space is the new series; a button focused
// from the keyboard takes Enter for itself, once.
async function checkButtonKeys(browser, origin) {
  const page = await openExplore(browser, origin, devices[2]);
  await tapKey(page, 'KeyT', false);
  await waitForKeysRead(page, 1);
  await page.keyboard.press('Space');
  await waitForKeysRead(page, 2);
  await page.focus('#keys button[data-code="KeyA"]');
  await page.keyboard.press('Enter');
  await waitForKeysRead(page, 3);
  await nextFrames(page);
  check((await dataset(page)).keys === '3', 'Enter on a focused button was read as a key too');
  const native = nativeExplore('T <Space> A');
  await checkScreen(page, native.screen, 'a click, Space, Enter on a focused button', work);
  await page.close();
}

// The live region's text is the report: after the demonstration, in the explore mode's first
// screen and after keys, a paragraph a text block, in the language of the screen.
async function checkLiveRegion(browser, origin) {
  const region = (page) => page.$eval('#report', (element) => ({
    text: element.textContent, live: element.getAttribute('aria-live'), lang: element.lang,
    blocks: element.children.length,
  }));
  const demonstration = await newPage(browser, devices[2]);
  await demonstration.goto(`${origin}/?clock=${clock}&nowait=1`);
  await waitForState(demonstration, ['ended']);
  const ended = await region(demonstration);
  check(ended.text === (await dataset(demonstration)).report && ended.live === 'polite' &&
    ended.lang === 'ru' && ended.blocks === 5,
  `after the demonstration the live region is ${JSON.stringify(ended)}`);
  await demonstration.close();

  const page = await openExplore(browser, origin, devices[3]);
  for (const [index, code] of ['', 'KeyT', 'ArrowUp', 'KeyE', 'Space'].entries()) {
    if (code !== '') {
      await page.keyboard.press(code);
      await waitForKeysRead(page, index);
    }
    const shown = await region(page);
    const report = (await dataset(page)).report;
    check(shown.text === report && shown.blocks === 5 && shown.lang === (index >= 3 ? 'en' : 'ru'),
      `explore, after ${index} keys: the live region is ${JSON.stringify(shown)}`);
  }
  await page.close();
}

// axe-core's rules (WCAG 2.1 A and AA and best practice) find no serious or critical violation.
async function checkAccessibility(browser, origin) {
  const axe = readFileSync(join(modules, 'axe-core', 'axe.min.js'), 'utf8');
  const cases = [
    { what: 'the demonstration', query: `?clock=${clock}`, state: 'waiting', keys: [] },
    { what: 'the explore mode', query: `?explore=1&clock=${clock}`, state: 'exploring', keys: [] },
    { what: 'the explore mode in English with help', query: `?explore=1&clock=${clock}&lang=en`,
      state: 'exploring', keys: ['KeyT', 'KeyH'] },
  ];
  for (const { what, query, state, keys } of cases) {
    const page = await newPage(browser, devices[0]);
    await page.goto(`${origin}/${query}`);
    await waitForState(page, [state]);
    for (const [index, code] of keys.entries()) {
      await page.keyboard.press(code);
      await waitForKeysRead(page, index + 1);
    }
    await page.evaluate(axe);
    const violations = await page.evaluate(async () => {
      const results = await window.axe.run(document, {
        runOnly: { type: 'tag', values: ['wcag2a', 'wcag2aa', 'wcag21a', 'wcag21aa', 'best-practice'] },
      });
      return results.violations.map((v) => ({ id: v.id, impact: v.impact, nodes: v.nodes.length }));
    });
    if (violations.length > 0) console.log(`${what}: axe-core notes ${JSON.stringify(violations)}`);
    const serious = violations.filter((v) => v.impact === 'serious' || v.impact === 'critical');
    check(serious.length === 0, `${what}: axe-core finds ${JSON.stringify(serious)}`);
    await page.close();
  }
}

runBrowserTest(pageDir, modules, work, async (browser, server) => {
  await runTimed([checkDevices, checkSizes, checkFullScreen, checkButtonKeys, checkLiveRegion,
    checkAccessibility], browser, server.origin);
});
