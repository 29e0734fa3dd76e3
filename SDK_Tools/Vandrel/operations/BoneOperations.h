// The editor's bone operations on the edited model: the queries on one bone, the binding of
// vertices to bones with the conversions of their normals and vectors between object and bone
// space, and the validation and inheritance order of the bones.
#pragma once

#include <set>
#include <string_view>
#include <vector>

#include "SDK_Tools/Vandrel/operations/ModelAccess.h"

class BoneOperations {
 public:
  explicit BoneOperations(EditorServices& services) : m_Model(services) {}

  // Queries.
  Vector3 GetBoneObjectSpacePos(int bone);
  Vector3 GetBoneParentSpacePos(int bone);
  Vector3 GetBoneEndPos(int bone) { return GetBonePoint(bone, 1); }
  Vector3 GetBonePoint(int bone, float fraction);
  // The same point on the preview bone frame, with the model's length.
  Vector3 GetBoneFramePoint(int boneFrame, int bone, float fraction);
  // The bone's parent as every view, panel and operation uses it: -1 for a root bone and for a
  // bone whose parent index names no bone of the model (which only the validation looks at).
  int ParentOf(int bone);
  bool BoneHasParent(int bone) { return ParentOf(bone) >= 0; }
  // Rows X, Y, Z with Y and Z as stored and X = normalize(Y x Z).
  Matrix3 GetBoneAxes(int bone);
  int GetBoneCount();
  // (0, 0, 1) when |Z.z| < |Z.y|, otherwise (0, 1, 0).
  static Vector3 GetDefaultYAxis(const Vector3& z);
  // Whether the Y and Z axes are unit and orthogonal within the validation's bounds. Through
  // such axes the conversions below are TransformToLocal and TransformToGlobal of the axes given.
  static bool IsOrthonormal(const Matrix3& axes);
  // An offset (of a corner's or a bone's position) into the bone's space and back. Through axes
  // that are not orthonormal, into object space is the skinning's frame, into bone space its
  // exact inverse, so that the engine puts a corner bound with such an offset where it was; an
  // offset the result of which a float cannot hold keeps its value.
  static Vector3 ToBoneSpace(const Vector3& v, const Matrix3& axes);
  static Vector3 ToObjectSpace(const Vector3& v, const Matrix3& axes);
  // A corner's normal or tangent vector into the bone's space and back: the conversions above,
  // through axes that are not orthonormal with the result scaled to the length of the vector
  // given, so that it points where the engine's skinning turns it, its length kept (a unit normal
  // stays a unit normal), and a vector carried out through the axes of a bone and back in through
  // its repaired ones keeps its object-space direction. A vector that is not finite keeps its
  // value, and so does one whose result a float cannot hold.
  static Vector3 DirectionToBoneSpace(const Vector3& v, const Matrix3& axes);
  static Vector3 DirectionToObjectSpace(const Vector3& v, const Matrix3& axes);
  // Makes the bone indices of the model's bones from firstBone on and of its parts from
  // firstPart on name the bones they meant, or none. Those bones and parts were appended after
  // the model's first firstBone bones (none: they are the whole model, just opened, or one about
  // to be merged into another), and their indices count from the first of them, so each moves up
  // by firstBone. An index that then names none of the model's bones is removed, so that no bone
  // made, merged, deleted or moved later turns it into one: such a parent index becomes -1, such
  // a vertex gets the bone data (0, 0, 0, -1) with its vectors as they are (they never were in a
  // bone's space). One box tells of what was removed; true when something was.
  bool FitBoneIndices(int model, int firstBone, int firstPart);

