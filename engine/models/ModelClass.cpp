// ModelClass: model data, parts and triangles, vertex attributes, part properties and bounds.
// Bones and shape descriptions live in ModelBones.cpp and ModelShapes.cpp.
#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <new>

#include "engine/core/MessageQueue.h"
#include "engine/core/TextFunctions.h"
#include "engine/models/ModelStructs.h"

namespace {

// A new vertex is all zero except for color (1,1,1,1) and a bone index of -1 in the fourth
// bone-data float. That -1 is the same value DeleteBone_PreserveOrder writes for vertices left
// without a bone.
constexpr ModelVertex MakeDefaultVertex() {
  ModelVertex v{};
  for (float& f : v.Data) f = 0;
  for (int i = 0; i < 4; ++i) v.Data[ModelVertex::kColor + i] = 1;
  v.Data[ModelVertex::kBoneData + 3] = -1;
  return v;
}

constexpr const char16_t* kUseCounterNegative =
    u"A use counter was negative. Report how you got this error if you found it in the latest "
    u"version of the graphics engine.";

// Lets a null name be printed or copied as an empty string.
const char16_t* OrEmpty(const char16_t* text) { return text ? text : u""; }

}  // namespace

// AddTriangle copies this into new vertices, and Vertice_GetAll returns it for a bad index.
const ModelVertex DefaultVertex = MakeDefaultVertex();

// The part list starts with room for 8 parts and none in use.
ModelClass::ModelClass(MessageQueue* queue, ModelVertexBuffers* buffers)
    : m_pMessageQueue(queue), m_pVertexBuffers(buffers) {
  AllocateParts();
}

ModelClass::~ModelClass() { DeallocateCollections(); }

// Without a queue, every check still fails the same way but silently.
void ModelClass::Report(const char16_t* format, ...) {
  if (!m_pMessageQueue) return;
  va_list args;
  va_start(args, format);
  m_pMessageQueue->InsertFormattedV(format, args);
  va_end(args);
}

// ---- index checks ----

bool ModelClass::CheckPart(const char16_t* op, int part) {
  if (part >= 0 && part < m_PartCount) return true;
  Report(u"%s: Part index %i is out of bound. Use [0..%i].", op, part, m_PartCount - 1);
  return false;
}

// The part is checked first, so a bad part reports only the part message. A part with 6 vertices
// allows triangles 0 to 1; an empty part reports the range [0..-1].
bool ModelClass::CheckTriangle(const char16_t* op, int part, int triangle) {
  if (!CheckPart(op, part)) return false;
  const ModelPart& p = m_Parts[part];
  if (triangle >= 0 && triangle < p.VertexCount / 3) return true;
  Report(u"%s: Triangle index %i is out of bound. The part called %s have triangles in the range [0..%i].",
         op, triangle, OrEmpty(p.Name), p.VertexCount / 3 - 1);
  return false;
}

// Passes only if the part, triangle and vertex all hold. Each level reports only its own failure
// and stops the chain there.
bool ModelClass::CheckVertex(const char16_t* op, int part, int triangle, int vertex) {
  if (!CheckTriangle(op, part, triangle)) return false;
  if (vertex >= 0 && vertex <= 2) return true;
  Report(u"%s: Vertex index %i is out of bound. Use [0..2] for the three vertices in a triangle.", op,
         vertex);
  return false;
}

bool ModelClass::CheckChannel(const char16_t* op, int channel, bool texture) {
  // The unsigned cast turns a negative channel into a huge value, so one comparison rejects both
  // ends: -1 fails just as kChannels does.
  if (static_cast<unsigned>(channel) < kChannels) return true;
  Report(texture ? u"%s: Texture channel %i is out of bound. Use [0..%i]."
                 : u"%s: Shader channel %i is out of bound. Use [0..%i].",
         op, channel, kChannels - 1);
  return false;
}

bool ModelClass::CheckBone(const char16_t* op, int bone) {
  if (bone >= 0 && bone < m_BoneCount) return true;
  Report(u"%s: Bone index %i is out of bound. Use [0..%i].", op, bone, m_BoneCount - 1);
  return false;
}

bool ModelClass::CheckShape(const char16_t* op, int shape) {
  if (shape >= 0 && shape < m_ShapeCount) return true;
  Report(u"%s: Shape index %i is out of bound. Use [0..%i].", op, shape, m_ShapeCount - 1);
  return false;
}

