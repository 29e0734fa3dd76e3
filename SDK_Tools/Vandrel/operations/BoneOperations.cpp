/*
 * Keeps a model's bones and the corners bound to them consistent through the engine facade. It
 * reads bone poses, binds and unbinds corners, and converts their normal, A and B between object
 * space and a bone's space, exactly in double when the axes are not orthonormal. A bone edit is
 * bracketed: BeforeBoneChange takes the bone's corners out into object space, the bone changes,
 * and AfterBoneChange converts them back and recomputes their offsets from the new pose.
 * BoneEditState records bone poses and corner values before an edit, so that an edit that turns
 * finite values into infinite or NaN ones can be written back. Validation repairs axes, length,
 * parent index and position one bone at a time, and sorting swaps bones until no parent index lies
 * above its child's.
 */
#include "SDK_Tools/Vandrel/operations/BoneOperations.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>

#include "SDK_Tools/Vandrel/modules/EditorBoxes.h"
#include "SDK_Tools/Vandrel/modules/Math.h"

namespace {

// Unit length is accepted within plus or minus 0.001, so 1.0005 passes and 1.002 fails.
constexpr float kUnitMin = 0.999f, kUnitMax = 1.001f;
constexpr float kOrthogonal = 0.001f;
constexpr float kPositionAgreement = 0.001f;
// ValidateBone treats any stored parent index above this one as out of bound.
constexpr int kHighestBoneIndex = 63;
constexpr const char16_t* kRepairLeavesTheRange =
    u"Validation: A bone could not be repaired without taking a value of the bone or of its vertices outside the "
    u"range of numbers. It has been left as it is.";
constexpr const char16_t* kPositionOutsideTheRange =
    u"Validation: A bone's relative and absolute positions does not match, but the relative position lies outside "
    u"the range of numbers. The bone's absolute position has been left as it is.";

bool IsUnitLength(const Vector3& v) {
  const float length = LengthVector3(v);
  return length >= kUnitMin && length <= kUnitMax;
}

}  // namespace

// Queries -----------------------------------------------------------------------------------

Vector3 BoneOperations::ReadBoneVector(void (QUELMFacade::*method)(int, int), int bone) {
  (m_Model.Engine().*method)(m_Model.Model(), bone);
  // This reads the vector that the Out call above has just produced, so nothing may come between
  // the call and the read.
  const Vector3 value = m_Model.Services().Shell().ReadVector3();
  m_Model.Check();
  return value;
}

void BoneOperations::SetBoneVector(void (QUELMFacade::*method)(int, int, float, float, float), int bone,
                                   const Vector3& value) {
  (m_Model.Engine().*method)(m_Model.Model(), bone, value.X, value.Y, value.Z);
  m_Model.Check();
}

float BoneOperations::BoneLength(int bone) {
  const float length = m_Model.Engine().Model_Bone_GetLength(m_Model.Model(), bone);
  m_Model.Check();
  return length;
}

// This is the raw index the engine stores. ParentOf instead asks the shell, and ValidateBone
// treats any difference between the two as an index that names no bone.
int BoneOperations::StoredParent(int bone) {
  const int parent = m_Model.Engine().Model_Bone_GetParentIndex(m_Model.Model(), bone);
  m_Model.Check();
  return parent;
}

int BoneOperations::ParentOf(int bone) { return m_Model.Services().Shell().GetBoneParent(m_Model.Model(), bone); }

// Offsets bone indices by firstBone: parents of bones from firstBone on, and the bone index in W
// of corners from firstPart on. An index that names no bone after the shift is removed. Example:
// firstBone 3 and 5 bones turn parent 1 into 4 and parent 2 into -1. Returns true only when
// something invalid was removed and the box was shown.
bool BoneOperations::FitBoneIndices(int model, int firstBone, int firstPart) {
  QUELMFacade& engine = m_Model.Engine();
  EngineShell& shell = m_Model.Services().Shell();
  const int bones = shell.GetBoneCount(model);
  bool parents = false, corners = false;
  for (int b = firstBone; b < bones; ++b) {
    const int parent = engine.Model_Bone_GetParentIndex(model, b);
    m_Model.Check();
    if (parent == -1) continue;
    // The sum is taken in double so that a huge stored index plus firstBone cannot overflow int.
    const double moved = static_cast<double>(parent) + firstBone;
    const bool named = EngineShell::NamedBone(moved, bones) >= 0;
    // With firstBone 0 a valid index needs no shift, so nothing is written.
    if (named && firstBone == 0) continue;
    engine.Model_Bone_SetParentIndex(model, b, named ? static_cast<int>(moved) : -1);
    m_Model.Check();
    // Only removed indices count toward the message; shifted valid ones stay silent.
    parents = parents || !named;
  }
  m_Model.ForEachCornerOf(
      model,
      [&](int p, int t, int v) {
        engine.Model_Part_Vertice_GetBoneData_OutV4(model, p, t, v);
        const Vector4 data = shell.ReadVector4();
        m_Model.Check();
        // W == -1 marks a corner bound to no bone.
        if (data.W == -1) return;
        // The offset stays: it is in the space of the bone, whichever index that bone has now.
        const float moved = data.W + static_cast<float>(firstBone);
        const bool named = EngineShell::NamedBone(moved, bones) >= 0;
        if (named && firstBone == 0) return;
        if (named) engine.Model_Part_Vertice_SetBoneData(model, p, t, v, data.X, data.Y, data.Z, moved);
        else engine.Model_Part_Vertice_SetBoneData(model, p, t, v, 0, 0, 0, -1);
        m_Model.Check();
        corners = corners || !named;
      },
      firstPart);
  WString text;
  if (parents) text = u"At least one bone had a parent index that names no bone of its model. The invalid indices "
                      u"have been removed: such bones have no parent now.";
  if (corners)
    text += WString(parents ? u"\n\n" : u"") +
            u"At least one vertex had a bone index that names no bone of its model. The invalid indices have been "
            u"removed: such vertices are bound to no bone now.";
  if (!text.empty()) MsgBox(text, MB_OK | MB_ICONEXCLAMATION, WString());
  return !text.empty();
}

