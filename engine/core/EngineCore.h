// The one engine object of a control: every engine-wide setting with its default, the device,
// sound and physics objects, the thirteen per-kind collections with the reference table, the
// model-text reader's and writer's state, and the pointer to the control's message queue.
// Its destructor is the release of everything, in a fixed order of 49 guarded steps.
#pragma once
#include <cstdint>

#include "engine/core/Collections.h"
#include "engine/core/ListNode.h"
#include "engine/physics/PhysicsRecords.h"
#include "platform/os/Window.h"
#include "engine/render/RenderRecords.h"

namespace audio {
class Device;
class Buffer;
class Listener;
}  // namespace audio
class MessageQueue;
struct StepFault;
class ModelClass;
class ModelVertexBuffers;
struct DepthAtlasQuadAllocator;

// A built-in vertex shader with its input layout.
struct BuiltInVertexShader {
  gpu::InputLayout* pInputLayout = nullptr;
  gpu::VertexShader* pVS = nullptr;
};

// The model-text writer's state between its measure and fill passes.
struct GeneratorState {
  int32_t WritePosition = -1;
  unsigned char MeasureOnly = 0;
  char16_t* pOutput = nullptr;
  char NumberScratch[32] = {};
};

struct ParserState {
  int32_t Statement = 0;
  int32_t Namespace = 0;
  int32_t Index = 0;
};

struct DebugLineVertex {
  float Position[3];
  float Color[3];
};

class EngineCore {
 public:
  EngineCore();
  ~EngineCore() { Release(); }
  EngineCore(const EngineCore&) = delete;
  EngineCore& operator=(const EngineCore&) = delete;

  // The release of everything; runs once, a second call does nothing.
  void Release();
  // Releases what a device start that failed had created (device, sound, physics objects), so
  // that the next start begins from nothing.
  void ReleaseFailedStart();
  // Hands over the control's queue: the engine and every collection's list report into it.
  void SetMessageQueue(MessageQueue* queue);

  // ---- reference table and collections ----
  // Appends an entry {in use, type, object}; the new number, or 0 when the table cannot grow.
  int InsertToPointerTable(void* object, int typeCode);
  void* VoidPointerFromID(int id);
  int TypeFromID(int id) const;
  int IDFromPointer(const void* record);
  // Puts number 1, reserved for the final draw surface since construction, in use (the device
  // start's last step before the engine runs).
  void UseFinalDrawSurfaceReference();

  // Per kind: GetMemory (a zeroed record with its ID, or null), Delete (refused while used
  // unless terminating), the typed lookup, and Append (the creators' step into the dense list).
#define QUELM_KIND(Kind, Record, Code, Name, Plural, Collection, AllowNull) \
  Record* Kind##_GetMemory();                                             \
  void Kind##_Delete(Record* record);                                     \
  Record* Kind##PointerFromID(int id QUELM_KIND_ALLOW_NULL_##AllowNull);  \
  bool Kind##_Append(Record* record);
#define QUELM_KIND_ALLOW_NULL_0
#define QUELM_KIND_ALLOW_NULL_1 , bool allowNull
#include "engine/core/Kinds.inc"
#undef QUELM_KIND

  // ---- use counting and engine-wide slots ----
  // One use less; a count that would go negative is set to 0 and reported.
  void ReleaseUse(StructHeader& header);
  void ReleaseMaterialUse(DrawSurface_Struct& surface);
  void Shader_UseAsDefaultMaterialShader(Shader_Struct* shader);
  void Texture_UseAsDefaultTexture(Texture_Struct* texture);
  void Texture_UseAsLightProjectionAtlas(Texture_Struct* texture);
  void Enviroment_UseAsSkyInstance(Instance_Struct* instance);
  void Instance_AssignBoneFrame(Instance_Struct* instance, BoneFrame_Struct* boneFrame);
  void Instance_ClearTextureOverride(Instance_Struct* instance, int channel);
  void RemoveUnusedResources();

