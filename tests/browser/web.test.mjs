// The web version in a real browser: Debian's chromium, headless, driven by puppeteer-core. The
// site (build/web/site, scripts/web-build.sh) is served from 127.0.0.1; every check reads what a
// player would see: the game's log lines, pixels of screenshots, what is there after a reload.
//
//   node --test tests/browser/web.test.mjs      (scripts/web-test.sh builds the site first)
//
// A failed check leaves the screenshot it judged in build/web/test-shots/.
import { after, before, describe, test } from "node:test";
import assert from "node:assert/strict";
import fs from "node:fs";
import path from "node:path";
import {
  band, commonColour, difference, framesRun, launch, openGame, root, serve, share, shot, site, sleep, waitForLine,
} from "./harness.mjs";

const W = 1280, H = 720;
const shots = path.join(root, "build/web/test-shots");

let browser, siteServer, pictureServer, pictures;

before(async () => {
  assert.ok(fs.existsSync(path.join(site, "tessaro.wasm")), `no site in ${site}: run scripts/web-build.sh`);
  fs.rmSync(shots, { recursive: true, force: true });
  siteServer = await serve(site);
  // Pictures of one's own on another local address: one folder with the browser's permission to
  // read them from another site (CORS), one without.
  pictures = fs.mkdtempSync(path.join(process.env.TMPDIR || "/tmp", "tessaro-pictures-"));
  const garden = path.join(root, "build/web/host/assets/pictures/garden.jpg");
  for (const dir of ["shared", "private"]) {
    fs.mkdirSync(path.join(pictures, dir));
    fs.copyFileSync(garden, path.join(pictures, dir, "garden.jpg"));
  }
  pictureServer = await serve(pictures, (p) => (p.startsWith("/shared/") ? { "Access-Control-Allow-Origin": "*" } : {}));
  browser = await launch({ width: W, height: H });
});

after(async () => {
  await browser?.close();
  await siteServer?.stop();
  await pictureServer?.stop();
  if (pictures) fs.rmSync(pictures, { recursive: true, force: true });
});

const open = (query, options) => openGame(browser, siteServer.url + query, options);

// Screenshots until `judge(img)` gives something true, which is returned; on time-out the last
// screenshot is kept under `name` and the check fails with `message`.
async function waitForPicture(game, name, message, judge, timeoutMs = 30000, everyFrames = 0) {
  const end = Date.now() + timeoutMs;
  let img;
  for (;;) {
    if (everyFrames) await frames(game.page, everyFrames);
    img = await shot(game.page);
    const verdict = judge(img);
    if (verdict) return verdict;
    if (game.errors.length) assert.fail("the page failed: " + game.errors.join("; "));
    if (Date.now() > end) {
      keep(img, name);
      assert.fail(`${message} (screenshot: build/web/test-shots/${name}.png)`);
    }
    if (!everyFrames) await sleep(250);
  }
}

// As waitForPicture, once the screen has also stopped changing (the pieces scattered, the view
// settled) over ten frames; only the clock may tick.
async function waitForStill(game, name, message, judge, timeoutMs = 30000) {
  let previous = null;
  return waitForPicture(game, name, message, (img) => {
    const still = previous && difference(previous, img) < 0.3;
    previous = img;
    return still && judge(img);
  }, timeoutMs, 10);
}

function keep(img, name) {
  fs.mkdirSync(shots, { recursive: true });
  fs.writeFileSync(path.join(shots, `${name}.png`), img.png);
}

function check(ok, img, name, message) {
  if (!ok) keep(img, name);
  assert.ok(ok, message);
}

// --- What the screen shows -----------------------------------------------------------------------
const PLAY_GREEN = [77, 179, 92];        // the menu's Play button (and the dialog's Next)
const PLAY_GREEN_DIMMED = [42, 98, 51];  // the same under a dialog's shade
const DIALOG_BUTTON = [34, 56, 77];      // the first-run dialog's Skip button

// The Play button: a green bar across the middle of the screen.
function playButton(img, dimmed = false) {
  const x = img.width / 2;
  const found = band(img, x - 150, x + 150, 0, img.height, dimmed ? PLAY_GREEN_DIMMED : PLAY_GREEN, 14);
  return found && found.bottom - found.top >= 30 ? found : null;
}

// The first-run dialog's Skip button, left of the middle in the lower half: its centre.
function skipButton(img) {
  const x = img.width / 2;
  const found = band(img, x - 300, x - 150, img.height / 2, img.height, DIALOG_BUTTON, 10, 0.55);
  return found && found.bottom - found.top >= 30 ? { x: x - 225, y: (found.top + found.bottom) / 2 } : null;
}