Vector3 BoneOperations::GetBoneObjectSpacePos(int bone) {
  return ReadBoneVector(&QUELMFacade::Model_Bone_GetObjectSpacePos_OutV3, bone);
}

Vector3 BoneOperations::GetBoneParentSpacePos(int bone) {
  return ReadBoneVector(&QUELMFacade::Model_Bone_GetParentSpacePos_OutV3, bone);
}

// fraction 0 gives the bone's start and 1 its end. Example: start (1, 0, 0), Z (0, 0, 1), length 2
// and fraction 0.5 give (1, 0, 1).
Vector3 BoneOperations::GetBonePoint(int bone, float fraction) {
  const Vector3 start = GetBoneObjectSpacePos(bone);
  const Vector3 z = ReadBoneVector(&QUELMFacade::Model_Bone_GetZAxis_OutV3, bone);
  return AddVector3(start, ScaleVector3(z, BoneLength(bone) * fraction));
}

// This takes the bone frame's position and Z axis but the model bone's length.
Vector3 BoneOperations::GetBoneFramePoint(int boneFrame, int bone, float fraction) {
  EngineShell& shell = m_Model.Services().Shell();
  m_Model.Engine().BoneFrame_GetPosition_OutV3(boneFrame, bone);
  const Vector3 start = shell.ReadVector3();
  m_Model.Check();
  m_Model.Engine().BoneFrame_GetZAxis_OutV3(boneFrame, bone);
  const Vector3 z = shell.ReadVector3();
  m_Model.Check();
  return AddVector3(start, ScaleVector3(z, BoneLength(bone) * fraction));
}

// Only X is normalised; Y and Z are returned as stored, which IsOrthonormal and Turn rely on.
Matrix3 BoneOperations::GetBoneAxes(int bone) {
  const Vector3 y = ReadBoneVector(&QUELMFacade::Model_Bone_GetYAxis_OutV3, bone);
  const Vector3 z = ReadBoneVector(&QUELMFacade::Model_Bone_GetZAxis_OutV3, bone);
  return {NormalizeVector3(CrossProduct(y, z)), y, z};
}

int BoneOperations::GetBoneCount() { return m_Model.Services().Shell().GetBoneCount(m_Model.Model()); }

// Returns the world axis on which z has the smaller component. For z = (0, 1, 0) it gives (0, 0,
// 1), so the cross product in ValidateBone does not vanish there.
Vector3 BoneOperations::GetDefaultYAxis(const Vector3& z) {
  if (std::fabs(z.Z) < std::fabs(z.Y)) return {0, 0, 1};
  return {0, 1, 0};
}

bool BoneOperations::IsOrthonormal(const Matrix3& axes) {
  const float d = DotProduct(axes.YAxis, axes.ZAxis);
  // X is built as the unit vector across Y and Z.
  return IsUnitLength(axes.YAxis) && IsUnitLength(axes.ZAxis) && d >= -kOrthogonal && d <= kOrthogonal;
}

