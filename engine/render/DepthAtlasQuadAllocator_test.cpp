/*
 * Drives fresh allocators through request sequences and checks the exact regions handed out and
 * the free counts. It also checks that the deepest level covers the whole atlas, and that refusals
 * and Reset leave the state byte for byte as expected.
 */
#include "engine/render/DepthAtlasQuadAllocator.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

constexpr DepthAtlasRegion kRefused = {-1, -1, -1, -1};

void ExpectRegion(const DepthAtlasRegion& expected, const DepthAtlasRegion& got, int step) {
  EXPECT_EQ(expected.MinU, got.MinU) << "step " << step;
  EXPECT_EQ(expected.MaxU, got.MaxU) << "step " << step;
  EXPECT_EQ(expected.MinV, got.MinV) << "step " << step;
  EXPECT_EQ(expected.MaxV, got.MaxV) << "step " << step;
}

struct Request {
  int level;
  DepthAtlasRegion expected;
};

struct Sequence {
  const char* name;
  std::vector<Request> requests;
};

// Each sequence starts on a new allocator, so only the order inside a sequence decides which
// quadrant comes out.
TEST(DepthAtlasQuadAllocator, SequencesOnAFreshAllocator) {
  const Sequence cases[] = {
      {"whole atlas once", {{0, {0, 1, 0, 1}}, {0, kRefused}, {1, kRefused}, {4, kRefused}}},
      {"four quadrants, bottom-right first",
       {{1, {0.5f, 1, 0.5f, 1}},
        {1, {0, 0.5f, 0.5f, 1}},
        {1, {0.5f, 1, 0, 0.5f}},
        {1, {0, 0.5f, 0, 0.5f}},
        {1, kRefused},
        {0, kRefused}}},
      {"level 2 splits through level 1", {{2, {0.75f, 1, 0.75f, 1}}, {1, {0, 0.5f, 0.5f, 1}}}},
      {"level 1 then 2 splits the bottom-left quadrant",
       {{1, {0.5f, 1, 0.5f, 1}}, {2, {0.25f, 0.5f, 0.75f, 1}}}},
      {"levels outside 0 to 4", {{5, kRefused}, {-1, kRefused}, {0, {0, 1, 0, 1}}}},
      {"deepest level from the whole atlas", {{4, {0.9375f, 1, 0.9375f, 1}}}},
  };
  for (const Sequence& sequence : cases) {
    SCOPED_TRACE(sequence.name);
    DepthAtlasQuadAllocator allocator;
    for (size_t i = 0; i < sequence.requests.size(); i++) {
      ExpectRegion(sequence.requests[i].expected, allocator.AllocateRegion(sequence.requests[i].level),
                   static_cast<int>(i));
    }
  }
}

TEST(DepthAtlasQuadAllocator, LevelTwoLeavesThreeFreeAtLevelsOneAndTwo) {
  DepthAtlasQuadAllocator allocator;
  allocator.AllocateRegion(2);
  // Splitting the atlas, then one level-1 quadrant, and taking one level-2 square leaves 0, 3 and
  // 3 free.
  EXPECT_EQ(0, allocator.m_FreeCount[0]);
  EXPECT_EQ(3, allocator.m_FreeCount[1]);
  EXPECT_EQ(3, allocator.m_FreeCount[2]);
}

TEST(DepthAtlasQuadAllocator, DeepestLevelCoversTheAtlasWithoutOverlap) {
  DepthAtlasQuadAllocator allocator;
  bool covered[16][16] = {};
  float part = 0.0f;
  // The 256 requests are the 16 by 16 squares of level 4. Each must be new, and their areas of
  // 1/256 add up exactly to 1 in float, since every partial sum k/256 is exactly representable.
  for (int i = 0; i < 256; i++) {
    const DepthAtlasRegion r = allocator.AllocateRegion(4);
    ASSERT_GT(r.MaxU, -0.5f) << "request " << i;
    ASSERT_EQ(1.0f / 16, r.MaxU - r.MinU);
    ASSERT_EQ(1.0f / 16, r.MaxV - r.MinV);
    // Corners are multiples of 1/16, so scaling by 16 gives exact cell indices.
    const int x = static_cast<int>(r.MinU * 16), y = static_cast<int>(r.MinV * 16);
    ASSERT_FALSE(covered[y][x]) << "overlap at " << x << "," << y;
    covered[y][x] = true;
    part += DepthAtlasAreaOfLevel(4);
  }
  EXPECT_EQ(1.0f, part);
  ExpectRegion(kRefused, allocator.AllocateRegion(4), 256);
}

TEST(DepthAtlasQuadAllocator, RefusalAndResetKeepTheState) {
  DepthAtlasQuadAllocator allocator;
  allocator.AllocateRegion(0);
  // The copy is taken after the whole atlas is gone. The refused requests at levels 3 and 7 must
  // change nothing, not even a partial split.
  DepthAtlasQuadAllocator before = allocator;
  ExpectRegion(kRefused, allocator.AllocateRegion(3), 0);
  ExpectRegion(kRefused, allocator.AllocateRegion(7), 1);
  EXPECT_EQ(0, std::memcmp(&before, &allocator, sizeof allocator));

  allocator.AllocateRegion(2);
  allocator.Reset();
  const DepthAtlasQuadAllocator fresh;
  // Reset after mixed use must restore every count and slot of a fresh allocator.
  EXPECT_EQ(0, std::memcmp(&fresh, &allocator, sizeof allocator));
  ExpectRegion({0, 1, 0, 1}, allocator.AllocateRegion(0), 2);
}

}  // namespace
