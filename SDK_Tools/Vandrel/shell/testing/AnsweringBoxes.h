// Message boxes for tests of the started editor: every box is recorded and answered from a
// queue (then OK, or No or Cancel where the box has them). While a box is "open" a hook may
// run, as the event loop of a modal box runs the render timer; past a limit of boxes the hook
// stops, so a fault that raises box after box ends the test instead of hanging it.
#pragma once
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "SDK_Tools/Vandrel/modules/EditorMessages.h"
#include "platform/os/testing/MessageBoxRecorder.h"

class AnsweringBoxes {
 public:
  explicit AnsweringBoxes(std::function<void()> whileOpen = {}) : m_WhileOpen(std::move(whileOpen)) {
    m_Previous = SetMessageBoxSink([this](HWND, const char16_t* text, const char16_t* caption, unsigned type) {
      m_Boxes.push_back({text ? text : u"", caption ? caption : u"", type});
      if (m_WhileOpen && m_Boxes.size() < kLimit) m_WhileOpen();
      if (!m_Answers.empty()) {
        const int answer = m_Answers.front();
        m_Answers.pop_front();
        return answer;
      }
      const unsigned buttons = type & kButtonMask;
      return buttons == MB_YESNOCANCEL ? IDCANCEL : buttons == MB_YESNO ? IDNO : IDOK;
    });
  }
  ~AnsweringBoxes() { SetMessageBoxSink(m_Previous); }
  AnsweringBoxes(const AnsweringBoxes&) = delete;
  AnsweringBoxes& operator=(const AnsweringBoxes&) = delete;

  void Answer(int id) { m_Answers.push_back(id); }
  void Clear() { m_Boxes.clear(); }
  const std::vector<MessageBoxRecorder::Box>& Boxes() const { return m_Boxes; }
  std::u16string Texts() const {
    std::u16string all;
    for (const auto& b : m_Boxes) all += b.caption + u": " + b.text + u"\n";
    return all;
  }

 private:
  static constexpr size_t kLimit = 50;
  std::function<void()> m_WhileOpen;
  std::vector<MessageBoxRecorder::Box> m_Boxes;
  std::deque<int> m_Answers;
  MessageBoxSink m_Previous;
};