namespace {

struct Vector3D {
  double X, Y, Z;
};
Vector3D D3(const Vector3& v) { return {v.X, v.Y, v.Z}; }
double Dot(const Vector3D& a, const Vector3D& b) { return a.X * b.X + a.Y * b.Y + a.Z * b.Z; }
Vector3D Cross(const Vector3D& a, const Vector3D& b) {
  return {a.Y * b.Z - a.Z * b.Y, a.Z * b.X - a.X * b.Z, a.X * b.Y - a.Y * b.X};
}

// The frame the engine skins a bound corner with, in double: the rows X = Y x Z (not
// normalised), Y and Z as stored. Its determinant is |Y x Z|^2, which double holds for every
// pair of finite float axes: it is zero only for parallel axes, and not finite only for axes that
// are not.
struct SkinningFrame {
  // X is computed from Y and Z, so this relies on the declaration order below.
  explicit SkinningFrame(const Matrix3& axes)
      : Y(D3(axes.YAxis)), Z(D3(axes.ZAxis)), X(Cross(Y, Z)), Determinant(Dot(X, X)) {}
  // The determinant is |Y x Z|^2, zero for parallel axes, so this refuses those as well as
  // overflowed ones.
  bool Invertible() const { return Determinant > 0 && std::isfinite(Determinant); }
  // The bone coordinates weight the rows X, Y and Z.
  Vector3D ToObject(const Vector3D& v) const {
    return {v.X * X.X + v.Y * Y.X + v.Z * Z.X, v.X * X.Y + v.Y * Y.Y + v.Z * Z.Y, v.X * X.Z + v.Y * Y.Z + v.Z * Z.Z};
  }
  // The exact inverse of ToObject (Cramer's rule on the columns X, Y, Z).
  Vector3D ToBone(const Vector3D& v) const {
    // For an orthonormal frame the determinant is 1 and each component is just the dot product
    // with X, Y or Z.
    return {Dot(v, Cross(Y, Z)) / Determinant, Dot(v, Cross(Z, X)) / Determinant, Dot(v, Cross(X, Y)) / Determinant};
  }
  // The declaration order Y, Z, X, Determinant is the initialisation order. Moving X before Y or Z
  // would make the constructor read them uninitialised.
  Vector3D Y, Z, X;
  double Determinant;
};

// w scaled to the length of v, both in double (no float of the axes' range overflows there).
Vector3 WithLengthOf(const Vector3D& w, const Vector3& v) {
  const double want = std::sqrt(Dot(D3(v), D3(v))), have = std::sqrt(Dot(w, w));
  // A zero or overflowed length, or a target length that is not finite, leaves w unscaled.
  const double s = (have > 0 && std::isfinite(have) && std::isfinite(want)) ? want / have : 1.0;
  return {float(w.X * s), float(w.Y * s), float(w.Z * s)};
}

// v through the skinning frame of the axes, into object space or back; with keepLength scaled to
// its own length. A vector that is not finite, a frame that cannot be inverted and a result that
// a float cannot hold keep v as it is.
Vector3 Turn(const Vector3& v, const Matrix3& axes, bool toObject, bool keepLength) {
  const SkinningFrame frame(axes);
  if (!IsFinite(v) || !frame.Invertible()) return v;
  const Vector3D w = toObject ? frame.ToObject(D3(v)) : frame.ToBone(D3(v));
  const Vector3 result = keepLength ? WithLengthOf(w, v) : Vector3{float(w.X), float(w.Y), float(w.Z)};
  return IsFinite(result) ? result : v;
}

}  // namespace

Vector3 BoneOperations::ToBoneSpace(const Vector3& v, const Matrix3& axes) {
  // Orthonormal axes use the library transform. Other axes use the exact double inverse, which
  // keeps the length distortion that positions need.
  return IsOrthonormal(axes) ? TransformToLocal(v, axes) : Turn(v, axes, false, false);
}

Vector3 BoneOperations::ToObjectSpace(const Vector3& v, const Matrix3& axes) {
  return IsOrthonormal(axes) ? TransformToGlobal(v, axes) : Turn(v, axes, true, false);
}

Vector3 BoneOperations::DirectionToObjectSpace(const Vector3& v, const Matrix3& axes) {
  // Directions, unlike positions, are scaled back to their own length after a non-orthonormal
  // frame.
  return IsOrthonormal(axes) ? TransformToGlobal(v, axes) : Turn(v, axes, true, true);
}

Vector3 BoneOperations::DirectionToBoneSpace(const Vector3& v, const Matrix3& axes) {
  return IsOrthonormal(axes) ? TransformToLocal(v, axes) : Turn(v, axes, false, true);
}

// Vertices bound to bones ---------------------------------------------------------------------

void BoneOperations::ConvertVertex(int p, int t, int v, const Matrix3& axes, bool doNormal, bool doA, bool doB,
                                   bool toObject) {
  // Attributes that are not requested get zero placeholders; WriteConverted skips them because it
  // gets the same flags.
  const CornerPose read{p, t, v, doNormal ? m_Model.Normal(p, t, v) : Vector3{}, doA ? m_Model.A(p, t, v) : Vector4{},
                        doB ? m_Model.B(p, t, v) : Vector4{}, {}};
  WriteConverted(read, axes, doNormal, doA, doB, toObject);
}

