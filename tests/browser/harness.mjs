// What the browser checks and the browser measurements share: a static server on 127.0.0.1,
// Debian's chromium started headless through puppeteer-core, the game's page with its log
// gathered, and reading screenshots.
//
// TESSARO_CHROMIUM names the browser (else chromium on PATH); TESSARO_WEB_SITE the site folder
// (else build/web/site, which scripts/web-build.sh makes).
import { createRequire } from "node:module";
import { execFileSync } from "node:child_process";
import fs from "node:fs";
import http from "node:http";
import path from "node:path";
import { fileURLToPath } from "node:url";

export const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "../..");
export const site = process.env.TESSARO_WEB_SITE || path.join(root, "build/web/site");
const require = createRequire(path.join(root, "build/web/package.json"));
const puppeteer = require("puppeteer-core");
export const { PNG } = createRequire(import.meta.url)("./png.cjs");

export const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

function findChromium() {
  if (process.env.TESSARO_CHROMIUM) return process.env.TESSARO_CHROMIUM;
  for (const name of ["chromium", "chromium-browser"]) {
    try {
      return execFileSync("sh", ["-c", `command -v ${name}`]).toString().trim();
    } catch { /* next */ }
  }
  throw new Error("no chromium on PATH (scripts/web-setup.sh installs it; TESSARO_CHROMIUM names another)");
}

// --- Servers on 127.0.0.1 --------------------------------------------------------------------
const types = { ".html": "text/html", ".js": "text/javascript", ".wasm": "application/wasm", ".png": "image/png",
  ".jpg": "image/jpeg", ".webmanifest": "application/manifest+json", ".data": "application/octet-stream" };

// Serves `folder` on a free port of 127.0.0.1; `headers(pathname)` adds response headers (the
// picture server's CORS). `stop()` ends it, open connections included (the network gone).
export async function serve(folder, headers = () => ({})) {
  const server = http.createServer((req, res) => {
    let p = decodeURIComponent(new URL(req.url, "http://127.0.0.1").pathname);
    if (p.endsWith("/")) p += "index.html";
    const file = path.join(folder, path.normalize(p).replace(/^(\.\.[/\\])+/, ""));
    if (!file.startsWith(folder)) { res.writeHead(403); res.end(); return; }
    fs.readFile(file, (err, body) => {
      if (err) { res.writeHead(404); res.end(); return; }
      res.writeHead(200, { "Content-Type": types[path.extname(file)] || "application/octet-stream",
        "Cache-Control": "no-cache", ...headers(p) });
      res.end(body);
    });
  });
  await new Promise((resolve) => server.listen(0, "127.0.0.1", resolve));
  return {
    url: `http://127.0.0.1:${server.address().port}/`,
    stop: () => new Promise((resolve) => { server.close(resolve); server.closeAllConnections(); }),
  };
}

// --- The browser -------------------------------------------------------------------------------
export async function launch({ width = 1280, height = 720 } = {}) {
  const args = ["--use-gl=angle", "--use-angle=swiftshader", "--enable-unsafe-swiftshader",
    "--autoplay-policy=no-user-gesture-required", "--disable-background-networking", "--disable-component-update",
    "--disable-sync", "--no-first-run", "--disable-quic", `--window-size=${width},${height}`];
  if (process.getuid?.() === 0) args.push("--no-sandbox");
  return puppeteer.launch({ executablePath: findChromium(), headless: true, args, protocolTimeout: 180000 });
}

// Opens `url` in a page of its own browser profile (storage included, unless `context` is given)
// with the game's log gathered, and waits for the first frame.
export async function openGame(browser, url, { context, touch = false, width = 1280, height = 720 } = {}) {
  context = context || (await browser.createBrowserContext());
  const page = await context.newPage();
  await page.setViewport({ width, height, hasTouch: touch });
  const game = { page, context, lines: [], errors: [] };
  page.on("console", (m) => game.lines.push(m.text()));
  page.on("pageerror", (e) => game.errors.push(e.message));
  await page.goto(url);
  await waitForLine(game, /First frame/, 60000);
  return game;
}

