/*
 * Reports an override that the whole process shares while one is set, and otherwise asks the
 * platform for the keys held at that moment.
 */
#include "ui/kit/LiveModifiers.h"

#include <QGuiApplication>

namespace {
std::optional<Qt::KeyboardModifiers>& heldOverride() {
  static std::optional<Qt::KeyboardModifiers> held;
  return held;
}
}  // namespace

Qt::KeyboardModifiers LiveModifiers::current() {
  if (heldOverride()) return *heldOverride();
  return QGuiApplication::queryKeyboardModifiers();
}

void LiveModifiers::setOverride(std::optional<Qt::KeyboardModifiers> held) { heldOverride() = held; }
