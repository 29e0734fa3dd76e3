// Shader loading and the Shader_ methods.
#include <sys/stat.h>

#include "engine/core/ByteArray.h"
#include "engine/core/CQUELMCtrl.h"
#include "engine/core/DispatchMap.h"
#include "engine/core/Guard.h"
#include "engine/core/TextFunctions.h"
#include "engine/render/DeviceShaderCompiler.h"
#include "engine/render/InputLayouts.h"
#include "engine/render/Resources.h"
#include "engine/render/ShaderTexts.h"
#include "platform/os/Paths.h"

namespace {

struct Stage {
  const char16_t* cacheExtension;
  const char* entry;
  const char* profile;
  const char16_t* nullResult;
  const char16_t* createFailure;
};
constexpr Stage kVertex = {u"VSO", "VS", "vs_4_0",
                           u"EngineCore::Shader_Load: NULL returned from CompileShaderFromFile for the vertex shader. Filename = \"%s\".\n",
                           u"Shader_Load: Failed to create a vertex shader."};
constexpr Stage kPixel = {u"PSO", "PS", "ps_4_0",
                          u"EngineCore::Shader_Load: NULL returned from CompileShaderFromFile for the pixel shader. Filename = \"%s\".\n",
                          u"Shader_Load: Failed to create a pixel shader."};
constexpr Stage kGeometry = {u"GSO", "GS", "gs_4_0",
                             u"EngineCore::Shader_Load: NULL returned from CompileShaderFromFile for the geometry shader. Filename = \"%s\".\n",
                             u"Shader_Load: Failed to create a geometry shader."};

// The stage objects a load builds; whatever was made is released unless it is handed over.
struct Stages {
  gpu::InputLayout* layout = nullptr;
  gpu::VertexShader* vs = nullptr;
  gpu::PixelShader* ps = nullptr;
  gpu::GeometryShader* gs = nullptr;
  ~Stages() {
    if (layout) layout->Release();
    if (vs) vs->Release();
    if (ps) ps->Release();
    if (gs) gs->Release();
  }
};

enum class StageOutcome { Built, Missing, NotCompiled, Failed };

// Compiles one stage and creates its object with create(byteCode); the byte code is destroyed
// here, after the input layout (for the vertex stage) has been made from it. Byte code from the
// cache that the device refuses (a damaged file with a current header) is compiled again from
// the source, which rewrites the cache file.
template <class Create>
StageOutcome BuildStage(EngineCore& engine, int type, const char16_t* source, const Stage& stage, bool optional,
                        Create&& create) {
  DeviceShaderCompiler compiler;
  ShaderCompileContext context{engine.m_pMessageQueue, &compiler};
  for (;;) {
    ByteArray* byteCode = nullptr;
    const int result =
        CompileShaderFromFile(context, type, source, stage.cacheExtension, stage.entry, stage.profile, &byteCode, optional);
    if (result == ShaderCompile_Failed) return StageOutcome::NotCompiled;
    if (result == ShaderCompile_EntryPointMissing) return StageOutcome::Missing;
    if (!byteCode) {
      engine.m_pMessageQueue->InsertFormatted(stage.nullResult, source);
      return StageOutcome::Failed;
    }
    const bool created = create(*byteCode);
    delete byteCode;
    if (created) return StageOutcome::Built;
    if (!context.m_FromCache) break;
    context.m_ReadCache = false;
  }
  engine.m_pMessageQueue->Insert(stage.createFailure);
  return StageOutcome::Failed;
}

bool FileExists(const char16_t* path) {
  struct stat info;
  return stat(ResolvePath(path).c_str(), &info) == 0;
}

}  // namespace

int Shader_FindIndexByName(EngineCore& engine, const char16_t* fileName) {
  for (int i = 0; i < engine.m_Shaders.m_Count; i++)
    if (IsSameFileName(engine.m_Shaders.Get<Shader_Struct>(i)->m_FileName, fileName)) return i;
  return -1;
}

Shader_Struct* EngineCore::Shader_Load(const char16_t* path, int type, bool lock) {
  return ::Shader_Load(*this, path, type, lock);
}

