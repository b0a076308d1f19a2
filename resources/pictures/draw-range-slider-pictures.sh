#!/usr/bin/env bash
# Draws the range slider's pictures: the two knobs and the six gradient
# strips. Run by hand after a change; the results are kept beside this script.
#
# A slider is 202 x 19 with a knob 19 wide, so the knob's left edge travels
# 0 to 183 and its centre sits on column knobX + 9.5. Every gradient is
# 202 x 19, opaque over the strip of its layout (columns 7-193; rows 9-17
# under a top knob, rows 0-8 over a bottom knob) and transparent elsewhere,
# so it also serves as a plain picture of that half of the band. Column c
# shows the value (c - 9.5) / 183, held at 0 and 1 beyond the travel: the
# colour under the knob's centre is the colour of the value the knob stands
# for.
set -euo pipefail
cd "$(dirname "$0")"

# gradient FILE KIND TOP: KIND hue (full saturation and value), value (black to
# white) or saturation (white to the green of a green screen). Written as a
# plain PPM by awk, so every column is exact, then stored as PNG.
gradient() {
  awk -v kind="$2" 'BEGIN {
    w = 202; h = 19
    printf "P3\n%d %d\n255\n", w, h
    for (y = 0; y < h; y++) {
      for (c = 0; c < w; c++) {
        v = (c - 9.5) / 183; if (v < 0) v = 0; if (v > 1) v = 1
        if (kind == "value") { r = g = b = v }
        else {
          if (kind == "hue") { hue = v; s = 1 } else { hue = 1 / 3; s = v }
          hh = hue * 6; if (hh >= 6) hh = 0
          i = int(hh); f = hh - i
          p = 1 - s; q = 1 - s * f; t = 1 - s * (1 - f)
          if (i == 0) { r = 1; g = t; b = p } else if (i == 1) { r = q; g = 1; b = p } \
          else if (i == 2) { r = p; g = 1; b = t } else if (i == 3) { r = p; g = q; b = 1 } \
          else if (i == 4) { r = t; g = p; b = 1 } else { r = 1; g = p; b = q }
        }
        printf "%d %d %d\n", int(r * 255 + 0.5), int(g * 255 + 0.5), int(b * 255 + 0.5)
      }
    }
  }' >gradient.ppm
  local rows='7,9 193,17'
  [ "$3" = top ] || rows='7,0 193,8'
  convert gradient.ppm \( -size 202x19 xc:black -fill white -draw "rectangle $rows" \) \
    -alpha off -compose copy_opacity -composite -strip "PNG32:$1"
  rm gradient.ppm
}

gradient color-top.png hue top
gradient Color-btm.png hue bottom
gradient Brightness-Top.png value top
gradient Brightness-Btm.png value bottom
gradient Saturation-Top.png saturation top
gradient Saturation-Btm.png saturation bottom

# The knobs, 19 x 19 with alpha. The top knob points down onto the strip
# below it; the bottom knob (drawn two rows above the control's top) points
# up at the strip above it. A one-pixel line on column 9 marks the value.
convert -size 19x19 xc:none -fill '#2c2c2c' -stroke '#f2f2f2' -strokewidth 1 \
  -draw 'polygon 1.5,0.5 17.5,0.5 9.5,8.5' +antialias -stroke none -fill '#1a1a1a' \
  -draw 'rectangle 9,8 9,17' -strip PNG32:TopSliderKnob.png
convert -size 19x19 xc:none -fill '#2c2c2c' -stroke '#f2f2f2' -strokewidth 1 \
  -draw 'polygon 9.5,10.5 17.5,18.5 1.5,18.5' +antialias -stroke none -fill '#1a1a1a' \
  -draw 'rectangle 9,2 9,10' -strip PNG32:BtmSliderKnob.png
