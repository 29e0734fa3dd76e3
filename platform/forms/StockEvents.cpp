/*
 * Turns Qt input into the form runtime's terms: mouse buttons and modifiers become small bit sets,
 * Qt key codes become virtual-key codes, and a typed character becomes one ANSI byte. Key
 * translation tries the keypad table first when the keypad modifier is set, then the letter, digit
 * and function-key ranges, and last the general table.
 */
#include "platform/forms/StockEvents.h"

#include <iterator>
#include <string>

#include "platform/os/WideText.h"

namespace {

// Several Qt keys may share one code, e.g. Key_Plus and Key_Equal both give 0xBB, since both
// characters come from the same key.
struct KeyEntry {
  int qtKey;
  short virtualKey;
};

// Keys whose virtual-key code is not their character: letters and digits map to their upper
// case and digit codes below.
constexpr KeyEntry kKeys[] = {
    {Qt::Key_Backspace, 0x08}, {Qt::Key_Tab, 0x09},      {Qt::Key_Backtab, 0x09},
    {Qt::Key_Clear, 0x0C},     {Qt::Key_Return, 0x0D},   {Qt::Key_Enter, 0x0D},
    {Qt::Key_Shift, 0x10},     {Qt::Key_Control, 0x11},  {Qt::Key_Alt, 0x12},
    {Qt::Key_Pause, 0x13},     {Qt::Key_CapsLock, 0x14}, {Qt::Key_Escape, 0x1B},
    {Qt::Key_Space, 0x20},     {Qt::Key_PageUp, 0x21},   {Qt::Key_PageDown, 0x22},
    {Qt::Key_End, 0x23},       {Qt::Key_Home, 0x24},     {Qt::Key_Left, 0x25},
    {Qt::Key_Up, 0x26},        {Qt::Key_Right, 0x27},    {Qt::Key_Down, 0x28},
    {Qt::Key_Select, 0x29},    {Qt::Key_Print, 0x2A},    {Qt::Key_Execute, 0x2B},
    {Qt::Key_SysReq, 0x2C},    {Qt::Key_Insert, 0x2D},   {Qt::Key_Delete, 0x2E},
    {Qt::Key_Help, 0x2F},      {Qt::Key_Meta, 0x5B},     {Qt::Key_Menu, 0x5D},
    {Qt::Key_NumLock, 0x90},   {Qt::Key_ScrollLock, 0x91},
    {Qt::Key_Semicolon, 0xBA}, {Qt::Key_Colon, 0xBA},    {Qt::Key_Plus, 0xBB},
    {Qt::Key_Equal, 0xBB},     {Qt::Key_Comma, 0xBC},    {Qt::Key_Less, 0xBC},
    {Qt::Key_Minus, 0xBD},     {Qt::Key_Underscore, 0xBD}, {Qt::Key_Period, 0xBE},
    {Qt::Key_Greater, 0xBE},   {Qt::Key_Slash, 0xBF},    {Qt::Key_Question, 0xBF},
    {Qt::Key_QuoteLeft, 0xC0}, {Qt::Key_AsciiTilde, 0xC0}, {Qt::Key_BracketLeft, 0xDB},
    {Qt::Key_BraceLeft, 0xDB}, {Qt::Key_Backslash, 0xDC}, {Qt::Key_Bar, 0xDC},
    {Qt::Key_BracketRight, 0xDD}, {Qt::Key_BraceRight, 0xDD}, {Qt::Key_Apostrophe, 0xDE},
    {Qt::Key_QuoteDbl, 0xDE},
};

// Keypad keys (with Qt::KeypadModifier): the digits are VK_NUMPAD0.. 0x60.., the operators
// multiply 0x6A, add 0x6B, subtract 0x6D, decimal 0x6E, divide 0x6F.
constexpr KeyEntry kKeypadKeys[] = {
    {Qt::Key_Asterisk, 0x6A}, {Qt::Key_Plus, 0x6B},  {Qt::Key_Minus, 0x6D},
    {Qt::Key_Period, 0x6E},   {Qt::Key_Comma, 0x6E}, {Qt::Key_Slash, 0x6F},
};

// Linear search where the first match wins; 0 means no entry, which callers test as false.
short Find(const KeyEntry* begin, const KeyEntry* end, int key) {
  for (const KeyEntry* entry = begin; entry != end; ++entry)
    if (entry->qtKey == key) return entry->virtualKey;
  return 0;
}

}  // namespace

short ButtonBit(Qt::MouseButton button) {
  switch (button) {
    case Qt::LeftButton: return kLeftButton;
    case Qt::RightButton: return kRightButton;
    case Qt::MiddleButton: return kMiddleButton;
    default: return 0;
  }
}

// Buttons other than the three are dropped, so left plus middle gives 1|4 = 5.
short ButtonBits(Qt::MouseButtons buttons) {
  short bits = 0;
  for (Qt::MouseButton button : {Qt::LeftButton, Qt::RightButton, Qt::MiddleButton})
    if (buttons & button) bits |= ButtonBit(button);
  return bits;
}

// Keypad and other modifiers add no bit: Ctrl plus Keypad gives 2.
short ShiftBits(Qt::KeyboardModifiers modifiers) {
  short bits = 0;
  if (modifiers & Qt::ShiftModifier) bits |= kShiftMask;
  if (modifiers & Qt::ControlModifier) bits |= kCtrlMask;
  if (modifiers & Qt::AltModifier) bits |= kAltMask;
  return bits;
}

short VirtualKeyFromQt(int key, Qt::KeyboardModifiers modifiers) {
  // Checked first so keypad 5 gives 0x60+5 = 101 rather than '5' = 53; a keypad key without an
  // entry, such as Enter, falls through to the general table (13).
  if (modifiers & Qt::KeypadModifier) {
    if (key >= Qt::Key_0 && key <= Qt::Key_9) return static_cast<short>(0x60 + key - Qt::Key_0);
    if (short code = Find(std::begin(kKeypadKeys), std::end(kKeypadKeys), key)) return code;
  }
  if (key >= Qt::Key_A && key <= Qt::Key_Z) return static_cast<short>('A' + key - Qt::Key_A);
  if (key >= Qt::Key_0 && key <= Qt::Key_9) return static_cast<short>('0' + key - Qt::Key_0);
  // F1 gives 0x70 = 112 and F12 gives 0x7B = 123.
  if (key >= Qt::Key_F1 && key <= Qt::Key_F24) return static_cast<short>(0x70 + key - Qt::Key_F1);
  return Find(std::begin(kKeys), std::end(kKeys), key);
}

short AnsiFromKeyText(const QString& text) {
  // Empty text or two UTF-16 units (a surrogate pair) give 0.
  if (text.size() != 1) return 0;
  const char16_t character = text.at(0).unicode();
  const std::string ansi = ToAnsi(std::u16string_view(&character, 1));
  // A '?' for any character other than '?' itself is taken as an unmappable character, so it
  // yields 0 rather than 63.
  if (ansi.size() != 1 || (ansi[0] == '?' && character != u'?')) return 0;
  // The unsigned cast keeps bytes above 127 positive, e.g. the euro sign becomes 128.
  return static_cast<unsigned char>(ansi[0]);
}
