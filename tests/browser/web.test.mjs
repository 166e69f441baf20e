// The web version in a real browser: Debian's chromium, headless, driven by puppeteer-core. The
// site (build/web/site, scripts/web-build.sh) is served from 127.0.0.1; every check reads what a
// player would see: the game's log lines, pixels of screenshots, what is there after a reload.
//
//   node --test tests/browser/          (scripts/web-test.sh builds the site and runs this)
//
// TESSARO_CHROMIUM names the browser (else chromium on PATH); TESSARO_WEB_SITE the site folder.
import { after, before, describe, test } from "node:test";
import assert from "node:assert/strict";
import { createRequire } from "node:module";
import { execFileSync } from "node:child_process";
import fs from "node:fs";
import http from "node:http";
import path from "node:path";
import { fileURLToPath } from "node:url";

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "../..");
const site = process.env.TESSARO_WEB_SITE || path.join(root, "build/web/site");
const require = createRequire(path.join(root, "build/web/package.json"));
const puppeteer = require("puppeteer-core");
const { PNG } = createRequire(import.meta.url)("./png.cjs");

const W = 1280, H = 720;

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

// Serves `folder`; `headers(pathname)` adds response headers (the picture server's CORS).
function serve(folder, headers = () => ({})) {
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
  return new Promise((resolve) => server.listen(0, "127.0.0.1", () => resolve(server)));
}

// --- The browser -------------------------------------------------------------------------------
let browser, siteServer, pictureServer, siteUrl, pictureUrl;

before(async () => {
  assert.ok(fs.existsSync(path.join(site, "tessaro.wasm")), `no site in ${site}: run scripts/web-build.sh`);
  siteServer = await serve(site);
  siteUrl = `http://127.0.0.1:${siteServer.address().port}/`;
  // Pictures of one's own on another local address: one folder with the browser's permission to
  // read them from another site (CORS), one without.
  const pictures = fs.mkdtempSync(path.join(process.env.TMPDIR || "/tmp", "tessaro-pictures-"));
  const assets = path.join(root, "build/web/host/assets/pictures");
  for (const dir of ["shared", "private"]) {
    fs.mkdirSync(path.join(pictures, dir));
    fs.copyFileSync(path.join(assets, "garden.jpg"), path.join(pictures, dir, "garden.jpg"));
  }
  pictureServer = await serve(pictures, (p) => (p.startsWith("/shared/") ? { "Access-Control-Allow-Origin": "*" } : {}));
  pictureUrl = `http://127.0.0.1:${pictureServer.address().port}/`;

  const args = ["--use-gl=angle", "--use-angle=swiftshader", "--enable-unsafe-swiftshader",
    "--autoplay-policy=no-user-gesture-required", "--disable-background-networking", "--disable-component-update",
    "--disable-sync", "--no-first-run", "--disable-quic", `--window-size=${W},${H}`];
  if (process.getuid?.() === 0) args.push("--no-sandbox");
  browser = await puppeteer.launch({ executablePath: findChromium(), headless: true, args, protocolTimeout: 120000 });
});

after(async () => {
  await browser?.close();
  siteServer?.close();
  pictureServer?.close();
});

// A page of its own browser profile (storage included), with the game's log gathered.
async function openGame(query = "", { context, touch = false } = {}) {
  context = context || (await browser.createBrowserContext());
  const page = await context.newPage();
  await page.setViewport({ width: W, height: H, hasTouch: touch });
  const game = { page, context, lines: [], errors: [] };
  page.on("console", (m) => game.lines.push(m.text()));
  page.on("pageerror", (e) => game.errors.push(e.message));
  await page.goto(siteUrl + query);
  await waitForLine(game, /First frame/);
  return game;
}

async function waitForLine(game, pattern, timeoutMs = 30000) {
  const end = Date.now() + timeoutMs;
  for (;;) {
    const hit = game.lines.find((l) => pattern.test(l));
    if (hit) return hit;
    if (game.errors.length) assert.fail("the page failed: " + game.errors.join("; "));
    if (Date.now() > end) assert.fail(`no log line ${pattern} in ${timeoutMs} ms; the log:\n${game.lines.join("\n")}`);
    await sleep(100);
  }
}

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

async function shot(page) {
  return PNG.read(await page.screenshot({ type: "png" }));
}

