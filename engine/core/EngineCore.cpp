// EngineCore: construction with every default, and the release of everything.
#include "engine/core/EngineCore.h"

#include <cstring>

#include "engine/core/Guard.h"
#include "engine/core/MessageQueue.h"
#include "engine/core/ResourceRelease.h"
#include "platform/audio/DirectSound.h"

// Only the reference table, the final draw surface record and the kinds' lists are set up here;
// every other member keeps its default from the class.
EngineCore::EngineCore() {
  // Number 0 is the null reference; number 1 is reserved for the final draw surface, so that an
  // object made before the device start (a model loaded from file) can never take it.
  m_ReferenceTable.m_pEntries = new ReferenceTableEntry[128];
  // Matches the 128 entries just allocated.
  m_ReferenceTable.m_Capacity = 128;
  // A count of 2 covers the null reference and the reserved number, so the first entry appended
  // gets number 2.
  m_ReferenceTable.m_Count = 2;
  // The first field is 0, so number 1 is reserved but not in use until
  // UseFinalDrawSurfaceReference writes the same entry with 1.
  m_ReferenceTable.m_pEntries[1] = {0, RefType_DrawSurface, &m_SurfaceScreen};
  DrawSurface_Init(&m_SurfaceScreen);
  m_SurfaceScreen.Header.ID = 1;
// Kinds.inc expands this once per kind, so each collection's list is allocated here.
#define QUELM_KIND(Kind, Record, Code, Name, Plural, Collection, AllowNull) Collection.m_List.allocate();
#include "engine/core/Kinds.inc"
#undef QUELM_KIND
}

void EngineCore::UseFinalDrawSurfaceReference() {
  // A count below 2 is raised so that entry 1 lies inside the counted range.
  if (m_ReferenceTable.m_Count < 2) m_ReferenceTable.m_Count = 2;
  m_ReferenceTable.m_pEntries[1] = {1, RefType_DrawSurface, &m_SurfaceScreen};
  m_SurfaceScreen.Header.ID = 1;
}

void EngineCore::SetMessageQueue(MessageQueue* queue) {
  m_pMessageQueue = queue;
#define QUELM_KIND(Kind, Record, Code, Name, Plural, Collection, AllowNull) \
  Collection.m_List.m_pMessageQueue = queue;
#include "engine/core/Kinds.inc"
#undef QUELM_KIND
}


namespace {

constexpr const char16_t* kDataCaption = u"Releasing the following data caused access violation.";
constexpr const char16_t* kPointerCaption = u"Releasing the following pointer caused access violation.";

// Steps 8 to 36: one device object each, named in its message box.
template <auto Member> void ReleaseMember(EngineCore& engine) { ReleaseObject(engine.*Member); }
// A step whose Release is null is handled by hand in ReleaseDeviceObjects. Name is the text shown
// when that step faults.
struct PointerStep {
  void (*Release)(EngineCore&);
  const char16_t* Name;
};
// u## #m turns the member's name into a char16_t literal, for example u"m_pCBDraw".
#define QUELM_STEP(m) {&ReleaseMember<&EngineCore::m>, u## #m}
// The order of the entries is the order of release; the 29 entries are steps 8 to 36.
constexpr PointerStep kPointerSteps[] = {
    QUELM_STEP(m_pCBEveryRender), QUELM_STEP(m_pCBEveryObject), QUELM_STEP(m_pCBArgBuffer),
    QUELM_STEP(m_pCBPostEffect), QUELM_STEP(m_pCBDraw), QUELM_STEP(m_pCBBoneFrame_8),
    QUELM_STEP(m_pCBBoneFrame_16), QUELM_STEP(m_pCBBoneFrame_32), QUELM_STEP(m_pCBBoneFrame_64),
    QUELM_STEP(m_pCBEveryDebugRender), QUELM_STEP(m_StateFrontFace), QUELM_STEP(m_StateBackFace),
    QUELM_STEP(m_StateDoubleFace), QUELM_STEP(m_StateDoubleFaceNoDepthClip),
    QUELM_STEP(m_StateWireFrame), QUELM_STEP(m_pSamConstant), QUELM_STEP(m_pSamSharp),
    QUELM_STEP(m_pSamAnisotropicMipmap), QUELM_STEP(m_pSamMipmap),
    QUELM_STEP(m_pSamClampedConstant), QUELM_STEP(m_pSamClampedSharp), QUELM_STEP(m_pSamShadow),
    QUELM_STEP(m_pDepthStencilDefault), QUELM_STEP(m_pDepthStencilDisableDepthWrite),
    QUELM_STEP(m_pBS_AlphaFilter),
    {nullptr, u"m_pDepthAltasQuadAllocator"},  // no interface: deleted in its place
    QUELM_STEP(m_pSinglePixelCPUOutput), QUELM_STEP(m_pSinglePixelCPUInput),
    QUELM_STEP(m_pQuad_VertexBuffer),
};
#undef QUELM_STEP

// Adjacent literals join, so each text below ends with this sentence.
#define QUELM_REPORT u" Report this error if you are using the latest version of the graphics engine so that you can get a new version without the bug."
constexpr const char16_t* kDirect3DText = u"Access violation while releasing the Direct 3D interface." QUELM_REPORT;
// Same order as the slots in ReleaseSlotsAndCollections, which indexes both arrays with the same
// i.
constexpr const char16_t* kSlotTexts[4] = {
    u"Access violation while disconnecting default material shader." QUELM_REPORT,
    u"Access violation while disconnecting default texture." QUELM_REPORT,
    u"Access violation while disconnecting light projection atlas." QUELM_REPORT,
    u"Access violation while disconnecting sky instance." QUELM_REPORT,
};
constexpr const char16_t* kCompoundText = u"Access violation while deleting all compound shapes." QUELM_REPORT;
constexpr const char16_t* kCollectionsText = u"Access violation while terminating collections." QUELM_REPORT;
constexpr const char16_t* kDebugDrawingText = u"Access violation while terminating debug drawing." QUELM_REPORT;
constexpr const char16_t* kReferenceTableText = u"Access violation while releasing the reference table." QUELM_REPORT;
// ReleaseSoundDevice uses indexes 0 to 2 in this order: listener, mixing buffer, then the device
// interface.
constexpr const char16_t* kSoundTexts[3] = {
    u"Access violation while releasing the sound engine's listener." QUELM_REPORT,
    u"Access violation while releasing the sound engine's mixing buffer." QUELM_REPORT,
    u"Access violation while releasing the sound engine's interface." QUELM_REPORT,
};
#undef QUELM_REPORT

}  // namespace