void BoneOperations::WriteConverted(const CornerPose& read, const Matrix3& axes, bool doNormal, bool doA, bool doB,
                                    bool toObject) {
  const auto convert = [&](const Vector3& value) {
    return toObject ? DirectionToObjectSpace(value, axes) : DirectionToBoneSpace(value, axes);
  };
  // Only XYZ is turned; W passes through unchanged.
  const auto convert4 = [&](const Vector4& value) {
    const Vector3 xyz = convert({value.X, value.Y, value.Z});
    return Vector4{xyz.X, xyz.Y, xyz.Z, value.W};
  };
  const int p = read.Part, t = read.Triangle, v = read.Vertex;
  if (doNormal) m_Model.SetNormal(p, t, v, convert(read.Normal));
  if (doA) m_Model.SetA(p, t, v, convert4(read.A));
  if (doB) m_Model.SetB(p, t, v, convert4(read.B));
}

void BoneOperations::TransformVertexToObjectSpace(int p, int t, int v, const Matrix3& axes, bool doNormal, bool doA,
                                                  bool doB) {
  ConvertVertex(p, t, v, axes, doNormal, doA, doB, true);
}

void BoneOperations::TransformVertexToBoneSpace(int p, int t, int v, const Matrix3& axes, bool doNormal, bool doA,
                                                bool doB) {
  ConvertVertex(p, t, v, axes, doNormal, doA, doB, false);
}

void BoneOperations::BindVertexToBone(int p, int t, int v, const Matrix3& axes, const Vector3& bonePos, int bone) {
  // The bone data is the corner's offset from the bone's start, in bone space, with the bone index
  // in W. Example: a bone at (1, 0, 0) with identity axes and a corner at (1, 2, 0) give (0, 2, 0,
  // bone). The corner's position itself is not changed.
  const Vector3 q = ToBoneSpace(SubtractVector3(m_Model.Position(p, t, v), bonePos), axes);
  m_Model.SetBoneData(p, t, v, {q.X, q.Y, q.Z, static_cast<float>(bone)});
}

void BoneOperations::BindVertexToBoneIndex(int p, int t, int v, int bone) {
  BindVertexToBone(p, t, v, GetBoneAxes(bone), GetBoneObjectSpacePos(bone), bone);
}

void BoneOperations::UnbindVertex(int p, int t, int v, int bone) {
  // A negative index means the corner is unbound, so there is nothing to take back.
  if (bone < 0) return;
  m_Model.SetBoneData(p, t, v, {0, 0, 0, -1});
  EditorServices& s = m_Model.Services();
  // The corner's vectors return to object space with the axes of the bone it just left; A and B
  // are converted only when the services' flags ask for it.
  TransformVertexToObjectSpace(p, t, v, GetBoneAxes(bone), true, s.TransformA(), s.TransformB());
}

void BoneOperations::BeforeBoneChange(int bone) {
  const Matrix3 axes = GetBoneAxes(bone);
  EditorServices& s = m_Model.Services();
  m_Model.ForEachBoundCorner([&](int p, int t, int v, int of) {
    // This must run before the bone changes, while its old axes still describe the stored vectors;
    // AfterBoneChange undoes it with the new pose.
    if (of == bone) TransformVertexToObjectSpace(p, t, v, axes, true, s.TransformA(), s.TransformB());
  });
}

void BoneOperations::AfterBoneChange(int bone) {
  // The bone's new pose, read once for all its corners.
  const Matrix3 axes = GetBoneAxes(bone);
  const Vector3 at = GetBoneObjectSpacePos(bone);
  EditorServices& s = m_Model.Services();
  m_Model.ForEachBoundCorner([&](int p, int t, int v, int of) {
    if (of != bone) return;
    // The vectors are converted into the new space first, and only then is the offset recomputed
    // from the unchanged object-space position.
    TransformVertexToBoneSpace(p, t, v, axes, true, s.TransformA(), s.TransformB());
    BindVertexToBone(p, t, v, axes, at, bone);
  });
}

int BoneOperations::FindClosestBone(const Vector3& point) {
  float best = -1;
  int result = -1;
  for (int i = 0, count = GetBoneCount(); i < count; ++i) {
    // A bone of length zero is measured from its start point.
    const Vector3 q = ClosestPointOnSegment(point, GetBoneObjectSpacePos(i), GetBoneEndPos(i));
    const float d = DistanceVector3(point, q);
    // -1 marks that no distance has been found yet. Strict < keeps the lowest index on ties, and a
    // model without bones returns -1.
    if (best == -1 || d < best) {
      best = d;
      result = i;
    }
  }
  return result;
}

void BoneOperations::SelectBoneVertices(int bone, float value) {
  m_Model.ForEachBoundCorner([&](int p, int t, int v, int of) {
    if (of == bone) m_Model.SetSelected(p, t, v, value);
  });
  m_Model.Services().SelectionChanged();
}

