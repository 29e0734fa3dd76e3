// The control's one first-in first-out queue of wide-character messages. Every reporter in the
// engine formats into the queue's shared buffer and inserts; the host reads them back in order.
#pragma once
#include <cstdarg>
#include <cstddef>

class MessageQueue {
 public:
  static constexpr int kSlots = 32;
  static constexpr size_t kFormatBufferSize = 16384;
  static constexpr size_t kMaxMessageLength = 259;

  MessageQueue();
  ~MessageQueue();
  MessageQueue(const MessageQueue&) = delete;
  MessageQueue& operator=(const MessageQueue&) = delete;

  // Queues a copy of text (at most 259 characters); a full queue drops it silently.
  void Insert(const char16_t* text);
  // Drops the oldest slot without freeing its text: the caller has taken it.
  void RemoveFirst();

  // Formats into the formatting buffer (cut to fit) and inserts the result.
  void InsertFormatted(const char16_t* format, ...);
  void InsertFormattedV(const char16_t* format, va_list args);

  int Count() const { return m_Count; }
  // The oldest waiting text, or null when the queue is empty.
  const char16_t* Peek() const { return m_Count > 0 ? m_Slots[0] : nullptr; }
  // Takes the oldest text out of the queue; the caller frees it with FreeText.
  char16_t* TakeFirst();
  static void FreeText(char16_t* text);

  char16_t* FormatBuffer() { return m_FormatBuffer; }

 private:
  int m_Count = 0;
  char16_t m_FormatBuffer[kFormatBufferSize];
  char16_t* m_Slots[kSlots];
};

// The copy Insert stores: at most the first 259 characters, zero-terminated.
char16_t* DuplicateText(const char16_t* text);
