// The TVK1 codec: every 16-bit sample becomes one code byte (square-root companding of a
// second-order prediction residual), the bytes go through the Gray code into bit planes, and
// the planes are packed as loop packages (runs of 25 or more equal bits) and raw packages.
// The decoder reverses each step and keeps what a damaged stream still gives.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

class MessageQueue;

// A growable bit stream, most significant bit of each byte first.
class BitArray {
 public:
  void Clear() { m_Bytes.clear(); m_Bits = 0; }
  void Reserve(size_t bytes) { m_Bytes.reserve(bytes); }
  void InsertBit(bool bit) {
    if ((m_Bits & 7) == 0) m_Bytes.push_back(0);
    if (bit) m_Bytes.back() |= uint8_t(0x80u >> (m_Bits & 7));
    ++m_Bits;
  }
  // n copies of one bit, whole bytes at a time where they line up.
  void InsertRun(bool bit, uint64_t n) {
    for (; n > 0 && (m_Bits & 7) != 0; --n) InsertBit(bit);
    m_Bytes.insert(m_Bytes.end(), size_t(n / 8), bit ? uint8_t(0xFF) : uint8_t(0));
    m_Bits += n / 8 * 8;
    for (n %= 8; n > 0; --n) InsertBit(bit);
  }
  // n bits of src starting at bit `from` (most significant first); src must hold one byte more
  // than the last one read.
  void AppendBits(const uint8_t* src, uint64_t from, uint64_t n) {
    const uint64_t end = m_Bits + n;
    m_Bytes.resize(size_t((end + 7) / 8), 0);
    uint8_t* out = m_Bytes.data();
    // Up to the next whole byte of the output, bit by bit.
    for (; n > 0 && (m_Bits & 7) != 0; --n, ++from, ++m_Bits)
      if ((src[from >> 3] >> (7 - (from & 7))) & 1u) out[m_Bits >> 3] |= uint8_t(0x80u >> (m_Bits & 7));
    // Then a byte at a time, each from the two source bytes it straddles.
    const unsigned shift = unsigned(from & 7);
    const uint8_t* in = src + (from >> 3);
    uint8_t* to = out + (m_Bits >> 3);
    const uint64_t whole = n / 8;
    for (uint64_t i = 0; i < whole; ++i) to[i] = uint8_t((unsigned(in[i]) << 8 | in[i + 1]) >> (8 - shift));
    from += whole * 8;
    m_Bits += whole * 8;
    // The last bits of the last byte; the bits past the end stay 0.
    if (const unsigned rest = unsigned(n % 8)) {
      const unsigned s = unsigned(from & 7);
      const uint8_t* last = src + (from >> 3);
      const uint8_t bits = uint8_t((unsigned(last[0]) << 8 | last[1]) >> (8 - s));
      out[m_Bits >> 3] = uint8_t(bits & uint8_t(0xFF00u >> rest));
      m_Bits += rest;
    }
  }
  bool GetBit(uint64_t n) const { return (m_Bytes[n >> 3] >> (7 - (n & 7))) & 1u; }
  uint64_t BitCount() const { return m_Bits; }
  std::vector<uint8_t>& Bytes() { return m_Bytes; }
  const std::vector<uint8_t>& Bytes() const { return m_Bytes; }

 private:
  std::vector<uint8_t> m_Bytes;
  uint64_t m_Bits = 0;
};

class TVK1Codec {
 public:
  // The unpacked code bytes never exceed what a sound buffer can hold as 16-bit samples.
  static constexpr uint64_t kMaxCodeBytes = 0x0FFFFFFF / 2;

  explicit TVK1Codec(MessageQueue* queue) : m_pMessageQueue(queue) {}

  // Q(e): the code byte of a value.
  static uint8_t CompandValue(float e);
  static float ExpandByte(uint8_t b);

  // The N code bytes of one channel's samples (each sample / 32767).
  static void EncodeChannel(const float* samples, int n, uint8_t* codes);
  // The N samples one channel's code bytes give back.
  static void DecodeChannel(const uint8_t* codes, int n, float* samples);

  // Gray code, bit planes and run-length packing of L code bytes.
  std::vector<uint8_t> Pack(const std::vector<uint8_t>& codes);
  // The run-length packing alone, of any bit stream.
  std::vector<uint8_t> PackBits(BitArray bits);
  // The reverse: false (with its warnings queued) when the stream was damaged; codes then holds
  // what could be unpacked.
  bool LosslessDecode(const uint8_t* packed, uint64_t packedLength, std::vector<uint8_t>& codes);

  // The unpacked bit count of the last decode (tests read it).
  uint64_t UnpackedBits() const { return m_Unpacked.BitCount(); }

 private:
  void RunLengthEncode();
  void CreateLoopPackage(uint64_t start, uint64_t end, bool value);
  void CreateRawPackage(uint64_t start, uint64_t end);
  void WriteNumber(uint32_t n);
  bool RunLengthDecode(const uint8_t* packed, uint64_t packedLength);
  uint32_t ReadNumber(const uint8_t* packed);
  void Warn(const char16_t* text);

  MessageQueue* m_pMessageQueue;
  BitArray m_Packed;    // the packed stream being written
  BitArray m_Unpacked;  // the plane bits being packed or unpacked
  uint64_t m_BitCursor = 0;
  uint64_t m_LastPackageEnd = 0;
};
