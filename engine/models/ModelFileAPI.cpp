// Model_LoadFromFile_InSB and Model_SaveToFile_InSB: model files named in the string buffer,
// always with the extension "vqt", read into a new model or written from one.
#include <memory>

#include "engine/core/CQUELMCtrl.h"
#include "engine/core/DispatchMap.h"
#include "engine/core/ExternalRecords.h"
#include "engine/core/Guard.h"
#include "engine/core/TextFunctions.h"
#include "engine/models/ModelFile.h"
#include "engine/models/ModelRecords.h"
#include "engine/models/VQTReader.h"
#include "engine/models/VQTWriter.h"
#include "engine/render/RenderRecords.h"

namespace {

// A null character pointer reads as empty text, so measuring and replacing the extension always
// get a string.
const char16_t* TextOf(const StringBuffer& buffer) {
  return buffer.m_pCharacters ? buffer.m_pCharacters : u"";
}

}  // namespace

// Refuses with a message before the engine runs; otherwise takes a record and appends it, and
// returns null when either step fails, which the load turns into 0.
Model_Struct* Model_CreateEmpty(EngineCore& engine) {
  if (!engine.m_Running) {
    engine.m_pMessageQueue->Insert(u"You can't create a model before starting the engine.");
    return nullptr;
  }
  Model_Struct* record = engine.Model_GetMemory();
  if (!record || !engine.Model_Append(record)) return nullptr;
  return record;
}

// These adapters route the reader's and writer's resource loads and name lookups through the
// engine.
Texture_Struct* EngineModelResources::Texture_Load(const char16_t* path, bool locked) {
  return m_Engine.Texture_Load(path, locked);
}
Shader_Struct* EngineModelResources::Shader_Load(const char16_t* path, int kind, bool locked) {
  return m_Engine.Shader_Load(path, kind, locked);
}
// The name is read straight from the record, so the pointer must not be null.
const char16_t* EngineModelResources::TextureFileName(const Texture_Struct* texture) { return texture->m_FileName; }
const char16_t* EngineModelResources::ShaderFileName(const Shader_Struct* shader) { return shader->m_FileName; }

namespace {
// Joins the step's words into one literal; the %s is filled with the name at the moment the step
// fails.
#define QUELM_LOAD_GUARD(step) \
  u"Model_LoadFromFile_InSB: The model \"%s\" could not be loaded because of access violation while " step u"."
constexpr const char16_t* kMeasureGuard = QUELM_LOAD_GUARD("measuring the length of the filename");
constexpr const char16_t* kExtensionGuard = QUELM_LOAD_GUARD("replacing the file extension");
constexpr const char16_t* kLoadTextGuard = QUELM_LOAD_GUARD("loading the text");
constexpr const char16_t* kByteOrderMarkGuard = QUELM_LOAD_GUARD("reading the byte order mark");
constexpr const char16_t* kCreateGuard = QUELM_LOAD_GUARD("creating an empty model");
constexpr const char16_t* kGeometryGuard = QUELM_LOAD_GUARD("creating geometry from file content");
constexpr const char16_t* kReleaseGuard = QUELM_LOAD_GUARD("releasing an allocation of the file content");
constexpr const char16_t* kFileNameGuard = QUELM_LOAD_GUARD("saving the filename to a fixed size string");
constexpr const char16_t* kIDGuard = QUELM_LOAD_GUARD("getting the returned ID");
#undef QUELM_LOAD_GUARD
constexpr const char16_t* kSaveMeasureGuard =
    u"Model_SaveToFile_InSB: The model \"%s\" could not be saved because of access violation while measuring the length of the filename.";
constexpr const char16_t* kSaveGuard = u"Model_SaveToFile_InSB: The model \"%s\" could not be saved because of access violation.";
}  // namespace