  // Vertices bound to bones.
  void TransformVertexToObjectSpace(int p, int t, int v, const Matrix3& axes, bool doNormal, bool doA, bool doB);
  void TransformVertexToBoneSpace(int p, int t, int v, const Matrix3& axes, bool doNormal, bool doA, bool doB);
  void BindVertexToBone(int p, int t, int v, const Matrix3& axes, const Vector3& bonePos, int bone);
  void BindVertexToBoneIndex(int p, int t, int v, int bone);
  void UnbindVertex(int p, int t, int v, int bone);
  void BeforeBoneChange(int bone);
  void AfterBoneChange(int bone);
  int FindClosestBone(const Vector3& point);
  void SelectBoneVertices(int bone, float value);

  // The buttons of "Adopt vertices".
  void cmdAssignVerticesToBone_Click();
  void cmdAssignVerticesToClosestBone_Click();
  void cmdUnassignVerticesFromBone_Click();
  void cmdSelectVerticesInBone_Click();
  void cmdDeselectVerticesInBone_Click();

  // What an edit of bones may change: the length, positions and axes of the bones it can move
  // (the bone edited and the bones under it), and the normal, vectors and bone data of the
  // corners bound to them. An edit whose result would leave the float range is taken back with
  // it, so that no infinity reaches the model.
  struct BonePose {
    float Length;
    Vector3 Position, ParentSpacePos, YAxis, ZAxis;
  };
  struct SavedBone {
    int Bone;
    BonePose Pose;
  };
  struct CornerPose {
    int Part, Triangle, Vertex;
    Vector3 Normal;
    Vector4 A, B, BoneData;
  };
  struct BoneEditState {
    std::vector<SavedBone> Bones;
    std::vector<CornerPose> Corners;
    // By bone index: whether the bone is saved, and whether its corners are still to be saved.
    std::vector<bool> Held, CornersDue;
    bool Holds(int bone) const { return bone >= 0 && size_t(bone) < Held.size() && Held[size_t(bone)]; }
  };
  // Adds the bone and the bones under it to the state unless it holds them already; their
  // corners follow at the next BeforeBoneChange with the state, before any of them can change.
  void SaveBoneEditState(BoneEditState& state, int bone);
  // The same for the bone alone, for a change that moves no other bone.
  void SaveBoneAloneEditState(BoneEditState& state, int bone);
  // BeforeBoneChange(bone) within an edit saved in the state: the bone is added to it first, and
  // the corners due are saved in the same walk over the corners, so that an edit walks the
  // corners no more often than its bone changes do.
  void BeforeBoneChange(BoneEditState& state, int bone);
  // Writes back every value of the state that differs from the state saved.
  void RestoreBoneEditState(const BoneEditState& saved);
  // Whether a value of the state that was a finite float when saved is none now; a bone's end
  // point counts as one of its values, since the views draw it. Values that were already out of
  // range (a file can hold infinities) do not count.
  bool LeftTheFloatRange(const BoneEditState& saved);

  // Validation and order.
  // Repairs the bone; true when it needed nothing. With `told`, a repair whose message is in it
  // is not told again, and each message shown is added to it.
  bool ValidateBone(int bone, bool showMessages, std::set<std::u16string_view>* told = nullptr);
  void ValidateAllBones();
  bool AreBonesSorted();
  void SortBonesByInheritance();
  void cmdSortBones_Click();

 private:
  Vector3 ReadBoneVector(void (QUELMFacade::*method)(int, int), int bone);
  float BoneLength(int bone);
  // The parent index as the model holds it.
  int StoredParent(int bone);
  void SetBoneVector(void (QUELMFacade::*method)(int, int, float, float, float), int bone, const Vector3& value);
  BonePose PoseOf(int bone);
  // Adds the bone of a model of count bones to the state, its corners due.
  void Hold(BoneEditState& state, int bone, int count);
  void ConvertVertex(int p, int t, int v, const Matrix3& axes, bool doNormal, bool doA, bool doB, bool toObject);
  // The chosen vectors of the corner, as read, converted and written.
  void WriteConverted(const CornerPose& read, const Matrix3& axes, bool doNormal, bool doA, bool doB, bool toObject);

  ModelAccess m_Model;
};
