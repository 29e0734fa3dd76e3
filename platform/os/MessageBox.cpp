/*
 * Sends every message box to one process-wide sink, held under a mutex. The default sink prints to
 * standard error and answers IDOK. SetMessageBoxSink swaps the sink and hands back the old one.
 */
#include "platform/os/MessageBox.h"

#include <cstdio>
#include <mutex>

#include "platform/os/WideText.h"

namespace {

int ToStandardError(HWND, const char16_t* text, const char16_t* caption, unsigned) {
  std::fprintf(stderr, "%s: %s\n", ToUtf8(caption ? caption : u"").c_str(), ToUtf8(text ? text : u"").c_str());
  return IDOK;
}

struct SinkState {
  std::mutex mutex;
  MessageBoxSink sink = ToStandardError;
};
// A function-local static, so the state is built on first use regardless of static initialisation
// order.
SinkState& Sink() {
  static SinkState state;
  return state;
}

}  // namespace

MessageBoxSink SetMessageBoxSink(MessageBoxSink sink) {
  std::lock_guard lock(Sink().mutex);
  MessageBoxSink previous = std::move(Sink().sink);
  // An empty sink means restore the default, so the sink stored here is never empty.
  Sink().sink = sink ? std::move(sink) : MessageBoxSink(ToStandardError);
  return previous;
}

int MessageBoxW(HWND owner, const char16_t* text, const char16_t* caption, unsigned type) {
  MessageBoxSink sink;
  {
    std::lock_guard lock(Sink().mutex);
    // The sink is copied under the lock, so a concurrent SetMessageBoxSink cannot change or
    // destroy the one being called.
    sink = Sink().sink;
  }
  // Called outside the lock: a dialog may run a nested event loop that shows another box.
  return sink(owner, text ? text : u"", caption ? caption : u"", type);
}