// A point well inside a loose piece beside the frame (outside the middle third of the screen,
// clear of the buttons at the edges): the pixel whose 40 × 40 neighbourhood holds the least of the
// table. Null when none is clear of it.
// `side` < 0 keeps to the left of the frame, > 0 to the right.
function pieceSpot(img, table, side = 0) {
  let best = null;
  for (let y = 210; y < img.height - 150; y += 10)
    for (let x = Math.round(img.width * 0.1); x < img.width * 0.85; x += 10) {
      if (x > img.width / 3 && x < (2 * img.width) / 3) continue;
      if ((side < 0 && x > img.width / 2) || (side > 0 && x < img.width / 2)) continue;
      const t = share(img, x - 20, y - 20, x + 20, y + 20, table, 12);
      if (!best || t < best.t) best = { x, y, t };
    }
  return best && best.t < 0.05 ? best : null;
}

// The win panel: a dark panel across the middle with the orange title "Puzzle solved!" in it.
function winPanel(img) {
  const x = img.width / 2;
  const panel = band(img, x - 240, x + 240, img.height / 3, img.height, [19, 34, 48], 8, 0.35);
  if (!panel || panel.bottom - panel.top < 80) return false;
  return share(img, x - 240, panel.top, x + 240, panel.bottom, [250, 158, 51], 30) > 0.01;
}

// A finger shows the piece it holds above itself (half a piece's height), where it stays when let
// go: some point a little above `p` is covered.
const heldAbove = (img, p, table) => [20, 35, 50, 65, 80].some((up) => tableAround(img, { x: p.x, y: p.y - up }, table, 10) < 0.2);

const tableAround = (img, p, table, r = 15) => share(img, p.x - r, p.y - r, p.x + r, p.y + r, table, 12);

// --- Touch ---------------------------------------------------------------------------------------
// Each entry of `paths` is one finger: a function from 0..1 to its point. They touch down at 0
// (one after the other, as a hand does), move together in `steps` steps and lift at 1; the game
// runs a few frames between any two of these, however slowly it runs. `held()` runs once all are
// down, `moved()` once they have moved, before they lift.
async function touch(page, paths, { steps = 12, hold = 3, held, moved } = {}) {
  const cdp = await page.createCDPSession();
  const points = (t, count = paths.length) => paths.slice(0, count).map((f, id) => ({ ...f(t), id: id + 1 }));
  for (let count = 1; count <= paths.length; count++) {
    await cdp.send("Input.dispatchTouchEvent", { type: "touchStart", touchPoints: points(0, count) });
    await frames(page, 4);
  }
  await held?.();
  for (let i = 1; i <= steps; i++) {
    await cdp.send("Input.dispatchTouchEvent", { type: "touchMove", touchPoints: points(i / steps) });
    await frames(page, 2);
  }
  await frames(page, hold);
  await moved?.();
  await cdp.send("Input.dispatchTouchEvent", { type: "touchEnd", touchPoints: [] });
  await frames(page, 2);
  await cdp.detach();
}

// Returns once the game has run `count` more frames.
async function frames(page, count) {
  const until = (await framesRun(page)) + count;
  while ((await framesRun(page)) < until) await sleep(5);
}
const line = (a, b) => (t) => ({ x: a.x + (b.x - a.x) * t, y: a.y + (b.y - a.y) * t });
const still = (p) => () => p;

const settleStorage = (page) => page.evaluate(() => Module.tessaroStorageSettled());

async function reload(game) {
  game.lines.length = 0;
  await game.page.reload();
  await waitForLine(game, /First frame/, 60000);
}

