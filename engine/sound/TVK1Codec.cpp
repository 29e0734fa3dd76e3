// The TVK1 codec. Every arithmetic step is single precision, as files are bit exact.
#include "engine/sound/TVK1Codec.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

#include "engine/core/MessageQueue.h"

namespace {
constexpr uint32_t kMaxPackage = 1023;  // the largest 10-bit length
constexpr uint64_t kMinLoop = 25;       // shorter runs cost less as raw bits

inline float Sign(float v) { return v > 0.0f ? 1.0f : (v < 0.0f ? -1.0f : 0.0f); }
inline uint8_t Gray(uint8_t b) { return uint8_t(b ^ (b >> 1)); }
constexpr uint8_t InverseGray(uint8_t b) {
  uint8_t r = b;
  for (int shift = 1; shift < 8; ++shift) r ^= uint8_t(b >> shift);
  return r;
}
struct InverseGrayTable {
  uint8_t of[256];
  constexpr InverseGrayTable() : of() {
    for (int b = 0; b < 256; ++b) of[b] = InverseGray(uint8_t(b));
  }
};
constexpr InverseGrayTable kInverseGray;

// The 8 bits of a stream that start at bit n, most significant first; the stream has a byte
// more than the last one read.
inline uint8_t ByteAt(const uint8_t* bits, uint64_t n) {
  const uint8_t* p = bits + (n >> 3);
  return uint8_t((unsigned(p[0]) << 8 | p[1]) >> (8 - (n & 7)));
}

// An 8 x 8 bit matrix, row r in byte 7 - r (row 0 the most significant byte) and column c in
// bit 7 - c of its row, transposed.
inline uint64_t Transpose8x8(uint64_t x) {
  uint64_t t = (x ^ (x >> 7)) & 0x00AA00AA00AA00AAull;
  x = x ^ t ^ (t << 7);
  t = (x ^ (x >> 14)) & 0x0000CCCC0000CCCCull;
  x = x ^ t ^ (t << 14);
  t = (x ^ (x >> 28)) & 0x00000000F0F0F0F0ull;
  return x ^ t ^ (t << 28);
}
}  // namespace

uint8_t TVK1Codec::CompandValue(float e) {
  const float s = Sign(e) * std::sqrt(std::fabs(e));
  const float q = (s * 128.0f + 128.0f) + 0.5f;
  if (!(q > 0.0f)) return 0;  // also NaN
  if (q >= 255.0f) return 255;
  return static_cast<uint8_t>(q);
}

float TVK1Codec::ExpandByte(uint8_t b) {
  const float m = (static_cast<float>(b) - 128.0f) / 128.0f;
  return Sign(m) * (m * m);
}

void TVK1Codec::EncodeChannel(const float* x, int n, uint8_t* codes) {
  if (n <= 0) return;
  uint8_t b = CompandValue(x[0]);
  codes[0] = b;
  float p = ExpandByte(b), v = 0.0f, x1 = x[0], x2 = 0.0f;
  for (int t = 1; t < n; ++t) {
    const float r = x[t] - (p + v);
    float e = r;
    if (t >= 3) {
      const float second = (x[t] - 2.0f * x1) + x2;
      e = 0.75f * second + 0.25f * r;
    }
    b = CompandValue(e);
    codes[t] = b;
    const float d = ExpandByte(b);
    v = v + d;
    p = p + v;
    x2 = x1;
    x1 = x[t];
  }
}

void TVK1Codec::DecodeChannel(const uint8_t* codes, int n, float* samples) {
  if (n <= 0) return;
  float p = ExpandByte(codes[0]), v = 0.0f;
  samples[0] = p;
  for (int t = 1; t < n; ++t) {
    v = v + ExpandByte(codes[t]);
    p = p + v;
    samples[t] = p;
  }
}

void TVK1Codec::Warn(const char16_t* text) {
  if (m_pMessageQueue) m_pMessageQueue->Insert(text);
}

