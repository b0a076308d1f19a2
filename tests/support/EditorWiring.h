#pragma once
// The settings editor's wiring table checked against a window class.
#include <QString>
#include <QStringList>

namespace testsupport {

// The wiring rows (control, event) whose handler the window W lacks.
template <typename W>
QStringList unboundRows() {
  QStringList missing;
#define WIRE(control, event) \
  if constexpr (!requires { &W::control##_##event; }) missing << QStringLiteral(#control "_" #event);
#include "ui/editor/PreferencesWiring.inc"
#undef WIRE
  return missing;
}

}  // namespace testsupport
