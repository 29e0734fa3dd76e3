/*
 * Writes normals and tangent vectors of the edited model's corners. Faceted normals give corners
 * their triangle's facet normal. Faceted tangent space gives each triangle's selected corners A
 * and B vectors from how its positions vary over its texture coordinates. Smoothing runs in a
 * fixed order: count the selected corners, size the reusable record buffer, and collect one record
 * per selected corner with position, vectors and inner angle. It then groups records at one
 * position under an earlier record through the spatial grid, adds angle-weighted vectors into each
 * root, and writes the results back. Bound corners are turned by their bone's axes on the way in
 * and again on the way out.
 */
#include "SDK_Tools/Vandrel/operations/NormalOperations.h"

#include <algorithm>

#include "SDK_Tools/Vandrel/modules/Math.h"

namespace {

// Records closer than this count as one position when smoothing.
constexpr float kSamePosition = 0.002f;
// Widens the model's bounding box on every side so that corners on its faces fall inside the grid.
constexpr float kBoundsMargin = 0.01f;

Vector3 Xyz(const Vector4& v) { return {v.X, v.Y, v.Z}; }

// The inner angle at the corner between the sides near and far, opposite the side across; false
// where the editor's arc cosine fails (a side of length zero, a cosine outside (-1, 1]).
bool CornerAngle(float near, float far, float across, float& angle) {
  if (near == 0 || far == 0) return false;
  // The law of cosines, computed in double so the squared sides keep more precision before the
  // division; for sides 1, 1 and across 1.41421 the cosine is about 0, and for three sides of 1 it
  // is 0.5.
  const double cosine = (static_cast<double>(near) * near + static_cast<double>(far) * far -
                         static_cast<double>(across) * across) /
                        (2.0 * near * far);
  const float c = static_cast<float>(cosine);
  // The negated test also rejects a NaN; a cosine of exactly 1 (across of zero) passes, and -1
  // fails.
  if (!(c > -1.0f && c <= 1.0f)) return false;
  angle = ArcCos(c);
  return true;
}

}  // namespace

// Faceted normals ---------------------------------------------------------------------------------

Vector3 NormalOperations::GetTriangleFacetNormal(int part, int triangle) {
  const Vector3 p0 = m_Model.Position(part, triangle, 0);
  const Vector3 p1 = m_Model.Position(part, triangle, 1);
  const Vector3 p2 = m_Model.Position(part, triangle, 2);
  return TriangleNormal(p2, p1, p0);
}

void NormalOperations::WriteFacetNormal(int part, int triangle, const Vector3& normal, bool selectedOnly) {
  for (int v = 0; v < 3; ++v) {
    if (selectedOnly && !m_Model.IsVertexSelected(part, triangle, v)) continue;
    // The bone index is read before the normal is written; a bound corner's new normal is then
    // passed to TransformVertexToBoneSpace with its bone's axes.
    const int bone = m_Model.BoneIndex(part, triangle, v);
    m_Model.SetNormal(part, triangle, v, normal);
    if (bone > -1) m_Bones.TransformVertexToBoneSpace(part, triangle, v, m_Bones.GetBoneAxes(bone), true, false, false);
  }
}

void NormalOperations::SetFacetNormalAtSelectedCorners(int part, int triangle) {
  WriteFacetNormal(part, triangle, GetTriangleFacetNormal(part, triangle), true);
}

void NormalOperations::SetFacetNormalOfTriangle(int part, int triangle) {
  WriteFacetNormal(part, triangle, GetTriangleFacetNormal(part, triangle), false);
}

void NormalOperations::GenerateFacetedNormalsAtSelection(bool pushUndo) {
  EditorServices& s = m_Model.Services();
  if (pushUndo) s.AddToHistory(u"generating faceted normals");
  // Every triangle is visited, and only its selected corners take the facet normal.
  m_Model.ForEachTriangle([&](int p, int t) { SetFacetNormalAtSelectedCorners(p, t); });
  // The model is marked modified even when no corner was selected.
  s.SetModified();
  s.DrawVertexTable();
}

void NormalOperations::GenerateFacetedNormals(bool pushUndo) {
  EditorServices& s = m_Model.Services();
  if (pushUndo) s.AddToHistory(u"generating faceted normals");
  m_Model.ForEachTriangle([&](int p, int t) {
    // A triangle with any selected corner gets the facet normal at all three of its corners.
    if (m_Model.IsTrianglePartlySelected(p, t)) SetFacetNormalOfTriangle(p, t);
  });
  s.SetModified();
  s.DrawVertexTable();
}

// Faceted tangent space -----------------------------------------------------------------------------

