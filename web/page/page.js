// The page around the game: the cover that waits for a gesture (browsers keep
// audio silent until one), the canvas enlarged by whole factors, Web Audio
// for the mixer's eight channels, touch buttons, the high-score folder kept
// in IndexedDB, and the card shown when the player leaves.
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
  var touchPanel = document.getElementById("touch");
  var againKey = "bigtop-play-again";
  var keptScoresKey = "bigtop-score.dat-at-close";
  var ready = false;
  var started = false;
  var touchHeld = 0;
  var touchTapped = 0;
  var touchChanged = false;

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
      if (audio.context.state === "suspended") audio.context.resume().catch(function () {});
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

  // ---- The picture: whole factors only, so every pixel stays square ----
  function fit() {
    var panel = document.body.classList.contains("touch") ? touchPanel.offsetHeight + 8 : 0;
    var factor = Math.max(1, Math.floor(Math.min(window.innerWidth / 320, (window.innerHeight - panel) / 240)));
    canvas.style.width = 320 * factor + "px";
    canvas.style.height = 240 * factor + "px";
  }

  var page = {
    readyAt: 0,
    firstFrameAt: 0,
    startedAt: 0,
    frames: 0,
    playAgainAsked: false,
    lastFrameAt: 0,
    gaps: [],
    showFrame: function (pixels, palette) {
      for (var i = 0; i < 256; ++i) {
        colours[i] = 0xff000000 | (palette[4 * i + 2] << 16) | (palette[4 * i + 1] << 8) | palette[4 * i];
      }
      for (var p = 0; p < 76800; ++p) imageWords[p] = colours[pixels[p]];
      context.putImageData(image, 0, 0);
      if (!page.firstFrameAt) page.firstFrameAt = performance.now();
    },
    // Every presented frame, shown or not: the time between two is how late a
    // step can come.
    frameDone: function () {
      var now = performance.now();
      if (page.lastFrameAt && page.gaps.length < 100000) page.gaps.push(now - page.lastFrameAt);
      page.lastFrameAt = now;
      ++page.frames;
      if (page.stepLateness) page.noteStep();
    },
    // Set to an array by the timing benchmark: how late each step came, in
    // ticks after its due time (the previous step plus the interval).
    stepLateness: null,
    lastStep: 0,
    lastInterval: 0,
    noteStep: function () {
      var step = Module._bigtopLastStep() >>> 0;
      if (step !== page.lastStep) {
        if (page.lastStep) page.stepLateness.push(step - (page.lastStep + page.lastInterval));
        page.lastStep = step;
      }
      page.lastInterval = Module._bigtopStepInterval();
    },
    // Set while the game rests: wakes it at once (see library.js).
    wakeGame: null,
    wake: function () {
      if (page.wakeGame) page.wakeGame();
    },
    takeTouchButtons: function () {
      var held = touchHeld | touchTapped;
      touchTapped = 0;
      touchChanged = false;
      return held;
    },
    // A touch the game has not read yet: its next rest must not wait.
    touchWaiting: function () {
      return touchChanged;
    },
    showThanks: function () {
      thanks.hidden = false;
    },
    playAgain: function () {
      sessionStorage.setItem(againKey, "1");
      location.reload();
    },
  };

  function start() {
    if (!ready || started) return;
    started = true;
    cover.hidden = true;
    audio.wake();
    page.startedAt = performance.now();
    Module.FS.chdir("/data");
    Module.callMain([]);
  }

  function gesture(event) {
    audio.wake();
    if (!thanks.hidden) {
      page.playAgainAsked = true;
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
  window.addEventListener("pointerdown", function () { audio.wake(); });

  // ---- Touch buttons: held while touched; a quick tap still counts once ----
  if (window.matchMedia("(pointer: coarse)").matches || "ontouchstart" in window) {
    document.body.classList.add("touch");
  }
  Array.prototype.forEach.call(touchPanel.querySelectorAll("button"), function (button) {
    var bit = 1 << Number(button.dataset.button);
    function release() {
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

  document.getElementById("fullscreen").addEventListener("click", function (event) {
    event.stopPropagation();
    if (document.fullscreenElement) document.exitFullscreen().catch(function () {});
    else document.documentElement.requestFullscreen().catch(function () {});
  });
  // Leaving the page ends the game where it stands; a score being entered is saved.
  window.addEventListener("pagehide", function () {
    if (!started || !thanks.hidden) return;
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
  // A page brought back from the back-forward cache has no game loop left.
  window.addEventListener("pageshow", function (event) {
    if (event.persisted && started) location.reload();
  });
  window.addEventListener("resize", fit);
  document.addEventListener("fullscreenchange", fit);
  fit();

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
        page.readyAt = performance.now();
        if (sessionStorage.getItem(againKey)) {
          sessionStorage.removeItem(againKey);
          start();
        } else {
          coverText.textContent = "Click or press a key to start";
        }
      });
    },
  };
})();
