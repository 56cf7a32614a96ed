// Gamepads: the standard mapping, or the desktop's order for others. A pad
// is what navigator.getGamepads() lists: buttons ({pressed, value}), axes and
// its mapping.
import { Button } from "./buttons.js";

// Face buttons, shoulders, back and start, as the desktop's first eight.
export const otherOrder = Object.freeze([Button.A, Button.B, Button.X, Button.Y, Button.L, Button.R, Button.Select,
  Button.Start]);
// [D37] The standard mapping adds triggers for the volume and the stick press;
// its buttons 12 to 15 are the cross (up, down, left, right).
export const standardOrder = Object.freeze([Button.A, Button.B, Button.X, Button.Y, Button.L, Button.R,
  Button.VolDown, Button.VolUp, Button.Select, Button.Start, Button.StickPress]);

// The eight directions by the stick's x and y (-1, 0, 1); none at rest.
const directions = [[Button.UpLeft, Button.Left, Button.DownLeft], [Button.Up, -1, Button.Down],
  [Button.UpRight, Button.Right, Button.DownRight]];

// The button snapshot (bit n for button n) a pad holds.
export function padButtons(pad) {
  const pressed = (i) => {
    const button = pad.buttons[i];
    return button !== undefined && (button.pressed || button.value > 0.5);
  };
  const axis = (i) => {
    const value = pad.axes[i] || 0;
    return value > 0.5 ? 1 : value < -0.5 ? -1 : 0;
  };
  let held = 0;
  let dx = 0;
  let dy = 0;
  let order = otherOrder;
  if (pad.mapping === "standard") {
    order = standardOrder;
    dx = pressed(15) ? 1 : pressed(14) ? -1 : 0;
    dy = pressed(13) ? 1 : pressed(12) ? -1 : 0;
  }
  for (let i = 0; i < order.length; ++i) {
    if (pressed(i)) held |= 1 << order[i];
  }
  if (dx === 0 && dy === 0) {
    dx = axis(0);
    dy = axis(1);
  }
  const direction = directions[dx + 1][dy + 1];
  if (direction >= 0) held |= 1 << direction;
  return held;
}

// Every connected pad's buttons together.
export function padsButtons(list) {
  let held = 0;
  for (const pad of list) {
    if (pad && pad.connected !== false) held |= padButtons(pad);
  }
  return held;
}
