#!/usr/bin/env bash
# Draws the placement windows' pictures: "trans-bg.png", the tile that shows
# the crop windows' page as transparent, and "Large-Silhouette.jpg", the
# placeholder photo under the QR code. Run by hand after changing it and
# commit the results. Needs ImageMagick (convert).
set -euo pipefail
cd "$(dirname "$0")"

# A 16 x 16 checkerboard of 8-pixel squares, white and light grey.
convert -size 16x16 xc:white -fill 'rgb(204,204,204)' \
  -draw 'rectangle 8,0 15,7' -draw 'rectangle 0,8 7,15' \
  -strip -define png:exclude-chunks=date,time trans-bg.png

# Two people in silhouette against a soft sky, 600 x 400.
convert -size 600x400 gradient:'rgb(196,214,232)-rgb(236,228,214)' \
  -fill 'rgb(58,62,72)' \
  -draw 'circle 220,150 220,95' -draw 'ellipse 220,400 120,150 180,360' \
  -draw 'circle 390,170 390,120' -draw 'ellipse 390,400 110,135 180,360' \
  -strip -quality 90 Large-Silhouette.jpg
