// The map the Controls panel keeps in the browser (web/page/controls.js):
// read back at the next visit, or the defaults when there is none, it
// cannot be read (a bad copy is dropped), or there is no storage.
import assert from "node:assert/strict";
import { test } from "node:test";
import { keptKeys, keptKeysName } from "../../../web/page/controls.js";
import { defaultKeys, withKey } from "../../../web/page/keys.js";

function storage(kept) {
  const items = new Map(kept === undefined ? [] : [[keptKeysName, kept]]);
  return { items, getItem: (k) => (items.has(k) ? items.get(k) : null), removeItem: (k) => items.delete(k),
    setItem: (k, v) => items.set(k, v) };
}

test("a kept map is the map", () => {
  const map = withKey(defaultKeys, 12, "k");
  const kept = storage(JSON.stringify(map));
  assert.deepEqual(keptKeys(kept), map);
  assert.ok(kept.items.has(keptKeysName));
});

test("nothing kept: the defaults", () => {
  assert.equal(keptKeys(storage()), defaultKeys);
});

test("a copy that cannot be read: the defaults, and the copy is dropped", () => {
  for (const bad of ["{", JSON.stringify({ 12: ["b"] }), "[]"]) {
    const kept = storage(bad);
    assert.equal(keptKeys(kept), defaultKeys, bad);
    assert.ok(!kept.items.has(keptKeysName), bad);
  }
});

test("storage that refuses (private mode, a blocked site): the defaults", () => {
  const refusing = { getItem() { throw new Error("SecurityError"); }, removeItem() { throw new Error("SecurityError"); } };
  assert.equal(keptKeys(refusing), defaultKeys);
});