Shader_Struct* Shader_Load(EngineCore& engine, const char16_t* path, int type, bool lock) {
  MessageQueue* queue = engine.m_pMessageQueue;
  char16_t name[kPathBufferSize];
  if (!GetFileNameFromPath(path, name)) {
    queue->InsertFormatted(u"EngineCore::Shader_Load: The filename \"%s\" is too long.", path);
    return nullptr;
  }
  const int found = Shader_FindIndexByName(engine, name);
  if (found >= 0) {
    Shader_Struct* shader = engine.m_Shaders.Get<Shader_Struct>(found);
    shader->m_Locked = shader->m_Locked || lock;
    return shader;
  }
  char16_t source[kPathBufferSize];
  if (!replaceAfterDot(path, source, u"hlsl")) {
    queue->InsertFormatted(u"EngineCore::Shader_Load: The filename \"%s\" is too long.", path);
    return nullptr;
  }
  if (!FileExists(source)) {
    const WString folder = GetCurrentDirectoryW();
    queue->InsertFormatted(u"Shader_Load: The shader \"%s\" could not be found from the path \"%s\".", source,
                           folder.substr(0, kMaxPathLength).c_str());
    return nullptr;
  }
  if (type < 0 || type > 2) {
    queue->InsertFormatted(u"EngineCore::Shader_Load: Unknown shader type. Filename = \"%s\".\n", path);
    return nullptr;
  }
  gpu::Device* device = engine.m_pd3dDevice;
  Stages stages;
  // A stage that fails gives back the stages built before it (Stages releases them).
  bool compiled = true;
  auto build = [&](const Stage& stage, bool optional, auto&& create) {
    if (!compiled) return true;
    const StageOutcome outcome = BuildStage(engine, type, source, stage, optional, create);
    if (outcome == StageOutcome::NotCompiled) compiled = false;
    return outcome != StageOutcome::Failed;
  };
  if (type == ShaderKind_Material &&
      !build(kVertex, false, [&](ByteArray& code) {
        if (gpu::FAILED(device->CreateVertexShader(code.m_pData, size_t(code.m_Length), nullptr, &stages.vs))) return false;
        if (gpu::FAILED(device->CreateInputLayout(kMaterialInputLayout, 8, code.m_pData, size_t(code.m_Length), &stages.layout)))
          stages.layout = nullptr;
        return true;
      }))
    return nullptr;
  if (!build(kPixel, false, [&](ByteArray& code) {
        return gpu::SUCCEEDED(device->CreatePixelShader(code.m_pData, size_t(code.m_Length), nullptr, &stages.ps));
      }))
    return nullptr;
  if (type == ShaderKind_Material &&
      !build(kGeometry, true, [&](ByteArray& code) {
        return gpu::SUCCEEDED(device->CreateGeometryShader(code.m_pData, size_t(code.m_Length), nullptr, &stages.gs));
      }))
    return nullptr;

  Shader_Struct* shader = engine.Shader_GetMemory();
  if (!shader) return nullptr;
  if (!engine.Shader_Append(shader))
    queue->InsertFormatted(u"EngineCore::Shader_Load: Access violation while adding the shader to the collection. Filename = \"%s\".\n", path);
  shader->m_ShaderType = type;
  shader->m_Compiled = compiled ? 1 : 0;
  if (compiled) {
    std::swap(shader->m_pInputLayout, stages.layout);
    std::swap(shader->m_pVS, stages.vs);
    std::swap(shader->m_pPS, stages.ps);
    std::swap(shader->m_pGS, stages.gs);
  }
  CopyToFixedString(name, shader->m_FileName);
  shader->m_Locked = lock;
  return shader;
}

namespace {

int LoadFromStringBuffer(CQUELMCtrl& ctrl, const char16_t* method, int type, const char16_t* illegal,
                         const char16_t* tooLong) {
  if (ctrl.NotRunning(method)) return 0;
  const char16_t* text = ctrl.m_StringBuffer.m_pCharacters ? ctrl.m_StringBuffer.m_pCharacters : u"";
  if (!IsLegalName(text)) {
    ctrl.Queue().InsertFormatted(illegal, text);
    return 0;
  }
  if (!RemoveExtension(text, ctrl.m_FileNameBuffer)) {
    ctrl.Queue().InsertFormatted(tooLong, text);
    return 0;
  }
  Shader_Struct* shader = Shader_Load(ctrl.m_EngineCore, ctrl.m_FileNameBuffer, type, true);
  return shader ? ctrl.m_EngineCore.IDFromPointer(shader) : 0;
}

constexpr char16_t kNotLocked[] =
    u"%s: The shader is not locked and can be deleted by the engine. Only unlock resources when you are done with using them. Using unlocked resources is as bad as writing to unallocated memory.";

}  // namespace

