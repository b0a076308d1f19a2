#pragma once
// The settings editor's layout and wiring as data: one row per object in
// creation order (PreferencesLayout.inc) and one row per (control, event)
// pair in binding order (PreferencesWiring.inc). The window's controls,
// their typed members and their event bindings are all made from these two
// tables through the window kit.
#include <span>

#include "ui/kit/ControlRow.h"

class BevelButton;
class ClaimingCheckBox;
class DisclosureTriangle;
class LabelAutoSize;
class PictureCanvas;
class PopupMenu;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QSlider;
class QTimer;
class TabPanel;
class UpDownArrows;

namespace editor {

// The class of each kind of the table.
using Label = QLabel;
using LabelAutoSize = ::LabelAutoSize;
using TextField = QLineEdit;
using TextArea = QPlainTextEdit;
using CheckBox = ClaimingCheckBox;
using PushButton = QPushButton;
using BevelButton = ::BevelButton;
using Canvas = PictureCanvas;
using GroupBox = QGroupBox;
using TabPanel = ::TabPanel;
using Timer = QTimer;
using Slider = QSlider;
using PopupMenu = ::PopupMenu;
using UpDownArrows = ::UpDownArrows;
using DisclosureTriangle = ::DisclosureTriangle;

// The 249 rows as the kit builds them.
std::span<const kit::ControlRow> controlRows();

// What a row gives beyond the kit's columns: slider steps and tick marks,
// bevel-button icons, bevel buttons that take the keyboard focus.
struct RowExtras {
  const char* name;
  const char* flags;
  const char* extras;
};
std::span<const RowExtras> rowExtras();

// One (control, event) pair of the wiring table.
struct WiringRow {
  const char* control;
  const char* event;
};
std::span<const WiringRow> wiringRows();

}  // namespace editor
