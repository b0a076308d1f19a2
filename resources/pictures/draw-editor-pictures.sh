#!/usr/bin/env bash
# Draws the settings editor's pictures: the six caption style and alignment
# icons in their released and pressed forms (25 x 20, JPEG, as the buttons
# show them) and the silhouette that stands in for a photo in the framing
# preview (104 x 69, PNG). Run by hand after a change; the results are kept
# beside this script.
set -euo pipefail
cd "$(dirname "$0")"

BOLD=/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf
SERIF=/usr/share/fonts/truetype/dejavu/DejaVuSans-Oblique.ttf
SANS=/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf

# Released: light face, dark ink; pressed: dark face, light ink.
face() { [ "$1" = on ] && echo "#5a5a5a" || echo "#ececec"; }
ink() { [ "$1" = on ] && echo "#ffffff" || echo "#202020"; }

# letter FILE STATE FONT TEXT [underline]
letter() {
  local extra=()
  if [ "${5:-}" = underline ]; then extra=(-stroke "$(ink "$2")" -strokewidth 1 -draw "line 8,16 16,16"); fi
  convert -size 25x20 "xc:$(face "$2")" -fill "$(ink "$2")" -font "$3" -pointsize 13 \
    -gravity center -annotate +0-1 "$4" "${extra[@]}" \
    -fill none -stroke "#8a8a8a" -strokewidth 1 -draw "rectangle 0,0 24,19" \
    -strip -quality 95 "$1"
}

# lines FILE STATE SIDE: four text lines set left, centre or right.
lines() {
  local draw="" y w x
  local widths=(15 9 15 11)
  for i in 0 1 2 3; do
    y=$((4 + i * 3)); w=${widths[$i]}
    case "$3" in
      left) x=5 ;;
      center) x=$(((25 - w) / 2)) ;;
      right) x=$((20 - w)) ;;
    esac
    draw+="rectangle $x,$y $((x + w - 1)),$((y + 1)) "
  done
  convert -size 25x20 "xc:$(face "$2")" -fill "$(ink "$2")" -draw "$draw" \
    -fill none -stroke "#8a8a8a" -strokewidth 1 -draw "rectangle 0,0 24,19" \
    -strip -quality 95 "$1"
}

for state in off on; do
  letter "bold_${state}_icon.jpg" "$state" "$BOLD" B
  letter "italic_${state}_icon.jpg" "$state" "$SERIF" I
  letter "underline_${state}_icon.jpg" "$state" "$SANS" U underline
done
for side in left center right; do
  lines "${side}_align_icon.jpg" off "$side"
  lines "${side}_align_on_icon.jpg" on "$side"
done

# The silhouette: a head and shoulders against a pale sky.
convert -size 104x69 gradient:"#bcd7ee"-"#e9f1f8" \
  -fill "#3b4350" -draw "circle 52,24 52,12" \
  -draw "roundrectangle 28,38 76,90 18,18" \
  -strip silhouette.png
