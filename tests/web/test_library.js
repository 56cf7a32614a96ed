// The test page's clock: the page's own (web/sdl/clock.js) run faster by
// Module.bigtopTestPace (1 when unset), so the tests need not wait for the
// game's real time. A change of pace keeps the clock's reading.
// Module.bigtopTestTime reads it: the time the game's clock would have run,
// paused or not.
mergeInto(LibraryManager.library, {
  $bigtopRealTime__postset: 'Module["bigtopTestTime"] = function () { return bigtopRealTime.now(); };',
  $bigtopRealTime: {
    base: 0,
    reading: 0,
    pace: 1,
    now: function () {
      var real = performance.now();
      var pace = Module["bigtopTestPace"] || 1;
      if (pace !== bigtopRealTime.pace) {
        bigtopRealTime.reading += (real - bigtopRealTime.base) * bigtopRealTime.pace;
        bigtopRealTime.base = real;
        bigtopRealTime.pace = pace;
      }
      return bigtopRealTime.reading + (real - bigtopRealTime.base) * pace;
    },
    span: function (ms) {
      return ms / (Module["bigtopTestPace"] || 1);
    },
  },
});
