/*
 * Implements the growable byte buffer with bit access and its conversion to and from bit planes.
 * Accessors check their index against m_Length; on failure they queue a message through the
 * owner's queue and write nothing or return 0. Storage grows only through Append and
 * PrepareDestination, which ask ResizeAllocation for twice the needed length, capped at INT_MAX. A
 * failed allocation keeps the old storage, which callers notice as an unchanged capacity.
 * InsertBit and InsertByte share m_UnusedBits, so a byte can be appended only once the partial
 * last byte is full.
 */
#include "engine/core/ByteArray.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <new>
#include <vector>

#include "engine/core/MessageQueue.h"

bool GetBitOfByte(unsigned bitOffset, unsigned char byte) {
  // Offset 0 tests mask 0x80 and offset 7 tests mask 0x01; for example, offset 2 on 0x20 gives
  // true.
  return bitOffset <= 7 && (byte & (0x80u >> bitOffset)) != 0;
}

void SetBitOfByte(unsigned char& byte, unsigned bitOffset, bool value) {
  if (bitOffset > 7) return;
  const unsigned mask = 0x80u >> bitOffset;
  byte = static_cast<unsigned char>(value ? byte | mask : byte & ~mask);
}

namespace {
// Twice the length, as far as an int reaches.
int Doubled(long long length) { return static_cast<int>(std::min<long long>(2 * length, INT_MAX)); }
}  // namespace

ByteArray::ByteArray(MessageQueue* messageQueue, int length) {
  // A negative length becomes 0. Capacity is twice the length but at least 128, so 65 gives 130
  // and 40 gives 128.
  length = std::max(length, 0);
  const int capacity = std::max(Doubled(length), kMinimumCapacity);
  // Without a queue the constructor returns before allocating, leaving length 0, capacity 0 and
  // null data, so every index fails its bounds check.
  if (!messageQueue) return;
  m_pMessageQueue = messageQueue;
  // The trailing () zero-fills the whole capacity, so bytes gained later by growing the length
  // read as 0.
  m_pData = new (std::nothrow) unsigned char[capacity]();
  if (!m_pData) {
    Message(u"ByteArray::ByteArray: Could not allocate memory.");
    return;
  }
  m_Length = length;
  m_Capacity = capacity;
}

ByteArray::~ByteArray() { delete[] m_pData; }

void ByteArray::Message(const char16_t* text) {
  if (m_pMessageQueue) m_pMessageQueue->Insert(text);
}

void ByteArray::ResizeAllocation(int newCapacity) {
  newCapacity = std::max(newCapacity, 0);
  unsigned char* data = new (std::nothrow) unsigned char[newCapacity]();
  if (!data) {
    Message(u"ByteArray::ResizeAllocation: Could not reallocate memory.");
    return;
  }
  // Only the part both storages hold is copied: shrinking truncates, and growing leaves the new
  // tail zero-filled.
  if (m_pData) std::memcpy(data, m_pData, std::min(m_Capacity, newCapacity));
  delete[] m_pData;
  m_pData = data;
  m_Capacity = newCapacity;
  // Bytes beyond the storage can no longer be addressed.
  if (m_Length > m_Capacity) {
    m_Length = m_Capacity;
    m_UnusedBits = 0;
  }
}

void ByteArray::SetByte(int index, unsigned char value) {
  if (index < 0 || index >= m_Length) return Message(u"ByteArray::SetByte: Index is out of bound.");
  m_pData[index] = value;
}

unsigned char ByteArray::GetByte(int index) {
  if (index < 0 || index >= m_Length) {
    Message(u"ByteArray::GetByte: Index is out of bound.");
    return 0;
  }
  return m_pData[index];
}

void ByteArray::SetBit(int bitIndex, int value) {
  // Bit n lives in byte n / 8, so the bound is checked on that byte; with length 2, bit 15 passes
  // and bit 16 fails.
  if (bitIndex < 0 || bitIndex / 8 >= m_Length) return Message(u"ByteArray::SetBit: Index is out of bound.");
  SetBitOfByte(m_pData[bitIndex / 8], bitIndex % 8, value != 0);
}

int ByteArray::GetBit(int bitIndex) {
  if (bitIndex < 0 || bitIndex / 8 >= m_Length) {
    Message(u"ByteArray::GetBit: Index is out of bound.");
    return 0;
  }
  return GetBitOfByte(bitIndex % 8, m_pData[bitIndex / 8]);
}