// Share of the pixels in [x0,x1)×[y0,y1) within `tolerance` of `rgb` (per channel).
function share(img, x0, y0, x1, y1, rgb, tolerance = 24) {
  let hit = 0, all = 0;
  for (let y = y0; y < y1; y++)
    for (let x = x0; x < x1; x++) {
      const [r, g, b] = img.at(x, y);
      all++;
      if (Math.abs(r - rgb[0]) <= tolerance && Math.abs(g - rgb[1]) <= tolerance && Math.abs(b - rgb[2]) <= tolerance) hit++;
    }
  return hit / all;
}

// Mean absolute channel difference of two screenshots (0..255).
function difference(a, b) {
  let sum = 0;
  for (let i = 0; i < a.data.length; i += 4)
    sum += Math.abs(a.data[i] - b.data[i]) + Math.abs(a.data[i + 1] - b.data[i + 1]) + Math.abs(a.data[i + 2] - b.data[i + 2]);
  return sum / (a.data.length / 4) / 3;
}

// The empty table's colour: the most common colour of the screenshot.
function tableColour(img) {
  const counts = new Map();
  for (let i = 0; i < img.data.length; i += 4 * 7) {
    const key = (img.data[i] >> 2) * 65536 + (img.data[i + 1] >> 2) * 256 + (img.data[i + 2] >> 2);
    counts.set(key, (counts.get(key) || 0) + 1);
  }
  const key = [...counts.entries()].sort((x, y) => y[1] - x[1])[0][0];
  return [(key >> 16) * 4, ((key >> 8) & 255) * 4, (key & 255) * 4];
}

// A point well inside a loose piece: beside the frame (the middle third of the screen), the pixel
// whose 40 × 40 neighbourhood holds the least of the table.
function pieceSpot(img) {
  const table = tableColour(img);
  let best = null;
  for (let y = 150; y < H - 150; y += 10)
    for (let x = 40; x < W - 40; x += 10) {
      if (x > W / 3 && x < (2 * W) / 3) continue;
      const t = share(img, x - 20, y - 20, x + 20, y + 20, table, 12);
      if (!best || t < best.t) best = { x, y, t };
    }
  assert.ok(best && best.t < 0.05, "no loose piece beside the frame");
  return best;
}

async function touchDrag(page, from, to, steps = 12) {
  const cdp = await page.createCDPSession();
  const point = (p) => [{ x: p.x, y: p.y, id: 1 }];
  await cdp.send("Input.dispatchTouchEvent", { type: "touchStart", touchPoints: point(from) });
  for (let i = 1; i <= steps; i++) {
    const p = { x: from.x + ((to.x - from.x) * i) / steps, y: from.y + ((to.y - from.y) * i) / steps };
    await cdp.send("Input.dispatchTouchEvent", { type: "touchMove", touchPoints: point(p) });
    await sleep(30);
  }
  await sleep(100);
  await cdp.send("Input.dispatchTouchEvent", { type: "touchEnd", touchPoints: [] });
}

async function settleStorage(page) {
  await page.evaluate(() => Module.tessaroStorageSettled());
}

