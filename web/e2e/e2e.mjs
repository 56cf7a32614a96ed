// The page in real Chromium (headless, puppeteer-core, the DevTools protocol
// where a browser state is needed), one behaviour per run:
//   node e2e.mjs --test NAME --site SITE_DIR --screenshot-tool TOOL [--native-bigtop BIGTOP]
//                [--browser STATE | --chromium PATH] [--bench]
// --browser names the state file of the Chromium that browser.mjs started for
// the whole run; without it the test starts its own.
// SITE_DIR is the test page (site-test): the public page plus the hooks of
// tests/web (the game's state, the button snapshots it read, a faster clock,
// a record of every frame). Expected pictures come from the native renderer
// (bigtop-screenshot) and the game's rules, never from the page under test.
// Exit status 77: Chromium cannot start here (chromium.mjs, skipOrFail).
// Each test runs in a browser context of its own: storage, service workers
// and windows of its own, so tests can share the browser at the same time.
import { spawnSync } from "node:child_process";
import { createServer } from "node:http";
import { existsSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { extname, join, resolve } from "node:path";
import { inflateSync } from "node:zlib";
import puppeteer from "puppeteer-core";
import { chromiumFlags, skipOrFail } from "./chromium.mjs";

const option = (name, fallback) => {
  const at = process.argv.indexOf(name);
  return at >= 0 ? process.argv[at + 1] : fallback;
};
const testName = option("--test");
const siteDir = resolve(option("--site", "build/web/site-test"));
const screenshotTool = option("--screenshot-tool", "build/package/tools/screenshot/bigtop-screenshot");
const nativeBigtop = option("--native-bigtop", "build/package/bigtop");
const chromium = option("--chromium", process.env.BIGTOP_CHROMIUM || "/usr/bin/chromium");
const browserState = option("--browser");
const bench = process.argv.includes("--bench");
const failures = [];
const began = Date.now();
const check = (ok, what) => {
  console.log(`${ok ? "ok  " : "FAIL"} ${what}${process.env.BIGTOP_E2E_TIMES ? ` [${Date.now() - began} ms]` : ""}`);
  if (!ok) failures.push(what);
  return ok;
};
const sleep = (ms) => new Promise((done) => setTimeout(done, ms));

// ---- The handheld's buttons (src/platform/platform.h) ----
const B = { Up: 0, UpLeft: 1, Left: 2, DownLeft: 3, Down: 4, DownRight: 5, Right: 6, UpRight: 7, Start: 8,
  Select: 9, L: 10, R: 11, A: 12, B: 13, Y: 14, X: 15, VolUp: 16, VolDown: 17, Stick: 18 };
const bit = (b) => 2 ** b;
const nameOf = (b) => Object.keys(B).find((k) => B[k] === b);

// ---- A static server on 127.0.0.1, as any web host serves the folder; it
// can go offline, hold the wasm back, or hand out a changed service worker ----
const types = { ".html": "text/html", ".js": "text/javascript", ".wasm": "application/wasm",
  ".png": "image/png", ".webmanifest": "application/manifest+json" };
const serving = { offline: false, wasmDelayMs: 0, workerVersion: null };
const server = createServer(async (request, response) => {
  if (serving.offline) {
    request.socket.destroy();
    return;
  }
  const path = new URL(request.url, "http://x").pathname;
  const file = join(siteDir, path === "/" ? "index.html" : path.replace(/^\/+/, ""));
  try {
    let body = readFileSync(file);
    if (extname(file) === ".wasm" && serving.wasmDelayMs) await sleep(serving.wasmDelayMs);
    if (path === "/sw.js" && serving.workerVersion) {
      body = Buffer.from(body.toString().replace(/bigtop-[0-9a-f]+/, `bigtop-${serving.workerVersion}`));
    }
    response.writeHead(200, { "Content-Type": types[extname(file)] || "application/octet-stream",
      "Cache-Control": "no-cache" });
    response.end(body);
  } catch {
    response.writeHead(404);
    response.end();
  }
});
await new Promise((done) => server.listen(0, "127.0.0.1", done));
const address = `http://127.0.0.1:${server.address().port}/`;

function cannotStart(why) {
  server.close();
  skipOrFail("e2e", why);
}
let browser;
let profile = null;
if (browserState) {
  const state = existsSync(browserState) ? JSON.parse(readFileSync(browserState, "utf8")) : { unavailable: "not started" };
  if (state.unavailable) cannotStart(state.unavailable);
  browser = await puppeteer.connect({ browserWSEndpoint: state.ws }).catch((error) => cannotStart(error.message));
} else {
  profile = mkdtempSync(join(tmpdir(), "bigtop-chromium-"));
  browser = await puppeteer.launch({ executablePath: chromium, userDataDir: profile, headless: true,
    ignoreDefaultArgs: ["--headless"], args: chromiumFlags })
    .catch((error) => cannotStart(error.message.split("\n")[0]));
}
const context = await browser.createBrowserContext();

// ---- Helpers ----
async function openPage(name, device, within = context) {
  const page = await within.newPage();
  page.on("console", (message) => {
    if (message.type() === "error") failures.push(`${name}: console error: ${message.text()}`);
  });
  page.on("pageerror", (error) => failures.push(`${name}: page error: ${error.message}`));
  if (device) await page.emulate(device);
  else await page.setViewport(desktop.viewport);
  return page;
}
// Small screens at one device pixel per CSS pixel where the size does not
// matter (EveryScreen has the real ones): a bigger picture costs the
// headless browser's software compositing more at every frame.
const desktop = { viewport: { width: 480, height: 400, deviceScaleFactor: 1, isMobile: false, hasTouch: false },
  userAgent: "Mozilla/5.0 (X11; Linux x86_64)" };
const phone = { viewport: { width: 390, height: 844, deviceScaleFactor: 1, isMobile: true, hasTouch: true },
  userAgent: "Mozilla/5.0 (Linux; Android 14) Mobile" };

const field = (state, name) => {
  const found = state.match(new RegExp(`(?:^| )${name}=(\\S*)`));
  return found ? found[1] : undefined;
};
const state = (page) => page.evaluate(() => Module.bigtopTest.state());
async function waitFor(page, predicate, timeoutMs, what) {
  const until = Date.now() + timeoutMs;
  for (;;) {
    const now = await state(page).catch(() => "");
    if (now && predicate(now)) return now;
    if (Date.now() > until) {
      check(false, `${what} (last state: ${now.split(" table=")[0]})`);
      throw new Error(`gave up waiting: ${what}`);
    }
    await sleep(20);
  }
}
const coverReady = (page) => page.waitForFunction(
  () => /Click|Tap/.test(document.getElementById("cover-text").textContent), { timeout: 20000 });
// The button snapshots the game read since the last call.
const buttonLog = (page) => page.evaluate(() => Module.bigtopTest.buttons());
// Waits until the game has read a snapshot that passes `wanted`.
async function waitForSnapshot(page, wanted, what) {
  const seen = [];
  const until = Date.now() + 3000;
  while (Date.now() < until) {
    const log = await buttonLog(page);
    seen.push(...log);
    if (log.some(wanted)) return seen;
    await sleep(10);
  }
  // What the page was doing, for a reading that never came.
  const doing = await page.evaluate(() => `${document.visibilityState}, ` +
    `${document.getElementById("paused").hidden ? "not paused" : "paused"}, ${Module.bigtopTest.state()}`)
    .catch((error) => `unknown: ${error.message}`);
  check(false, `${what} (the game read ${seen.map((s) => s.toString(16)).join(",") || "nothing"}; page: ${doing})`);
  return seen;
}
// A score.dat whose halves any score beats, so a short game earns the top place.
function lowTable() {
  const bytes = new Uint8Array(80);
  const view = new DataView(bytes.buffer);
  for (let i = 0; i < 10; ++i) {
    bytes.set([0x5a, 0x5a, 0x5a, 0], 8 * i); // ZZZ
    view.setInt32(8 * i + 4, -1, true);
  }
  return Array.from(bytes);
}
async function writeTable(page, table) {
  await page.evaluate((bytes) => {
    Module.FS.writeFile("/data/score.dat", new Uint8Array(bytes));
    return new Promise((done) => Module.FS.syncfs(false, done));
  }, table);
}
const entryOf = (s) => field(s, "table").split(",").slice(0, 5).find((e) => !e.startsWith("ZZZ"));
// Loads the test page at `pace` times the game's speed; `start` also passes the cover.
async function load(page, { pace = 8, table = null, start = true } = {}) {
  await page.goto(address, { waitUntil: "load" });
  await coverReady(page);
  await page.evaluate((p) => { Module.bigtopTestPace = p; }, pace);
  if (table) await writeTable(page, table);
  if (start) {
    await page.click("#cover");
    await waitFor(page, (s) => field(s, "mode") === "2", 10000, "attract mode runs");
  }
}
async function tap(page, key) {
  await page.keyboard.down(key);
  await sleep(30);
  await page.keyboard.up(key);
  await sleep(30);
}
// Game A, one miss from its end, with a table it tops: the entry opens soon.
async function toInitialsEntry(page) {
  await tap(page, "a");
  await waitFor(page, (s) => field(s, "mode") === "12", 5000, "A starts Game A");
  await page.evaluate(() => Module._bigtopTestOneMissLeft());
  await page.waitForFunction(() => document.body.classList.contains("entry"), { timeout: 30000 });
}
// One key event straight through the DevTools protocol, not repeated.
async function rawKey(page, type, key, keyCode) {
  const session = await page.createCDPSession();
  await session.send("Input.dispatchKeyEvent", { type, key, code: key, windowsVirtualKeyCode: keyCode,
    nativeVirtualKeyCode: keyCode, autoRepeat: false });
  await session.detach();
}
// Hidden and shown as when the player switches away: the window minimised
// and restored, which fires visibilitychange and blur for real.
async function setWindow(page, state) {
  const session = await page.createCDPSession();
  const { windowId } = await session.send("Browser.getWindowForTarget");
  await session.send("Browser.setWindowBounds", { windowId, bounds: { windowState: state } });
  await page.waitForFunction((hidden) => document.hidden === hidden, {}, state === "minimized");
  await session.detach();
}

// ---- Pictures: PNG in, RGB out ----
function readPng(bytes) {
  let at = 8;
  let width = 0;
  let height = 0;
  let depth = 0;
  let colourType = 0;
  let palette = null;
  const data = [];
  while (at < bytes.length) {
    const length = bytes.readUInt32BE(at);
    const type = bytes.toString("ascii", at + 4, at + 8);
    const body = bytes.subarray(at + 8, at + 8 + length);
    if (type === "IHDR") {
      width = body.readUInt32BE(0);
      height = body.readUInt32BE(4);
      depth = body[8];
      colourType = body[9];
    }
    if (type === "PLTE") palette = body;
    if (type === "IDAT") data.push(body);
    at += 12 + length;
  }
  if (depth !== 8) throw new Error(`PNG of depth ${depth}`);
  const channels = { 0: 1, 2: 3, 3: 1, 4: 2, 6: 4 }[colourType];
  const raw = inflateSync(Buffer.concat(data));
  const stride = width * channels;
  const pixels = new Uint8Array(height * stride);
  for (let y = 0; y < height; ++y) {
    const filter = raw[y * (stride + 1)];
    const line = raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1));
    for (let x = 0; x < stride; ++x) {
      const a = x >= channels ? pixels[y * stride + x - channels] : 0;
      const b = y > 0 ? pixels[(y - 1) * stride + x] : 0;
      const c = x >= channels && y > 0 ? pixels[(y - 1) * stride + x - channels] : 0;
      let v = line[x];
      if (filter === 1) v += a;
      else if (filter === 2) v += b;
      else if (filter === 3) v += (a + b) >> 1;
      else if (filter === 4) {
        const p = a + b - c;
        const pa = Math.abs(p - a);
        const pb = Math.abs(p - b);
        const pc = Math.abs(p - c);
        v += pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
      }
      pixels[y * stride + x] = v & 255;
    }
  }
  const rgb = new Uint8Array(width * height * 3);
  for (let p = 0; p < width * height; ++p) {
    if (colourType === 3) rgb.set(palette.subarray(3 * pixels[p], 3 * pixels[p] + 3), 3 * p);
    else for (let k = 0; k < 3; ++k) rgb[3 * p + k] = pixels[p * channels + (channels >= 3 ? k : 0)];
  }
  return { width, height, rgb };
}
const rgbHash = (rgb) => {
  let hash = 2166136261;
  for (let i = 0; i < rgb.length; ++i) hash = Math.imul(hash ^ rgb[i], 16777619) >>> 0;
  return hash;
};
// The native renderer's frames for these lists of options (bigtop-screenshot,
// all in one run), kept by their options.
const nativeCache = new Map();
function renderNatively(argLists) {
  const wanted = [...new Set(argLists.map((args) => JSON.stringify(args)))].filter((key) => !nativeCache.has(key));
  if (wanted.length === 0) return;
  if (!existsSync(screenshotTool)) {
    throw new Error(`no native renderer at ${screenshotTool}: build it (cmake --build build/package --target ` +
      "bigtop-screenshot) or point BIGTOP_NATIVE_BUILD at a native build tree");
  }
  const work = mkdtempSync(join(tmpdir(), "bigtop-shot-"));
  const list = wanted.map((key, i) => ["--name", `f${i}`, ...JSON.parse(key)].join("\t")).join("\n");
  writeFileSync(join(work, "list"), `${list}\n`);
  const run = spawnSync(screenshotTool, [work, "--batch", join(work, "list")], { encoding: "utf8" });
  if (run.status !== 0) throw new Error(`bigtop-screenshot --batch: ${run.stderr}`);
  wanted.forEach((key, i) => nativeCache.set(key, readPng(readFileSync(join(work, `f${i}.png`)))));
  rmSync(work, { recursive: true, force: true });
}
function nativeFrame(args) {
  renderNatively([args]);
  return nativeCache.get(JSON.stringify(args));
}
const canvasRgb = (page) => page.evaluate(() => {
  const data = Module.canvas.getContext("2d").getImageData(0, 0, 320, 240).data;
  const rgb = [];
  for (let p = 0; p < data.length; p += 4) rgb.push(data[p], data[p + 1], data[p + 2]);
  return rgb;
});

