// The no-hooks check (web/e2e/no_hooks.mjs) shown public pages it must
// reject: each a copy of the built public page with one hook let in, and the
// check must fail naming it. The built pages come from BIGTOP_SITE and
// BIGTOP_TEST_SITE (ctest sets them); without them the test skips, and with
// CI set that is a failure.
import assert from "node:assert/strict";
import { spawnSync } from "node:child_process";
import { appendFileSync, cpSync, existsSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";
import { after, describe, test } from "node:test";

const check = join(dirname(fileURLToPath(import.meta.url)), "../../web/e2e/no_hooks.mjs");
const site = process.env.BIGTOP_SITE;
const testSite = process.env.BIGTOP_TEST_SITE;
const built = Boolean(site && testSite && existsSync(join(site, "bigtop.wasm")) && existsSync(join(testSite, "bigtop.wasm")));
if (!built && process.env.CI) throw new Error("CI is set and BIGTOP_SITE / BIGTOP_TEST_SITE name no built pages");

const work = built ? mkdtempSync(join(tmpdir(), "bigtop-no-hooks-")) : null;
after(() => work && rmSync(work, { recursive: true, force: true }));

// The check run on a copy of the public page changed by `spoil`.
let copies = 0;
function runOn(spoil) {
  const copy = join(work, `site${copies++}`);
  cpSync(site, copy, { recursive: true });
  spoil(copy);
  const run = spawnSync(process.execPath, [check, copy, testSite], { encoding: "utf8" });
  return { status: run.status, failures: run.stdout.split("\n").filter((line) => line.startsWith("FAIL")) };
}

describe("the no-hooks check", { skip: !built && "no built pages (BIGTOP_SITE, BIGTOP_TEST_SITE)" }, () => {
  test("passes the public page as built", () => {
    const run = runOn(() => {});
    assert.deepEqual(run.failures, []);
    assert.equal(run.status, 0);
  });

  // How a hook could slip into the public page, and the name the check must give.
  const spoilt = [
    ["its js hands a hook to the page", (dir) => appendFileSync(join(dir, "bigtop.js"),
      '\nModule["_bigtopTestState"]=function(){};\n'), "_bigtopTestState"],
    ["its js hands over a function of no hook's name", (dir) => appendFileSync(join(dir, "bigtop.js"),
      '\nModule["_peekAtTheGame"]=function(){};\n'), "_peekAtTheGame"],
    ["it loads the test page's script", (dir) => {
      const page = join(dir, "index.html");
      writeFileSync(page, readFileSync(page, "utf8").replace("</body>", '<script type="module" src="test_hooks.js"></script>\n</body>'));
    }, "test_hooks"],
    ["a module of it keeps the test page's bookkeeping", (dir) => appendFileSync(join(dir, "page.js"),
      "\nexport const frameLog = [];\n"), "frameLog"],
    ["a file of the test page was copied in", (dir) => cpSync(join(testSite, "test_hooks.js"), join(dir, "test_hooks.js")),
      "test_hooks.js"],
    ["its wasm is the test page's", (dir) => cpSync(join(testSite, "bigtop.wasm"), join(dir, "bigtop.wasm")),
      "public wasm exports"],
  ];
  for (const [what, spoil, offender] of spoilt) {
    test(`fails when ${what}, naming ${offender}`, () => {
      const run = runOn(spoil);
      assert.equal(run.status, 1);
      assert.ok(run.failures.some((line) => line.includes(offender)), `no failure names ${offender}: ${run.failures.join(" | ")}`);
    });
  }
});
