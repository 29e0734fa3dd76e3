/*
 * Carries out ModelAccess's per-corner engine reads and writes on the edited model, each followed
 * by one engine message check. The vector reads have the engine leave the value in the shell's
 * registers and read it back before checking. The selection helpers set corners one at a time
 * through SetSelected.
 */
#include "SDK_Tools/Vandrel/operations/ModelAccess.h"

float ModelAccess::Selection(int p, int t, int v) {
  const float value = Engine().Model_Part_Vertice_GetSelected(Model(), p, t, v);
  Check();
  return value;
}

bool ModelAccess::IsTriangleFullySelected(int p, int t) {
  // && stops at the first unselected corner, so fewer than three corners may be asked; a single
  // message check follows however many were.
  const bool all = IsVertexSelected(p, t, 0) && IsVertexSelected(p, t, 1) && IsVertexSelected(p, t, 2);
  Check();
  return all;
}

bool ModelAccess::IsTrianglePartlySelected(int p, int t) {
  // All three corners are asked every time.
  const bool a = IsVertexSelected(p, t, 0), b = IsVertexSelected(p, t, 1), c = IsVertexSelected(p, t, 2);
  // Unlike IsTriangleFullySelected, no message check is made here.
  return a || b || c;
}

void ModelAccess::SetSelected(int p, int t, int v, float value) {
  Engine().Model_Part_Vertice_SetSelected(Model(), p, t, v, value);
  Check();
}

void ModelAccess::SelectPartVertices(int part, float value) {
  // The triangle count is read once, before any corner is set.
  for (int t = 0, triangles = TriangleCount(part); t < triangles; ++t)
    for (int v = 0; v < 3; ++v) SetSelected(part, t, v, value);
}

void ModelAccess::SelectAllVertices(float value) {
  for (int p = 0, parts = PartCount(); p < parts; ++p) SelectPartVertices(p, value);
  // The selection displays are told once, after every part has been set.
  m_S.SelectionChanged();
}

Vector3 ModelAccess::Normal(int p, int t, int v) {
  Engine().Model_Part_Vertice_GetNormal_OutV3(Model(), p, t, v);
  // The normal is read from the shell's registers right after the engine call that fills them and
  // before the message check.
  const Vector3 value = m_S.Shell().ReadVector3();
  Check();
  return value;
}

Vector4 ModelAccess::A(int p, int t, int v) {
  Engine().Model_Part_Vertice_GetA_OutV4(Model(), p, t, v);
  // Registers4 reads the four components the engine call has just left in the shell's registers.
  const Vector4 value = Registers4();
  Check();
  return value;
}

Vector4 ModelAccess::B(int p, int t, int v) {
  Engine().Model_Part_Vertice_GetB_OutV4(Model(), p, t, v);
  const Vector4 value = Registers4();
  Check();
  return value;
}

Vector4 ModelAccess::Color(int p, int t, int v) {
  Engine().Model_Part_Vertice_GetColor_OutV4(Model(), p, t, v);
  const Vector4 value = Registers4();
  Check();
  return value;
}

Vector4 ModelAccess::TexCoord(int p, int t, int v) {
  Engine().Model_Part_Vertice_GetTexCoord_OutV4(Model(), p, t, v);
  const Vector4 value = Registers4();
  Check();
  return value;
}

Vector4 ModelAccess::BoneData(int p, int t, int v) {
  Engine().Model_Part_Vertice_GetBoneData_OutV4(Model(), p, t, v);
  const Vector4 value = Registers4();
  Check();
  return value;
}

void ModelAccess::SetPosition(int p, int t, int v, const Vector3& value) {
  Engine().Model_Part_Vertice_SetPos(Model(), p, t, v, value.X, value.Y, value.Z);
  Check();
}

void ModelAccess::SetNormal(int p, int t, int v, const Vector3& value) {
  Engine().Model_Part_Vertice_SetNormal(Model(), p, t, v, value.X, value.Y, value.Z);
  Check();
}

void ModelAccess::SetA(int p, int t, int v, const Vector4& value) {
  // All four components are written, W included.
  Engine().Model_Part_Vertice_SetA(Model(), p, t, v, value.X, value.Y, value.Z, value.W);
  Check();
}

void ModelAccess::SetB(int p, int t, int v, const Vector4& value) {
  Engine().Model_Part_Vertice_SetB(Model(), p, t, v, value.X, value.Y, value.Z, value.W);
  Check();
}

void ModelAccess::SetColor(int p, int t, int v, const Vector4& value) {
  Engine().Model_Part_Vertice_SetColor(Model(), p, t, v, value.X, value.Y, value.Z, value.W);
  Check();
}

void ModelAccess::SetTexCoord(int p, int t, int v, const Vector4& value) {
  Engine().Model_Part_Vertice_SetTexCoord(Model(), p, t, v, value.X, value.Y, value.Z, value.W);
  Check();
}

void ModelAccess::SetBoneData(int p, int t, int v, const Vector4& value) {
  Engine().Model_Part_Vertice_SetBoneData(Model(), p, t, v, value.X, value.Y, value.Z, value.W);
  Check();
}
