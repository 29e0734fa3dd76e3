/*
 * Presents a grid of heights, read in place from one channel of four-float pixels, as triangles
 * built on request, two per cell. initialize sets the local box: heights along the up axis, and 0
 * to width-1 and 0 to length-1 along the grid axes, with the box centre as local origin. getVertex
 * subtracts that origin and applies the scaling, and ToGrid undoes both. processAllTriangles and
 * processCellsAlongRay turn a box or a segment into ranges of cells, widened by one and clamped to
 * the grid, and pass each cell to processCell.
 */
#include "engine/physics/HeightField.h"

#include <algorithm>
#include <cmath>

namespace {

// The two grid axes beside each up axis, in the order X, Y, Z.
constexpr int kGridAxes[3][2] = {{1, 2}, {0, 2}, {0, 1}};

// Half away from zero, in double so that far points cannot overflow before they are clamped.
double RoundHalfAway(double value) { return value >= 0 ? std::trunc(value + 0.5) : std::trunc(value - 0.5); }

// n clamped to [0, high]; a point that is not a number selects nothing beyond 0.
int ClampIndex(double n, int high) {
  // A NaN fails n > 0 and gives 0. For example, -1 gives 0 and 1e20 gives high.
  if (!(n > 0)) return 0;
  return n < high ? static_cast<int>(n) : high;
}

// Division by a scaling component; a zero component keeps the point where it is rather than
// sending it to infinity.
btVector3 Unscale(const btVector3& point, const btVector3& scaling) {
  btVector3 out = point;
  for (int axis = 0; axis < 3; ++axis)
    if (scaling[axis] != 0) out[axis] /= scaling[axis];
  return out;
}

}  // namespace

FourChannelHeightField::FourChannelHeightField(const float* samples, int heightStickWidth, int heightStickLength,
                                               float minHeight, float maxHeight, int upAxis, int channel,
                                               bool flipQuadEdges, bool diamondPattern) {
  // Not the library's own terrain type: its ray test casts that type to its own height field.
  m_shapeType = FAST_CONCAVE_MESH_PROXYTYPE;
  // A zero margin keeps getAabb's box the exact scaled box.
  m_collisionMargin = 0;
  initialize(samples, heightStickWidth, heightStickLength, minHeight, maxHeight, upAxis, channel, flipQuadEdges,
             diamondPattern);
}

void FourChannelHeightField::initialize(const float* samples, int heightStickWidth, int heightStickLength,
                                        float minHeight, float maxHeight, int upAxis, int channel, bool flipQuadEdges,
                                        bool diamondPattern) {
  m_pSamples = samples;
  m_HeightStickWidth = heightStickWidth;
  m_HeightStickLength = heightStickLength;
  m_MinHeight = minHeight;
  m_MaxHeight = maxHeight;
  // Samples are corners, so width samples span width-1 cells; for example, 5 samples span 4 units.
  m_GridWidth = float(heightStickWidth - 1);
  m_GridLength = float(heightStickLength - 1);
  m_Channel = channel;
  m_FlipQuadEdges = flipQuadEdges ? 1 : 0;
  m_DiamondPattern = diamondPattern ? 1 : 0;
  m_UpAxis = upAxis;
  m_LocalScaling.setValue(1, 1, 1);
  m_LocalAabbMin.setValue(0, 0, 0);
  m_LocalAabbMax.setValue(0, 0, 0);
  m_LocalAabbMin[upAxis] = minHeight;
  m_LocalAabbMax[upAxis] = maxHeight;
  m_LocalAabbMax[kGridAxes[upAxis][0]] = m_GridWidth;
  m_LocalAabbMax[kGridAxes[upAxis][1]] = m_GridLength;
  // For example, heights -10 to 30, width 5, length 3 and up axis 1 give the box (0, -10, 0) to
  // (4, 30, 2) and the origin (2, 10, 1).
  m_LocalOrigin = (m_LocalAabbMin + m_LocalAabbMax) * 0.5f;
}

