// Model_LoadFromFile_InSB and Model_SaveToFile_InSB: model files named in the string buffer,
// always with the extension "vqt", read into a new model or written from one.
#include "engine/core/CQUELMCtrl.h"
#include "engine/core/DispatchMap.h"
#include "engine/core/ExternalRecords.h"
#include "engine/core/TextFunctions.h"
#include "engine/models/ModelFile.h"
#include "engine/models/ModelRecords.h"
#include "engine/models/VQTReader.h"
#include "engine/models/VQTWriter.h"
#include "engine/render/RenderRecords.h"

namespace {

const char16_t* TextOf(const StringBuffer& buffer) {
  return buffer.m_pCharacters ? buffer.m_pCharacters : u"";
}

}  // namespace

Model_Struct* Model_CreateEmpty(EngineCore& engine) {
  if (!engine.m_Running) {
    engine.m_pMessageQueue->Insert(u"You can't create a model before starting the engine.");
    return nullptr;
  }
  Model_Struct* record = engine.Model_GetMemory();
  if (!record || !engine.Model_Append(record)) return nullptr;
  return record;
}

Texture_Struct* EngineModelResources::Texture_Load(const char16_t* path, bool locked) {
  return m_Engine.Texture_Load(path, locked);
}
Shader_Struct* EngineModelResources::Shader_Load(const char16_t* path, int kind, bool locked) {
  return m_Engine.Shader_Load(path, kind, locked);
}
const char16_t* EngineModelResources::TextureFileName(const Texture_Struct* texture) { return texture->m_FileName; }
const char16_t* EngineModelResources::ShaderFileName(const Shader_Struct* shader) { return shader->m_FileName; }

int CQUELMCtrl::Model_LoadFromFile_InSB() {
  const char16_t* name = TextOf(m_StringBuffer);
  if (TextLength(name) > 259)
    m_pMessageQueue->Insert(u"Model_LoadFromFile_InSB: The filename in the string buffer is too long.");
  if (!replaceAfterDot(name, m_FileNameBuffer, u"vqt"))
    m_pMessageQueue->InsertFormatted(
        u"Model_LoadFromFile_InSB: The model \"%s\" could not be loaded because the filename is too long.", name);
  const ModelFileBytes file = LoadModelFileBytes(m_FileNameBuffer);
  if (!file.Bytes) {
    m_pMessageQueue->InsertFormatted(u"Model_LoadFromFile_InSB: The model \"%s\" could not be loaded.", m_FileNameBuffer);
    return -1;
  }
  // The reader then refuses the text, as it does not begin with the magic.
  if (const char16_t* encoding = ModelFileByteOrderMark(file))
    m_pMessageQueue->InsertFormatted(u"Model_LoadFromFile_InSB: The model \"%s\" is not ANSI encoded. It is encoded as %s",
                                     m_FileNameBuffer, encoding);
  Model_Struct* record = ::Model_CreateEmpty(m_EngineCore);  // the engine's, not the method
  if (!record) return 0;
  EngineModelResources resources(m_EngineCore);
  VQTReader reader(m_pMessageQueue, &resources);
  reader.Parser_AddModelDataFromFileBytes(&record->Model, file.Bytes.get(), file.Size, m_FileNameBuffer);
  CopyToFixedString(m_FileNameBuffer, record->Model.m_FileName);
  return m_EngineCore.IDFromPointer(record);
}

int CQUELMCtrl::Model_SaveToFile_InSB(int Model) {
  const char16_t* name = TextOf(m_StringBuffer);
  if (TextLength(name) > 259)
    m_pMessageQueue->Insert(u"Model_SaveToFile_InSB: The filename in the string buffer is too long.");
  if (!replaceAfterDot(name, m_FileNameBuffer, u"vqt")) {
    m_pMessageQueue->InsertFormatted(
        u"Model_SaveToFile_InSB: The model \"%s\" could not be saved because the filename is too long.", name);
    return -1;
  }
  RefParam<Model_Struct> model{u"Model", Model};
  if (!LookUp(u"Model_SaveToFile_InSB", model)) return 0;
  EngineModelResources resources(m_EngineCore);
  VQTWriter writer(m_pMessageQueue, &resources);
  size_t size = 0;
  char* bytes = writer.FeedFileBytes(model.p->Model, size);
  if (!bytes) return -1;  // the old file stays as it was
  const bool saved = SaveModelBytesReplacing(m_FileNameBuffer, bytes, size);
  delete[] bytes;
  if (!saved) {
    m_pMessageQueue->InsertFormatted(u"Model_SaveToFile_InSB: The model could not be saved to \"%s\".", m_FileNameBuffer);
    return 0;
  }
  return 1;
}

QUELM_DISPATCH_FAMILY(ModelFile, Model_LoadFromFile_InSB, Model_SaveToFile_InSB)