// --- The checks --------------------------------------------------------------------------------
describe("the web version", () => {
  test("the menu appears with the first-run dialog, which stays skipped after a reload; full screen; the canvas follows the window", async () => {
    const game = await open("");
    // The splash and the loading screen pass by themselves; then the menu under the dialog.
    const skip = await waitForPicture(game, "first-run", "no first-run dialog with its Skip button over the menu",
      (img) => playButton(img, true) && skipButton(img));
    await game.page.mouse.click(skip.x, skip.y);
    await waitForPicture(game, "skipped", "Skip did not close the dialog",
      (img) => playButton(img) && !skipButton(img), 10000);
    await settleStorage(game.page);

    await reload(game);
    await waitForPicture(game, "menu-again", "the menu did not come back after a reload",
      (img) => playButton(img) || playButton(img, true));
    await sleep(1500);
    const again = await shot(game.page);
    check(!skipButton(again) && playButton(again), again, "dialog-again", "the first-run dialog came back after a reload");

    // An address is no way to forget a player's progress or move their data.
    game.lines.length = 0;
    await game.page.goto(siteServer.url + "?reset-progress&data-dir=/tmp");
    await waitForLine(game, /does not pass \?reset-progress on/, 60000);
    await waitForLine(game, /does not pass \?data-dir on/);
    await waitForPicture(game, "linked", "no menu after following a link", (img) => playButton(img) || playButton(img, true));
    await sleep(1500);
    const linked = await shot(game.page);
    check(!skipButton(linked) && playButton(linked), linked, "dialog-linked", "a link brought the first-run dialog back");

    // The page's full-screen button goes full screen and back.
    await game.page.click("#fullscreen");
    await game.page.waitForFunction(() => document.fullscreenElement !== null, { timeout: 10000 });
    await game.page.click("#fullscreen");
    await game.page.waitForFunction(() => document.fullscreenElement === null, { timeout: 10000 });

    // A phone turned upright, at twice the pixels: the canvas takes the window's device pixels and
    // the menu lays itself out again, without the page starting anew.
    await game.page.setViewport({ width: 360, height: 640, deviceScaleFactor: 2 });
    await waitForPicture(game, "portrait", "no menu after turning to portrait", (img) => img.width === 720 && playButton(img));
    assert.deepEqual(await game.page.evaluate(() => [canvas.width, canvas.height]), [720, 1280]);
    assert.equal(game.lines.filter((l) => /First frame/.test(l)).length, 1, "the page started again");
    await game.context.close();
  });

  test("a touch drag moves a piece; the game, hidden and reloaded, comes back as it was left; a pinch zooms", async () => {
    // The clocks step a 60th of a second a frame, so that the game's own timing (when it saves
    // by itself) does not hang on how fast this machine runs it.
    const game = await open("?scene=2&no-ads&seed=5&fixed-step=0.0167", { touch: true });
    await waitForLine(game, /No saved data found for: Puzzle_meadow_2x2 \(/);
    const before = await waitForStill(game, "pieces", "no loose piece beside the frame",
      (img) => pieceSpot(img, commonColour(img)) && img);
    const table = commonColour(before);
    const emptyAbove = (img, p) => share(img, p.x - 50, p.y - 120, p.x + 50, p.y, table, 12) > 0.95;
    const from = pieceSpot(before, table, -1), from2 = pieceSpot(before, table, 1);
    const to = { x: W / 2, y: 640 }, to2 = { x: W / 2 - 220, y: 640 };
    check(from && from2 && emptyAbove(before, to) && emptyAbove(before, to2), before, "targets",
      "no piece on either side of the frame, or the drop points are not empty table");

    // Two pieces, one right after the other (the game saves a drop at most every few seconds by
    // itself), then the page is hidden, as a phone does when another app comes up: the game saves then.
    await touch(game.page, [line(from, to)]);
    await touch(game.page, [line(from2, to2)]);
    const moved = await shot(game.page);
    check(heldAbove(moved, to, table) && heldAbove(moved, to2, table), moved, "dragged", "no piece where a finger let go");
    await game.page.evaluate(() => {
      Object.defineProperty(document, "visibilityState", { value: "hidden", configurable: true });
      document.dispatchEvent(new Event("visibilitychange"));
    });
    await settleStorage(game.page);
    await reload(game);
    const back = await waitForPicture(game, "restored", "the dragged pieces are not where they were left",
      (img) => heldAbove(img, to, table) && heldAbove(img, to2, table) && tableAround(img, from, table, 20) > 0.5 &&
        tableAround(img, from2, table, 20) > 0.5 && img, 30000);
    assert.ok(!game.lines.some((l) => /No saved data found for: Puzzle_meadow_2x2 \(/.test(l)),
      "the game was not restored:\n" + game.lines.join("\n"));

    // Two fingers moving apart over the empty table zoom in: less of the table shows.
    const y = 135;
    check(share(back, W / 2 - 270, y - 5, W / 2 + 270, y + 5, table, 12) > 0.95, back, "pinch-row",
      "the pinch's row is not empty table");
    const tableShare = (img) => share(img, 0, 0, W, H, table, 12);
    await touch(game.page, [line({ x: W / 2 - 60, y }, { x: W / 2 - 260, y }), line({ x: W / 2 + 60, y }, { x: W / 2 + 260, y })],
      { steps: 20 });
    await waitForPicture(game, "pinched", `the pinch did not zoom in (table ${tableShare(back).toFixed(2)} before)`,
      (img) => tableShare(img) < tableShare(back) - 0.05, 10000);
    // The page itself never scrolled or zoomed.
    assert.deepEqual(await game.page.evaluate(() => [scrollX, scrollY, visualViewport.scale]), [0, 0, 1]);
    await game.context.close();
  });

  test("a two-finger twist turns the held piece", async () => {
    // Turning pieces are a puzzle's choice: a picture of one's own asks for them.
    const url = pictureServer.url + "shared/garden.jpg";
    const game = await open(`?no-ads&seed=3&cols=2&rows=2&rotation&image=${encodeURIComponent(url)}`, { touch: true });
    await waitForLine(game, /No saved data found for: Puzzle_garden_2x2 \(/);
    const before = await waitForStill(game, "twist-pieces", "no loose piece beside the frame",
      (img) => pieceSpot(img, commonColour(img)) && img);
    const table = commonColour(before);
    const at = pieceSpot(before, table);

    // One finger holds the piece (which rises above it); the other turns a quarter round it. The
    // held piece stays where it rose, so what changes around it is its turn.
    const r = 110;
    const turning = (t) => ({ x: at.x + r * Math.cos((Math.PI / 2) * t), y: at.y - r * Math.sin((Math.PI / 2) * t) });
    let rose, turned;
    await touch(game.page, [still(at), turning], {
      steps: 24, hold: 20,
      held: async () => { await frames(game.page, 10); rose = await shot(game.page); },
      moved: async () => { turned = await shot(game.page); },
    });
    check(difference(before, rose, [at.x - 80, at.y - 140, at.x + 80, at.y + 40]) > 5, rose, "twist-held",
      "the finger did not pick the piece up");
    check(difference(rose, turned, [at.x - 80, at.y - 140, at.x + 80, at.y + 40]) > 8, turned, "twist-turned",
      "the piece under the fingers did not turn");
    // Let go, it lies where it was held.
    await waitForPicture(game, "twist-dropped", "the turned piece is not where it was held",
      (img) => heldAbove(img, at, table) && difference(turned, img, [at.x - 80, at.y - 140, at.x + 80, at.y + 40]) < 8, 10000);
    await game.context.close();
  });

  test("autoplay solves a puzzle", async () => {
    const game = await open("?scene=2&no-ads&seed=2&autoplay");
    await waitForLine(game, /Puzzle_meadow_2x2/);
    await waitForPicture(game, "won", "no win panel after autoplay", winPanel, 60000);
    await game.context.close();
  });

  test("a picture of one's own from a local address is cut; one the server does not share says why", async () => {
    const game = await open(`?no-ads&seed=4&cols=3&rows=2&image=${encodeURIComponent(pictureServer.url + "shared/garden.jpg")}`);
    await waitForLine(game, /No saved data found for: Puzzle_garden_3x2 \(/);
    await waitForPicture(game, "cut", "no loose piece of the picture beside the frame",
      (img) => pieceSpot(img, commonColour(img)));
    assert.ok(!game.lines.some((l) => /^\[(warning|error)\]/.test(l) && /garden/.test(l)), game.lines.join("\n"));
    await game.context.close();

    const refused = await open(`?no-ads&image=${encodeURIComponent(pictureServer.url + "private/garden.jpg")}`);
    await waitForLine(refused, /does not allow other sites to use its pictures \(CORS\)/);
    await refused.context.close();
  });

  test("a picture picked from the device is cut, and kept for the next visit", async () => {
    const game = await open("?no-ads");
    const [chooser] = await Promise.all([game.page.waitForFileChooser(), game.page.click("#picture")]);
    game.lines.length = 0;
    await chooser.accept([path.join(pictures, "shared/garden.jpg")]);
    // The page starts again with the picture, which waits in the browser's storage.
    await waitForLine(game, /First frame/, 60000);
    await waitForLine(game, /No saved data found for: Puzzle_garden_6x4 \(/);
    await waitForPicture(game, "picked", "no loose piece of the picked picture beside the frame",
      (img) => pieceSpot(img, commonColour(img)));
    await game.context.close();
  });

  test("after the first visit the game starts and plays with the network gone", async () => {
    const own = await serve(site);
    const context = await browser.createBrowserContext();
    const game = await openGame(browser, own.url + "?scene=2&no-ads&seed=6", { context, touch: true });
    // The service worker has put the whole site in the browser's cache.
    await game.page.evaluate(async () => {
      const registration = await navigator.serviceWorker.ready;
      while (!navigator.serviceWorker.controller || registration.active.state !== "activated")
        await new Promise((r) => setTimeout(r, 100));
    });
    await own.stop();
    // The page hidden by the reload saves the game, so the table may come back from the save (which
    // logs nothing) as well as afresh: what counts is a loose piece on screen.
    await reload(game);
    const img = await waitForStill(game, "offline", "no loose piece after starting offline",
      (i) => pieceSpot(i, commonColour(i)) && i);
    const table = commonColour(img);
    const from = pieceSpot(img, table), to = { x: W / 2, y: 640 };
    await touch(game.page, [line(from, to)]);
    await waitForPicture(game, "offline-dragged", "a piece could not be dragged offline",
      (i) => heldAbove(i, to, table), 10000);
    await context.close();
  });
});
