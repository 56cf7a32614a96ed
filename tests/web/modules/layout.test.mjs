// Where the page puts things (web/page/layout.js): the picture enlarged by
// the largest whole factor of device pixels that fits beside the buttons,
// centred, clear of every button; the touch buttons under the picture in
// portrait and beside it in landscape, never smaller than a fingertip;
// without touch, the full-screen button beside the picture or under it;
// everything inside the screen's safe area.
import assert from "node:assert/strict";
import { describe, test } from "node:test";
import { factorFor, layout, snap } from "../../../web/page/layout.js";

const rect = (x, y, w, h) => ({ x, y, w, h });
const apart = (a, b) => a.x + a.w <= b.x || b.x + b.w <= a.x || a.y + a.h <= b.y || b.y + b.h <= a.y;
const inside = (r, width, height) => r.x >= 0 && r.y >= 0 && r.x + r.w <= width && r.y + r.h <= height;
const near = (a, b) => Object.keys(b).every((k) => Math.abs(a[k] - b[k]) < 1e-9);

describe("whole screens worked out by hand", () => {
  // Gap 8, touch cells 48 (44 at the least, 6 apart): the arithmetic of each
  // case is in its comment.
  const cases = [
    // 464 x 384 free: factor 1 (1.45, 1.6); 80 px beside is too narrow for the
    // 128 px button and its gaps, 144 below is enough: the button under it.
    ["small desktop window", { width: 480, height: 400, ratio: 1, touch: false },
      { factor: 1, picture: rect(80, 50, 320, 240), fullscreen: rect(176, 298, 128, 44) }],
    // 1904 x 1064 free: factor 4 (5.95, 4.43); the button in the top right corner.
    ["full HD", { width: 1920, height: 1080, ratio: 1, touch: false },
      { factor: 4, picture: rect(320, 60, 1280, 960), fullscreen: rect(1784, 8, 128, 44) }],
    // 1366 x 768 CSS at 1.5: 2046 x 1128 device pixels free: factor 4 (6.39, 4.7),
    // 1280 x 960 device pixels = 853.33 x 640 CSS.
    ["laptop at 150 %", { width: 1366, height: 768, ratio: 1.5, touch: false },
      { factor: 4, picture: rect((1366 - 2560 / 3) / 2, 64, 2560 / 3, 640), fullscreen: rect(1230, 8, 128, 44) }],
    // 984 x 724 free: factor 3 (3.08, 3.02), but then neither beside (20 px)
    // nor below (4 px) is room for the button: beside it, 712 px wide, factor
    // 2; above it, 672 px high, factor 2 (2.8): the same, so beside it.
    ["desktop window just short of room for the button", { width: 1000, height: 740, ratio: 1, touch: false },
      { factor: 2, picture: rect(180, 130, 640, 480), fullscreen: rect(864, 8, 128, 44) }],
    // At 2: factor 3 (3.15, 3.2) leaves no room; beside the button 464 device
    // pixels wide: factor 1; above it 664 high: factor 2, so above it wins.
    ["narrow window at 200 %", { width: 520, height: 400, ratio: 2, touch: false },
      { factor: 2, picture: rect(100, 50, 320, 240), fullscreen: rect(196, 298, 128, 44) }],
    // Exactly room beside: (608 - 320) / 2 = 144 = 128 + 2 gaps.
    ["just room beside the picture", { width: 608, height: 400, ratio: 1, touch: false },
      { factor: 1, picture: rect(144, 80, 320, 240), fullscreen: rect(472, 8, 128, 44) }],
    // Exactly room below: 308 - 240 - 2 gaps = 52 = 44 + a gap.
    ["just room below the picture", { width: 400, height: 308, ratio: 1, touch: false },
      { factor: 1, picture: rect(40, 8, 320, 240), fullscreen: rect(136, 256, 128, 44) }],
    // A square touch screen is upright: 584 x 354 free under the 174 px of
    // buttons and the line, factor 1 (1.83, 1.48); 114 px to spare: the
    // stick's row 28.5 higher (92.5), the keys' rows 12 (60); from the bottom
    // (592): the stick at 499.5, the keys at 365.5, the line at 321.5, the
    // picture at 77.5.
    ["square touch screen", { width: 600, height: 600, ratio: 1, touch: true },
      { factor: 1, picture: rect(140, 77.5, 320, 240), stick: rect(8, 499.5, 584, 92.5), keys: rect(8, 365.5, 584, 126),
        keysColumns: 5, stickShape: "row", help: rect(8, 321.5, 584, 40) }],
    // Portrait phone at 3: under the picture the 40 px line, two rows of
    // keys and the stick's row, 174 px at the least; 374 x 598 free: factor
    // 3 (3.5, 7.48) = 320 x 240 CSS. 358 px to spare: the stick's row 32
    // higher (96), the keys' rows 12 (60); from the bottom (836): the stick
    // at 740, the keys at 606 (126 high), the line at 562, the picture at 318.
    ["phone upright", { width: 390, height: 844, ratio: 3, touch: true },
      { factor: 3, picture: rect(35, 318, 320, 240), stick: rect(8, 740, 374, 96), keys: rect(8, 606, 374, 126),
        keysColumns: 5, stickShape: "row", help: rect(8, 562, 374, 40) }],
    // The same with a notch (47) and a home-swipe strip (34): 763 high from
    // 47; 517 px for the picture, 277 to spare (still 32 and 12 more); from
    // the bottom (802): the stick at 706, the keys at 572, the line at 528,
    // the picture at 284.
    ["phone upright with a notch", { width: 390, height: 844, ratio: 3, touch: true,
      insets: { top: 47, right: 0, bottom: 34, left: 0 } },
    { factor: 3, picture: rect(35, 284, 320, 240), stick: rect(8, 706, 374, 96), keys: rect(8, 572, 374, 126),
      keysColumns: 5, stickShape: "row", help: rect(8, 528, 374, 40) }],
    // Landscape phone at 3: factor 4 (7.9, 4.68) = 426.67 x 320 CSS leaves
    // 192.67 beside it; the columns take 168: a cross of 48 px cells (156,
    // centred, at 117 under the 96 px line) and five rows of keys, 264 high.
    ["phone sideways", { width: 844, height: 390, ratio: 3, touch: true },
      { factor: 4, picture: rect((844 - 1280 / 3) / 2, 35, 1280 / 3, 320), stick: rect(14, 117, 156, 156),
        keys: rect(668, 63, 168, 264), keysColumns: 2, stickShape: "cross", help: rect(8, 17, 168, 96) }],
    // A small phone sideways at 2: factor 2 (4, 2.87) = 320 x 240 CSS leaves
    // 144 beside it, just a cross of 44 px cells; at 3 nothing would be left.
    ["small phone sideways", { width: 640, height: 360, ratio: 2, touch: true },
      { factor: 2, picture: rect(160, 60, 320, 240), stick: rect(8, 108, 144, 144), keys: rect(488, 48, 144, 264),
        keysColumns: 2, stickShape: "cross", help: rect(8, 8, 144, 96) }],
    // The same with a notch on either side (32) and a strip (16): 576 x 344
    // safe; factor 2 leaves 112 beside it, too narrow for a cross: the stick
    // in two rows of 48 (102 high, at 148 under the 136 px line).
    ["small phone sideways with notches", { width: 640, height: 360, ratio: 2, touch: true,
      insets: { top: 0, right: 32, bottom: 16, left: 32 } },
    { factor: 2, picture: rect(160, 52, 320, 240), stick: rect(40, 148, 112, 102), keys: rect(488, 40, 112, 264),
      keysColumns: 2, stickShape: "block", help: rect(40, 8, 112, 136) }],
    // A tablet sideways at 2: factor 5 (800 x 600 CSS) would leave 96 px
    // beside it, too narrow for two keys with their labels (110): factor 4,
    // 640 x 480, with 176 beside it, the columns 168.
    ["tablet sideways", { width: 1024, height: 768, ratio: 2, touch: true },
      { factor: 4, picture: rect(192, 144, 640, 480), stick: rect(14, 306, 156, 156), keys: rect(848, 252, 168, 264),
        keysColumns: 2, stickShape: "cross", help: rect(8, 206, 168, 96) }],
  ];
  for (const [name, view, want] of cases) {
    test(name, () => {
      const got = layout(view);
      assert.equal(got.factor, want.factor);
      for (const part of ["picture", "stick", "keys", "help", "fullscreen"]) {
        if (!want[part]) {
          assert.equal(got[part], null, `no ${part}`);
          continue;
        }
        assert.ok(near(got[part], want[part]), `${part}: ${JSON.stringify(got[part])}, not ${JSON.stringify(want[part])}`);
      }
      if (want.keysColumns) assert.equal(got.keysColumns, want.keysColumns);
      if (want.stickShape) assert.equal(got.stickShape, want.stickShape);
    });
  }
});

