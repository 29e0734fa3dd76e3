// Message-box buttons and answers beyond the os layer's OK box, and the editor's Qt box that
// shows them. Boxes go through the os layer's replaceable sink, so tests answer them.
#pragma once
#include <QDialog>
#include <memory>

#include "platform/forms/FormRuntime.h"

constexpr unsigned MB_OKCANCEL = 0x1;
constexpr unsigned MB_YESNOCANCEL = 0x3;
constexpr unsigned MB_YESNO = 0x4;
constexpr unsigned MB_ICONEXCLAMATION = MB_ICONWARNING;
constexpr unsigned kButtonMask = 0xF;
// Which button is the default (Enter presses it): the first unless the type names another.
constexpr unsigned MB_DEFBUTTON2 = 0x100;
constexpr unsigned MB_DEFBUTTON3 = 0x200;
constexpr unsigned kDefaultButtonMask = 0xF00;
constexpr int IDCANCEL = 2;
constexpr int IDYES = 6;
constexpr int IDNO = 7;

// The box ShowEditorBox shows: the icon and the text, which scrolls where it would make the box
// taller than the screen, above the buttons. Its result is the pressed QMessageBox button.
std::unique_ptr<QDialog> BuildEditorBox(const char16_t* text, const char16_t* caption, unsigned type);

// A modal Qt box with the buttons and icon of type; answers IDOK, IDCANCEL, IDYES or IDNO
// (closing it by its frame answers Cancel, or No where there is no Cancel, or OK).
int ShowEditorBox(HWND owner, const char16_t* text, const char16_t* caption, unsigned type);
