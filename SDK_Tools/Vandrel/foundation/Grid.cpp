/*
 * Holds 32 x 32 x 32 cells of 64 slots each, one overflow list shared by all full cells, and a
 * result list reused by each query. Positions map to cells through the box set by ClearGrid, so
 * the box must be set before inserting. GetGridResult reads the last FindInGrid's result.
 */
#include "SDK_Tools/Vandrel/foundation/Grid.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr int kListStart = 256;
}

void Grid::GrowList::Reset() {
  Items.assign(kListStart, 0);
  Count = 0;
}

void Grid::GrowList::Append(int value) {
  // Doubles when full: the 257th entry grows 256 slots to 512.
  if (Count >= static_cast<int>(Items.size())) Items.resize(Items.size() * 2);
  Items[Count++] = value;
}

Grid::Grid() : m_Cells(new GridCell[static_cast<size_t>(kCells) * kCells * kCells]) {
  ClearGrid(0, 0, 0, 1, 1, 1);
}

void Grid::ClearGrid(float minX, float minY, float minZ, float maxX, float maxY, float maxZ) {
  // Only the counts are reset; old entries stay in memory but are unreachable.
  for (size_t i = 0; i < static_cast<size_t>(kCells) * kCells * kCells; ++i) m_Cells[i].Count = 0;
  m_Overflow.Reset();
  m_Result.Reset();
  m_Min[0] = minX, m_Min[1] = minY, m_Min[2] = minZ;
  m_Max[0] = maxX, m_Max[1] = maxY, m_Max[2] = maxZ;
}

// A box of no extent along an axis (or a position that is no number) puts everything in cell 0
// of that axis rather than dividing by zero.
std::array<int, 3> Grid::CellOf(float x, float y, float z) const {
  const float p[3] = {x, y, z};
  std::array<int, 3> cell{};
  for (int a = 0; a < 3; ++a) {
    const double extent = static_cast<double>(m_Max[a]) - m_Min[a];
    // With a box of 0..1, x = 0.5 gives floor(32 * 0.5) = 16; x = 1 gives 32, clamped to 31.
    const double t = extent > 0 ? std::floor(kCells * (p[a] - m_Min[a]) / extent) : 0.0;
    cell[a] = std::isnan(t) ? 0 : static_cast<int>(std::clamp(t, 0.0, kCells - 1.0));
  }
  return cell;
}

void Grid::InsertIntoGrid(int index, float x, float y, float z) {
  GridCell& cell = Cell(CellOf(x, y, z));
  // The 65th index filed in one cell goes to the overflow list.
  if (cell.Count < kCellCapacity) cell.Entries[cell.Count++] = index;
  else m_Overflow.Append(index);
}

void Grid::FindInGrid(float x, float y, float z, float radius) {
  m_Result.Count = 0;
  // The corners are clamped, so a box reaching past the grid still visits the edge cells.
  const auto lo = CellOf(x - radius, y - radius, z - radius);
  const auto hi = CellOf(x + radius, y + radius, z + radius);
  bool visitedFull = false;
  for (int cx = lo[0]; cx <= hi[0]; ++cx)
    for (int cy = lo[1]; cy <= hi[1]; ++cy)
      for (int cz = lo[2]; cz <= hi[2]; ++cz) {
        const GridCell& cell = Cell({cx, cy, cz});
        for (int i = 0; i < cell.Count; ++i) m_Result.Append(cell.Entries[i]);
        if (cell.Count >= kCellCapacity) visitedFull = true;
      }
  // The overflow list is not tied to a cell, so one full cell brings every overflowed index,
  // including those of other cells.
  if (visitedFull)
    for (int i = 0; i < m_Overflow.Count; ++i) m_Result.Append(m_Overflow.Items[i]);
}

int Grid::GetGridResult(int i) const {
  // Out of range gives 0, the same as a filed index 0.
  return i >= 0 && i < m_Result.Count ? m_Result.Items[i] : 0;
}
