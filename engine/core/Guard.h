// Guards of the engine's risky steps. A guarded step that throws (allocation failure, a platform
// layer's error) is caught here: release steps show their message box and the release goes on;
// other steps queue their own text. Invalid memory access is not caught: checks come first.
#pragma once
#include <exception>
#include <new>
#include <string_view>

#include "engine/core/MessageQueue.h"

// A message box with no owner window and an OK button, through the os layer's sink.
void ShowErrorMessageBox(const char16_t* caption, const char16_t* text);

// The guards' test interface. A test gives an engine a StepFault naming the guard text of one
// step (as written, before any formatting); that step throws as it starts, as a failed
// allocation would, and its guard does what it does for any thrown step. Where a device call
// has a failure text of its own, naming that text makes the call count as refused instead.
// An engine has none, and a guard then costs one null test.
struct StepFault {
  const char16_t* text = nullptr;
  int hits = 0;                      // how often the step started
  const char16_t* refused = nullptr;  // a failure text besides, for a step reached only after one
};

// Throws for the step whose guard text fault names.
inline void ThrowIfInjected(StepFault* fault, const char16_t* text) {
  if (fault && fault->text && text && std::u16string_view(fault->text) == text) {
    fault->hits++;
    throw std::bad_alloc();
  }
}

// True for the device call whose failure text fault names: the call counts as refused, as a
// device out of memory refuses it, and the step goes on as it does after any refusal.
inline bool RefusedByTest(StepFault* fault, const char16_t* failure) {
  if (!fault || !failure) return false;
  const auto names = [failure](const char16_t* text) { return text && std::u16string_view(text) == failure; };
  if (names(fault->text) || names(fault->refused)) {
    fault->hits++;
    return true;
  }
  return false;
}

// Runs step under its guard text; when it throws, queues text (formatted with argument, when
// one is given) and returns false.
template <class Step>
bool StepGuard(StepFault* fault, MessageQueue* queue, const char16_t* text, const char16_t* argument, Step&& step) {
  try {
    ThrowIfInjected(fault, text);
    step();
    return true;
  } catch (...) {
    if (queue && argument) queue->InsertFormatted(text, argument);
    else if (queue) queue->Insert(text);
    return false;
  }
}

// The guards of one call whose texts all take the same argument (a file name, say).
struct CallGuards {
  StepFault* fault;
  MessageQueue* queue;
  const char16_t* argument;
  template <class Step>
  bool operator()(const char16_t* text, Step&& step) const {
    return StepGuard(fault, queue, text, argument, step);
  }
};

template <class Step>
void ReleaseGuard(const char16_t* caption, const char16_t* text, Step&& step, StepFault* fault = nullptr) {
  try {
    ThrowIfInjected(fault, text);
    step();
  } catch (...) {
    ShowErrorMessageBox(caption, text);
  }
}

// Runs step under its guard text, which a test's fault may name; when it throws, queues text
// and returns false.
template <class Step>
bool QueueGuard(StepFault* fault, MessageQueue* queue, const char16_t* text, Step&& step) {
  return StepGuard(fault, queue, text, nullptr, step);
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