// --- The checks --------------------------------------------------------------------------------
describe("the web version", () => {
  test("the menu appears with the first-run dialog, which stays skipped after a reload", async () => {
    const game = await openGame();
    const skipButton = [340, 610, 490, 655];
    const skipColour = [34, 52, 76];
    // The splash and the loading screen pass by themselves; the dialog's Skip button shows.
    let menu;
    for (let i = 0; i < 60; i++) {
      await sleep(250);
      menu = await shot(game.page);
      if (share(menu, ...skipButton, skipColour) > 0.6) break;
    }
    assert.ok(share(menu, ...skipButton, skipColour) > 0.6, "no first-run dialog with its Skip button");
    // The green Play button of the menu above it.
    assert.ok(share(menu, 470, 300, 810, 345, [44, 95, 48], 40) > 0.3, "no Play button");

    await game.page.mouse.click(415, 633);
    await sleep(600);
    assert.ok(share(await shot(game.page), ...skipButton, skipColour) < 0.2, "Skip did not close the dialog");
    await settleStorage(game.page);

    game.lines.length = 0;
    await game.page.reload();
    await waitForLine(game, /First frame/);
    await sleep(4000);
    const again = await shot(game.page);
    assert.ok(share(again, 470, 300, 810, 345, [44, 95, 48], 40) > 0.3, "the menu did not come back");
    assert.ok(share(again, ...skipButton, skipColour) < 0.2, "the first-run dialog came back after a reload");
    await game.context.close();
  });

  test("a touch drag moves a piece, a pinch zooms, and the half-done game comes back after a reload", async () => {
    const game = await openGame("?scene=2&no-ads", { touch: true });
    await waitForLine(game, /No saved data found for: Puzzle_meadow_2x2 \(/);
    await sleep(1500);
    const before = await shot(game.page);
    const table = tableColour(before);
    const from = pieceSpot(before);
    const to = { x: W / 2, y: 620 };
    assert.ok(share(before, to.x - 15, to.y - 15, to.x + 15, to.y + 15, table, 12) > 0.9, "the target is not empty table");

    await touchDrag(game.page, from, to);
    await sleep(800);
    const moved = await shot(game.page);
    assert.ok(share(moved, to.x - 15, to.y - 15, to.x + 15, to.y + 15, table, 12) < 0.3, "no piece where the finger let go");
    assert.ok(difference(before, moved) > 1, "the table did not change");

    // Two fingers moving apart over the table zoom in: less of the table shows.
    const cdp = await game.page.createCDPSession();
    const fingers = (d) => [{ x: W / 2 - d, y: 130, id: 1 }, { x: W / 2 + d, y: 130, id: 2 }];
    await cdp.send("Input.dispatchTouchEvent", { type: "touchStart", touchPoints: fingers(60) });
    for (let d = 70; d <= 260; d += 10) {
      await cdp.send("Input.dispatchTouchEvent", { type: "touchMove", touchPoints: fingers(d) });
      await sleep(30);
    }
    await cdp.send("Input.dispatchTouchEvent", { type: "touchEnd", touchPoints: [] });
    await sleep(1000);
    const zoomed = await shot(game.page);
    const tableShare = (img) => share(img, 0, 0, W, H, table, 12);
    assert.ok(tableShare(zoomed) < tableShare(moved) - 0.05,
      `the pinch did not zoom in (table ${tableShare(moved).toFixed(2)} → ${tableShare(zoomed).toFixed(2)})`);

    // The page itself never scrolled or zoomed.
    const view = await game.page.evaluate(() => [scrollX, scrollY, visualViewport.scale]);
    assert.deepEqual(view, [0, 0, 1]);

    // Hidden (a phone sends the game to the background): the game saves; the reload restores it.
    await game.page.evaluate(() => Module._tessaro_page_hidden(1));
    await settleStorage(game.page);
    game.lines.length = 0;
    await game.page.reload();
    await waitForLine(game, /First frame/);
    await sleep(2500);
    assert.ok(!game.lines.some((l) => /No saved data found for: Puzzle_meadow_2x2 \(/.test(l)),
      "the game was not restored:\n" + game.lines.join("\n"));
    const back = await shot(game.page);
    assert.ok(share(back, to.x - 15, to.y - 15, to.x + 15, to.y + 15, table, 12) < 0.3,
      "the dragged piece is not where it was left");
    await game.context.close();
  });

  test("autoplay solves a puzzle", async () => {
    const game = await openGame("?scene=2&no-ads&autoplay");
    let won = false;
    for (let i = 0; i < 120 && !won; i++) {
      await sleep(250);
      // The win panel's orange title, "Puzzle solved!", low in the middle of the screen.
      won = share(await shot(game.page), 490, 445, 790, 485, [240, 150, 50], 60) > 0.05;
    }
    assert.ok(won, "no win panel after autoplay");
    await game.context.close();
  });

  test("a picture of one's own from a local address is cut; one the server does not share says why", async () => {
    const game = await openGame("?no-ads&cols=3&rows=2&image=" + encodeURIComponent(pictureUrl + "shared/garden.jpg"));
    let cut = false;
    for (let i = 0; i < 60 && !cut; i++) {
      await sleep(250);
      const img = await shot(game.page);
      cut = share(img, 0, 0, W, H, tableColour(img), 12) < 0.8 && !game.lines.some((l) => /CORS/.test(l));
      if (cut) cut = game.lines.some((l) => /garden/.test(l)) || pieceSpotOrNull(img) !== null;
    }
    assert.ok(cut, "the picture was not cut:\n" + game.lines.join("\n"));
    assert.ok(!game.lines.some((l) => /^\[(warning|error)\].*garden/.test(l)), game.lines.join("\n"));
    await game.context.close();

    const refused = await openGame("?no-ads&image=" + encodeURIComponent(pictureUrl + "private/garden.jpg"));
    await waitForLine(refused, /CORS/);
    await refused.context.close();
  });
});

function pieceSpotOrNull(img) {
  try {
    return pieceSpot(img);
  } catch {
    return null;
  }
}
