// Shared by the engine's tests: the texts waiting in a queue, oldest first, as UTF-8; the queue
// is empty afterwards.
#pragma once
#include <string>
#include <vector>

#include "engine/core/MessageQueue.h"
#include "platform/os/WideText.h"

inline std::vector<std::string> Drain(MessageQueue& q) {
  std::vector<std::string> out;
  while (char16_t* t = q.TakeFirst()) {
    out.push_back(ToUtf8(t));
    MessageQueue::FreeText(t);
  }
  return out;
}

// The same texts in one string, each followed by "|".
inline std::string DrainWithBars(MessageQueue& q) {
  std::string all;
  for (const std::string& text : Drain(q)) all += text + "|";
  return all;
}
