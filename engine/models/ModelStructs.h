// The engine's models: ModelClass (parts of 27-float vertices with their shader and texture
// channels, up to 64 bones, collision-shape descriptions, settings and bounds), the model record
// Model_Struct and the bone frame record BoneFrame_Struct.
#pragma once
#include <cstdint>

#include "engine/core/StructHeader.h"

class MessageQueue;
struct Texture_Struct;  // the renderer's records; every engine record begins with StructHeader
struct Shader_Struct;

struct ModelFloat3 {
  float X = 0, Y = 0, Z = 0;
};
struct ModelFloat4 {
  float X = 0, Y = 0, Z = 0, W = 0;
};

// One vertex: 27 floats, in the order of the vertex buffer format (108 bytes).
struct ModelVertex {
  enum : int {
    kPos = 0,        // X, Y, Z
    kTexCoord = 3,   // U1, V1, U2, V2
    kColor = 7,      // R, G, B, A
    kNormal = 11,    // X, Y, Z
    kSelected = 14,  // > 0.5 counts as selected in the editor
    kA = 15,         // X, Y, Z, W
    kB = 19,         // X, Y, Z, W
    kBoneData = 23,  // position in the bone's space, bone index as a float (-1 unbound)
    kFloats = 27,
  };
  float Data[kFloats];
};
static_assert(sizeof(ModelVertex) == 108);

// Colour (1, 1, 1, 1), bone index -1, everything else 0.
extern const ModelVertex DefaultVertex;

// The renderer's side of part drawing: builds and releases the GPU vertex buffer of a part.
// A model without one (tests, tools) keeps no buffers.
class ModelVertexBuffers {
 public:
  virtual ~ModelVertexBuffers() = default;
  // A buffer of vertexCount vertices initialised from vertices, or null on failure.
  virtual void* CreateVertexBuffer(const ModelVertex* vertices, int vertexCount) = 0;
  virtual void ReleaseVertexBuffer(void* buffer) = 0;
};

struct ModelPart {
  ModelVertex* Vertices = nullptr;  // VertexCapacity vertices, three per triangle
  int VertexCapacity = 0;
  int VertexCount = 0;            // a multiple of 3
  void* VertexBuffer = nullptr;   // from ModelVertexBuffers; null until built or when empty
  char16_t* Name = nullptr;       // owned copy, at most 259 characters
  Texture_Struct* Texture[16] = {};   // each holds one use of its record
  int TextureOverride[16] = {};       // -1 none, else the instance's override channel
  Shader_Struct* Shader[16] = {};     // each holds one use of its record
  // Owned copies (null when none) of the file names of channels whose file could not be
  // loaded: such a channel is empty for drawing and for the getters, and a save writes the name
  // back so that opening and saving a model whose media is missing keeps its references.
  char16_t* MissingTexture[16] = {};
  char16_t* MissingShader[16] = {};
  uint8_t Modified = 0;
  int MinDetailLevel = 0;  // 0 low, 1 medium, 2 high
  int MaxDetailLevel = 2;
};

struct ModelBone {
  char16_t* Name = nullptr;
  int ParentIndex = -1;
  float Length = 1.0f;
  ModelFloat3 ObjectSpacePos;
  ModelFloat3 ParentSpacePos;
  ModelFloat3 YAxis{0, 1, 0};
  ModelFloat3 ZAxis{0, 0, 1};
  ModelFloat3 UserData;
};

// A bone as the bone constant buffers and bone frames hold it: (position, user x),
// (Y axis, user y), (Z axis, user z).
struct BoneEntry {
  float Rows[3][4];
};
static_assert(sizeof(BoneEntry) == 48);
extern const BoneEntry DefaultBoneEntry;  // (0,0,0,0), (0,1,0,0), (0,0,1,0)

// A point of a shape with its offset vector (the outward offset the editor gives convex-hull
// points); the offset travels with the point through insertion, deletion, reordering and copies,
// and is not part of the model file.
struct ModelShapePoint {
  float X = 0, Y = 0, Z = 0;
  float OX = 0, OY = 0, OZ = 0;
};

