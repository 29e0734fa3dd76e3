// Shader loading and the Shader_ methods.
#include <sys/stat.h>

#include <utility>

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

// Each guard text is a format whose one %s receives the load's path; the pieces are joined by
// literal concatenation, so what must be a u"" literal.
#define QUELM_SHADER_GUARD(what) u"EngineCore::Shader_Load: Access violation " what u". Filename = \"%s\".\n"

// One stage of a load: its cache extension, entry point and profile, its failure texts and the
// guard texts of its steps (compiling, creating, destroying the byte code after a failure or
// after success).
struct Stage {
  // Passed to CompileShaderFromFile as the extension of the stage's cache file.
  const char16_t* cacheExtension;
  const char* entry;
  const char* profile;
  // Queued, formatted with the source path, when compiling reports neither failure nor a missing
  // entry point yet gives no byte code.
  const char16_t* nullResult;
  // Queued unformatted once the device refuses byte code that did not come from the cache.
  const char16_t* createFailure;
  const char16_t* compileGuard;
  const char16_t* createGuard;
  // Guard text for deleting the byte code when the create step did not give Created::Yes.
  const char16_t* releaseFailedGuard;
  const char16_t* releaseGoodGuard;
};
// Vertex stage; only material shaders build it, and its create step also makes the input layout
// from the same byte code.
constexpr Stage kVertex = {u"VSO", "VS", "vs_4_0",
                           u"EngineCore::Shader_Load: NULL returned from CompileShaderFromFile for the vertex shader. Filename = \"%s\".\n",
                           u"Shader_Load: Failed to create a vertex shader.",
                           QUELM_SHADER_GUARD("while calling CompileShaderFromFile for the vertex shader"),
                           QUELM_SHADER_GUARD("while calling CreateVertexShader"),
                           QUELM_SHADER_GUARD("while releasing a failed vertex shader ByteArray"),
                           QUELM_SHADER_GUARD("while releasing a good vertex shader ByteArray")};
constexpr Stage kPixel = {u"PSO", "PS", "ps_4_0",
                          u"EngineCore::Shader_Load: NULL returned from CompileShaderFromFile for the pixel shader. Filename = \"%s\".\n",
                          u"Shader_Load: Failed to create a pixel shader.",
                          QUELM_SHADER_GUARD("while calling CompileShaderFromFile for the pixel shader"),
                          QUELM_SHADER_GUARD("while calling CreatePixelShader"),
                          QUELM_SHADER_GUARD("while releasing a failed pixel shader ByteArray"),
                          QUELM_SHADER_GUARD("while releasing a good pixel shader ByteArray")};
// Geometry stage; only material shaders build it, and it is compiled as optional.
constexpr Stage kGeometry = {u"GSO", "GS", "gs_4_0",
                             u"EngineCore::Shader_Load: NULL returned from CompileShaderFromFile for the geometry shader. Filename = \"%s\".\n",
                             u"Shader_Load: Failed to create a geometry shader.",
                             QUELM_SHADER_GUARD("while calling CompileShaderFromFile for the geometry shader"),
                             QUELM_SHADER_GUARD("while calling CreateGeometryShader"),
                             QUELM_SHADER_GUARD("while releasing a failed geometry shader ByteArray"),
                             QUELM_SHADER_GUARD("while releasing a good geometry shader ByteArray")};

// The guard texts of the load's other steps.
constexpr const char16_t* kGetExistingGuard = QUELM_SHADER_GUARD("while getting the existing shader");
constexpr const char16_t* kSetLockGuard = QUELM_SHADER_GUARD("while setting the lock flag");
constexpr const char16_t* kMaterialLayoutGuard = QUELM_SHADER_GUARD("while choosing the material input layout");
// Also queued directly, formatted with the path, when Shader_Append refuses the new record.
constexpr const char16_t* kAddGuard = QUELM_SHADER_GUARD("while adding the shader to the collection");
constexpr const char16_t* kNameGuard = QUELM_SHADER_GUARD("while duplicating the shader's filename");
// Wraps LoadNewShader inside the outer guard, so a fault there is told apart from one in the
// lookup.
constexpr const char16_t* kRealLoadGuard = QUELM_SHADER_GUARD("in the outer part of the real shader loading code");
constexpr const char16_t* kWholeLoadGuard = QUELM_SHADER_GUARD("in the outer part of the code");
#undef QUELM_SHADER_GUARD

