// Measures the web version in headless chromium (WebGL on SwiftShader, as on a machine without a
// GPU): the frames a second while autoplay drags pieces at 2 × 2 and at 35 × 35, the time from the
// page load to the first frame, and what a player downloads, gzipped.
//
//   bash scripts/web-build.sh && node bench/browser/measure.mjs
//
// TESSARO_MEASURE_SECONDS sets the 35 × 35 frame-rate window (default 6); autoplay solves a 2 × 2
// puzzle in about three seconds, so its window is the two after the first half second, three times.
import fs from "node:fs";
import path from "node:path";
import zlib from "node:zlib";
import { framesPresented, launch, openGame, serve, site, sleep, waitForLine } from "../../tests/browser/harness.mjs";

const seconds = Number(process.env.TESSARO_MEASURE_SECONDS || 6);
const server = await serve(site);
const browser = await launch();

// Frames drawn a second over `window` seconds from `wait` seconds after `started` shows in the log (the
// puzzle laid out, autoplay about to drag), the mean of `runs` page loads.
async function frameRate(query, started, label, { wait, window, runs }) {
  let frames = 0, ms = 0;
  for (let i = 0; i < runs; i++) {
    const game = await openGame(browser, server.url + query);
    await waitForLine(game, started, 120000);
    await sleep(wait * 1000);
    const f0 = await framesPresented(game.page), t0 = performance.now();
    await sleep(window * 1000);
    frames += (await framesPresented(game.page)) - f0;
    ms += performance.now() - t0;
    await game.context.close();
  }
  const rate = (frames * 1000) / ms;
  console.log(`${label}: ${rate.toFixed(1)} frames a second while autoplay drags`);
  return rate;
}

const small = await frameRate("?scene=2&no-ads&seed=1&autoplay", /No saved data found for: Puzzle_meadow_2x2 \(/,
  "2 x 2", { wait: 0.5, window: 2, runs: 3 });
const large = await frameRate(
  `?no-ads&seed=1&autoplay&cols=35&rows=35&image=${encodeURIComponent("file:///assets/pictures/meadow.jpg")}`,
  /No saved data found for: Puzzle_meadow_35x35 \(/, "35 x 35", { wait: 1, window: seconds, runs: 1 });
console.log(`35 x 35 runs at ${((100 * large) / small).toFixed(0)} % of the 2 x 2 rate`);

// The first frame, in fresh profiles (nothing cached): the median of three.
const firsts = [];
for (let i = 0; i < 3; i++) {
  const game = await openGame(browser, server.url);
  firsts.push(Number(/First frame (\d+) ms/.exec(await waitForLine(game, /First frame/))[1]));
  await game.context.close();
}
firsts.sort((a, b) => a - b);
console.log(`first frame: ${firsts[1]} ms after the page began loading (median of ${firsts.join(", ")})`);

// What the first visit downloads, as a server that compresses would send it.
const files = ["index.html", "tessaro.js", "tessaro.wasm", "tessaro.data", "manifest.webmanifest", "sw.js",
  "icons/icon-192.png", "icons/icon-512.png"];
let plain = 0, gzipped = 0;
for (const f of files) {
  const body = fs.readFileSync(path.join(site, f));
  plain += body.length;
  gzipped += zlib.gzipSync(body, { level: 9 }).length;
}
console.log(`download: ${(gzipped / 1e6).toFixed(2)} MB gzipped (${(plain / 1e6).toFixed(2)} MB as files)`);

await browser.close();
await server.stop();
