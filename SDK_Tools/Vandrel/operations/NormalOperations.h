// Normals and tangent space of the edited model's corners: faceted normals from each triangle's
// plane, faceted tangent vectors A and B from one texture-coordinate set, and the smoothing that
// gives every group of selected corners at one position one angle-weighted average. Corners
// bound to a bone keep their vectors in the bone's space; the operations work in object space.
#pragma once
#include <vector>

#include "SDK_Tools/Vandrel/operations/BoneOperations.h"

// One selected corner during a smoothing run.
struct SmoothingRecord {
  int Part = 0, Triangle = 0, Vertex = 0;
  int Owner = -1;  // the record whose sums this corner adds to; -1 keeps its own
  float Angle = 0;  // inner angle at the corner in radians, the corner's weight
  Vector3 Position, Normal, NormalSum, A, ASum, B, BSum;
  float Weight = 0;
};

class NormalOperations {
 public:
  explicit NormalOperations(EditorServices& services) : m_Model(services), m_Bones(services) {}

  // Faceted normals.
  Vector3 GetTriangleFacetNormal(int part, int triangle);
  void SetFacetNormalAtSelectedCorners(int part, int triangle);
  void SetFacetNormalOfTriangle(int part, int triangle);
  // "Generate faceted normals": the facet normal on every selected corner.
  void GenerateFacetedNormalsAtSelection(bool pushUndo);
  // After the tools' transforms: all three corners of every triangle touching the selection.
  void GenerateFacetedNormals(bool pushUndo);
  void mnuGenerateFacetedNormals_Click() { GenerateFacetedNormalsAtSelection(true); }

  // Faceted tangent space from UV1 or UV2.
  void GenerateFacetedTangentSpace(bool useUV2);
  void mnuGenerateFacetedTangentSpaceUV1_Click() { GenerateFacetedTangentSpace(false); }
  void mnuGenerateFacetedTangentSpaceUV2_Click() { GenerateFacetedTangentSpace(true); }

  // Smoothing; pushes no undo step.
  void SmoothNormalsAndTangentSpace(bool smoothNormals, bool smoothTangentSpace);
  void mnuSmoothNormals_Click() { SmoothNormalsAndTangentSpace(true, false); }
  void mnuSmoothTangentSpace_Click() { SmoothNormalsAndTangentSpace(false, true); }
  void MnuSmoothNormalsAndTangentSpace_Click() { SmoothNormalsAndTangentSpace(true, true); }
  int CountSelectedCorners();
  void EnsureSmoothingRecords(int count);
  size_t SmoothingRecordCapacity() const { return m_SmoothingRecords.size(); }

 private:
  void WriteFacetNormal(int part, int triangle, const Vector3& normal, bool selectedOnly);
  // Turns the record's normal (normal) and tangent vectors (tangentSpace) by the axes of its
  // corner's bone, to global or back to local space; a corner without a bone keeps them.
  void TurnByBone(SmoothingRecord& record, bool normal, bool tangentSpace,
                  Vector3 (*transform)(const Vector3&, const Matrix3&));
  void CollectSmoothingRecords(bool smoothNormals, bool smoothTangentSpace);
  void GroupSmoothingRecords(int count);
  void WriteSmoothedRecord(SmoothingRecord& record, const SmoothingRecord& sums, bool smoothNormals,
                           bool smoothTangentSpace);

  ModelAccess m_Model;
  BoneOperations m_Bones;
  // Created with 1001 records and only ever grown, so repeated runs allocate nothing.
  std::vector<SmoothingRecord> m_SmoothingRecords = std::vector<SmoothingRecord>(1001);
  int m_CollectedCount = 0;  // records filled by the last collection
};