// Each step under its own guard; a step that throws queues its text and the load goes on with
// the next step, as far as there is something to go on with.
int CQUELMCtrl::Model_LoadFromFile_InSB() {
  const char16_t* name = TextOf(m_StringBuffer);
  // Until the name is resolved the messages show the string buffer's text, as the save's do.
  const CallGuards unresolved{m_EngineCore.m_pStepFault, m_pMessageQueue, name};
  // Once the extension step has run, messages show the resolved name held in m_FileNameBuffer.
  const CallGuards guard{m_EngineCore.m_pStepFault, m_pMessageQueue, m_FileNameBuffer};
  unresolved(kMeasureGuard, [&] {
    // Too long only queues a message; whether the load goes on is decided by the extension step.
    if (TextLength(name) > 259)
      m_pMessageQueue->Insert(u"Model_LoadFromFile_InSB: The filename in the string buffer is too long.");
  });
  unresolved(kExtensionGuard, [&] {
    if (!replaceAfterDot(name, m_FileNameBuffer, u"vqt"))
      m_pMessageQueue->InsertFormatted(
          u"Model_LoadFromFile_InSB: The model \"%s\" could not be loaded because the filename is too long.", name);
  });
  ModelFileBytes file;
  guard(kLoadTextGuard, [&] { file = LoadModelFileBytes(m_FileNameBuffer); });
  // -1 means nothing was read, which is distinct from 0 when no model could be created.
  if (!file.Read) {
    m_pMessageQueue->InsertFormatted(u"Model_LoadFromFile_InSB: The model \"%s\" could not be loaded.", m_FileNameBuffer);
    return -1;
  }
  // The reader then refuses the text, as it does not begin with the magic.
  guard(kByteOrderMarkGuard, [&] {
    // Only a message: the load still returns a new, empty model.
    if (const char16_t* encoding = ModelFileByteOrderMark(file))
      m_pMessageQueue->InsertFormatted(u"Model_LoadFromFile_InSB: The model \"%s\" is not ANSI encoded. It is encoded as %s",
                                       m_FileNameBuffer, encoding);
  });
  Model_Struct* record = nullptr;
  guard(kCreateGuard, [&] { record = ::Model_CreateEmpty(m_EngineCore); });  // the engine's, not the method
  // 0 here is the result when the engine is not running or has no record to give.
  if (!record) return 0;
  guard(kGeometryGuard, [&] {
    EngineModelResources resources(m_EngineCore);
    VQTReader reader(m_pMessageQueue, &resources, m_EngineCore.m_pStepFault);
    // The reader gets the byte count without the zeros that follow it.
    reader.Parser_AddModelDataFromFileBytes(&record->Model, file.Bytes.data(), file.Size, m_FileNameBuffer);
  });
  // Assigning an empty string releases the file's bytes before the method returns.
  guard(kReleaseGuard, [&] { file.Bytes = std::string(); });
  // The stored name is the resolved one with ".vqt", not the string buffer's text.
  guard(kFileNameGuard, [&] { CopyToFixedString(m_FileNameBuffer, record->Model.m_FileName); });
  int id = -1;
  guard(kIDGuard, [&] { id = m_EngineCore.IDFromPointer(record); });
  return id;
}

// -1 when the name cannot be made, a guarded step throws or the writer cannot make the text; 0 for
// a bad model reference or a failed write; 1 when saved.
int CQUELMCtrl::Model_SaveToFile_InSB(int Model) {
  const char16_t* name = TextOf(m_StringBuffer);
  // This step has its own guard, so a fault while measuring still lets the save go on.
  StepGuard(m_EngineCore.m_pStepFault, m_pMessageQueue, kSaveMeasureGuard, name, [&] {
    if (TextLength(name) > 259)
      m_pMessageQueue->Insert(u"Model_SaveToFile_InSB: The filename in the string buffer is too long.");
  });
  int result = -1;
  StepGuard(m_EngineCore.m_pStepFault, m_pMessageQueue, kSaveGuard, m_FileNameBuffer, [&] {
    if (!replaceAfterDot(name, m_FileNameBuffer, u"vqt")) {
      m_pMessageQueue->InsertFormatted(
          u"Model_SaveToFile_InSB: The model \"%s\" could not be saved because the filename is too long.", name);
      return;
    }
    RefParam<Model_Struct> model{u"Model", Model};
    // LookUp queues its own messages for a bad reference.
    if (!LookUp(u"Model_SaveToFile_InSB", model)) {
      result = 0;
      return;
    }
    EngineModelResources resources(m_EngineCore);
    VQTWriter writer(m_pMessageQueue, &resources);
    const ModelSave saved = SaveModelReplacing(m_FileNameBuffer, writer, model.p->Model);
    // The writer has already queued the reason, and the result stays -1.
    if (saved == ModelSave::NotMade) return;  // the old file stays as it was
    if (saved == ModelSave::NotSaved) {
      m_pMessageQueue->InsertFormatted(u"Model_SaveToFile_InSB: The model could not be saved to \"%s\".", m_FileNameBuffer);
      result = 0;
      return;
    }
    result = 1;
  });
  return result;
}

// Registers both methods under the ModelFile dispatch family, through which the tests reach them
// by Id.
QUELM_DISPATCH_FAMILY(ModelFile, Model_LoadFromFile_InSB, Model_SaveToFile_InSB)
