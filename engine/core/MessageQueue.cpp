/*
 * Keeps up to 32 heap copies of messages in a pointer array. Insert fills the slot at m_Count;
 * TakeFirst hands slot 0 to the caller and shifts the rest down. The formatted inserts write
 * through one shared buffer before copying.
 */
#include "engine/core/MessageQueue.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "platform/os/WideText.h"

char16_t* DuplicateText(const char16_t* text) {
  size_t n = wcslen16(text);
  // A 300-character text keeps characters 0 to 258, plus the terminator.
  if (n > MessageQueue::kMaxMessageLength) n = MessageQueue::kMaxMessageLength;
  char16_t* copy = new (std::nothrow) char16_t[n + 1];
  if (!copy) return nullptr;
  if (n) std::memcpy(copy, text, n * sizeof(char16_t));
  copy[n] = 0;
  return copy;
}

MessageQueue::MessageQueue() {
  std::memset(m_FormatBuffer, 0, sizeof m_FormatBuffer);
  for (auto& slot : m_Slots) slot = nullptr;
}

MessageQueue::~MessageQueue() {
  for (auto& slot : m_Slots) {
    delete[] slot;
    slot = nullptr;
  }
  m_Count = 0;
}

void MessageQueue::Insert(const char16_t* text) {
  if (m_Count >= kSlots || !text) return;
  char16_t* copy = DuplicateText(text);
  if (!copy) return;
  std::fputs("Queue: Inserted message\n", stdout);
  std::fflush(stdout);
  // This slot is null after construction or after RemoveFirst, so the delete frees nothing.
  delete[] m_Slots[m_Count];
  m_Slots[m_Count] = copy;
  ++m_Count;
}

void MessageQueue::RemoveFirst() {
  if (m_Count <= 0) return;
  // Only pointers move; slot 0's text now belongs to whoever took it.
  for (int i = 0; i + 1 < m_Count; ++i) m_Slots[i] = m_Slots[i + 1];
  m_Slots[m_Count - 1] = nullptr;
  --m_Count;
}

void MessageQueue::InsertFormattedV(const char16_t* format, va_list args) {
  if (m_Count >= kSlots) return;  // dropped anyway: skip the formatting work
  vswprintf_s(m_FormatBuffer, kFormatBufferSize, format, args);
  Insert(m_FormatBuffer);
}

void MessageQueue::InsertFormatted(const char16_t* format, ...) {
  va_list args;
  va_start(args, format);
  InsertFormattedV(format, args);
  va_end(args);
}

char16_t* MessageQueue::TakeFirst() {
  if (m_Count <= 0) return nullptr;
  char16_t* text = m_Slots[0];
  // The pointer is read before RemoveFirst shifts it out of slot 0.
  RemoveFirst();
  return text;
}

void MessageQueue::FreeText(char16_t* text) { delete[] text; }
