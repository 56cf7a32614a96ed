// The page in real Chromium: load, start Game A, move, lose, enter initials,
// reload and find the entry on the high-score page; one session on an
// emulated touch screen; canvas pictures compared pixel for pixel with the
// native renderer's frame of the same state; timings for the benchmarks.
//   node e2e.mjs SITE_DIR SCREENSHOT_TOOL [--bench]
// Exit status 77: Chromium cannot start here (the caller decides about that).
import { spawnSync } from "node:child_process";
import { createServer } from "node:http";
import { mkdtempSync, readFileSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { extname, join } from "node:path";
import { inflateSync } from "node:zlib";
import puppeteer from "puppeteer-core";

const [siteDir, screenshotTool] = process.argv.slice(2);
const bench = process.argv.includes("--bench");
const chromium = process.env.BIGTOP_CHROMIUM || "/usr/bin/chromium";
const failures = [];
const check = (ok, what) => {
  console.log(`${ok ? "ok  " : "FAIL"} ${what}`);
  if (!ok) failures.push(what);
};
const sleep = (ms) => new Promise((done) => setTimeout(done, ms));

// ---- A static server on 127.0.0.1, as any web host would serve the folder ----
const types = { ".html": "text/html", ".js": "text/javascript", ".wasm": "application/wasm",
  ".png": "image/png", ".webmanifest": "application/manifest+json" };
const server = createServer((request, response) => {
  const path = new URL(request.url, "http://x").pathname;
  const file = join(siteDir, path === "/" ? "index.html" : path.replace(/^\/+/, ""));
  try {
    const body = readFileSync(file);
    response.writeHead(200, { "Content-Type": types[extname(file)] || "application/octet-stream" });
    response.end(body);
  } catch {
    response.writeHead(404);
    response.end();
  }
});
await new Promise((done) => server.listen(0, "127.0.0.1", done));
const address = `http://127.0.0.1:${server.address().port}/`;

const profile = mkdtempSync(join(tmpdir(), "bigtop-chromium-"));
let browser;
try {
  browser = await puppeteer.launch({
    executablePath: chromium,
    userDataDir: profile,
    headless: true,
    args: ["--headless", "--no-sandbox", "--disable-gpu", "--disable-quic", "--no-first-run",
      "--disable-background-networking", "--disable-component-update", "--disable-sync",
      "--autoplay-policy=no-user-gesture-required"],
  });
} catch (error) {
  console.log(`e2e: Chromium cannot start here: ${error.message.split("\n")[0]}`);
  server.close();
  rmSync(profile, { recursive: true, force: true });
  process.exit(77);
}

// ---- Helpers ----
function watchConsole(page, name) {
  page.on("console", (message) => {
    if (message.type() === "error") failures.push(`${name}: console error: ${message.text()}`);
  });
  page.on("pageerror", (error) => failures.push(`${name}: page error: ${error.message}`));
}
const probe = (page) => page.evaluate(() => Module.UTF8ToString(Module._bigtopProbe()));
const field = (state, name) => state.match(new RegExp(`(?:^| )${name}=(\\S*)`))[1];
async function waitFor(page, predicate, timeoutMs, what) {
  const until = Date.now() + timeoutMs;
  for (;;) {
    const state = await probe(page).catch(() => "");
    if (state && predicate(state)) return state;
    if (Date.now() > until) {
      check(false, `${what} (last state: ${state})`);
      return state;
    }
    await sleep(50);
  }
}
async function tapKey(page, key) {
  await page.keyboard.down(key);
  await sleep(60);
  await page.keyboard.up(key);
  await sleep(60);
}
// Reads the canvas and its state in one task: the game sleeps between frames,
// so the canvas holds exactly the frame drawn from that state.
const grab = (page) => page.evaluate(() => {
  const canvas = document.getElementById("screen");
  const data = canvas.getContext("2d").getImageData(0, 0, 320, 240).data;
  return { state: Module.UTF8ToString(Module._bigtopProbe()), pixels: Array.from(data) };
});

// An indexed PNG as bigtop-screenshot writes it (filter 0 on every row).
function readIndexedPng(path) {
  const bytes = readFileSync(path);
  let at = 8;
  let width = 0;
  let height = 0;
  let palette = null;
  const data = [];
  while (at < bytes.length) {
    const length = bytes.readUInt32BE(at);
    const type = bytes.toString("ascii", at + 4, at + 8);
    const body = bytes.subarray(at + 8, at + 8 + length);
    if (type === "IHDR") { width = body.readUInt32BE(0); height = body.readUInt32BE(4); }
    if (type === "PLTE") palette = body;
    if (type === "IDAT") data.push(body);
    at += 12 + length;
  }
  const raw = inflateSync(Buffer.concat(data));
  const rgb = new Uint8Array(width * height * 3);
  for (let y = 0; y < height; ++y) {
    for (let x = 0; x < width; ++x) {
      const index = raw[y * (width + 1) + 1 + x];
      rgb.set(palette.subarray(3 * index, 3 * index + 3), 3 * (y * width + x));
    }
  }
  return { width, height, rgb };
}
async function compareWithNative(page, name) {
  const { state, pixels } = await grab(page);
  const work = mkdtempSync(join(tmpdir(), "bigtop-shot-"));
  const args = [work, "--name", "native", "--style", field(state, "style") === "1" ? "colour" : "mono",
    "--lit", field(state, "lit") || "none", "--score", field(state, "score")];
  const run = spawnSync(screenshotTool, args, { encoding: "utf8" });
  if (run.status !== 0) {
    check(false, `${name}: bigtop-screenshot failed: ${run.stderr}`);
    return;
  }
  const native = readIndexedPng(join(work, "native.png"));
  rmSync(work, { recursive: true, force: true });
  let differing = 0;
  for (let p = 0; p < 320 * 240; ++p) {
    for (let c = 0; c < 3; ++c) if (pixels[4 * p + c] !== native.rgb[3 * p + c]) { ++differing; break; }
  }
  check(differing === 0, `${name}: the canvas equals the native frame of ${state.split(" table=")[0]} ` +
    `(${differing} pixels differ)`);
}
// A score.dat whose Game A half any score beats, so a short game qualifies.
function lowTable() {
  const bytes = new Uint8Array(80);
  const view = new DataView(bytes.buffer);
  for (let i = 0; i < 10; ++i) {
    bytes.set([0x5a, 0x5a, 0x5a, 0], 8 * i); // ZZZ
    view.setInt32(8 * i + 4, i < 5 ? -1 : 100 - i, true);
  }
  return Array.from(bytes);
}

// ---- Session 1: keyboard ----
const page = await browser.newPage();
watchConsole(page, "keyboard session");
await page.setViewport({ width: 1280, height: 800 });
const loadStart = Date.now();
await page.goto(address, { waitUntil: "load" });
await page.waitForFunction(() => document.getElementById("cover-text").textContent.startsWith("Click"));
check(true, "the cover asks for a click or a key");
await page.evaluate((table) => {
  Module.FS.writeFile("/data/score.dat", new Uint8Array(table));
  return new Promise((done) => Module.FS.syncfs(false, done));
}, lowTable());
const scale = await page.evaluate(() => document.getElementById("screen").style.width);
check(scale === "960px", `the canvas is enlarged by a whole factor (${scale} wide at 1280x800)`);
await page.keyboard.press("Enter");
await page.waitForFunction(() => Module.bigtopPage.firstFrameAt > 0, { timeout: 10000 });
const firstPicture = await page.evaluate(() => Module.bigtopPage.firstFrameAt - Module.bigtopPage.startedAt);
const loadToReady = await page.evaluate(() => Module.bigtopPage.readyAt);
console.log(`e2e: first picture ${firstPicture.toFixed(0)} ms after the start key; the page was ready for it ` +
  `${loadToReady.toFixed(0)} ms after navigation (${Date.now() - loadStart} ms wall with the test's own steps)`);

await waitFor(page, (s) => field(s, "mode") !== "-1", 5000, "attract mode runs");
let cpu = null;
if (bench) {
  // Main-thread busy share over ten seconds of attract mode.
  const client = await page.createCDPSession();
  await client.send("Performance.enable");
  const metric = async () => {
    const { metrics } = await client.send("Performance.getMetrics");
    return Object.fromEntries(metrics.map((m) => [m.name, m.value]));
  };
  const before = await metric();
  await sleep(10000);
  const after = await metric();
  cpu = (after.TaskDuration - before.TaskDuration) / (after.Timestamp - before.Timestamp);
  console.log(`e2e: main thread busy ${(100 * cpu).toFixed(1)} % in attract mode`);
}

let lateness = null;
if (bench) {
  // The fastest pace (a step due every 4 ms) in the demo game for five seconds.
  await page.evaluate(() => { Module._bigtopFastestPace(); Module.bigtopPage.stepLateness = []; });
  await sleep(5000);
  lateness = await page.evaluate(() => {
    const list = Module.bigtopPage.stepLateness;
    Module.bigtopPage.stepLateness = null;
    return list.slice().sort((a, b) => a - b);
  });
  const at = (q) => lateness[Math.min(lateness.length - 1, Math.floor(q * lateness.length))];
  console.log(`e2e: at the fastest pace ${lateness.length} steps came late by median ${at(0.5)} ms, ` +
    `99 % ${at(0.99)} ms, max ${lateness[lateness.length - 1]} ms (one rest is about 4 ms); ` +
    `the five latest: ${lateness.slice(-5).join(", ")} ms`);
}

await tapKey(page, "a");
let state = await waitFor(page, (s) => field(s, "mode") === "12", 3000, "A starts Game A");
check(field(state, "mode") === "12", "Game A is being played");
const laneBefore = field(state, "lane");
await tapKey(page, "ArrowRight");
state = await probe(page);
check(field(state, "lane") !== laneBefore || laneBefore === "2", `Right moves the catcher (lane ${laneBefore} -> ${field(state, "lane")})`);
if (bench) {
  // Key to canvas: from a key event's own time stamp (taken before any
  // handler runs; the game's handler and the frame it wakes run before a
  // listener added now would) to the first picture put on the canvas after
  // it, for presses that moved the catcher.
  await page.evaluate(() => {
    const shown = Module.bigtopPage.showFrame;
    window.bigtopShownTimes = [];
    window.bigtopKeyTime = 0;
    window.addEventListener("keydown", (event) => { window.bigtopKeyTime = event.timeStamp; }, true);
    Module.bigtopPage.showFrame = (pixels, palette) => {
      shown(pixels, palette);
      window.bigtopShownTimes.push(performance.now());
    };
  });
  const delays = [];
  let towards = "ArrowLeft";
  for (let i = 0; i < 20; ++i) {
    const before = field(await probe(page), "lane");
    await tapKey(page, towards);
    const after = field(await probe(page), "lane");
    const delay = await page.evaluate(() => {
      const first = window.bigtopShownTimes.find((t) => t >= window.bigtopKeyTime);
      return first === undefined ? -1 : first - window.bigtopKeyTime;
    });
    if (after !== before && delay >= 0) delays.push(delay);
    towards = towards === "ArrowLeft" ? "ArrowRight" : "ArrowLeft"; // back, or away from an edge
    await sleep(37 + 11 * (i % 5)); // not in step with the game's own beat
  }
  delays.sort((a, b) => a - b);
  if (delays.length > 0) {
    console.log(`e2e: key to canvas over ${delays.length} moves: median ${delays[delays.length >> 1].toFixed(2)} ms, ` +
      `max ${delays[delays.length - 1].toFixed(2)} ms`);
  }
}
await sleep(300);
await compareWithNative(page, "mono game");
await tapKey(page, "s");
await sleep(300);
await compareWithNative(page, "colour game");
await tapKey(page, "ArrowLeft");

// Three misses end the game; the score (beating -1) opens the initials entry.
state = await waitFor(page, (s) => field(s, "misses") === "3", 120000, "the game ends after three misses");
const score = Number(field(state, "score"));
await waitFor(page, (s) => !field(s, "table").split(",").slice(0, 5).every((e) => e.startsWith("ZZZ")), 10000,
  "the initials entry opens");
await tapKey(page, "ArrowUp"); // the first letter moves on from A
await sleep(300);
state = await probe(page);
const entry = field(state, "table").split(",").slice(0, 5).find((e) => !e.startsWith("ZZZ"));
check(entry !== undefined && entry.endsWith(`/${score}`) && !entry.startsWith("A"),
  `the entry ${entry} holds the score ${score} and the changed letter`);

// Frame-to-frame gaps in play: a step is taken at the first frame at or after its time.
const gaps = await page.evaluate(() => Module.bigtopPage.gaps.slice().sort((a, b) => a - b));
if (gaps.length > 0) {
  const at = (q) => gaps[Math.min(gaps.length - 1, Math.floor(q * gaps.length))].toFixed(2);
  console.log(`e2e: frame gaps over ${gaps.length} frames: median ${at(0.5)} ms, 99 % ${at(0.99)} ms, ` +
    `99.9 % ${at(0.999)} ms, max ${gaps[gaps.length - 1].toFixed(2)} ms`);
}

// ---- Leaving mid-entry saves it; a reload finds it ----
await page.goto("about:blank");
await page.goto(address, { waitUntil: "load" });
await page.waitForFunction(() => document.getElementById("cover-text").textContent.startsWith("Click"));
await page.click("#cover");
state = await waitFor(page, (s) => field(s, "page") === "3/1" && field(s, "mode") !== "12", 30000,
  "attract mode reaches the high-score page after a reload");
check(field(state, "table").split(",").includes(entry), `left mid-entry and loaded again, the high-score page holds ${entry}`);

// ---- Start in attract mode: the thanks card, then a key plays again ----
await tapKey(page, "Escape");
await page.waitForFunction(() => !document.getElementById("thanks").hidden, { timeout: 10000 });
check(true, "Start in attract mode shows the thanks card");
await page.keyboard.press("Enter");
await page.waitForNavigation({ waitUntil: "load" });
await waitFor(page, (s) => field(s, "mode") !== "-1", 10000, "a key on the thanks card starts the game again");

await page.close();

// ---- Session 2: an emulated phone ----
const phone = await browser.newPage();
watchConsole(phone, "touch session");
await phone.emulate({ viewport: { width: 412, height: 860, deviceScaleFactor: 2, isMobile: true, hasTouch: true },
  userAgent: "Mozilla/5.0 (Linux; Android 14) Mobile" });
await phone.goto(address, { waitUntil: "load" });
await phone.waitForFunction(() => document.getElementById("cover-text").textContent.startsWith("Click"));
check(await phone.evaluate(() => getComputedStyle(document.getElementById("touch")).display === "grid"),
  "the touch buttons show on a touch screen");
await phone.tap("#cover");
await waitFor(phone, (s) => field(s, "mode") !== "-1", 5000, "a tap starts the game");
await phone.tap('#touch button[data-button="12"]');
state = await waitFor(phone, (s) => field(s, "mode") === "12", 3000, "the A button starts Game A");
const lane = field(state, "lane");
await phone.tap('#touch button[data-button="6"]');
await sleep(100);
state = await probe(phone);
check(field(state, "lane") !== lane || lane === "2", `the Right button moves the catcher (lane ${lane} -> ${field(state, "lane")})`);
const view = await phone.evaluate(() => ({ scrollY: window.scrollY, scale: window.visualViewport.scale }));
check(view.scrollY === 0 && view.scale === 1, "tapping does not scroll or zoom the page");
await sleep(300);
await compareWithNative(phone, "touch game");
await phone.close();

await browser.close();
server.close();
rmSync(profile, { recursive: true, force: true });
if (bench) {
  console.log(`bench: first picture ${firstPicture.toFixed(0)} ms after the start (goal 1200 ms; ` +
    `the game's own start-up pause is 900 ms); the cover was ready ${loadToReady.toFixed(0)} ms after navigation`);
  if (cpu !== null) console.log(`bench: main thread ${(100 * cpu).toFixed(1)} % busy in attract mode`);
}
if (failures.length > 0) {
  console.log(`e2e: ${failures.length} failures:\n  ${failures.join("\n  ")}`);
  process.exit(1);
}
console.log("e2e: all passed");
