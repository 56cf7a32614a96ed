#!/usr/bin/env bash
# Remakes the menu icons from the title artwork in the sprite sheet: the
# title on a transparent square, enlarged pixel for pixel to each size a
# software centre asks for. Run after the title artwork changes, and commit
# the PNGs. Needs ImageMagick.
set -euo pipefail
cd "$(dirname "$0")/.."
for size in 32 48 64 128 256; do
  convert assets/sheet.bmp -flip -crop 156x62+0+447 +repage \
    -background none -gravity center -extent 156x156 -filter point -resize "${size}x${size}" \
    -strip -define png:exclude-chunks=date,time "dist/icons/bigtop-$size.png"
done
# (The web page's home-screen icons are drawn by its build: web/page/make_icons.mjs.)