// ---------------------------------------------------------------- writer

std::vector<uint8_t> TVK1Codec::Pack(const std::vector<uint8_t>& codes) {
  // Plane k holds bit (0x80 >> k) of every Gray-coded byte, in byte order.
  const size_t L = codes.size();
  BitArray planes;
  planes.Reserve(L);
  for (int k = 0; k < 8; ++k) {
    const uint8_t mask = uint8_t(0x80u >> k);
    for (size_t i = 0; i < L; ++i) planes.InsertBit((Gray(codes[i]) & mask) != 0);
  }
  return PackBits(std::move(planes));
}

std::vector<uint8_t> TVK1Codec::PackBits(BitArray bits) {
  m_Unpacked = std::move(bits);
  RunLengthEncode();
  std::vector<uint8_t> out;
  out.swap(m_Packed.Bytes());
  m_Packed.Clear();
  m_Unpacked.Clear();
  return out;
}

void TVK1Codec::WriteNumber(uint32_t n) {
  for (int bit = 9; bit >= 0; --bit) m_Packed.InsertBit((n >> bit) & 1u);
}

void TVK1Codec::CreateLoopPackage(uint64_t start, uint64_t end, bool value) {
  for (; start < end; start += kMaxPackage) {
    const uint64_t pieceEnd = std::min<uint64_t>(start + kMaxPackage, end);
    m_Packed.InsertBit(false);
    m_Packed.InsertBit(value);
    WriteNumber(uint32_t(pieceEnd - start));
    m_LastPackageEnd = pieceEnd;
  }
}

void TVK1Codec::CreateRawPackage(uint64_t start, uint64_t end) {
  for (; start < end; start += kMaxPackage) {
    const uint64_t pieceEnd = std::min<uint64_t>(start + kMaxPackage, end);
    m_Packed.InsertBit(true);
    m_Packed.InsertBit(false);
    WriteNumber(uint32_t(pieceEnd - start));
    for (uint64_t i = start; i < pieceEnd; ++i) m_Packed.InsertBit(m_Unpacked.GetBit(i));
    m_LastPackageEnd = pieceEnd;
  }
}

void TVK1Codec::RunLengthEncode() {
  const uint64_t T = m_Unpacked.BitCount();
  m_Packed.Clear();
  m_Packed.Reserve(T / 8 + 16);
  m_LastPackageEnd = 0;
  m_BitCursor = 0;
  uint64_t rawStart = 0, runStart = 0;
  bool previous = false;
  for (uint64_t i = 0; i < T; ++i) {
    const bool bit = m_Unpacked.GetBit(i);
    if (i == T - 1) {
      if (i > 0 && bit == previous && i - runStart + 1 >= kMinLoop) {
        if (rawStart < runStart) CreateRawPackage(rawStart, runStart);
        CreateLoopPackage(runStart, T, bit);
      } else {
        CreateRawPackage(rawStart, T);
      }
    } else if (i > 0 && bit != previous) {
      if (i - runStart >= kMinLoop) {
        if (rawStart < runStart) CreateRawPackage(rawStart, runStart);
        CreateLoopPackage(runStart, i, previous);
        rawStart = i;
      }
      runStart = i;
    }
    previous = bit;
  }
  m_Packed.InsertBit(true);  // the end keyword; the rest of the last byte stays 0
  m_Packed.InsertBit(true);
}

// ---------------------------------------------------------------- reader

uint32_t TVK1Codec::ReadNumber(const uint8_t* packed) {
  uint32_t n = 0;
  for (int i = 0; i < 10; ++i, ++m_BitCursor)
    n = (n << 1) | ((packed[m_BitCursor >> 3] >> (7 - (m_BitCursor & 7))) & 1u);
  return n;
}

