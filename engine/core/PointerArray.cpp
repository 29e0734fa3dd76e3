#include "engine/core/PointerArray.h"

#include <algorithm>
#include <utility>

#include "engine/core/MessageQueue.h"

namespace {

// Warning texts of the accessors, in the order of their checks: not allocated, below the lower
// bound, above the upper bound. The quotes and the backslash-n pairs are part of the texts.
const char16_t* const kGetValueTexts[3] = {
    u"\"Error in PointerArray::getValue_warning! The array is not allocated!\"",
    u"\"Error in PointerArray::getValue_warning!\\nBelow lower bound!\"",
    u"\"Error in PointerArray::getValue_warning!\\nAbove upper bound!\""};
const char16_t* const kGetSortValueTexts[3] = {
    u"\"Error in PointerArray::getValue_warning!\\nThe array is not allocated!\"",
    u"\"Error in PointerArray::getValue_warning!\\nBelow lower bound!\"",
    u"\"Error in PointerArray::getValue_warning!\\nAbove upper bound!\""};
const char16_t* const kSetValueTexts[3] = {
    u"\"Error in PointerArray::setValue_warning!\\nThe array is not allocated!\"",
    u"\"Error in PointerArray::setValue_warning!\\nBelow lower bound!\"",
    u"\"Error in PointerArray::setValue_warning!\\nAbove upper bound!\""};
const char16_t* const kSetSortValueTexts[3] = {
    u"\"Error in PointerArray::setSortValue_warning!\\nThe array is not allocated!\"",
    u"\"Error in PointerArray::setSortValue_warning!\\nBelow lower bound!\"",
    u"\"Error in PointerArray::setSortValue_warning!\\nAbove upper bound!\""};
const char16_t kAllocateText[] =
    u"\"Error in PointerArray::allocate!\\nYou tried to allocate an array that already is "
    u"allocated!\\nUse redim_erase or redim_preserve if you want to reallocate.\"";
const char16_t kDeallocateText[] =
    u"\"Error in PointerArray::deallocate!\\nYou tried to deallocate an array that is not "
    u"allocated!\"";

}  // namespace

PointerArray::~PointerArray() {
  delete[] m_Pointers;
  delete[] m_SortValues;
}

void PointerArray::Warn(const char16_t* text) {
  if (m_pMessageQueue) m_pMessageQueue->Insert(text);
}

bool PointerArray::CheckIndex(int index, const char16_t* const texts[3]) {
  const char16_t* failed = !m_Allocated ? texts[0] : index < 0 ? texts[1] : index >= m_Size ? texts[2] : nullptr;
  if (failed) Warn(failed);
  return !failed;
}

void PointerArray::allocate() {
  if (m_Allocated) {
    Warn(kAllocateText);
    return;
  }
  // Both arrays exist before any field changes, so a failed allocation leaves the array as it was.
  void** pointers = new void*[kFirstSize]();
  float* values = new float[kFirstSize]();
  m_Pointers = pointers;
  m_SortValues = values;
  m_Size = kFirstSize;
  m_Allocated = true;
}

void PointerArray::redim_preserve(int newSize) {
  if (!m_Allocated) return;
  // A negative size would be an invalid array length; it keeps no slots instead.
  newSize = std::max(newSize, 0);
  void** pointers = new void*[newSize]();
  float* values = nullptr;
  try {
    values = new float[newSize]();
  } catch (...) {
    delete[] pointers;
    throw;
  }
  const int kept = std::min(newSize, m_Size);
  std::copy(m_Pointers, m_Pointers + kept, pointers);
  std::copy(m_SortValues, m_SortValues + kept, values);
  delete[] m_Pointers;
  delete[] m_SortValues;
  m_Pointers = pointers;
  m_SortValues = values;
  m_Size = newSize;
}

void PointerArray::deallocate() {
  if (!m_Allocated) {
    Warn(kDeallocateText);
    return;
  }
  delete[] m_Pointers;
  delete[] m_SortValues;
  m_Pointers = nullptr;
  m_SortValues = nullptr;
  m_Size = 0;
  m_Allocated = false;
}

void* PointerArray::getValue_warning(int index) {
  return CheckIndex(index, kGetValueTexts) ? m_Pointers[index] : nullptr;
}

void PointerArray::setValue_warning(int index, void* pointer) {
  if (CheckIndex(index, kSetValueTexts)) m_Pointers[index] = pointer;
}

float PointerArray::getSortValue_warning(int index) {
  return CheckIndex(index, kGetSortValueTexts) ? m_SortValues[index] : 0.0f;
}

void PointerArray::setSortValue_warning(int index, float value) {
  if (CheckIndex(index, kSetSortValueTexts)) m_SortValues[index] = value;
}

void PointerArray::SwapSlots(int a, int b) {
  std::swap(m_Pointers[a], m_Pointers[b]);
  std::swap(m_SortValues[a], m_SortValues[b]);
}

void PointerArray::heapSort() {
  if (!m_Allocated) return;
  // The count is written by the user; a count beyond the slots would sort memory that is not ours.
  const int count = std::min(m_Count, m_Size);
  if (count < 2) return;
  m_HeapEnd = count;
  for (int p = count / 2; p >= 1; --p) siftDown(p);
  for (int i = count; i >= 2; --i) {
    SwapSlots(0, i - 1);
    --m_HeapEnd;
    siftDown(1);
  }
}

void PointerArray::siftDown(int position) {
  if (!m_Allocated || position < 1) return;
  const int end = std::min(m_HeapEnd, m_Size);
  // Positions are 1-based: position p is slot p - 1. Strict less-than keeps an equal parent in
  // place and lets the left child win a tie.
  auto value = [this](int p) { return m_SortValues[p - 1]; };
  for (int p = position;;) {
    int largest = p;
    const long long left = 2LL * p, right = left + 1;
    if (left <= end && value(p) < value(int(left))) largest = int(left);
    if (right <= end && value(largest) < value(int(right))) largest = int(right);
    if (largest == p) return;
    SwapSlots(p - 1, largest - 1);
    p = largest;
  }
}
