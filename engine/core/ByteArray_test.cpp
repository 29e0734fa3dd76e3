/*
 * Tests the byte buffer's construction sizes, its bit appends from the top bit down, the refusal
 * of byte appends in the middle of a byte, bounds messages, doubling growth and bit-plane round
 * trips. Each test owns a MessageQueue and drains it, so any unexpected message fails the test.
 * Bytes reads the storage directly up to the length, so inspecting an array queues nothing.
 */
#include "engine/core/ByteArray.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/testing/UtilTestSupport.h"

namespace {

// Reads m_pData directly rather than through GetByte, which would queue messages for a bad index.
std::vector<int> Bytes(ByteArray& a) {
  std::vector<int> out;
  for (int i = 0; i < a.m_Length; ++i) out.push_back(a.m_pData[i]);
  return out;
}

}  // namespace

TEST(ByteArray, ConstructionSizes) {
  MessageQueue q;
  // Each pair holds a requested length and the expected capacity: 2 * length unless that is below
  // 128, so 65 gives 130, 64 gives 128, and -5 is clamped to length 0.
  const std::pair<int, int> cases[] = {{0, 128}, {100, 200}, {40, 128}, {64, 128}, {65, 130}, {-5, 128}};
  for (auto [length, capacity] : cases) {
    ByteArray a(&q, length);
    EXPECT_EQ(a.m_Length, std::max(length, 0));
    EXPECT_EQ(a.m_Capacity, capacity);
    for (int i = 0; i < a.m_Capacity; ++i) ASSERT_EQ(a.m_pData[i], 0);
  }
  // No queue means no allocation, so length and capacity both stay 0.
  ByteArray withoutQueue(nullptr, 10);
  EXPECT_EQ(withoutQueue.m_Length, 0);
  EXPECT_EQ(withoutQueue.m_Capacity, 0);
  EXPECT_EQ(withoutQueue.GetByte(0), 0);  // no queue to report to, and no crash
  EXPECT_TRUE(Drain(q).empty());
}

TEST(ByteArray, InsertBitFillsFromTheTopBitDown) {
  MessageQueue q;
  ByteArray a(&q, 0);
  a.InsertBit(1);
  EXPECT_EQ(Bytes(a), std::vector<int>{0x80});
  EXPECT_EQ(a.m_UnusedBits, 7);
  a.InsertBit(5);  // any non-zero value is a 1
  EXPECT_EQ(Bytes(a), std::vector<int>{0xC0});

  ByteArray b(&q, 0);
  // The bits 1, 0, 1, 0, 1, 0, 1, 0 give 10101010 = 0xAA with no unused bits. The next two bits, 0
  // and 1, start a new byte 01000000 = 0x40.
  for (int bit : {1, 0, 1, 0, 1, 0, 1, 0}) b.InsertBit(bit);
  EXPECT_EQ(Bytes(b), std::vector<int>{0xAA});
  EXPECT_EQ(b.m_UnusedBits, 0);
  b.InsertBit(0);
  b.InsertBit(1);
  EXPECT_EQ(Bytes(b), (std::vector<int>{0xAA, 0x40}));
  EXPECT_TRUE(Drain(q).empty());
}

TEST(ByteArray, InsertByteIsRefusedInTheMiddleOfAByte) {
  MessageQueue q;
  ByteArray a(&q, 0);
  for (int i = 0; i < 3; ++i) a.InsertBit(1);
  // After three bits, five stay unused, so the byte is refused. Five more zero bits complete
  // 11100000 = 0xE0, and only then does 0x55 append.
  a.InsertByte(0x55);
  EXPECT_EQ(a.m_Length, 1);
  EXPECT_EQ(Drain(q), std::vector<std::string>{
                          "ByteArray::InsertByte: You can't insert a byte with unused bits remaining. Use "
                          "LeaveUnusedBits to leave padding.\n"});
  for (int i = 0; i < 5; ++i) a.InsertBit(0);
  a.InsertByte(0x55);
  EXPECT_EQ(Bytes(a), (std::vector<int>{0xE0, 0x55}));
}

TEST(ByteArray, BitAccessAndBoundsMessages) {
  MessageQueue q;
  ByteArray a(&q, 2);
  a.SetByte(0, 0x80);
  a.SetByte(1, 0x01);
  EXPECT_EQ(a.GetBit(0), 1);
  EXPECT_EQ(a.GetBit(7), 0);
  EXPECT_EQ(a.GetBit(15), 1);
  EXPECT_EQ(a.GetBitInByte(7, 1), 1);
  EXPECT_EQ(a.GetBitInByte(0, 0), 1);
  // Bit 9 is offset 1 of byte 1, mask 0x40, so 0x01 becomes 0x41. In byte 0, offset 2 sets 0x20
  // and offset 0 clears 0x80, leaving 0x20.
  a.SetBit(9, 1);
  a.SetBitInByte(2, 0, 1);
  a.SetBitInByte(0, 0, 0);
  EXPECT_EQ(Bytes(a), (std::vector<int>{0x20, 0x41}));
  EXPECT_TRUE(Drain(q).empty());

  struct Case {
    const char* message;
    int result;  // -1 for the setters
  };
  // The calls run while the list is built, in order, so their messages are queued in list order,
  // followed by those of the setters below.
  const std::vector<std::pair<Case, int>> cases = {
      {{"ByteArray::GetBit: Index is out of bound.", 0}, a.GetBit(16)},
      {{"ByteArray::GetBit: Index is out of bound.", 0}, a.GetBit(-1)},
      {{"ByteArray::GetByte: Index is out of bound.", 0}, a.GetByte(2)},
      {{"ByteArray::GetByte: Index is out of bound.", 0}, a.GetByte(-1)},
      {{"ByteArray::GetBitInByte: ByteOffset is out of bound.", 0}, a.GetBitInByte(9, 2)},  // byte checked first
      {{"ByteArray::GetBitInByte: BitOffset is out of bound.", 0}, a.GetBitInByte(8, 0)},
      {{"ByteArray::GetBitInByte: BitOffset is out of bound.", 0}, a.GetBitInByte(unsigned(-1), 0)},
  };
  for (const auto& [c, got] : cases) EXPECT_EQ(got, c.result) << c.message;
  a.SetByte(2, 1);
  a.SetBit(-3, 1);
  a.SetBitInByte(8, 0, 1);
  a.SetBitInByte(0, -1, 1);
  std::vector<std::string> expected;
  for (const auto& [c, got] : cases) expected.push_back(c.message);
  for (const char* m : {"ByteArray::SetByte: Index is out of bound.", "ByteArray::SetBit: Index is out of bound.",
                        "ByteArray::SetBitInByte: BitOffset is out of bound.",
                        "ByteArray::SetBitInByte: ByteOffset is out of bound."})
    expected.push_back(m);
  EXPECT_EQ(Drain(q), expected);
  // The failing setters left the bytes unchanged.
  EXPECT_EQ(Bytes(a), (std::vector<int>{0x20, 0x41}));
}

