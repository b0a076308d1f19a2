#pragma once
// Whether a control's text fits the rectangle it is drawn in, with the font
// it is drawn in, and the one rule that makes it fit: the text size the row
// asks for, lowered a pixel at a time until the text fits (never below
// kSmallestFittedSize). The layouts were drawn for fonts narrower than those
// a Linux desktop has, so a caption that fitted there may not fit here.
//
// Text controls: labels (one line or wrapped), check boxes, push and bevel
// buttons, one-line fields (their current text), pop-up menus (the item
// shown), group boxes (their title) and tab panels (every tab caption on the
// strip without scroll arrows). Other kinds have no caption to fit.
class QWidget;

namespace kit {

constexpr int kSmallestFittedSize = 7;

// True when the control shows no text, or its whole text is inside its box.
bool captionFits(const QWidget* control);

// Lowers the control's text size until its text fits; false when it still
// does not at the smallest size (the size is then the smallest).
bool fitCaption(QWidget* control);

}  // namespace kit
