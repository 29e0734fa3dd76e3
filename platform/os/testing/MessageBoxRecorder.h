// Records every message box shown while it lives, pressing OK, and then puts the previous sink
// back. Tests only: it answers the boxes through the os layer's sink (MessageBox.h).
#pragma once
#include <string>
#include <utility>
#include <vector>

#include "platform/os/MessageBox.h"

class MessageBoxRecorder {
 public:
  struct Box {
    std::u16string text, caption;
    unsigned type;
  };
  MessageBoxRecorder() {
    m_Previous = SetMessageBoxSink([this](HWND, const char16_t* text, const char16_t* caption, unsigned type) {
      m_Boxes.push_back({text, caption, type});
      return IDOK;
    });
  }
  ~MessageBoxRecorder() { SetMessageBoxSink(std::move(m_Previous)); }
  MessageBoxRecorder(const MessageBoxRecorder&) = delete;
  MessageBoxRecorder& operator=(const MessageBoxRecorder&) = delete;
  const std::vector<Box>& Boxes() const { return m_Boxes; }

 private:
  std::vector<Box> m_Boxes;
  MessageBoxSink m_Previous;
};
