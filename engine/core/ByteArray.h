// The engine's growable byte buffer with bit access: compiled shader byte code and the bit
// stream of the compressed sound format live in one. Bit 0 of a byte is its most significant
// bit (mask 0x80) and bit n of the array is bit n mod 8 of byte n / 8. Misuse queues a message
// into the owner's queue and does nothing or returns 0.
#pragma once

class MessageQueue;

// Bit offset 0 is the mask 0x80; offsets above 7 read as false and write nothing.
bool GetBitOfByte(unsigned bitOffset, unsigned char byte);
void SetBitOfByte(unsigned char& byte, unsigned bitOffset, bool value);

class ByteArray {
 public:
  static constexpr int kMinimumCapacity = 128;

  // length zero bytes with capacity max(2 * length, 128); without a queue nothing is allocated
  // and the array stays empty.
  ByteArray(MessageQueue* messageQueue, int length);
  ~ByteArray();
  ByteArray(const ByteArray&) = delete;
  ByteArray& operator=(const ByteArray&) = delete;

  // New storage of newCapacity bytes keeping the first bytes; a failure keeps the old storage.
  void ResizeAllocation(int newCapacity);

  void SetByte(int index, unsigned char value);
  unsigned char GetByte(int index);
  void SetBit(int bitIndex, int value);
  int GetBit(int bitIndex);
  void SetBitInByte(unsigned bitOffset, int byteIndex, int value);
  int GetBitInByte(unsigned bitOffset, int byteIndex);

  // Appends a byte; refused while the last byte still has unused bits.
  void InsertByte(unsigned char value);
  // Appends one bit, filling the last byte from its top bit down.
  void InsertBit(int value);

  // destination gets the top bits of all bytes, then all bits 1, and so on down to all bits 7;
  // FromBitPlanes undoes it. Both give the destination this length and no unused bits.
  void ToBitPlanes(ByteArray& destination);
  void FromBitPlanes(ByteArray& destination);

  int m_Length = 0;
  int m_Capacity = 0;
  // How many low bits of the last byte InsertBit has not filled yet (0..7).
  int m_UnusedBits = 0;
  MessageQueue* m_pMessageQueue = nullptr;
  unsigned char* m_pData = nullptr;

 private:
  void Message(const char16_t* text);
  // Makes room for one more byte at the end; false (length unchanged) when growing failed.
  bool Append();
  // Gives destination this length and enough storage; false when its storage could not grow.
  bool PrepareDestination(ByteArray& destination);
  template <typename Copy>
  void CopyBits(ByteArray& destination, Copy copy);
};
