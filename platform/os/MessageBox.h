// Message boxes through a replaceable sink: a host shows a dialog, a test answers the boxes
// itself (platform/os/testing/MessageBoxRecorder.h). The default sink writes the caption and
// text to standard error and presses OK.
#pragma once
#include <functional>

#include "platform/os/Window.h"

constexpr unsigned MB_OK = 0x0;
constexpr unsigned MB_ICONERROR = 0x10;
constexpr unsigned MB_ICONWARNING = 0x30;
constexpr unsigned MB_ICONINFORMATION = 0x40;
constexpr int IDOK = 1;

using MessageBoxSink = std::function<int(HWND owner, const char16_t* text, const char16_t* caption, unsigned type)>;

// Installs sink (an empty one restores the default) and returns the previous sink.
MessageBoxSink SetMessageBoxSink(MessageBoxSink sink);
// Shows the box through the current sink and returns the button pressed.
int MessageBoxW(HWND owner, const char16_t* text, const char16_t* caption, unsigned type);