bool ModelClass::CheckPoint(const char16_t* op, int shape, int point) {
  if (!CheckShape(op, shape)) return false;
  const ModelShape& s = m_Shapes[shape];
  if (point >= 0 && point < s.PointCount) return true;
  Report(u"%s: Point index %i is out of bound. The shape called %s have points in the range [0..%i].",
         op, point, OrEmpty(s.Name), s.PointCount - 1);
  return false;
}

// ---- model data ----

bool ModelClass::AllocateParts() {
  // Replaces any current list with an empty one of 8 parts. On allocation failure, the old list
  // stays in place.
  ModelPart* list = new (std::nothrow) ModelPart[8];
  if (!list) {
    Report(u"ModelClass::AllocateParts: Allocation error while allocating a new part list.\n");
    return false;
  }
  delete[] m_Parts;
  m_Parts = list;
  m_PartCapacity = 8;
  return true;
}

// Copies the parts in use into the new list by value; slots from m_PartCount up hold default
// parts. On failure, the old list and its capacity stay.
bool ModelClass::ReallocateParts(int newCapacity) {
  ModelPart* list = new (std::nothrow) ModelPart[newCapacity];
  if (!list) {
    Report(u"ModelClass::ReallocateParts: Allocation error while allocating a new part list.\n");
    return false;
  }
  std::copy(m_Parts, m_Parts + m_PartCount, list);
  delete[] m_Parts;
  m_Parts = list;
  m_PartCapacity = newCapacity;
  return true;
}

bool ModelClass::SetPartSizeAux(int part, int newSize) {
  // Only the capacity changes here. VertexCount is left alone, so callers must keep it within
  // newSize.
  if (newSize < 1) {
    Report(u"ModelClass::SetPartSizeAux: newSize < 1.\n");
    return false;
  }
  if (!CheckPart(u"SetPartSize", part)) return false;
  ModelPart& p = m_Parts[part];
  // realloc keeps the vertices in use and, for large arrays, moves pages instead of copying.
  auto* vertices = static_cast<ModelVertex*>(std::realloc(p.Vertices, sizeof(ModelVertex) * size_t(newSize)));
  if (!vertices) {
    // The old array and its capacity stay, so nothing is ever written into a missing array.
    Report(u"ModelClass::SetPartSizeAux2: Allocation error while allocating a new vertex buffer.\n");
    return false;
  }
  p.Vertices = vertices;
  p.VertexCapacity = newSize;
  return true;
}

// The model-wide flag is set even for a bad index, so the next UpdateGeometry still runs.
void ModelClass::PartHasBeenModified(int part) {
  if (CheckPart(u"PartHasBeenModified", part)) m_Parts[part].Modified = 1;
  m_GeometryChanged = 1;
}

// A counter that would go below zero is held at 0 and reported instead.
void ModelClass::DropUse(StructHeader* record) {
  if (!record) return;
  if (--record->UseCount < 0) {
    record->UseCount = 0;
    Report(kUseCounterNegative);
  }
}

// Frees everything a part owns and gives up its uses, leaving an empty slot that still counts in
// m_PartCount. An index out of range is ignored without a message. The part's triangles are
// subtracted from the model total.
void ModelClass::ReleasePart(int part) {
  if (part < 0 || part >= m_PartCount) return;
  ModelPart& p = m_Parts[part];
  std::free(p.Vertices);
  p.Vertices = nullptr;
  delete[] p.Name;
  p.Name = nullptr;
  if (p.VertexBuffer && m_pVertexBuffers) m_pVertexBuffers->ReleaseVertexBuffer(p.VertexBuffer);
  p.VertexBuffer = nullptr;
  // The channels hold uses of the renderer's records, whose header comes first.
  for (Shader_Struct*& s : p.Shader) {
    DropUse(reinterpret_cast<StructHeader*>(s));
    s = nullptr;
  }
  for (Texture_Struct*& t : p.Texture) {
    DropUse(reinterpret_cast<StructHeader*>(t));
    t = nullptr;
  }
  for (char16_t** names : {p.MissingTexture, p.MissingShader})
    for (int c = 0; c < kChannels; ++c) {
      delete[] names[c];
      names[c] = nullptr;
    }
  m_TriangleTotal -= p.VertexCount / 3;
  p.VertexCount = 0;
  p.VertexCapacity = 0;
}

