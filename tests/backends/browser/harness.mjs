// What the page's browser tests and its load measurement share: a static server of their own on
// 127.0.0.1, headless Chromium from the system driven by puppeteer-core, a PNG decoder for the
// native program's screenshots, and the native program itself.
import { execFileSync } from 'node:child_process';
import { createReadStream, existsSync, mkdtempSync, rmSync, statSync } from 'node:fs';
import { createServer } from 'node:http';
import { createRequire } from 'node:module';
import { tmpdir } from 'node:os';
import { extname, join, normalize, resolve, sep } from 'node:path';
import { inflateSync } from 'node:zlib';

const contentTypes = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.wasm': 'application/wasm',
};

// Serves the files of `root` on 127.0.0.1 at a free port. Keeps every request's path and the
// bytes sent for it.
export async function startServer(root) {
  const requests = [];
  const server = createServer((request, response) => {
    const path = decodeURIComponent(new URL(request.url, 'http://127.0.0.1').pathname);
    const file = normalize(join(root, path.endsWith('/') ? path + 'index.html' : path));
    const record = { path, status: 404, bytes: 0 };
    requests.push(record);
    if (!file.startsWith(normalize(root) + sep) || !existsSync(file) || !statSync(file).isFile()) {
      response.writeHead(404).end();
      return;
    }
    record.status = 200;
    record.bytes = statSync(file).size;
    response.writeHead(200, {
      'Content-Type': contentTypes[extname(file)] || 'application/octet-stream',
      'Content-Length': record.bytes,
      'Cache-Control': 'no-store',
    });
    createReadStream(file).pipe(response);
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  const origin = `http://127.0.0.1:${server.address().port}`;
  return {
    origin,
    requests,
    close: () => new Promise((resolve) => {
      server.closeAllConnections();
      server.close(resolve);
    }),
  };
}

function findOnPath(program) {
  for (const folder of (process.env.PATH || '').split(':')) {
    const candidate = join(folder, program);
    if (folder !== '' && existsSync(candidate)) return candidate;
  }
  throw new Error(`${program} is not on PATH (tools/install-deps.sh installs it)`);
}

// puppeteer-core from the node_modules folder that `npm ci` filled for these tests.
function loadPuppeteer(modules) {
  const require = createRequire(join(resolve(modules), 'loader.cjs'));
  return require('puppeteer-core');
}

// Headless Chromium from PATH with a new, empty profile in `profiles` that is removed at close;
// nothing of its own goes to the network.
export async function launchChromium(modules, profiles = tmpdir()) {
  const puppeteer = loadPuppeteer(modules);
  const profile = mkdtempSync(join(profiles, 'chromium-profile-'));
  const args = ['--headless', '--disable-gpu', '--disable-quic', '--no-first-run',
    '--disable-background-networking', '--disable-component-update', '--disable-sync',
    `--user-data-dir=${profile}`];
  // Chromium refuses to run as root inside its sandbox.
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  const browser = await puppeteer.launch({
    executablePath: findOnPath('chromium'),
    headless: true,
    args,
    userDataDir: profile,
  });
  return {
    browser,
    close: async () => {
      await browser.close();
      rmSync(profile, { recursive: true, force: true });
    },
  };
}

// Runs the native program and gives its standard output.
export function runNative(program, args) {
  return execFileSync(program, args, { encoding: 'utf8', stdio: ['ignore', 'pipe', 'pipe'] });
}

function paethPredictor(left, up, upLeft) {
  const estimate = left + up - upLeft;
  const toLeft = Math.abs(estimate - left);
  const toUp = Math.abs(estimate - up);
  const toUpLeft = Math.abs(estimate - upLeft);
  if (toLeft <= toUp && toLeft <= toUpLeft) return left;
  return toUp <= toUpLeft ? up : upLeft;
}

// Undoes the per-row filters of non-interlaced image data, `stride` bytes per row and `step`
// bytes per pixel (at least 1).
function unfilter(data, height, stride, step) {
  const rows = Buffer.alloc(height * stride);
  for (let y = 0; y < height; ++y) {
    const filter = data[y * (stride + 1)];
    const source = y * (stride + 1) + 1;
    for (let x = 0; x < stride; ++x) {
      const raw = data[source + x];
      const left = x >= step ? rows[y * stride + x - step] : 0;
      const up = y > 0 ? rows[(y - 1) * stride + x] : 0;
      const upLeft = x >= step && y > 0 ? rows[(y - 1) * stride + x - step] : 0;
      const predicted = [0, left, up, (left + up) >> 1, paethPredictor(left, up, upLeft)][filter];
      if (predicted === undefined) throw new Error(`PNG row filter ${filter} is not valid`);
      rows[y * stride + x] = (raw + predicted) & 0xff;
    }
  }
  return rows;
}

// Decodes a non-interlaced PNG, indexed (1, 2, 4 or 8 bits) or 8-bit RGB or RGBA, to RGBA bytes.
export function decodePng(png) {
  const chunks = {};
  const data = [];
  for (let at = 8; at < png.length;) {
    const size = png.readUInt32BE(at);
    const type = png.toString('latin1', at + 4, at + 8);
    const body = png.subarray(at + 8, at + 8 + size);
    if (type === 'IDAT') data.push(body);
    else chunks[type] = body;
    at += 12 + size;
  }
  const width = chunks.IHDR.readUInt32BE(0);
  const height = chunks.IHDR.readUInt32BE(4);
  const [depth, colourType, , , interlace] = chunks.IHDR.subarray(8);
  const channels = { 2: 3, 3: 1, 6: 4 }[colourType];
  if (channels === undefined || interlace !== 0 || (colourType !== 3 && depth !== 8)) {
    throw new Error(`unsupported PNG: colour type ${colourType}, depth ${depth}`);
  }
  const stride = Math.ceil((width * channels * depth) / 8);
  const rows = unfilter(inflateSync(Buffer.concat(data)), height, stride,
    Math.max(1, (channels * depth) / 8));
  const rgba = Buffer.alloc(width * height * 4);
  for (let y = 0; y < height; ++y) {
    for (let x = 0; x < width; ++x) {
      const out = (y * width + x) * 4;
      if (colourType === 3) {
        const bit = x * depth;
        const byte = rows[y * stride + (bit >> 3)];
        const index = (byte >> (8 - depth - (bit & 7))) & ((1 << depth) - 1);
        chunks.PLTE.copy(rgba, out, index * 3, index * 3 + 3);
        rgba[out + 3] = 0xff;
      } else {
        const at = y * stride + x * channels;
        rows.copy(rgba, out, at, at + 3);
        rgba[out + 3] = channels === 4 ? rows[at + 3] : 0xff;
      }
    }
  }
  return { width, height, rgba };
}
