// ModelClass collision-shape descriptions: named shapes with a placement, sizes and points.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>

#include "engine/core/MessageQueue.h"
#include "engine/models/ModelStructs.h"

namespace {
// Points is released with free because SetPointArraySizeAux allocates it with malloc; the reset
// leaves the slot with no pointers to released memory.
void FreeShape(ModelShape& s) {
  std::free(s.Points);
  delete[] s.Name;
  s = ModelShape{};
}
}  // namespace

int ModelClass::CreateNewShape(const char16_t* name, int shapeType) {
  // The first shape allocates room for 32; a full list doubles its capacity, e.g. 32 shapes grow
  // it to 64. A failed growth has already queued its own message.
  bool room = m_Shapes ? (m_ShapeCount < m_ShapeCapacity || ReallocateShapes(m_ShapeCapacity * 2))
                       : ReallocateShapes(32);
  // A null name is stored as an empty one, and no copy is made when there is no room.
  char16_t* copy = room ? DuplicateText(name ? name : u"") : nullptr;
  // The failure message follows any message from ReallocateShapes, so a failed growth queues two.
  if (!copy) {
    if (m_pMessageQueue) m_pMessageQueue->Insert(u"ModelClass::CreateNewShape: Could not allocate a new shape.\n");
    return -1;
  }
  ModelShape& s = m_Shapes[m_ShapeCount];
  // The slot is reset first, so a new shape has position 0, unit axes, sizes of 1 and no points.
  s = ModelShape{};
  s.ShapeType = shapeType;
  s.Name = copy;
  // Returns the new shape's index, which is the old count.
  return m_ShapeCount++;
}

// Callers pass a capacity of at least m_ShapeCount; on failure the old list and capacity stay as
// they were.
bool ModelClass::ReallocateShapes(int newCapacity) {
  ModelShape* list = new (std::nothrow) ModelShape[newCapacity];
  if (!list) {
    if (m_pMessageQueue)
      m_pMessageQueue->Insert(u"ModelClass::ReallocateShapes: Allocation error while allocating a new Shape list.\n");
    return false;
  }
  // ModelShape has no destructor, so copying moves the Points and Name pointers into the new list,
  // and deleting the old array frees neither of them.
  if (m_Shapes) std::copy(m_Shapes, m_Shapes + m_ShapeCount, list);
  delete[] m_Shapes;
  m_Shapes = list;
  m_ShapeCapacity = newCapacity;
  return true;
}

void ModelClass::DeleteShape(int shape) {
  if (!CheckShape(u"DeleteShape", shape)) return;
  FreeShape(m_Shapes[shape]);
  // The freed slot changes places with the last shape, so the last shape takes the deleted index;
  // e.g. deleting 1 of 5 shapes moves shape 4 to 1. Deleting the last shape swaps it with itself.
  std::swap(m_Shapes[shape], m_Shapes[m_ShapeCount - 1]);
  --m_ShapeCount;
}

void ModelClass::DeleteShape_PreserveOrder(int shape) {
  if (!CheckShape(u"DeleteShape_PreserveOrder", shape)) return;
  FreeShape(m_Shapes[shape]);
  // The freed slot rotates to the end and every later shape moves down by one; e.g. deleting 1 of
  // 5 shapes makes 2, 3 and 4 into 1, 2 and 3.
  std::rotate(m_Shapes + shape, m_Shapes + shape + 1, m_Shapes + m_ShapeCount);
  --m_ShapeCount;
}

void ModelClass::SwapShapeOrder(int shapeA, int shapeB) {
  if (!CheckShape(u"SwapShapeOrder", shapeA) || !CheckShape(u"SwapShapeOrder", shapeB)) return;
  std::swap(m_Shapes[shapeA], m_Shapes[shapeB]);
}

const char16_t* ModelClass::GetShapeName(int shape) {
  ModelShape* s = ShapeFor(u"GetShapeName", shape);
  // Gives "" both for a bad index (after its message) and for a shape without a name.
  return s && s->Name ? s->Name : u"";
}

void ModelClass::SetShapeName(int shape, const char16_t* name) {
  ModelShape* s = ShapeFor(u"SetShapeName", shape);
  if (!s) return;
  // The copy is made before the old name is released, so a failed copy keeps the old name.
  char16_t* copy = DuplicateText(name ? name : u"");
  if (!copy) {
    if (m_pMessageQueue) m_pMessageQueue->Insert(u"SetShapeName: Access violation while duplicating the new name.\n");
    return;
  }
  delete[] s->Name;
  s->Name = copy;
}