// Parts are released before m_PartCount is cleared, because ReleasePart ignores any index at or
// past the count.
void ModelClass::DeallocateCollections() {
  for (int i = 0; i < m_BoneCount; ++i) delete[] m_Bones[i].Name;
  m_BoneCount = 0;
  delete[] m_Bones;
  m_Bones = nullptr;
  for (int i = 0; i < m_PartCount; ++i) ReleasePart(i);
  m_PartCount = 0;
  m_PartCapacity = 0;
  delete[] m_Parts;
  m_Parts = nullptr;
  // Shape point arrays are released with free and shape names with delete[].
  for (int i = 0; i < m_ShapeCount; ++i) {
    std::free(m_Shapes[i].Points);
    delete[] m_Shapes[i].Name;
  }
  m_ShapeCount = 0;
  m_ShapeCapacity = 0;
  delete[] m_Shapes;
  m_Shapes = nullptr;
  m_TriangleTotal = 0;
}

namespace {
// A name and value pair for settings that are chosen by name.
struct NamedSetting {
  const char16_t* Name;
  int Value;
};
constexpr NamedSetting kFilterNames[] = {{u"None", 0}, {u"Alpha", 1}};
constexpr NamedSetting kCullingNames[] = {{u"None", 0}, {u"AABB", 1}, {u"Radius", 2}};

// Compares case-insensitively and treats a null name as empty. value is written only on a match,
// so "alpha" gives 1, while an unknown name leaves value as it was.
template <size_t N>
bool FindSetting(const NamedSetting (&table)[N], const char16_t* name, int& value) {
  for (const NamedSetting& s : table)
    if (EqualsIgnoreCase(s.Name, OrEmpty(name))) {
      value = s.Value;
      return true;
    }
  return false;
}
}  // namespace

// An unknown name is reported, and the setting falls back to 0, which the table names "None".
void ModelClass::SetFilterUsingName(const char16_t* name, const char16_t* caller) {
  if (FindSetting(kFilterNames, name, m_FilterType)) return;
  Report(u"%s: \"%s\" is not a valid filter name. Use \"None\" or \"Alpha\".", caller, OrEmpty(name));
  m_FilterType = 0;
}

void ModelClass::SetCullingUsingName(const char16_t* name, const char16_t* caller) {
  if (FindSetting(kCullingNames, name, m_CullingType)) return;
  Report(u"%s: \"%s\" is not a valid culling name. Use \"None\", \"AABB\" or \"Radius\".", caller,
         OrEmpty(name));
  m_CullingType = 0;
}

// ---- parts and triangles ----

int ModelClass::CreateNewPart(const char16_t* name, int preallocatedTriangleCount) {
  // When the list is full, its capacity doubles (8, then 16, then 32). A null list gets a fresh
  // list of 8 instead.
  if (m_PartCount >= m_PartCapacity) {
    if (!m_Parts ? !AllocateParts() : !ReallocateParts(m_PartCapacity * 2)) return -1;
  }
  // Clamped to the model's limit, so a huge request neither overflows nor asks for more than
  // a model can ever hold.
  int triangles = std::clamp(preallocatedTriangleCount, 1, kMaxTriangles);
  char16_t* copy = DuplicateText(OrEmpty(name));
  if (!copy) {
    Report(u"ModelClass::CreateNewPart: Access violation while duplicating the part name.\n");
    return -1;
  }
  // The count goes up before sizing, because SetPartSizeAux rejects any index that is not below
  // m_PartCount.
  int index = m_PartCount++;
  m_Parts[index] = ModelPart{};
  // Every texture channel starts with override -1, the same value GetPartTextureOverride returns
  // on failure.
  for (int& o : m_Parts[index].TextureOverride) o = -1;
  m_Parts[index].Name = copy;
  // Room for the clamped triangle count is reserved, but VertexCount stays 0, so the part starts
  // with no triangles. A request of 0 or less reserves one triangle, which is 3 vertices.
  if (!SetPartSizeAux(index, triangles * 3)) {
    // On failure, the name copy is freed and the slot and count are rolled back, so no trace of
    // the half-made part remains.
    delete[] copy;
    m_Parts[index] = ModelPart{};
    --m_PartCount;
    return -1;
  }
  PartHasBeenModified(index);
  return index;
}