describe("any window", () => {
  const views = [];
  for (const ratio of [1, 1.25, 1.5, 2, 2.625, 3]) {
    for (const [width, height] of [[320, 240], [360, 640], [640, 360], [412, 915], [915, 412], [568, 320], [800, 600],
      [1024, 768], [1280, 720], [1440, 900], [2560, 1440], [336, 300], [500, 260], [700, 300]]) {
      for (const touch of [false, true]) views.push({ width, height, ratio, touch });
    }
  }
  const name = (v) => `${v.width}x${v.height}@${v.ratio}${v.touch ? " touch" : ""}`;
  const buttons = (got) => ["stick", "keys", "fullscreen"].map((k) => got[k]).filter(Boolean);

  test("the picture is a whole number of device pixels per game pixel, centred across", () => {
    for (const view of views) {
      const { factor, picture } = layout(view);
      assert.ok(Number.isInteger(factor) && factor >= 1, name(view));
      assert.equal(Math.round(picture.w * view.ratio), 320 * factor, name(view));
      assert.equal(Math.round(picture.h * view.ratio), 240 * factor, name(view));
      assert.ok(Math.abs(picture.x + picture.w / 2 - view.width / 2) < 1e-9, name(view));
    }
  });

  // Room for a picture of factor 1 with its buttons: beside the two columns
  // of buttons in landscape, above the buttons and the help line upright,
  // and without touch beside or above the full-screen button.
  const room = (view) => {
    const w = 320 / view.ratio;
    const h = 240 / view.ratio;
    // Five rows of keys (48 px, 8 px apart) and their gaps need 288 px.
    if (view.touch && view.width > view.height) {
      return view.width >= w + 2 * (168 + 16) && view.height >= Math.max(h + 16, 288);
    }
    // Upright: the stick's row (64), two rows of keys (48, 6 apart), the
    // line (40) and four gaps.
    if (view.touch) return view.width >= w + 16 && view.height >= h + 174 + 40 + 32;
    return (view.width >= w + 2 * (128 + 16) && view.height >= h + 16) || (view.width >= w + 16 && view.height >= h + 44 + 24);
  };

  test("where there is room, the buttons lie inside the window, clear of the picture and of each other", () => {
    let roomy = 0;
    for (const view of views) {
      const got = layout(view);
      const all = buttons(got);
      assert.equal(all.length, view.touch ? 2 : 1, name(view));
      for (const r of all) {
        if (!room(view)) continue;
        assert.ok(inside(r, view.width, view.height), `${name(view)}: ${JSON.stringify(r)} inside`);
        assert.ok(apart(r, got.picture), `${name(view)}: ${JSON.stringify(r)} clear of the picture`);
      }
      if (!room(view)) continue;
      if (all.length === 2) assert.ok(apart(all[0], all[1]), name(view));
      ++roomy;
    }
    assert.ok(roomy > views.length / 2, "most of the windows have room");
  });

  test("a picture of a factor above 1 fits the window; one more would not fit beside the buttons", () => {
    const gap = 8;
    const grown = (r) => rect(r.x - gap + 0.01, r.y - gap + 0.01, r.w + 2 * gap - 0.02, r.h + 2 * gap - 0.02);
    for (const view of views) {
      const got = layout(view);
      if (got.factor > 1) assert.ok(inside(got.picture, view.width, view.height), name(view));
      // One factor more where this one is would come within a gap of a button,
      // the help line or the window's edge.
      const w = (320 * (got.factor + 1)) / view.ratio;
      const h = (240 * (got.factor + 1)) / view.ratio;
      const bigger = rect((view.width - w) / 2, got.picture.y - (h - got.picture.h) / 2, w, h);
      const obstacles = [...buttons(got), ...(view.touch ? [got.help] : [])];
      const fits = inside(grown(bigger), view.width, view.height) && obstacles.every((r) => apart(grown(r), bigger));
      assert.ok(!fits, `${name(view)}: factor ${got.factor + 1} would fit too`);
    }
  });

  test("with touch and room, the help line is inside the window, clear of the picture and the buttons", () => {
    for (const view of views.filter((v) => v.touch && room(v))) {
      const got = layout(view);
      assert.ok(inside(got.help, view.width, view.height), name(view));
      for (const r of [got.picture, got.stick, got.keys]) assert.ok(apart(got.help, r), name(view));
    }
  });

  // Every size one pixel apart across factor steps: the picture keeps a gap
  // from the window's edges and the buttons (half a gap from the help line
  // above the buttons when upright), and one factor more would not.
  test("one pixel either side of every step: the largest factor that keeps its gaps", () => {
    const gap = 8;
    const clearBy = (a, b, by) => apart(rect(a.x - by + 1e-6, a.y - by + 1e-6, a.w + 2 * by - 2e-6, a.h + 2 * by - 2e-6), b);
    const keepsGaps = (picture, got, view) => inside(rect(picture.x - gap, picture.y - gap, picture.w + 2 * gap,
      picture.h + 2 * gap), view.width + 1e-6, view.height + 1e-6) &&
      buttons(got).every((r) => clearBy(r, picture, gap)) && (!got.help || clearBy(got.help, picture, gap / 2));
    let checked = 0;
    for (const touch of [false, true]) {
      for (const ratio of [1, 2]) {
        for (let width = 300; width <= 1400; width += 7) {
          for (let height = 250; height <= 1000; height += 11) {
            const view = { width, height, ratio, touch };
            if (!room(view)) continue;
            const got = layout(view);
            assert.ok(keepsGaps(got.picture, got, view), `${name(view)}: factor ${got.factor} keeps its gaps`);
            const w = (320 * (got.factor + 1)) / ratio;
            const h = (240 * (got.factor + 1)) / ratio;
            const bigger = rect((width - w) / 2, got.picture.y - (h - got.picture.h) / 2, w, h);
            if (got.fullscreen === null || got.picture.y + got.picture.h + gap !== got.fullscreen.y) {
              assert.ok(!keepsGaps(bigger, got, view), `${name(view)}: factor ${got.factor + 1} would keep them too`);
            }
            ++checked;
          }
        }
      }
    }
    assert.ok(checked > 5000, `${checked} windows`);
  });
});