void BoneOperations::cmdAssignVerticesToBone_Click() {
  EditorServices& s = m_Model.Services();
  const int bone = s.ActiveBone();
  if (bone == -1) return;
  // The step is recorded before the loop, even when no selected corner changes its bone.
  s.AddToHistory(u"adopting vertices to bone");
  const Vector3 bonePos = GetBoneObjectSpacePos(bone);
  const Matrix3 axes = GetBoneAxes(bone);
  m_Model.ForEachCorner([&](int p, int t, int v) {
    if (!m_Model.IsVertexSelected(p, t, v)) return;
    const int current = m_Model.BoneIndex(p, t, v);
    if (current == bone) return;
    // Unbinding first returns the corner's vectors from the old bone's space; only then are they
    // converted into the new one.
    UnbindVertex(p, t, v, current);
    BindVertexToBone(p, t, v, axes, bonePos, bone);
    TransformVertexToBoneSpace(p, t, v, axes, true, s.TransformA(), s.TransformB());
  });
  s.SetModified();
  s.DrawVertexTable();
}

void BoneOperations::cmdAssignVerticesToClosestBone_Click() {
  EditorServices& s = m_Model.Services();
  // The selected corners that go to another bone.
  struct Move {
    int From, To;
  };
  m_Model.EditSelectedCorners<Move>(
      u"adopting vertices to closest bones",
      [&](int p, int t, int v) -> std::optional<Move> {
        const int current = m_Model.BoneIndex(p, t, v);
        const int closest = FindClosestBone(m_Model.Position(p, t, v));
        // closest is negative only when the model has no bones; such corners, and those already at
        // the closest bone, are no change.
        if (closest == current || closest < 0) return std::nullopt;
        return Move{current, closest};
      },
      [&](const ModelAccess::CornerChange<Move>& c) {
        UnbindVertex(c.Part, c.Triangle, c.Vertex, c.Value.From);
        BindVertexToBoneIndex(c.Part, c.Triangle, c.Vertex, c.Value.To);
        TransformVertexToBoneSpace(c.Part, c.Triangle, c.Vertex, GetBoneAxes(c.Value.To), true, s.TransformA(),
                                   s.TransformB());
      });
}

void BoneOperations::cmdUnassignVerticesFromBone_Click() {
  m_Model.EditSelectedCorners<int>(
      u"unadopting vertices from bone",
      [&](int p, int t, int v) -> std::optional<int> {
        const int bone = m_Model.BoneIndex(p, t, v);
        if (bone < 0) return std::nullopt;
        return bone;
      },
      [&](const ModelAccess::CornerChange<int>& c) { UnbindVertex(c.Part, c.Triangle, c.Vertex, c.Value); });
}

void BoneOperations::cmdSelectVerticesInBone_Click() {
  EditorServices& s = m_Model.Services();
  const int bone = s.ActiveBone();
  if (bone == -1) return;
  // The history step comes first, so it is recorded before any selection value moves.
  s.AddToHistory(u"selecting bone's vertices");
  SelectBoneVertices(bone, 1.0f);
  s.DrawVertexTable();
}

void BoneOperations::cmdDeselectVerticesInBone_Click() {
  EditorServices& s = m_Model.Services();
  const int bone = s.ActiveBone();
  if (bone == -1) return;
  s.AddToHistory(u"deselecting bone's vertices");
  SelectBoneVertices(bone, 0.0f);
  s.DrawVertexTable();
}

// Taking an edit back ----------------------------------------------------------------------------

namespace {

// Compares bits rather than values, so 0 and -0 differ and a NaN equals a NaN with the same bits.
// RestoreBoneEditState thereby leaves a saved NaN alone instead of rewriting it on every call.
bool Same(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }
bool Same(const Vector3& a, const Vector3& b) { return Same(a.X, b.X) && Same(a.Y, b.Y) && Same(a.Z, b.Z); }
bool Same(const Vector4& a, const Vector4& b) { return Same(a.X, b.X) && Same(a.Y, b.Y) && Same(a.Z, b.Z) && Same(a.W, b.W); }

// True only for a value that was finite before and is infinite or NaN now; values that were
// already not finite never count.
bool Left(float before, float now) { return std::isfinite(before) && !std::isfinite(now); }
bool Left(const Vector3& before, const Vector3& now) {
  return Left(before.X, now.X) || Left(before.Y, now.Y) || Left(before.Z, now.Z);
}
bool Left(const Vector4& before, const Vector4& now) {
  return Left(before.X, now.X) || Left(before.Y, now.Y) || Left(before.Z, now.Z) || Left(before.W, now.W);
}
Vector3 EndOf(const BoneOperations::BonePose& bone) {
  return AddVector3(bone.Position, ScaleVector3(bone.ZAxis, bone.Length));
}

}  // namespace

