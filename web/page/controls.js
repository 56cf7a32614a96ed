// [D48] The Controls panel: the keyboard's keys for each of the game's buttons,
// each changed by a click on it and the key to take its place, kept in the
// browser's storage for the page, with a "Defaults" button. Touch and pads
// keep their maps. While the panel is open its keys reach nothing else.
import { Button } from "./buttons.js";
import { defaultKeys, keyLabel, keyName, readKeys, withKey } from "./keys.js";

export const keptKeysName = "bigtop-controls";

const rows = [["A", Button.A], ["B", Button.B], ["X", Button.X], ["Y", Button.Y], ["L", Button.L], ["R", Button.R],
  ["Select", Button.Select], ["Start", Button.Start], ["Up", Button.Up], ["Down", Button.Down], ["Left", Button.Left],
  ["Right", Button.Right], ["Vol +", Button.VolUp], ["Vol −", Button.VolDown], ["Stick press", Button.StickPress]];

// The map kept in storage, or the defaults when none is kept or it cannot
// be read (then the bad copy is dropped).
export function keptKeys(storage) {
  try {
    const text = storage.getItem(keptKeysName);
    if (text === null) return defaultKeys;
    const map = readKeys(text);
    if (map) return map;
    storage.removeItem(keptKeysName);
  } catch {
    /* no storage: the defaults */
  }
  return defaultKeys;
}

// panel: the panel's element (a list of rows is made in `list`); opener: the
// button that opens it; page: Module.bigtopPage, whose `keys` is the map.
export function setUpControls({ panel, list, opener, defaultsButton, doneButton, page, storage }) {
  page.keys = keptKeys(storage);
  let waiting = -1; // the button whose new key is awaited
  const cells = new Map();
  for (const [label, button] of rows) {
    const row = document.createElement("div");
    row.className = "control";
    const name = document.createElement("span");
    name.textContent = label;
    const cell = document.createElement("button");
    cell.type = "button";
    cell.dataset.button = String(button);
    cell.addEventListener("click", () => {
      waiting = waiting === button ? -1 : button;
      show();
    });
    row.append(name, cell);
    list.append(row);
    cells.set(button, cell);
  }
  function show() {
    for (const [button, cell] of cells) {
      cell.textContent = button === waiting ? "Press a key…" : page.keys[button].map(keyLabel).join(", ");
      cell.classList.toggle("waiting", button === waiting);
    }
  }
  function keep() {
    try {
      if (page.keys === defaultKeys) storage.removeItem(keptKeysName);
      else storage.setItem(keptKeysName, JSON.stringify(page.keys));
    } catch {
      /* no storage: kept for this visit only */
    }
  }
  function close() {
    waiting = -1;
    panel.hidden = true;
    opener.focus();
  }
  opener.addEventListener("click", (event) => {
    event.stopPropagation();
    waiting = -1;
    show();
    panel.hidden = false;
    doneButton.focus();
  });
  opener.addEventListener("pointerdown", (event) => event.stopPropagation());
  defaultsButton.addEventListener("click", () => {
    page.keys = defaultKeys;
    waiting = -1;
    keep();
    show();
  });
  doneButton.addEventListener("click", close);
  // Before the game's and the page's own listeners: the panel's keys are its own.
  let taken = ""; // the key that was just taken, whose release must not press a button of the panel
  const own = (event) => {
    if (panel.hidden) return;
    event.stopImmediatePropagation();
    if (event.type === "keyup") {
      if (event.code === taken) event.preventDefault();
      return;
    }
    if (event.repeat) return;
    if (waiting < 0) {
      if (event.key === "Escape") {
        event.preventDefault();
        close();
      }
      return;
    }
    event.preventDefault();
    taken = event.code;
    page.keys = withKey(page.keys, waiting, keyName(event.key, event.code));
    waiting = -1;
    keep();
    show();
  };
  window.addEventListener("keydown", own, true);
  window.addEventListener("keyup", own, true);
}
