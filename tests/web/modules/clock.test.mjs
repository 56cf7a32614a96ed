// The game's clock in the browser (web/sdl/clock.js): real time that stands
// still while the page is hidden, and the rests on it.
import assert from "node:assert/strict";
import { describe, test } from "node:test";
import { makeClock } from "../../../web/sdl/clock.js";
import { fakeTime, microtasks } from "./fake_time.mjs";

function watchedClock(options) {
  const world = fakeTime(options);
  const clock = makeClock(world.realTime, world.timers);
  clock.watch(world.document);
  return { world, clock };
}

describe("the clock across hides", () => {
  // Each schedule alternates shown and hidden spans of real time, starting
  // shown. The game's clock moves only while the page is shown: after each
  // show it reads the shown time so far, and it stands still while hidden.
  const schedules = [
    ["one hide", [100, 50, 30]],
    ["three hides of different lengths", [100, 50, 30, 1000, 5, 7, 60]],
    ["hides at once after a show", [0, 10, 0, 20, 0, 30, 1]],
    ["a long hide after short ones", [16, 1, 16, 1, 16, 3600000, 16]],
  ];
  for (const [name, spans] of schedules) {
    test(name, () => {
      const { world, clock } = watchedClock();
      let shownSoFar = 0;
      spans.forEach((span, i) => {
        const hidden = i % 2 === 1;
        if (i > 0) world.setHidden(hidden);
        assert.equal(clock.now(), shownSoFar, `at the ${hidden ? "hide" : "show"} after span ${i}`);
        world.advance(span);
        if (!hidden) shownSoFar += span;
        assert.equal(clock.now(), shownSoFar, `after span ${i} (${hidden ? "hidden" : "shown"} ${span} ms)`);
      });
    });
  }

  test("the browser saying the same thing twice changes nothing", () => {
    const { world, clock } = watchedClock();
    world.advance(100);
    world.setHidden(true);
    world.advance(50);
    world.setHidden(true);
    world.advance(50);
    world.setHidden(false);
    assert.equal(clock.now(), 100);
    world.advance(30);
    world.setHidden(false);
    assert.equal(clock.now(), 130);
  });

  test("a page hidden when the game loads waits with its clock where it started", () => {
    const world = fakeTime();
    world.document.hidden = true;
    world.advance(500);
    const clock = makeClock(world.realTime, world.timers);
    clock.watch(world.document);
    world.advance(200);
    assert.equal(clock.now(), 500);
    world.setHidden(false);
    world.advance(40);
    assert.equal(clock.now(), 540);
  });

  test("without a document (node) it is real time", () => {
    const world = fakeTime();
    const clock = makeClock(world.realTime, world.timers);
    clock.watch(null);
    world.advance(1234);
    assert.equal(clock.now(), 1234);
  });
});

describe("a rest", () => {
  // Sleeps ms on the clock and records the clock's reading at each wake.
  function rest(clock, ms, page = null) {
    const woken = [];
    clock.sleep(ms, page, () => woken.push(clock.now()));
    return woken;
  }

  test("ends when the clock has moved on its length, once", () => {
    const { world, clock } = watchedClock();
    world.advance(10);
    const woken = rest(clock, 100);
    world.advance(99);
    assert.deepEqual(woken, []);
    world.advance(1);
    assert.deepEqual(woken, [110]);
    world.advance(1000);
    assert.deepEqual(woken, [110]);
    assert.equal(world.armed, 0);
  });

  test("across several hides ends after its length of shown time, with no timer while hidden", () => {
    const { world, clock } = watchedClock();
    const woken = rest(clock, 100);
    world.advance(40);
    for (const [hiddenFor, shownFor] of [[500, 20], [70, 0], [3000, 30]]) {
      world.setHidden(true);
      assert.equal(world.armed, 0, "hidden, no timer is armed");
      world.advance(hiddenFor);
      assert.deepEqual(woken, []);
      world.setHidden(false);
      world.advance(shownFor);
    }
    assert.deepEqual(woken, [], "90 ms of shown time so far");
    world.advance(9);
    assert.deepEqual(woken, []);
    world.advance(1);
    assert.deepEqual(woken, [100]);
  });

  test("a rest of 0 or less ends at the next turn", () => {
    for (const ms of [0, -5]) {
      const { world, clock } = watchedClock();
      const woken = rest(clock, ms);
      world.advance(0);
      assert.deepEqual(woken, [0], `rest of ${ms}`);
    }
  });

  test("at a faster pace it lasts that much less real time", () => {
    const { world, clock } = watchedClock({ pace: 8 });
    const woken = rest(clock, 80);
    world.advance(9);
    assert.deepEqual(woken, []);
    world.advance(1);
    assert.deepEqual(woken, [80]);
  });
});

