// A scripted real time, timers and document for the clock's tests: time moves
// only when the test says, and timers fire in their order as it passes. At a
// pace above 1 the clock's real time runs that much faster than the timers'
// (as the test page's does).
export function fakeTime({ pace = 1 } = {}) {
  let real = 0;
  let nextId = 1;
  const pending = new Map();
  const listeners = [];
  const world = {
    realTime: { now: () => real * pace, span: (ms) => ms / pace },
    timers: {
      set(callback, ms) {
        const id = nextId++;
        pending.set(id, { at: real + ms, callback });
        return id;
      },
      clear(id) {
        pending.delete(id);
      },
    },
    document: {
      hidden: false,
      addEventListener(type, listener) {
        if (type === "visibilitychange") listeners.push(listener);
      },
    },
    get real() {
      return real;
    },
    // How many timers are armed.
    get armed() {
      return pending.size;
    },
    // Real time moves on ms milliseconds; each timer due fires at its time.
    advance(ms) {
      const end = real + ms;
      for (;;) {
        let first = null;
        for (const [id, timer] of pending) {
          if (timer.at <= end && (first === null || timer.at < pending.get(first).at)) first = id;
        }
        if (first === null) break;
        const timer = pending.get(first);
        pending.delete(first);
        real = Math.max(real, timer.at);
        timer.callback();
      }
      real = end;
    },
    // The page hidden or shown, as the browser tells it.
    setHidden(hidden) {
      world.document.hidden = hidden;
      for (const listener of listeners) listener();
    },
  };
  return world;
}

// Lets the microtasks queued so far run (a page's wake is one).
export const microtasks = () => new Promise((done) => setImmediate(done));