  // ---- shaders and textures shared by file name (the renderer's loaders) ----
  // type 0 material, 1 post effect, 2 draw shader; lock marks a load the host made itself.
  Shader_Struct* Shader_Load(const char16_t* path, int type, bool lock);
  Texture_Struct* Texture_Load(const char16_t* fileName, bool lock);

  // The typed lookup of any kind by its record type (allowNull only counts for the kinds that
  // have the allow-null form).
  template <class Record> Record* PointerFromID(int id, bool allowNull = false);
  void* LookupOf(int id, int typeCode, const char16_t* kind, bool allowNull);

  // ---- the families' own engine-wide functions, one block per family group ----
  // cameras, render pipeline, environment
  // Unbinds render targets, the shader resources of slots 0 to 18 and the blend state; the last
  // step of every render, post effect and draw quad.
  void ClearResources();
  // A new camera with its defaults in the camera collection (null when no record was given).
  Camera_Struct* Camera_Create();
  // ModelClass::UpdateGeometry of every model, in dense-list order.
  void UpdateModels();
  // The sky, the solid instances nearest first, the depth copy, the filtered instances farthest
  // first; counts the visible and the culled instances.
  void RenderTwoSteps(Camera_Struct* camera, int shaderChannel, DrawSurface_Struct* outputSurface);
  // instances, visibility, detail levels, instance and part drawing
  // Sets the detail levels of every instance with the automatic flag from its distance to a point.
  void UpdateAutomaticDetailLevels(float x, float y, float z);
  // A new instance of the model in the instance collection, taking one use of the model; null
  // when no record could be had.
  Instance_Struct* Instance_Create(Model_Struct* model);
  // Uploads cbEveryObject, the bone buffer that holds the model's bones and the argument buffer
  // for one draw of the instance in the given colour.
  void FillInstanceConstantBuffers(Instance_Struct* instance, ModelClass& model, float red,
                                   float green, float blue, float alpha);
  // light sources and the shadow depth atlas
  // post effects, draw quads, debug drawing
  // Runs a post-effect shader over the whole output with the given inputs, then forgets them.
  void PostEffect_RenderShader(DrawSurface_Struct* output, Shader_Struct* shader);
  void PostEffect_ResetInputs();
  // Draws one quad with a draw shader over the output's latest content (placement in device
  // coordinates, y up), then forgets the draw inputs.
  void Draw_RenderQuad(DrawSurface_Struct* output, Shader_Struct* shader, int filterType, const float center[2],
                       const float xAxis[2], const float yAxis[2]);
  void Draw_ResetInputs();
  // collision shapes, height fields, convex hulls, physics world API
  // One step of the world by timeStep: first the bodies on shapes and CPU surfaces changed since
  // the last step drop their cached pairs, then the simulation runs.
  void Physics_Step(float timeStep);
  // rigid bodies, constraints, contacts and queries

