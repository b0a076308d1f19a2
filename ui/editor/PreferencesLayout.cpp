#include "ui/editor/PreferencesLayout.h"

namespace editor {

std::span<const LayoutRow> layoutRows() {
  static const LayoutRow rows[] = {
#define ROW(kind, name, parent, page, l, t, w, h, anchors, focus, size, caption, tip, flags, extras) \
  {Kind::kind, #name, parent, page, QRect(l, t, w, h), anchors, focus, size, caption, tip, flags, extras},
#include "ui/editor/PreferencesLayout.inc"
#undef ROW
  };
  return rows;
}

std::span<const WiringRow> wiringRows() {
  static const WiringRow rows[] = {
#define WIRE(control, event) {#control, #event},
#include "ui/editor/PreferencesWiring.inc"
#undef WIRE
  };
  return rows;
}

}  // namespace editor
