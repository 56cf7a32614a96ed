// The page around the game: the cover that waits for a gesture (browsers keep
// audio silent until one), the canvas enlarged by whole factors of device
// pixels, Web Audio for the mixer's eight channels, touch buttons, gamepads,
// the high-score folder kept in IndexedDB, the service worker that keeps the
// page for offline play, the pause, the card shown when the player leaves,
// and kept games watched and shared (share.js). An ES module: what needs no
// browser is in modules of its own (tested under node); opened as a file,
// where no module loads, index.html says how to serve it.
import { setUpControls } from "./controls.js";
import { Button } from "./buttons.js";
import { buttonOfKey, defaultKeys, keyLabel } from "./keys.js";
import { layout, snap } from "./layout.js";
import { padsButtons } from "./pads.js";
import { maxRecordingBytes, setUpSharing } from "./share.js";

window.Module = (function () {
  var canvas = document.getElementById("screen");
  var context = canvas.getContext("2d", { alpha: false });
  var image = context.createImageData(320, 240);
  var imageWords = new Uint32Array(image.data.buffer);
  var colours = new Uint32Array(256);
  var cover = document.getElementById("cover");
  var coverText = document.getElementById("cover-text");
  var coverHow = document.getElementById("cover-how");
  var pausedCard = document.getElementById("paused");
  var pausedText = document.getElementById("paused-text");
  var pauseButton = document.getElementById("pause");
  var thanks = document.getElementById("thanks");
  var thanksText = document.getElementById("thanks-text");
  var help = document.getElementById("help");
  var stickPad = document.getElementById("stick");
  var keysPad = document.getElementById("keys");
  var fullscreenButton = document.getElementById("fullscreen");
  var againKey = "bigtop-play-again";
  var keptScoresKey = "bigtop-score.dat-at-close";
  var ready = false;
  var started = false;
  var startWanted = false;
  var inEntry = false;
  var playing = false; // a player's game is in play: the pause is offered
  var paused = false;
  var backGuard = false; // a history entry of ours, which the back gesture takes first
  var ourBack = false;   // the back that takes it away ourselves, once play ends
  var touchHeld = 0;
  var touchTapped = 0;
  var touchChanged = false;
  var sharing = null;

  // ---- Sound: one gain per mixer channel, one buffer per sound image ----
  var audio = {
    context: null,
    gains: [],
    sources: [],
    levels: [128, 128, 128, 128, 128, 128, 128, 128],
    buffers: {},
    // Made inside a gesture, so the browser lets it play.
    wake: function () {
      if (!audio.context) {
        var Context = window.AudioContext || window.webkitAudioContext;
        if (!Context) return;
        audio.context = new Context();
        for (var i = 0; i < 8; ++i) {
          var gain = audio.context.createGain();
          gain.gain.value = audio.levels[i] / 128;
          gain.connect(audio.context.destination);
          audio.gains.push(gain);
        }
      }
      if (audio.context.state === "suspended" && !document.hidden) audio.context.resume().catch(function () {});
    },
    // Signed 16-bit little-endian mono samples, straight from the WAV image.
    play: function (channel, bytes, key, rate) {
      if (!audio.context) return;
      var buffer = audio.buffers[key];
      if (!buffer) {
        var count = bytes.length >> 1;
        buffer = audio.context.createBuffer(1, Math.max(count, 1), rate);
        var out = buffer.getChannelData(0);
        for (var i = 0; i < count; ++i) {
          var sample = bytes[2 * i] | (bytes[2 * i + 1] << 8);
          out[i] = (sample >= 32768 ? sample - 65536 : sample) / 32768;
        }
        audio.buffers[key] = buffer;
      }
      audio.halt(channel);
      var source = audio.context.createBufferSource();
      source.buffer = buffer;
      source.connect(audio.gains[channel]);
      source.start();
      audio.sources[channel] = source;
    },
    volume: function (channel, level) {
      audio.levels[channel] = level;
      if (audio.gains[channel]) audio.gains[channel].gain.value = level / 128;
    },
    halt: function (channel) {
      var source = audio.sources[channel];
      audio.sources[channel] = null;
      if (source) {
        try { source.stop(); } catch (e) { /* already ended */ }
      }
    },
  };

  // ---- Gamepads (pads.js) ----
  var pads = { count: 0, held: 0, poll: 0 };
  function readPads() {
    return pads.count > 0 && navigator.getGamepads ? padsButtons(navigator.getGamepads()) : 0;
  }
  // Before the game runs, a pad's button starts it as a click would; while
  // it is paused (and shown), a pad's button pressed and let go goes on, so
  // the game never reads it.
  function watchPads() {
    clearInterval(pads.poll);
    pads.poll = 0;
    if (pads.count === 0 || (started && !(paused && !document.hidden))) return;
    var wasHeld = readPads() !== 0; // held already: not a press
    var pressed = false;
    pads.poll = setInterval(function () {
      var held = readPads() !== 0;
      if (!started) {
        if (held) gesture(null);
      } else {
        if (held && !wasHeld) pressed = true;
        if (!held && pressed) goOn();
      }
      wasHeld = held;
      if (started && !paused) watchPads();
    }, 100);
  }
  window.addEventListener("gamepadconnected", function () {
    ++pads.count;
    watchPads();
    page.wake();
  });
  window.addEventListener("gamepaddisconnected", function () {
    pads.count = Math.max(0, pads.count - 1);
    watchPads();
  });

  // ---- Where everything goes (layout.js), every edge on a device pixel ----
  function place(element, rect, ratio) {
    element.style.left = snap(rect.x, ratio) + "px";
    element.style.top = snap(rect.y, ratio) + "px";
    element.style.width = rect.w + "px";
    element.style.height = rect.h + "px";
  }
  // The screen's safe area as the browser tells it (env(safe-area-inset-*)
  // as the sizes of two probes of index.html): 0 on a screen without a notch.
  var safeTopLeft = document.getElementById("safe-top-left");
  var safeBottomRight = document.getElementById("safe-bottom-right");
  function safeInsets() {
    var a = safeTopLeft.getBoundingClientRect();
    var b = safeBottomRight.getBoundingClientRect();
    return { top: a.height, right: b.width, bottom: b.height, left: a.width };
  }
  function fit() {
    var ratio = window.devicePixelRatio || 1;
    var touch = document.body.classList.contains("touch");
    var where = layout({ width: window.innerWidth, height: window.innerHeight, ratio: ratio, touch: touch,
      insets: safeInsets() });
    stickPad.hidden = !touch;
    keysPad.hidden = !touch;
    help.hidden = !(touch && inEntry);
    if (touch && fullscreenButton.parentNode !== keysPad) keysPad.appendChild(fullscreenButton);
    if (!touch && fullscreenButton.parentNode === keysPad) document.body.appendChild(fullscreenButton);
    fullscreenButton.className = touch ? "wide" : "";
    fullscreenButton.style.cssText = "";
    document.body.classList.toggle("stick-row", where.stickShape === "row");
    document.body.classList.toggle("stick-block", where.stickShape === "block");
    if (where.stick) place(stickPad, where.stick, ratio);
    if (where.help) place(help, where.help, ratio);
    if (where.keys) {
      keysPad.style.gridTemplateColumns = "repeat(" + where.keysColumns + ", 1fr)";
      place(keysPad, where.keys, ratio);
    }
    if (where.fullscreen) place(fullscreenButton, where.fullscreen, ratio);
    var picture = where.picture;
    canvas.style.transform = "translate(" + snap(picture.x, ratio) + "px, " + snap(picture.y, ratio) + "px) scale(" +
      where.factor / ratio + ")";
    place(cover, picture, ratio);
    fitCoverLine();
    place(pausedCard, picture, ratio);
    place(thanks, picture, ratio);
  }
  // The cover's line on one line: as large as fits the picture's width, 14 px at most.
  function fitCoverLine() {
    for (var px = 14; px >= 9; --px) {
      coverHow.style.fontSize = px + "px";
      if (cover.hidden || coverHow.scrollWidth <= coverHow.clientWidth) break;
    }
  }
  // Follow the window, the orientation and a change of pixel ratio (a zoom,
  // a move to another screen).
  function watchRatio() {
    var query = window.matchMedia("(resolution: " + (window.devicePixelRatio || 1) + "dppx)");
    var changed = function () {
      query.removeEventListener("change", changed);
      fit();
      watchRatio();
    };
    query.addEventListener("change", changed);
  }

  // ---- Words for the player: keys and clicks, or taps ----
  function say() {
    var touch = document.body.classList.contains("touch");
    var watchWords = sharing && sharing.coverWords(touch);
    if (ready && !started) coverText.textContent = watchWords || (touch ? "Tap to start" : "Click or press a key to start");
    // What the information pages say ten seconds later, at once, in the
    // buttons' words, or the keyboard's keys for them (the Controls panel's).
    var name = function (button, word) { return touch ? word : keyLabel(page.keys[button][0]); };
    coverHow.textContent = name(Button.A, "A") + ": Game A, " + name(Button.B, "B") + ": Game B, " +
      name(Button.Select, "Select") + " changes the display";
    fitCoverLine();
    pausedText.textContent = (touch ? "Paused — tap to go on" : "Paused — click or press a key to go on") +
      (backGuard || !playing ? "" : touch ? " (back again leaves)" : " (Back again leaves)");
    thanksText.textContent = touch ? "Tap to play again" : "Press a key or click to play again";
    help.textContent = "Your initials: tap ▲ or ▼ to change the letter, ◀ or ▶ to move, B when done";
  }
  function useTouch() {
    if (document.body.classList.contains("touch")) return;
    document.body.classList.add("touch");
    say();
    fit();
  }

  var page = {
    showFrame: function (pixels, palette) {
      for (var i = 0; i < 256; ++i) {
        colours[i] = 0xff000000 | (palette[4 * i + 2] << 16) | (palette[4 * i + 1] << 8) | palette[4 * i];
      }
      for (var p = 0; p < 76800; ++p) imageWords[p] = colours[pixels[p]];
      context.putImageData(image, 0, 0);
    },
    // Set while the game rests: wakes it at once (web/sdl/clock.js).
    wakeGame: null,
    wake: function () {
      if (page.wakeGame) page.wakeGame();
    },
    // Touch buttons held or tapped since the last read, and the pads' buttons.
    takeButtons: function () {
      pads.held = readPads();
      var held = touchHeld | touchTapped | pads.held;
      touchTapped = 0;
      touchChanged = false;
      return held;
    },
    // The keyboard's map (keys.js; the player's from the Controls panel): the
    // button a key holds, or -1.
    keys: defaultKeys,
    buttonOfKey: function (key, code) {
      return buttonOfKey(page.keys, key, code);
    },
    // Input the game has not read yet: its rest ends at once.
    inputWaiting: function () {
      return touchChanged || (pads.count > 0 && readPads() !== pads.held);
    },
    // A pad cannot wake the game, so a rest looks at it this often.
    pollMs: function () {
      return pads.count > 0 ? 16 : 0;
    },
    // A player's game is in play (true) or has ended: the pause and the
    // back gesture's question are offered only in play.
    play: function (inPlay) {
      playing = inPlay;
      pauseButton.disabled = !inPlay;
      if (inPlay) guardBack();
      else if (backGuard) {
        backGuard = false;
        ourBack = true;
        history.back();
      }
    },
    initialsEntry: function (open) {
      inEntry = open;
      document.body.classList.toggle("entry", open);
      help.hidden = !(open && document.body.classList.contains("touch"));
    },
    showThanks: function () {
      thanks.hidden = false;
    },
    playAgainAsked: false,
    playAgain: function () {
      sessionStorage.setItem(againKey, "1");
      location.reload();
    },
  };

  function start() {
    if (started) return;
    if (!ready) {
      // Kept until the game has loaded, then it starts at once.
      startWanted = true;
      coverText.textContent = "Starting…";
      return;
    }
    started = true;
    cover.hidden = true;
    audio.wake();
    watchPads();
    // A link's recording is watched in place of the game (share.js).
    if (sharing.watchPending()) {
      sharing.watch();
      return;
    }
    Module.FS.chdir("/data");
    Module.callMain([]);
  }

  // ---- [D47] The pause: the game's clock, its rests and its sound stand
  // still (web/sdl/clock.js) until the player taps, clicks or presses a key ----
  function pause() {
    if (!playing || paused || !Module.bigtopPause) return;
    paused = true;
    Module.bigtopPause(true);
    if (audio.context) audio.context.suspend().catch(function () {});
    // Buttons held when the game stopped are let go: their releases would come to a stopped game.
    touchHeld = 0;
    touchChanged = true;
    Array.prototype.forEach.call(document.querySelectorAll("button.held"), function (b) { b.classList.remove("held"); });
    say();
    pausedCard.hidden = false;
    pauseButton.textContent = "Go on";
    watchPads();
  }
  function goOn() {
    if (!paused) return;
    paused = false;
    pausedCard.hidden = true;
    pauseButton.textContent = "Pause";
    Module.bigtopPause(false);
    if (audio.context && !document.hidden) audio.context.resume().catch(function () {});
    if (playing) guardBack();
    page.wake();
  }
  // In play, the back gesture first takes an entry of ours: the game pauses
  // and asks; a second back leaves.
  function guardBack() {
    if (backGuard || !history.pushState) return;
    history.pushState({ bigtop: "play" }, "");
    backGuard = true;
  }
  window.addEventListener("popstate", function () {
    if (ourBack) {
      ourBack = false;
      return;
    }
    if (!backGuard) return;
    backGuard = false;
    if (playing) {
      pause();
      say();
    }
  });
  pauseButton.addEventListener("pointerdown", function (event) {
    event.preventDefault();
    event.stopPropagation();
    if (paused) goOn();
    else pause();
  });
  pauseButton.addEventListener("click", function (event) { event.stopPropagation(); });
  // Both on the press: the tap's click lands on whatever lies there after it,
  // the card that has just come or the picture it has just left.
  pausedCard.addEventListener("pointerdown", function (event) {
    event.preventDefault();
    event.stopPropagation();
    goOn();
  });
  // A tap on the picture in play pauses too.
  canvas.addEventListener("pointerdown", function () {
    if (started && thanks.hidden) pause();
  });

  function gesture(event) {
    audio.wake();
    if (!thanks.hidden) {
      page.playAgainAsked = true;
      page.wake();
      if (event) event.preventDefault();
    } else if (!started) {
      start();
    }
  }
  cover.addEventListener("click", gesture);
  thanks.addEventListener("click", gesture);
  // Paused, a key goes on and reaches no further: not the game, which
  // listens on the window after this.
  window.addEventListener("keydown", function (event) {
    if (!paused) return;
    event.stopImmediatePropagation();
    event.preventDefault();
    if (!event.repeat) goOn();
  }, true);
  window.addEventListener("keydown", function (event) {
    if (!started || !thanks.hidden) gesture(event);
    else audio.wake();
  });
  window.addEventListener("pointerdown", function (event) {
    if (event.pointerType === "touch") useTouch();
    audio.wake();
  });

  // ---- Touch buttons: held while touched; a quick tap still counts once ----
  if (window.matchMedia("(pointer: coarse)").matches || "ontouchstart" in window) {
    document.body.classList.add("touch");
  }
  Array.prototype.forEach.call(document.querySelectorAll(".pad button[data-button]"), function (button) {
    var bit = 1 << Number(button.dataset.button);
    function release() {
      if ((touchHeld & bit) === 0) return;
      touchHeld &= ~bit;
      touchChanged = true;
      button.classList.remove("held");
      page.wake();
    }
    button.addEventListener("pointerdown", function (event) {
      event.preventDefault();
      // Paused, any button goes on and is not passed to the game.
      if (paused) {
        goOn();
        return;
      }
      if (button.setPointerCapture) button.setPointerCapture(event.pointerId);
      touchHeld |= bit;
      touchTapped |= bit;
      touchChanged = true;
      button.classList.add("held");
      gesture(null);
      page.wake();
    });
    button.addEventListener("pointerup", release);
    button.addEventListener("pointercancel", release);
    button.addEventListener("lostpointercapture", release);
    button.addEventListener("contextmenu", function (event) { event.preventDefault(); });
  });
  document.addEventListener("touchmove", function (event) { event.preventDefault(); }, { passive: false });
  document.addEventListener("dblclick", function (event) { event.preventDefault(); });

  // The button says what it does now.
  function nameFullscreen() {
    fullscreenButton.textContent = document.fullscreenElement ? "Exit full screen" : "Full screen";
  }
  document.addEventListener("fullscreenchange", nameFullscreen);
  fullscreenButton.addEventListener("click", function (event) {
    event.stopPropagation();
    if (document.fullscreenElement) document.exitFullscreen().catch(function () {});
    else if (document.documentElement.requestFullscreen) document.documentElement.requestFullscreen().catch(function () {});
  });
  fullscreenButton.addEventListener("pointerdown", function (event) { event.stopPropagation(); });

  // A hidden page pauses (web/sdl/clock.js stops the game's clock); the
  // sound stops with it and goes on when the page is shown again.
  // A game in play comes back paused, as a phone player is called away
  // mid-fall and needs a moment to come back.
  document.addEventListener("visibilitychange", function () {
    if (document.hidden) pause();
    watchPads();
    if (!audio.context) return;
    if (document.hidden) audio.context.suspend().catch(function () {});
    else if (started && !paused) audio.context.resume().catch(function () {});
  });
  // Leaving the page (closed, reloaded, navigated away) ends the game where
  // it stands, as closing the desktop window does: a score being entered is
  // saved. Only hiding it pauses.
  window.addEventListener("pagehide", function () {
    if (!started || !thanks.hidden || page.closing || sharing.watching()) return;
    page.closing = true;
    try {
      Module._bigtopPageClosing();
    } catch (e) {
      /* the game ended its run (exit) while saving: nothing more to do */
    }
    // IndexedDB may not finish writing before the page is gone; localStorage
    // writes at once. The next visit moves this copy back into the folder.
    try {
      localStorage.setItem(keptScoresKey, Array.from(Module.FS.readFile("/data/score.dat")).join(","));
    } catch (e) {
      /* no score.dat yet, or no storage: nothing to keep */
    }
  });
  // A page brought back from the back-forward cache has no game left.
  window.addEventListener("pageshow", function (event) {
    if (event.persisted && page.closing) location.reload();
  });
  // A page whose storage is blocked still plays, with the desktop's keys.
  function storageOrNone() {
    try {
      return window.localStorage;
    } catch (e) {
      return null;
    }
  }
  // The cover's line names the keys the panel leaves.
  new MutationObserver(say).observe(document.getElementById("controls"), { attributes: true, attributeFilter: ["hidden"] });
  setUpControls({ panel: document.getElementById("controls"), list: document.getElementById("controls-list"),
    opener: document.getElementById("controls-open"), defaultsButton: document.getElementById("controls-defaults"),
    doneButton: document.getElementById("controls-done"), page: page, storage: storageOrNone() });
  window.addEventListener("resize", fit);
  // The insets change without a resize (a rotation's may come later).
  if (window.ResizeObserver) {
    var insetsWatch = new ResizeObserver(function () { fit(); });
    insetsWatch.observe(safeTopLeft);
    insetsWatch.observe(safeBottomRight);
  }
  window.addEventListener("orientationchange", fit);
  document.addEventListener("fullscreenchange", fit);
  // Kept games: the game reads a recording's text (web/page/recordings.cpp).
  // Called straight, not by ccall, which answers with a promise whenever
  // the game is resting; the text is bounded before it is copied in.
  function readByGame(entry, text) {
    if (text.length > maxRecordingBytes) return entry === "_bigtopRecordingProblem" ? "it is too long to be a recording" : "";
    var bytes = new TextEncoder().encode(text);
    var at = Module._malloc(bytes.length + 1);
    if (!at) return entry === "_bigtopRecordingProblem" ? "there is no room to read it" : "";
    Module.HEAPU8.set(bytes, at);
    Module.HEAPU8[at + bytes.length] = 0;
    try {
      return Module.UTF8ToString(Module[entry](at));
    } finally {
      Module._free(at);
    }
  }
  var byId = function (id) { return document.getElementById(id); };
  sharing = setUpSharing({ page: page, where: location, history: history, nav: navigator,
    game: {
      problem: function (text) { return readByGame("_bigtopRecordingProblem", text); },
      summary: function (text) { return readByGame("_bigtopRecordingSummary", text); },
      watch: function (text) { return Module.ccall("bigtopWatch", "number", ["string"], [text], { async: true }); },
      keptText: function (path) {
        try {
          return Module.FS.readFile(path, { encoding: "utf8" });
        } catch (e) {
          return null;
        }
      },
    },
    elements: { keptButton: byId("kept-open"), shareButton: byId("share-last"),
      panel: byId("kept"), list: byId("kept-list"), openButton: byId("kept-file"), fileInput: byId("kept-file-input"),
      doneButton: byId("kept-done"), message: byId("share-message"), messageText: byId("share-message-text"),
      messageLink: byId("share-link"), messageButtons: byId("share-message-buttons"), mark: byId("watching"),
      backButton: byId("watching-back"), canvas: canvas } });
  say();
  fit();
  watchRatio();

  // Opened as a file: index.html has said how to serve the page.
  if (location.protocol === "file:") return {};
  // The game's script after every script of the page has run.
  document.addEventListener("DOMContentLoaded", function () {
    var script = document.createElement("script");
    script.src = "bigtop.js";
    document.body.appendChild(script);
  });

  return {
    noInitialRun: true,
    canvas: canvas,
    bigtopAudio: audio,
    bigtopPage: page,
    print: function (text) { console.log(text); },
    // The game's own reports (a score.dat it cannot use) are notes, not faults of the page.
    printErr: function (text) { console.warn(text); },
    // score.dat lives in /data, kept in IndexedDB across visits.
    onRuntimeInitialized: function () {
      var fs = Module.FS;
      fs.mkdir("/data");
      fs.mount(fs.filesystems.IDBFS, {}, "/data");
      fs.syncfs(true, function (error) {
        if (error) console.warn("Big Top Bounce: the saved high scores could not be read", error);
        sharing.ready();
        var kept = localStorage.getItem(keptScoresKey);
        if (kept) {
          fs.writeFile("/data/score.dat", Uint8Array.from(kept.split(","), Number));
          localStorage.removeItem(keptScoresKey);
          fs.syncfs(false, function () {});
        }
        ready = true;
        say();
        if (sessionStorage.getItem(againKey)) {
          sessionStorage.removeItem(againKey);
          startWanted = true;
        }
        if (startWanted) start();
        // The worker keeps the files for offline play; registered once the
        // game has loaded, so it takes nothing from the first load.
        if ("serviceWorker" in navigator) {
          setTimeout(function () {
            navigator.serviceWorker.register("sw.js").catch(function (error) {
              console.warn("Big Top Bounce: no offline copy", error);
            });
          }, 0);
        }
      });
    },
  };
})();
