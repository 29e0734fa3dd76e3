// The engine's growable pair of parallel arrays: untyped object pointers and one 32-bit float
// sort value per slot. It is the dense list inside every collection; misuse never throws but
// queues a warning text into the owner's message queue and does nothing.
#pragma once

class MessageQueue;

class PointerArray {
 public:
  static constexpr int kFirstSize = 100;

  explicit PointerArray(MessageQueue* messageQueue = nullptr) : m_pMessageQueue(messageQueue) {}
  ~PointerArray();
  PointerArray(const PointerArray&) = delete;
  PointerArray& operator=(const PointerArray&) = delete;

  // First allocation: 100 slots, all null with sort value 0.
  void allocate();
  // Resizes both arrays keeping the first slots; new slots are null with 0. Does nothing while
  // not allocated.
  void redim_preserve(int newSize);
  void deallocate();

  void* getValue_warning(int index);
  void setValue_warning(int index, void* pointer);
  float getSortValue_warning(int index);
  void setSortValue_warning(int index, float value);

  // Sorts the first m_Count slots ascending by sort value, each pointer travelling with its value.
  // Not stable: the order among equal values is the one the heap steps produce, which callers
  // rely on (it decides the drawing order of instances at equal distance).
  void heapSort();
  // One sift-down from a 1-based heap position, within m_HeapEnd.
  void siftDown(int position);

  void** m_Pointers = nullptr;
  float* m_SortValues = nullptr;
  int m_Size = 0;
  // Number of leading slots heapSort sorts; the user sets it right before a sort.
  int m_Count = 0;
  bool m_Allocated = false;
  int m_HeapEnd = 0;
  MessageQueue* m_pMessageQueue = nullptr;

 private:
  // Checks an accessor's index; queues the first failing check's text and returns false.
  bool CheckIndex(int index, const char16_t* const texts[3]);
  void Warn(const char16_t* text);
  void SwapSlots(int a, int b);
};