struct ModelShape {
  int ShapeType = 0;  // collision-shape type code; any value is kept
  int CollisionType = 0;
  ModelFloat3 Pos;
  ModelFloat3 XAxis{1, 0, 0};
  ModelFloat3 YAxis{0, 1, 0};
  ModelFloat3 ZAxis{0, 0, 1};
  float Radius = 1.0f, HalfWidth = 1.0f, HalfHeight = 1.0f, HalfDepth = 1.0f;
  ModelShapePoint* Points = nullptr;
  int PointCount = 0;
  int PointCapacity = 0;
  char16_t* Name = nullptr;
};

// Everything one model consists of, edited through the operations below. Every operation
// checks its indices (part, then triangle/bone/shape/point, then vertex, then channel), queues
// one message naming itself on the first failure and then changes nothing.
class ModelClass {
 public:
  static constexpr int kMaxTriangles = 1000000;  // in the whole model
  static constexpr int kMaxBones = 64;
  static constexpr int kChannels = 16;

  ModelClass() = default;
  ModelClass(MessageQueue* queue, ModelVertexBuffers* buffers = nullptr);
  ~ModelClass();
  ModelClass(const ModelClass&) = delete;
  ModelClass& operator=(const ModelClass&) = delete;

  // Model data
  bool AllocateParts();
  bool ReallocateParts(int newCapacity);
  bool SetPartSizeAux(int part, int newSize);
  void PartHasBeenModified(int part);
  void ReleasePart(int part);
  void DeallocateCollections();
  void SetFilterUsingName(const char16_t* name, const char16_t* caller);
  void SetCullingUsingName(const char16_t* name, const char16_t* caller);

  // Parts and triangles
  int CreateNewPart(const char16_t* name, int preallocatedTriangleCount);
  void DeletePart(int part);
  void DeletePart_PreserveOrder(int part);
  void SwapPartRenderingOrder(int partA, int partB);
  int InsertTriangleToPart(int part);
  int AddTriangle(int part);

  // Vertex attributes, addressed by (part, triangle, vertex 0..2)
  void Vertice_SetPos(int p, int t, int v, float x, float y, float z);
  void Vertice_SetTexCoord(int p, int t, int v, float u1, float v1, float u2, float v2);
  void Vertice_SetColor(int p, int t, int v, float r, float g, float b, float a);
  void Vertice_SetNormal(int p, int t, int v, float x, float y, float z);
  void Vertice_SetSelected(int p, int t, int v, float value);
  void Vertice_SetA(int p, int t, int v, float x, float y, float z, float w);
  void Vertice_SetB(int p, int t, int v, float x, float y, float z, float w);
  void Vertice_SetBoneData(int p, int t, int v, float x, float y, float z, float w);
  void Vertice_SetAll(int p, int t, int v, const ModelVertex& vertex);
  ModelFloat3 Vertice_GetPos(int p, int t, int v);
  ModelFloat4 Vertice_GetTexCoord(int p, int t, int v);
  ModelFloat4 Vertice_GetColor(int p, int t, int v);
  ModelFloat3 Vertice_GetNormal(int p, int t, int v);
  float Vertice_GetSelected(int p, int t, int v);
  ModelFloat4 Vertice_GetA(int p, int t, int v);
  ModelFloat4 Vertice_GetB(int p, int t, int v);
  ModelFloat4 Vertice_GetBoneData(int p, int t, int v);
  ModelVertex Vertice_GetAll(int p, int t, int v);
  void Vertice_SetPos_X(int p, int t, int v, float value);
  void Vertice_SetPos_Y(int p, int t, int v, float value);
  void Vertice_SetPos_Z(int p, int t, int v, float value);
  void Vertice_SetTexCoord_U1(int p, int t, int v, float value);
  void Vertice_SetTexCoord_V1(int p, int t, int v, float value);
  void Vertice_SetTexCoord_U2(int p, int t, int v, float value);
  void Vertice_SetTexCoord_V2(int p, int t, int v, float value);
  void Vertice_SetColor_R(int p, int t, int v, float value);
  void Vertice_SetColor_G(int p, int t, int v, float value);
  void Vertice_SetColor_B(int p, int t, int v, float value);
  void Vertice_SetColor_A(int p, int t, int v, float value);
  void Vertice_SetNormal_X(int p, int t, int v, float value);
  void Vertice_SetNormal_Y(int p, int t, int v, float value);
  void Vertice_SetNormal_Z(int p, int t, int v, float value);
  void Vertice_SetA_X(int p, int t, int v, float value);
  void Vertice_SetA_Y(int p, int t, int v, float value);
  void Vertice_SetA_Z(int p, int t, int v, float value);
  void Vertice_SetA_W(int p, int t, int v, float value);
  void Vertice_SetB_X(int p, int t, int v, float value);
  void Vertice_SetB_Y(int p, int t, int v, float value);
  void Vertice_SetB_Z(int p, int t, int v, float value);
  void Vertice_SetB_W(int p, int t, int v, float value);
  void Vertice_SetBoneData_X(int p, int t, int v, float value);
  void Vertice_SetBoneData_Y(int p, int t, int v, float value);
  void Vertice_SetBoneData_Z(int p, int t, int v, float value);
  void Vertice_SetBoneData_W(int p, int t, int v, float value);
  // One float of the vertex (ModelVertex index 0..26) under the caller's operation name; the
  // single-component setters and the model file reader share it.
  void Vertice_SetFloat(const char16_t* op, int p, int t, int v, int floatIndex, float value);

