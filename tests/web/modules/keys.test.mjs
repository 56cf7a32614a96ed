// The page's keyboard map (web/page/keys.js): the desktop's keys (README's
// controls table), found by the DOM event's key in either case, the keypad's
// by their code.
import assert from "node:assert/strict";
import { describe, test } from "node:test";
import { buttonOfKey, defaultKeys, keyLabel, keyName, readKeys, withKey } from "../../../web/page/keys.js";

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

describe("changing a key in the Controls panel", () => {
  // Every key of a map on one button only, and every button with a key.
  const sound = (map) => {
    const all = Object.values(map).flat();
    return new Set(all).size === all.length && Object.values(map).every((names) => names.length > 0);
  };

  test("a key is kept by the name its button is found by", () => {
    const cases = [["A", "KeyA", "a"], ["k", "KeyK", "k"], ["Tab", "Tab", "Tab"], [" ", "Space", " "],
      ["+", "NumpadAdd", "NumpadAdd"], ["5", "Numpad5", "Numpad5"], ["ArrowUp", "Numpad8", "Numpad8"], ["é", "Digit2", "é"]];
    for (const [key, code, want] of cases) {
      const name = keyName(key, code);
      assert.equal(name, want, `${key} (${code})`);
      assert.equal(buttonOfKey(withKey(defaultKeys, B.Y, name), key, code), B.Y, `${key} (${code}) then holds Y`);
    }
  });

  // [button, the key pressed for it, what the map then holds for the buttons that changed]
  const cases = [
    ["a free key", B.A, "k", { [B.A]: ["k"] }],
    ["the key it has", B.A, "a", { [B.A]: ["a"] }],
    ["one of two keys of a button", B.Select, "Tab", { [B.Select]: ["Tab"] }],
    ["another button's only key: they swap", B.A, "b", { [B.A]: ["b"], [B.B]: ["a"] }],
    ["one of another button's two keys: it keeps the other", B.A, "Tab", { [B.A]: ["Tab"], [B.Select]: ["s"] }],
    ["another button's only key, from a button of two keys", B.Select, "a", { [B.Select]: ["a"], [B.A]: ["s", "Tab"] }],
    ["the keypad's plus, Vol +'s third key", B.Start, "NumpadAdd", { [B.Start]: ["NumpadAdd"], [B.VolUp]: ["+", "="] }],
  ];
  for (const [what, button, name, changes] of cases) {
    test(what, () => {
      const map = withKey(defaultKeys, button, name);
      assert.deepEqual(map, { ...defaultKeys, ...changes });
      assert.ok(sound(map));
    });
  }

  test("any run of changes leaves every key on one button and every button a key", () => {
    const buttons = Object.keys(defaultKeys).map(Number);
    const names = [...new Set(Object.values(defaultKeys).flat()), "k", "Numpad5", "Enter"];
    let map = defaultKeys;
    let seed = 7;
    for (let i = 0; i < 500; ++i) {
      seed = (seed * 1103515245 + 12345) % 2147483648;
      const button = buttons[seed % buttons.length];
      const name = names[(seed >> 8) % names.length];
      map = withKey(map, button, name);
      assert.ok(sound(map), `after ${name} for ${button}: ${JSON.stringify(map)}`);
      assert.equal(buttonOfKey(map, name, name), button);
    }
  });

  test("the defaults are untouched", () => {
    withKey(defaultKeys, B.A, "b");
    assert.deepEqual(defaultKeys[B.A], ["a"]);
    assert.deepEqual(defaultKeys[B.B], ["b"]);
  });
});

describe("the kept map", () => {
  test("a kept map reads back as it was; buttons it leaves out keep their defaults", () => {
    const map = withKey(withKey(defaultKeys, B.A, "k"), B.Start, "q");
    assert.deepEqual(readKeys(JSON.stringify(map)), map);
    assert.deepEqual(readKeys(JSON.stringify({ [B.A]: ["k"] })), { ...defaultKeys, [B.A]: ["k"] });
    assert.deepEqual(readKeys("{}"), { ...defaultKeys });
  });

  // Whatever the browser kept, a bad map gives the defaults (null), never a
  // map that loses a button or puts a key on two.
  const bad = [
    ["not JSON", "{12:"], ["empty", ""], ["null", "null"], ["a list", "[[\"a\"]]"], ["a number", "12"],
    ["an unknown button", JSON.stringify({ 19: ["k"] })], ["a direction between two", JSON.stringify({ 1: ["k"] })],
    ["a button with no key", JSON.stringify({ 12: [] })], ["keys not a list", JSON.stringify({ 12: "a" })],
    ["an empty name", JSON.stringify({ 12: [""] })], ["a name not a string", JSON.stringify({ 12: [65] })],
    ["a good name and a number", JSON.stringify({ 12: ["k", 65] })], ["a good name and an empty one", JSON.stringify({ 12: ["k", ""] })],
    ["a key on two buttons", JSON.stringify({ 12: ["b"] })], ["a key twice on one", JSON.stringify({ 12: ["k", "k"] })],
    ["a prototype's name", JSON.stringify({ toString: ["k"] })], ["__proto__", '{"__proto__": {"12": ["k"]}}'],
  ];
  for (const [what, text] of bad) {
    test(`${what}: the defaults`, () => assert.equal(readKeys(text), null));
  }
});

describe("how the panel shows a key", () => {
  const cases = [["a", "A"], [" ", "Space"], ["ArrowUp", "↑"], ["ArrowDown", "↓"], ["ArrowLeft", "←"], ["ArrowRight", "→"],
    ["Escape", "Esc"], ["Tab", "Tab"], ["=", "="], ["NumpadAdd", "Keypad +"], ["NumpadSubtract", "Keypad −"],
    ["NumpadMultiply", "Keypad *"], ["NumpadDivide", "Keypad /"], ["NumpadDecimal", "Keypad ."],
    ["NumpadEnter", "Keypad Enter"], ["Numpad7", "Keypad 7"], ["F2", "F2"], ["Enter", "Enter"]];
  for (const [name, want] of cases) test(JSON.stringify(name), () => assert.equal(keyLabel(name), want));
});