// ---- How the game composes a frame from its state (src/app/modes.cpp,
// src/scores/entry.cpp): the renderer's options, one list per picture the
// state allows ----
const overlayLines = {
  1: ["72,60,A-GAME A", "72,90,B-GAME B", "39,120,L-MOVE LEFT", "28,150,R-MOVE RIGHT"],
  2: ["17,60,VOLUME-VOLUME", "45,150,X-HIDE MENU"],
};
function frameOptions(s, entry) {
  const style = field(s, "style") === "1" ? "colour" : "mono";
  const base = ["--style", style, "--lit", field(s, "lit")];
  const bar = field(s, "bar") !== "0" ? ["--volume", field(s, "volume")] : [];
  const mode = field(s, "mode");
  const gameA = field(s, "variant") === "1"; // src/rules/playfield.h: GameA = 1
  const table = `${gameA ? "a" : "b"}:${field(s, "table")}`;
  if (entry) {
    // The letter under the cursor blinks: drawn, or left out of the page.
    const page = ["--high-scores", table];
    const names = field(s, "table").split(",");
    const first = gameA ? 0 : 5;
    const row = entry.row;
    const blank = names.slice();
    const name = decodeURIComponent(blank[first + row].split("/")[0]).padEnd(3, " ").split("");
    name[entry.cursor] = " ";
    blank[first + row] = `${name.join("").replace(/ /g, "%20")}/${blank[first + row].split("/")[1]}`;
    return [[...base, ...page],
      [...base, "--high-scores", `${table[0]}:${blank.join(",")}`, "--line", `${39 + 22 * entry.cursor},${70 + 30 * row}, `]];
  }
  if (mode === "12" || mode === "13") return [[...base, "--score", field(s, "score"), ...(field(s, "misses") === "3" ? [] : bar)]];
  const score = field(s, "held") !== "0" ? field(s, "held") : field(s, "score");
  if (mode === "4") return [[...base, "--score", score, ...bar]];
  // Attract mode: the page drawn is the one before a switch made in the same pass.
  const [shown, visible] = field(s, "page").split("/").map(Number);
  const pages = [shown];
  if (Number(field(s, "t")) - Number(field(s, "timer")) < 100) pages.push((shown + 3) % 4);
  return pages.map((p) => {
    const overlay = visible !== 1 ? [] : p === 0 ? ["--title"] : p === 3 ? ["--high-scores", table] :
      (p === 2 ? [overlayLines[2][0], style === "colour" ? "45,105,SELECT-MONO" : "17,105,SELECT-COLOUR",
        overlayLines[2][1]] : overlayLines[1]).flatMap((line) => ["--line", line]);
    return [...base, "--score", score, ...overlay, ...bar];
  });
}

// ======================================================================
// The tests, one behaviour each.
// ======================================================================
const tests = {};

// 1. Every screen: picture and buttons inside the viewport, nothing scrolls,
// buttons at least 44x44 with one-line labels, beside the picture in
// landscape; the picture enlarged by the largest whole factor of device
// pixels, crisp: every game pixel a solid k x k square on the screen.
tests.EveryScreen = async () => {
  // Expected factors from the layout's rule: the largest k with 320k x 240k
  // device pixels inside the viewport less an 8 px margin and the room the
  // buttons need (touch, landscape: 184 px a side; touch, portrait: 224 px
  // below; no touch: a 112 x 44 button beside or under the picture).
  const screens = [
    { name: "desktop 1366x768", touch: false, w: 1366, h: 768, dpr: 1, k: 3 },
    { name: "desktop 1920x1080 at 1.25", touch: false, w: 1920, h: 1080, dpr: 1.25, k: 5 },
    { name: "small window 500x400", touch: false, w: 500, h: 400, dpr: 1, k: 1 },
    { name: "tablet without touch 1024x768 at 2", touch: false, w: 1024, h: 768, dpr: 2, k: 5 },
    { name: "small phone landscape 640x360 at 2", touch: true, w: 640, h: 360, dpr: 2, k: 2 },
    { name: "small phone landscape 667x375 at 2", touch: true, w: 667, h: 375, dpr: 2, k: 2 },
    { name: "small phone portrait 360x640 at 2", touch: true, w: 360, h: 640, dpr: 2, k: 2 },
    { name: "small phone portrait 375x667 at 2", touch: true, w: 375, h: 667, dpr: 2, k: 2 },
    { name: "phone portrait 390x844 at 3", touch: true, w: 390, h: 844, dpr: 3, k: 3 },
    { name: "phone landscape 844x390 at 3", touch: true, w: 844, h: 390, dpr: 3, k: 4 },
    { name: "phone portrait 412x915 at 2.625", touch: true, w: 412, h: 915, dpr: 2.625, k: 3 },
    { name: "phone landscape 915x412 at 2.625", touch: true, w: 915, h: 412, dpr: 2.625, k: 4 },
    { name: "tablet portrait 768x1024 at 2", touch: true, w: 768, h: 1024, dpr: 2, k: 4 },
    { name: "tablet landscape 1024x768 at 2", touch: true, w: 1024, h: 768, dpr: 2, k: 4 },
  ];
  const shots = option("--shots");
  // One page per kind of screen, side by side: the later sizes are changes it must follow.
  await Promise.all([false, true].map(async (touch) => {
    const group = screens.filter((s) => s.touch === touch);
    const first = group[0];
    const page = await openPage(`screens ${touch ? "touch" : "desktop"}`, {
      viewport: { width: first.w, height: first.h, deviceScaleFactor: first.dpr, isMobile: touch, hasTouch: touch },
      userAgent: touch ? phone.userAgent : desktop.userAgent });
    await load(page);
    await page.evaluate(() => { Module.bigtopTestPace = 0.001; }); // a still picture to look at
    for (const screen of group) {
      await page.setViewport({ width: screen.w, height: screen.h, deviceScaleFactor: screen.dpr, isMobile: touch,
        hasTouch: touch });
      await page.waitForFunction((w, h) => innerWidth === w && innerHeight === h, {}, screen.w, screen.h);
      await page.evaluate(() => new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done))));
      const layout = await page.evaluate(() => {
        const box = (e) => { const r = e.getBoundingClientRect(); return { x: r.left, y: r.top, w: r.width, h: r.height }; };
        const lines = (e) => {
          const range = document.createRange();
          range.selectNodeContents(e);
          return new Set(Array.from(range.getClientRects()).map((r) => Math.round(r.top))).size;
        };
        const buttons = Array.from(document.querySelectorAll("button")).filter((b) => b.offsetParent !== null)
          .map((b) => ({ label: b.textContent, ...box(b), lines: lines(b), cut: b.scrollWidth > b.clientWidth }));
        return { canvas: box(document.getElementById("screen")), buttons, dpr: devicePixelRatio,
          scrollW: document.scrollingElement.scrollWidth, scrollH: document.scrollingElement.scrollHeight,
          scale: visualViewport.scale, w: innerWidth, h: innerHeight };
      });
      const c = layout.canvas;
      const inside = (r) => r.x >= -0.01 && r.y >= -0.01 && r.x + r.w <= layout.w + 0.01 && r.y + r.h <= layout.h + 0.01;
      const apart = (a, b) => a.x + a.w <= b.x + 0.01 || b.x + b.w <= a.x + 0.01 || a.y + a.h <= b.y + 0.01 ||
        b.y + b.h <= a.y + 0.01;
      const n = screen.name;
      check(inside(c), `${n}: the whole picture is inside the viewport (${c.x.toFixed(1)},${c.y.toFixed(1)} ` +
        `${c.w.toFixed(1)}x${c.h.toFixed(1)})`);
      const outside = layout.buttons.filter((b) => !inside(b)).map((b) => b.label);
      check(outside.length === 0, `${n}: every button is inside the viewport${outside.length ? ` (not: ${outside})` : ""}`);
      check(layout.scrollW <= layout.w && layout.scrollH <= layout.h && layout.scale === 1,
        `${n}: nothing scrolls or zooms (${layout.scrollW}x${layout.scrollH}, scale ${layout.scale})`);
      const small = layout.buttons.filter((b) => b.w < 44 || b.h < 44).map((b) => `${b.label} ${b.w.toFixed(0)}x${b.h.toFixed(0)}`);
      check(small.length === 0, `${n}: every button is at least 44x44${small.length ? ` (not: ${small})` : ""}`);
      const wrapped = layout.buttons.filter((b) => b.lines !== 1 || b.cut).map((b) => b.label);
      check(wrapped.length === 0, `${n}: every label is on one line, whole${wrapped.length ? ` (not: ${wrapped})` : ""}`);
      const over = layout.buttons.filter((b) => !apart(b, c)).map((b) => b.label);
      check(over.length === 0, `${n}: no button covers the picture${over.length ? ` (${over})` : ""}`);
      if (touch) {
        check(layout.buttons.length === 13, `${n}: the eleven game buttons, pause and full screen show ` +
          `(${layout.buttons.length})`);
      }
      if (touch && screen.w > screen.h) {
        const notBeside = layout.buttons.filter((b) => !(b.x + b.w <= c.x + 0.01 || b.x >= c.x + c.w - 0.01));
        check(notBeside.length === 0, `${n}: in landscape the buttons sit beside the picture`);
      }
      const devicePixels = c.w * layout.dpr;
      check(Math.abs(devicePixels - 320 * screen.k) < 0.01 && Math.abs(c.h * layout.dpr - 240 * screen.k) < 0.01,
        `${n}: the picture is ${screen.k}x in device pixels (${devicePixels.toFixed(2)} wide)`);
      // Crisp: on the screen every game pixel is a k x k square of its colour
      // (read again should the game have shown a frame meanwhile).
      let shot;
      let pixels = await canvasRgb(page);
      for (let tries = 0; tries < 3; ++tries) {
        shot = readPng(await page.screenshot({ type: "png", optimizeForSpeed: true }));
        const again = await canvasRgb(page);
        if (again.every((v, i) => v === pixels[i])) break;
        pixels = again;
      }
      if (shots) {
        writeFileSync(join(shots, `${n.replace(/[^a-z0-9.]+/gi, "-")}.png`),
          await page.screenshot({ type: "png" }));
      }
      const k = screen.k;
      const left = Math.round(c.x * layout.dpr);
      const top = Math.round(c.y * layout.dpr);
      let blurred = 0;
      for (let y = 0; y < 240 * k && top + y < shot.height; ++y) {
        for (let x = 0; x < 320 * k && left + x < shot.width; ++x) {
          const at = 3 * ((top + y) * shot.width + left + x);
          const want = 3 * (Math.floor(y / k) * 320 + Math.floor(x / k));
          if (shot.rgb[at] !== pixels[want] || shot.rgb[at + 1] !== pixels[want + 1] || shot.rgb[at + 2] !== pixels[want + 2]) {
            ++blurred;
          }
        }
      }
      check(blurred === 0, `${n}: every game pixel shows as a crisp ${k}x${k} square (${blurred} device pixels off)`);
    }
    await page.close();
  }));
};