  // Part properties
  const char16_t* GetPartName(int part);  // "" on failure
  void SetPartName(int part, const char16_t* name);
  int GetTriangleCountFromPart(int part);
  // Every set replaces the channel's missing file name: with missingPath's file-name part when
  // the record is null and missingPath names a file (the name a model file or a host gave,
  // or a missing name kept by another channel), else with none.
  void SetPartTexture(int part, int channel, Texture_Struct* texture, const char16_t* missingPath = nullptr);
  Texture_Struct* GetPartTexture(int part, int channel);
  const char16_t* GetPartMissingTexture(int part, int channel);  // null when none
  void SetPartTextureOverride(int part, int channel, int overrideIndex);
  int GetPartTextureOverride(int part, int channel);
  void SetPartShader(int part, int channel, Shader_Struct* shader, const char16_t* missingPath = nullptr);
  Shader_Struct* GetPartShader(int part, int channel);
  const char16_t* GetPartMissingShader(int part, int channel);  // null when none
  void SetPartMinDetailLevel(int part, int level);
  int GetPartMinDetailLevel(int part);
  void SetPartMaxDetailLevel(int part, int level);
  int GetPartMaxDetailLevel(int part);

  // Triangle operations
  void DeleteTriangle(int part, int triangle);
  void DeleteTriangle_PreserveOrder(int part, int triangle);
  void SwapTriangleRenderingOrder(int part, int triangleA, int triangleB);
  void FlipTriangle(int part, int triangle);

  // Bounds and geometry: UpdateGeometry rebuilds the buffers of changed parts and the bounds.
  void ComputeBounds();
  void UpdateGeometry();
  void RebuildVertexBuffer(int part);
  bool IsPartVisibleAtDetailLevel(int part, int detailLevel) const;
  // Draws the parts (all for part -1) visible at the detail level with the shader of the channel
  // (or the override, or the default material shader) on the engine's immediate context, with
  // their textures or the instance's 16 texture overrides. The constant buffers are the caller's.
  // A part without a shader in the channel is drawn with the default material shader unless
  // skipPartsWithoutShader is set.
  struct RenderOptions {
    unsigned int shaderChannel = 0;
    Shader_Struct* defaultMaterialShader = nullptr;
    Texture_Struct* defaultTexture = nullptr;
    const struct TextureOverride* overrides = nullptr;
    int detailLevel = 0;
    Shader_Struct* overrideShader = nullptr;
    int part = -1;
    bool skipPartsWithoutShader = false;
  };
  int Render(class EngineCore& engine, const RenderOptions& options);