TEST(ByteArray, GrowthDoublesAndKeepsContent) {
  MessageQueue q;
  ByteArray a(&q, 0);
  for (int i = 0; i < 128; ++i) a.InsertByte(static_cast<unsigned char>(i));
  EXPECT_EQ(a.m_Capacity, 128);
  // The 129th byte no longer fits in capacity 128, so the capacity becomes 2 * 129 = 258.
  a.InsertByte(200);
  EXPECT_EQ(a.m_Capacity, 258);
  EXPECT_EQ(a.m_Length, 129);
  for (int i = 0; i < 128; ++i) ASSERT_EQ(a.m_pData[i], i);
  EXPECT_EQ(a.m_pData[128], 200);
  for (int i = 129; i < 258; ++i) ASSERT_EQ(a.m_pData[i], 0);

  // Bits grow the same way.
  ByteArray bits(&q, 64);
  // Length 64 gives capacity 128; 64 more bytes fill it. The bit then appends byte 129, which
  // grows the capacity to 258 and puts the bit at index 128 * 8.
  for (int i = 0; i < 64; ++i) bits.InsertByte(0);
  bits.InsertBit(1);
  EXPECT_EQ(bits.m_Capacity, 258);
  EXPECT_EQ(bits.GetBit(128 * 8), 1);

  // Shrinking below the length cuts the length, so no index reaches past the storage.
  a.ResizeAllocation(10);
  EXPECT_EQ(a.m_Length, 10);
  EXPECT_EQ(a.GetByte(9), 9);
  EXPECT_TRUE(Drain(q).empty());
}

TEST(ByteArray, BitPlanes) {
  MessageQueue q;
  ByteArray source(&q, 0), planes(&q, 0), back(&q, 0);
  source.InsertByte(0xFF);
  source.InsertByte(0x00);
  source.ToBitPlanes(planes);
  // Each plane holds bit 1 from 0xFF and bit 0 from 0x00, so the 16 plane bits repeat 10 and give
  // 0xAA, 0xAA.
  EXPECT_EQ(Bytes(planes), (std::vector<int>{0xAA, 0xAA}));
  planes.FromBitPlanes(back);
  EXPECT_EQ(Bytes(back), (std::vector<int>{0xFF, 0x00}));
  EXPECT_EQ(back.m_UnusedBits, 0);

  // Three bytes: planes run across byte boundaries; a round trip gives the bytes back, also into
  // a destination that had other content, unused bits or too little storage, or the array itself.
  ByteArray three(&q, 0), target(&q, 0);
  for (int b : {0x81, 0x42, 0x3C}) three.InsertByte(static_cast<unsigned char>(b));
  // The one bit leaves target with length 1 and 7 unused bits; ToBitPlanes must replace both.
  target.InsertBit(1);
  three.ToBitPlanes(target);
  EXPECT_EQ(target.m_UnusedBits, 0);
  // Planes 0..7 of the three bytes: 100 010 001 001 001 001 010 100.
  EXPECT_EQ(Bytes(target), (std::vector<int>{0x88, 0x92, 0x54}));
  // Source and destination are the same array here, so the conversion reads from its snapshot.
  target.FromBitPlanes(target);
  EXPECT_EQ(Bytes(target), (std::vector<int>{0x81, 0x42, 0x3C}));

  // The 500 bytes exceed small's capacity of 128, so the destination has to grow before the planes
  // are written.
  ByteArray big(&q, 500), small(&q, 0);
  for (int i = 0; i < 500; ++i) big.SetByte(i, static_cast<unsigned char>(i * 37));
  big.ToBitPlanes(small);
  EXPECT_EQ(small.m_Length, 500);
  EXPECT_GE(small.m_Capacity, 500);
  small.FromBitPlanes(small);
  EXPECT_EQ(Bytes(small), Bytes(big));
  EXPECT_TRUE(Drain(q).empty());
}

TEST(ByteArray, ByteFunctions) {
  EXPECT_TRUE(GetBitOfByte(0, 0x80));
  EXPECT_TRUE(GetBitOfByte(7, 0x01));
  EXPECT_FALSE(GetBitOfByte(8, 0xFF));
  unsigned char b = 0;
  SetBitOfByte(b, 1, true);
  // Offset 8 writes nothing, so b stays 0x40.
  SetBitOfByte(b, 8, true);
  EXPECT_EQ(b, 0x40);
  SetBitOfByte(b, 1, false);
  EXPECT_EQ(b, 0);
}
