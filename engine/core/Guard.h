// Guards of the engine's risky steps. A guarded step that throws (allocation failure, a platform
// layer's error) is caught here: release steps show their message box and the release goes on;
// other steps queue their own text. Invalid memory access is not caught: checks come first.
#pragma once
#include <exception>
#include <new>

#include "engine/core/MessageQueue.h"

// A message box with no owner window and an OK button, through the os layer's sink.
void ShowErrorMessageBox(const char16_t* caption, const char16_t* text);

template <class Step>
void ReleaseGuard(const char16_t* caption, const char16_t* text, Step&& step) {
  try {
    step();
  } catch (...) {
    ShowErrorMessageBox(caption, text);
  }
}

// Runs step; when it throws, queues text and returns false.
template <class Step>
bool QueueGuard(MessageQueue* queue, const char16_t* text, Step&& step) {
  try {
    step();
    return true;
  } catch (...) {
    if (queue) queue->Insert(text);
    return false;
  }
}