// 2. A hidden page pauses, never ends; shown again a game in play stands
// paused until the player goes on, where it was.
tests.HiddenPagePauses = async () => {
  const page = await openPage("hidden page", desktop);
  await load(page, { table: lowTable() });
  await tap(page, "a");
  let s = await waitFor(page, (x) => field(x, "mode") === "12" && field(x, "step") !== "0", 5000, "Game A runs");
  // The sound's context stops and starts again asynchronously.
  const audioIs = (state) => page.waitForFunction((want) => Module.bigtopAudio.context.state === want, { timeout: 5000 },
    state).then(() => true, () => false);
  const pausedCard = () => page.$eval("#paused", (e) => (e.hidden ? "" : e.textContent));
  // Several hides, each a while after the last show: every one stops the
  // clock where it stands; every show finds the game paused, and a key goes
  // on from there without reaching the game.
  for (let round = 1; round <= 3; ++round) {
    const hiddenAt = await state(page);
    await setWindow(page, "minimized");
    const hidden = await state(page);
    const framesHidden = await page.evaluate(() => Module.bigtopTest.frames);
    const audioHidden = await audioIs("suspended");
    await sleep(200 * round); // 1.6 s or more of the game's time at this pace
    const later = await state(page);
    const framesLater = await page.evaluate(() => Module.bigtopTest.frames);
    check(later === hidden, `hide ${round}: the game stands still (${hidden.split(" lit=")[0]} -> ${later.split(" lit=")[0]})`);
    check(framesLater === framesHidden, `hide ${round}: no frame is made (${framesLater - framesHidden})`);
    check(audioHidden, `hide ${round}: the sound is suspended`);
    await setWindow(page, "normal");
    check(/^Paused — click or press a key to go on/.test(await pausedCard()), `show ${round}: the game says it is ` +
      `paused ("${await pausedCard()}")`);
    await sleep(200); // 1.6 s of the game's time at this pace
    check(await state(page) === hidden, `show ${round}: the game stands paused`);
    check(!(await audioIs("running")), `show ${round}: paused, the sound stays off`);
    await buttonLog(page);
    const goneOnAt = Date.now();
    await tap(page, "a");
    const shown = await state(page);
    const bound = 8 * (Date.now() - goneOnAt) + 100;
    const moved = Number(field(shown, "t")) - Number(field(hidden, "t"));
    check(moved >= 0 && moved <= bound, `show ${round}: a key goes on, the clock from where it stood ` +
      `(${field(hidden, "t")} -> ${field(shown, "t")}, at most ${bound} later; ${field(hiddenAt, "t")} before the hide)`);
    check(await pausedCard() === "", `show ${round}: the paused card goes`);
    s = await waitFor(page, (x) => field(x, "step") !== field(hidden, "step"), 5000, `show ${round}: the game goes on`);
    check((await buttonLog(page)).every((b) => b === 0), `show ${round}: the key that went on did not reach the game`);
    check(field(s, "mode") === "12" && field(s, "misses") === field(hidden, "misses"),
      `show ${round}: the same game is in play (${s.split(" lit=")[0]})`);
    check(await audioIs("running"), `show ${round}: the sound plays`);
  }

  // An initials entry open when the page hides stays open.
  await page.evaluate(() => Module._bigtopTestOneMissLeft());
  await page.waitForFunction(() => document.body.classList.contains("entry"), { timeout: 30000 });
  await setWindow(page, "minimized");
  await sleep(150);
  await setWindow(page, "normal");
  check(await page.evaluate(() => document.body.classList.contains("entry")), "the entry is still open after a hide");
  check(await pausedCard() === "", "the entry, a screen of the rules, comes back as it was, not paused");
  s = await state(page);
  check(entryOf(s).startsWith("AAA"), `nothing was saved on hiding (${entryOf(s)})`);
  await tap(page, "ArrowUp");
  await tap(page, "b");
  s = await waitFor(page, (x) => entryOf(x)?.startsWith("BAA"), 5000, "Up changes the letter, B confirms");
  const saved = await page.evaluate(() => Array.from(Module.FS.readFile("/data/score.dat").slice(0, 3)));
  check(String.fromCharCode(...saved) === "BAA", `score.dat holds the entry at once (${String.fromCharCode(...saved)})`);
  await page.close();
};

// 3. Offline after one visit, installable, and a new build's worker replaces the old cache.
tests.OfflineAndInstallable = async () => {
  // Not in a private context: Chromium never calls a private window's page installable.
  const page = await openPage("offline", desktop, browser.defaultBrowserContext());
  await page.goto(address, { waitUntil: "load" });
  await coverReady(page);
  const session = await page.createCDPSession();
  const { installabilityErrors } = await session.send("Page.getInstallabilityErrors");
  check(installabilityErrors.length === 0, `Chromium finds the page installable (${installabilityErrors
    .map((e) => e.errorId).join(", ") || "no errors"})`);
  const manifest = await page.evaluate(async () => (await fetch("manifest.webmanifest")).json());
  check(["standalone", "fullscreen"].includes(manifest.display) && manifest.theme_color &&
    ["192x192", "512x512"].every((size) => manifest.icons.some((i) => i.sizes === size)) &&
    manifest.icons.some((i) => (i.purpose || "").includes("maskable")),
  "the manifest has 192 and 512 px icons, a maskable one, a theme colour and a display mode");
  await page.waitForFunction(() => navigator.serviceWorker.controller !== null, { timeout: 20000 });
  const cached = await page.evaluate(async () => ({ names: await caches.keys(), worker: await (await fetch("sw.js")).text() }));
  const version = cached.worker.match(/bigtop-[0-9a-f]+/)[0];
  check(cached.names.length === 1 && cached.names[0] === version, `the files are kept in ${cached.names}`);

  serving.offline = true;
  await page.setOfflineMode(true);
  await page.reload({ waitUntil: "load" });
  await coverReady(page);
  await page.evaluate(() => { Module.bigtopTestPace = 8; });
  await page.click("#cover");
  await waitFor(page, (s) => field(s, "mode") === "2", 10000, "offline, the page loads and the game runs");
  await tap(page, "a");
  await waitFor(page, (s) => field(s, "mode") === "12" && field(s, "step") !== "0", 5000, "offline, Game A plays");
  check(true, "offline, the page loads from the worker's copy and Game A plays");
  // A shared link carries a query or a fragment: still the same page offline.
  for (const link of ["?x=1#watch=3f2a", "#watch=3f2a", "?utm_source=share&x=%20y"]) {
    await page.goto(`${address}${link}`, { waitUntil: "load" });
    await coverReady(page);
    await page.evaluate(() => { Module.bigtopTestPace = 8; });
    await page.click("#cover");
    await waitFor(page, (s) => field(s, "mode") === "2", 10000, `offline, ${link} loads and the game runs`);
    check(true, `offline, the shared link /${link} loads the page and the game runs`);
  }

  // A player whose first visit came by a shared link plays offline from it later.
  serving.offline = false;
  await page.setOfflineMode(false);
  const fresh = await browser.createBrowserContext();
  const shared = await openPage("offline from a shared link", desktop, fresh);
  const link = `${address}?x=1#watch=3f2a`;
  await shared.goto(link, { waitUntil: "load" });
  await coverReady(shared);
  await shared.waitForFunction(() => navigator.serviceWorker.controller !== null, { timeout: 20000 })
    .then(() => check(true, "a first visit by a shared link keeps the page for offline play"),
      () => check(false, "a first visit by a shared link keeps the page for offline play"));
  serving.offline = true;
  await shared.setOfflineMode(true);
  await shared.goto(link, { waitUntil: "load" });
  await coverReady(shared);
  await shared.evaluate(() => { Module.bigtopTestPace = 8; });
  await shared.click("#cover");
  await waitFor(shared, (s) => field(s, "mode") === "2", 10000, "offline, the shared link of the first visit loads and the game runs");
  await fresh.close();

  // A new build: its worker fills its own cache and drops the old one.
  serving.offline = false;
  await page.setOfflineMode(false);
  serving.workerVersion = "0000000000000001";
  await page.goto(address, { waitUntil: "load" });
  // The browser looks for a new worker after a navigation; ask at once.
  await page.evaluate(async () => (await navigator.serviceWorker.getRegistration()).update());
  await page.waitForFunction(async () => {
    const names = await caches.keys();
    return names.length === 1 && names[0] === "bigtop-0000000000000001";
  }, { timeout: 20000, polling: 100 }).then(() => check(true, "a new build's worker replaces the old cache"),
    () => check(false, "a new build's worker replaces the old cache"));
  serving.workerVersion = null;
  await page.close();
};

