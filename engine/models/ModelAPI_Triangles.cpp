// The Model_ methods on the triangles of a part and the 27 attributes of their vertices. The
// frame checks the part and the triangle; VerticeIndex is left to the ModelClass accessor, which
// refuses it with its own message.
#include "engine/core/DispatchMap.h"
#include "engine/models/ModelAPIFrame.h"
#include "engine/models/ModelCopy.h"

// Only the part is checked, since the new triangle has no index yet; -1 means a refused model or
// part, otherwise the value of InsertTriangleToPart is returned unchecked.
int CQUELMCtrl::Model_Part_InsertTriangle(int Model, int PartIndex) {
  ModelFrame f(*this, u"Model_Part_InsertTriangle", Model);
  return f && f.Part(PartIndex) ? f.Model().InsertTriangleToPart(PartIndex) : -1;
}

// -1 marks a refused model or part, so a part with no triangles still answers 0.
int CQUELMCtrl::Model_Part_GetTriangleCount(int Model, int PartIndex) {
  ModelFrame f(*this, u"Model_Part_GetTriangleCount", Model);
  return f && f.Part(PartIndex) ? f.Model().GetTriangleCountFromPart(PartIndex) : -1;
}

// Triangle(PartIndex, TriangleIndex) is the only index check here; the delete, swap and flip
// methods rely on it rather than calling Part first.
void CQUELMCtrl::Model_Part_DeleteTriangle(int Model, int PartIndex, int TriangleIndex) {
  if (ModelFrame f(*this, u"Model_Part_DeleteTriangle", Model); f && f.Triangle(PartIndex, TriangleIndex))
    f.Model().DeleteTriangle(PartIndex, TriangleIndex);
}

void CQUELMCtrl::Model_Part_DeleteTriangle_PreserveOrder(int Model, int PartIndex, int TriangleIndex) {
  if (ModelFrame f(*this, u"Model_Part_DeleteTriangle_PreserveOrder", Model);
      f && f.Triangle(PartIndex, TriangleIndex))
    f.Model().DeleteTriangle_PreserveOrder(PartIndex, TriangleIndex);
}

// Both triangles belong to the same PartIndex and both must pass; equal indices reach
// SwapTriangleRenderingOrder unchanged.
void CQUELMCtrl::Model_Part_SwapTriangleRenderingOrder(int Model, int PartIndex, int TriangleIndexA,
                                                       int TriangleIndexB) {
  if (ModelFrame f(*this, u"Model_Part_SwapTriangleRenderingOrder", Model);
      f && f.Triangle(PartIndex, TriangleIndexA) && f.Triangle(PartIndex, TriangleIndexB))
    f.Model().SwapTriangleRenderingOrder(PartIndex, TriangleIndexA, TriangleIndexB);
}

void CQUELMCtrl::Model_Part_Triangle_Flip(int Model, int PartIndex, int TriangleIndex) {
  if (ModelFrame f(*this, u"Model_Part_Triangle_Flip", Model); f && f.Triangle(PartIndex, TriangleIndex))
    f.Model().FlipTriangle(PartIndex, TriangleIndex);
}

// Source and destination get separate frames from pointers looked up by ID beforehand, each with
// its own argument label; the source frame is built and tested first, so a refused source returns
// -1 before the destination frame exists.
int CQUELMCtrl::Model_Part_Triangle_CreateCopy(int SourceModel, int SourcePartIndex,
                                               int SourceTriangleIndex, int DestModel,
                                               int DestPartIndex) {
  const char16_t* method = u"Model_Part_Triangle_CreateCopy";
  Model_Struct* source = m_EngineCore.ModelPointerFromID(SourceModel);
  Model_Struct* dest = m_EngineCore.ModelPointerFromID(DestModel);
  ModelFrame from(*this, method, SourceModel, u"SourceModel", source);
  if (!from) return -1;
  ModelFrame to(*this, method, DestModel, u"DestModel", dest);
  // After both models pass, the source part, destination part and source triangle are checked in
  // that order; SourceModel and DestModel may be the same ID, which nothing here rejects.
  if (!to || !from.Part(SourcePartIndex) || !to.Part(DestPartIndex) ||
      !from.Triangle(SourcePartIndex, SourceTriangleIndex))
    return -1;
  // CopyTriangle takes the destination first and the source second; its result is passed on as is.
  return CopyTriangle(to.Model(), DestPartIndex, from.Model(), SourcePartIndex, SourceTriangleIndex);
}

// ---- vertex attributes ----