// Moves the last part into the freed slot, so the last part takes the deleted index. ReleasePart
// runs first, so the deleted part's vertices, names and uses are gone before its slot is
// overwritten.
void ModelClass::DeletePart(int part) {
  if (!CheckPart(u"DeletePart", part)) return;
  ReleasePart(part);
  if (part != m_PartCount - 1) m_Parts[part] = m_Parts[m_PartCount - 1];
  // The vacated last slot is reset, so the moved part's pointers are held in one slot only.
  m_Parts[--m_PartCount] = ModelPart{};
  // The deleted vertices no longer count towards the bounds.
  m_BoundsChanged = 1;
  m_GeometryChanged = 1;
}

void ModelClass::DeletePart_PreserveOrder(int part) {
  if (!CheckPart(u"DeletePart_PreserveOrder", part)) return;
  ReleasePart(part);
  // Each later part moves down one index, which keeps the drawing order.
  std::copy(m_Parts + part + 1, m_Parts + m_PartCount, m_Parts + part);
  m_Parts[--m_PartCount] = ModelPart{};
  m_GeometryChanged = 1;
  m_BoundsChanged = 1;
}

// Only the order changes. No flags are set, and each part keeps its own vertex buffer.
void ModelClass::SwapPartRenderingOrder(int partA, int partB) {
  if (!CheckPart(u"SwapPartRenderingOrder", partA) || !CheckPart(u"SwapPartRenderingOrder", partB))
    return;
  std::swap(m_Parts[partA], m_Parts[partB]);
}

int ModelClass::InsertTriangleToPart(int part) {
  if (!CheckPart(u"InsertTriangleToPart", part)) return -1;
  PartHasBeenModified(part);
  m_BoundsChanged = 1;
  m_GeometryChanged = 1;
  return AddTriangle(part);
}

// Appends a default triangle and returns its index. It returns -1 for a bad part, a full model or
// a failed allocation.
int ModelClass::AddTriangle(int part) {
  if (!CheckPart(u"AddTriangle", part)) return -1;
  // The limit covers the triangles of all parts together, tracked in m_TriangleTotal.
  if (m_TriangleTotal >= kMaxTriangles) {
    Report(u"ModelClass::AddTriangle: The maximum number of triangles per model is exceeded. You can "
           u"not have more than 1000000 triangles in the same model.");
    return -1;
  }
  ModelPart& p = m_Parts[part];
  if (p.VertexCount + 3 > p.VertexCapacity) {
    // Capacity doubles, grows by at least three vertices and never passes the model limit; the
    // 64-bit math keeps the doubling from overflowing. For example, a part with capacity 3 and
    // count 3 grows to 6, and the new triangle gets index 1.
    int64_t grown = std::max<int64_t>(int64_t(p.VertexCapacity) * 2, p.VertexCount + 3);
    if (!SetPartSizeAux(part, int(std::min<int64_t>(grown, int64_t(kMaxTriangles) * 3)))) return -1;
  }
  int t = p.VertexCount / 3;
  p.VertexCount += 3;
  ++m_TriangleTotal;
  for (int i = 0; i < 3; ++i) p.Vertices[3 * t + i] = DefaultVertex;
  PartHasBeenModified(part);
  m_BoundsChanged = 1;
  return t;
}

// ---- vertex attributes ----

void ModelClass::SetVertexFloats(const char16_t* op, int p, int t, int v, int first, int count,
                                 const float* values) {
  // count floats starting at offset first are copied in one block, so callers must pass a range
  // that lies inside one vertex.
  if (!CheckVertex(op, p, t, v)) return;
  std::memcpy(VertexAt(p, t, v)->Data + first, values, sizeof(float) * size_t(count));
  PartHasBeenModified(p);
  // Only writes that start within the position floats mark the bounds as changed.
  if (first < ModelVertex::kPos + 3) m_BoundsChanged = 1;  // a position moved
}

// On failure, out is left as the caller filled it, which is how each getter chooses its failure
// value.
bool ModelClass::GetVertexFloats(const char16_t* op, int p, int t, int v, int first, int count,
                                 float* out) {
  if (!CheckVertex(op, p, t, v)) return false;
  std::memcpy(out, VertexAt(p, t, v)->Data + first, sizeof(float) * size_t(count));
  return true;
}