  // Bones
  int CreateNewBone(const char16_t* name);
  void DeleteBone(int bone);
  void DeleteBone_PreserveOrder(int bone);
  void SwapBoneHierarchyOrder(int boneA, int boneB);
  const char16_t* GetBoneName(int bone);
  void SetBoneName(int bone, const char16_t* name);
  void Bone_SetParentIndex(int bone, int parent);
  int Bone_GetParentIndex(int bone);
  void Bone_SetLength(int bone, float length);
  float Bone_GetLength(int bone);
  void Bone_SetObjectSpacePos(int bone, float x, float y, float z);
  ModelFloat3 Bone_GetObjectSpacePos(int bone);
  void Bone_SetParentSpacePos(int bone, float x, float y, float z);
  ModelFloat3 Bone_GetParentSpacePos(int bone);
  void Bone_SetYAxis(int bone, float x, float y, float z);
  ModelFloat3 Bone_GetYAxis(int bone);
  void Bone_SetZAxis(int bone, float x, float y, float z);
  ModelFloat3 Bone_GetZAxis(int bone);
  void Bone_SetUserData(int bone, float x, float y, float z);
  ModelFloat3 Bone_GetUserData(int bone);
  BoneEntry Bone_GetBone(int bone);
  void Bone_SetObjectSpacePosX(int bone, float value);
  void Bone_SetObjectSpacePosY(int bone, float value);
  void Bone_SetObjectSpacePosZ(int bone, float value);
  void Bone_SetParentSpaceX(int bone, float value);
  void Bone_SetParentSpaceY(int bone, float value);
  void Bone_SetParentSpaceZ(int bone, float value);
  void Bone_SetYAxisX(int bone, float value);
  void Bone_SetYAxisY(int bone, float value);
  void Bone_SetYAxisZ(int bone, float value);
  void Bone_SetZAxisX(int bone, float value);
  void Bone_SetZAxisY(int bone, float value);
  void Bone_SetZAxisZ(int bone, float value);
  void Bone_SetUserDataX(int bone, float value);
  void Bone_SetUserDataY(int bone, float value);
  void Bone_SetUserDataZ(int bone, float value);

  // Collision-shape descriptions
  int CreateNewShape(const char16_t* name, int shapeType);
  bool ReallocateShapes(int newCapacity);
  void DeleteShape(int shape);
  void DeleteShape_PreserveOrder(int shape);
  void SwapShapeOrder(int shapeA, int shapeB);
  const char16_t* GetShapeName(int shape);
  void SetShapeName(int shape, const char16_t* name);
  void Shape_SetShapeType(int shape, int type);
  int Shape_GetShapeType(int shape);
  void Shape_SetCollisionType(int shape, int type);
  int Shape_GetCollisionType(int shape);
  void Shape_SetRadius(int shape, float value);
  float Shape_GetRadius(int shape);
  void Shape_SetHalfWidth(int shape, float value);
  float Shape_GetHalfWidth(int shape);
  void Shape_SetHalfHeight(int shape, float value);
  float Shape_GetHalfHeight(int shape);
  void Shape_SetHalfDepth(int shape, float value);
  float Shape_GetHalfDepth(int shape);
  void Shape_SetPos(int shape, float x, float y, float z);
  ModelFloat3 Shape_GetPos(int shape);
  void Shape_SetXAxis(int shape, float x, float y, float z);
  ModelFloat3 Shape_GetXAxis(int shape);
  void Shape_SetYAxis(int shape, float x, float y, float z);
  ModelFloat3 Shape_GetYAxis(int shape);
  void Shape_SetZAxis(int shape, float x, float y, float z);
  ModelFloat3 Shape_GetZAxis(int shape);
  void Shape_SetPosX(int shape, float value);
  void Shape_SetPosY(int shape, float value);
  void Shape_SetPosZ(int shape, float value);
  void Shape_SetXAxisX(int shape, float value);
  void Shape_SetXAxisY(int shape, float value);
  void Shape_SetXAxisZ(int shape, float value);
  void Shape_SetYAxisX(int shape, float value);
  void Shape_SetYAxisY(int shape, float value);
  void Shape_SetYAxisZ(int shape, float value);
  void Shape_SetZAxisX(int shape, float value);
  void Shape_SetZAxisY(int shape, float value);
  void Shape_SetZAxisZ(int shape, float value);
  int Shape_GetNumberOfPoints(int shape);
  ModelFloat3 Shape_GetPoint(int shape, int point);
  void Shape_SetPoint(int shape, int point, float x, float y, float z);
  ModelFloat3 Shape_GetPointOffset(int shape, int point);
  void Shape_SetPointOffset(int shape, int point, float x, float y, float z);
  void Shape_SetPointX(int shape, int point, float value);
  void Shape_SetPointY(int shape, int point, float value);
  void Shape_SetPointZ(int shape, int point, float value);
  int Shape_InsertPointToShape(int shape, float x, float y, float z);
  bool SetPointArraySizeAux(int shape, int newSize);
  void Shape_DeletePoint(int shape, int point);
  void Shape_DeletePoint_PreserveOrder(int shape, int point);
  void Shape_SwapPointOrder(int shape, int pointA, int pointB);

