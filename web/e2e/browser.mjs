// One headless Chromium for all the page tests of a ctest run, so each test
// pays for a browser context, not for a browser:
//   node browser.mjs start STATE_FILE [--chromium PATH]   starts it, writes how to reach it
//   node browser.mjs stop STATE_FILE                      ends it and removes its profile
// A Chromium that cannot start skips the page tests (chromium.mjs, skipOrFail).
import { spawn } from "node:child_process";
import { existsSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import puppeteer from "puppeteer-core";
import { chromiumFlags, skipOrFail } from "./chromium.mjs";

const [command, stateFile] = process.argv.slice(2);
const at = process.argv.indexOf("--chromium");
const chromium = at >= 0 ? process.argv[at + 1] : process.env.BIGTOP_CHROMIUM || "/usr/bin/chromium";
const sleep = (ms) => new Promise((done) => setTimeout(done, ms));
function unavailable(why) {
  writeFileSync(stateFile, JSON.stringify({ unavailable: why }));
  skipOrFail("browser", why);
}

if (command === "start") {
  if (!existsSync(chromium)) unavailable(`no ${chromium}`);
  const profile = mkdtempSync(join(tmpdir(), "bigtop-chromium-"));
  const child = spawn(chromium, [...chromiumFlags, "--remote-debugging-port=0", `--user-data-dir=${profile}`,
    "about:blank"], { detached: true, stdio: "ignore" });
  let failed = null;
  child.on("error", (error) => { failed = error.message; });
  child.on("exit", (code) => { failed = failed || `it exited (${code})`; });
  const portFile = join(profile, "DevToolsActivePort");
  for (let i = 0; i < 400 && !failed && !existsSync(portFile); ++i) await sleep(50);
  const lines = existsSync(portFile) ? readFileSync(portFile, "utf8").split("\n") : [];
  if (failed || lines.length < 2) {
    if (!failed) child.kill();
    rmSync(profile, { recursive: true, force: true });
    unavailable(failed || "no DevTools port after 20 s");
  }
  const ws = `ws://127.0.0.1:${lines[0]}${lines[1]}`;
  const browser = await puppeteer.connect({ browserWSEndpoint: ws });
  console.log(`browser: ${await browser.version()} at ${ws}`);
  await browser.disconnect();
  writeFileSync(stateFile, JSON.stringify({ ws, pid: child.pid, profile }));
  child.unref();
  process.exit(0);
} else if (command === "stop") {
  if (!existsSync(stateFile)) process.exit(0);
  const state = JSON.parse(readFileSync(stateFile, "utf8"));
  rmSync(stateFile, { force: true });
  if (state.unavailable) process.exit(0);
  try {
    const browser = await puppeteer.connect({ browserWSEndpoint: state.ws });
    await browser.close();
  } catch {
    try { process.kill(state.pid); } catch { /* already gone */ }
  }
  for (let i = 0; i < 100; ++i) {
    try { process.kill(state.pid, 0); } catch { break; }
    await sleep(50);
  }
  rmSync(state.profile, { recursive: true, force: true });
  console.log("browser: stopped");
} else {
  console.log("usage: node browser.mjs start|stop STATE_FILE [--chromium PATH]");
  process.exit(2);
}
