#pragma once
// The settings editor's layout and wiring as data: one row per object in
// creation order (PreferencesLayout.inc) and one row per (control, event)
// pair in binding order (PreferencesWiring.inc). The window, its typed
// accessors and its event bindings are all made from these two tables.
#include <QRect>
#include <span>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QSlider;
class QTabWidget;
class QTimer;
class QToolButton;
class LabelAutoSize;
class PressReleaseButton;
class UpDownArrows;
class InterruptCanvasWidget;

namespace editor {

// The class behind each kind of the table.
using Label = QLabel;
using TextField = QLineEdit;
using TextArea = QPlainTextEdit;
using CheckBox = QCheckBox;
using PushButton = PressReleaseButton;
using BevelButton = QToolButton;
using Canvas = InterruptCanvasWidget;
using GroupBox = QGroupBox;
using TabPanel = QTabWidget;
using Timer = QTimer;
using Slider = QSlider;
using PopupMenu = QComboBox;
using DisclosureTriangle = QToolButton;
using LabelAutoSize = ::LabelAutoSize;
using UpDownArrows = ::UpDownArrows;

enum class Kind {
  Label,
  LabelAutoSize,
  TextField,
  TextArea,
  CheckBox,
  PushButton,
  BevelButton,
  Canvas,
  GroupBox,
  TabPanel,
  Timer,
  Slider,
  PopupMenu,
  UpDownArrows,
  DisclosureTriangle,
};

struct LayoutRow {
  Kind kind;
  const char* name;
  const char* parent;  // "" the window; "TabPanel1" a page of it; else a group box
  int page;            // page of TabPanel1, -1 on the window
  QRect rect;          // window coordinates at the designed 502 x 483
  const char* anchors;
  int focus;
  double textSize;  // 0: standard
  const char* caption;
  const char* helpTag;
  const char* flags;
  const char* extras;
};

struct WiringRow {
  const char* control;
  const char* event;
};

std::span<const LayoutRow> layoutRows();
std::span<const WiringRow> wiringRows();

}  // namespace editor