void EngineCore::Release() {
  // m_Released is set before any step runs, so the destructor's call after an explicit Release
  // returns at once.
  if (m_Released) return;
  m_Released = true;
  // Set first so that the collections' deletion in step 43 also removes records that are still in
  // use.
  m_Terminating = 1;                                    // 1
  ReleaseDeviceObjects();                               // 2 to 37
  ReleaseSlotsAndCollections();                         // 38 to 43
  ReleaseDebugLinesAndPhysics();                        // 44, 45
  // The table is freed only after step 43 has emptied every collection. Capacity and count both go
  // to 0, and m_RecycleRecords is cleared with them.
  ReleaseGuard(u"Error!", kReferenceTableText, [&] {    // 46
    m_RecycleRecords = 0;
    delete[] m_ReferenceTable.m_pEntries;
    m_ReferenceTable.m_pEntries = nullptr;
    m_ReferenceTable.m_Capacity = 0;
    m_ReferenceTable.m_Count = 0;
  }, m_pStepFault);
  ReleaseSoundDevice();                                 // 47 to 49
}

void EngineCore::ReleaseFailedStart() {
  // Does nothing once Release has run or while the engine runs. The reference table, the slots and
  // the collections are kept, so objects made before the start, such as a model loaded from file,
  // outlive a failed attempt.
  if (m_Running || m_Released) return;
  // ReleaseObject clears each pointer before releasing it, so a later Release finds these pointers
  // null and skips them.
  ReleaseDeviceObjects();
  ReleaseDebugLinesAndPhysics();
  ReleaseSoundDevice();
}

