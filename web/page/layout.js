// Where everything goes: the picture enlarged by the largest whole factor of
// device pixels that fits beside the buttons, so each game pixel is a crisp
// square at any pixel ratio. Pure arithmetic on the window's size; page.js
// puts the elements where it says.
export const gap = 8;
export const cell = 48;
export const screenWidth = 320;
export const screenHeight = 240;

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
// pixels each, with touch buttons or without: the factor, the picture's
// place {x, y, w, h} in CSS pixels, and those of the stick's and the other
// buttons' pads and of the help line (touch), or of the full-screen button
// (no touch; with touch it sits among the other buttons). keysColumns: the
// other buttons' columns.
export function layout({ width, height, ratio, touch }) {
  let factor;
  const picture = {};
  const size = () => {
    picture.w = (screenWidth * factor) / ratio;
    picture.h = (screenHeight * factor) / ratio;
  };
  const out = { picture, stick: null, keys: null, keysColumns: 0, help: null, fullscreen: null };
  if (touch && width > height) {
    // The stick on the left, the other buttons on the right, in two columns.
    const side = 2 * 80 + gap;
    factor = factorFor(width - 2 * (side + 2 * gap), height - 2 * gap, ratio);
    size();
    picture.x = (width - picture.w) / 2;
    picture.y = (height - picture.h) / 2;
    const cross = 3 * cell + 2 * gap;
    const helpHeight = 96;
    const stickTop = Math.max(gap + helpHeight, (height - cross) / 2);
    out.stick = { x: gap + (side - cross) / 2, y: stickTop, w: cross, h: cross };
    out.help = { x: gap, y: stickTop - helpHeight - gap / 2, w: side, h: helpHeight };
    out.keysColumns = 2;
    const rows = 5;
    const keysHeight = rows * cell + (rows - 1) * gap;
    out.keys = { x: width - gap - side, y: (height - keysHeight) / 2, w: side, h: keysHeight };
  } else if (touch) {
    // The picture on top, the buttons under it within reach of the thumbs.
    const panel = 3 * cell + 2 * gap;
    const line = 40;
    factor = factorFor(width - 2 * gap, height - panel - line - 3 * gap, ratio);
    size();
    const above = height - panel - line - 2 * gap;
    picture.x = (width - picture.w) / 2;
    picture.y = Math.max(gap, (above - picture.h) / 2);
    const panelTop = height - gap - panel;
    const crossWidth = 3 * cell + 2 * gap;
    out.stick = { x: gap, y: panelTop, w: crossWidth, h: panel };
    out.keysColumns = 3;
    out.keys = { x: 2 * gap + crossWidth, y: panelTop, w: width - 3 * gap - crossWidth, h: panel };
    out.help = { x: gap, y: panelTop - line - gap / 2, w: width - 2 * gap, h: line };
  } else {
    // No touch: the full-screen button in a corner beside the picture, or
    // under it when the window is narrow.
    const buttonWidth = 112;
    const buttonHeight = 44;
    factor = factorFor(width - 2 * gap, height - 2 * gap, ratio);
    size();
    let besideRoom = (width - picture.w) / 2 >= buttonWidth + 2 * gap;
    const belowRoom = height - picture.h - 2 * gap >= buttonHeight + gap;
    if (!besideRoom && !belowRoom) {
      const beside = factorFor(width - 2 * (buttonWidth + 2 * gap), height - 2 * gap, ratio);
      const below = factorFor(width - 2 * gap, height - 3 * gap - buttonHeight, ratio);
      factor = Math.max(beside, below);
      size();
      besideRoom = beside >= below;
    }
    picture.x = (width - picture.w) / 2;
    if (besideRoom) {
      picture.y = (height - picture.h) / 2;
      out.fullscreen = { x: width - gap - buttonWidth, y: gap, w: buttonWidth, h: buttonHeight };
    } else {
      picture.y = Math.max(gap, (height - gap - buttonHeight - gap - picture.h) / 2);
      out.fullscreen = { x: (width - buttonWidth) / 2, y: picture.y + picture.h + gap, w: buttonWidth, h: buttonHeight };
    }
  }
  out.factor = factor;
  return out;
}