// 4. Gamepads with the standard mapping, and others as on the desktop, connected at any time.
tests.Gamepad = async () => {
  const page = await openPage("gamepad", desktop);
  // navigator.getGamepads, scripted: the test sets window.scriptedPad.
  await page.evaluateOnNewDocument(() => {
    window.scriptedPad = null;
    navigator.getGamepads = () => [window.scriptedPad];
  });
  await load(page, { pace: 8, start: false });
  const connect = (mapping) => page.evaluate((m) => {
    window.scriptedPad = { id: "scripted", index: 0, connected: true, mapping: m, timestamp: 0, axes: [0, 0, 0, 0],
      buttons: Array.from({ length: 17 }, () => ({ pressed: false, touched: false, value: 0 })) };
    window.dispatchEvent(new Event("gamepadconnected"));
  }, mapping);
  const set = (buttons, axes = [0, 0]) => page.evaluate((held, a) => {
    const pad = window.scriptedPad;
    pad.buttons.forEach((b, i) => { b.pressed = held.includes(i); b.value = b.pressed ? 1 : 0; });
    pad.axes = [a[0], a[1], 0, 0];
  }, buttons, axes);
  // Connected on the cover: a button starts the game, then A starts Game A.
  await connect("standard");
  await set([0]);
  await page.waitForFunction(() => document.getElementById("cover").hidden, { timeout: 5000 })
    .then(() => check(true, "a pad's button on the cover starts the game"),
      () => check(false, "a pad's button on the cover starts the game"));
  await set([]);
  await waitFor(page, (s) => field(s, "mode") === "2", 10000, "attract mode runs");
  await set([0]);
  await waitFor(page, (s) => field(s, "mode") === "12", 5000, "the pad's A starts Game A");
  await page.evaluate(() => { Module.bigtopTestPace = 2; });
  await set([]);
  await waitForSnapshot(page, (s) => s === 0, "the pad's A let go");
  const cases = [
    ["standard", [0], [0, 0], bit(B.A)], ["standard", [1], [0, 0], bit(B.B)], ["standard", [2], [0, 0], bit(B.X)],
    ["standard", [3], [0, 0], bit(B.Y)], ["standard", [4], [0, 0], bit(B.L)], ["standard", [5], [0, 0], bit(B.R)],
    ["standard", [6], [0, 0], bit(B.VolDown)], ["standard", [7], [0, 0], bit(B.VolUp)],
    ["standard", [8], [0, 0], bit(B.Select)], ["standard", [10], [0, 0], bit(B.Stick)],
    ["standard", [12], [0, 0], bit(B.Up)], ["standard", [13], [0, 0], bit(B.Down)],
    ["standard", [14], [0, 0], bit(B.Left)], ["standard", [15], [0, 0], bit(B.Right)],
    ["standard", [12, 14], [0, 0], bit(B.UpLeft)], ["standard", [], [1, 1], bit(B.DownRight)],
    ["standard", [], [-1, 0], bit(B.Left)], ["standard", [0, 5], [0, 0], bit(B.A) | bit(B.R)],
    // Without the standard mapping, the desktop's order (Start, its eighth, ends the game: below).
    ...[B.A, B.B, B.X, B.Y, B.L, B.R, B.Select].map((button, i) => ["", [i], [0, 0], bit(button)]),
    ["", [12], [0, 0], 0],
    ["", [], [0, -1], bit(B.Up)], ["", [], [1, -1], bit(B.UpRight)],
  ];
  let mapping = "standard";
  for (const [m, buttons, axes, want] of cases) {
    if (m !== mapping) {
      mapping = m;
      await connect(m);
    }
    await buttonLog(page);
    await set(buttons, axes);
    if (want === 0) {
      await sleep(100);
      const seen = await buttonLog(page);
      check(seen.every((s) => s === 0), `${m || "other"} pad: buttons ${buttons} are no button (${seen})`);
      await set([]);
      continue;
    }
    const seen = await waitForSnapshot(page, (s) => s === want, `${m || "other"} pad ${buttons} ${axes} reads as ${want.toString(16)}`);
    check(seen.length > 0 && seen.every((s) => s === want || s === 0), `${m || "other"} pad: buttons ${buttons}, axes ${axes} -> ` +
      `${Object.keys(B).filter((k) => want & bit(B[k])).join("+")}`);
    await set([]);
    await waitForSnapshot(page, (s) => s === 0, `${m || "other"} pad: released`);
  }
  // Paused (a click on the picture), a pad's button pressed and let go goes
  // on; the game never reads it.
  await connect("standard");
  await page.click("#screen");
  await page.waitForFunction(() => !document.getElementById("paused").hidden, { timeout: 3000 });
  await buttonLog(page);
  await set([1]);
  await sleep(250);
  const stillPaused = await page.$eval("#paused", (e) => !e.hidden);
  await set([]);
  await page.waitForFunction(() => document.getElementById("paused").hidden, { timeout: 3000 })
    .then(() => check(stillPaused, "paused, a pad's button let go goes on (held, it waits)"),
      () => check(false, "paused, a pad's button let go goes on"));
  await sleep(100);
  const read = await buttonLog(page);
  check(read.every((b) => b === 0), `the button that went on did not reach the game (${read})`);
  // Start ends the game, as on the desktop's pad.
  await set([9]);
  await waitFor(page, (s) => field(s, "mode") !== "12", 5000, "the pad's Start ends the game");
  check(true, "the pad's Start ends the game");
  await set([]);
  await page.close();
};

// The pause, by real touches: the button in play stops the game's clock, its
// rests and its sound; a tap on the card, the button or any game button goes
// on (the game button reaching no further); a tap on the picture in play
// pauses too, not in attract mode nor during the entry, where the rules'
// screens go on as they are. The back gesture in play pauses and asks.
tests.Pause = async () => {
  const page = await openPage("pause", phone);
  // Played at the game's own pace, so the game lasts through the test; the
  // pauses are timed on the test clock run fast.
  await load(page, { pace: 8, table: lowTable(), start: false });
  await page.tap("#cover");
  await waitFor(page, (s) => field(s, "mode") === "2", 10000, "a tap starts the game");
  const centre = (selector) => page.$eval(selector, (e) => {
    const r = e.getBoundingClientRect();
    return { x: r.left + r.width / 2, y: r.top + r.height / 2 };
  });
  const touch = async (selector) => {
    const at = await centre(selector);
    await page.touchscreen.tap(at.x, at.y);
  };
  const pausedCard = () => page.$eval("#paused", (e) => (e.hidden ? "" : e.textContent));
  const testTime = () => page.evaluate(() => Module.bigtopTestTime());
  const audioIs = (want) => page.waitForFunction((w) => Module.bigtopAudio.context.state === w, { timeout: 3000 }, want)
    .then(() => true, () => false);
  // The game's clock stands still for `ms` of the test page's clock, which runs on.
  const standsStill = async (ms, what) => {
    const before = await state(page);
    const frames = await page.evaluate(() => Module.bigtopTest.frames);
    await page.evaluate(() => { Module.bigtopTestPace = 50; });
    const from = await testTime();
    await page.waitForFunction((t, wait) => Module.bigtopTestTime() >= t + wait, { polling: 10, timeout: 5000 }, from, ms);
    await page.evaluate(() => { Module.bigtopTestPace = 1; });
    const after = await state(page);
    const framesAfter = await page.evaluate(() => Module.bigtopTest.frames);
    check(after === before && framesAfter === frames, `${what}: ${ms / 1000} s of the clock later the game stands ` +
      `still (${before.split(" lit=")[0]} -> ${after.split(" lit=")[0]}, ${framesAfter - frames} frames)`);
  };

  // Attract mode: the button is offered only in play; the picture does not pause.
  check(await page.$eval("#pause", (b) => b.disabled), "in attract mode the pause button is off");
  await touch("#screen");
  await sleep(100);
  check(await pausedCard() === "", "in attract mode a tap on the picture does not pause");

  await touch('#keys [data-button="12"]');
  await waitFor(page, (s) => field(s, "mode") === "12" && field(s, "step") !== "0", 5000, "A starts Game A");
  await page.evaluate(() => { Module.bigtopTestPace = 1; });
  check(!(await page.$eval("#pause", (b) => b.disabled)), "in play the pause button is on");
  // The button pauses.
  await touch("#pause");
  await page.waitForFunction(() => !document.getElementById("paused").hidden, { timeout: 3000 }).catch(() => {});
  check(await pausedCard() === "Paused — tap to go on", `the card over the picture says "${await pausedCard()}"`);
  const card = await page.$eval("#paused", (e) => e.getBoundingClientRect().toJSON());
  const picture = await page.$eval("#screen", (e) => e.getBoundingClientRect().toJSON());
  check(Math.abs(card.x - picture.x) < 0.5 && Math.abs(card.y - picture.y) < 0.5 &&
    Math.abs(card.width - picture.width) < 0.5 && Math.abs(card.height - picture.height) < 0.5, "the card lies over the picture");
  check(await audioIs("suspended"), "paused, the sound stands still");
  await standsStill(3000, "paused by the button");
  // A tap on the card goes on.
  let before = await state(page);
  const goneOnAt = Date.now();
  await touch("#paused");
  const goneOn = await waitFor(page, (s) => field(s, "step") !== field(before, "step"), 3000, "a tap on the card goes on");
  const bound = Date.now() - goneOnAt + 100;
  check(await pausedCard() === "" && await audioIs("running"), "gone on: the card goes, the sound plays");
  check(Number(field(goneOn, "t")) - Number(field(before, "t")) <= bound,
    `the clock goes on from where it stood (${field(before, "t")} -> ${field(goneOn, "t")}, at most ${bound} later)`);

  // The picture pauses; a game button goes on and does not reach the game.
  await touch("#screen");
  await page.waitForFunction(() => !document.getElementById("paused").hidden, { timeout: 3000 })
    .then(() => check(true, "in play a tap on the picture pauses"), () => check(false, "in play a tap on the picture pauses"));
  await standsStill(3000, "paused by the picture");
  await buttonLog(page);
  before = await state(page);
  await touch(`.pad [data-button="${B.Right}"]`);
  await waitFor(page, (s) => field(s, "step") !== field(before, "step"), 3000, "a game button goes on");
  await sleep(50);
  check((await buttonLog(page)).every((b) => b === 0) && field(await state(page), "lane") === field(before, "lane"),
    "the button that went on did not move the catcher");
  // The pause button again: pause, then the same button goes on.
  await touch("#pause");
  await page.waitForFunction(() => !document.getElementById("paused").hidden, { timeout: 3000 });
  check(await page.$eval("#pause", (b) => b.textContent) === "Go on", "paused, the button says Go on");
  before = await state(page);
  await touch("#pause");
  await waitFor(page, (s) => field(s, "step") !== field(before, "step"), 3000, "the button goes on");

  // Back in play: paused, asked; a tap goes on and the question is asked again at the next back.
  const historyLength = await page.evaluate(() => history.length);
  await page.evaluate(() => history.back());
  await page.waitForFunction(() => !document.getElementById("paused").hidden, { timeout: 3000 })
    .then(() => check(true, "the back gesture in play pauses"), () => check(false, "the back gesture in play pauses"));
  check(/^Paused — tap to go on \(back again leaves\)$/.test(await pausedCard()),
    `and asks before leaving: "${await pausedCard()}"`);
  check(page.url() === address, "the page is still the game's");
  await touch("#paused");
  await page.waitForFunction(() => document.getElementById("paused").hidden, { timeout: 3000 });
  check(await page.evaluate(() => history.length) === historyLength, "gone on, the back gesture asks again next time");

  // The entry: a screen of the rules, no pause offered.
  await page.evaluate(() => { Module.bigtopTestPace = 8; });
  await page.evaluate(() => Module._bigtopTestOneMissLeft());
  await page.waitForFunction(() => document.body.classList.contains("entry"), { timeout: 30000 });
  check(await page.$eval("#pause", (b) => b.disabled), "during the entry the pause button is off");
  await touch("#screen");
  await sleep(100);
  check(await pausedCard() === "", "during the entry a tap on the picture does not pause");
  const entry = entryOf(await state(page));
  await touch(`.pad [data-button="${B.Up}"]`);
  await waitFor(page, (s) => entryOf(s) !== entry, 3000, "during the entry Up changes the letter");
  await page.close();
};

