// The page in a real browser: headless Chromium loads it from a static server of the test's own
// on 127.0.0.1, and the single-file page straight from the file system. At each of three clock
// readings the canvas must hold exactly the native program's headless screenshot and the page
// the native --report text; a key or a click ends the run; no request leaves the machine. With
// ?explore=1 the page explores as the native --explore does: its first screen, and the screen
// after each key, equal the native program's with the same keys given by --keys.
// Usage: node page_test.mjs PAGE_DIR NATIVE_PROGRAM NODE_MODULES WORK_DIR
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { pathToFileURL } from 'node:url';

import { runNative } from './harness.mjs';
import {
  check, checkScreen as checkScreenIn, dataset, nativeScreen, runBrowserTest, runTimed,
  waitForKeysRead, waitForState, waitLimit,
} from './page_checks.mjs';

const [pageDir, nativeProgram, modules, work] = process.argv.slice(2);
const clocks = ['12:34:56.78', '00:00:00.00', '23:59:59.99'];
const failureLine = 'Sorry, VGA or SVGA support only...';

// The native program's screen and report for `clock`.
function nativeRun(clock) {
  return nativeScreen(nativeProgram, work, `expected-${clock}`, ['--clock', clock]);
}

// Checks the canvas against the native run's screen pixel for pixel.
async function checkScreen(page, native, what) {
  await checkScreenIn(page, native.screen, what, work);
}

// A new tab that notes every request it makes.
async function newPage(browser, requests) {
  const page = await browser.newPage();
  page.on('request', (request) => requests.push(request.url()));
  page.on('pageerror', (error) => console.log(`page error: ${error.message}`));
  return page;
}

// A full run: the screen and the report at the wait equal the native run's, then `finish` ends it.
async function checkRun(page, url, expected, finish, what) {
  await page.goto(url);
  const state = await waitForState(page, ['waiting', 'failed']);
  if (!check(state === 'waiting', `${what}: the page is ${state}, not waiting`)) return;
  await checkScreen(page, expected, what);
  check((await dataset(page)).report === expected.report,
    `${what}: the report differs from --report`);
  await finish(page);
  check(await waitForState(page, ['ended']) === 'ended', `${what}: not ended`);
}

async function pressKey(page) {
  // A modifier alone does not end it.
  await page.keyboard.press('Shift');
  await new Promise((resolve) => setTimeout(resolve, 200));
  check((await dataset(page)).state === 'waiting', 'a lone Shift ended the wait');
  await page.keyboard.press('KeyA');
}

async function clickCanvas(page) {
  await page.click('#screen');
}

async function checkServedRuns(browser, origin, expected, requests) {
  const page = await newPage(browser, requests);
  for (const clock of clocks) {
    await checkRun(page, `${origin}/?clock=${clock}`, expected[clock], pressKey,
      `served page at ${clock}`);
  }
  const text = await page.$eval('#hint', (hint) => hint.textContent);
  check(/has ended/.test(text) && /Run it again/.test(text),
    `after the end the page says "${text}", not that it has ended with an offer to run again`);

  // Running again repeats the same run; this time a click ends it.
  await Promise.all([page.waitForNavigation(waitLimit), page.click('#hint button')]);
  const clock = clocks[2];
  check(await waitForState(page, ['waiting']) === 'waiting', 'run again: not waiting');
  await checkScreen(page, expected[clock], 'run again');
  await clickCanvas(page);
  check(await waitForState(page, ['ended']) === 'ended', 'a click did not end the wait');

  // Without the wait the run ends by itself, with the same screen and report.
  await page.goto(`${origin}/?clock=${clocks[0]}&nowait=1`);
  check(await waitForState(page, ['ended', 'failed']) === 'ended', '?nowait=1: not ended');
  await checkScreen(page, expected[clocks[0]], '?nowait=1');
  check((await dataset(page)).report === expected[clocks[0]].report, '?nowait=1: report differs');
  await page.close();
}