void ModelClass::Vertice_SetFloat(const char16_t* op, int p, int t, int v, int floatIndex, float value) {
  // The reader's path for every vertex value: the same checks and flags as SetVertexFloats,
  // with a plain store.
  if (!CheckVertex(op, p, t, v)) return;
  VertexAt(p, t, v)->Data[floatIndex] = value;
  m_Parts[p].Modified = 1;
  m_GeometryChanged = 1;
  if (floatIndex < ModelVertex::kPos + 3) m_BoundsChanged = 1;
}

// Each expansion defines a setter through SetVertexFloats and a getter through GetVertexFloats
// that returns zeros for a bad index.
#define VERTEX_GROUP3(Name, First)                                                      \
  void ModelClass::Vertice_Set##Name(int p, int t, int v, float x, float y, float z) { \
    const float f[3] = {x, y, z};                                                      \
    SetVertexFloats(u"Vertice_Set" #Name, p, t, v, First, 3, f);                       \
  }                                                                                    \
  ModelFloat3 ModelClass::Vertice_Get##Name(int p, int t, int v) {                     \
    float f[3] = {0, 0, 0};                                                            \
    GetVertexFloats(u"Vertice_Get" #Name, p, t, v, First, 3, f);                       \
    return {f[0], f[1], f[2]};                                                         \
  }
// Works like VERTEX_GROUP3 with four floats. FailW is the fourth value returned for a bad index;
// for bone data it is -1, so a failed read looks like a vertex with no bone.
#define VERTEX_GROUP4(Name, First, FailW)                                                        \
  void ModelClass::Vertice_Set##Name(int p, int t, int v, float a, float b, float c, float d) { \
    const float f[4] = {a, b, c, d};                                                            \
    SetVertexFloats(u"Vertice_Set" #Name, p, t, v, First, 4, f);                                \
  }                                                                                             \
  ModelFloat4 ModelClass::Vertice_Get##Name(int p, int t, int v) {                              \
    float f[4] = {0, 0, 0, FailW};                                                              \
    GetVertexFloats(u"Vertice_Get" #Name, p, t, v, First, 4, f);                                \
    return {f[0], f[1], f[2], f[3]};                                                            \
  }
VERTEX_GROUP3(Pos, ModelVertex::kPos)
VERTEX_GROUP3(Normal, ModelVertex::kNormal)
VERTEX_GROUP4(TexCoord, ModelVertex::kTexCoord, 0.0f)
VERTEX_GROUP4(Color, ModelVertex::kColor, 0.0f)
VERTEX_GROUP4(A, ModelVertex::kA, 0.0f)
VERTEX_GROUP4(B, ModelVertex::kB, 0.0f)
VERTEX_GROUP4(BoneData, ModelVertex::kBoneData, -1.0f)
#undef VERTEX_GROUP3
#undef VERTEX_GROUP4

void ModelClass::Vertice_SetSelected(int p, int t, int v, float value) {
  SetVertexFloats(u"Vertice_SetSelected", p, t, v, ModelVertex::kSelected, 1, &value);
}

float ModelClass::Vertice_GetSelected(int p, int t, int v) {
  float f = 0;
  GetVertexFloats(u"Vertice_GetSelected", p, t, v, ModelVertex::kSelected, 1, &f);
  return f;
}

// Writes every float of the vertex at once. Since the block starts at 0, the bounds are always
// marked as changed.
void ModelClass::Vertice_SetAll(int p, int t, int v, const ModelVertex& vertex) {
  SetVertexFloats(u"Vertice_SetAll", p, t, v, 0, ModelVertex::kFloats, vertex.Data);
}

// A bad index returns DefaultVertex rather than zeros.
ModelVertex ModelClass::Vertice_GetAll(int p, int t, int v) {
  ModelVertex out = DefaultVertex;
  GetVertexFloats(u"Vertice_GetAll", p, t, v, 0, ModelVertex::kFloats, out.Data);
  return out;
}

// The single-float setters address Data by fixed offsets: position 0 to 2, texture coordinates 3
// to 6, color 7 to 10, normal 11 to 13, A 15 to 18, B 19 to 22 and bone data 23 to 26.
#define VERTEX_SINGLE(Name, Index) \
  void ModelClass::Vertice_Set##Name(int p, int t, int v, float value) { \
    Vertice_SetFloat(u"Vertice_Set" #Name, p, t, v, Index, value);      \
  }