// The stage objects a load builds; whatever was made is released unless it is handed over.
struct Stages {
  // Objects still held here when a load returns are released; a swap into the record hands them
  // over and leaves the record's previous pointers here to be released instead.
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

// Missing comes from ShaderCompile_EntryPointMissing and counts as success for the caller;
// NotCompiled stops further stages but still yields a record; Failed gives no record.
enum class StageOutcome { Built, Missing, NotCompiled, Failed };
// What a stage's create step did: made its object, was refused by the device, or was stopped by
// a guard inside it (which queued its own text).
enum class Created { Yes, Refused, Stopped };

// Compiles one stage and creates its object with create(byteCode); the byte code is destroyed
// here, after the input layout (for the vertex stage) has been made from it. Each step runs
// under the stage's guard text; a step that throws fails the stage. Byte code from the cache that
// the device refuses (a damaged file with a current header) is compiled again from the source,
// which rewrites the cache file.
template <class Create>
StageOutcome BuildStage(EngineCore& engine, int type, const char16_t* path, const char16_t* source, const Stage& stage,
                        bool optional, Create&& create) {
  MessageQueue* queue = engine.m_pMessageQueue;
  const CallGuards guard{engine.m_pStepFault, queue, path};
  DeviceShaderCompiler compiler;
  ShaderCompileContext context{queue, &compiler};
  // Runs again only when the refused byte code came from the cache, with cache reading switched
  // off so the next pass compiles the source.
  for (;;) {
    ByteArray* byteCode = nullptr;
    int result = ShaderCompile_Failed;
    // The guard returns false when the step was stopped; byteCode may already have been set, so it
    // is deleted here.
    if (!guard(stage.compileGuard, [&] {
          result = CompileShaderFromFile(context, type, source, stage.cacheExtension, stage.entry, stage.profile,
                                         &byteCode, optional);
        })) {
      delete byteCode;
      return StageOutcome::Failed;
    }
    // These two results leave no byte code to release.
    if (result == ShaderCompile_Failed) return StageOutcome::NotCompiled;
    if (result == ShaderCompile_EntryPointMissing) return StageOutcome::Missing;
    if (!byteCode) {
      queue->InsertFormatted(stage.nullResult, source);
      return StageOutcome::Failed;
    }
    // Stays Refused if the guard stops before create returns.
    Created created = Created::Refused;
    const bool ran = guard(stage.createGuard, [&] { created = create(*byteCode); });
    const bool good = created == Created::Yes;
    // The guard text depends on whether the object was made, so a fault in the release names the
    // right case.
    const bool released = guard(good ? stage.releaseGoodGuard : stage.releaseFailedGuard, [&] { delete byteCode; });
    if (!released) delete byteCode;  // the guard stopped before the release
    // Any stopped guard fails the stage, even when the object was made; Stages then releases it.
    if (!ran || !released || created == Created::Stopped) return StageOutcome::Failed;
    if (good) return StageOutcome::Built;
    // Byte code compiled from the source was refused: no retry, the refusal is reported below.
    if (!context.m_FromCache) break;
    context.m_ReadCache = false;
  }
  queue->Insert(stage.createFailure);
  return StageOutcome::Failed;
}

bool FileExists(const char16_t* path) {
  struct stat info;
  // The path goes through ResolvePath before stat; any stat failure counts as absent.
  return stat(ResolvePath(path).c_str(), &info) == 0;
}

}  // namespace

// Linear search by IsSameFileName; the first match wins and -1 means none.
int Shader_FindIndexByName(EngineCore& engine, const char16_t* fileName) {
  for (int i = 0; i < engine.m_Shaders.m_Count; i++)
    if (IsSameFileName(engine.m_Shaders.Get<Shader_Struct>(i)->m_FileName, fileName)) return i;
  return -1;
}

// The member form only forwards to the free function with this engine.
Shader_Struct* EngineCore::Shader_Load(const char16_t* path, int type, bool lock) {
  return ::Shader_Load(*this, path, type, lock);
}