// Where the drawing takes longer than a frame, it appears step by step: the browser paints a
// partial screen before the complete one. Each animation frame paints the screen that the program
// handed to the canvas last. The CPU is slowed down 6 times through the DevTools protocol, so
// that the drawing spans several frames however fast the machine is.
async function checkProgressive(browser, origin, expected, requests) {
  const page = await newPage(browser, requests);
  const client = await page.createCDPSession();
  await client.send('Emulation.setCPUThrottlingRate', { rate: 6 });
  await page.evaluateOnNewDocument(() => {
    window.screensForTest = { lit: [], painted: [] };
    const putImageData = CanvasRenderingContext2D.prototype.putImageData;
    CanvasRenderingContext2D.prototype.putImageData = function (image, ...rest) {
      putImageData.call(this, image, ...rest);
      const screens = window.screensForTest;
      let lit = 0;
      for (let at = 0; at < image.data.length; at += 4) {
        if (image.data[at] || image.data[at + 1] || image.data[at + 2]) ++lit;
      }
      screens.lit.push(lit);
      requestAnimationFrame(() => screens.painted.push(screens.lit.length));
    };
  });
  await page.goto(`${origin}/?clock=${clocks[0]}`);
  await waitForState(page, ['waiting']);
  const { lit, painted } = await page.evaluate(() => window.screensForTest);
  const partial = painted.filter((count) => count < lit.length && lit[count - 1] > 0 &&
    lit[count - 1] < lit[lit.length - 1]);
  check(partial.length > 0, `no partial screen was painted: lit ${lit}, painted ${painted}`);
  await page.close();
}

// The native explore mode's last screen and report at the first clock reading after `keys`.
function nativeExplore(keys, extra = []) {
  return nativeScreen(nativeProgram, work, `explore-${keys}`,
    ['--explore', '--keys', keys, '--clock', clocks[0], ...extra]);
}

// The page's explore mode shows the screen and the report that `expected` holds.
async function checkExploreScreen(page, expected, what) {
  await checkScreen(page, expected, what);
  check((await dataset(page)).report === expected.report,
    `${what}: the report differs from --explore --report`);
}

// The first explore screen, then one key (T), then keys typed faster than the page redraws, each
// against the native program's screen with those keys; Esc ends it. The keys given in the
// address, the language and ?nowait=1 work as --keys, --lang and --no-wait do.
async function checkExplore(browser, origin, expected, requests) {
  const page = await newPage(browser, requests);
  await page.goto(`${origin}/?explore=1&clock=${clocks[0]}`);
  const state = await waitForState(page, ['exploring', 'failed']);
  if (!check(state === 'exploring', `explore: the page is ${state}, not exploring`)) return;
  await checkExploreScreen(page, nativeExplore(''), 'explore, first screen');

  await page.keyboard.press('Shift');
  await page.keyboard.press('KeyT');
  await waitForKeysRead(page, 1);
  await checkExploreScreen(page, nativeExplore('T'), 'explore, after T');

  const typed = ['KeyI', 'Digit2', 'KeyL', 'ArrowLeft', 'ArrowUp'];
  for (const key of typed) await page.keyboard.press(key);
  await waitForKeysRead(page, 1 + typed.length);
  const native = nativeExplore('T I 2 L <Left> <Up>');
  await checkExploreScreen(page, native, 'explore, after keys typed at once');
  await page.keyboard.press('Escape');
  check(await waitForState(page, ['ended']) === 'ended', 'explore: Esc did not end it');
  check((await dataset(page)).report === native.report, 'explore: the report changed at the end');

  const keys = encodeURIComponent('T I');
  await page.goto(`${origin}/?explore=1&clock=${clocks[0]}&keys=${keys}&lang=en`);
  check(await waitForState(page, ['exploring', 'failed']) === 'exploring',
    '?keys=: not exploring');
  await checkExploreScreen(page, nativeExplore('T I', ['--lang', 'en']), '?keys=T I&lang=en');
  await page.keyboard.press('KeyQ');
  check(await waitForState(page, ['ended']) === 'ended', 'explore: Q did not end it');

  // Without the wait it ends after the address's keys, as --no-wait does.
  await page.goto(`${origin}/?explore=1&clock=${clocks[0]}&keys=T&nowait=1`);
  check(await waitForState(page, ['ended', 'exploring', 'failed']) === 'ended',
    'explore with ?nowait=1: not ended');
  await checkExploreScreen(page, nativeExplore('T'), 'explore with ?nowait=1');
  await page.close();
}

// Without ?clock the reading is the browser's local time of day.
async function checkLocalClock(browser, origin, expected, requests) {
  const page = await newPage(browser, requests);
  await page.emulateTimezone('Asia/Kolkata');  // UTC+05:30
  await page.evaluateOnNewDocument(() => {
    const now = Date.UTC(2026, 5, 15, 9, 8, 7, 654);
    Date.now = () => now;
  });
  await checkRun(page, `${origin}/`, nativeRun('14:38:07.65'), pressKey,
    'local time of day');
  await page.close();
}

