// [D32] The game's clock for the browser: real time that stands still while the
// page is hidden, so a game left in the background waits where it was (no
// steps, no timeouts run on), and the rests on it. While the page is hidden
// no timer is armed at all: the page does no work until it is shown again.
// [D47] The page's pause (setPaused) stops it the same way, hidden or not,
// until the player goes on.
// An ES module for the tests under node; clock_library.js.in makes it the
// library behind SDL_GetTicks and SDL_Delay, with the browser's real time
// and timers (the test page's library passes a faster real time).
//
// realTime: { now(): milliseconds, span(ms): real milliseconds for ms of the
// game's clock }; timers: { set(callback, ms): id, clear(id) }.
export function makeClock(realTime, timers) {
  var clock = {
    hidden: false,
    paused: false,
    stoppedAt: 0, // the clock's reading while stopped
    lost: 0, // real time spent stopped
    rest: null, // the rest in progress: {arm, wake}
    // Hidden or paused: the clock stands still at the first and goes on
    // when neither holds any more.
    stopped: function () {
      return clock.hidden || clock.paused;
    },
    now: function () {
      return clock.stopped() ? clock.stoppedAt : realTime.now() - clock.lost;
    },
    set: function (hidden, paused) {
      var wasStopped = clock.stopped();
      if (!wasStopped) clock.stoppedAt = clock.now();
      clock.hidden = hidden;
      clock.paused = paused;
      if (clock.stopped() === wasStopped) return;
      if (wasStopped) clock.lost = realTime.now() - clock.stoppedAt;
      if (clock.rest) clock.rest.arm();
    },
    // The page hidden or shown; a rest in progress waits or goes on.
    setHidden: function (hidden) {
      clock.set(hidden, clock.paused);
    },
    // The player's pause, or going on.
    setPaused: function (paused) {
      clock.set(clock.hidden, paused);
    },
    // Follows a document's visibility (none under node).
    watch: function (doc) {
      if (!doc) return;
      var change = function () {
        clock.setHidden(doc.hidden);
      };
      doc.addEventListener("visibilitychange", change);
      change();
    },
    // Rests until the clock has moved on ms milliseconds, then calls wakeUp
    // once. With a page (a frame's rest) it also ends at the page's next
    // input: page.inputWaiting() when it starts and at each look, which
    // comes every page.pollMs() while that is above 0 (a pad), and
    // page.wakeGame, which the page calls on a key or a touch. That wake is a
    // microtask, so the handler that called it has finished.
    sleep: function (ms, page, wakeUp) {
      var due = clock.now() + ms;
      var timer = 0;
      var rest = {};
      function finish() {
        if (clock.rest !== rest) return;
        clock.rest = null;
        timers.clear(timer);
        if (page) page.wakeGame = null;
        wakeUp();
      }
      function check() {
        timer = 0;
        if (clock.now() >= due || (page && page.inputWaiting())) finish();
        else rest.arm();
      }
      rest.arm = function () {
        timers.clear(timer);
        timer = 0;
        if (clock.stopped()) return; // shown again or gone on, the rest goes on
        var left = realTime.span(due - clock.now());
        var poll = page ? page.pollMs() : 0;
        if (poll > 0 && poll < left) left = poll;
        timer = timers.set(check, Math.max(left, 0));
      };
      clock.rest = rest;
      if (page) {
        // Input while the clock stands still waits for it to go on.
        page.wakeGame = function () {
          Promise.resolve().then(function () {
            if (!clock.stopped()) finish();
          });
        };
        if (page.inputWaiting()) due = 0;
      }
      rest.arm();
    },
  };
  return clock;
}
