#pragma once
// One row of a window's control table: what the window builder needs to
// make one control. Rows are aggregates, so a table is a const array of
// brace initialisers, one line per control (see WindowBuilder.h).
#include <cstdint>

class QObject;
class QWidget;

namespace kit {

// The control kinds and the class each is made of.
enum class Kind : std::uint8_t {
  Label,               // QLabel, plain text
  LabelAutoSize,       // LabelAutoSize
  ClickLabel,          // ClickLabel
  TextField,           // QLineEdit
  CopiesField,         // CopiesField
  TextArea,            // QPlainTextEdit
  CheckBox,            // ClaimingCheckBox
  PushButton,          // QPushButton
  PressReleaseButton,  // PressReleaseButton
  BevelButton,         // BevelButton (flag Toggle: a toggle button)
  PopupMenu,           // PopupMenu; text: items, one per line
  Slider,              // QSlider; extra: minimum, maximum, value
  UpDownArrows,        // UpDownArrows
  Canvas,              // PictureCanvas
  GroupBox,            // QGroupBox; a container
  TabPanel,            // TabPanel; text: tab captions, one per line; a container
  DisclosureTriangle,  // DisclosureTriangle
  ListBox,             // QTreeWidget; text: headings, one per line; extra.columns
  ProgressBar,         // QProgressBar; extra: minimum, maximum, value
  Timer,               // QTimer; extra: mode, period (no rectangle)
  Custom,              // extra.make(parent)
};

// Window edges a control keeps its distance to (WindowAnchors).
enum Anchors : std::uint8_t {
  Unlocked = 0,
  Left = 1,
  Top = 2,
  Right = 4,
  Bottom = 8,
  LT = Left | Top,
  LB = Left | Bottom,
  RT = Right | Top,
  RB = Right | Bottom,
  LTR = Left | Top | Right,
  LTB = Left | Top | Bottom,
  LRB = Left | Right | Bottom,
  TRB = Top | Right | Bottom,
  LTRB = Left | Top | Right | Bottom,
};

// What differs from a kind's standard values.
enum Flags : std::uint32_t {
  Bold = 1u << 0,
  Italic = 1u << 1,
  Underline = 1u << 2,
  Disabled = 1u << 3,
  Hidden = 1u << 4,
  Transparent = 1u << 5,  // labels: no background (the standard look here)
  Opaque = 1u << 6,       // labels: filled with the window's background
  MultiLine = 1u << 7,
  AlignRight = 1u << 8,
  AlignCentre = 1u << 9,
  DefaultButton = 1u << 10,
  CancelButton = 1u << 11,
  Toggle = 1u << 12,  // bevel buttons
  Password = 1u << 13,
  ReadOnly = 1u << 14,
  NoFocus = 1u << 15,
  Checked = 1u << 16,  // check boxes, toggle bevel buttons, disclosure triangles
  Selectable = 1u << 17,
  NoBorder = 1u << 18,
};

enum TimerMode : std::uint8_t { TimerOff = 0, TimerSingle = 1, TimerMultiple = 2 };

struct Rect {
  int left = 0, top = 0, width = 0, height = 0;
};

// The values only some kinds use.
struct Extra {
  int minimum = 0, maximum = 100;
  int value = 0;  // slider, progress bar; pop-up menu and tab panel: the selected index
  int period = 0;
  TimerMode mode = TimerOff;
  std::uint32_t colour = 0;  // text colour 0xRRGGBB; 0 leaves the standard black
  int columns = 0;           // list box
  QObject* (*make)(QWidget* parent) = nullptr;
};

struct ControlRow {
  Kind kind;
  const char* name;
  const char* parent = nullptr;  // an earlier row's name; none (or "") is the window
  int page = 0;                  // with a tab panel parent: its tab, from 1; 0 = on the panel itself
  Rect rect{};                   // window coordinates, also inside group boxes and on tab pages
  std::uint8_t anchors = LT;
  int tabOrder = -1;           // focus order among the parent's controls; -1 leaves creation order
  double textSize = 0;         // points; 0 = the system size
  const char* text = nullptr;  // caption, text, or items one per line
  std::uint32_t flags = 0;
  const char* tip = nullptr;  // help tag
  Extra extra{};
};

}  // namespace kit