// The page says `text` in one sentence instead of showing the screen.
async function checkRefused(page, text, what) {
  const state = await waitForState(page, ['failed', 'waiting', 'exploring', 'ended']);
  if (!check(state === 'failed', `${what}: the page is ${state}, not failed`)) return;
  const shown = await page.evaluate(() => ({
    text: document.getElementById('failure').textContent,
    canvasHidden: document.getElementById('screen').hidden,
  }));
  check(shown.text === text && shown.canvasHidden, `${what}: the page says "${shown.text}"`);
}

// Where the browser cannot run the page, it says so.
async function checkFailures(browser, origin, expected, requests) {
  const cases = [
    { what: 'no WebAssembly', prepare: () => { delete window.WebAssembly; },
      text: `${failureLine} This page needs a browser with WebAssembly.` },
    { what: 'no 2D canvas',
      prepare: () => { HTMLCanvasElement.prototype.getContext = () => null; },
      text: `${failureLine} This page needs a browser that can draw on a 2D canvas.` },
  ];
  for (const { what, prepare, text } of cases) {
    const page = await newPage(browser, requests);
    await page.evaluateOnNewDocument(prepare);
    await page.goto(`${origin}/`);
    await checkRefused(page, text, what);
    await page.close();
  }
}

// Counts the explore screens that the program tells the page of, by the state it gives the
// theory button with each.
function countExploreScreens() {
  window.exploreScreensForTest = 0;
  new MutationObserver((records) => {
    for (const record of records) {
      if (record.target.dataset && record.target.dataset.code === 'KeyT') {
        window.exploreScreensForTest += 1;
      }
    }
  }).observe(document, { subtree: true, attributes: true, attributeFilter: ['aria-pressed'] });
}

// The most keys the address may give are applied, and the page answers while it applies them:
// it runs its own tasks before the last key's screen is drawn, however fast the machine.
async function checkManyKeys(browser, origin, requests, count) {
  const keys = Array(count).fill('T').join(' ');
  const page = await newPage(browser, requests);
  await page.evaluateOnNewDocument(countExploreScreens);
  await page.goto(`${origin}/?explore=1&clock=${clocks[0]}&keys=${encodeURIComponent(keys)}`);
  const answered = await page.waitForFunction(
    () => window.exploreScreensForTest >= 10 && window.exploreScreensForTest, waitLimit);
  const screens = await answered.jsonValue();
  check(screens <= count, `the page first answered after all ${count} keys of the address`);
  const state = await waitForState(page, ['exploring', 'failed']);
  if (check(state === 'exploring', `${count} keys: the page is ${state}, not exploring`)) {
    await checkExploreScreen(page, nativeScreen(nativeProgram, work, `explore-${count}-keys`,
      ['--explore', '--keys', keys, '--clock', clocks[0]]), `${count} keys`);
  }
  await page.close();
}