BoneOperations::BonePose BoneOperations::PoseOf(int bone) {
  return {BoneLength(bone), GetBoneObjectSpacePos(bone), GetBoneParentSpacePos(bone),
          ReadBoneVector(&QUELMFacade::Model_Bone_GetYAxis_OutV3, bone),
          ReadBoneVector(&QUELMFacade::Model_Bone_GetZAxis_OutV3, bone)};
}

// Both flag vectors grow to the bone count, so any index below count can be looked up. Holding a
// bone also makes its corners due for saving.
void BoneOperations::Hold(BoneEditState& state, int bone, int count) {
  state.Held.resize(size_t(count), false);
  state.CornersDue.resize(size_t(count), false);
  state.Held[size_t(bone)] = state.CornersDue[size_t(bone)] = true;
  state.Bones.push_back({bone, PoseOf(bone)});
}

// The walk includes the bone itself, since c == bone at step 0. With parents 2 -> 1 -> 0 and bone
// 0, all three bones are held. The limit of count + 1 steps ends a cycle of parents that never
// reaches bone.
void BoneOperations::SaveBoneEditState(BoneEditState& state, int bone) {
  const int count = GetBoneCount();
  if (bone < 0 || bone >= count || state.Holds(bone)) return;
  // The bones under it: those with it among their ancestors, found within as many steps as a
  // model has bones (a cycle of parents ends there). One that the state holds already brings its
  // own bones under it along.
  for (int b = 0; b < count; ++b) {
    int c = b;
    for (int step = 0; step <= count && c >= 0 && c != bone; ++step) c = ParentOf(c);
    if (c == bone && !state.Holds(b)) Hold(state, b, count);
  }
}

void BoneOperations::SaveBoneAloneEditState(BoneEditState& state, int bone) {
  const int count = GetBoneCount();
  if (bone >= 0 && bone < count && !state.Holds(bone)) Hold(state, bone, count);
}

void BoneOperations::BeforeBoneChange(BoneEditState& state, int bone) {
  SaveBoneEditState(state, bone);
  // No corners are due when nothing new was held, for example when the bone was held already or is
  // out of range. Its corners then only need converting, not saving.
  if (std::find(state.CornersDue.begin(), state.CornersDue.end(), true) == state.CornersDue.end()) {
    BeforeBoneChange(bone);
    return;
  }
  const Matrix3 axes = GetBoneAxes(bone);
  EditorServices& s = m_Model.Services();
  m_Model.ForEachBoundCorner([&](int p, int t, int v, int of) {
    // Corners bound to an index beyond the held range are neither saved nor converted.
    if (size_t(of) >= state.CornersDue.size()) return;
    if (!state.CornersDue[size_t(of)]) {
      if (of == bone) TransformVertexToObjectSpace(p, t, v, axes, true, s.TransformA(), s.TransformB());
      return;
    }
    // Every corner of a newly held bone is saved, including the descendants' corners, but only
    // this bone's corners are converted.
    state.Corners.push_back({p, t, v, m_Model.Normal(p, t, v), m_Model.A(p, t, v), m_Model.B(p, t, v),
                             m_Model.BoneData(p, t, v)});
    // The values just saved are the ones to convert.
    if (of == bone) WriteConverted(state.Corners.back(), axes, true, s.TransformA(), s.TransformB(), true);
  });
  // Clearing the flags stops a later call with the same state from saving the same corners twice.
  state.CornersDue.assign(state.CornersDue.size(), false);
}

// Bones are written back first, then corners. Each field is written only when its bits differ from
// the saved one, and the corner values are written as saved, not converted again.
void BoneOperations::RestoreBoneEditState(const BoneEditState& saved) {
  QUELMFacade& engine = m_Model.Engine();
  const int model = m_Model.Model();
  for (const auto& [b, was] : saved.Bones) {
    const BonePose now = PoseOf(b);
    if (!Same(now.Length, was.Length)) {
      engine.Model_Bone_SetLength(model, b, was.Length);
      m_Model.Check();
    }
    if (!Same(now.Position, was.Position)) SetBoneVector(&QUELMFacade::Model_Bone_SetObjectSpacePos, b, was.Position);
    if (!Same(now.ParentSpacePos, was.ParentSpacePos))
      SetBoneVector(&QUELMFacade::Model_Bone_SetParentSpacePos, b, was.ParentSpacePos);
    if (!Same(now.YAxis, was.YAxis)) SetBoneVector(&QUELMFacade::Model_Bone_SetYAxis, b, was.YAxis);
    if (!Same(now.ZAxis, was.ZAxis)) SetBoneVector(&QUELMFacade::Model_Bone_SetZAxis, b, was.ZAxis);
  }
  for (const CornerPose& c : saved.Corners) {
    const int p = c.Part, t = c.Triangle, v = c.Vertex;
    if (!Same(m_Model.Normal(p, t, v), c.Normal)) m_Model.SetNormal(p, t, v, c.Normal);
    if (!Same(m_Model.A(p, t, v), c.A)) m_Model.SetA(p, t, v, c.A);
    if (!Same(m_Model.B(p, t, v), c.B)) m_Model.SetB(p, t, v, c.B);
    if (!Same(m_Model.BoneData(p, t, v), c.BoneData)) m_Model.SetBoneData(p, t, v, c.BoneData);
  }
}