// Phones with a notch and a home-swipe strip (safe-area insets emulated): the
// picture and every button stay inside the safe area in both orientations,
// and on the small landscape phones the picture keeps its factor of 2 beside
// buttons of a fingertip's size.
tests.SafeAreas = async () => {
  const screens = [
    { name: "notched portrait 390x844 at 3", w: 390, h: 844, dpr: 3, insets: { top: 47, right: 0, bottom: 34, left: 0 },
      k: 3 },
    { name: "notched landscape 844x390 at 3", w: 844, h: 390, dpr: 3, insets: { top: 0, right: 47, bottom: 21, left: 47 },
      k: 4 },
    { name: "notched portrait 360x640 at 2", w: 360, h: 640, dpr: 2, insets: { top: 32, right: 0, bottom: 24, left: 0 },
      k: 2 },
    // Too narrow beside the picture for a cross: the stick in two rows.
    { name: "notched landscape 640x360 at 2", w: 640, h: 360, dpr: 2, insets: { top: 0, right: 32, bottom: 16, left: 32 },
      k: 2 },
    { name: "landscape 667x375 at 2, strip only", w: 667, h: 375, dpr: 2, insets: { top: 0, right: 0, bottom: 20, left: 0 },
      k: 2 },
  ];
  const page = await openPage("safe areas", phone);
  await load(page, { pace: 8 });
  const session = await page.createCDPSession();
  for (const screen of screens) {
    await session.send("Emulation.setSafeAreaInsetsOverride", { insets: screen.insets });
    await page.setViewport({ width: screen.w, height: screen.h, deviceScaleFactor: screen.dpr, isMobile: true, hasTouch: true });
    await page.waitForFunction((w, h) => innerWidth === w && innerHeight === h, {}, screen.w, screen.h);
    await page.evaluate(() => new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done))));
    const seen = await page.evaluate(() => {
      const box = (e) => { const r = e.getBoundingClientRect(); return { label: e.textContent || e.id, x: r.left, y: r.top,
        w: r.width, h: r.height, cut: e.scrollWidth > e.clientWidth }; };
      // The browser's own word on the insets, from a probe of the test's own.
      const probe = document.createElement("div");
      probe.style.cssText = "position: fixed; visibility: hidden; padding: env(safe-area-inset-top) " +
        "env(safe-area-inset-right) env(safe-area-inset-bottom) env(safe-area-inset-left)";
      document.body.appendChild(probe);
      const style = getComputedStyle(probe);
      const inset = [style.paddingTop, style.paddingRight, style.paddingBottom, style.paddingLeft].map(parseFloat);
      probe.remove();
      return { inset,
        things: [document.getElementById("screen"), ...document.querySelectorAll("button")]
          .filter((e) => e.offsetParent !== null || e.id === "screen").map(box), dpr: devicePixelRatio };
    });
    const i = screen.insets;
    const n = screen.name;
    check(seen.inset.join() === [i.top, i.right, i.bottom, i.left].join(), `${n}: the browser has the insets (${seen.inset})`);
    const outside = seen.things.filter((t) => t.x < i.left - 0.01 || t.y < i.top - 0.01 || t.x + t.w > screen.w - i.right + 0.01 ||
      t.y + t.h > screen.h - i.bottom + 0.01).map((t) => `${t.label} ${t.x.toFixed(0)},${t.y.toFixed(0)} ${t.w.toFixed(0)}x${t.h.toFixed(0)}`);
    check(outside.length === 0, `${n}: the picture and every control lie inside the safe area` +
      `${outside.length ? ` (not: ${outside.join("; ")})` : ""}`);
    const small = seen.things.slice(1).filter((t) => t.w < 44 || t.h < 44).map((t) => t.label);
    check(small.length === 0, `${n}: every button is at least 44x44${small.length ? ` (not: ${small})` : ""}`);
    const cut = seen.things.filter((t) => t.cut).map((t) => t.label);
    check(cut.length === 0, `${n}: every label shows whole${cut.length ? ` (not: ${cut})` : ""}`);
    if (screen.k) {
      const k = (seen.things[0].w * seen.dpr) / 320;
      check(Math.abs(k - screen.k) < 0.01, `${n}: the picture is ${screen.k}x in device pixels (${k.toFixed(2)})`);
    }
    if (option("--shots")) {
      await page.screenshot({ path: join(option("--shots"), `${n.replace(/[^a-z0-9.]+/gi, "-")}.png`) });
    }
  }
  await session.detach();
  await page.close();
};

// The display style and the volume chosen by touch are there again at the next visit.
tests.SettingsKept = async () => {
  const page = await openPage("settings kept", phone);
  await load(page, { pace: 8, start: false });
  await page.tap("#cover");
  await waitFor(page, (s) => field(s, "mode") === "2", 10000, "a tap starts the game");
  const first = await state(page);
  check(field(first, "style") === "0", "a first visit starts in mono");
  await page.tap('#keys [data-button="12"]');
  await waitFor(page, (s) => field(s, "mode") === "12", 5000, "A starts Game A");
  check(field(await state(page), "volume") === "64", "a first visit plays at 64");
  await page.tap(`#keys [data-button="${B.Select}"]`);
  await waitFor(page, (s) => field(s, "style") === "1", 3000, "Select changes to the colour display");
  // The first press brings the bar up; a press while it shows (a second of
  // the game's own time) changes the level.
  await page.evaluate(() => { Module.bigtopTestPace = 1; });
  await page.tap(`#keys [data-button="${B.VolUp}"]`);
  await waitFor(page, (s) => field(s, "bar") !== "0", 3000, "Vol + brings the bar up");
  await page.tap(`#keys [data-button="${B.VolUp}"]`);
  await waitFor(page, (s) => field(s, "volume") === "80", 3000, "Vol + raises the volume a step");
  await page.reload({ waitUntil: "load" });
  await coverReady(page);
  await page.evaluate(() => { Module.bigtopTestPace = 8; });
  await page.tap("#cover");
  const again = await waitFor(page, (s) => field(s, "mode") === "2", 10000, "reloaded, a tap starts the game");
  check(field(again, "style") === "1", `reloaded, the colour display is kept (style=${field(again, "style")})`);
  await page.tap('#keys [data-button="12"]');
  const game = await waitFor(page, (s) => field(s, "mode") === "12", 5000, "A starts Game A");
  check(field(game, "volume") === "80", `reloaded, the game plays at the kept volume (${field(game, "volume")})`);
  // What the game cannot use is not taken: the first visit's mono at 64.
  for (const [colour, volume] of [["yes", "loud"], ["", "-16"], ["2", "1e9"]]) {
    await page.evaluate((c, v) => { localStorage.setItem("bigtop-colour", c); localStorage.setItem("bigtop-volume", v); },
      colour, volume);
    await page.reload({ waitUntil: "load" });
    await coverReady(page);
    await page.evaluate(() => { Module.bigtopTestPace = 8; });
    await page.tap("#cover");
    await waitFor(page, (s) => field(s, "mode") === "2", 10000, "reloaded, a tap starts the game");
    await page.tap('#keys [data-button="12"]');
    const fresh = await waitFor(page, (s) => field(s, "mode") === "12", 5000, "A starts Game A");
    check(field(fresh, "style") === "0" && field(fresh, "volume") === "64", `kept "${colour}" and "${volume}": mono at 64 ` +
      `(style=${field(fresh, "style")}, volume=${field(fresh, "volume")})`);
  }
  await page.close();
};

// The manifest's home-screen icons: each the size it says, a square filled to
// its edges (opaque at least three quarters of each side, no strip), the
// game's art across at least three quarters of each side of an "any" icon,
// and a maskable one's art inside the middle 80 %, which every mask keeps.
tests.Icons = async () => {
  const page = await openPage("icons", phone);
  await page.goto(address, { waitUntil: "load" });
  const icons = await page.evaluate(async () => {
    const manifest = await (await fetch("manifest.webmanifest")).json();
    return Promise.all(manifest.icons.map(async (icon) => {
      const image = await createImageBitmap(await (await fetch(icon.src)).blob());
      const canvas = new OffscreenCanvas(image.width, image.height);
      const context = canvas.getContext("2d");
      context.drawImage(image, 0, 0);
      const { data } = context.getImageData(0, 0, image.width, image.height);
      const box = (keep) => {
        let x0 = image.width, y0 = image.height, x1 = -1, y1 = -1;
        for (let y = 0; y < image.height; ++y) {
          for (let x = 0; x < image.width; ++x) {
            if (!keep(4 * (y * image.width + x))) continue;
            x0 = Math.min(x0, x); y0 = Math.min(y0, y); x1 = Math.max(x1, x); y1 = Math.max(y1, y);
          }
        }
        return { x: x0, y: y0, w: x1 - x0 + 1, h: y1 - y0 + 1 };
      };
      const ground = Array.from(data.slice(0, 4));
      const colours = new Set();
      for (let p = 0; p < data.length; p += 4) colours.add((data[p] << 16) | (data[p + 1] << 8) | data[p + 2]);
      return { ...icon, width: image.width, height: image.height, colours: colours.size,
        opaque: box((p) => data[p + 3] === 255),
        art: box((p) => data[p + 3] > 0 && [0, 1, 2].some((c) => data[p + c] !== ground[c])) };
    }));
  });
  for (const purpose of ["any", "maskable"]) {
    for (const size of [192, 512]) {
      const found = icons.filter((i) => (i.purpose || "any").split(" ").includes(purpose) && i.sizes === `${size}x${size}`);
      check(found.length === 1, `the manifest names one ${purpose} icon of ${size} px`);
    }
  }
  for (const icon of icons) {
    const n = `${icon.src} (${icon.purpose})`;
    const side = icon.width;
    check(`${icon.width}x${icon.height}` === icon.sizes, `${n} is ${icon.sizes} (${icon.width}x${icon.height})`);
    check(icon.opaque.w >= 0.75 * side && icon.opaque.h >= 0.75 * side,
      `${n}: opaque across ${icon.opaque.w}x${icon.opaque.h} of ${side}, at least three quarters of each side`);
    check(icon.colours >= 8, `${n} is art, not a plain square (${icon.colours} colours)`);
    if (icon.purpose === "maskable") {
      const lo = 0.1 * side;
      const hi = 0.9 * side;
      check(icon.art.x >= lo && icon.art.y >= lo && icon.art.x + icon.art.w <= hi && icon.art.y + icon.art.h <= hi,
        `${n}: the art lies in the middle 80 % (${JSON.stringify(icon.art)})`);
    } else {
      check(icon.art.w >= 0.75 * side && icon.art.h >= 0.75 * side,
        `${n}: the art spans ${icon.art.w}x${icon.art.h}, at least three quarters of each side`);
    }
  }
  await page.close();
};

// 5. On a touch screen the entry says which buttons change and move the letters; texts speak of tapping.
tests.TouchPlayersAreTold = async () => {
  const page = await openPage("touch words", phone);
  await page.goto(address, { waitUntil: "load" });
  await coverReady(page);
  const cover = await page.$eval("#cover-text", (e) => e.textContent);
  check(/tap/i.test(cover) && !/key|click/i.test(cover), `the cover says "${cover}"`);
  // A first visit learns at once how to start and what Select does, in the buttons' own words.
  const how = await page.$eval("#cover-how", (e) => (e.offsetParent !== null ? e.textContent : ""));
  check(how === "A: Game A, B: Game B, Select changes the display", `the cover's line says "${how}"`);
  const howShown = await page.$eval("#cover-how", (e) => {
    const range = document.createRange();
    range.selectNodeContents(e);
    return { lines: new Set(Array.from(range.getClientRects()).map((r) => Math.round(r.top))).size,
      whole: e.scrollWidth <= e.clientWidth, size: parseFloat(getComputedStyle(e).fontSize) };
  });
  check(howShown.lines === 1 && howShown.whole && howShown.size >= 11,
    `on one line, whole, at ${howShown.size} px (${howShown.lines} lines)`);
  for (const word of ["A", "B", "Select"]) {
    check(await page.$$eval("#keys button", (list, w) => list.some((b) => b.textContent.trim() === w), word),
      `a button is labelled ${word}, as the line names it`);
  }
  // The information pages say L and R for moving: the buttons that move say so too.
  for (const [id, words] of [[B.Left, ["◀", "L"]], [B.Right, ["R", "▶"]]]) {
    const label = await page.$eval(`.pad [data-button="${id}"]`, (b) => b.textContent.trim().split(/\s+/));
    check(words.every((w) => label.includes(w)), `the ${nameOf(id)} button reads "${label.join(" ")}"`);
  }
  await page.evaluate(() => { Module.bigtopTestPace = 8; });
  await writeTable(page, lowTable());
  await page.tap("#cover");
  await waitFor(page, (s) => field(s, "mode") === "2", 10000, "a tap starts the game");
  await page.tap('#keys [data-button="12"]');
  await waitFor(page, (s) => field(s, "mode") === "12", 5000, "the A button starts Game A");
  await page.evaluate(() => Module._bigtopTestOneMissLeft());
  await page.waitForFunction(() => document.body.classList.contains("entry"), { timeout: 30000 });
  // The line stands clear of the picture and of every button, in portrait and in landscape.
  const helpPlaced = () => page.evaluate(() => {
    const e = document.getElementById("help");
    const r = e.getBoundingClientRect();
    const apart = (b) => r.bottom <= b.top || r.top >= b.bottom || r.right <= b.left || r.left >= b.right;
    const others = [document.getElementById("screen"), ...document.querySelectorAll("button")]
      .filter((b) => b.offsetParent !== null).map((b) => b.getBoundingClientRect());
    return { text: e.textContent, shown: e.offsetParent !== null && r.width > 0, inside: r.left >= 0 && r.top >= 0 &&
      r.right <= innerWidth && r.bottom <= innerHeight && e.scrollHeight <= e.clientHeight + 1,
    clear: others.every(apart) };
  });
  const help = await helpPlaced();
  check(help.shown && help.inside && help.clear, "during the entry a line beside the picture explains the buttons");
  await page.setViewport({ width: 844, height: 390, deviceScaleFactor: 1, isMobile: true, hasTouch: true });
  await page.waitForFunction(() => innerWidth === 844);
  await page.evaluate(() => new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done))));
  const sideways = await helpPlaced();
  check(sideways.shown && sideways.inside && sideways.clear, "in landscape too, clear of the picture and the buttons");
  if (option("--shots")) await page.screenshot({ path: join(option("--shots"), "phone-landscape-initials-entry.png") });
  for (const [glyph, job] of [["▲", "change"], ["▼", "change"], ["◀", "move"], ["▶", "move"], ["B", "done"]]) {
    const label = await page.$$eval(".pad button", (buttons, g) => buttons.some((b) => b.textContent.trim().split(/\s+/)
      .includes(g)), glyph);
    check(help.text.includes(glyph) && new RegExp(job, "i").test(help.text) && label,
      `it names the ${glyph} button (on screen) to ${job}: "${help.text}"`);
  }
  check(/tap/i.test(help.text), "it speaks of tapping");
  await page.tap('#keys [data-button="13"]');
  await page.waitForFunction(() => document.getElementById("help").hidden, { timeout: 5000 });
  check(true, "the explanation goes when the entry closes");
  await waitFor(page, (s) => field(s, "mode") === "2", 10000, "attract mode again");
  await page.tap('#keys [data-button="8"]');
  await page.waitForFunction(() => !document.getElementById("thanks").hidden, { timeout: 10000 });
  const thanks = await page.$eval("#thanks", (e) => e.textContent);
  check(/tap/i.test(thanks) && !/key/i.test(thanks), `the thanks card says "${thanks.replace(/\s+/g, " ")}"`);
  await page.close();
};