  // ---- members, in the order of the engine's member table ----
  ModelClass* m_pParserModel = nullptr;
  StructCollection m_DrawSurfaces;
  StructCollection m_CPUSurfaces;
  StructCollection m_Textures;
  StructCollection m_Shaders;
  StructCollection m_Models;
  StructCollection m_SoundBuffers;
  StructCollection m_Instances;
  StructCollection m_Cameras;
  StructCollection m_LightSources;
  StructCollection m_BoneFrames;
  btDefaultCollisionConfiguration* m_pCollisionConfiguration = nullptr;
  btCollisionDispatcher* m_pDispatcher = nullptr;
  btBroadphaseInterface* m_pBroadphase = nullptr;
  btConstraintSolver* m_pSolver = nullptr;
  btDiscreteDynamicsWorld* m_pDynamicsWorld = nullptr;  // the engine's ModifiedWorld
  btIDebugDraw* m_pDebugDrawer = nullptr;
  ListNode* m_pModifiedCPUSurfaces = nullptr;
  ListNode* m_pModifiedCollisionShapes = nullptr;
  DebugLineVertex m_DebugLineVertices[2];
  gpu::Buffer* m_pDebugLineVertexBuffer = nullptr;
  uint32_t m_DebugLineStride = 0;
  uint32_t m_DebugLineOffset = 0;
  StructCollection m_Constraints;
  StructCollection m_RigidBodies;
  StructCollection m_CollisionShapes;
  MessageQueue* m_pMessageQueue = nullptr;
  StepFault* m_pStepFault = nullptr;  // tests only: a guarded step made to throw (Guard.h)
  GeneratorState m_GeneratorState;
  int32_t m_LastNumberOfVisibleInstances = 0;
  int32_t m_LastNumberOfVisibleLightSources = 0;
  int32_t m_LastNumberOfCulledLightSources = 0;
  int32_t m_LastNumberOfCulledInstances = 0;
  float m_PartAllocatedOfDepthAtlas = 0.0f;
  int32_t m_DepthAtlasAllocationDenied = 0;
  ReferenceTable m_ReferenceTable;
  ParserState m_ParserState;
  int32_t m_GeneratorLength = 0;
  float m_GlobalTime = 0.0f;
  float m_FarClipPlane = 100.0f;
  float m_NearClipPlane = 0.01f;
  float m_MaxFogIntensity = 0.0f;
  float m_MediumHighDetailLimit = 25.0f;
  float m_LowMediumDetailLimit = 50.0f;
  float m_MetersPerDistanceUnit = 1.0f;
  float m_DebugDrawRadius = 10.0f;
  unsigned char m_ArgBufferInUse = 1;
  unsigned char m_Running = 0;
  unsigned char m_SwapChainPresented = 0;
  unsigned char m_RecycleRecords = 1;
  unsigned char m_AutomaticSwapChain = 1;
  unsigned char m_Terminating = 0;
  int32_t m_FeatureLevel = 0xB000;
  float m_BackgroundColor[4] = {0.0f, 0.0f, 0.0f, 1.0f};
  float m_DrawInputColor[4] = {1.0f, 1.0f, 1.0f, 1.0f};
  float m_DrawSourceRectangleUV1[4] = {0.0f, 1.0f, 0.0f, 1.0f};
  float m_DrawSourceRectangleUV2[4] = {0.0f, 1.0f, 0.0f, 1.0f};
  float m_AmbientLight[3] = {1.0f, 1.0f, 1.0f};
  float m_ListenerPosition[3] = {0.0f, 0.0f, 0.0f};
  HWND m_hWnd = nullptr;
  BuiltInVertexShader m_PostEffectVS;
  BuiltInVertexShader m_DrawVS;
  BuiltInVertexShader m_LineVS;
  gpu::PixelShader* m_LinePS = nullptr;
  DepthBuffer m_DepthAtlas;
  DrawSurface_Struct m_SurfaceScreen;
  int32_t m_PostEffectInputs[16] = {};
  int32_t m_PostEffectInputSubresources[16] = {};
  int32_t m_DrawInputs[16] = {};
  char16_t m_ParserBuffers[4][260] = {};
  float m_PostEffectInputVectors[16][4] = {};
  float m_DrawInputVectors[16][4] = {};
  Shader_Struct* m_pDefaultMaterialShader = nullptr;
  Texture_Struct* m_pLightProjectionAtlas = nullptr;
  Texture_Struct* m_pDefaultTexture = nullptr;
  Instance_Struct* m_pSkyInstance = nullptr;
  gpu::Buffer* m_pCBEveryRender = nullptr;
  gpu::Buffer* m_pCBEveryObject = nullptr;
  gpu::Buffer* m_pCBArgBuffer = nullptr;
  gpu::Buffer* m_pCBPostEffect = nullptr;
  gpu::Buffer* m_pCBDraw = nullptr;
  gpu::Buffer* m_pCBBoneFrame_8 = nullptr;
  gpu::Buffer* m_pCBBoneFrame_16 = nullptr;
  gpu::Buffer* m_pCBBoneFrame_32 = nullptr;
  gpu::Buffer* m_pCBBoneFrame_64 = nullptr;
  gpu::Buffer* m_pCBEveryDebugRender = nullptr;
  gpu::RasterizerState* m_StateFrontFace = nullptr;
  gpu::RasterizerState* m_StateBackFace = nullptr;
  gpu::RasterizerState* m_StateDoubleFace = nullptr;
  gpu::RasterizerState* m_StateDoubleFaceNoDepthClip = nullptr;
  gpu::RasterizerState* m_StateWireFrame = nullptr;
  gpu::SamplerState* m_pSamConstant = nullptr;
  gpu::SamplerState* m_pSamSharp = nullptr;
  gpu::SamplerState* m_pSamAnisotropicMipmap = nullptr;
  gpu::SamplerState* m_pSamMipmap = nullptr;
  gpu::SamplerState* m_pSamClampedConstant = nullptr;
  gpu::SamplerState* m_pSamClampedSharp = nullptr;
  gpu::SamplerState* m_pSamShadow = nullptr;
  gpu::DepthStencilState* m_pDepthStencilDefault = nullptr;
  gpu::DepthStencilState* m_pDepthStencilDisableDepthWrite = nullptr;
  gpu::BlendState* m_pBS_AlphaFilter = nullptr;
  DepthAtlasQuadAllocator* m_pDepthAltasQuadAllocator = nullptr;
  gpu::Texture2D* m_pSinglePixelCPUOutput = nullptr;
  gpu::Texture2D* m_pSinglePixelCPUInput = nullptr;
  gpu::Buffer* m_pQuad_VertexBuffer = nullptr;
  audio::Device* m_pSoundEngineInterface = nullptr;
  audio::Buffer* m_pMixingBuffer = nullptr;
  audio::Listener* m_pListener = nullptr;
  gpu::Device* m_pd3dDevice = nullptr;
  gpu::DeviceContext* m_pImmediateContext = nullptr;
  gpu::SwapChain* m_pSwapChain = nullptr;
  // Where new models build their parts' vertex buffers: the renderer's, set by the device start.
  ModelVertexBuffers* m_pModelVertexBuffers = nullptr;

