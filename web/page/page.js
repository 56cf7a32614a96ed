// The page around the game: the cover that waits for a gesture (browsers keep
// audio silent until one), the canvas enlarged by whole factors of device
// pixels, Web Audio for the mixer's eight channels, touch buttons, gamepads,
// the high-score folder kept in IndexedDB, the service worker that keeps the
// page for offline play, and the card shown when the player leaves.
"use strict";

var Module = (function () {
  var canvas = document.getElementById("screen");
  var context = canvas.getContext("2d", { alpha: false });
  var image = context.createImageData(320, 240);
  var imageWords = new Uint32Array(image.data.buffer);
  var colours = new Uint32Array(256);
  var cover = document.getElementById("cover");
  var coverText = document.getElementById("cover-text");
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
  var touchHeld = 0;
  var touchTapped = 0;
  var touchChanged = false;

  // The handheld's button numbers (src/platform/platform.h).
  var Button = { Up: 0, UpLeft: 1, Left: 2, DownLeft: 3, Down: 4, DownRight: 5, Right: 6, UpRight: 7, Start: 8,
    Select: 9, L: 10, R: 11, A: 12, B: 13, Y: 14, X: 15, VolUp: 16, VolDown: 17, StickPress: 18 };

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

  // ---- Gamepads: the standard mapping, or the desktop's order for others ----
  var pads = { count: 0, held: 0, poll: 0 };
  function padButtons(pad) {
    var pressed = function (i) {
      var button = pad.buttons[i];
      return button !== undefined && (button.pressed || button.value > 0.5);
    };
    var axis = function (i) {
      var value = pad.axes[i] || 0;
      return value > 0.5 ? 1 : value < -0.5 ? -1 : 0;
    };
    var held = 0;
    var dx = 0;
    var dy = 0;
    // Face buttons, shoulders, back and start as the desktop's first eight;
    // [D37] the standard mapping adds triggers for the volume and the stick press.
    var order = [Button.A, Button.B, Button.X, Button.Y, Button.L, Button.R, Button.Select, Button.Start];
    if (pad.mapping === "standard") {
      order = [Button.A, Button.B, Button.X, Button.Y, Button.L, Button.R, Button.VolDown, Button.VolUp,
        Button.Select, Button.Start, Button.StickPress];
      dx = pressed(15) ? 1 : pressed(14) ? -1 : 0;
      dy = pressed(13) ? 1 : pressed(12) ? -1 : 0;
    }
    for (var i = 0; i < order.length; ++i) {
      if (pressed(i)) held |= 1 << order[i];
    }
    if (dx === 0 && dy === 0) {
      dx = axis(0);
      dy = axis(1);
    }
    var direction = [[Button.UpLeft, Button.Left, Button.DownLeft], [Button.Up, -1, Button.Down],
      [Button.UpRight, Button.Right, Button.DownRight]][dx + 1][dy + 1];
    if (direction >= 0) held |= 1 << direction;
    return held;
  }
  function readPads() {
    var held = 0;
    var list = pads.count > 0 && navigator.getGamepads ? navigator.getGamepads() : [];
    for (var i = 0; i < list.length; ++i) {
      if (list[i] && list[i].connected !== false) held |= padButtons(list[i]);
    }
    return held;
  }
  // Before the game runs, a pad's button starts it as a click would.
  function watchPadOnCover() {
    clearInterval(pads.poll);
    pads.poll = 0;
    if (pads.count === 0 || started) return;
    pads.poll = setInterval(function () {
      if (readPads() !== 0) gesture(null);
      if (started) watchPadOnCover();
    }, 100);
  }
  window.addEventListener("gamepadconnected", function () {
    ++pads.count;
    watchPadOnCover();
    page.wake();
  });
  window.addEventListener("gamepaddisconnected", function () {
    pads.count = Math.max(0, pads.count - 1);
    watchPadOnCover();
  });

  // ---- Where everything goes: the picture enlarged by the largest whole
  // factor of device pixels that fits beside the buttons, every edge on a
  // device pixel, so each game pixel is a crisp square at any pixel ratio ----
  var gap = 8;
  var cell = 48;
  function place(element, x, y, w, h) {
    var ratio = window.devicePixelRatio || 1;
    var snap = function (v) { return Math.round(v * ratio) / ratio; };
    element.style.left = snap(x) + "px";
    element.style.top = snap(y) + "px";
    element.style.width = w + "px";
    element.style.height = h + "px";
  }
  function factorFor(width, height) {
    var ratio = window.devicePixelRatio || 1;
    return Math.max(1, Math.floor(Math.min((width * ratio + 0.01) / 320, (height * ratio + 0.01) / 240)));
  }
  function fit() {
    var ratio = window.devicePixelRatio || 1;
    var width = window.innerWidth;
    var height = window.innerHeight;
    var touch = document.body.classList.contains("touch");
    var landscape = width > height;
    var factor;
    var picture = {};
    var size = function () {
      picture.w = (320 * factor) / ratio;
      picture.h = (240 * factor) / ratio;
    };
    stickPad.hidden = !touch;
    keysPad.hidden = !touch;
    help.hidden = !(touch && inEntry);
    if (touch && fullscreenButton.parentNode !== keysPad) keysPad.appendChild(fullscreenButton);
    if (!touch && fullscreenButton.parentNode === keysPad) document.body.appendChild(fullscreenButton);
    fullscreenButton.className = touch ? "wide" : "";
    fullscreenButton.style.cssText = "";
    if (touch && landscape) {
      // The stick on the left, the other buttons on the right, in two columns.
      var side = 2 * 80 + gap;
      factor = factorFor(width - 2 * (side + 2 * gap), height - 2 * gap);
      size();
      picture.x = (width - picture.w) / 2;
      picture.y = (height - picture.h) / 2;
      var cross = 3 * cell + 2 * gap;
      var helpHeight = 96;
      var stickTop = Math.max(gap + helpHeight, (height - cross) / 2);
      place(stickPad, gap + (side - cross) / 2, stickTop, cross, cross);
      place(help, gap, stickTop - helpHeight - gap / 2, side, helpHeight);
      keysPad.style.gridTemplateColumns = "repeat(2, 1fr)";
      var rows = 5;
      var keysHeight = rows * cell + (rows - 1) * gap;
      place(keysPad, width - gap - side, (height - keysHeight) / 2, side, keysHeight);
    } else if (touch) {
      // The picture on top, the buttons under it within reach of the thumbs.
      var panel = 3 * cell + 2 * gap;
      var line = 40;
      factor = factorFor(width - 2 * gap, height - panel - line - 3 * gap);
      size();
      var above = height - panel - line - 2 * gap;
      picture.x = (width - picture.w) / 2;
      picture.y = Math.max(gap, (above - picture.h) / 2);
      var panelTop = height - gap - panel;
      var crossWidth = 3 * cell + 2 * gap;
      place(stickPad, gap, panelTop, crossWidth, panel);
      keysPad.style.gridTemplateColumns = "repeat(3, 1fr)";
      place(keysPad, 2 * gap + crossWidth, panelTop, width - 3 * gap - crossWidth, panel);
      place(help, gap, panelTop - line - gap / 2, width - 2 * gap, line);
    } else {
      // No touch: the full-screen button in a corner beside the picture, or
      // under it when the window is narrow.
      var buttonWidth = 112;
      var buttonHeight = 44;
      factor = factorFor(width - 2 * gap, height - 2 * gap);
      size();
      var besideRoom = (width - picture.w) / 2 >= buttonWidth + 2 * gap;
      var belowRoom = height - picture.h - 2 * gap >= buttonHeight + gap;
      if (!besideRoom && !belowRoom) {
        var beside = factorFor(width - 2 * (buttonWidth + 2 * gap), height - 2 * gap);
        var below = factorFor(width - 2 * gap, height - 3 * gap - buttonHeight);
        factor = Math.max(beside, below);
        size();
        besideRoom = beside >= below;
      }
      picture.x = (width - picture.w) / 2;
      if (besideRoom) {
        picture.y = (height - picture.h) / 2;
        place(fullscreenButton, width - gap - buttonWidth, gap, buttonWidth, buttonHeight);
      } else {
        picture.y = Math.max(gap, (height - gap - buttonHeight - gap - picture.h) / 2);
        place(fullscreenButton, (width - buttonWidth) / 2, picture.y + picture.h + gap, buttonWidth, buttonHeight);
      }
    }
    var snap = function (v) { return Math.round(v * ratio) / ratio; };
    canvas.style.transform = "translate(" + snap(picture.x) + "px, " + snap(picture.y) + "px) scale(" + factor / ratio + ")";
    place(cover, picture.x, picture.y, picture.w, picture.h);
    place(thanks, picture.x, picture.y, picture.w, picture.h);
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
    if (ready && !started) coverText.textContent = touch ? "Tap to start" : "Click or press a key to start";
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
    // Input the game has not read yet: its rest ends at once.
    inputWaiting: function () {
      return touchChanged || (pads.count > 0 && readPads() !== pads.held);
    },
    // A pad cannot wake the game, so a rest looks at it this often.
    pollMs: function () {
      return pads.count > 0 ? 16 : 0;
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
    watchPadOnCover();
    Module.FS.chdir("/data");
    Module.callMain([]);
  }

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

  fullscreenButton.addEventListener("click", function (event) {
    event.stopPropagation();
    if (document.fullscreenElement) document.exitFullscreen().catch(function () {});
    else if (document.documentElement.requestFullscreen) document.documentElement.requestFullscreen().catch(function () {});
  });
  fullscreenButton.addEventListener("pointerdown", function (event) { event.stopPropagation(); });

  // A hidden page pauses (web/sdl/clock.js stops the game's clock); the
  // sound stops with it and goes on when the page is shown again.
  document.addEventListener("visibilitychange", function () {
    if (!audio.context) return;
    if (document.hidden) audio.context.suspend().catch(function () {});
    else if (started) audio.context.resume().catch(function () {});
  });
  // Leaving the page (closed, reloaded, navigated away) ends the game where
  // it stands, as closing the desktop window does: a score being entered is
  // saved. Only hiding it pauses.
  window.addEventListener("pagehide", function () {
    if (!started || !thanks.hidden || page.closing) return;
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
  window.addEventListener("resize", fit);
  window.addEventListener("orientationchange", fit);
  document.addEventListener("fullscreenchange", fit);
  say();
  fit();
  watchRatio();

  // Opened from the file system, the browser will not let the page fetch its
  // game: say how to serve the folder instead of waiting for ever.
  if (location.protocol === "file:") {
    var folder = decodeURIComponent(location.pathname.replace(/\/[^/]*$/, "")) || "/";
    coverText.innerHTML = "This page must be served by a web server, not opened as a file. " +
      "In a terminal, run:<code></code>then open http://127.0.0.1:8000/";
    coverText.querySelector("code").textContent = "python3 -m http.server 8000 --bind 127.0.0.1 --directory '" +
      folder.replace(/'/g, "'\\''") + "'";
    cover.style.cursor = "auto";
    return {};
  }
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