// 6a. A click or key made before the game has loaded starts it as soon as it can.
tests.EarlyStart = async () => {
  serving.wasmDelayMs = 1000;
  await Promise.all(["click", "key"].map(async (how) => {
    // A profile of its own: no worker from an earlier load serves the wasm at once.
    const fresh = await browser.createBrowserContext();
    const page = await openPage(`early ${how}`, desktop, fresh);
    await page.goto(address, { waitUntil: "domcontentloaded" });
    const loading = await page.$eval("#cover-text", (e) => e.textContent);
    if (how === "click") await page.click("#cover");
    else await page.keyboard.press("Enter");
    const what = `a ${how} on the cover while it said "${loading}" starts the game once it has loaded`;
    await page.waitForFunction(() => document.getElementById("cover").hidden, { timeout: 15000 })
      .then(() => check(true, what), () => check(false, what));
    await fresh.close();
  }));
  serving.wasmDelayMs = 0;
};

// 6b. Opened from the file system, the page says it must be served and how.
tests.OpenedAsAFile = async () => {
  const page = await context.newPage();
  await page.goto(`file://${join(siteDir, "index.html")}`, { waitUntil: "load" });
  await sleep(300);
  const text = await page.$eval("#cover", (e) => e.textContent);
  check(/must be served/i.test(text), `the cover says the page must be served: "${text.replace(/\s+/g, " ")}"`);
  const command = await page.$eval("#cover code", (e) => e.textContent).catch(() => "");
  check(command.startsWith("python3 -m http.server") && command.includes(siteDir),
    `it shows the one command that serves this folder: ${command}`);
  await page.close();
};

// Every key of the desktop's map pressed and released as browsers
// send them, repeats, and a key let go while the page had no focus.
tests.Keyboard = async () => {
  const page = await openPage("keyboard", desktop);
  await load(page, { table: lowTable() });
  await tap(page, "a");
  await waitFor(page, (s) => field(s, "mode") === "12", 5000, "A starts Game A");
  await page.evaluate(() => { Module.bigtopTestPace = 2; }); // the game lasts through every key
  const keys = [
    [["ArrowUp"], B.Up], [["ArrowDown"], B.Down], [["ArrowLeft"], B.Left], [["ArrowRight"], B.Right],
    [["KeyL"], B.L], [["KeyR"], B.R], [["KeyA"], B.A], [["KeyB"], B.B], [["KeyX"], B.X], [["KeyY"], B.Y],
    [["KeyS"], B.Select], [["Tab"], B.Select], [["Shift", "KeyA"], B.A], [["Shift", "KeyL"], B.L],
    [["Equal"], B.VolUp], [["Shift", "Equal"], B.VolUp], [["NumpadAdd"], B.VolUp], [["Minus"], B.VolDown],
    [["NumpadSubtract"], B.VolDown], [["Space"], B.Stick], [["KeyQ"], null], [["Enter"], null],
  ];
  for (const [combo, button] of keys) {
    await buttonLog(page);
    for (const key of combo) await page.keyboard.down(key);
    const name = combo.join("+");
    if (button === null) {
      await sleep(100);
      const seen = await buttonLog(page);
      check(seen.every((s) => s === 0), `${combo.join("+")} is no button (${seen})`);
    } else {
      const seen = await waitForSnapshot(page, (s) => s === bit(button), `${name} holds ${nameOf(button)}`);
      check(seen.length > 0 && seen.every((s) => s === bit(button)), `${combo.join("+")} holds ${nameOf(button)} and nothing else`);
    }
    for (const key of combo.slice().reverse()) await page.keyboard.up(key);
    if (button !== null) await waitForSnapshot(page, (s) => s === 0, `${combo.join("+")} let go`);
  }
  // Escape is Start: it ends the game, and the score (0 beats -1) opens the entry.
  await page.evaluate(() => { Module.bigtopTestPace = 8; });
  await buttonLog(page);
  await page.keyboard.down("Escape");
  await waitForSnapshot(page, (s) => s === bit(B.Start), "Escape holds Start");
  await page.keyboard.up("Escape");
  await page.waitForFunction(() => document.body.classList.contains("entry"), { timeout: 10000 });
  check(true, "Escape ends the game (the entry opens)");
  // Held with five repeats, Up changes the letter once.
  await page.keyboard.down("ArrowUp");
  for (let i = 0; i < 5; ++i) {
    await sleep(40);
    await page.keyboard.down("ArrowUp"); // a repeat: autoRepeat, event.repeat
  }
  await page.keyboard.up("ArrowUp");
  let s = await waitFor(page, (x) => entryOf(x) !== undefined, 2000, "the entry is in the table");
  await sleep(100);
  s = await state(page);
  check(entryOf(s).startsWith("BAA"), `Up held with repeats moves the letter once (${entryOf(s)})`);
  // Up held while the page loses the focus: the release never comes, yet
  // the game lets go of it, so the next press counts again.
  await page.keyboard.down("ArrowUp");
  await waitFor(page, (x) => entryOf(x).startsWith("CAA"), 2000, "Up changes the letter");
  const other = await context.newPage();
  await other.bringToFront();
  await page.waitForFunction(() => document.hidden, { timeout: 5000 });
  await page.bringToFront();
  await other.close();
  await page.waitForFunction(() => !document.hidden, { timeout: 5000 });
  await buttonLog(page);
  // A fresh press, as the browser sends it (puppeteer would call it a repeat,
  // since it never sent the release).
  await rawKey(page, "keyDown", "ArrowUp", 38);
  await rawKey(page, "keyUp", "ArrowUp", 38);
  s = await waitFor(page, (x) => entryOf(x).startsWith("DAA"), 3000, "after the focus came back, Up counts again");
  check(entryOf(s).startsWith("DAA"), `a key released without the page hearing it is let go (${entryOf(s)})`);
  await tap(page, "b");
  await page.close();
};

// The Controls panel changes a key of the keyboard, keeps it across a
// reload, and "Defaults" brings the desktop's keys back.
tests.Controls = async () => {
  const page = await openPage("controls", desktop);
  await load(page, { start: false });
  const cell = (button) => page.$eval(`#controls-list [data-button="${button}"]`, (b) => b.textContent);
  const panelShown = () => page.$eval("#controls", (e) => !e.hidden);
  const open = async () => {
    await page.click("#controls-open");
    await page.waitForFunction(() => !document.getElementById("controls").hidden, { timeout: 5000 });
  };
  await open();
  check(await cell(B.A) === "A" && await cell(B.Select) === "S, Tab", `the panel shows the desktop's keys (A: ${await cell(B.A)})`);
  await page.click(`#controls-list [data-button="${B.A}"]`);
  await page.keyboard.press("k");
  check(await cell(B.A) === "K", `A's key is now K (${await cell(B.A)})`);
  // A key of another button: the two swap.
  await page.click(`#controls-list [data-button="${B.X}"]`);
  await page.keyboard.press("y");
  check(await cell(B.X) === "Y" && await cell(B.Y) === "X", `X takes Y's key and Y X's (${await cell(B.X)}, ${await cell(B.Y)})`);
  await page.click("#controls-done");
  check(!await panelShown() && await page.$eval("#cover", (e) => !e.hidden), "Done closes the panel; the game has not started");
  const how = () => page.$eval("#cover-how", (e) => e.textContent);
  check(await how() === "K: Game A, B: Game B, S changes the display", `the cover's line names the new key: "${await how()}"`);

  // Kept across a reload: the panel, the cover's line and the game all use it.
  await load(page, { start: false });
  check(await how() === "K: Game A, B: Game B, S changes the display", `after a reload too: "${await how()}"`);
  await open();
  check(await cell(B.A) === "K" && await cell(B.X) === "Y", `after a reload the panel shows K for A, Y for X (${await cell(B.A)}, ${await cell(B.X)})`);
  await page.keyboard.press("Escape");
  check(!await panelShown(), "Escape closes the panel");
  await page.click("#cover");
  await waitFor(page, (s) => field(s, "mode") === "2", 10000, "attract mode runs");
  for (const [key, want] of [["k", B.A], ["y", B.X], ["x", B.Y], ["a", null]]) {
    await buttonLog(page);
    await page.keyboard.down(key);
    if (want === null) {
      await sleep(100);
      const seen = await buttonLog(page);
      check(seen.every((s) => s === 0), `after the reload ${key} is no button (${seen})`);
    } else {
      const seen = await waitForSnapshot(page, (s) => s === bit(want), `${key} holds ${nameOf(want)}`);
      check(seen.every((s) => s === bit(want)), `after the reload ${key} holds ${nameOf(want)}`);
    }
    await page.keyboard.up(key);
    if (want !== null) await waitForSnapshot(page, (s) => s === 0, `${key} let go`);
  }

  // Defaults: the desktop's keys, kept too.
  await load(page, { start: false });
  await open();
  await page.click("#controls-defaults");
  check(await cell(B.A) === "A" && await cell(B.X) === "X", `Defaults gives A and X their keys (${await cell(B.A)}, ${await cell(B.X)})`);
  await page.click("#controls-done");
  check(await how() === "A: Game A, B: Game B, S changes the display", `and the cover's line the desktop's: "${await how()}"`);
  await load(page, { start: false });
  await open();
  check(await cell(B.A) === "A", `after a reload A is still A's key (${await cell(B.A)})`);
  if (option("--shots")) await page.screenshot({ path: join(option("--shots"), "controls-panel.png") });
  await page.close();
};

