// Where everything goes: the picture enlarged by the largest whole factor of
// device pixels that fits beside the buttons, so each game pixel is a crisp
// square at any pixel ratio, and everything inside the screen's safe area
// (clear of a notch, rounded corners and the home-swipe strip). Pure
// arithmetic on the window's size; page.js puts the elements where it says.
export const gap = 8;
export const cell = 48;
export const screenWidth = 320;
export const screenHeight = 240;
// Touch buttons: never smaller than a fingertip, a little apart.
export const minCell = 44;
export const padGap = 6;
// The keys' narrowest cell that still shows its label whole ("Select" at the
// narrow columns' 14 px).
export const labelCell = 52;

// A length in CSS pixels on the nearest device pixel.
export function snap(v, ratio) {
  return Math.round(v * ratio) / ratio;
}

// The largest whole factor of device pixels at which the picture fits in
// width x height CSS pixels; never below 1.
export function factorFor(width, height, ratio) {
  return Math.max(1, Math.floor(Math.min((width * ratio + 0.01) / screenWidth, (height * ratio + 0.01) / screenHeight)));
}

// The layout of a window of width x height CSS pixels at `ratio` device
// pixels each, with touch buttons or without, whose safe area is `insets`
// ({top, right, bottom, left} CSS pixels in from each edge): the factor, the
// picture's place {x, y, w, h} in CSS pixels, and those of the stick's and
// the other buttons' pads and of the help line (touch), or of the full-screen
// button (no touch; with touch it sits among the other buttons).
// keysColumns: the other buttons' columns; stickShape: the stick's buttons
// as a "cross", a "block" of two rows (▲ ▼ over ◀ ▶, where a cross would
// cost the picture a factor) or a "row" (portrait: ◀ and ▶ at the two
// ends, under the thumbs).
export function layout({ width, height, ratio, touch, insets = { top: 0, right: 0, bottom: 0, left: 0 } }) {
  // The safe area.
  const sx = insets.left;
  const sy = insets.top;
  const sw = Math.max(0, width - insets.left - insets.right);
  const sh = Math.max(0, height - insets.top - insets.bottom);
  let factor;
  const picture = {};
  const size = () => {
    picture.w = (screenWidth * factor) / ratio;
    picture.h = (screenHeight * factor) / ratio;
  };
  const out = { picture, stick: null, stickShape: "cross", keys: null, keysColumns: 0, help: null, fullscreen: null };
  if (touch && width > height) {
    // The stick on the left, the other buttons on the right in two columns of
    // five rows, each column as wide as the picture leaves: the largest
    // factor that leaves room for two columns of labelled buttons, the
    // stick a cross where there is room for three fingertips.
    const keyRows = 5;
    const crossSide = 3 * minCell + 2 * padGap;
    const blockSide = 2 * labelCell + padGap;
    const fits = (k) => {
      const w = (screenWidth * k) / ratio;
      const h = (screenHeight * k) / ratio;
      return h <= sh - 2 * gap && (sw - w) / 2 - 2 * gap >= blockSide - 0.01;
    };
    factor = factorFor(sw, sh - 2 * gap, ratio);
    while (factor > 1 && !fits(factor)) --factor;
    size();
    picture.x = sx + (sw - picture.w) / 2;
    picture.y = sy + (sh - picture.h) / 2;
    const side = Math.max(blockSide, Math.min((sw - picture.w) / 2 - 2 * gap, 2 * 80 + gap));
    const stick = { w: side, h: 2 * cell + padGap };
    if (side >= crossSide - 0.01) {
      const stickCell = Math.min(cell, (side - 2 * padGap) / 3);
      stick.w = stick.h = 3 * stickCell + 2 * padGap;
    } else {
      out.stickShape = "block";
    }
    // The help line above the stick, taller in a narrow column.
    const helpHeight = side >= crossSide - 0.01 ? 96 : 136;
    const stickTop = Math.max(sy + gap + helpHeight + gap / 2, sy + (sh - stick.h) / 2);
    out.stick = { x: sx + gap + (side - stick.w) / 2, y: stickTop, w: stick.w, h: stick.h };
    out.help = { x: sx + gap, y: stickTop - helpHeight - gap / 2, w: side, h: helpHeight };
    out.keysColumns = 2;
    const row = Math.max(minCell, Math.min(cell, (sh - 2 * gap - (keyRows - 1) * padGap) / keyRows));
    const keysHeight = keyRows * row + (keyRows - 1) * padGap;
    out.keys = { x: sx + sw - gap - side, y: sy + (sh - keysHeight) / 2, w: side, h: keysHeight };
  } else if (touch) {
    // From the bottom up: the stick's row, ◀ and ▶ at its ends under the
    // thumbs; the other buttons in two rows of five; the help line; the
    // picture just above them, so no band lies between picture and buttons.
    // Height to spare makes the buttons larger, the stick's row most.
    let stickHeight = 64;
    let row = cell;
    const line = 40;
    const panel = () => stickHeight + gap + 2 * row + padGap;
    factor = factorFor(sw - 2 * gap, sh - 2 * gap - panel() - gap - line - gap, ratio);
    size();
    const spare = sh - 2 * gap - panel() - gap - line - gap - picture.h;
    stickHeight += Math.min(32, spare / 4);
    row += Math.min(12, spare / 8);
    const keysHeight = 2 * row + padGap;
    const bottom = sy + sh - gap;
    out.stickShape = "row";
    out.stick = { x: sx + gap, y: bottom - stickHeight, w: sw - 2 * gap, h: stickHeight };
    out.keysColumns = 5;
    out.keys = { x: sx + gap, y: out.stick.y - gap - keysHeight, w: sw - 2 * gap, h: keysHeight };
    out.help = { x: sx + gap, y: out.keys.y - gap / 2 - line, w: sw - 2 * gap, h: line };
    picture.x = sx + (sw - picture.w) / 2;
    picture.y = Math.max(sy + gap, out.help.y - gap / 2 - picture.h);
  } else {
    // No touch: the full-screen button in a corner beside the picture, or
    // under it when the window is narrow.
    const buttonWidth = 128;
    const buttonHeight = 44;
    factor = factorFor(sw - 2 * gap, sh - 2 * gap, ratio);
    size();
    let besideRoom = (sw - picture.w) / 2 >= buttonWidth + 2 * gap;
    const belowRoom = sh - picture.h - 2 * gap >= buttonHeight + gap;
    if (!besideRoom && !belowRoom) {
      const beside = factorFor(sw - 2 * (buttonWidth + 2 * gap), sh - 2 * gap, ratio);
      const below = factorFor(sw - 2 * gap, sh - 3 * gap - buttonHeight, ratio);
      factor = Math.max(beside, below);
      size();
      besideRoom = beside >= below;
    }
    picture.x = sx + (sw - picture.w) / 2;
    if (besideRoom) {
      picture.y = sy + (sh - picture.h) / 2;
      out.fullscreen = { x: sx + sw - gap - buttonWidth, y: sy + gap, w: buttonWidth, h: buttonHeight };
    } else {
      picture.y = sy + Math.max(gap, (sh - gap - buttonHeight - gap - picture.h) / 2);
      out.fullscreen = { x: sx + (sw - buttonWidth) / 2, y: picture.y + picture.h + gap, w: buttonWidth, h: buttonHeight };
    }
  }
  out.factor = factor;
  return out;
}