bool BoneOperations::LeftTheFloatRange(const BoneEditState& saved) {
  for (const auto& [b, was] : saved.Bones) {
    const BonePose now = PoseOf(b);
    // The end point is checked too, since a finite start and length can still give an infinite
    // end, as with 3e38 + 3e38.
    if (Left(was.Length, now.Length) || Left(was.Position, now.Position) ||
        Left(was.ParentSpacePos, now.ParentSpacePos) || Left(was.YAxis, now.YAxis) || Left(was.ZAxis, now.ZAxis) ||
        Left(EndOf(was), EndOf(now)))
      return true;
  }
  for (const CornerPose& c : saved.Corners) {
    const int p = c.Part, t = c.Triangle, v = c.Vertex;
    if (Left(c.Normal, m_Model.Normal(p, t, v)) || Left(c.A, m_Model.A(p, t, v)) || Left(c.B, m_Model.B(p, t, v)) ||
        Left(c.BoneData, m_Model.BoneData(p, t, v)))
      return true;
  }
  return false;
}

// Validation and order --------------------------------------------------------------------------

bool BoneOperations::ValidateBone(int b, bool showMessages, std::set<std::u16string_view>* told) {
  bool valid = true;
  // Each report follows the repair it names.
  const auto report = [&](const char16_t* text) {
    valid = false;
    m_Model.Services().SetModified();
    if (showMessages && (!told || told->insert(text).second)) ShowPlainBox(text);
  };
  // A repair that cannot be made is told like a repair, whatever showMessages is, and changes
  // nothing.
  const auto refuse = [&](const char16_t* text) {
    valid = false;
    if (!told || told->insert(text).second) ShowPlainBox(text);
  };
  // A change of the bone that would turn a finite value of a bone or of a corner (its vectors,
  // its bone data) into one that is not is taken back and told; true when it was kept.
  // A repair moves this bone alone; its corners are saved in the walk that takes their vectors
  // out of its space.
  const auto changed = [&](const auto& change) {
    // Each repair gets its own state, so a refused repair writes back only what that one change
    // touched.
    BoneEditState saved;
    SaveBoneAloneEditState(saved, b);
    BeforeBoneChange(saved, b);
    change();
    AfterBoneChange(b);
    if (!LeftTheFloatRange(saved)) return true;
    RestoreBoneEditState(saved);
    refuse(kRepairLeavesTheRange);
    return false;
  };
  const auto repair = [&](const char16_t* text, const auto& change) {
    if (changed(change)) report(text);
  };
  QUELMFacade& engine = m_Model.Engine();
  const int model = m_Model.Model();

  const Vector3 z = ReadBoneVector(&QUELMFacade::Model_Bone_GetZAxis_OutV3, b);
  // Example: a Z axis of length 2 becomes its unit vector.
  if (!IsUnitLength(z)) {
    repair(u"Validation: A bone's ZAxis was not normalized but have been fixed automatically.",
           [&] { SetBoneVector(&QUELMFacade::Model_Bone_SetZAxis, b, NormalizeVector3(z)); });
  }
  const Vector3 y = ReadBoneVector(&QUELMFacade::Model_Bone_GetYAxis_OutV3, b);
  if (!IsUnitLength(y)) {
    repair(u"Validation: A bone's YAxis was not normalized but have been fixed automatically.",
           [&] { SetBoneVector(&QUELMFacade::Model_Bone_SetYAxis, b, NormalizeVector3(y)); });
  }

  {
    const Vector3 z2 = ReadBoneVector(&QUELMFacade::Model_Bone_GetZAxis_OutV3, b);
    const Vector3 y2 = ReadBoneVector(&QUELMFacade::Model_Bone_GetYAxis_OutV3, b);
    // Both axes are normalised first, so the test measures only the angle; a cosine beyond 0.001
    // counts as not orthogonal.
    const float d = DotProduct(NormalizeVector3(z2), NormalizeVector3(y2));
    if (d < -kOrthogonal || d > kOrthogonal) {
      // The Y axis is rebuilt from Z alone; the former roll is lost.
      const Vector3 x = NormalizeVector3(CrossProduct(GetDefaultYAxis(z2), z2));
      const Vector3 newY = NormalizeVector3(CrossProduct(z2, x));
      repair(u"Validation: A bone's axis system was not orthogonal but have been fixed automatically.",
             [&] { SetBoneVector(&QUELMFacade::Model_Bone_SetYAxis, b, newY); });
    }
  }

  {
    const float length = BoneLength(b);
    const Vector3 z3 = ReadBoneVector(&QUELMFacade::Model_Bone_GetZAxis_OutV3, b);
    // Example: length -2 along (0, 0, 1) becomes length 2 along (0, 0, -1); the end stays at start
    // - (0, 0, 2).
    if (length < 0) {
      // Turned 180 degrees, so the bone keeps its end point.
      repair(u"Validation: A bone's length was negative and have been turned 180 degrees to get a positive length.",
             [&] {
               engine.Model_Bone_SetLength(model, b, -length);
               m_Model.Check();
               SetBoneVector(&QUELMFacade::Model_Bone_SetZAxis, b, ScaleVector3(z3, -1));
             });
    }
  }

  // A parent index that names no bone of the model is as out of bound as one outside -1 to 63.
  int parent = StoredParent(b);
  // Only the index is cleared here, without the corner conversion that the repairs above go
  // through.
  if (parent != ParentOf(b) || parent > kHighestBoneIndex) {
    engine.Model_Bone_SetParentIndex(model, b, -1);
    m_Model.Check();
    report(u"Validation: A bone's parent index was out of bound. The invalid index has been removed.");
    parent = -1;
  } else if (parent == b) {
    engine.Model_Bone_SetParentIndex(model, b, -1);
    m_Model.Check();
    report(u"Validation: A bone had itself as a parent. It has been disconnected from itself.");
    parent = -1;
  }

  if (parent >= 0) {
    // Where the bone should start: the parent's start plus the parent-space position turned into
    // object space by the parent's axes.
    const Vector3 expected = AddVector3(GetBoneObjectSpacePos(parent), ToObjectSpace(GetBoneParentSpacePos(b), GetBoneAxes(parent)));
    const Vector3 position = GetBoneObjectSpacePos(b);
    const bool apart = DistanceVector3(position, expected) > kPositionAgreement;
    // Only an expected position that is not finite while the current one is finite is refused.
    if (apart && Left(position, expected)) {
      // Moving the bone there would take it out of the range of numbers: no question is asked.
      refuse(kPositionOutsideTheRange);
    } else if (apart) {
      // The mismatch makes the bone invalid whatever the answer. The change flag is set only when
      // a move is kept.
      valid = false;
      const int answer = MsgBox(u"Validation: A bone's relative and absolute positions does not match. Do you want to "
                                u"move the bone's absolute position to match the relative position?",
                                MB_YESNO, WString());
      if (answer == IDYES && changed([&] { SetBoneVector(&QUELMFacade::Model_Bone_SetObjectSpacePos, b, expected); }))
        m_Model.Services().SetModified();
    }
  }
  return valid;
}