// Each touch button pressed and released, as real touches.
tests.TouchButtons = async () => {
  const page = await openPage("touch buttons", phone);
  await load(page, { start: false });
  await page.tap("#cover");
  await waitFor(page, (s) => field(s, "mode") === "2", 10000, "a tap starts the game");
  await page.tap('#keys [data-button="12"]');
  await waitFor(page, (s) => field(s, "mode") === "12", 5000, "the A button starts Game A");
  await page.evaluate(() => { Module.bigtopTestPace = 2; });
  const buttons = await page.$$eval(".pad button[data-button]", (list) => list.map((b) => {
    const r = b.getBoundingClientRect();
    return { label: b.getAttribute("aria-label") || b.textContent, id: Number(b.dataset.button),
      x: r.left + r.width / 2, y: r.top + r.height / 2 };
  }));
  check(buttons.length === 11, `eleven touch buttons (${buttons.map((b) => b.label)})`);
  buttons.sort((a, b) => (a.id === B.Start) - (b.id === B.Start)); // Start ends the game: last
  for (const button of buttons) {
    await buttonLog(page);
    await page.touchscreen.touchStart(button.x, button.y);
    const held = await page.$eval(`.pad [data-button="${button.id}"]`, (b) => b.classList.contains("held"));
    const seen = await waitForSnapshot(page, (s) => s === bit(button.id), `${button.label} pressed`);
    await page.touchscreen.touchEnd();
    check(seen.length > 0 && seen.every((s) => s === bit(button.id)), `the ${button.label} button holds ${nameOf(button.id)} while touched`);
    check(held, `the ${button.label} button shows it is held`);
    // Start ends the game at once (and, still held, would leave attract mode too).
    if (button.id !== B.Start) await waitForSnapshot(page, (s) => s === 0, `${button.label} let go`);
  }
  await waitFor(page, (s) => field(s, "mode") !== "12", 5000, "Start ended the game");
  const view = await page.evaluate(() => ({ scrollY: window.scrollY, scale: window.visualViewport.scale }));
  check(view.scrollY === 0 && view.scale === 1, "touching does not scroll or zoom the page");
  // The full-screen button says what a tap on it does now.
  for (const [want, label] of [[true, "Exit full screen"], [false, "Full screen"]]) {
    await page.tap("#fullscreen");
    const done = await page.waitForFunction((w) => (document.fullscreenElement !== null) === w, { timeout: 3000 }, want)
      .then(() => true, () => false);
    const text = await page.$eval("#fullscreen", (b) => b.textContent);
    check(done && text === label, `${want ? "in" : "out of"} full screen the button says "${text}"`);
  }
  await page.close();
};

// What reached the canvas after every change, the brief frames
// included (the blinking letter, the volume bar, a move and back), against
// the native renderer's frame of the same state.
tests.EveryFrameReachesTheCanvas = async () => {
  const page = await openPage("every frame", desktop);
  await load(page, { pace: 4, table: lowTable() });
  await page.evaluate(() => {
    const test = Module.bigtopTest;
    test.frameLog = [];
    test.entry = null;
    const opened = Module.bigtopPage.initialsEntry;
    Module.bigtopPage.initialsEntry = (open) => {
      opened(open);
      test.entry = open ? { cursor: 0, last: -1, before: null } : null;
    };
    // The cursor follows the rule of src/scores/entry.cpp: the first held
    // button of each snapshot the game read, Left and Right acting once per
    // press, between places 0 and 2.
    const followCursor = () => {
      for (const held of test.buttons()) {
        let first = -1;
        for (let b = 0; b < 19 && first < 0; ++b) if (held & (2 ** b)) first = b;
        if (!test.entry) continue;
        if (first !== test.entry.last && first === 2) test.entry.cursor = Math.max(0, test.entry.cursor - 1);
        if (first !== test.entry.last && first === 6) test.entry.cursor = Math.min(2, test.entry.cursor + 1);
        test.entry.last = [0, 2, 4, 6].includes(first) ? first : -1;
      }
    };
    const frameDone = test.frameDone;
    test.frameDone = () => {
      const log = test.frameLog;
      const before = log ? log.length : 0;
      followCursor();
      frameDone();
      if (!test.entry) return;
      // The entry draws its page before it reads the buttons: a frame shows
      // the letters and the cursor as the frame before left them.
      const table = test.state().split(" table=")[1];
      const drawn = test.entry.before || { cursor: test.entry.cursor, table };
      test.entry.before = { cursor: test.entry.cursor, table };
      if (log && log.length > before) log[before].entry = drawn;
    };
  });
  await sleep(400); // attract mode and its pages
  await tap(page, "a");
  await waitFor(page, (s) => field(s, "mode") === "12", 5000, "A starts Game A");
  await tap(page, "ArrowRight");
  await tap(page, "ArrowLeft"); // a move and back
  await tap(page, "s"); // the colour style
  await tap(page, "Equal"); // the volume bar, shown for a second
  await sleep(400);
  await page.evaluate(() => Module._bigtopTestOneMissLeft());
  await page.waitForFunction(() => document.body.classList.contains("entry"), { timeout: 30000 });
  await sleep(300); // the letter blinks
  await tap(page, "ArrowUp");
  await sleep(250);
  await tap(page, "ArrowRight");
  await sleep(300);
  await tap(page, "b");
  await sleep(200);
  const log = await page.evaluate(() => { const l = Module.bigtopTest.frameLog; Module.bigtopTest.frameLog = null; return l; });
  const candidatesOf = (frame) => {
    const entry = frame.entry ? { ...frame.entry, row: 0 } : null;
    return frameOptions(entry ? frame.state.replace(/table=\S+/, `table=${entry.table}`) : frame.state, entry);
  };
  renderNatively(log.flatMap(candidatesOf));
  let matched = 0;
  const misses = [];
  const seen = { play: 0, bar: 0, blinkOn: 0, blinkOff: 0, colour: 0, attract: 0 };
  for (const frame of log) {
    const s = frame.state;
    const entry = frame.entry;
    const candidates = candidatesOf(frame);
    const at = candidates.findIndex((args) => rgbHash(nativeFrame(args).rgb) === frame.canvas);
    if (at >= 0) {
      ++matched;
      if (entry) seen[at === 0 ? "blinkOn" : "blinkOff"]++;
      else if (field(s, "mode") === "12") seen.play++;
      else seen.attract++;
      if (!entry && field(s, "bar") !== "0") seen.bar++;
      if (field(s, "style") === "1") seen.colour++;
    } else {
      misses.push(`#${log.indexOf(frame)} ${s.replace(/lit=\S+ /, "")} entry=${JSON.stringify(frame.entry)}`);
      if (process.env.BIGTOP_E2E_DEBUG) {
        for (const other of log.slice(Math.max(0, log.indexOf(frame) - 3), log.indexOf(frame) + 3)) {
          console.log(`  ${other.canvas} ${JSON.stringify(other.entry)} ${other.state.replace(/ lit=\S+/, "").slice(0, 200)}`);
        }
      }
    }
  }
  check(misses.length === 0 && log.length > 20, `all ${log.length} frames on the canvas are the renderer's frames ` +
    `of their states (${matched} matched${misses.length ? `; first differing: ${misses[0]}` : ""})`);
  check(Object.values(seen).every((n) => n > 0), `they include play, the volume bar, both blink phases, colour ` +
    `and attract frames (${JSON.stringify(seen)})`);
  await page.close();
};

// A Start that ends a game never also leaves: held from the game through
// the hold into attract mode, by key and by touch, the page plays on; let go
// and pressed again in attract mode, it shows the thanks card.
tests.HeldStart = async () => {
  const thanksShown = (page) => page.$eval("#thanks", (e) => !e.hidden);
  const held = [
    { name: "Escape", device: desktop, down: (page) => page.keyboard.down("Escape"), up: (page) => page.keyboard.up("Escape"),
      again: (page) => tap(page, "Escape"), start: (page) => tap(page, "a") },
    { name: "the Start button", device: phone,
      down: async (page) => {
        const r = await page.$eval(`.pad [data-button="${B.Start}"]`, (b) => b.getBoundingClientRect().toJSON());
        await page.touchscreen.touchStart(r.x + r.width / 2, r.y + r.height / 2);
      },
      up: (page) => page.touchscreen.touchEnd(),
      again: (page) => page.tap(`.pad [data-button="${B.Start}"]`),
      start: (page) => page.tap('#keys [data-button="12"]') },
  ];
  for (const way of held) {
    const page = await openPage(`held Start (${way.name})`, way.device);
    await load(page, { pace: 8 });
    await way.start(page);
    await waitFor(page, (s) => field(s, "mode") === "12", 5000, `${way.name}: A starts Game A`);
    await way.down(page);
    await waitFor(page, (s) => field(s, "mode") === "4", 5000, `${way.name}: Start ends the game, the hold follows`);
    // Held through the hold's ten seconds (1.25 s at this pace) into attract mode.
    await waitFor(page, (s) => field(s, "mode") === "2", 10000, `${way.name} held: the hold ends in attract mode`);
    await sleep(300);
    check(!(await thanksShown(page)) && field(await state(page), "mode") === "2",
      `${way.name} held from the game into attract mode does not leave`);
    await way.up(page);
    await sleep(100);
    await way.again(page);
    await page.waitForFunction(() => !document.getElementById("thanks").hidden, { timeout: 10000 })
      .then(() => check(true, `${way.name} pressed again in attract mode leaves (the thanks card)`))
      .catch(() => check(false, `${way.name} pressed again in attract mode leaves (the thanks card)`));
    await page.close();
  }
};

// The whole way: play, lose, enter initials, leave mid-entry, come back to
// find the entry; Start in attract mode thanks the player, a key plays again.
tests.PlayAndKeepAScore = async () => {
  const page = await openPage("play and keep", desktop);
  await load(page, { table: lowTable() });
  await toInitialsEntry(page);
  await tap(page, "ArrowUp");
  const s = await waitFor(page, (x) => entryOf(x)?.startsWith("B"), 5000, "Up changes the first letter");
  const entry = entryOf(s);
  await page.goto("about:blank");
  await load(page, { pace: 16 });
  const back = await waitFor(page, (x) => field(x, "page") === "3/1", 30000, "attract mode shows the high-score page");
  check(field(back, "table").split(",").includes(entry), `left mid-entry and loaded again, the table holds ${entry}`);
  await tap(page, "Escape");
  await page.waitForFunction(() => !document.getElementById("thanks").hidden, { timeout: 10000 });
  check(true, "Start in attract mode shows the thanks card");
  await Promise.all([page.waitForNavigation({ waitUntil: "load" }), page.keyboard.press("Enter")]);
  await page.waitForFunction(() => Module.bigtopTest && Module.bigtopTest.startedAt > 0, { timeout: 10000 });
  check(true, "a key on the thanks card starts the game again");
  await page.close();
};

// A game played in the page is kept and shared; its link watched in the page
// and checked by the desktop's bigtop --verify give the same verdict; a
// desktop recording opened in the page is verified; a forged link is watched
// and found out; a malformed link and a stranger's file are refused with
// one message, and nothing else happens.
function verifyNatively(text) {
  if (!existsSync(nativeBigtop)) {
    throw new Error(`no native bigtop at ${nativeBigtop}: build it (cmake --build build/package --target bigtop) ` +
      "or point BIGTOP_NATIVE_BUILD at a native build tree");
  }
  const work = mkdtempSync(join(tmpdir(), "bigtop-verify-"));
  writeFileSync(join(work, "game.txt"), text);
  const run = spawnSync(nativeBigtop, ["--verify", join(work, "game.txt")], { encoding: "utf8" });
  rmSync(work, { recursive: true, force: true });
  return { status: run.status, line: run.stdout.trim() };
}
// The entries of a recording's BUTTONS or CLOCK field (HACKING.md, the
// text): base64url bytes of varints; a button entry of code 19 and a clock
// entry of run 3 or more carry one more varint.
const shown = (page, id) => page.$eval(`#${id}`, (e) => !e.hidden).catch(() => false);
const messageOf = (page) => page.$eval("#share-message-text", (e) => e.textContent);
async function verdictOf(page, what) {
  // Polled across the page's own reload: its elements may not be there yet.
  await page.waitForFunction(() => document.getElementById("share-message")?.hidden === false &&
    /verified: /.test(document.getElementById("share-message-text")?.textContent), { timeout: 60000 })
    .catch(() => check(false, `${what}: a verdict is shown`));
  return messageOf(page);
}
const keptFiles = (page) => page.evaluate(() => Module.FS.readdir("/data").filter((n) => !n.startsWith("."))
  .map((n) => [n, Array.from(Module.FS.readFile(`/data/${n}`)).join(",")]));