 private:
  template <class Record> Record* GetMemoryOf(StructCollection& c, int typeCode);
  template <class Record> void DeleteOf(StructCollection& c, Record* record, const char16_t* kind,
                                        void (*release)(EngineCore&, Record*));
  // Steps 42 and 43 of the release: compound children out, then every collection emptied.
  void ReleaseAllCollections();
  // The groups of steps of the release: 2 to 37, 44 and 45, 47 to 49.
  void ReleaseDeviceObjects();
  void ReleaseSlotsAndCollections();
  void ReleaseDebugLinesAndPhysics();
  void ReleaseSoundDevice();
  template <class Record> void TerminateCollection(StructCollection& c,
                                                   void (EngineCore::*del)(Record*));
  bool m_Released = false;
};

// Type code, names and allow-null form of each kind, by record type.
template <class Record> struct KindOf;
#define QUELM_KIND(Kind, RecordType, TypeCode, KindName, PluralName, Collection, HasAllowNull) \
  template <> struct KindOf<RecordType> {                                                     \
    static constexpr int Code = TypeCode;                                                     \
    static constexpr const char16_t* Name = KindName;                                         \
    static constexpr const char16_t* Plural = PluralName;                                     \
    static constexpr bool AllowNull = HasAllowNull;                                           \
    static StructCollection& Of(EngineCore& e) { return e.Collection; }                       \
  };
#include "engine/core/Kinds.inc"
#undef QUELM_KIND

template <class Record> Record* EngineCore::PointerFromID(int id, bool allowNull) {
  using K = KindOf<Record>;
  return static_cast<Record*>(LookupOf(id, K::Code, K::Name, allowNull && K::AllowNull));
}

// Releases a device or sound object and clears the pointer.
template <class Object> void ReleaseObject(Object*& object) {
  if (object) {
    Object* released = object;
    object = nullptr;
    released->Release();
  }
}
// Deletes the depth-atlas allocator; defined by the renderer, which owns the allocator's type.
void DepthAtlasQuadAllocator_Delete(DepthAtlasQuadAllocator* allocator);