void NormalOperations::GenerateFacetedTangentSpace(bool useUV2) {
  EditorServices& s = m_Model.Services();
  s.AddToHistory(u"generating faceted tangent space");
  m_Model.ForEachTriangle([&](int p, int t) {
    Vector3 position[3];
    float u[3], v[3];
    for (int k = 0; k < 3; ++k) {
      position[k] = m_Model.Position(p, t, k);
      const Vector4 uv = m_Model.TexCoord(p, t, k);
      // useUV2 takes the second UV pair, from Z and W of the texture coordinate.
      u[k] = useUV2 ? uv.Z : uv.X;
      v[k] = useUV2 ? uv.W : uv.Y;
    }
    // Per position component, the plane through (U, V, component) of the three corners.
    const auto gradient = [&](float Vector3::*c) {
      return TriangleGradient({u[0], v[0], position[0].*c}, {u[1], v[1], position[1].*c}, {u[2], v[2], position[2].*c});
    };
    const Vector2 gx = gradient(&Vector3::X), gy = gradient(&Vector3::Y), gz = gradient(&Vector3::Z);
    // A collects the X of the three components' gradients and B their Y; both are the same for all
    // three corners of the triangle.
    const Vector4 a{gx.X, gy.X, gz.X, 0.1f};
    const Vector4 b{gx.Y, gy.Y, gz.Y, 1.0f};
    for (int k = 0; k < 3; ++k) {
      // The gradients are computed for every triangle but written only at selected corners.
      if (!m_Model.IsVertexSelected(p, t, k)) continue;
      m_Model.SetA(p, t, k, a);
      m_Model.SetB(p, t, k, b);
      const int bone = m_Model.BoneIndex(p, t, k);
      if (bone > -1) m_Bones.TransformVertexToBoneSpace(p, t, k, m_Bones.GetBoneAxes(bone), false, true, true);
    }
  });
  s.SetModified();
  s.DrawVertexTable();
}

// Smoothing ---------------------------------------------------------------------------------------

int NormalOperations::CountSelectedCorners() {
  int count = 0;
  m_Model.ForEachCorner([&](int p, int t, int v) {
    if (m_Model.IsVertexSelected(p, t, v)) ++count;
  });
  return count;
}

void NormalOperations::EnsureSmoothingRecords(int count) {
  // Reallocates only to grow, discarding the earlier records; a smaller count reuses the buffer as
  // it is.
  if (count > static_cast<int>(m_SmoothingRecords.size()))
    m_SmoothingRecords = std::vector<SmoothingRecord>(static_cast<size_t>(count));
}

void NormalOperations::TurnByBone(SmoothingRecord& r, bool normal, bool tangentSpace,
                                  Vector3 (*transform)(const Vector3&, const Matrix3&)) {
  const int bone = m_Model.BoneIndex(r.Part, r.Triangle, r.Vertex);
  if (bone < 0) return;
  const Matrix3 axes = m_Bones.GetBoneAxes(bone);
  if (normal) r.Normal = transform(r.Normal, axes);
  if (tangentSpace) {
    r.A = transform(r.A, axes);
    r.B = transform(r.B, axes);
  }
}

void NormalOperations::CollectSmoothingRecords(bool smoothNormals, bool smoothTangentSpace) {
  QUELMFacade& engine = m_Model.Engine();
  EngineShell& shell = m_Model.Services().Shell();
  const int model = m_Model.Model();
  size_t c = 0;
  m_Model.ForEachTriangle([&](int p, int t) {
    Vector3 position[3];
    for (int k = 0; k < 3; ++k) {
      engine.Model_Part_Vertice_GetPos_OutV3(model, p, t, k);
      position[k] = shell.ReadVector3();
    }
    const float e01 = DistanceVector3(position[0], position[1]);
    const float e12 = DistanceVector3(position[1], position[2]);
    const float e20 = DistanceVector3(position[2], position[0]);
    for (int k = 0; k < 3; ++k) {
      // The selection can only have grown by the engine's own doing; corners beyond the count
      // have no record and stay as they are.
      if (!m_Model.IsVertexSelected(p, t, k) || c >= m_SmoothingRecords.size()) continue;
      SmoothingRecord& r = m_SmoothingRecords[c];
      r.Part = p;
      r.Triangle = t;
      r.Vertex = k;
      r.Owner = -1;
      r.NormalSum = r.ASum = r.BSum = {};
      r.Weight = 1;
      r.Position = position[k];
      if (smoothNormals) r.Normal = m_Model.Normal(p, t, k);
      if (smoothTangentSpace) {
        r.A = Xyz(m_Model.A(p, t, k));
        r.B = Xyz(m_Model.B(p, t, k));
      }
      // Bound corners are turned here by ToObjectSpace and turned back by ToBoneSpace when
      // WriteSmoothedRecord writes them.
      TurnByBone(r, smoothNormals, smoothTangentSpace, BoneOperations::ToObjectSpace);
      // An angle that cannot be computed keeps the record's earlier one.
      if (k == 0) CornerAngle(e20, e01, e12, r.Angle);
      if (k == 1) CornerAngle(e12, e01, e20, r.Angle);
      if (k == 2) CornerAngle(e12, e20, e01, r.Angle);
      ++c;
    }
  });
  // Can be lower than the buffer's size, which may still hold records from an earlier, larger
  // smoothing.
  m_CollectedCount = static_cast<int>(c);
}

