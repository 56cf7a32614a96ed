// The test page's bookkeeping, loaded after page.js (never in the public
// page): when the game was started and showed its first picture, how many
// frames it presented, the gaps between them, how late each step came at the
// fastest pace, and on request a record of every frame that changed the
// canvas or the state, with what reached the canvas.
"use strict";
(function () {
  var page = Module.bigtopPage;
  var test = {
    startedAt: 0,
    readyAt: 0,
    firstFrameAt: 0,
    frames: 0,
    lastFrameAt: 0,
    gaps: [],
    stepLateness: null,
    lastStep: 0,
    lastInterval: 0,
    frameLog: null,
    lastState: "",
    canvasChanged: false,
    state: function () {
      return Module.UTF8ToString(Module._bigtopTestState());
    },
    buttons: function () {
      var text = Module.UTF8ToString(Module._bigtopTestButtons());
      return text ? text.split(",").map(function (hex) { return parseInt(hex, 16); }) : [];
    },
    // What the canvas holds, as a hash of its pixels' colours.
    canvasHash: function () {
      var data = Module.canvas.getContext("2d").getImageData(0, 0, 320, 240).data;
      var hash = 2166136261;
      for (var p = 0; p < data.length; p += 4) {
        for (var c = 0; c < 3; ++c) hash = Math.imul(hash ^ data[p + c], 16777619) >>> 0;
      }
      return hash;
    },
    // Every presented frame, shown or not.
    frameDone: function () {
      var now = performance.now();
      if (test.lastFrameAt && test.gaps.length < 100000) test.gaps.push(now - test.lastFrameAt);
      test.lastFrameAt = now;
      ++test.frames;
      if (test.stepLateness) {
        var step = Module._bigtopTestLastStep() >>> 0;
        if (step !== test.lastStep) {
          if (test.lastStep) test.stepLateness.push(step - (test.lastStep + test.lastInterval));
          test.lastStep = step;
        }
        test.lastInterval = Module._bigtopTestStepInterval();
      }
      if (test.frameLog) {
        var state = test.state();
        var key = state.replace(/^t=\d+ /, "");
        if (test.canvasChanged || key !== test.lastState) {
          test.frameLog.push({ state: state, canvas: test.canvasHash() });
          test.lastState = key;
          test.canvasChanged = false;
        }
      }
    },
  };
  var show = page.showFrame;
  page.showFrame = function (pixels, palette) {
    show(pixels, palette);
    test.canvasChanged = true;
    if (!test.firstFrameAt) test.firstFrameAt = performance.now();
  };
  var initialised = Module.onRuntimeInitialized;
  Module.onRuntimeInitialized = function () {
    test.readyAt = performance.now();
    var callMain = Module.callMain;
    Module.callMain = function (args) {
      test.startedAt = performance.now();
      return callMain(args);
    };
    initialised();
  };
  Module.bigtopTest = test;
})();