// Each parameter of the address is checked as its option on the command line is: the values it
// takes run, and anything else (a bad value, a parameter given twice or unknown, too many keys,
// keys outside the explore mode) gets one sentence instead of the screen, which repeats the value
// with its control and writing-direction characters escaped as the program's messages do.
async function checkParameters(browser, origin, expected, requests) {
  const keys = (count) => encodeURIComponent(Array(count).fill('T').join(' '));
  const clockForm = 'Give it as ?clock=HH:MM:SS.cc, for example ?clock=12:34:56.78.';
  const langForm = 'Give it as ?lang=ru or ?lang=en.';
  const known = 'The page takes clock, nowait, explore, keys and lang.';
  const keyNames =
    'use a letter or a digit, or <Space>, <Left>, <Right>, <Up>, <Down>, <F1>, <Esc>.';
  const refused = [
    { what: 'a bad clock', query: '?clock=24:00:00.00',
      text: `The clock reading in the address is not valid: '24:00:00.00'. ${clockForm}` },
    { what: 'the clock twice', query: '?clock=12:34:56.78&clock=00:00:00.00',
      text: 'The address gives ?clock= more than once. Give each parameter once.' },
    { what: 'the explore mode twice', query: '?explore=1&explore=1',
      text: 'The address gives ?explore= more than once. Give each parameter once.' },
    { what: 'a bad explore', query: '?explore=yes',
      text: "The value of ?explore= in the address is not valid: 'yes'. " +
        'Give it as ?explore=1, or leave it out.' },
    { what: 'a bad nowait', query: '?clock=12:34:56.78&nowait=true',
      text: "The value of ?nowait= in the address is not valid: 'true'. " +
        'Give it as ?nowait=1, or leave it out.' },
    { what: 'nowait without a value', query: '?nowait',
      text: "The value of ?nowait= in the address is not valid: ''. " +
        'Give it as ?nowait=1, or leave it out.' },
    { what: 'an unknown parameter', query: '?clock=12:34:56.78&speed=2',
      text: `The address has a parameter that the page does not know: 'speed'. ${known}` },
    { what: 'a bad language', query: '?explore=1&lang=de',
      text: `The language in the address is not valid: 'de'. ${langForm}` },
    { what: 'a bad key', query: '?explore=1&keys=T%20%3CHome%3E',
      text: `The keys in the address are not valid: '<Home>' is not a key: ${keyNames}` },
    { what: 'keys without the explore mode', query: '?keys=T',
      text: 'The address gives ?keys= without ?explore=1. ' +
        'Keys are for the explore mode: add explore=1.' },
    { what: 'too many keys', query: `?explore=1&keys=${keys(501)}`,
      text: 'The address gives 501 keys; the page applies at most 500. ' +
        'Give fewer in ?keys=, and type the rest.' },
    { what: 'writing-direction controls in a value', query: '?lang=%E2%80%AEne%E2%81%A6',
      text: "The language in the address is not valid: '\\xe2\\x80\\xaene\\xe2\\x81\\xa6'. " +
        langForm },
    { what: 'writing-direction controls in a name', query: '?%E2%81%A7x=1',
      text: "The address has a parameter that the page does not know: '\\xe2\\x81\\xa7x'. " +
        known },
    { what: 'writing-direction controls in a key', query: '?explore=1&keys=%E2%80%AB',
      text: `The keys in the address are not valid: '\\xe2\\x80\\xab' is not a key: ${keyNames}` },
    { what: 'control characters', query: '?clock=%1B%5B2J%0A',
      text: `The clock reading in the address is not valid: '\\x1b[2J\\n'. ${clockForm}` },
  ];
  for (const { what, query, text } of refused) {
    const page = await newPage(browser, requests);
    await page.goto(`${origin}/${query}`);
    await checkRefused(page, text, what);
    await page.close();
  }

  // The language without the explore mode, as --lang en gives it to the demonstration.
  const page = await newPage(browser, requests);
  await page.goto(`${origin}/?lang=en&clock=${clocks[0]}&nowait=1`);
  const state = await waitForState(page, ['ended', 'failed']);
  if (check(state === 'ended', `?lang=en: the page is ${state}, not ended`)) {
    const english = nativeScreen(nativeProgram, work, 'english', ['--lang', 'en', '--clock',
      clocks[0]]);
    await checkScreen(page, english, '?lang=en');
    check((await dataset(page)).report === english.report, '?lang=en: the report differs');
  }
  await page.close();
  await checkManyKeys(browser, origin, requests, 500);
}

// Notes the audio context and every sound the page queues: its start on the audio clock, its
// sample rate and its samples as the WAV file's bytes (high, low, silence).
function watchAudio() {
  const Original = window.AudioContext;
  window.AudioContext = function AudioContext(...args) {
    window.audioForTest = new Original(...args);
    return window.audioForTest;
  };
  window.soundsForTest = [];
  const createBufferSource = BaseAudioContext.prototype.createBufferSource;
  BaseAudioContext.prototype.createBufferSource = function () {
    const source = createBufferSource.call(this);
    const start = source.start.bind(source);
    source.start = (at) => {
      const samples = source.buffer.getChannelData(0);
      window.soundsForTest.push({ at, rate: source.buffer.sampleRate,
        bytes: Array.from(samples, (value) => (value > 0 ? 0xc0 : value < 0 ? 0x40 : 0x80)) });
      start(at);
    };
    return source;
  };
}

async function soundState(page) {
  return page.evaluate(() => ({
    audio: window.audioForTest.state,
    hint: document.getElementById('hint').hidden ? '' : document.getElementById('hint').textContent,
    sounds: window.soundsForTest,
  }));
}

// The samples of a WAV file's data chunk.
function wavSamples(wav) {
  for (let at = 12; at < wav.length; at += 8 + wav.readUInt32LE(at + 4)) {
    if (wav.toString('latin1', at, at + 4) === 'data') {
      return [...wav.subarray(at + 8, at + 8 + wav.readUInt32LE(at + 4))];
    }
  }
  throw new Error('the WAV file has no data chunk');
}