bool TVK1Codec::RunLengthDecode(const uint8_t* packed, uint64_t packedLength) {
  const uint64_t T = packedLength * 8;
  const uint64_t maxBits = kMaxCodeBytes * 8;
  m_BitCursor = 0;
  auto bitAt = [packed](uint64_t n) { return ((packed[n >> 3] >> (7 - (n & 7))) & 1u) != 0; };
  if (T == 0) {
    Warn(u"SoundClass::RunLengthDecodeWARNING! Reached the end without ending.\n");
    return false;
  }
  for (;;) {
    if (T - m_BitCursor < 2) {
      Warn(u"SoundClass::RunLengthDecodeWARNING! Not enough remaining bits for the keyword.\n");
      return false;
    }
    const bool k1 = bitAt(m_BitCursor), k2 = bitAt(m_BitCursor + 1);
    m_BitCursor += 2;
    if (k1 && k2) return true;
    if (T - m_BitCursor < 10) {
      Warn(u"SoundClass::RunLengthDecodeWARNING! Not enough remaining bits for keyword and length.\n");
      return false;
    }
    const uint32_t n = ReadNumber(packed);
    if (m_Unpacked.BitCount() + n > maxBits) {
      Warn(u"SoundClass::RunLengthDecodeWARNING! The unpacked sound is larger than a sound buffer can hold.\n");
      return false;
    }
    if (!k1) {
      m_Unpacked.InsertRun(k2, n);
    } else {
      if (T - m_BitCursor < n) {
        Warn(u"SoundClass::RunLengthDecodeWARNING! Not enough remaining bits for the length.\n");
        return false;
      }
      m_Unpacked.AppendBits(packed, m_BitCursor, n);
      m_BitCursor += n;
    }
    if (m_BitCursor >= T) {
      Warn(u"SoundClass::RunLengthDecodeWARNING! Reached the end without ending.\n");
      return false;
    }
  }
}

bool TVK1Codec::LosslessDecode(const uint8_t* packed, uint64_t packedLength,
                               std::vector<uint8_t>& codes) {
  m_Unpacked.Clear();
  // Most streams unpack to about twice their packed size or more; growing starts from there.
  m_Unpacked.Reserve(size_t(std::min<uint64_t>(packedLength * 4, kMaxCodeBytes)) + 1);
  // Raw bits are copied a byte at a time, each read from the two packed bytes it straddles:
  // the copy has a zero byte past the end.
  std::vector<uint8_t> padded(size_t(packedLength) + 1, 0);
  if (packedLength) std::memcpy(padded.data(), packed, size_t(packedLength));
  const bool complete = RunLengthDecode(padded.data(), packedLength);
  if (!complete)
    Warn(u"SoundClass::LosslessDecodeWARNING! Could not reverse the run length encoding.\n");
  // Back from bit planes: bit (0x80 >> k) of byte i is plane bit k * L + i. Eight bytes at a
  // time, the eight planes' bytes for them form an 8 x 8 bit matrix whose transpose they are.
  std::vector<uint8_t>& planes = m_Unpacked.Bytes();
  const size_t L = planes.size();
  planes.push_back(0);  // the byte past the end that ByteAt reads
  codes.resize(L);
  size_t i = 0;
  for (; i + 8 <= L; i += 8) {
    uint64_t rows = 0;
    for (int k = 0; k < 8; ++k) rows = rows << 8 | ByteAt(planes.data(), uint64_t(k) * L + i);
    const uint64_t bytes = Transpose8x8(rows);
    for (int j = 0; j < 8; ++j) codes[i + size_t(j)] = kInverseGray.of[uint8_t(bytes >> (56 - 8 * j))];
  }
  for (; i < L; ++i) {
    uint8_t b = 0;
    for (int k = 0; k < 8; ++k) {
      const uint64_t n = uint64_t(k) * L + i;
      if ((planes[n >> 3] >> (7 - (n & 7))) & 1u) b |= uint8_t(0x80u >> k);
    }
    codes[i] = kInverseGray.of[b];
  }
  m_Unpacked.Clear();
  return complete;
}