int CQUELMCtrl::Shader_LoadAsMaterial_InSB() {
  return LoadFromStringBuffer(*this, u"Shader_LoadAsMaterial_InSB", ShaderKind_Material,
                              u"Shader_LoadAsMaterial_InSB: The filename in the string buffer may not contain illegal characters. \"%s\" is not an allowed filename in the engine.",
                              u"Shader_LoadAsMaterial_InSB: The filename in the string buffer was too long. Filename = \"%s\".\n");
}

int CQUELMCtrl::Shader_LoadAsPostEffect_InSB() {
  return LoadFromStringBuffer(*this, u"Shader_LoadAsPostEffect_InSB", ShaderKind_PostEffect,
                              u"Shader_LoadAsPostEffect_InSB: The filename in the string buffer may not contain illegal characters. \"%s\" is not an allowed filename in the engine.",
                              u"Shader_LoadAsPostEffect_InSB: The filename in the string buffer was too long. Filename = \"%s\".\n");
}

int CQUELMCtrl::Shader_LoadAsDrawShader_InSB() {
  return LoadFromStringBuffer(*this, u"Shader_LoadAsDrawShader_InSB", ShaderKind_Draw,
                              u"Shader_LoadAsDrawShader_InSB: The filename in the string buffer may not contain illegal characters. \"%s\" is not an allowed filename in the engine.",
                              u"Shader_LoadAsDrawShader_InSB: The filename in the string buffer was too long. Filename = \"%s\".\n");
}

void CQUELMCtrl::Shader_GetFilename_OutSB(int Shader) {
  RefParam<Shader_Struct> s{u"Shader", Shader};
  if (!LookUp(u"Shader_GetFilename_OutSB", s)) return;
  if (!s.p->m_Locked) Queue().InsertFormatted(kNotLocked, u"Shader_GetFilename_OutSB");
  WriteTextToStringBuffer(s.p->m_FileName);
}

void CQUELMCtrl::Shader_Unlock(int Shader) {
  RefParam<Shader_Struct> s{u"Shader", Shader};
  if (!LookUp(u"Shader_Unlock", s)) return;
  if (!s.p->m_Locked)
    Queue().Insert(u"Shader_Unlock: The shader was already unlocked. This call could have unlocked something else and cause errors.");
  s.p->m_Locked = 0;
}

void CQUELMCtrl::Shader_UseAsDefaultMaterialShader(int MaterialShader) {
  if (MaterialShader == 0) {
    m_EngineCore.Shader_UseAsDefaultMaterialShader(nullptr);
    return;
  }
  RefParam<Shader_Struct> s{u"MaterialShader", MaterialShader};
  if (!LookUp(u"Shader_UseAsDefaultMaterialShader", s)) return;
  if (!s.p->m_Compiled) {
    Queue().Insert(u"Shader_UseAsDefaultMaterialShader: The shader is not compiled and would therefor be replaced by itself in an infinite loop.");
    return;
  }
  if (s.p->m_ShaderType != ShaderKind_Material) {
    Queue().Insert(u"Shader_UseAsDefaultMaterialShader: The shader is a valid shader but not a material shader.");
    return;
  }
  if (!s.p->m_Locked) Queue().InsertFormatted(kNotLocked, u"Shader_UseAsDefaultMaterialShader");
  m_EngineCore.Shader_UseAsDefaultMaterialShader(s.p);
}

void CQUELMCtrl::Shader_SetGlobalTime(float newValue) { m_EngineCore.m_GlobalTime = newValue; }

float CQUELMCtrl::Shader_GetGlobalTime() { return m_EngineCore.m_GlobalTime; }

QUELM_DISPATCH_FAMILY(Shader, Shader_LoadAsMaterial_InSB, Shader_LoadAsPostEffect_InSB, Shader_GetFilename_OutSB,
                      Shader_Unlock, Shader_UseAsDefaultMaterialShader, Shader_SetGlobalTime, Shader_GetGlobalTime,
                      Shader_LoadAsDrawShader_InSB)
