// The editor's spatial bucket index: a fixed 32 x 32 x 32 grid of cells over a box, into which
// a caller files whole-number indices by position and from which it collects every index filed
// near a position. The grid gives candidates; the caller measures the real distances.
#pragma once
#include <array>
#include <memory>
#include <vector>

class Grid {
 public:
  static constexpr int kCells = 32;
  static constexpr int kCellCapacity = 64;

  Grid();

  // Empties every cell and both lists (room for 256 again) and keeps the box for the cells.
  void ClearGrid(float minX, float minY, float minZ, float maxX, float maxY, float maxZ);
  // Files index in the cell of (x, y, z), or at the end of the overflow list when it is full.
  void InsertIntoGrid(int index, float x, float y, float z);
  // Collects the entries of every cell of the box around (x, y, z), X outermost and Z
  // innermost, then the whole overflow list when any visited cell is full.
  void FindInGrid(float x, float y, float z, float radius);
  // Entry i (from 0) of the last result; 0 outside 0 .. GridResultCount - 1.
  int GetGridResult(int i) const;
  int GridResultCount() const { return m_Result.Count; }

  // The cell coordinates of a position (each clamped to 0 .. 31).
  std::array<int, 3> CellOf(float x, float y, float z) const;

 private:
  struct GridCell {
    int Entries[kCellCapacity];
    int Count;
  };
  // A list whose upper bound starts at 255 and doubles when an entry is added to a full one.
  struct GrowList {
    std::vector<int> Items;
    int Count = 0;
    void Reset();
    void Append(int value);
  };
  GridCell& Cell(const std::array<int, 3>& c) {
    return m_Cells[(static_cast<size_t>(c[0]) * kCells + c[1]) * kCells + c[2]];
  }

  float m_Min[3] = {0, 0, 0};
  float m_Max[3] = {1, 1, 1};
  std::unique_ptr<GridCell[]> m_Cells;  // allocated once, for the module's life
  GrowList m_Overflow;
  GrowList m_Result;
};
