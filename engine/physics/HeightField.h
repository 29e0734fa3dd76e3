// The engine's terrain shape: a grid of heights read straight from one colour channel of a CPU
// surface's pixels, presented to collision detection, debug drawing and ray tests as triangles
// built on demand, so that pixels a host writes are the ground at the next step.
#pragma once
#include <btBulletDynamicsCommon.h>

#include <cstdint>

class FourChannelHeightField : public btConcaveShape {
 public:
  // samples: 4 floats per pixel, row after row, width x length pixels; not owned.
  FourChannelHeightField(const float* samples, int heightStickWidth, int heightStickLength, float minHeight,
                         float maxHeight, int upAxis, int channel, bool flipQuadEdges, bool diamondPattern);

  void getAabb(const btTransform& transform, btVector3& aabbMin, btVector3& aabbMax) const override;
  void setLocalScaling(const btVector3& scaling) override { m_LocalScaling = scaling; }
  const btVector3& getLocalScaling() const override { return m_LocalScaling; }
  void calculateLocalInertia(btScalar, btVector3& inertia) const override { inertia.setValue(0, 0, 0); }
  const char* getName() const override { return "HEIGHTFIELD"; }
  // The triangles of every cell that touches the local box.
  void processAllTriangles(btTriangleCallback* callback, const btVector3& aabbMin,
                           const btVector3& aabbMax) const override;
  virtual float getRawHeightFieldValue(int x, int y) const;

  // The grid vertex (x, y) in the shape's scaled local frame.
  btVector3 getVertex(int x, int y) const;
  // The two triangles of cell (x, y), with part index x and triangle index y.
  void processCell(btTriangleCallback* callback, int x, int y) const;
  // The triangles of the cells within one cell of a segment given in the scaled local frame;
  // the cost grows with the segment's length in cells, not with the grid's area.
  void processCellsAlongRay(btTriangleCallback* callback, const btVector3& from, const btVector3& to) const;

  int GetUpAxis() const { return m_UpAxis; }
  int GetHeightStickWidth() const { return m_HeightStickWidth; }
  int GetHeightStickLength() const { return m_HeightStickLength; }

 private:
  void initialize(const float* samples, int heightStickWidth, int heightStickLength, float minHeight,
                  float maxHeight, int upAxis, int channel, bool flipQuadEdges, bool diamondPattern);
  // Clamped into the local box, then rounded half away from zero, per component.
  void quantizeWithClamp(int out[3], const btVector3& point) const;
  // A point of the scaled local frame in grid units (origin at the first sample).
  btVector3 ToGrid(const btVector3& point) const;
  // The cells of columns [x0, x1) and rows [y0, y1), rows outer.
  void processCells(btTriangleCallback* callback, int x0, int x1, int y0, int y1) const;

  btVector3 m_LocalAabbMin;
  btVector3 m_LocalAabbMax;
  btVector3 m_LocalOrigin;
  int32_t m_HeightStickWidth = 0;
  int32_t m_HeightStickLength = 0;
  float m_MinHeight = 0;
  float m_MaxHeight = 0;
  float m_GridWidth = 0;
  float m_GridLength = 0;
  const float* m_pSamples = nullptr;
  int32_t m_Channel = 0;
  unsigned char m_FlipQuadEdges = 0;
  unsigned char m_DiamondPattern = 0;
  int32_t m_UpAxis = 1;
  btVector3 m_LocalScaling;
};
