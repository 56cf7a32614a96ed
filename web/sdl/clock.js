// [D32] The game's clock for the browser: real time that stands still while the
// page is hidden, so a game left in the background waits where it was (no
// steps, no timeouts run on), and the rests on it. While the page is hidden
// no timer is armed at all: the page does no work until it is shown again.
// The test page's library replaces $bigtopRealTime with a faster one.
mergeInto(LibraryManager.library, {
  $bigtopRealTime: {
    now: function () { return performance.now(); },
    // Real milliseconds for a span of the game's clock.
    span: function (ms) { return ms; },
  },
  $bigtopClock__deps: ["$bigtopRealTime"],
  $bigtopClock__postset: "bigtopClock.watchPage();",
  $bigtopClock: {
    hidden: false,
    stoppedAt: 0, // the clock's reading while hidden
    lost: 0,      // real time spent hidden
    rest: null,   // the rest in progress: {arm, wake}
    now: function () {
      return bigtopClock.hidden ? bigtopClock.stoppedAt : bigtopRealTime.now() - bigtopClock.lost;
    },
    watchPage: function () {
      if (typeof document === "undefined") return;
      var change = function () {
        if (document.hidden === bigtopClock.hidden) return;
        if (document.hidden) {
          bigtopClock.stoppedAt = bigtopClock.now();
          bigtopClock.hidden = true;
        } else {
          bigtopClock.lost = bigtopRealTime.now() - bigtopClock.stoppedAt;
          bigtopClock.hidden = false;
        }
        if (bigtopClock.rest) bigtopClock.rest.arm();
      };
      document.addEventListener("visibilitychange", change);
      change();
    },
  },
  bigtop_web_now__sig: "d",
  bigtop_web_now__deps: ["$bigtopClock"],
  bigtop_web_now: function () {
    return bigtopClock.now();
  },
  // Rests until the clock has moved on ms milliseconds. A wakeable rest (a
  // frame's) also ends at the page's next input: a key, a touch, a pad
  // (Module.bigtopPage.wake, and its pollMs while a pad is connected). The
  // wake is a microtask, so the handler that called it has finished.
  bigtop_web_sleep__sig: "vii",
  bigtop_web_sleep__deps: ["$Asyncify", "$bigtopClock", "$bigtopRealTime"],
  bigtop_web_sleep: function (ms, wakeable) {
    return Asyncify.handleSleep(function (wakeUp) {
      var page = wakeable ? Module["bigtopPage"] : null;
      var due = bigtopClock.now() + ms;
      var timer = 0;
      var rest = {};
      function finish() {
        if (bigtopClock.rest !== rest) return;
        bigtopClock.rest = null;
        clearTimeout(timer);
        if (page) page.wakeGame = null;
        wakeUp();
      }
      function check() {
        timer = 0;
        if (bigtopClock.now() >= due || (page && page.inputWaiting())) finish();
        else rest.arm();
      }
      rest.arm = function () {
        clearTimeout(timer);
        timer = 0;
        if (bigtopClock.hidden) return; // shown again, the rest goes on
        var left = bigtopRealTime.span(due - bigtopClock.now());
        var poll = page ? page.pollMs() : 0;
        if (poll > 0 && poll < left) left = poll;
        timer = setTimeout(check, Math.max(left, 0));
      };
      bigtopClock.rest = rest;
      if (page) {
        page.wakeGame = function () {
          Promise.resolve().then(finish);
        };
        if (page.inputWaiting()) due = 0;
      }
      rest.arm();
    });
  },
});
