// The TVK1 codec. Every arithmetic step is single precision, as files are bit exact.
#include "engine/sound/TVK1Codec.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "engine/core/MessageQueue.h"

namespace {
constexpr uint32_t kMaxPackage = 1023;  // the largest 10-bit length
constexpr uint64_t kMinLoop = 25;       // shorter runs cost less as raw bits

inline float Sign(float v) { return v > 0.0f ? 1.0f : (v < 0.0f ? -1.0f : 0.0f); }
inline uint8_t Gray(uint8_t b) { return uint8_t(b ^ (b >> 1)); }
inline uint8_t InverseGray(uint8_t b) {
  uint8_t r = b;
  for (int shift = 1; shift < 8; ++shift) r ^= uint8_t(b >> shift);
  return r;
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
      for (uint32_t i = 0; i < n; ++i) m_Unpacked.InsertBit(bitAt(m_BitCursor + i));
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
  const bool complete = RunLengthDecode(packed, packedLength);
  if (!complete)
    Warn(u"SoundClass::LosslessDecodeWARNING! Could not reverse the run length encoding.\n");
  // Back from bit planes: bit (0x80 >> k) of byte i is plane bit k * L + i.
  const std::vector<uint8_t>& planes = m_Unpacked.Bytes();
  const size_t L = planes.size();
  codes.assign(L, 0);
  uint64_t n = 0;
  for (int k = 0; k < 8; ++k) {
    const uint8_t mask = uint8_t(0x80u >> k);
    for (size_t i = 0; i < L; ++i, ++n)
      if ((planes[n >> 3] >> (7 - (n & 7))) & 1u) codes[i] |= mask;
  }
  for (uint8_t& b : codes) b = InverseGray(b);
  m_Unpacked.Clear();
  return complete;
}
