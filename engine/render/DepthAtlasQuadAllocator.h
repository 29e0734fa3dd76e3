// Hands out the square regions of the shared shadow depth atlas: a quadtree split in the
// manner of a buddy system, level n being a square of side 1 / 2^n in atlas coordinates.
// Regions are never freed one by one; the whole allocator is reset when shadows are cleared.
#pragma once

// A region of the atlas in the order of a light's DepthAtlasRect; U runs right, V down.
struct DepthAtlasRegion {
  float MinU, MaxU, MinV, MaxV;
};

struct DepthAtlasQuadAllocator {
  static constexpr int kLevels = 5;
  static constexpr int kSlotsPerLevel = 4;

  int m_FreeCount[kLevels];
  DepthAtlasRegion m_FreeRegions[kLevels][kSlotsPerLevel];

  DepthAtlasQuadAllocator();
  void Reset();
  // Takes a free square of the level (0 to 4); (-1, -1, -1, -1) when none can be had.
  DepthAtlasRegion AllocateRegion(int level);
  // Splits the last free region of level n (0 to 3) into the four quadrants of level n + 1.
  void SplitRegion(int n);
  // Makes one split at level n happen, splitting coarser levels first when n has none free.
  bool SplitAnyRegionAt(int n);
};

// The area a successful allocation at a level takes, as a fraction of the atlas: 0.25^level.
float DepthAtlasAreaOfLevel(int level);
