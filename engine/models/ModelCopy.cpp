/*
 * Copies one model's content into another by replaying each element through ModelClass's own
 * create and set operations, not by copying its storage. CopyModelContent optionally takes the
 * settings first, then appends parts, bones and shapes with their points. Each part goes through
 * CopyPartContent, which sets the channels and detail levels and then appends every triangle
 * through CopyTriangle. New elements are appended after whatever the destination already holds,
 * and the index each create call returns is the one the following setters use.
 */
#include "engine/models/ModelCopy.h"

#include <algorithm>
#include <iterator>

#include "engine/models/ModelStructs.h"

void CopyModelContent(ModelClass& d, ModelClass& s, bool copySettings) {
  if (copySettings) {
    d.m_FilterType = s.m_FilterType;
    d.m_CullingType = s.m_CullingType;
    d.m_BoundMultiplier = s.m_BoundMultiplier;
    d.m_BoundsChanged = s.m_BoundsChanged;
    d.m_GeometryChanged = s.m_GeometryChanged;
    std::copy(std::begin(s.m_FileName), std::end(s.m_FileName), d.m_FileName);
  }
  // The count is read once, so the loop copies exactly the parts the source had when it started.
  const int parts = s.m_PartCount;
  for (int p = 0; p < parts; ++p) {
    // A negative index means the destination refused the part; its channels and triangles are then
    // skipped.
    int copy = d.CreateNewPart(s.GetPartName(p), s.GetTriangleCountFromPart(p));
    if (copy >= 0) CopyPartContent(p, d, copy, s);
  }
  for (int b = 0; b < s.m_BoneCount; ++b) {
    // A bone refused at the limit leaves -1, and each setter then reports that index.
    int copy = d.CreateNewBone(s.GetBoneName(b));
    const ModelBone& bone = s.m_Bones[b];
    d.Bone_SetLength(copy, bone.Length);
    d.Bone_SetYAxis(copy, bone.YAxis.X, bone.YAxis.Y, bone.YAxis.Z);
    d.Bone_SetZAxis(copy, bone.ZAxis.X, bone.ZAxis.Y, bone.ZAxis.Z);
    d.Bone_SetObjectSpacePos(copy, bone.ObjectSpacePos.X, bone.ObjectSpacePos.Y, bone.ObjectSpacePos.Z);
    d.Bone_SetParentIndex(copy, bone.ParentIndex);
    d.Bone_SetParentSpacePos(copy, bone.ParentSpacePos.X, bone.ParentSpacePos.Y, bone.ParentSpacePos.Z);
    // Whole copies keep the shader data too: the editor's undo restores models from them.
    d.Bone_SetUserData(copy, bone.UserData.X, bone.UserData.Y, bone.UserData.Z);
  }
  for (int i = 0; i < s.m_ShapeCount; ++i) {
    const ModelShape& shape = s.m_Shapes[i];
    int copy = d.CreateNewShape(shape.Name, shape.ShapeType);
    d.Shape_SetCollisionType(copy, shape.CollisionType);
    d.Shape_SetPos(copy, shape.Pos.X, shape.Pos.Y, shape.Pos.Z);
    d.Shape_SetXAxis(copy, shape.XAxis.X, shape.XAxis.Y, shape.XAxis.Z);
    d.Shape_SetYAxis(copy, shape.YAxis.X, shape.YAxis.Y, shape.YAxis.Z);
    d.Shape_SetZAxis(copy, shape.ZAxis.X, shape.ZAxis.Y, shape.ZAxis.Z);
    d.Shape_SetRadius(copy, shape.Radius);
    d.Shape_SetHalfWidth(copy, shape.HalfWidth);
    d.Shape_SetHalfHeight(copy, shape.HalfHeight);
    d.Shape_SetHalfDepth(copy, shape.HalfDepth);
    // Points are inserted one at a time, and an offset is set only on a point whose insert
    // returned an index.
    for (int p = 0; p < shape.PointCount; ++p) {
      const ModelShapePoint& point = shape.Points[p];
      const int k = d.Shape_InsertPointToShape(copy, point.X, point.Y, point.Z);
      if (k >= 0) d.Shape_SetPointOffset(copy, k, point.OX, point.OY, point.OZ);
    }
  }
}

void CopyPartContent(int sp, ModelClass& d, int dp, ModelClass& s) {
  for (int c = 0; c < ModelClass::kChannels; ++c) {
    // The missing texture name is passed along, so a channel whose file was not found keeps that
    // name in the copy and a later save writes it.
    d.SetPartTexture(dp, c, s.GetPartTexture(sp, c), s.GetPartMissingTexture(sp, c));
    d.SetPartTextureOverride(dp, c, s.GetPartTextureOverride(sp, c));
  }
  for (int c = 0; c < ModelClass::kChannels; ++c)
    d.SetPartShader(dp, c, s.GetPartShader(sp, c), s.GetPartMissingShader(sp, c));
  d.SetPartMinDetailLevel(dp, s.GetPartMinDetailLevel(sp));
  d.SetPartMaxDetailLevel(dp, s.GetPartMaxDetailLevel(sp));
  const int triangles = s.GetTriangleCountFromPart(sp);
  // Triangles are appended in source order, so source triangle t becomes the t-th triangle of dp
  // when dp started empty.
  for (int t = 0; t < triangles; ++t) CopyTriangle(d, dp, s, sp, t);
}

int CopyTriangle(ModelClass& d, int dp, ModelClass& s, int sp, int st) {
  const int t = d.InsertTriangleToPart(dp);
  // Each of the three corners is moved whole, in one get and one set.
  for (int v = 0; v < 3; ++v) d.Vertice_SetAll(dp, t, v, s.Vertice_GetAll(sp, st, v));
  return t;
}