float FourChannelHeightField::getRawHeightFieldValue(int x, int y) const {
  // Each pixel holds 4 floats, so with width 5 and channel 1, pixel (2, 1) is float (2 + 5) * 4 +
  // 1 = 29. The index is widened to size_t before multiplying.
  return m_pSamples[(size_t(x) + size_t(y) * size_t(m_HeightStickWidth)) * 4 + size_t(m_Channel)];
}

btVector3 FourChannelHeightField::getVertex(int x, int y) const {
  btVector3 vertex;
  // Vertices are centred on the local origin. Continuing the example, sample (0, 0) with height 10
  // becomes (-2, 0, -1), and ToGrid maps it back to (0, 10, 0).
  vertex[m_UpAxis] = getRawHeightFieldValue(x, y) - m_LocalOrigin[m_UpAxis];
  vertex[kGridAxes[m_UpAxis][0]] = float(x) - m_GridWidth * 0.5f;
  vertex[kGridAxes[m_UpAxis][1]] = float(y) - m_GridLength * 0.5f;
  return vertex * m_LocalScaling;
}

void FourChannelHeightField::quantizeWithClamp(int out[3], const btVector3& point) const {
  for (int axis = 0; axis < 3; ++axis) {
    float value = point[axis];
    // Written as a negated comparison so that NaN is clamped to the minimum.
    if (!(value >= m_LocalAabbMin[axis])) value = m_LocalAabbMin[axis];
    if (value > m_LocalAabbMax[axis]) value = m_LocalAabbMax[axis];
    // The height bounds may lie beyond what an int holds; only the grid axes select cells.
    out[axis] = static_cast<int>(std::clamp(RoundHalfAway(value), -1.0e9, 1.0e9));
  }
}

btVector3 FourChannelHeightField::ToGrid(const btVector3& point) const {
  return Unscale(point, m_LocalScaling) + m_LocalOrigin;
}

void FourChannelHeightField::getAabb(const btTransform& transform, btVector3& aabbMin, btVector3& aabbMax) const {
  const btVector3 halfExtents = ((m_LocalAabbMax - m_LocalAabbMin) * m_LocalScaling).absolute() * 0.5f;
  const btVector3 margin(getMargin(), getMargin(), getMargin());
  const btMatrix3x3 basis = transform.getBasis().absolute();
  // The box is centred on the transform's origin because the vertices are centred. Dotting each
  // absolute basis row with the half extents gives the world extent of the rotated box.
  const btVector3 extent(basis[0].dot(halfExtents), basis[1].dot(halfExtents), basis[2].dot(halfExtents));
  aabbMin = transform.getOrigin() - extent - margin;
  aabbMax = transform.getOrigin() + extent + margin;
}

void FourChannelHeightField::processCell(btTriangleCallback* callback, int x, int y) const {
  // With the diamond pattern, cells where x + y is even swap their diagonal, unless
  // m_FlipQuadEdges swaps it back.
  const bool diamond = m_DiamondPattern && ((x + y) % 2 == 0);
  btVector3 triangle[3];
  // This branch splits the cell along (x, y) to (x+1, y+1); the other branch splits it along (x+1,
  // y) to (x, y+1).
  if (bool(m_FlipQuadEdges) != diamond) {
    triangle[0] = getVertex(x, y), triangle[1] = getVertex(x + 1, y), triangle[2] = getVertex(x + 1, y + 1);
    callback->processTriangle(triangle, x, y);
    triangle[0] = getVertex(x, y), triangle[1] = getVertex(x + 1, y + 1), triangle[2] = getVertex(x, y + 1);
    callback->processTriangle(triangle, x, y);
  } else {
    triangle[0] = getVertex(x, y), triangle[1] = getVertex(x, y + 1), triangle[2] = getVertex(x + 1, y);
    callback->processTriangle(triangle, x, y);
    triangle[0] = getVertex(x + 1, y), triangle[1] = getVertex(x, y + 1), triangle[2] = getVertex(x + 1, y + 1);
    callback->processTriangle(triangle, x, y);
  }
}