VERTEX_SINGLE(Pos_X, 0)
VERTEX_SINGLE(Pos_Y, 1)
VERTEX_SINGLE(Pos_Z, 2)
VERTEX_SINGLE(TexCoord_U1, 3)
VERTEX_SINGLE(TexCoord_V1, 4)
VERTEX_SINGLE(TexCoord_U2, 5)
VERTEX_SINGLE(TexCoord_V2, 6)
VERTEX_SINGLE(Color_R, 7)
VERTEX_SINGLE(Color_G, 8)
VERTEX_SINGLE(Color_B, 9)
VERTEX_SINGLE(Color_A, 10)
VERTEX_SINGLE(Normal_X, 11)
VERTEX_SINGLE(Normal_Y, 12)
VERTEX_SINGLE(Normal_Z, 13)
VERTEX_SINGLE(A_X, 15)
VERTEX_SINGLE(A_Y, 16)
VERTEX_SINGLE(A_Z, 17)
VERTEX_SINGLE(A_W, 18)
VERTEX_SINGLE(B_X, 19)
VERTEX_SINGLE(B_Y, 20)
VERTEX_SINGLE(B_Z, 21)
VERTEX_SINGLE(B_W, 22)
VERTEX_SINGLE(BoneData_X, 23)
VERTEX_SINGLE(BoneData_Y, 24)
VERTEX_SINGLE(BoneData_Z, 25)
VERTEX_SINGLE(BoneData_W, 26)
#undef VERTEX_SINGLE

// ---- part properties ----

const char16_t* ModelClass::GetPartName(int part) {
  // Returns an empty string, never null, both for a bad part and for a part without a name.
  return CheckPart(u"GetPartName", part) ? OrEmpty(m_Parts[part].Name) : u"";
}

// The copy is made before the old name is freed, so a failed copy keeps the old name.
void ModelClass::SetPartName(int part, const char16_t* name) {
  if (!CheckPart(u"SetPartName", part)) return;
  char16_t* copy = DuplicateText(OrEmpty(name));
  if (!copy) {
    Report(u"SetPartName: Access violation while duplicating the new name.\n");
    return;
  }
  delete[] m_Parts[part].Name;
  m_Parts[part].Name = copy;
}

// Returns -1 for a bad part; otherwise the number of whole triangles, VertexCount / 3.
int ModelClass::GetTriangleCountFromPart(int part) {
  return CheckPart(u"GetTriangleCountFromPart", part) ? m_Parts[part].VertexCount / 3 : -1;
}

namespace {
// Keeps in name, for a null record, the file name that a record loaded from path would carry;
// a name that cannot be taken or copied is not kept.
void KeepMissingName(char16_t*& name, const void* record, const char16_t* path) {
  char16_t fileName[kMaxPathLength + 1] = {};  // path may be the old name
  if (!record && path) GetFileNameFromPath(path, fileName);
  // With a record present, or with no path, the buffer stays empty and the kept name is cleared
  // rather than replaced.
  char16_t* kept = *fileName ? DuplicateText(fileName) : nullptr;
  delete[] name;
  name = kept;
}
}  // namespace

// The old record's use is dropped before the new one is counted, so setting the same texture again
// leaves its counter where it was. A missing file name is kept only when texture is null.
void ModelClass::SetPartTexture(int part, int channel, Texture_Struct* texture, const char16_t* missingPath) {
  if (!CheckPart(u"SetPartTexture", part) || !CheckChannel(u"SetPartTexture", channel, true)) return;
  Texture_Struct*& slot = m_Parts[part].Texture[channel];
  DropUse(reinterpret_cast<StructHeader*>(slot));
  slot = texture;
  if (texture) ++reinterpret_cast<StructHeader*>(texture)->UseCount;
  KeepMissingName(m_Parts[part].MissingTexture[channel], texture, missingPath);
}

// Returns null for a bad part or channel, which is also what an empty channel holds.
Texture_Struct* ModelClass::GetPartTexture(int part, int channel) {
  if (!CheckPart(u"GetPartTexture", part) || !CheckChannel(u"GetPartTexture", channel, true))
    return nullptr;
  return m_Parts[part].Texture[channel];
}

const char16_t* ModelClass::GetPartMissingTexture(int part, int channel) {
  if (!CheckPart(u"GetPartMissingTexture", part) || !CheckChannel(u"GetPartMissingTexture", channel, true))
    return nullptr;
  return m_Parts[part].MissingTexture[channel];
}

