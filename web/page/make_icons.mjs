// The page's home-screen icons, drawn from the game's own sprite sheet: an
// acrobat somersaulting over the big top under balloons, on the title's blue,
// every game pixel a whole square of device pixels. The ground fills the
// whole square (launchers show no strip); a maskable icon keeps the scene's
// heart inside the circle a launcher's mask always leaves.
//   node make_icons.mjs SHEET.bmp OUT_DIR
// writes icon-192.png, icon-512.png, icon-maskable-192.png, icon-maskable-512.png.
import { readFileSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { deflateSync } from "node:zlib";

// The sheet: an 8-bit BMP, palette at 54 (blue, green, red, reserved), rows
// top first from 1078, as wide as the image (assets/layout.h).
const sheetWidth = 320;
const paletteOffset = 54;
const pixelOffset = 1078;
const keyColour = [255, 102, 255]; // shows the ground through

// Where the pieces lie on the sheet (src/rules/playfield.cpp and the colour
// backdrop's pieces): [x, y, width, height], colour art.
const acrobat = [0, 240, 26, 28]; // path position 0: arms up, the bounce at its top
const tent = [0, 410, 89, 37];
const balloons = [89, 410, 39, 19];

// The scene on a square of `grid` game pixels: the tent on the floor, the
// acrobat in a ring of light above it, the balloons aloft.
const grid = 96;
const ground = [0, 0, 170]; // the title's blue
const light = [40, 40, 200];
const lighter = [70, 70, 220];

function readSheet(path) {
  const bytes = readFileSync(path);
  if (bytes.toString("ascii", 0, 2) !== "BM" || bytes.readInt32LE(18) !== sheetWidth || bytes[28] !== 8) {
    throw new Error(`${path} is not the game's 8-bit ${sheetWidth}-wide sprite sheet`);
  }
  const colour = (index) => [2, 1, 0].map((c) => bytes[paletteOffset + 4 * index + c]);
  return { at: (x, y) => colour(bytes[pixelOffset + y * sheetWidth + x]) };
}

function scene(sheet) {
  const pixels = Array.from({ length: grid * grid }, () => ground);
  const cx = grid / 2 + 6;
  const cy = 32;
  for (let y = 0; y < grid; ++y) {
    for (let x = 0; x < grid; ++x) {
      const d = Math.hypot(x + 0.5 - cx, y + 0.5 - cy);
      if (d < 27) pixels[y * grid + x] = lighter;
      else if (d < 34) pixels[y * grid + x] = light;
    }
  }
  // A piece at dx, dy, each of its pixels `k` game pixels square.
  const blit = ([sx, sy, w, h], dx, dy, k = 1) => {
    for (let y = 0; y < h * k; ++y) {
      for (let x = 0; x < w * k; ++x) {
        const c = sheet.at(sx + Math.floor(x / k), sy + Math.floor(y / k));
        if (c.every((v, i) => v === keyColour[i])) continue;
        if (dx + x >= 0 && dx + x < grid && dy + y >= 0 && dy + y < grid) pixels[(dy + y) * grid + dx + x] = c;
      }
    }
  };
  blit(tent, Math.floor((grid - tent[2]) / 2), grid - tent[3] - 1);
  blit(balloons, 2, 10);
  // The acrobat twice as large as the rest: the icon's subject, legible on a home screen.
  blit(acrobat, grid / 2 - acrobat[2] + 6, 2, 2);
  return pixels;
}

// `size` device pixels square: the scene at the largest whole factor whose
// square fits within `room` of the side, centred, the ground around it.
function icon(pixels, size, room) {
  const scale = Math.max(1, Math.floor((size * room) / grid));
  const offset = Math.floor((size - grid * scale) / 2);
  const rgb = Buffer.alloc(size * size * 3);
  for (let y = 0; y < size; ++y) {
    for (let x = 0; x < size; ++x) {
      const gx = Math.floor((x - offset) / scale);
      const gy = Math.floor((y - offset) / scale);
      const inside = x >= offset && y >= offset && gx < grid && gy < grid;
      rgb.set(inside ? pixels[gy * grid + gx] : ground, 3 * (y * size + x));
    }
  }
  return png(size, size, rgb);
}

// ---- PNG: 8-bit RGB, no filter ----
const crcTable = Array.from({ length: 256 }, (_, n) => {
  let c = n;
  for (let k = 0; k < 8; ++k) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
  return c >>> 0;
});
function crc32(bytes) {
  let c = 0xffffffff;
  for (const b of bytes) c = crcTable[(c ^ b) & 0xff] ^ (c >>> 8);
  return (c ^ 0xffffffff) >>> 0;
}
function chunk(type, body) {
  const head = Buffer.alloc(8);
  head.writeUInt32BE(body.length, 0);
  head.write(type, 4, "ascii");
  const tail = Buffer.alloc(4);
  tail.writeUInt32BE(crc32(Buffer.concat([head.subarray(4), body])), 0);
  return Buffer.concat([head, body, tail]);
}
function png(width, height, rgb) {
  const header = Buffer.alloc(13);
  header.writeUInt32BE(width, 0);
  header.writeUInt32BE(height, 4);
  header.set([8, 2, 0, 0, 0], 8); // 8 bits, RGB, deflate, no filter, no interlace
  const rows = Buffer.alloc(height * (3 * width + 1));
  for (let y = 0; y < height; ++y) rgb.copy(rows, y * (3 * width + 1) + 1, 3 * width * y, 3 * width * (y + 1));
  return Buffer.concat([Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]), chunk("IHDR", header),
    chunk("IDAT", deflateSync(rows, { level: 9 })), chunk("IEND", Buffer.alloc(0))]);
}

const [sheetPath, outDir] = process.argv.slice(2);
if (!sheetPath || !outDir) {
  console.error("usage: node make_icons.mjs SHEET.bmp OUT_DIR");
  process.exit(2);
}
try {
  const pixels = scene(readSheet(sheetPath));
  // A maskable icon's mask keeps at least the circle of 80 % of the side:
  // the scene's square within 80 % of the side keeps the acrobat and the
  // tent's peak inside it; only the ground and the scene's corners may go.
  const maskRoom = 0.8;
  for (const size of [192, 512]) {
    writeFileSync(join(outDir, `icon-${size}.png`), icon(pixels, size, 1));
    writeFileSync(join(outDir, `icon-maskable-${size}.png`), icon(pixels, size, maskRoom));
  }
} catch (error) {
  console.error(`make_icons: ${error.message}`);
  process.exit(1);
}