namespace {

// The load after the name's lookup found nothing: the stages, then the record.
Shader_Struct* LoadNewShader(EngineCore& engine, const char16_t* path, const char16_t* name, int type, bool lock) {
  MessageQueue* queue = engine.m_pMessageQueue;
  const CallGuards guard{engine.m_pStepFault, queue, path};
  char16_t source[kPathBufferSize];
  // source is path run through replaceAfterDot with "hlsl"; a false result is reported as a
  // too-long name.
  if (!replaceAfterDot(path, source, u"hlsl")) {
    queue->InsertFormatted(u"EngineCore::Shader_Load: The filename \"%s\" is too long.", path);
    return nullptr;
  }
  if (!FileExists(source)) {
    // The current folder is cut to kMaxPathLength characters for the message.
    const WString folder = GetCurrentDirectoryW();
    queue->InsertFormatted(u"Shader_Load: The shader \"%s\" could not be found from the path \"%s\".", source,
                           folder.substr(0, kMaxPathLength).c_str());
    return nullptr;
  }
  // The type is checked only after the file is found, so a missing file is reported first.
  if (type < 0 || type > 2) {
    queue->InsertFormatted(u"EngineCore::Shader_Load: Unknown shader type. Filename = \"%s\".\n", path);
    return nullptr;
  }
  gpu::Device* device = engine.m_pd3dDevice;
  Stages stages;
  // A stage that fails gives back the stages built before it (Stages releases them).
  bool compiled = true;
  // After a NotCompiled stage the later stages are skipped and reported as success, so a record
  // marked not compiled is still made; only Failed stops the load.
  auto build = [&](const Stage& stage, bool optional, auto&& create) {
    if (!compiled) return true;
    const StageOutcome outcome = BuildStage(engine, type, path, source, stage, optional, create);
    if (outcome == StageOutcome::NotCompiled) compiled = false;
    return outcome != StageOutcome::Failed;
  };
  // Stages run vertex, pixel, geometry; post effects and draw shaders build the pixel stage only.
  if (type == ShaderKind_Material &&
      !build(kVertex, false, [&](ByteArray& code) {
        // A refused vertex shader lets BuildStage retry from the source, while a refused input
        // layout is not fatal: the layout is left null and the stage still counts as built.
        if (gpu::FAILED(device->CreateVertexShader(code.m_pData, size_t(code.m_Length), nullptr, &stages.vs)))
          return Created::Refused;
        const bool chosen = guard(kMaterialLayoutGuard, [&] {
          if (gpu::FAILED(device->CreateInputLayout(kMaterialInputLayout, 8, code.m_pData, size_t(code.m_Length),
                                                    &stages.layout)))
            stages.layout = nullptr;
        });
        // Stopped means the layout guard already queued its text; BuildStage then fails the stage.
        return chosen ? Created::Yes : Created::Stopped;
      }))
    return nullptr;
  if (!build(kPixel, false, [&](ByteArray& code) {
        return gpu::SUCCEEDED(device->CreatePixelShader(code.m_pData, size_t(code.m_Length), nullptr, &stages.ps))
                   ? Created::Yes
                   : Created::Refused;
      }))
    return nullptr;
  // Passed as optional, so a source without a GS entry can give Missing and the load goes on
  // without a geometry shader.
  if (type == ShaderKind_Material &&
      !build(kGeometry, true, [&](ByteArray& code) {
        return gpu::SUCCEEDED(device->CreateGeometryShader(code.m_pData, size_t(code.m_Length), nullptr, &stages.gs))
                   ? Created::Yes
                   : Created::Refused;
      }))
    return nullptr;

  // From here a step that fails deletes the record again: a failed load leaves no record behind.
  Shader_Struct* shader = nullptr;
  // A null from Shader_GetMemory ends the load without a message from here.
  if (!guard(kAddGuard, [&] {
        shader = engine.Shader_GetMemory();
        if (shader && !engine.Shader_Append(shader)) {
          queue->InsertFormatted(kAddGuard, path);
          engine.Shader_Delete(std::exchange(shader, nullptr));
        }
      }) ||
      !shader)
    return nullptr;
  shader->m_ShaderType = type;
  // A record that did not compile keeps no stage objects; those built before the failing stage are
  // released with Stages.
  shader->m_Compiled = compiled ? 1 : 0;
  if (compiled) {
    std::swap(shader->m_pInputLayout, stages.layout);
    std::swap(shader->m_pVS, stages.vs);
    std::swap(shader->m_pPS, stages.ps);
    std::swap(shader->m_pGS, stages.gs);
  }
  // If copying the name is stopped, the record already owns the stage objects, so deleting it
  // disposes of them too.
  if (!guard(kNameGuard, [&] { CopyToFixedString(name, shader->m_FileName); })) {
    engine.Shader_Delete(shader);  // with the stage objects it was given
    return nullptr;
  }
  // The lock is set last, after every step that can still delete the record.
  shader->m_Locked = lock;
  return shader;
}

}  // namespace