#define QUELM_VERTEX_SET3(Name)                                                                \
  void CQUELMCtrl::Model_Part_Vertice_Set##Name(int Model, int PartIndex, int TriangleIndex,  \
                                                int VerticeIndex, float X, float Y, float Z) { \
    if (ModelFrame f(*this, u"Model_Part_Vertice_Set" #Name, Model);                           \
        f && f.Triangle(PartIndex, TriangleIndex))                                            \
      f.Model().Vertice_Set##Name(PartIndex, TriangleIndex, VerticeIndex, X, Y, Z);           \
  }
// A, B, C and D only name the four float parameters of each use, such as U1, V1, U2, V2 for
// TexCoord, and are passed to Vertice_Set##Name in that order.
#define QUELM_VERTEX_SET4(Name, A, B, C, D)                                                          \
  void CQUELMCtrl::Model_Part_Vertice_Set##Name(int Model, int PartIndex, int TriangleIndex,        \
                                                int VerticeIndex, float A, float B, float C, float D) { \
    if (ModelFrame f(*this, u"Model_Part_Vertice_Set" #Name, Model);                                 \
        f && f.Triangle(PartIndex, TriangleIndex))                                                  \
      f.Model().Vertice_Set##Name(PartIndex, TriangleIndex, VerticeIndex, A, B, C, D);              \
  }
// Getters clear all 16 registers first, so a refused call leaves them at 0.
#define QUELM_VERTEX_GET(Name, Suffix)                                                            \
  void CQUELMCtrl::Model_Part_Vertice_Get##Name##_##Suffix(int Model, int PartIndex,             \
                                                           int TriangleIndex, int VerticeIndex) { \
    ClearRegisters();                                                                             \
    if (ModelFrame f(*this, u"Model_Part_Vertice_Get" #Name "_" #Suffix, Model);                   \
        f && f.Triangle(PartIndex, TriangleIndex))                                               \
      PutRegisters(*this, f.Model().Vertice_Get##Name(PartIndex, TriangleIndex, VerticeIndex));  \
  }

// Seven attributes are generated: Pos and Normal take three floats and have OutV3 getters, while
// TexCoord, Color, A, B and BoneData take four and have OutV4 getters.
QUELM_VERTEX_SET3(Pos)
QUELM_VERTEX_SET3(Normal)
QUELM_VERTEX_SET4(TexCoord, U1, V1, U2, V2)
QUELM_VERTEX_SET4(Color, Red, Green, Blue, Alpha)
QUELM_VERTEX_SET4(A, X, Y, Z, W)
QUELM_VERTEX_SET4(B, X, Y, Z, W)
QUELM_VERTEX_SET4(BoneData, X, Y, Z, W)
QUELM_VERTEX_GET(Pos, OutV3)
QUELM_VERTEX_GET(Normal, OutV3)
QUELM_VERTEX_GET(TexCoord, OutV4)
QUELM_VERTEX_GET(Color, OutV4)
QUELM_VERTEX_GET(A, OutV4)
QUELM_VERTEX_GET(B, OutV4)
QUELM_VERTEX_GET(BoneData, OutV4)
#undef QUELM_VERTEX_SET3
#undef QUELM_VERTEX_SET4
#undef QUELM_VERTEX_GET

void CQUELMCtrl::Model_Part_Vertice_SetSelected(int Model, int PartIndex, int TriangleIndex,
                                                int VerticeIndex, float Selected) {
  // Selected is one float passed through like the other setters, with VerticeIndex left for
  // Vertice_SetSelected to check.
  if (ModelFrame f(*this, u"Model_Part_Vertice_SetSelected", Model); f && f.Triangle(PartIndex, TriangleIndex))
    f.Model().Vertice_SetSelected(PartIndex, TriangleIndex, VerticeIndex, Selected);
}

float CQUELMCtrl::Model_Part_Vertice_GetSelected(int Model, int PartIndex, int TriangleIndex,
                                                 int VerticeIndex) {
  ModelFrame f(*this, u"Model_Part_Vertice_GetSelected", Model);
  // A refused model or triangle answers 0.0f, which cannot be told apart from a stored selection
  // of 0.0; the shape getters answer -1 instead.
  if (!f || !f.Triangle(PartIndex, TriangleIndex)) return 0.0f;
  return f.Model().Vertice_GetSelected(PartIndex, TriangleIndex, VerticeIndex);
}

// The list names all 23 methods defined in this file under ModelTriangles; each macro use above
// needs its method listed here as well.
QUELM_DISPATCH_FAMILY(ModelTriangles, Model_Part_InsertTriangle, Model_Part_GetTriangleCount,
                      Model_Part_DeleteTriangle, Model_Part_DeleteTriangle_PreserveOrder,
                      Model_Part_SwapTriangleRenderingOrder, Model_Part_Triangle_Flip,
                      Model_Part_Triangle_CreateCopy, Model_Part_Vertice_SetPos,
                      Model_Part_Vertice_SetTexCoord, Model_Part_Vertice_SetColor,
                      Model_Part_Vertice_SetNormal, Model_Part_Vertice_SetA,
                      Model_Part_Vertice_SetB, Model_Part_Vertice_SetBoneData,
                      Model_Part_Vertice_SetSelected, Model_Part_Vertice_GetPos_OutV3,
                      Model_Part_Vertice_GetTexCoord_OutV4, Model_Part_Vertice_GetColor_OutV4,
                      Model_Part_Vertice_GetNormal_OutV3, Model_Part_Vertice_GetA_OutV4,
                      Model_Part_Vertice_GetB_OutV4, Model_Part_Vertice_GetBoneData_OutV4,
                      Model_Part_Vertice_GetSelected)