// The override is stored without checking its range; the getter returns -1 for a bad part or
// channel.
void ModelClass::SetPartTextureOverride(int part, int channel, int overrideIndex) {
  if (!CheckPart(u"SetPartTextureOverride", part) ||
      !CheckChannel(u"SetPartTextureOverride", channel, true))
    return;
  m_Parts[part].TextureOverride[channel] = overrideIndex;
}

int ModelClass::GetPartTextureOverride(int part, int channel) {
  if (!CheckPart(u"GetPartTextureOverride", part) ||
      !CheckChannel(u"GetPartTextureOverride", channel, true))
    return -1;
  return m_Parts[part].TextureOverride[channel];
}

// Follows the same use counting and missing-name handling as SetPartTexture, but bad channels get
// the shader channel message.
void ModelClass::SetPartShader(int part, int channel, Shader_Struct* shader, const char16_t* missingPath) {
  if (!CheckPart(u"SetPartShader", part) || !CheckChannel(u"SetPartShader", channel, false)) return;
  Shader_Struct*& slot = m_Parts[part].Shader[channel];
  DropUse(reinterpret_cast<StructHeader*>(slot));
  slot = shader;
  if (shader) ++reinterpret_cast<StructHeader*>(shader)->UseCount;
  KeepMissingName(m_Parts[part].MissingShader[channel], shader, missingPath);
}

Shader_Struct* ModelClass::GetPartShader(int part, int channel) {
  if (!CheckPart(u"GetPartShader", part) || !CheckChannel(u"GetPartShader", channel, false))
    return nullptr;
  return m_Parts[part].Shader[channel];
}

const char16_t* ModelClass::GetPartMissingShader(int part, int channel) {
  if (!CheckPart(u"GetPartMissingShader", part) || !CheckChannel(u"GetPartMissingShader", channel, false))
    return nullptr;
  return m_Parts[part].MissingShader[channel];
}

// Detail levels are stored unchecked; the getters return -1 for a bad part.
void ModelClass::SetPartMinDetailLevel(int part, int level) {
  if (CheckPart(u"SetPartMinDetailLevel", part)) m_Parts[part].MinDetailLevel = level;
}

int ModelClass::GetPartMinDetailLevel(int part) {
  return CheckPart(u"GetPartMinDetailLevel", part) ? m_Parts[part].MinDetailLevel : -1;
}

void ModelClass::SetPartMaxDetailLevel(int part, int level) {
  if (CheckPart(u"SetPartMaxDetailLevel", part)) m_Parts[part].MaxDetailLevel = level;
}

int ModelClass::GetPartMaxDetailLevel(int part) {
  return CheckPart(u"GetPartMaxDetailLevel", part) ? m_Parts[part].MaxDetailLevel : -1;
}

// ---- triangle operations ----

void ModelClass::DeleteTriangle(int part, int triangle) {
  // Moves the last triangle into the hole, so the last triangle takes this index. The copy runs
  // only when the two triangles differ, so its ranges never overlap.
  if (!CheckTriangle(u"DeleteTriangle", part, triangle)) return;
  ModelPart& p = m_Parts[part];
  int last = p.VertexCount / 3 - 1;
  if (triangle != last) std::memcpy(&p.Vertices[3 * triangle], &p.Vertices[3 * last], 3 * sizeof(ModelVertex));
  p.VertexCount -= 3;
  --m_TriangleTotal;
  PartHasBeenModified(part);
  m_BoundsChanged = 1;
}

void ModelClass::DeleteTriangle_PreserveOrder(int part, int triangle) {
  if (!CheckTriangle(u"DeleteTriangle_PreserveOrder", part, triangle)) return;
  ModelPart& p = m_Parts[part];
  // The ranges overlap, which is why memmove is used. With 9 vertices and triangle 0, vertices 3
  // to 8 move down to 0 to 5.
  std::memmove(&p.Vertices[3 * triangle], &p.Vertices[3 * triangle + 3],
               sizeof(ModelVertex) * size_t(p.VertexCount - 3 * triangle - 3));
  p.VertexCount -= 3;
  --m_TriangleTotal;
  PartHasBeenModified(part);
  m_BoundsChanged = 1;
}

