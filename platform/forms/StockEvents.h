// How the form runtime describes input to a control's event handlers: mouse buttons and the
// shift state as bit sets, keys as virtual-key codes, characters as ANSI codes and positions in
// twips. These are the conversions from Qt's events.
#pragma once
#include <QString>
#include <Qt>

// Positions and sizes the form runtime reports are twips, 15 to a pixel.
constexpr int kTwipsPerPixel = 15;

// Button bits: 1 left, 2 right, 4 middle.
constexpr short kLeftButton = 1;
constexpr short kRightButton = 2;
constexpr short kMiddleButton = 4;
// Shift bits: 1 Shift, 2 Ctrl, 4 Alt.
constexpr short kShiftMask = 1;
constexpr short kCtrlMask = 2;
constexpr short kAltMask = 4;

// The bit of one button (0 for buttons the form runtime does not know).
short ButtonBit(Qt::MouseButton button);
// The bits of every button held.
short ButtonBits(Qt::MouseButtons buttons);
short ShiftBits(Qt::KeyboardModifiers modifiers);
// The virtual-key code of a Qt key (keypad digits and operators get their keypad codes when
// the keypad modifier is set); 0 for a key without one.
short VirtualKeyFromQt(int key, Qt::KeyboardModifiers modifiers);
// The ANSI code of the character a key press typed, or 0 when it typed none (or one outside the
// ANSI code page, which a KeyPress handler could not receive).
short AnsiFromKeyText(const QString& text);