// A browser that blocks audio until a gesture plays no sound, and once the tone has gone unheard
// the page no longer offers sound, which nothing would give; after a gesture (the page run
// again) the tone sounds: the samples of the native program's --wav recording, queued on the
// audio clock one after another.
async function checkSound(browser, origin, expected, requests) {
  const clock = clocks[0];
  const wav = join(work, 'expected-tone.wav');
  runNative(nativeProgram, ['--screenshot', join(work, 'tone.png'), '--wav', wav, '--no-wait',
    '--clock', clock]);
  const recorded = wavSamples(readFileSync(wav));
  const page = await newPage(browser, requests);
  await page.evaluateOnNewDocument(watchAudio);
  await page.goto(`${origin}/?clock=${clock}`);
  await waitForState(page, ['waiting']);
  const blocked = await soundState(page);
  check(blocked.audio === 'running' || (blocked.hint === '' && blocked.sounds.length === 0),
  `audio is ${blocked.audio}, the hint says "${blocked.hint}", ${blocked.sounds.length} sounds`);
  await clickCanvas(page);
  await waitForState(page, ['ended']);
  await Promise.all([page.waitForNavigation(waitLimit), page.click('#hint button')]);
  await waitForState(page, ['waiting']);
  const allowed = await soundState(page);
  check(allowed.audio === 'running' && allowed.hint === '',
    `after a gesture audio is ${allowed.audio} and the hint says "${allowed.hint}"`);
  const played = allowed.sounds.flatMap((sound) => sound.bytes);
  check(allowed.sounds.length > 0 && played.length === recorded.length &&
    played.every((byte, index) => byte === recorded[index]),
  `the page played ${played.length} samples, not the ${recorded.length} of the recording`);
  allowed.sounds.forEach((sound, index) => {
    const next = allowed.sounds[index + 1];
    check(sound.rate === 44100, `a sound at ${sound.rate} samples per second`);
    check(!next || Math.abs(next.at - (sound.at + sound.bytes.length / sound.rate)) < 1e-9,
      'the sounds are not queued one after another');
  });
  await page.close();
}

// Without Web Audio, or with audio that fails, the demonstration runs as ever, silently.
async function checkWithoutSound(browser, origin, expected, requests) {
  const cases = [
    { what: 'no Web Audio', prepare: () => {
      delete window.AudioContext;
      delete window.webkitAudioContext;
    } },
    { what: 'failing audio', prepare: () => {
      window.AudioContext = function AudioContext() {
        return { state: 'running', createBuffer: () => { throw new Error('no device'); } };
      };
    } },
  ];
  for (const { what, prepare } of cases) {
    const page = await newPage(browser, requests);
    await page.evaluateOnNewDocument(prepare);
    await checkRun(page, `${origin}/?clock=${clocks[1]}`, expected[clocks[1]], pressKey,
      what);
    await page.close();
  }
}

async function checkSingleFile(browser, expected) {
  const requests = [];
  const page = await newPage(browser, requests);
  const file = pathToFileURL(join(pageDir, 'measdemo.html')).href;
  const clock = clocks[1];
  await checkRun(page, `${file}?clock=${clock}`, expected[clock], pressKey,
    `single file at ${clock}`);
  await page.close();
  const elsewhere = requests.filter((url) => !url.startsWith(file) && !url.startsWith('data:'));
  check(elsewhere.length === 0, `the single file requested ${elsewhere.join(', ')}`);
}

runBrowserTest(pageDir, modules, work, async (browser, server) => {
  const expected = Object.fromEntries(clocks.map((clock) => [clock, nativeRun(clock)]));
  const requests = [];
  await runTimed([checkServedRuns, checkProgressive, checkLocalClock, checkFailures,
    checkParameters, checkSound, checkWithoutSound, checkExplore],
  browser, server.origin, expected, requests);
  await checkSingleFile(browser, expected);
  const elsewhere = requests.filter((url) => !url.startsWith(`${server.origin}/`));
  check(elsewhere.length === 0, `requests left 127.0.0.1: ${elsewhere.join(', ')}`);
  const missing = server.requests.filter((request) => request.status !== 200);
  check(missing.length === 0, `not found: ${missing.map((request) => request.path).join(', ')}`);
});