describe("phones with a notch and fingertips", () => {
  // Each touch button's cell: the pad's rectangle split into its grid.
  const cells = (got) => {
    const { stick, keys, stickShape, keysColumns } = got;
    const rows = keysColumns === 2 ? 5 : 2;
    const split = (length, parts, weight = 1) => ((length - (parts - 1) * 6) / parts) * weight;
    const stickCell = {
      cross: { w: split(stick.w, 3), h: split(stick.h, 3) },
      block: { w: split(stick.w, 2), h: split(stick.h, 2) },
      // 2fr 1fr 1fr 2fr: the narrow ones are a sixth of the row less its gaps.
      row: { w: (stick.w - 3 * 6) / 6, h: stick.h },
    }[stickShape];
    return [stickCell, { w: split(keys.w, keysColumns), h: split(keys.h, rows) }];
  };
  // Each phone upright and sideways, bare, with a notch and a home-swipe
  // strip as large as phones of its size have them (the 47 px notches are
  // on phones 390 px across and more).
  const phones = [[360, 640, 2], [375, 667, 2], [390, 844, 3], [412, 915, 2.625], [393, 852, 3], [430, 932, 3]];
  const views = [];
  for (const [w, h, ratio] of phones) {
    const notch = w >= 390 ? 47 : 32;
    const strip = w >= 390 ? 34 : 24;
    const none = { top: 0, right: 0, bottom: 0, left: 0 };
    views.push({ width: w, height: h, ratio, touch: true, insets: none });
    views.push({ width: h, height: w, ratio, touch: true, insets: none });
    views.push({ width: w, height: h, ratio, touch: true, insets: { top: notch, right: 0, bottom: strip, left: 0 } });
    views.push({ width: h, height: w, ratio, touch: true, insets: { top: 0, right: notch, bottom: strip / 2, left: notch } });
    // A cutout on one side only, as many Android phones have it.
    views.push({ width: h, height: w, ratio, touch: true, insets: { top: 0, right: 0, bottom: 0, left: notch } });
  }
  const name = (v) => `${v.width}x${v.height}@${v.ratio} insets ${Object.values(v.insets)}`;
  const inSafe = (r, v) => r.x >= v.insets.left - 1e-9 && r.y >= v.insets.top - 1e-9 &&
    r.x + r.w <= v.width - v.insets.right + 1e-9 && r.y + r.h <= v.height - v.insets.bottom + 1e-9;

  test("the picture, the pads and the help line lie inside the safe area, apart", () => {
    for (const view of views) {
      const got = layout(view);
      const parts = [got.picture, got.stick, got.keys, got.help];
      for (const r of parts) assert.ok(inSafe(r, view), `${name(view)}: ${JSON.stringify(r)} inside the safe area`);
      for (let i = 0; i < parts.length; ++i) {
        for (let j = i + 1; j < parts.length; ++j) assert.ok(apart(parts[i], parts[j]), `${name(view)}: parts ${i}, ${j} apart`);
      }
    }
  });

  test("every touch button is at least 44 px each way", () => {
    for (const view of views) {
      for (const c of cells(layout(view))) assert.ok(c.w >= 44 - 1e-9 && c.h >= 44 - 1e-9, `${name(view)}: ${JSON.stringify(c)}`);
    }
  });

  test("a phone of at least 640 x 360 at 2 shows the picture at 2 or more, notch or not", () => {
    for (const view of views) assert.ok(layout(view).factor >= 2, `${name(view)}: factor ${layout(view).factor}`);
  });

  test("the picture is centred in the safe area across", () => {
    for (const view of views) {
      const { picture } = layout(view);
      const middle = view.insets.left + (view.width - view.insets.left - view.insets.right) / 2;
      assert.ok(Math.abs(picture.x + picture.w / 2 - middle) < 1e-9, name(view));
    }
  });
});

describe("the arithmetic's pieces", () => {
  test("factorFor: the largest whole factor that fits, at least 1", () => {
    const cases = [
      [320, 240, 1, 1], [639, 479, 1, 1], [640, 480, 1, 2], [640, 479, 1, 1], [959, 720, 1, 2], [960, 720, 1, 3],
      [320, 240, 2, 2], [320, 240, 3, 3], [213.34, 160, 3, 2], [213.32, 160, 3, 1], [639.995, 480, 1, 2],
      [100, 100, 1, 1], [0, 0, 2, 1], [10000, 480, 1, 2],
    ];
    for (const [width, height, ratio, want] of cases) {
      assert.equal(factorFor(width, height, ratio), want, `${width}x${height}@${ratio}`);
    }
  });

  test("snap: to the nearest device pixel", () => {
    const cases = [[10.2, 1, 10], [10.5, 1, 11], [10.2, 3, 31 / 3], [7.1, 2, 7], [7.3, 2, 7.5], [0, 2.625, 0]];
    for (const [v, ratio, want] of cases) assert.equal(snap(v, ratio), want, `${v} at ${ratio}`);
  });
});
