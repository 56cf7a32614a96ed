// Gamepads (web/page/pads.js): a pad with the standard mapping reads as the
// handheld's buttons by that mapping's layout; any other pad as the desktop
// reads a pad: its first eight buttons A, B, X, Y, L, R, Select, Start, its
// first two axes the stick.
import assert from "node:assert/strict";
import { describe, test } from "node:test";
import { padButtons, padsButtons } from "../../../web/page/pads.js";

// The handheld's buttons (src/platform/platform.h), written out here.
const B = { Up: 0, UpLeft: 1, Left: 2, DownLeft: 3, Down: 4, DownRight: 5, Right: 6, UpRight: 7, Start: 8,
  Select: 9, L: 10, R: 11, A: 12, B: 13, Y: 14, X: 15, VolUp: 16, VolDown: 17, Stick: 18 };
const bits = (...names) => names.reduce((held, name) => held | (1 << B[name]), 0);
const named = (held) => Object.keys(B).filter((name) => held & (1 << B[name])).join("+") || "nothing";

// A pad as navigator.getGamepads() lists it, with these buttons down.
function pad(mapping, down = [], axes = [0, 0], count = 17) {
  return { mapping, connected: true, axes: [...axes, 0, 0],
    buttons: Array.from({ length: count }, (_, i) => ({ pressed: down.includes(i), value: down.includes(i) ? 1 : 0 })) };
}

describe("a pad with the standard mapping", () => {
  // The standard mapping's buttons by number, and what each is in the game.
  const layout = [
    [0, "bottom face", "A"], [1, "right face", "B"], [2, "left face", "X"], [3, "top face", "Y"],
    [4, "left shoulder", "L"], [5, "right shoulder", "R"], [6, "left trigger", "VolDown"],
    [7, "right trigger", "VolUp"], [8, "back", "Select"], [9, "start", "Start"], [10, "left stick press", "Stick"],
    [11, "right stick press", null], [12, "cross up", "Up"], [13, "cross down", "Down"], [14, "cross left", "Left"],
    [15, "cross right", "Right"], [16, "home", null],
  ];
  test("every button alone", () => {
    for (const [i, what, button] of layout) {
      const held = padButtons(pad("standard", [i]));
      assert.equal(named(held), button ?? "nothing", `button ${i} (${what})`);
    }
  });

  test("the cross's diagonals, and the stick", () => {
    const cases = [
      [[12, 14], [0, 0], "UpLeft"], [[12, 15], [0, 0], "UpRight"], [[13, 14], [0, 0], "DownLeft"],
      [[13, 15], [0, 0], "DownRight"], [[12, 13], [0, 0], "Down"], [[14, 15], [0, 0], "Right"],
      [[], [-1, -1], "UpLeft"], [[], [0, 1], "Down"], [[], [1, 0], "Right"], [[], [0.51, -0.51], "UpRight"],
      [[], [0.5, -0.5], "nothing"], [[], [-0.2, 0.4], "nothing"],
      // The cross wins over the stick.
      [[12], [1, 1], "Up"],
    ];
    for (const [down, axes, want] of cases) {
      assert.equal(named(padButtons(pad("standard", down, axes))), want, `buttons ${down}, axes ${axes}`);
    }
  });

  test("several at once", () => {
    assert.equal(padButtons(pad("standard", [0, 5, 7, 15])), bits("A", "R", "VolUp", "Right"));
    assert.equal(padButtons(pad("standard", [0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10])),
      bits("A", "B", "X", "Y", "L", "R", "VolDown", "VolUp", "Select", "Start", "Stick"));
  });
});

describe("a pad without the standard mapping", () => {
  const order = ["A", "B", "X", "Y", "L", "R", "Select", "Start"];
  for (const mapping of ["", "xr-standard", undefined]) {
    test(`every button of the desktop's order (mapping ${JSON.stringify(mapping)})`, () => {
      for (let i = 0; i < 17; ++i) {
        const want = i < order.length ? order[i] : "nothing";
        assert.equal(named(padButtons(pad(mapping, [i]))), want, `button ${i}`);
      }
      assert.equal(padButtons(pad(mapping, [0, 1, 2, 3, 4, 5, 6, 7])), bits(...order));
    });
  }

  test("its first two axes are the stick, its buttons 12 to 15 no cross", () => {
    const cases = [
      [[], [0, -1], "Up"], [[], [1, -1], "UpRight"], [[], [-1, 1], "DownLeft"], [[], [-0.9, 0], "Left"],
      [[12], [0, 0], "nothing"], [[15], [0, 0], "nothing"], [[13], [0, 1], "Down"],
    ];
    for (const [down, axes, want] of cases) {
      assert.equal(named(padButtons(pad("", down, axes))), want, `buttons ${down}, axes ${axes}`);
    }
  });
});

describe("what counts as pressed", () => {
  test("a button by its flag or by a value above one half", () => {
    const cases = [
      [{ pressed: true, value: 0 }, true], [{ pressed: false, value: 0.51 }, true],
      [{ pressed: false, value: 0.5 }, false], [{ pressed: false, value: 0 }, false],
    ];
    for (const [state, down] of cases) {
      const p = pad("standard");
      p.buttons[7] = state;
      assert.equal(padButtons(p), down ? bits("VolUp") : 0, JSON.stringify(state));
    }
  });

  test("a pad with fewer buttons or axes than the mapping names", () => {
    assert.equal(padButtons({ mapping: "standard", buttons: [{ pressed: true, value: 1 }], axes: [] }), bits("A"));
    assert.equal(padButtons({ mapping: "", buttons: [], axes: [1] }), bits("Right"));
  });
});

describe("every pad together", () => {
  test("connected pads' buttons are joined; empty places and disconnected pads count for nothing", () => {
    const gone = pad("standard", [1]);
    gone.connected = false;
    const list = [null, pad("standard", [0]), gone, undefined, pad("", [], [0, 1]), pad("", [7])];
    assert.equal(padsButtons(list), bits("A", "Down", "Start"));
    assert.equal(padsButtons([]), 0);
  });
});