void EngineCore::ReleaseDeviceObjects() {
  // 2 to 5: the built-in shaders
  BuiltInVertexShader EngineCore::*const vertexShaders[] = {&EngineCore::m_PostEffectVS,
                                                             &EngineCore::m_DrawVS,
                                                             &EngineCore::m_LineVS};
  // Runs parallel to vertexShaders: index i names the shader released at i.
  const char16_t* const vertexShaderNames[] = {u"m_PostEffectVS", u"m_DrawVS", u"m_LineVS"};
  for (int i = 0; i < 3; ++i) {
    BuiltInVertexShader& shader = this->*vertexShaders[i];
    // The input layout goes before its shader, both within one guarded step.
    ReleaseGuard(kDataCaption, vertexShaderNames[i], [&] {
      ReleaseObject(shader.pInputLayout);
      ReleaseObject(shader.pVS);
    }, m_pStepFault);
  }
  ReleaseGuard(kDataCaption, u"m_LinePS", [&] { ReleaseObject(m_LinePS); }, m_pStepFault);
  // 6, 7
  ReleaseGuard(kDataCaption, u"m_DepthAtlas", [&] { DepthBuffer_Release(&m_DepthAtlas, m_pStepFault); }, m_pStepFault);
  ReleaseGuard(kDataCaption, u"m_SurfaceScreen", [&] { DrawSurface_Struct_Release(&m_SurfaceScreen, m_pStepFault); }, m_pStepFault);
  // 8 to 36
  for (const PointerStep& step : kPointerSteps) {
    ReleaseGuard(kPointerCaption, step.Name, [&] {
      if (step.Release) {
        step.Release(*this);
      } else if (m_pDepthAltasQuadAllocator) {
        DepthAtlasQuadAllocator_Delete(m_pDepthAltasQuadAllocator);
        m_pDepthAltasQuadAllocator = nullptr;
      }
    }, m_pStepFault);
  }
  // 37
  ReleaseGuard(u"Error!", kDirect3DText, [&] {
    // The context's state is cleared before the device, the swap chain and the context are
    // released. The null test covers a start that failed before the context existed.
    if (m_pImmediateContext) m_pImmediateContext->ClearState();
    ReleaseObject(m_pd3dDevice);
    ReleaseObject(m_pSwapChain);
    ReleaseObject(m_pImmediateContext);
  }, m_pStepFault);
}

// The headers are read before the loop. A null slot gives back no use, but its pointer is still
// cleared.
void EngineCore::ReleaseSlotsAndCollections() {
  // 38 to 41: the engine-wide slots give back their uses
  StructHeader* slots[4] = {
      m_pDefaultMaterialShader ? &m_pDefaultMaterialShader->Header : nullptr,
      m_pDefaultTexture ? &m_pDefaultTexture->Header : nullptr,
      m_pLightProjectionAtlas ? &m_pLightProjectionAtlas->Header : nullptr,
      m_pSkyInstance ? &m_pSkyInstance->Header : nullptr,
  };
  // Casting to void** lets one loop clear four pointers of different types.
  void** slotMembers[4] = {reinterpret_cast<void**>(&m_pDefaultMaterialShader),
                           reinterpret_cast<void**>(&m_pDefaultTexture),
                           reinterpret_cast<void**>(&m_pLightProjectionAtlas),
                           reinterpret_cast<void**>(&m_pSkyInstance)};
  for (int i = 0; i < 4; ++i) {
    ReleaseGuard(u"Error!", kSlotTexts[i], [&] {
      if (slots[i]) ReleaseUse(*slots[i]);
      *slotMembers[i] = nullptr;
    }, m_pStepFault);
  }
  // 42, 43
  ReleaseGuard(u"Error!", kCompoundText, [&] {
    // Compound shapes drop their child references before step 43 empties the collections.
    for (int i = 0; i < m_CollisionShapes.m_Count; ++i)
      CollisionShape_RemoveChildReferences(*this, m_CollisionShapes.Get<CollisionShape_Struct>(i));
  }, m_pStepFault);
  ReleaseGuard(u"Error!", kCollectionsText, [&] { ReleaseAllCollections(); }, m_pStepFault);
}

// Step 45 is not guarded. The physics objects are deleted in reverse order of creation: the drawer
// and the world go before the solver, broadphase, dispatcher and configuration they were built on.
// Deleting null does nothing.
void EngineCore::ReleaseDebugLinesAndPhysics() {
  // 44
  ReleaseGuard(u"Error!", kDebugDrawingText, [&] { ReleaseObject(m_pDebugLineVertexBuffer); }, m_pStepFault);
  // 45: the physics world, the reverse of its creation
  delete m_pDebugDrawer;
  m_pDebugDrawer = nullptr;
  delete m_pDynamicsWorld;
  m_pDynamicsWorld = nullptr;
  delete m_pSolver;
  m_pSolver = nullptr;
  delete m_pBroadphase;
  m_pBroadphase = nullptr;
  delete m_pDispatcher;
  m_pDispatcher = nullptr;
  delete m_pCollisionConfiguration;
  m_pCollisionConfiguration = nullptr;
}

// The listener and the mixing buffer, both made from the sound device, are released before the
// device interface itself.
void EngineCore::ReleaseSoundDevice() {
  ReleaseGuard(u"Error!", kSoundTexts[0], [&] { ReleaseObject(m_pListener); }, m_pStepFault);
  ReleaseGuard(u"Error!", kSoundTexts[1], [&] { ReleaseObject(m_pMixingBuffer); }, m_pStepFault);
  ReleaseGuard(u"Error!", kSoundTexts[2], [&] { ReleaseObject(m_pSoundEngineInterface); }, m_pStepFault);
}

