// The public page carries no test hook (node no_hooks.mjs SITE TEST_SITE):
// the functions the game's js hands to the page (Module["_name"]) are the
// runtime's and the page's own (main, bigtopPageClosing, and the kept games'
// way in, web/page/recordings.cpp) only; no file of the
// public folder names a hook of the test page, the test page's script or its
// bookkeeping; the wasm exports no more than that. The test page, built from
// the same objects plus the hooks, must show every one of them, so the names
// looked for are the ones that exist.
import { readdirSync, readFileSync } from "node:fs";
import { join } from "node:path";

const [site, testSite] = process.argv.slice(2);
const failures = [];
const check = (ok, what) => {
  console.log(`${ok ? "ok  " : "FAIL"} ${what}`);
  if (!ok) failures.push(what);
};

const handedOver = (dir) => new Set([...readFileSync(join(dir, "bigtop.js"), "utf8")
  .matchAll(/Module\["(_[A-Za-z0-9_]+)"\]=/g)].map((m) => m[1]));
const runtime = (name) => /^(_main|_malloc|_free|__.*|_asyncify_.*)$/.test(name);
const pageOwn = new Set(["_bigtopPageClosing", "_bigtopRecordingProblem", "_bigtopRecordingSummary", "_bigtopWatch"]);
const wasmExports = (dir) => WebAssembly.Module.exports(new WebAssembly.Module(readFileSync(join(dir, "bigtop.wasm"))));

const publicNames = handedOver(site);
const testNames = handedOver(testSite);
const hooks = [...testNames].filter((name) => !publicNames.has(name));
check(hooks.length > 0 && hooks.every((name) => name.startsWith("_bigtopTest")),
  `the test page's own functions are its hooks: ${hooks.join(", ")}`);
const strange = [...publicNames].filter((name) => !runtime(name) && !pageOwn.has(name));
check(strange.length === 0, `the public page hands over only the runtime's and ${[...pageOwn].join(", ")}` +
  (strange.length ? ` (also: ${strange.join(", ")})` : ""));

// Words only the test build has: its hooks' names, its script, its bookkeeping.
const testWords = ["bigtopTest", "test_hooks", "frameLog", "stepLateness", "frameDone", "FastestPace", "LastStep"];
for (const word of testWords) {
  const inTest = readdirSync(testSite).some((file) => readFileSync(join(testSite, file)).includes(word));
  check(inTest, `the test page holds "${word}"`);
}
for (const file of readdirSync(site)) {
  const bytes = readFileSync(join(site, file));
  const found = testWords.filter((word) => bytes.includes(word));
  check(found.length === 0, `public ${file} names no test hook${found.length ? ` (found ${found.join(", ")})` : ""}`);
}
const publicExports = wasmExports(site).length;
const testExports = wasmExports(testSite).length;
check(testExports - publicExports === hooks.length,
  `the public wasm exports ${publicExports} functions and memories, the test page's ${hooks.length} more`);

console.log(`${failures.length === 0 ? 1 : 0} passed, ${failures.length === 0 ? 0 : 1} failed`);
process.exit(failures.length === 0 ? 0 : 1);
