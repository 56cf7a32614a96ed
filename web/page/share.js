// [D50] Kept games in the page: the best game of each variant (kept by the game
// beside score.dat in the page's IndexedDB folder), watched in the canvas
// with a "watching" mark and a way back to playing, shared as a link
// (…#watch=…) that plays that game for whoever opens it, and recordings
// opened from a file or dropped on the page. What a recording holds is read
// by the game itself (web/page/recordings.cpp); this module only carries its
// text. A watch runs in a fresh load of the page, in place of the game's
// main, so nothing of a player's game or the table is touched by it.

// The mark a link's recording follows.
export const linkMark = "#watch=";
// The game reads at most about 256 KiB of recording: a longer file is
// refused before it is read.
export const maxRecordingBytes = 300 * 1024;
// The kept games, one file per variant, in the game's folder.
export const keptGameFiles = [["A", "/data/best-game-a.txt"], ["B", "/data/best-game-b.txt"]];

// The recording a page address carries after #watch=, or null when it
// carries none. Share targets sometimes escape the text: it is unescaped
// where that reads, else taken as it stands (the game refuses it then).
export function watchTextOf(hash) {
  if (typeof hash !== "string" || !hash.startsWith(linkMark)) return null;
  const text = hash.slice(linkMark.length);
  try {
    return decodeURIComponent(text);
  } catch {
    return text;
  }
}

// The recording's own line in a file's text (its first line that starts
// with "bigtop"), or the text itself when it has none.
export function recordingLineOf(text) {
  const line = text.split(/\r?\n/).find((l) => l.startsWith("bigtop"));
  return line === undefined ? text.trim() : line.trim();
}

// The page's address with the recording after #watch= in place of any
// fragment it had.
export function linkFor(address, line) {
  const hash = address.indexOf("#");
  return (hash < 0 ? address : address.slice(0, hash)) + linkMark + line;
}

// Hands a link on: the device's share sheet where it has one, else the
// clipboard. Resolves to "shared", "copied", "cancelled" (the player closed
// the share sheet) or "shown" (neither works: the page shows the link to
// copy by hand).
export async function passOn(nav, link, title) {
  if (nav && typeof nav.share === "function") {
    const data = { title: title, url: link };
    if (typeof nav.canShare !== "function" || nav.canShare(data)) {
      try {
        await nav.share(data);
        return "shared";
      } catch (error) {
        if (error && error.name === "AbortError") return "cancelled";
      }
    }
  }
  if (nav && nav.clipboard && typeof nav.clipboard.writeText === "function") {
    try {
      await nav.clipboard.writeText(link);
      return "copied";
    } catch {
      /* no permission: shown instead */
    }
  }
  return "shown";
}

// What the page says once a link has been passed on.
export function passedOnWords(how) {
  switch (how) {
  case "shared": return "Shared.";
  case "copied": return "The link is copied: paste it to whoever should watch this game.";
  case "cancelled": return "Not shared.";
  default: return "Copy this link to share the game:";
  }
}

// A file the player opened or dropped: its text, or a sentence saying why
// it is not read.
export async function readRecordingFile(file) {
  if (!file) return { problem: "no file was given" };
  if (file.size > maxRecordingBytes) return { problem: "that file is too big to be a recording" };
  try {
    return { text: await file.text() };
  } catch {
    return { problem: "that file cannot be read" };
  }
}

