#pragma once
// The modifier keys as they are held right now (not as an event saw them).
// Control or Meta stands for Command. Tests set what is held.
#include <Qt>
#include <optional>

class LiveModifiers {
 public:
  static Qt::KeyboardModifiers current();
  static bool shift() { return current() & Qt::ShiftModifier; }
  static bool option() { return current() & Qt::AltModifier; }
  static bool command() { return current() & (Qt::ControlModifier | Qt::MetaModifier); }

  // Replaces the keyboard until reset with std::nullopt.
  static void setOverride(std::optional<Qt::KeyboardModifiers> held);
};
