// [D23] The keyboard on the handheld's buttons, as the desktop's keys: a key
// is named by its meaning, the layout's letter in either case (the DOM
// event's `key`), except the keypad's, named by where they are (`code`,
// "Numpad..."), whatever Num Lock makes of them.
import { Button } from "./buttons.js";

// The keys of each button, by button number.
export const defaultKeys = Object.freeze({
  [Button.Up]: ["ArrowUp"],
  [Button.Left]: ["ArrowLeft"],
  [Button.Down]: ["ArrowDown"],
  [Button.Right]: ["ArrowRight"],
  [Button.Start]: ["Escape"],
  [Button.Select]: ["s", "Tab"],
  [Button.L]: ["l"],
  [Button.R]: ["r"],
  [Button.A]: ["a"],
  [Button.B]: ["b"],
  [Button.Y]: ["y"],
  [Button.X]: ["x"],
  [Button.VolUp]: ["+", "=", "NumpadAdd"],
  [Button.VolDown]: ["-", "NumpadSubtract"],
  [Button.StickPress]: [" "],
});

const byPlace = (name) => name.startsWith("Numpad");
// A letter in either case is one key.
const folded = (key) => (key.length === 1 ? key.toLowerCase() : key);

// The button a key event (its key and code) holds under the map, or -1:
// the keypad's keys by their place first, then the others by their meaning.
export function buttonOfKey(map, key, code) {
  const buttons = Object.keys(map).map(Number);
  for (const button of buttons) {
    if (map[button].some((name) => byPlace(name) && name === code)) return button;
  }
  for (const button of buttons) {
    if (map[button].some((name) => !byPlace(name) && name === folded(key))) return button;
  }
  return -1;
}