  // Index checks: true when valid, else one queued message naming op.
  bool CheckPart(const char16_t* op, int part);
  bool CheckTriangle(const char16_t* op, int part, int triangle);
  bool CheckVertex(const char16_t* op, int part, int triangle, int vertex);
  bool CheckBone(const char16_t* op, int bone);
  bool CheckShape(const char16_t* op, int shape);
  bool CheckPoint(const char16_t* op, int shape, int point);

  int TriangleTotal() const { return m_TriangleTotal; }

  // Fields read by the renderer, the engine core and the debug report.
  int m_VertexStride = 108;
  int m_VertexOffset = 0;
  ModelBone* m_Bones = nullptr;  // room for 64 from the first bone on
  int m_BoneCount = 0;
  ModelPart* m_Parts = nullptr;
  int m_PartCount = 0;
  int m_PartCapacity = 0;
  ModelShape* m_Shapes = nullptr;
  int m_ShapeCount = 0;
  int m_ShapeCapacity = 0;
  int m_FilterType = 0;   // 0 None, 1 Alpha
  int m_CullingType = 1;  // 0 None, 1 AABB, 2 Radius
  float m_BoundMultiplier = 1.0f;
  uint8_t m_BoundsChanged = 0;
  uint8_t m_GeometryChanged = 0;
  char16_t m_FileName[260] = {};
  ModelFloat3 m_BoundMin, m_BoundMax, m_BoundCentre;
  float m_BoundRadius = 0;
  MessageQueue* m_pMessageQueue = nullptr;
  ModelVertexBuffers* m_pVertexBuffers = nullptr;

 private:
  void Report(const char16_t* format, ...);
  bool CheckChannel(const char16_t* op, int channel, bool texture);
  ModelVertex* VertexAt(int p, int t, int v) { return &m_Parts[p].Vertices[3 * t + v]; }
  void SetVertexFloats(const char16_t* op, int p, int t, int v, int first, int count,
                       const float* values);
  bool GetVertexFloats(const char16_t* op, int p, int t, int v, int first, int count, float* out);
  ModelBone* BoneFor(const char16_t* op, int bone) { return CheckBone(op, bone) ? &m_Bones[bone] : nullptr; }
  ModelShape* ShapeFor(const char16_t* op, int shape) { return CheckShape(op, shape) ? &m_Shapes[shape] : nullptr; }
  void DropUse(StructHeader* record);
  void MovePartDown(int from);

  int m_TriangleTotal = 0;  // kept up to date so AddTriangle need not sum the parts
};

// The model record (reference type 4).
struct Model_Struct {
  StructHeader Header;
  ModelClass Model;
};

// The bone frame record (reference type 10): one pose of 64 bones that instances borrow.
struct BoneFrame_Struct {
  StructHeader Header;
  BoneEntry Bones[ModelClass::kMaxBones];
};
