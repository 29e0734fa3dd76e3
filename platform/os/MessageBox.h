// Message boxes through a replaceable sink: a host shows a dialog, tests record what would have
// been shown. The default sink writes the caption and text to standard error.
#pragma once
#include <functional>
#include <string>
#include <vector>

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

// Records every box shown while it lives, pressing OK, and then puts the previous sink back.
class MessageBoxRecorder {
 public:
  struct Box {
    std::u16string text, caption;
    unsigned type;
  };
  MessageBoxRecorder();
  ~MessageBoxRecorder();
  MessageBoxRecorder(const MessageBoxRecorder&) = delete;
  MessageBoxRecorder& operator=(const MessageBoxRecorder&) = delete;
  const std::vector<Box>& Boxes() const { return m_Boxes; }

 private:
  std::vector<Box> m_Boxes;
  MessageBoxSink m_Previous;
};