tests.ShareAGame = async () => {
  await context.overridePermissions(address, ["clipboard-read", "clipboard-write", "clipboard-sanitized-write"]);
  const page = await openPage("share a game", desktop);
  // No share sheet here: the link goes to the clipboard.
  await page.evaluateOnNewDocument(() => { delete Navigator.prototype.share; });
  await load(page, { pace: 16 });
  await tap(page, "a");
  await waitFor(page, (s) => field(s, "mode") === "12", 5000, "A starts Game A");
  // Moves, and the volume turned down: the first press shows the bar, the
  // second, within the bar's second of the game's time (at the real pace
  // here), turns it down.
  for (const key of ["ArrowLeft", "ArrowRight"]) await tap(page, key);
  await page.evaluate(() => { Module.bigtopTestPace = 1; });
  for (const key of ["-", "-"]) await tap(page, key);
  await page.evaluate(() => { Module.bigtopTestPace = 16; });
  await tap(page, "ArrowLeft");
  await page.waitForFunction(() => !document.getElementById("share-last").hidden, { timeout: 60000 });
  const score = Number(field(await state(page), "score"));
  // The game just played is shared from the card shown on leaving: an
  // initials entry, if the score earned one, is closed with B, and Start
  // in attract mode leaves.
  const until = Date.now() + 20000;
  while (await page.$eval("#thanks", (e) => e.hidden) && Date.now() < until) {
    await tap(page, await page.evaluate(() => document.body.classList.contains("entry")) ? "b" : "Escape");
    await sleep(100);
  }
  await page.click("#share-last");
  await page.waitForFunction(() => !document.getElementById("share-link").hidden, { timeout: 5000 });
  const link = await page.$eval("#share-link", (e) => e.textContent);
  const copied = await page.evaluate(() => navigator.clipboard.readText()).catch((error) => `(${error.message})`);
  check(copied === link && link.startsWith(`${address}#watch=bigtop2.`) && link.length <= 1500,
    `"Share this game" copies its link (${link.length} characters)`);
  // The page's game clock holds as the desktop's: a rest ends where the game
  // said, or where it began when input woke it, never anywhere else.
  const ends = await page.evaluate((text) => {
    const bytes = new TextEncoder().encode(text);
    const at = Module._malloc(bytes.length + 1);
    Module.HEAPU8.set(bytes, at);
    Module.HEAPU8[at + bytes.length] = 0;
    try {
      return Module.UTF8ToString(Module._bigtopTestRestEnds(at));
    } finally {
      Module._free(at);
    }
  }, link.split("#watch=")[1]);
  const [changes, woken, elsewhere] = ends.split(" ").map(Number);
  check(changes >= 2 && woken <= changes && elsewhere === 0,
    `frames woken early: ${woken}, ended elsewhere: ${elsewhere}, button changes: ${changes}`);
  const kept = await page.evaluate(() => Module.FS.readFile("/data/best-game-a.txt", { encoding: "utf8" }));
  check(kept.split("\n").includes(link.split("#watch=")[1]), "the game is kept as Game A's best, the link's recording");
  await page.click("#share-message-buttons button");
  await page.goto("about:blank");
  await load(page, { start: false });
  await page.click("#kept-open");
  const rows = await page.$$eval(".kept-game span", (spans) => spans.map((s) => s.textContent));
  const summary = new RegExp(`^${score.toLocaleString("en-US")} in Game A, \\d+:\\d\\d played$`);
  check(rows.length === 1 && summary.test(rows[0]), `the kept games list it: ${rows.join("; ")}`);

  const native = verifyNatively(link);
  check(native.status === 0 && native.line.startsWith(`verified: ${rows[0]}`),
    `bigtop --verify on the link's text: ${native.line}`);
  await page.goto("about:blank");
  await page.goto(link, { waitUntil: "load" });
  await page.waitForFunction((words) => document.getElementById("cover-text").textContent.endsWith(words),
    { timeout: 20000 }, rows[0]).catch(() => {});
  const before = await keptFiles(page);
  check(await page.evaluate(() => localStorage.getItem("bigtop-volume")) === "48", "the player's game kept its volume");
  await page.evaluate(() => localStorage.removeItem("bigtop-volume"));
  check(/^Click or press a key to watch /.test(await page.$eval("#cover-text", (e) => e.textContent)),
    "opened, the link offers its game to watch");
  await page.evaluate(() => { Module.bigtopTestPace = 16; });
  await page.click("#cover");
  check(await shown(page, "watching"), "watching is marked over the picture");
  const verdict = await verdictOf(page, "the link watched in the page");
  check(verdict === native.line, `watched in the page: "${verdict}", as the desktop says`);
  check(JSON.stringify(await keptFiles(page)) === JSON.stringify(before) &&
    await page.evaluate(() => localStorage.getItem("bigtop-volume")) === null,
  "watching saved nothing: no table, no kept game, not the volume its presses turned down");
  // The fragment is dropped (a navigation within the page), then the page loads again.
  await page.click("#share-message-buttons button");
  await page.waitForFunction(() => window.Module && Module.bigtopTest && Module.bigtopTest.startedAt > 0 &&
    location.hash === "", { timeout: 10000 });
  await waitFor(page, (s) => field(s, "mode") === "2", 10000, "back to playing");
  check(!page.url().includes("#watch="), "\"Back to playing\" plays again, the link left behind");

  // A forged score is watched and found out; a malformed link is refused.
  const fields = link.split("#watch=")[1].split(".");
  fields[8] = String(score + 100);
  await page.goto("about:blank");
  await page.goto(`${address}#watch=${fields.join(".")}`, { waitUntil: "load" });
  await coverReady(page).catch(() => {});
  await page.evaluate(() => { Module.bigtopTestPace = 16; });
  await page.click("#cover");
  const forged = await verdictOf(page, "a forged score");
  check(forged === `not verified: the score does not add up: recorded ${(score + 100).toLocaleString("en-US")}, ` +
    `played ${score.toLocaleString("en-US")}`, `a forged score: "${forged}"`);
  await page.goto("about:blank");
  await page.goto(`${address}#watch=%3Cscript%3Ealert(1)%3C%2Fscript%3E`, { waitUntil: "load" });
  await coverReady(page);
  check(await shown(page, "share-message") && await messageOf(page) ===
    "This link's game cannot be watched: it is not a Big Top Bounce recording.", "a malformed link gets one message");
  await page.click("#share-message-buttons button");
  await page.click("#cover");
  await waitFor(page, (s) => field(s, "mode") === "2", 10000, "after a malformed link the game plays");
  check(!(await shown(page, "watching")), "and nothing is watched");
  await page.close();
};

tests.OpenARecording = async () => {
  const fixture = resolve(import.meta.dirname, "../../fuzz/recordings/kept-game-a");
  const native = verifyNatively(readFileSync(fixture, "utf8"));
  const page = await openPage("open a recording", desktop);
  await load(page, { start: false });
  // A stranger's file dropped on the page: one message.
  await page.evaluate(() => {
    const carried = new DataTransfer();
    carried.items.add(new File(["bigtop2.2.A.1.2.3\n"], "game.txt", { type: "text/plain" }));
    document.body.dispatchEvent(new DragEvent("drop", { dataTransfer: carried, bubbles: true, cancelable: true }));
  });
  await page.waitForFunction(() => !document.getElementById("share-message").hidden, { timeout: 5000 });
  check(await messageOf(page) === "That file cannot be watched: it has the wrong number of fields.",
    `a dropped stranger's file: "${await messageOf(page)}"`);
  await page.click("#share-message-buttons button");
  // The desktop's file, opened: watched at once.
  await page.click("#kept-open");
  const input = await page.$("#kept-file-input");
  await input.uploadFile(fixture);
  const verdict = await verdictOf(page, "a desktop recording opened in the page");
  check(native.status === 0 && verdict === native.line, `the desktop's file in the page: "${verdict}", as the desktop says`);
  await page.close();
};

// The speed goals, measured (scripts/bench-web.sh): first picture, main
// thread in attract mode, a hidden page's work, steps at the fastest pace.
tests.Bench = async () => {
  const page = await openPage("bench", desktop);
  const started = Date.now();
  await page.goto(address, { waitUntil: "load" });
  await coverReady(page);
  await page.keyboard.press("Enter");
  await page.waitForFunction(() => Module.bigtopTest.firstFrameAt > 0, { timeout: 10000 });
  const t = await page.evaluate(() => Module.bigtopTest);
  console.log(`bench: first picture ${(t.firstFrameAt - t.startedAt).toFixed(0)} ms after the start ` +
    `(the game's own start-up pause is 900 ms); the cover was ready ${t.readyAt.toFixed(0)} ms after navigation ` +
    `(${Date.now() - started} ms wall with the test's own steps)`);
  const session = await page.createCDPSession();
  await session.send("Performance.enable");
  const metric = async () => Object.fromEntries((await session.send("Performance.getMetrics")).metrics
    .map((m) => [m.name, m.value]));
  await waitFor(page, (s) => field(s, "mode") === "2", 5000, "attract mode runs");
  let before = await metric();
  await sleep(10000);
  let after = await metric();
  console.log(`bench: main thread ${(100 * (after.TaskDuration - before.TaskDuration) /
    (after.Timestamp - before.Timestamp)).toFixed(2)} % busy over 10 s of attract mode`);
  await setWindow(page, "minimized");
  await sleep(200);
  before = await metric();
  const framesBefore = await page.evaluate(() => Module.bigtopTest.frames);
  await sleep(5000);
  after = await metric();
  const framesAfter = await page.evaluate(() => Module.bigtopTest.frames);
  console.log(`bench: hidden, the main thread ran ${(1000 * (after.TaskDuration - before.TaskDuration)).toFixed(2)} ms ` +
    `of tasks in 5 s (${(2 * (after.TaskDuration - before.TaskDuration)).toFixed(3)} %, the protocol's own calls included) and ` +
    `the game made ${framesAfter - framesBefore} frames`);
  await setWindow(page, "normal");
  await page.evaluate(() => { Module._bigtopTestFastestPace(); Module.bigtopTest.stepLateness = []; });
  await sleep(5000);
  const lateness = await page.evaluate(() => {
    const list = Module.bigtopTest.stepLateness;
    Module.bigtopTest.stepLateness = null;
    return list.slice().sort((a, b) => a - b);
  });
  const at = (q) => lateness[Math.min(lateness.length - 1, Math.floor(q * lateness.length))];
  console.log(`bench: at the fastest pace ${lateness.length} steps came late by median ${at(0.5)} ms, ` +
    `99 % ${at(0.99)} ms, max ${lateness[lateness.length - 1]} ms (one rest is about 4 ms)`);
  await page.close();
};

// ---- Run the one named ----
try {
  if (!tests[testName]) throw new Error(`no test named ${testName}; known: ${Object.keys(tests).join(", ")}`);
  await tests[testName]();
} catch (error) {
  check(false, `${testName} stopped: ${error.message.split("\n")[0]}`);
}
await context.close().catch(() => {});
if (profile) {
  await browser.close();
  rmSync(profile, { recursive: true, force: true });
} else {
  await browser.disconnect();
}
server.close();
console.log(`e2e: ${testName} took ${((Date.now() - began) / 1000).toFixed(1)} s`);
if (failures.length > 0) {
  console.log(`e2e: ${failures.length} failures:\n  ${failures.join("\n  ")}`);
  console.log("0 passed, 1 failed");
  process.exit(1);
}
console.log("1 passed, 0 failed");
