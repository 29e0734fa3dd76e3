// The Model_ methods on the collision-shape descriptions of a model and their points. Types and
// sizes are stored as given; the float getters answer -1.0 when refused.
#include "engine/core/DispatchMap.h"
#include "engine/models/ModelAPIFrame.h"

// Returns -1 if the model is refused or f.Name yields null for the "Shape" label; otherwise
// whatever CreateNewShape returns is passed on unchanged.
int CQUELMCtrl::Model_Shape_Create_InSB(int Model, int ShapeType) {
  // Every method here builds a frame from its own name and the model ID, and the frame's bool
  // conversion decides whether the model may be touched.
  ModelFrame f(*this, u"Model_Shape_Create_InSB", Model);
  if (!f) return -1;
  const char16_t* name = f.Name(u"Shape");
  return name ? f.Model().CreateNewShape(name, ShapeType) : -1;
}

// The name goes to the string buffer, not a return value; a refused model or shape index writes
// nothing, and unlike the _OutV3 getters nothing is cleared first, so the buffer keeps what it
// held.
void CQUELMCtrl::Model_Shape_GetName_OutSB(int Model, int ShapeIndex) {
  // The if-with-initializer keeps the frame alive only for this statement, and && short-circuits
  // so Shape(ShapeIndex) is checked only after the model passed.
  if (ModelFrame f(*this, u"Model_Shape_GetName_OutSB", Model); f && f.Shape(ShapeIndex))
    WriteTextToStringBuffer(f.Model().GetShapeName(ShapeIndex));
}

// The shape index is checked before f.Name reads the buffer, so a bad index returns without
// reading the name; a null name leaves the current name untouched.
void CQUELMCtrl::Model_Shape_SetName_InSB(int Model, int ShapeIndex) {
  ModelFrame f(*this, u"Model_Shape_SetName_InSB", Model);
  if (!f || !f.Shape(ShapeIndex)) return;
  if (const char16_t* name = f.Name(u"Shape")) f.Model().SetShapeName(ShapeIndex, name);
}

// This and the _PreserveOrder variant run identical checks and differ only in the ModelClass call
// they make.
void CQUELMCtrl::Model_Shape_Delete(int Model, int ShapeIndex) {
  if (ModelFrame f(*this, u"Model_Shape_Delete", Model); f && f.Shape(ShapeIndex))
    f.Model().DeleteShape(ShapeIndex);
}

void CQUELMCtrl::Model_Shape_Delete_PreserveOrder(int Model, int ShapeIndex) {
  if (ModelFrame f(*this, u"Model_Shape_Delete_PreserveOrder", Model); f && f.Shape(ShapeIndex))
    f.Model().DeleteShape_PreserveOrder(ShapeIndex);
}

// Reads m_ShapeCount straight from the model; -1 means a refused model, while an empty model
// answers 0.
int CQUELMCtrl::Model_GetNumberOfShapes(int Model) {
  ModelFrame f(*this, u"Model_GetNumberOfShapes", Model);
  return f ? f.Model().m_ShapeCount : -1;
}

// Both indices must pass the shape check; equal indices are not rejected and reach SwapShapeOrder
// unchanged.
void CQUELMCtrl::Model_Shape_SwapOrder(int Model, int ShapeIndexA, int ShapeIndexB) {
  if (ModelFrame f(*this, u"Model_Shape_SwapOrder", Model);
      f && f.Shape(ShapeIndexA) && f.Shape(ShapeIndexB))
    f.Model().SwapShapeOrder(ShapeIndexA, ShapeIndexB);
}

