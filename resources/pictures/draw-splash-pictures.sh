#!/usr/bin/env bash
# Draws the splash window's backdrop (722 x 232). Run by hand after a
# change; the result is kept beside this script.
set -euo pipefail
cd "$(dirname "$0")"
font=DejaVu-Sans-Bold
convert -size 722x232 gradient:'#1d2b44'-'#3f5f8f' \
  -fill '#ffffff22' -draw 'circle 610,40 610,-90' \
  -font "$font" -pointsize 58 -fill white -gravity west -annotate +48-18 'Brisola' \
  -font DejaVu-Sans -pointsize 17 -fill '#d8e2f2' -gravity west -annotate +52+34 'Event photo print station' \
  -strip -quality 90 BrisolaSplashSceen.jpg