describe("a frame's rest and the page's input", () => {
  function fakePage({ waiting = false, poll = 0 } = {}) {
    return { wakeGame: null, waiting, looks: 0,
      inputWaiting() { this.looks++; return this.waiting; }, pollMs: () => poll };
  }

  test("input already waiting ends it at once", () => {
    const { world, clock } = watchedClock();
    const page = fakePage({ waiting: true });
    const woken = [];
    clock.sleep(500, page, () => woken.push(clock.now()));
    world.advance(0);
    assert.deepEqual(woken, [0]);
  });

  test("the page's wake ends it once the handler has finished, and only once", async () => {
    const { world, clock } = watchedClock();
    const page = fakePage();
    const woken = [];
    clock.sleep(500, page, () => woken.push(clock.now()));
    world.advance(20);
    const wake = page.wakeGame;
    wake();
    assert.deepEqual(woken, [], "not inside the handler");
    await microtasks();
    assert.deepEqual(woken, [20]);
    assert.equal(page.wakeGame, null);
    assert.equal(world.armed, 0);
    wake();
    await microtasks();
    world.advance(1000);
    assert.deepEqual(woken, [20]);
  });

  test("with a pad it looks every pollMs, and ends at the look that finds input", () => {
    const { world, clock } = watchedClock();
    const page = fakePage({ poll: 16 });
    const woken = [];
    clock.sleep(100, page, () => woken.push(clock.now()));
    world.advance(40);
    assert.equal(page.looks, 1 + 2, "at the start and at 16 and 32 ms");
    page.waiting = true;
    world.advance(7);
    assert.deepEqual(woken, []);
    world.advance(1);
    assert.deepEqual(woken, [48]);
  });

  test("with a pad and no input it still ends on time", () => {
    const { world, clock } = watchedClock();
    const page = fakePage({ poll: 16 });
    const woken = [];
    clock.sleep(40, page, () => woken.push(clock.now()));
    world.advance(100);
    assert.deepEqual(woken, [40]);
  });
});

describe("the pause", () => {
  // Each step is [real ms that pass, then what happens]: "pause", "go on",
  // "hide", "show". The game's clock moves only while shown and not paused;
  // the readings after each step are worked out from that rule by hand.
  const schedules = [
    ["a pause and going on", [[100, "pause"], [500, "go on"], [30, null]], [100, 100, 130]],
    ["hidden while paused, shown still paused, then going on",
      [[50, "pause"], [10, "hide"], [1000, "show"], [20, "go on"], [5, null]], [50, 50, 50, 50, 55]],
    ["paused while hidden, going on while hidden waits for the show",
      [[40, "hide"], [10, "pause"], [10, "go on"], [100, "show"], [7, null]], [40, 40, 40, 40, 47]],
    ["paused twice and going on twice changes nothing more",
      [[10, "pause"], [10, "pause"], [10, "go on"], [10, "go on"], [10, null]], [10, 10, 10, 20, 30]],
  ];
  for (const [name, steps, readings] of schedules) {
    test(name, () => {
      const { world, clock } = watchedClock();
      steps.forEach(([ms, what], i) => {
        world.advance(ms);
        if (what === "pause") clock.setPaused(true);
        if (what === "go on") clock.setPaused(false);
        if (what === "hide") world.setHidden(true);
        if (what === "show") world.setHidden(false);
        assert.equal(clock.now(), readings[i], `after step ${i} (${ms} ms, then ${what})`);
      });
    });
  }

  test("a rest stands still while paused, with no timer armed, and ends after its length of running time", () => {
    const { world, clock } = watchedClock();
    const woken = [];
    clock.sleep(100, null, () => woken.push(clock.now()));
    world.advance(60);
    clock.setPaused(true);
    assert.equal(world.armed, 0, "paused, no timer is armed");
    world.advance(5000);
    assert.deepEqual(woken, []);
    clock.setPaused(false);
    world.advance(39);
    assert.deepEqual(woken, []);
    world.advance(1);
    assert.deepEqual(woken, [100]);
  });

  test("input while paused does not end a frame's rest; the page's wake after going on does", async () => {
    const { world, clock } = watchedClock();
    const page = { wakeGame: null, waiting: false, inputWaiting() { return this.waiting; }, pollMs: () => 0 };
    const woken = [];
    clock.sleep(500, page, () => woken.push(clock.now()));
    world.advance(20);
    clock.setPaused(true);
    page.waiting = true;
    page.wakeGame();
    await microtasks();
    world.advance(1000);
    assert.deepEqual(woken, [], "paused, the input waits");
    clock.setPaused(false);
    page.wakeGame();
    await microtasks();
    assert.deepEqual(woken, [20]);
  });
});