// Each use of the macro defines a setter and a getter for one field of a shape. On a bad index the
// setter changes nothing and the getter returns Fail after the message, so a stored -1 can't be
// told apart from a failure by the return value alone.
#define SHAPE_VALUE(Name, Type, Fail)                                 \
  void ModelClass::Shape_Set##Name(int shape, Type value) {           \
    if (ModelShape* s = ShapeFor(u"Shape_Set" #Name, shape)) s->Name = value; \
  }                                                                   \
  Type ModelClass::Shape_Get##Name(int shape) {                       \
    ModelShape* s = ShapeFor(u"Shape_Get" #Name, shape);              \
    return s ? s->Name : Fail;                                        \
  }
// ShapeType and CollisionType return -1 on failure; the four sizes return -1.0f.
SHAPE_VALUE(ShapeType, int, -1)
SHAPE_VALUE(CollisionType, int, -1)
SHAPE_VALUE(Radius, float, -1.0f)
SHAPE_VALUE(HalfWidth, float, -1.0f)
SHAPE_VALUE(HalfHeight, float, -1.0f)
SHAPE_VALUE(HalfDepth, float, -1.0f)
#undef SHAPE_VALUE

#define SHAPE_VECTOR(Name)                                                        \
  void ModelClass::Shape_Set##Name(int shape, float x, float y, float z) {        \
    if (ModelShape* s = ShapeFor(u"Shape_Set" #Name, shape)) s->Name = {x, y, z}; \
  }                                                                               \
  ModelFloat3 ModelClass::Shape_Get##Name(int shape) {                            \
    ModelShape* s = ShapeFor(u"Shape_Get" #Name, shape);                          \
    return s ? s->Name : ModelFloat3{};                                           \
  }                                                                               \
  void ModelClass::Shape_Set##Name##X(int shape, float v) {                       \
    if (ModelShape* s = ShapeFor(u"Shape_Set" #Name "X", shape)) s->Name.X = v;   \
  }                                                                               \
  void ModelClass::Shape_Set##Name##Y(int shape, float v) {                       \
    if (ModelShape* s = ShapeFor(u"Shape_Set" #Name "Y", shape)) s->Name.Y = v;   \
  }                                                                               \
  void ModelClass::Shape_Set##Name##Z(int shape, float v) {                       \
    if (ModelShape* s = ShapeFor(u"Shape_Set" #Name "Z", shape)) s->Name.Z = v;   \
  }
SHAPE_VECTOR(Pos)
SHAPE_VECTOR(XAxis)
SHAPE_VECTOR(YAxis)
SHAPE_VECTOR(ZAxis)
#undef SHAPE_VECTOR

int ModelClass::Shape_GetNumberOfPoints(int shape) {
  ModelShape* s = ShapeFor(u"Shape_GetNumberOfPoints", shape);
  // On a bad shape index the count is -1, never 0.
  return s ? s->PointCount : -1;
}

ModelFloat3 ModelClass::Shape_GetPoint(int shape, int point) {
  // CheckPoint validates the shape and then the point index; on failure the result is the zero
  // vector.
  if (!CheckPoint(u"Shape_GetPoint", shape, point)) return {};
  const ModelShapePoint& p = m_Shapes[shape].Points[point];
  return {p.X, p.Y, p.Z};
}

void ModelClass::Shape_SetPoint(int shape, int point, float x, float y, float z) {
  if (!CheckPoint(u"Shape_SetPoint", shape, point)) return;
  ModelShapePoint& p = m_Shapes[shape].Points[point];
  p.X = x, p.Y = y, p.Z = z;
}

// The offset vector is kept apart from the point's position; these calls read and write only OX,
// OY and OZ.
ModelFloat3 ModelClass::Shape_GetPointOffset(int shape, int point) {
  if (!CheckPoint(u"Shape_GetPointOffset", shape, point)) return {};
  const ModelShapePoint& p = m_Shapes[shape].Points[point];
  return {p.OX, p.OY, p.OZ};
}

void ModelClass::Shape_SetPointOffset(int shape, int point, float x, float y, float z) {
  if (!CheckPoint(u"Shape_SetPointOffset", shape, point)) return;
  ModelShapePoint& p = m_Shapes[shape].Points[point];
  p.OX = x, p.OY = y, p.OZ = z;
}
void ModelClass::Shape_SetPointX(int shape, int point, float value) {
  if (CheckPoint(u"Shape_SetPointX", shape, point)) m_Shapes[shape].Points[point].X = value;
}
void ModelClass::Shape_SetPointY(int shape, int point, float value) {
  if (CheckPoint(u"Shape_SetPointY", shape, point)) m_Shapes[shape].Points[point].Y = value;
}
void ModelClass::Shape_SetPointZ(int shape, int point, float value) {
  if (CheckPoint(u"Shape_SetPointZ", shape, point)) m_Shapes[shape].Points[point].Z = value;
}

bool ModelClass::SetPointArraySizeAux(int shape, int newSize) {
  // Sizes below 1 are rejected before the shape index is checked.
  if (newSize < 1) {
    if (m_pMessageQueue) m_pMessageQueue->Insert(u"ModelClass::SetPointArraySizeAux: newSize < 1.\n");
    return false;
  }
  ModelShape* s = ShapeFor(u"SetPointArraySize", shape);
  if (!s) return false;
  // Points past the copied ones are left uninitialised until they are written.
  auto* points = static_cast<ModelShapePoint*>(std::malloc(sizeof(ModelShapePoint) * size_t(newSize)));
  if (!points) {
    if (m_pMessageQueue)
      m_pMessageQueue->Insert(u"ModelClass::SetPointArraySizeAux2: Allocation error while allocating a new point array.\n");
    return false;
  }
  if (s->Points) {
    // Copies min(PointCount, newSize) points, offsets included; the old array is released only
    // after a successful allocation, so a failure keeps it.
    std::memcpy(points, s->Points, sizeof(ModelShapePoint) * size_t(std::min(s->PointCount, newSize)));
    std::free(s->Points);
  }
  s->Points = points;
  s->PointCapacity = newSize;
  return true;
}

int ModelClass::Shape_InsertPointToShape(int shape, float x, float y, float z) {
  ModelShape* s = ShapeFor(u"Shape_InsertPointToShape", shape);
  if (!s) return -1;
  // A full array grows to 32 for the first point and doubles after that, e.g. 32 points grow it to
  // 64.
  if (s->PointCount >= s->PointCapacity &&
      !SetPointArraySizeAux(shape, s->Points ? s->PointCapacity * 2 : 32)) {
    // The extra message is queued only when the shape had no array yet; SetPointArraySizeAux has
    // already reported its own failure.
    if (!s->Points && m_pMessageQueue)
      m_pMessageQueue->Insert(u"ModelClass::Shape_InsertPointToShape: Could not allocate a new array of points.\n");
    return -1;
  }
  // The braces set X, Y and Z, and the offset keeps its default of 0.
  s->Points[s->PointCount] = {x, y, z};
  return s->PointCount++;
}

void ModelClass::Shape_DeletePoint(int shape, int point) {
  if (!CheckPoint(u"Shape_DeletePoint", shape, point)) return;
  ModelShape& s = m_Shapes[shape];
  // The last point, with its offset, fills the hole, so its index becomes point; deleting the last
  // point copies it onto itself.
  s.Points[point] = s.Points[s.PointCount - 1];
  --s.PointCount;
}

void ModelClass::Shape_DeletePoint_PreserveOrder(int shape, int point) {
  if (!CheckPoint(u"Shape_DeletePoint", shape, point)) return;
  ModelShape& s = m_Shapes[shape];
  // Later points shift down by one and keep their order.
  std::copy(s.Points + point + 1, s.Points + s.PointCount, s.Points + point);
  --s.PointCount;
}

void ModelClass::Shape_SwapPointOrder(int shape, int pointA, int pointB) {
  // Both point indices are checked before anything is swapped; a point and its offset move
  // together.
  if (!CheckPoint(u"SwapShapeOrder", shape, pointA) || !CheckPoint(u"SwapShapeOrder", shape, pointB))
    return;
  std::swap(m_Shapes[shape].Points[pointA], m_Shapes[shape].Points[pointB]);
}