export async function waitForLine(game, pattern, timeoutMs = 30000) {
  const end = Date.now() + timeoutMs;
  for (;;) {
    const hit = game.lines.find((l) => pattern.test(l));
    if (hit) return hit;
    if (game.errors.length) throw new Error("the page failed: " + game.errors.join("; "));
    if (Date.now() > end) throw new Error(`no log line ${pattern} in ${timeoutMs} ms; the log:\n${game.lines.join("\n")}`);
    await sleep(100);
  }
}

// The page as it shows now; `png` keeps the file.
export async function shot(page) {
  const png = Buffer.from(await page.screenshot({ type: "png" }));
  const img = PNG.read(png);
  img.png = png;
  return img;
}

// Frames the game has run so far, and those of them it drew (an unchanged frame is not drawn).
export function framesRun(page) {
  return page.evaluate(() => Module._tessaro_frames_run());
}

export function framesPresented(page) {
  return page.evaluate(() => Module._tessaro_frames_presented());
}

// --- Reading screenshots -----------------------------------------------------------------------
const near = (img, i, rgb, tolerance) => Math.abs(img.data[i] - rgb[0]) <= tolerance &&
  Math.abs(img.data[i + 1] - rgb[1]) <= tolerance && Math.abs(img.data[i + 2] - rgb[2]) <= tolerance;

// Share of the pixels in [x0,x1)×[y0,y1) within `tolerance` of `rgb` (per channel).
export function share(img, x0, y0, x1, y1, rgb, tolerance = 24) {
  let hit = 0, all = 0;
  for (let y = Math.max(0, y0); y < Math.min(img.height, y1); y++)
    for (let x = Math.max(0, x0); x < Math.min(img.width, x1); x++) {
      all++;
      if (near(img, (y * img.width + x) * 4, rgb, tolerance)) hit++;
    }
  return all ? hit / all : 0;
}

// The largest run of rows in [y0,y1) whose pixels in [x0,x1) are mostly (`minShare`) of `rgb`:
// a button or bar of that colour across the column. { top, bottom } or null.
export function band(img, x0, x1, y0, y1, rgb, tolerance = 24, minShare = 0.6) {
  let best = null, start = -1;
  for (let y = y0; y <= y1; y++) {
    const full = y < y1 && share(img, x0, y, x1, y + 1, rgb, tolerance) >= minShare;
    if (full && start < 0) start = y;
    if (!full && start >= 0) {
      if (!best || y - start > best.bottom - best.top) best = { top: start, bottom: y };
      start = -1;
    }
  }
  return best;
}

// Mean absolute channel difference of two screenshots (0..255), over [x0,x1)×[y0,y1) if given.
export function difference(a, b, [x0, y0, x1, y1] = [0, 0, a.width, a.height]) {
  let sum = 0, n = 0;
  for (let y = y0; y < y1; y++)
    for (let x = x0; x < x1; x++, n++) {
      const i = (y * a.width + x) * 4;
      sum += Math.abs(a.data[i] - b.data[i]) + Math.abs(a.data[i + 1] - b.data[i + 1]) + Math.abs(a.data[i + 2] - b.data[i + 2]);
    }
  return sum / n / 3;
}

// The most common colour of the screenshot (the empty table's, in a game).
export function commonColour(img) {
  const counts = new Map();
  for (let i = 0; i < img.data.length; i += 4 * 7) {
    const key = (img.data[i] >> 2) * 65536 + (img.data[i + 1] >> 2) * 256 + (img.data[i + 2] >> 2);
    counts.set(key, (counts.get(key) || 0) + 1);
  }
  const key = [...counts.entries()].sort((x, y) => y[1] - x[1])[0][0];
  return [(key >> 16) * 4 + 2, ((key >> 8) & 255) * 4 + 2, (key & 255) * 4 + 2];
}
