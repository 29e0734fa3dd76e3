/*
 * Keeps, per level, a stack of up to four free squares. AllocateRegion pops the last free square
 * of its level. An empty level is refilled by splitting a free square of the level above,
 * recursing toward the whole atlas through SplitAnyRegionAt.
 */
#include "engine/render/DepthAtlasQuadAllocator.h"

namespace {
constexpr DepthAtlasRegion kRefused = {-1.0f, -1.0f, -1.0f, -1.0f};
constexpr DepthAtlasRegion kEmpty = {0.0f, 0.0f, 0.0f, 0.0f};
}  // namespace

DepthAtlasQuadAllocator::DepthAtlasQuadAllocator() { Reset(); }

void DepthAtlasQuadAllocator::Reset() {
  for (int level = 0; level < kLevels; level++) {
    m_FreeCount[level] = 0;
    for (DepthAtlasRegion& slot : m_FreeRegions[level]) slot = kEmpty;
  }
  m_FreeCount[0] = 1;
  m_FreeRegions[0][0] = {0.0f, 1.0f, 0.0f, 1.0f};
}

void DepthAtlasQuadAllocator::SplitRegion(int n) {
  // Callers split only into an empty level n + 1, because all four of its slots are overwritten
  // below.
  const DepthAtlasRegion r = m_FreeRegions[n][m_FreeCount[n] - 1];
  const float mu = (r.MinU + r.MaxU) * 0.5f;
  const float mv = (r.MinV + r.MaxV) * 0.5f;
  // Written top-left, top-right, bottom-left, bottom-right: the last is handed out first.
  DepthAtlasRegion* next = m_FreeRegions[n + 1];
  next[0] = {r.MinU, mu, r.MinV, mv};
  next[1] = {mu, r.MaxU, r.MinV, mv};
  next[2] = {r.MinU, mu, mv, r.MaxV};
  next[3] = {mu, r.MaxU, mv, r.MaxV};
  m_FreeCount[n + 1] = 4;
  m_FreeCount[n]--;
}

bool DepthAtlasQuadAllocator::SplitAnyRegionAt(int n) {
  if (n < 0 || n > kLevels - 2) return false;
  if (m_FreeCount[n] == 0 && !SplitAnyRegionAt(n - 1)) return false;
  SplitRegion(n);
  return true;
}

DepthAtlasRegion DepthAtlasQuadAllocator::AllocateRegion(int level) {
  if (level < 0 || level >= kLevels) return kRefused;
  if (m_FreeCount[level] == 0) {
    // The whole atlas exists only while nothing else has been handed out.
    if (level == 0) return kRefused;
    // Fresh, level 2: levels 1 and 2 are empty, so the atlas splits into level 1, its bottom-right
    // quadrant splits into level 2, and (0.75, 1, 0.75, 1) is returned.
    if (m_FreeCount[level - 1] == 0 && !SplitAnyRegionAt(level - 2)) return kRefused;
    SplitRegion(level - 1);
  }
  m_FreeCount[level]--;
  return m_FreeRegions[level][m_FreeCount[level]];
}

float DepthAtlasAreaOfLevel(int level) {
  float area = 1.0f;
  for (int i = 0; i < level; i++) area *= 0.25f;
  return area;
}
