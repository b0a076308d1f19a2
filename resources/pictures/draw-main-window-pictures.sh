#!/usr/bin/env bash
# Draws the main window's pictures (backdrop and its mask, the busy light,
# and the samples handed to the settings editor). Run by hand after a change;
# the results are kept beside this script.
set -euo pipefail
cd "$(dirname "$0")"
font=DejaVu-Sans-Bold

# Backdrop behind the process list (664 x 263), a JPEG with a separate mask:
# black opaque, white transparent. Only the title band above the list is
# opaque, so the labels and buttons around the list stay visible.
convert -size 664x263 gradient:'#dfe6f1'-'#b9c6da' \
  -font "$font" -pointsize 22 -fill '#3a4a66' -gravity north -annotate +0+8 'Brisola' \
  -strip -quality 90 MainWindowImage.jpg
convert -size 664x263 xc:white -fill black -draw 'roundrectangle 0,0 663,38 14,14' \
  -strip MainWindowMask.png

# The busy light, 18 x 18: green idle, red busy.
for spec in "Indicator_off #1fa83a #0c5e1c" "Indicator_on #d42020 #7a0c0c"; do
  set -- $spec
  convert -size 18x18 xc:none -fill "$3" -draw 'circle 8.5,8.5 8.5,0.5' \
    -fill "$2" -draw 'circle 8.5,8.5 8.5,2' -fill '#ffffffa0' -draw 'circle 6.5,6 6.5,4.5' \
    -strip "PNG32:$1.png"
done

# Green-screen sample: a figure on a green backdrop.
convert -size 480x360 xc:'#22b24c' -fill '#e8c39e' -draw 'circle 240,130 240,80' \
  -fill '#2b4a8c' -draw 'roundrectangle 170,190 310,360 30,30' \
  -strip -quality 90 GS_Sample.jpg
# Backdrop for chroma-key previews: a holiday sky and sea.
convert -size 480x360 gradient:'#7fc3f0'-'#f6e2b3' \
  -fill '#2f7fb5' -draw 'rectangle 0,230 479,359' -fill '#fff6c9' -draw 'circle 380,80 380,50' \
  -strip -quality 90 holdaybg.jpg
# Colour sample: bands of colour and a grey ramp.
convert -size 400x300 xc:white \
  -fill '#d83a3a' -draw 'rectangle 0,0 99,199' -fill '#3ab04a' -draw 'rectangle 100,0 199,199' \
  -fill '#3a5ad8' -draw 'rectangle 200,0 299,199' -fill '#e8c33a' -draw 'rectangle 300,0 399,199' \
  \( -size 300x400 gradient:black-white -rotate 90 \) -geometry +0+200 -composite \
  -strip ColorSample.png

# The About box's backdrop (520 x 314): the labels lie over it in white.
convert -size 520x314 gradient:'#10192b'-'#04060a' \
  -font "$font" -pointsize 34 -fill white -gravity north -annotate +0+16 'Brisola' \
  -fill '#3f5f8f' -draw 'rectangle 40,140 480,141' -fill '#3f5f8f' -draw 'rectangle 40,256 480,257' \
  -strip -quality 90 AboutPage.jpg

# The caption's black backing: stretched to the caption block, so its size
# does not matter; opaque all over.
convert -size 64x16 xc:black -strip PNG32:Text-Backing.png