// The page's side: `page` is Module.bigtopPage, `game` reads recordings
// ({ problem(text), summary(text), watch(text), keptText(path) }), `where`
// the page's location, `history` its history. Returns the hooks page.js
// calls.
export function setUpSharing({ page, game, where, history, nav, elements }) {
  const { keptButton, shareButton, panel, list, openButton, fileInput, doneButton, message, messageText,
    messageLink, messageButtons, mark, backButton, canvas } = elements;
  let pending = null; // the recording this load is to watch
  let watching = false;
  let lastGame = null; // the text of the game just played

  function say(text, { link = null, buttons = [] } = {}) {
    messageText.textContent = text;
    messageLink.hidden = link === null;
    messageLink.textContent = link || "";
    messageButtons.replaceChildren(...buttons.map(([label, act]) => {
      const button = document.createElement("button");
      button.type = "button";
      button.textContent = label;
      button.addEventListener("click", (event) => {
        event.stopPropagation();
        act();
      });
      return button;
    }));
    if (!buttons.length) messageButtons.replaceChildren(closeButton());
    message.hidden = false;
  }
  function closeButton() {
    const button = document.createElement("button");
    button.type = "button";
    button.textContent = "Close";
    button.addEventListener("click", (event) => {
      event.stopPropagation();
      message.hidden = true;
    });
    return button;
  }

  // A fresh load of the page, at `hash`, starts at once: it watches what
  // the hash carries, or plays.
  function reloadTo(hash) {
    history.replaceState(null, "", where.pathname + where.search + hash);
    page.playAgain();
  }
  function watchLine(line) {
    reloadTo(linkMark + line);
  }
  function backToPlaying() {
    reloadTo("");
  }

  async function share(line, summary) {
    const link = linkFor(where.href, line);
    const how = await passOn(nav, link, "Big Top Bounce: " + summary);
    say(passedOnWords(how), { link: how === "shared" || how === "cancelled" ? null : link });
  }

  // A recording from outside (a file's text): watched when it reads, else
  // one message and nothing else.
  function offer(text, from) {
    const problem = game.problem(text);
    if (problem) {
      say(from + " cannot be watched: " + problem + ".");
      return;
    }
    watchLine(recordingLineOf(text));
  }
  async function openFile(file) {
    const read = await readRecordingFile(file);
    if (read.problem) say("That file cannot be watched: " + read.problem + ".");
    else offer(read.text, "That file");
  }

  function showKept() {
    const rows = [];
    for (const [variant, path] of keptGameFiles) {
      const text = game.keptText(path);
      if (text === null) continue;
      const row = document.createElement("div");
      row.className = "kept-game";
      const name = document.createElement("span");
      const summary = game.summary(text);
      name.textContent = summary || "Game " + variant + ": the kept game cannot be read";
      row.append(name);
      if (summary) {
        const line = recordingLineOf(text);
        for (const [label, act] of [["Watch", () => watchLine(line)], ["Share", () => share(line, summary)]]) {
          const button = document.createElement("button");
          button.type = "button";
          button.textContent = label;
          button.addEventListener("click", act);
          row.append(button);
        }
      }
      rows.push(row);
    }
    if (!rows.length) {
      const none = document.createElement("p");
      none.textContent = "No game kept yet: the best game of each variant is kept here.";
      rows.push(none);
    }
    list.replaceChildren(...rows);
    panel.hidden = false;
  }

  // The mark sits over the top of the picture, wherever the page put it.
  function placeMark() {
    const box = canvas.getBoundingClientRect();
    mark.style.left = Math.round(box.left) + "px";
    mark.style.top = Math.round(box.top) + "px";
    mark.style.width = Math.round(box.width) + "px";
  }

  keptButton.addEventListener("click", (event) => {
    event.stopPropagation();
    showKept();
  });
  shareButton.addEventListener("click", (event) => {
    event.stopPropagation();
    if (lastGame) share(lastGame, game.summary(lastGame));
  });
  doneButton.addEventListener("click", () => { panel.hidden = true; });
  openButton.addEventListener("click", () => fileInput.click());
  fileInput.addEventListener("change", () => {
    const file = fileInput.files[0];
    fileInput.value = "";
    panel.hidden = true;
    openFile(file);
  });
  backButton.addEventListener("click", (event) => {
    event.stopPropagation();
    backToPlaying();
  });
  for (const stop of [keptButton, shareButton, panel, message, mark]) {
    stop.addEventListener("click", (event) => event.stopPropagation());
    stop.addEventListener("pointerdown", (event) => event.stopPropagation());
  }
  document.addEventListener("dragover", (event) => event.preventDefault());
  document.addEventListener("drop", (event) => {
    event.preventDefault();
    const file = event.dataTransfer && event.dataTransfer.files[0];
    if (!watching) openFile(file);
  });
  window.addEventListener("resize", () => { if (watching) placeMark(); });
  // A link pasted into the open page changes only its fragment: it is
  // opened afresh, as from outside.
  window.addEventListener("hashchange", () => {
    if (watchTextOf(where.hash) !== null) where.reload();
  });

  page.gameRecorded = (text) => {
    lastGame = text;
    shareButton.hidden = false;
  };
  page.watchEnded = (line, left) => {
    if (left) {
      backToPlaying();
      return;
    }
    const buttons = [["Back to playing", backToPlaying]];
    if (line.startsWith("verified: ")) buttons.push(["Share", () => share(pending, line.slice(10))]);
    say(line, { buttons: buttons });
  };

  return {
    // Once the game has loaded: the link's recording is looked at; a bad one
    // gets its message and the page plays as if it had none.
    ready() {
      const text = watchTextOf(where.hash);
      if (text === null) return;
      const problem = game.problem(text);
      if (problem) {
        say("This link's game cannot be watched: " + problem + ".");
        return;
      }
      pending = recordingLineOf(text);
    },
    watchPending() {
      return pending !== null;
    },
    watching() {
      return watching;
    },
    coverWords(touch) {
      if (pending === null) return null;
      return (touch ? "Tap to watch " : "Click or press a key to watch ") + game.summary(pending);
    },
    // In place of the game's main.
    watch() {
      watching = true;
      message.hidden = true;
      mark.hidden = false;
      placeMark();
      game.watch(pending);
    },
  };
}
