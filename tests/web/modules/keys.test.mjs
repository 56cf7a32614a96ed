// The page's keyboard map (web/page/keys.js): the desktop's keys (README's
// controls table), found by the DOM event's key in either case, the keypad's
// by their code.
import assert from "node:assert/strict";
import { describe, test } from "node:test";
import { buttonOfKey, defaultKeys } from "../../../web/page/keys.js";

const B = { Up: 0, Left: 2, Down: 4, Right: 6, Start: 8, Select: 9, L: 10, R: 11, A: 12, B: 13, Y: 14, X: 15,
  VolUp: 16, VolDown: 17, Stick: 18 };

describe("the default keys", () => {
  // [key, code] as a browser sends them, and the button they hold.
  const cases = [
    ["ArrowUp", "ArrowUp", B.Up], ["ArrowDown", "ArrowDown", B.Down], ["ArrowLeft", "ArrowLeft", B.Left],
    ["ArrowRight", "ArrowRight", B.Right], ["Escape", "Escape", B.Start],
    ["a", "KeyA", B.A], ["A", "KeyA", B.A], ["b", "KeyB", B.B], ["B", "KeyB", B.B], ["x", "KeyX", B.X],
    ["X", "KeyX", B.X], ["y", "KeyY", B.Y], ["Y", "KeyY", B.Y], ["l", "KeyL", B.L], ["L", "KeyL", B.L],
    ["r", "KeyR", B.R], ["R", "KeyR", B.R], ["s", "KeyS", B.Select], ["S", "KeyS", B.Select],
    ["Tab", "Tab", B.Select], ["=", "Equal", B.VolUp], ["+", "Equal", B.VolUp], ["+", "NumpadAdd", B.VolUp],
    ["-", "Minus", B.VolDown], ["-", "NumpadSubtract", B.VolDown], [" ", "Space", B.Stick],
    // The keypad's keys by their place whatever Num Lock or the layout makes of them.
    ["Unidentified", "NumpadAdd", B.VolUp], ["Unidentified", "NumpadSubtract", B.VolDown],
    // A layout's letter by its meaning, wherever it sits (an AZERTY 'a' on KeyQ).
    ["a", "KeyQ", B.A], ["q", "KeyA", -1],
    // No button.
    ["q", "KeyQ", -1], ["Enter", "Enter", -1], ["Shift", "ShiftLeft", -1], ["1", "Numpad1", -1],
    ["ArrowUp", "Numpad8", B.Up], ["", "", -1], ["Dead", "BracketLeft", -1],
  ];
  for (const [key, code, want] of cases) {
    test(`${JSON.stringify(key)} (${code})`, () => assert.equal(buttonOfKey(defaultKeys, key, code), want));
  }
});

describe("a changed map", () => {
  test("the keys it names and nothing else", () => {
    const map = { ...defaultKeys, [B.A]: ["k"], [B.VolUp]: ["Numpad9"] };
    assert.equal(buttonOfKey(map, "k", "KeyK"), B.A);
    assert.equal(buttonOfKey(map, "K", "KeyK"), B.A);
    assert.equal(buttonOfKey(map, "a", "KeyA"), -1);
    assert.equal(buttonOfKey(map, "9", "Numpad9"), B.VolUp);
    assert.equal(buttonOfKey(map, "+", "NumpadAdd"), -1);
    assert.equal(buttonOfKey(map, "b", "KeyB"), B.B);
  });

  test("a keypad key by its place wins over another button's key by meaning", () => {
    const map = { [B.Up]: ["8"], [B.Down]: ["Numpad8"] };
    assert.equal(buttonOfKey(map, "8", "Numpad8"), B.Down);
    assert.equal(buttonOfKey(map, "8", "Digit8"), B.Up);
  });

  test("an empty map holds nothing", () => {
    assert.equal(buttonOfKey({}, "a", "KeyA"), -1);
  });
});