void FourChannelHeightField::processCells(btTriangleCallback* callback, int x0, int x1, int y0, int y1) const {
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) processCell(callback, x, y);
}

void FourChannelHeightField::processAllTriangles(btTriangleCallback* callback, const btVector3& aabbMin,
                                                 const btVector3& aabbMax) const {
  btVector3 localMin = ToGrid(aabbMin), localMax = ToGrid(aabbMax);
  // A negative scaling swaps the corners.
  const btVector3 low = localMin, high = localMax;
  // Each corner is taken per component, so the corners are ordered even when only some axes are
  // scaled negatively.
  localMin.setMin(high);
  localMax.setMax(low);
  int qMin[3], qMax[3];
  quantizeWithClamp(qMin, localMin);
  quantizeWithClamp(qMax, localMax);
  const int first = kGridAxes[m_UpAxis][0], second = kGridAxes[m_UpAxis][1];
  // The ends are exclusive and count cells. The box's quantized range is widened by one cell on
  // each side and kept within the grid; for example, qMin 3 and qMax 5 select cells 2 to 5.
  int startX = 0, endX = m_HeightStickWidth - 1, startY = 0, endY = m_HeightStickLength - 1;
  if (qMin[first] - 1 > startX) startX = qMin[first] - 1;
  if (qMax[first] + 1 < endX) endX = qMax[first] + 1;
  if (qMin[second] - 1 > startY) startY = qMin[second] - 1;
  if (qMax[second] + 1 < endY) endY = qMax[second] + 1;
  processCells(callback, startX, endX, startY, endY);
}

void FourChannelHeightField::processCellsAlongRay(btTriangleCallback* callback, const btVector3& from,
                                                  const btVector3& to) const {
  const btVector3 gridFrom = ToGrid(from), gridTo = ToGrid(to);
  const int first = kGridAxes[m_UpAxis][0], second = kGridAxes[m_UpAxis][1];
  // Doubles keep far points and the divisions below from overflowing floats.
  const double fu = gridFrom[first], fv = gridFrom[second], tu = gridTo[first], tv = gridTo[second];
  const double du = tu - fu, dv = tv - fv;
  const int lastColumn = m_HeightStickWidth - 1, lastRow = m_HeightStickLength - 1;
  // [clamp(round(min) - 1), clamp(round(max) + 1)) of two coordinates.
  auto range = [](double a, double b, int last, int& begin, int& end) {
    // For example, a = 2.4 and b = 6.6 give begin 1 and end 8, with end clamped to last.
    begin = ClampIndex(RoundHalfAway(std::min(a, b)) - 1, last);
    end = ClampIndex(RoundHalfAway(std::max(a, b)) + 1, last);
  };
  int x0, x1, y0, y1;
  range(fu, tu, lastColumn, x0, x1);
  range(fv, tv, lastRow, y0, y1);
  // A segment shorter than 3 cells on both grid axes simply takes its whole widened box.
  if (std::abs(du) < 3 && std::abs(dv) < 3) {
    processCells(callback, x0, x1, y0, y1);
  } else if (std::abs(dv) < std::abs(du)) {
    for (int x = x0; x < x1; ++x) {
      const double s0 = (x - fu) / du, s1 = (x + 1 - fu) / du;
      int rowBegin, rowEnd;
      range(fv * (1 - s0) + tv * s0, fv * (1 - s1) + tv * s1, lastRow, rowBegin, rowEnd);
      processCells(callback, x, x + 1, rowBegin, rowEnd);
    }
  } else {
    // The mirror case: |dv| is at least |du| and at least 3, and rows are stepped instead, each
    // taking the columns its stretch of the line crosses.
    for (int y = y0; y < y1; ++y) {
      const double s0 = (y - fv) / dv, s1 = (y + 1 - fv) / dv;
      int columnBegin, columnEnd;
      range(fu * (1 - s0) + tu * s0, fu * (1 - s1) + tu * s1, lastColumn, columnBegin, columnEnd);
      processCells(callback, columnBegin, columnEnd, y, y + 1);
    }
  }
}