// Each use defines a setter and an _OutV3 getter, with #Name stringized onto the u"" literal for
// the frame's name, so Pos yields Model_Shape_SetPos and Model_Shape_GetPos_OutV3. The getter
// clears the registers before any check, so a refused call leaves them cleared rather than holding
// an older vector.
#define QUELM_SHAPE_VECTOR(Name)                                                                \
  void CQUELMCtrl::Model_Shape_Set##Name(int Model, int ShapeIndex, float X, float Y, float Z) { \
    if (ModelFrame f(*this, u"Model_Shape_Set" #Name, Model); f && f.Shape(ShapeIndex))         \
      f.Model().Shape_Set##Name(ShapeIndex, X, Y, Z);                                           \
  }                                                                                             \
  void CQUELMCtrl::Model_Shape_Get##Name##_OutV3(int Model, int ShapeIndex) {                   \
    ClearRegisters();                                                                           \
    if (ModelFrame f(*this, u"Model_Shape_Get" #Name "_OutV3", Model); f && f.Shape(ShapeIndex)) \
      PutRegisters(*this, f.Model().Shape_Get##Name(ShapeIndex));                               \
  }
// These four uses produce eight methods: position and three axis vectors, each with an X, Y, Z
// setter and a register getter.
QUELM_SHAPE_VECTOR(Pos)
QUELM_SHAPE_VECTOR(XAxis)
QUELM_SHAPE_VECTOR(YAxis)
QUELM_SHAPE_VECTOR(ZAxis)
#undef QUELM_SHAPE_VECTOR

// One stored value of a shape: its setter and its getter with the getter's failure result.
#define QUELM_SHAPE_VALUE(Name, Type, Failure)                                                   \
  void CQUELMCtrl::Model_Shape_Set##Name(int Model, int ShapeIndex, Type Name) {                 \
    if (ModelFrame f(*this, u"Model_Shape_Set" #Name, Model); f && f.Shape(ShapeIndex))          \
      f.Model().Shape_Set##Name(ShapeIndex, Name);                                               \
  }                                                                                              \
  Type CQUELMCtrl::Model_Shape_Get##Name(int Model, int ShapeIndex) {                            \
    ModelFrame f(*this, u"Model_Shape_Get" #Name, Model);                                        \
    return f && f.Shape(ShapeIndex) ? f.Model().Shape_Get##Name(ShapeIndex) : Failure;           \
  }
QUELM_SHAPE_VALUE(ShapeType, int, -1)
QUELM_SHAPE_VALUE(CollisionType, int, -1)
QUELM_SHAPE_VALUE(Radius, float, -1.0f)
QUELM_SHAPE_VALUE(HalfWidth, float, -1.0f)
QUELM_SHAPE_VALUE(HalfHeight, float, -1.0f)
QUELM_SHAPE_VALUE(HalfDepth, float, -1.0f)
#undef QUELM_SHAPE_VALUE

// ---- points ----

int CQUELMCtrl::Model_Shape_GetNumberOfPoints(int Model, int ShapeIndex) {
  // -1 marks a refused model or shape index; an accepted shape's count is returned as is, so 0 is
  // a valid answer.
  ModelFrame f(*this, u"Model_Shape_GetNumberOfPoints", Model);
  return f && f.Shape(ShapeIndex) ? f.Model().Shape_GetNumberOfPoints(ShapeIndex) : -1;
}

void CQUELMCtrl::Model_Shape_GetPoint_OutV3(int Model, int ShapeIndex, int PointIndex) {
  ClearRegisters();
  // Point is given both the shape and the point index; the position and offset accessors below
  // share this one check.
  if (ModelFrame f(*this, u"Model_Shape_GetPoint_OutV3", Model); f && f.Point(ShapeIndex, PointIndex))
    PutRegisters(*this, f.Model().Shape_GetPoint(ShapeIndex, PointIndex));
}

void CQUELMCtrl::Model_Shape_SetPoint(int Model, int ShapeIndex, int PointIndex, float X, float Y,
                                      float Z) {
  if (ModelFrame f(*this, u"Model_Shape_SetPoint", Model); f && f.Point(ShapeIndex, PointIndex))
    f.Model().Shape_SetPoint(ShapeIndex, PointIndex, X, Y, Z);
}

void CQUELMCtrl::Model_Shape_GetPointOffset_OutV3(int Model, int ShapeIndex, int PointIndex) {
  ClearRegisters();
  if (ModelFrame f(*this, u"Model_Shape_GetPointOffset_OutV3", Model); f && f.Point(ShapeIndex, PointIndex))
    PutRegisters(*this, f.Model().Shape_GetPointOffset(ShapeIndex, PointIndex));
}

void CQUELMCtrl::Model_Shape_SetPointOffset(int Model, int ShapeIndex, int PointIndex, float X,
                                            float Y, float Z) {
  if (ModelFrame f(*this, u"Model_Shape_SetPointOffset", Model); f && f.Point(ShapeIndex, PointIndex))
    f.Model().Shape_SetPointOffset(ShapeIndex, PointIndex, X, Y, Z);
}

// Only the shape is checked because the new point has no index yet; otherwise the value of
// Shape_InsertPointToShape is returned unchecked.
int CQUELMCtrl::Model_Shape_InsertPoint(int Model, int ShapeIndex, float X, float Y, float Z) {
  ModelFrame f(*this, u"Model_Shape_InsertPoint", Model);
  return f && f.Shape(ShapeIndex) ? f.Model().Shape_InsertPointToShape(ShapeIndex, X, Y, Z) : -1;
}

void CQUELMCtrl::Model_Shape_DeletePoint(int Model, int ShapeIndex, int PointIndex) {
  if (ModelFrame f(*this, u"Model_Shape_DeletePoint", Model); f && f.Point(ShapeIndex, PointIndex))
    f.Model().Shape_DeletePoint(ShapeIndex, PointIndex);
}

void CQUELMCtrl::Model_Shape_DeletePoint_PreserveOrder(int Model, int ShapeIndex, int PointIndex) {
  if (ModelFrame f(*this, u"Model_Shape_DeletePoint_PreserveOrder", Model);
      f && f.Point(ShapeIndex, PointIndex))
    f.Model().Shape_DeletePoint_PreserveOrder(ShapeIndex, PointIndex);
}

// Both point indices are checked against the same shape; an invalid second index cancels the swap
// even if the first is valid.
void CQUELMCtrl::Model_Shape_SwapPointOrder(int Model, int ShapeIndex, int PointIndexA, int PointIndexB) {
  if (ModelFrame f(*this, u"Model_Shape_SwapPointOrder", Model);
      f && f.Point(ShapeIndex, PointIndexA) && f.Point(ShapeIndex, PointIndexB))
    f.Model().Shape_SwapPointOrder(ShapeIndex, PointIndexA, PointIndexB);
}

// Every method defined in this file, including both members of each macro-made pair, is listed
// under ModelShapes; a method added above must be added here too.
QUELM_DISPATCH_FAMILY(ModelShapes, Model_Shape_Create_InSB, Model_Shape_GetName_OutSB,
                      Model_Shape_SetName_InSB, Model_Shape_Delete, Model_Shape_Delete_PreserveOrder,
                      Model_GetNumberOfShapes, Model_Shape_SwapOrder, Model_Shape_SetPos,
                      Model_Shape_GetPos_OutV3, Model_Shape_SetXAxis, Model_Shape_GetXAxis_OutV3,
                      Model_Shape_SetYAxis, Model_Shape_GetYAxis_OutV3, Model_Shape_SetZAxis,
                      Model_Shape_GetZAxis_OutV3, Model_Shape_SetShapeType,
                      Model_Shape_GetShapeType, Model_Shape_SetCollisionType,
                      Model_Shape_GetCollisionType, Model_Shape_SetRadius, Model_Shape_GetRadius,
                      Model_Shape_SetHalfWidth, Model_Shape_GetHalfWidth,
                      Model_Shape_SetHalfHeight, Model_Shape_GetHalfHeight,
                      Model_Shape_SetHalfDepth, Model_Shape_GetHalfDepth,
                      Model_Shape_GetNumberOfPoints, Model_Shape_GetPoint_OutV3,
                      Model_Shape_SetPoint, Model_Shape_InsertPoint, Model_Shape_DeletePoint,
                      Model_Shape_DeletePoint_PreserveOrder, Model_Shape_SwapPointOrder,
                      Model_Shape_GetPointOffset_OutV3, Model_Shape_SetPointOffset)