void ModelClass::SwapTriangleRenderingOrder(int part, int triangleA, int triangleB) {
  if (!CheckTriangle(u"SwapTriangleRenderingOrder", part, triangleA) ||
      !CheckTriangle(u"SwapTriangleRenderingOrder", part, triangleB))
    return;
  ModelPart& p = m_Parts[part];
  // Equal indices skip the swap but still mark the part as modified.
  if (triangleA != triangleB)
    std::swap_ranges(&p.Vertices[3 * triangleA], &p.Vertices[3 * triangleA + 3], &p.Vertices[3 * triangleB]);
  PartHasBeenModified(part);
}

void ModelClass::FlipTriangle(int part, int triangle) {
  if (!CheckTriangle(u"FlipTriangle", part, triangle)) return;
  ModelPart& p = m_Parts[part];
  // Swapping the first and third vertex reverses the triangle's winding.
  std::swap(p.Vertices[3 * triangle], p.Vertices[3 * triangle + 2]);
  PartHasBeenModified(part);
}

// ---- bounds and geometry ----

void ModelClass::ComputeBounds() {
  // The bounds start at plus and minus 1e12, so the first vertex sets both ends. With no vertices,
  // the minimum stays at 1e12, the maximum at -1e12, and the centre and radius come out as 0.
  const float big = 1e12f;
  ModelFloat3 lo{big, big, big}, hi{-big, -big, -big};
  float radius2 = 0;
  for (int pi = 0; pi < m_PartCount; ++pi) {
    const ModelPart& p = m_Parts[pi];
    for (int i = 0; i < p.VertexCount; ++i) {
      const float* pos = p.Vertices[i].Data;
      lo.X = std::min(lo.X, pos[0]), hi.X = std::max(hi.X, pos[0]);
      lo.Y = std::min(lo.Y, pos[1]), hi.Y = std::max(hi.Y, pos[1]);
      lo.Z = std::min(lo.Z, pos[2]), hi.Z = std::max(hi.Z, pos[2]);
      // The radius is the distance of the farthest vertex from the model origin, not from the box
      // centre. For example, vertices (1,0,0) and (3,0,0) give centre (2,0,0) and radius 3.
      radius2 = std::max(radius2, pos[0] * pos[0] + pos[1] * pos[1] + pos[2] * pos[2]);
    }
  }
  m_BoundMin = lo;
  m_BoundMax = hi;
  m_BoundCentre = {(lo.X + hi.X) / 2, (lo.Y + hi.Y) / 2, (lo.Z + hi.Z) / 2};
  m_BoundRadius = std::sqrt(radius2);
}

// The old buffer is released before a new one is made. An empty part, or a model with no buffer
// service, is left with no buffer.
void ModelClass::RebuildVertexBuffer(int part) {
  if (part < 0 || part >= m_PartCount) return;
  ModelPart& p = m_Parts[part];
  if (p.VertexBuffer && m_pVertexBuffers) m_pVertexBuffers->ReleaseVertexBuffer(p.VertexBuffer);
  p.VertexBuffer = nullptr;
  if (p.VertexCount > 0 && m_pVertexBuffers)
    p.VertexBuffer = m_pVertexBuffers->CreateVertexBuffer(p.Vertices, p.VertexCount);
}

// Does nothing unless some change set m_GeometryChanged. It then rebuilds only the modified parts,
// and recomputes the bounds only when they were flagged.
void ModelClass::UpdateGeometry() {
  if (!m_GeometryChanged) return;
  for (int i = 0; i < m_PartCount; ++i) {
    if (!m_Parts[i].Modified) continue;
    RebuildVertexBuffer(i);
    m_Parts[i].Modified = 0;
  }
  if (m_BoundsChanged) {
    m_BoundsChanged = 0;
    ComputeBounds();
  }
  m_GeometryChanged = 0;
}

// Part -1 is visible at every level, while other bad indices and empty parts are hidden. The level
// range is inclusive: min 1 and max 1 show the part at level 1 only.
bool ModelClass::IsPartVisibleAtDetailLevel(int part, int detailLevel) const {
  if (part == -1) return true;
  if (part < 0 || part >= m_PartCount) return false;
  const ModelPart& p = m_Parts[part];
  return p.VertexCount >= 1 && p.MinDetailLevel <= detailLevel && detailLevel <= p.MaxDetailLevel;
}
