#pragma once
// The one look the windows are laid out for, to the pixel: Qt's Fusion style
// with its own palette and DejaVu Sans at 9 points, as a plain X session
// draws them. A desktop's style, platform theme (its colour scheme, its
// fonts) or its choice of sans-serif font would cut captions and move
// controls, so neither the program nor its tests take them.
namespace platform {

// Before the application object exists: no desktop style or platform theme
// is loaded (the shell's QT_STYLE_OVERRIDE and QT_QPA_PLATFORMTHEME are set
// aside, and the desktop's own settings are not asked for).
void prepareWindowStyle();

// Once it exists: the style, palette and font the layouts were drawn in.
void applyWindowStyle();

}  // namespace platform