void ByteArray::SetBitInByte(unsigned bitOffset, int byteIndex, int value) {
  if (byteIndex < 0 || byteIndex >= m_Length) return Message(u"ByteArray::SetBitInByte: ByteOffset is out of bound.");
  if (bitOffset > 7) return Message(u"ByteArray::SetBitInByte: BitOffset is out of bound.");
  SetBitOfByte(m_pData[byteIndex], bitOffset, value != 0);
}

int ByteArray::GetBitInByte(unsigned bitOffset, int byteIndex) {
  // The byte index is checked before the bit offset, so when both are bad only the byte message is
  // queued.
  const char16_t* failure = byteIndex < 0 || byteIndex >= m_Length ? u"ByteArray::GetBitInByte: ByteOffset is out of bound."
                            : bitOffset > 7                        ? u"ByteArray::GetBitInByte: BitOffset is out of bound."
                                                                   : nullptr;
  if (failure) {
    Message(failure);
    return 0;
  }
  return GetBitOfByte(bitOffset, m_pData[byteIndex]);
}

bool ByteArray::Append() {
  // At INT_MAX one more byte would overflow m_Length, so the append is refused before any
  // allocation.
  if (m_Length == INT_MAX) return false;
  // The request is computed in long long so that 2 * (length + 1) cannot overflow before Doubled
  // caps it; length 128 grows the capacity to 258.
  if (m_Capacity < m_Length + 1) ResizeAllocation(Doubled(m_Length + 1LL));
  // Checked again because a failed ResizeAllocation keeps the old, too small storage.
  if (m_Capacity < m_Length + 1) return false;
  ++m_Length;
  return true;
}

void ByteArray::InsertByte(unsigned char value) {
  if (m_UnusedBits != 0) {
    return Message(
        u"ByteArray::InsertByte: You can't insert a byte with unused bits remaining. Use LeaveUnusedBits to leave "
        u"padding.\n");
  }
  if (Append()) m_pData[m_Length - 1] = value;
}

void ByteArray::InsertBit(int value) {
  if (m_UnusedBits != 0) {
    // The next free offset is 8 - m_UnusedBits; with 7 bits unused it writes offset 1, the second
    // bit from the top.
    SetBitOfByte(m_pData[m_Length - 1], 8 - m_UnusedBits, value != 0);
    --m_UnusedBits;
  } else if (Append()) {
    // A new byte takes its top bit from value and leaves its other 7 bits zero and unused.
    m_UnusedBits = 7;
    m_pData[m_Length - 1] = value ? 0x80 : 0;
  }
}

bool ByteArray::PrepareDestination(ByteArray& destination) {
  // The destination's old content and partial byte are discarded: it takes this array's length and
  // no unused bits.
  if (destination.m_Capacity < m_Length) destination.ResizeAllocation(Doubled(m_Length));
  if (destination.m_Capacity < m_Length) return false;
  destination.m_Length = m_Length;
  destination.m_UnusedBits = 0;
  return true;
}

// copy(source bytes, destination bytes, length) does the bit shuffle; the source is read from a
// snapshot when both are the same array.
template <typename Copy>
void ByteArray::CopyBits(ByteArray& destination, Copy copy) {
  std::vector<unsigned char> snapshot;
  const unsigned char* source = m_pData;
  if (&destination == this) {
    // The snapshot is taken before PrepareDestination, because converting in place would overwrite
    // bits still to be read.
    snapshot.assign(m_pData, m_pData + m_Length);
    source = snapshot.data();
  }
  const int length = m_Length;
  if (!PrepareDestination(destination) || length == 0) return;
  copy(source, destination.m_pData, length);
}

void ByteArray::ToBitPlanes(ByteArray& destination) {
  CopyBits(destination, [](const unsigned char* source, unsigned char* target, int length) {
    // Output bit n = j * length + k holds bit j of byte k. With bytes 0xFF and 0x00, each plane
    // gives bits 1, 0, so the 16 bits fill two bytes of 0xAA.
    long long n = 0;
    for (unsigned j = 0; j < 8; ++j)
      for (int k = 0; k < length; ++k, ++n) SetBitOfByte(target[n / 8], n % 8, GetBitOfByte(j, source[k]));
  });
}

void ByteArray::FromBitPlanes(ByteArray& destination) {
  CopyBits(destination, [](const unsigned char* source, unsigned char* target, int length) {
    // Input bit i is bit i / length of byte i % length, the inverse of the numbering in
    // ToBitPlanes.
    const long long bits = 8LL * length;
    for (long long i = 0; i < bits; ++i)
      SetBitOfByte(target[i % length], unsigned(i / length), GetBitOfByte(i % 8, source[i / 8]));
  });
}