// The lookup uses only the file-name part, so an existing record is returned even when the folder
// or type differs from this call.
Shader_Struct* Shader_Load(EngineCore& engine, const char16_t* path, int type, bool lock) {
  MessageQueue* queue = engine.m_pMessageQueue;
  const CallGuards guard{engine.m_pStepFault, queue, path};
  Shader_Struct* result = nullptr;
  guard(kWholeLoadGuard, [&] {
    char16_t name[kPathBufferSize];
    if (!GetFileNameFromPath(path, name)) {
      queue->InsertFormatted(u"EngineCore::Shader_Load: The filename \"%s\" is too long.", path);
      return;
    }
    const int found = Shader_FindIndexByName(engine, name);
    if (found >= 0) {
      Shader_Struct* shader = nullptr;
      if (!guard(kGetExistingGuard, [&] { shader = engine.m_Shaders.Get<Shader_Struct>(found); })) return;
      // The lock is only ever added here; an existing locked record stays locked when lock is
      // false.
      if (!guard(kSetLockGuard, [&] { shader->m_Locked = shader->m_Locked || lock; })) return;
      result = shader;
      return;
    }
    guard(kRealLoadGuard, [&] { result = LoadNewShader(engine, path, name, type, lock); });
  });
  return result;
}

namespace {

// Returns 0 when the control is not running, the name is illegal or too long, or the load gives
// null; otherwise the record's ID. Loads made this way are always locked.
int LoadFromStringBuffer(CQUELMCtrl& ctrl, const char16_t* method, int type, const char16_t* illegal,
                         const char16_t* tooLong) {
  if (ctrl.NotRunning(method)) return 0;
  // A null string buffer is checked as an empty text.
  const char16_t* text = ctrl.m_StringBuffer.m_pCharacters ? ctrl.m_StringBuffer.m_pCharacters : u"";
  if (!IsLegalName(text)) {
    ctrl.Queue().InsertFormatted(illegal, text);
    return 0;
  }
  // The extension is removed into m_FileNameBuffer, which is then the path given to Shader_Load.
  if (!RemoveExtension(text, ctrl.m_FileNameBuffer)) {
    ctrl.Queue().InsertFormatted(tooLong, text);
    return 0;
  }
  Shader_Struct* shader = Shader_Load(ctrl.m_EngineCore, ctrl.m_FileNameBuffer, type, true);
  return shader ? ctrl.m_EngineCore.IDFromPointer(shader) : 0;
}

// Format taking the calling method's name; it only warns, and each caller still goes on.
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
  // An unlocked shader is reported, but its name is still written to the string buffer.
  if (!s.p->m_Locked) Queue().InsertFormatted(kNotLocked, u"Shader_GetFilename_OutSB");
  WriteTextToStringBuffer(s.p->m_FileName);
}

void CQUELMCtrl::Shader_Unlock(int Shader) {
  RefParam<Shader_Struct> s{u"Shader", Shader};
  if (!LookUp(u"Shader_Unlock", s)) return;
  if (!s.p->m_Locked)
    Queue().Insert(u"Shader_Unlock: The shader was already unlocked. This call could have unlocked something else and cause errors.");
  // Cleared even when it was already unlocked, after the warning.
  s.p->m_Locked = 0;
}

void CQUELMCtrl::Shader_UseAsDefaultMaterialShader(int MaterialShader) {
  // Zero clears the default material shader rather than being looked up as an ID.
  if (MaterialShader == 0) {
    m_EngineCore.Shader_UseAsDefaultMaterialShader(nullptr);
    return;
  }
  RefParam<Shader_Struct> s{u"MaterialShader", MaterialShader};
  if (!LookUp(u"Shader_UseAsDefaultMaterialShader", s)) return;
  // Checks run in order: not compiled, then wrong type, then a warning only for unlocked.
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

// Stored without any check on the value.
void CQUELMCtrl::Shader_SetGlobalTime(float newValue) { m_EngineCore.m_GlobalTime = newValue; }

float CQUELMCtrl::Shader_GetGlobalTime() { return m_EngineCore.m_GlobalTime; }

QUELM_DISPATCH_FAMILY(Shader, Shader_LoadAsMaterial_InSB, Shader_LoadAsPostEffect_InSB, Shader_GetFilename_OutSB,
                      Shader_Unlock, Shader_UseAsDefaultMaterialShader, Shader_SetGlobalTime, Shader_GetGlobalTime,
                      Shader_LoadAsDrawShader_InSB)
