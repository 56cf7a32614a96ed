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
# The web page's icons (web/page/icons): 192 and 512 px on a transparent
# square, and a maskable 512 px one on the page's own colour with the title
# inside the middle 80 %, where every launcher's mask leaves it whole.
for size in 192 512; do
  convert assets/sheet.bmp -flip -crop 156x62+0+447 +repage \
    -background none -gravity center -extent 156x156 -filter point -resize "${size}x${size}" \
    -strip -define png:exclude-chunks=date,time "web/page/icons/icon-$size.png"
done
convert assets/sheet.bmp -flip -crop 156x62+0+447 +repage -filter point -resize 312x124 \
  -background '#201018' -gravity center -extent 512x512 \
  -strip -define png:exclude-chunks=date,time web/page/icons/icon-maskable-512.png