void NormalOperations::GroupSmoothingRecords(int count) {
  EditorServices& s = m_Model.Services();
  Grid& grid = s.SpatialGrid();
  QUELMFacade& engine = m_Model.Engine();
  EngineShell& shell = s.Shell();
  engine.Model_GetBoundingBoxMinimum_OutV3(m_Model.Model());
  const Vector3 lo = shell.ReadVector3();
  m_Model.Check();
  engine.Model_GetBoundingBoxMaximum_OutV3(m_Model.Model());
  const Vector3 hi = shell.ReadVector3();
  m_Model.Check();
  grid.ClearGrid(lo.X - kBoundsMargin, lo.Y - kBoundsMargin, lo.Z - kBoundsMargin, hi.X + kBoundsMargin,
              hi.Y + kBoundsMargin, hi.Z + kBoundsMargin);
  for (int i = 0; i < count; ++i) {
    const Vector3& at = m_SmoothingRecords[static_cast<size_t>(i)].Position;
    grid.InsertIntoGrid(i, at.X, at.Y, at.Z);
  }
  for (int i = 0; i < count; ++i) {
    SmoothingRecord& r = m_SmoothingRecords[static_cast<size_t>(i)];
    // The grid returns candidates near the position, and each one is checked again against the
    // exact distance.
    grid.FindInGrid(r.Position.X, r.Position.Y, r.Position.Z, kSamePosition);
    for (int k = 0, found = grid.GridResultCount(); k < found; ++k) {
      const int j = grid.GetGridResult(k);
      // Only an earlier record can be an owner, so record 0 never has one; the first match in the
      // grid's result order wins.
      if (j >= 0 && j < i && DistanceVector3(r.Position, m_SmoothingRecords[static_cast<size_t>(j)].Position) < kSamePosition) {
        r.Owner = j;
        break;
      }
    }
  }
}

void NormalOperations::WriteSmoothedRecord(SmoothingRecord& r, const SmoothingRecord& sums, bool smoothNormals,
                                           bool smoothTangentSpace) {
  const int p = r.Part, t = r.Triangle, v = r.Vertex;
  if (smoothNormals) r.Normal = NormalizeVector3(sums.NormalSum);
  // A zero weight leaves the corner's own vectors.
  if (smoothTangentSpace && sums.Weight != 0) {
    // Example: a root with angle 0.5 and vector A0 plus one later record with angle 1.5 and A1
    // give (0.5·A0 + 1.5·A1) / 2.
    r.A = ScaleVector3(sums.ASum, 1 / sums.Weight);
    r.B = ScaleVector3(sums.BSum, 1 / sums.Weight);
  }
  TurnByBone(r, smoothNormals, smoothTangentSpace, BoneOperations::ToBoneSpace);
  if (smoothNormals) m_Model.SetNormal(p, t, v, r.Normal);
  if (smoothTangentSpace) {
    // The W components of A and B are read back and kept; only X, Y and Z are smoothed.
    const float aw = m_Model.A(p, t, v).W;
    m_Model.SetA(p, t, v, {r.A.X, r.A.Y, r.A.Z, aw});
    const float bw = m_Model.B(p, t, v).W;
    m_Model.SetB(p, t, v, {r.B.X, r.B.Y, r.B.Z, bw});
  }
}

void NormalOperations::SmoothNormalsAndTangentSpace(bool smoothNormals, bool smoothTangentSpace) {
  EditorServices& s = m_Model.Services();
  // Counting first sizes the buffer so that every selected corner can get a record.
  EnsureSmoothingRecords(CountSelectedCorners());
  CollectSmoothingRecords(smoothNormals, smoothTangentSpace);
  const int n = m_CollectedCount;
  GroupSmoothingRecords(n);

  for (int i = 0; i < n; ++i) {
    SmoothingRecord& r = m_SmoothingRecords[static_cast<size_t>(i)];
    // Owners have lower indices, so a root's sums are seeded from its own values before any later
    // record at its position adds to them.
    if (r.Owner == -1) {
      if (smoothNormals) r.NormalSum = r.Normal;
      if (smoothTangentSpace) {
        r.ASum = ScaleVector3(r.A, r.Angle);
        r.BSum = ScaleVector3(r.B, r.Angle);
        r.Weight = r.Angle;
      }
      continue;
    }
    SmoothingRecord& o = m_SmoothingRecords[static_cast<size_t>(r.Owner)];
    if (smoothNormals) o.NormalSum = AddVector3(o.NormalSum, ScaleVector3(r.Normal, r.Angle));
    if (smoothTangentSpace) {
      o.ASum = AddVector3(o.ASum, ScaleVector3(r.A, r.Angle));
      o.BSum = AddVector3(o.BSum, ScaleVector3(r.B, r.Angle));
      o.Weight += r.Angle;
    }
  }
  for (int i = 0; i < n; ++i) {
    SmoothingRecord& r = m_SmoothingRecords[static_cast<size_t>(i)];
    // A root reads its own sums, and any other record reads its owner's.
    const SmoothingRecord sums = m_SmoothingRecords[static_cast<size_t>(r.Owner == -1 ? i : r.Owner)];
    WriteSmoothedRecord(r, sums, smoothNormals, smoothTangentSpace);
  }
  // Modified is set even when no corner was selected.
  s.SetModified();
  s.DrawVertexTable();
}