void BoneOperations::ValidateAllBones() {
  // Each kind of repair is told once, at the first bone that needs it, whichever bones come
  // before: a skeleton of many faulty bones gives at most one box per kind, and no repair goes
  // untold because a sound bone came first.
  std::set<std::u16string_view> told;
  SortBonesByInheritance();
  // Each repair moves one bone alone, so fixing a parent does not carry its children with it.
  for (int i = 0, count = GetBoneCount(); i < count; ++i) ValidateBone(i, true, &told);
  m_Model.Services().UpdateBoneList();
}

bool BoneOperations::AreBonesSorted() {
  // A parent of -1 is always below its child, so root bones never break the order.
  for (int i = 0, count = GetBoneCount(); i < count; ++i)
    if (ParentOf(i) > i) return false;
  return true;
}

// The walk goes downward from the second last bone, swapping any bone whose parent lies above it.
// A skeleton of n bones is allowed n^3 steps, for example 64 for 4 bones; going past that is taken
// as a cycle of parents and stops the sort.
void BoneOperations::SortBonesByInheritance() {
  const int n = GetBoneCount();
  const double limit = static_cast<double>(n) * n * n;
  double steps = 0;
  for (int i = n - 2; i >= 0;) {
    // A parent index that names no bone of the model counts as none: the bone stays where it is,
    // and the validation removes the index.
    const int p = ParentOf(i);
    if (p > i) {
      m_Model.Engine().Model_Bone_SwapHierarchyOrder(m_Model.Model(), i, p);
      m_Model.Check();
      m_Model.Services().SetModified();
      // The walk moves on from index p, the place the swap involved, so the bones from p downward
      // are looked at again.
      i = p;  // the moved child is looked at again in its new place
    } else {
      --i;
    }
    if (++steps > limit) {
      MsgBox(u"The approximated worst case execution complexity for non cyclic skeletons was exceeded. You might "
             u"have a cyclic dependency.",
             MB_OK | MB_ICONERROR, u"Error!");
      return;
    }
  }
}

void BoneOperations::cmdSortBones_Click() {
  SortBonesByInheritance();
  m_Model.Services().UpdateBoneList();
}
