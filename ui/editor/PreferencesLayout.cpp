/*
 * Turns the layout and wiring tables into constant arrays during compilation.
 * PreferencesLayout.inc is included twice under two meanings of ROW, first for the kit's parsed
 * rows and then for the raw flag and extras texts, so kRows and kExtras hold the same objects in
 * the same order. Small constexpr parsers change each row's words, letters and key=value texts
 * into bits and numbers. The accessors return spans over these arrays, which stay valid for the
 * whole run.
 */
#include "ui/editor/PreferencesLayout.h"

#include <string_view>

namespace editor {
namespace {

// The table's flag words as the kit's flags.
constexpr std::uint32_t flagBits(std::string_view text) {
  struct Word {
    std::string_view word;
    std::uint32_t bit;
  };
  constexpr Word words[] = {
      {"bold", kit::Bold},
      {"italic", kit::Italic},
      {"underline", kit::Underline},
      {"disabled", kit::Disabled},
      {"hidden", kit::Hidden},
      {"transparent", kit::Transparent},
      {"wraps", kit::MultiLine},
      {"alignRight", kit::AlignRight},
      {"alignCenter", kit::AlignCentre},
      {"default", kit::DefaultButton},
      {"cancel", kit::CancelButton},
      {"toggle", kit::Toggle},
      {"masked", kit::Password},
      {"noFocus", kit::NoFocus},
      {"checked", kit::Checked},
  };
  std::uint32_t bits = 0;
  while (!text.empty()) {
    const size_t end = text.find(' ');
    const std::string_view word = text.substr(0, end);
    // A word that is not in the list adds no bit and raises no error. Its text can still be read
    // through rowExtras, which keeps the flags as written.
    for (const Word& w : words) {
      if (w.word == word) bits |= w.bit;
    }
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return bits;
}

constexpr std::uint8_t anchorBits(std::string_view text) {
  std::uint8_t bits = kit::Unlocked;
  for (char c : text) {
    if (c == 'L') bits |= kit::Left;
    if (c == 'T') bits |= kit::Top;
    if (c == 'R') bits |= kit::Right;
    if (c == 'B') bits |= kit::Bottom;
  }
  return bits;
}

// The whole number after "key=" in "key=value;key=value", or def.
constexpr int extraInt(std::string_view text, std::string_view key, int def) {
  while (!text.empty()) {
    const size_t end = text.find(';');
    std::string_view part = text.substr(0, end);
    // The character after the key must be "=", so asking for "min" does not match a part that
    // begins "minimum=".
    if (part.size() > key.size() && part.substr(0, key.size()) == key && part[key.size()] == '=') {
      part.remove_prefix(key.size() + 1);
      bool negative = false;
      if (!part.empty() && part[0] == '-') {
        negative = true;
        part.remove_prefix(1);
      }
      // Digits are read up to the first other character: "value=-25" gives -25, and "value=" gives
      // 0, not def.
      int v = 0;
      for (char c : part) {
        if (c < '0' || c > '9') break;
        v = v * 10 + (c - '0');
      }
      return negative ? -v : v;
    }
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return def;
}

constexpr std::uint32_t colourOf(std::string_view extras) {
  // Six hex digits are shifted in four bits at a time, so "color=#FF8000" gives 0xFF8000. A row
  // without a colour gives 0, the same as "#000000".
  const size_t at = extras.find("color=#");
  if (at == std::string_view::npos) return 0;
  std::uint32_t v = 0;
  for (char c : extras.substr(at + 7, 6)) {
    v <<= 4;
    if (c >= '0' && c <= '9') v |= static_cast<std::uint32_t>(c - '0');
    if (c >= 'A' && c <= 'F') v |= static_cast<std::uint32_t>(c - 'A' + 10);
    if (c >= 'a' && c <= 'f') v |= static_cast<std::uint32_t>(c - 'a' + 10);
  }
  return v;
}

constexpr kit::Extra extraOf(const char* extras) {
  kit::Extra e;
  e.minimum = extraInt(extras, "min", 0);
  e.maximum = extraInt(extras, "max", 100);
  // "value" wins over "select"; with neither the result is 0.
  e.value = extraInt(extras, "value", extraInt(extras, "select", 0));
  e.period = extraInt(extras, "period", 0);
  e.mode = static_cast<kit::TimerMode>(extraInt(extras, "mode", 0));
  e.colour = colourOf(extras);
  return e;
}

constexpr const char* orNull(const char* text) { return *text ? text : nullptr; }

// Children of TabPanel1 store their page plus one, so page 0 becomes 1 and 0 is left for objects
// whose parent is not the tab panel.
constexpr kit::ControlRow kRows[] = {
#define ROW(kind, name, parent, page, l, t, w, h, anchors, focus, size, caption, tip, flags, extras) \
  {kit::Kind::kind, #name,                                                                           \
   orNull(parent),  std::string_view(parent) == "TabPanel1" ? (page) + 1 : 0,                        \
   {l, t, w, h},    anchorBits(anchors),                                                             \
   focus,           size,                                                                            \
   orNull(caption), flagBits(flags),                                                                 \
   orNull(tip),     extraOf(extras)},
#include "ui/editor/PreferencesLayout.inc"
#undef ROW
};

constexpr RowExtras kExtras[] = {
#define ROW(kind, name, parent, page, l, t, w, h, anchors, focus, size, caption, tip, flags, extras) \
  {#name, flags, extras},
#include "ui/editor/PreferencesLayout.inc"
#undef ROW
};

constexpr WiringRow kWiring[] = {
#define WIRE(control, event) {#control, #event},
#include "ui/editor/PreferencesWiring.inc"
#undef WIRE
};

// Adding or removing a table line stops the build until the count here is changed too.
static_assert(std::size(kRows) == 249);
static_assert(std::size(kWiring) == 246);

}  // namespace

std::span<const kit::ControlRow> controlRows() { return kRows; }
std::span<const RowExtras> rowExtras() { return kExtras; }
std::span<const WiringRow> wiringRows() { return kWiring; }

}  // namespace editor
