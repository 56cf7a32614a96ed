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

// The name a key event is kept by in a map: the keypad's by its place, the
// others by their meaning, a letter in lower case.
export function keyName(key, code) {
  return byPlace(code) ? code : folded(key);
}

// The map with `name` the one key of `button`. Another button that held
// that key lets it go; left with no key, it takes the keys `button` had, so
// every button keeps a key.
export function withKey(map, button, name) {
  const changed = {};
  const before = map[button] || [];
  for (const other of Object.keys(map).map(Number)) {
    if (other === button) continue;
    const kept = map[other].filter((n) => n !== name);
    changed[other] = kept.length > 0 ? kept : before.filter((n) => n !== name);
  }
  changed[button] = [name];
  return changed;
}

// A map kept as text (JSON, keyed by button number), or null when it is no
// map of the keyboard: not JSON, a button that is not the default map's, a
// button without a key, a name that is not a non-empty string, or a key on
// two buttons. Buttons it leaves out keep their default keys.
export function readKeys(text) {
  let kept;
  try {
    kept = JSON.parse(text);
  } catch {
    return null;
  }
  if (kept === null || typeof kept !== "object" || Array.isArray(kept)) return null;
  const map = { ...defaultKeys };
  for (const [button, names] of Object.entries(kept)) {
    if (!Object.hasOwn(defaultKeys, button) || !Array.isArray(names) || names.length === 0) return null;
    if (!names.every((name) => typeof name === "string" && name !== "")) return null;
    map[button] = names.slice();
  }
  const all = Object.values(map).flat();
  return new Set(all).size === all.length ? map : null;
}

// How the panel shows a key.
export function keyLabel(name) {
  const words = { " ": "Space", ArrowUp: "↑", ArrowDown: "↓", ArrowLeft: "←", ArrowRight: "→", Escape: "Esc",
    NumpadAdd: "Keypad +", NumpadSubtract: "Keypad −", NumpadMultiply: "Keypad *", NumpadDivide: "Keypad /",
    NumpadDecimal: "Keypad .", NumpadEnter: "Keypad Enter" };
  if (Object.hasOwn(words, name)) return words[name];
  if (name.startsWith("Numpad")) return `Keypad ${name.slice(6)}`;
  return name.length === 1 ? name.toUpperCase() : name;
}
