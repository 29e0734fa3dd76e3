// The Model_ frame and the methods on whole models, their settings, parts, texture and shader
// channels and detail levels. Triangles and vertices, bones and shape descriptions follow the
// same frame in ModelAPI_Triangles.cpp, ModelAPI_Bones.cpp and ModelAPI_Shapes.cpp.
#include <concepts>

#include "engine/core/DispatchMap.h"
#include "engine/core/TextFunctions.h"
#include "engine/models/ModelAPIFrame.h"
#include "engine/models/ModelCopy.h"
#include "engine/models/ModelRecords.h"

// ---- the frame ----

ModelFrame::ModelFrame(CQUELMCtrl& ctrl, const char16_t* method, int id, const char16_t* param)
    : ModelFrame(ctrl, method, id, param, ctrl.m_EngineCore.ModelPointerFromID(id)) {}

// Both constructors end here; the shorter one passes the lookup of id as record. The record may be
// null: CheckReference is told whether it exists and reports a missing one, and the frame keeps
// the null so that its bool conversion turns the caller away.
ModelFrame::ModelFrame(CQUELMCtrl& ctrl, const char16_t* method, int id, const char16_t* param,
                       Model_Struct* record)
    : Ctrl(ctrl), Method(method), ID(id), m_pRecord(record) {
  ctrl.CheckReference(method, record != nullptr, param, id, u"Model");
}

// Every check that calls Model() needs a frame that tested true first, because Model() reads
// through the record pointer. The bound is the part count at the time of the call. With one part,
// index 1 queues "PartIndex 1 is out of bound in model m. Use 0 to 0.", and a model with no parts
// names the range as 0 to -1.
bool ModelFrame::Part(int part) const {
  int count = Model().m_PartCount;
  if (part >= 0 && part < count) return true;
  Ctrl.Queue().InsertFormatted(u"%s: PartIndex %i is out of bound in model %i. Use 0 to %i.", Method,
                               part, ID, count - 1);
  return false;
}

bool ModelFrame::Triangle(int part, int triangle) const {
  if (!Part(part)) return false;
  // Each triangle takes three vertices, so the count is the vertex count divided by three: 15
  // vertices give triangles 0 to 4.
  int count = Model().m_Parts[part].VertexCount / 3;
  if (triangle >= 0 && triangle < count) return true;
  Ctrl.Queue().InsertFormatted(
      u"%s: TriangleIndex %i is out of bound in model %i at part %i. Use 0 to %i.", Method, triangle,
      ID, part, count - 1);
  return false;
}

bool ModelFrame::Bone(int bone) const {
  // Checked against the bones the model holds now, not against the limit that bone creation keeps.
  int count = Model().m_BoneCount;
  if (bone >= 0 && bone < count) return true;
  Ctrl.Queue().InsertFormatted(u"%s: BoneIndex %i is out of bound in model %i. Use 0 to %i.", Method,
                               bone, ID, count - 1);
  return false;
}

bool ModelFrame::Shape(int shape) const {
  int count = Model().m_ShapeCount;
  if (shape >= 0 && shape < count) return true;
  Ctrl.Queue().InsertFormatted(u"%s: ShapeIndex %i is out of bound in model %i. Use 0 to %i.",
                               Method, shape, ID, count - 1);
  return false;
}

bool ModelFrame::Point(int shape, int point) const {
  if (!Shape(shape)) return false;
  // The point count belongs to the shape, so a point index that is valid in one shape can fail in
  // another.
  int count = Model().m_Shapes[shape].PointCount;
  if (point >= 0 && point < count) return true;
  Ctrl.Queue().InsertFormatted(
      u"%s: PointIndex %i is out of bound in model %i at shape %i. Use 0 to %i.", Method, point, ID,
      shape, count - 1);
  return false;
}

bool ModelFrame::Channel(int channel, const char16_t* format) const {
  // The cast to unsigned turns a negative channel into a very large value, so one comparison
  // refuses both -1 and kChannels; the tests read the range back as 0 to 15.
  if (static_cast<unsigned>(channel) < ModelClass::kChannels) return true;
  // The format receives the method, the channel and the last valid index, in that order; the
  // texture and shader wrappers differ only in the word they put into it.
  Ctrl.Queue().InsertFormatted(format, Method, channel, ModelClass::kChannels - 1);
  return false;
}

bool ModelFrame::TextureChannel(int channel) const {
  return Channel(channel, u"%s: Texture channel %i is out of bound. Use 0 to %i.");
}

bool ModelFrame::ShaderChannel(int channel) const {
  return Channel(channel, u"%s: Shader channel %i is out of bound. Use 0 to %i.");
}

// The returned pointer is the string buffer's own characters, not a copy, so it holds only until
// the buffer is next written.
const char16_t* ModelFrame::Name(const char16_t* what) const {
  const char16_t* text = Ctrl.m_StringBuffer.m_pCharacters;
  if (IsLegalName(text)) return text;
  Ctrl.Queue().InsertFormatted(
      u"%s: Names in models may not contain illegal characters. \"%s\" from the string buffer is "
      u"not a valid %s name.",
      Method, text, what);
  return nullptr;
}

// ---- whole models ----

namespace {

// Indexed by the model's culling type, so types 0, 1 and 2 read as these three names.
constexpr const char16_t* kCullingNames[] = {u"None", u"AABB", u"Radius"};

}  // namespace

// 0 is the failure result, both when the engine is stopped and when no record could be made; a new
// model gets a fixed file-name label in place of a loaded file's name.
int CQUELMCtrl::Model_CreateEmpty() {
  if (NotRunning(u"Model_CreateEmpty")) return 0;
  Model_Struct* record = ::Model_CreateEmpty(m_EngineCore);
  if (!record) return 0;
  CopyToFixedString(u"<Created using Model_CreateEmpty>", record->Model.m_FileName);
  return m_EngineCore.IDFromPointer(record);
}

void CQUELMCtrl::Model_Delete(int Model) {
  // The frame lives only inside the if statement, and Model_Delete receives the whole record, not
  // just its model.
  if (ModelFrame f(*this, u"Model_Delete", Model); f) m_EngineCore.Model_Delete(f.Record());
}

int CQUELMCtrl::Model_CreateCopy(int SourceModel) {
  // The source is checked before any record is made, so a bad reference creates nothing.
  ModelFrame source(*this, u"Model_CreateCopy", SourceModel, u"SourceModel");
  if (!source) return 0;
  Model_Struct* copy = ::Model_CreateEmpty(m_EngineCore);
  if (!copy) return 0;
  // With true, the copy also takes the settings, such as filter and bound multiplier, as the tests
  // check, besides the parts, bones and shapes.
  CopyModelContent(copy->Model, source.Model(), true);
  return m_EngineCore.IDFromPointer(copy);
}

void CQUELMCtrl::Model_CopyAllParts(int SourceModel, int DestModel) {
  const char16_t* method = u"Model_CopyAllParts";
  // Both references are looked up before either frame is built, so each lookup queues its own
  // message. The frames then run in order, and the second is skipped when the source fails.
  Model_Struct* source = m_EngineCore.ModelPointerFromID(SourceModel);
  Model_Struct* dest = m_EngineCore.ModelPointerFromID(DestModel);
  if (!ModelFrame(*this, method, SourceModel, u"SourceModel", source) ||
      !ModelFrame(*this, method, DestModel, u"DestModel", dest))
    return;
  // Copying a model into itself is refused with a message, and the model stays as it was.
  if (source == dest) {
    m_pMessageQueue->Insert(u"Model_CopyAllParts: The source model is the destination model.");
    return;
  }
  // With false, the source's parts, bones and shapes are appended after the destination's own, and
  // the destination's settings stay: the tests read its bound multiplier as 1 after copying from a
  // source with 3.
  CopyModelContent(dest->Model, source->Model, false);
}

// ---- settings and bounds ----

void CQUELMCtrl::Model_SetFilterUsingName_InSB(int Model) {
  const char16_t* method = u"Model_SetFilterUsingName_InSB";
  // The setter gets the method name for its own message on an unknown name; the tests show that
  // matching ignores case.
  if (ModelFrame f(*this, method, Model); f)
    f.Model().SetFilterUsingName(m_StringBuffer.m_pCharacters, method);
}

void CQUELMCtrl::Model_GetFilterName_OutSB(int Model) {
  ModelFrame f(*this, u"Model_GetFilterName_OutSB", Model);
  // A bad model empties the string buffer, so the caller does not read text left over from an
  // earlier call.
  if (!f) return ResizeStringBuffer(0);
  // Only filter type 1 reads as Alpha; any other value reads as None.
  WriteTextToStringBuffer(f.Model().m_FilterType == 1 ? u"Alpha" : u"None");
}

void CQUELMCtrl::Model_SetCullingUsingName_InSB(int Model) {
  const char16_t* method = u"Model_SetCullingUsingName_InSB";
  if (ModelFrame f(*this, method, Model); f)
    f.Model().SetCullingUsingName(m_StringBuffer.m_pCharacters, method);
}

void CQUELMCtrl::Model_GetCullingName_OutSB(int Model) {
  ModelFrame f(*this, u"Model_GetCullingName_OutSB", Model);
  if (!f) return ResizeStringBuffer(0);
  // Values other than 1 and 2 read as None, which also keeps the index inside kCullingNames.
  int type = f.Model().m_CullingType;
  WriteTextToStringBuffer(type == 1 || type == 2 ? kCullingNames[type] : kCullingNames[0]);
}

float CQUELMCtrl::Model_GetBoundingSphereRadius(int Model) {
  ModelFrame f(*this, u"Model_GetBoundingSphereRadius", Model);
  if (!f) return 0.0f;
  // Bounds are recomputed before the read, so a vertex moved since the last call is counted.
  f.Model().UpdateGeometry();
  return f.Model().m_BoundRadius;
}

float CQUELMCtrl::Model_GetBoundMultiplier(int Model) {
  ModelFrame f(*this, u"Model_GetBoundMultiplier", Model);
  // 1 is returned for a bad model, the same value a new model reads.
  return f ? f.Model().m_BoundMultiplier : 1.0f;
}

void CQUELMCtrl::Model_SetBoundMultiplier(int Model, float Multiplier) {
  // Any float is stored as given, with no range check.
  if (ModelFrame f(*this, u"Model_SetBoundMultiplier", Model); f) f.Model().m_BoundMultiplier = Multiplier;
}

void CQUELMCtrl::Model_GetBoundingBoxMinimum_OutV3(int Model) {
  // The registers are cleared before the frame runs, so a failed call leaves zeros rather than an
  // earlier result; the three-component form writes W1 as 0.
  ClearRegisters();
  if (ModelFrame f(*this, u"Model_GetBoundingBoxMinimum_OutV3", Model); f) {
    f.Model().UpdateGeometry();
    PutRegisters(*this, f.Model().m_BoundMin);
  }
}

void CQUELMCtrl::Model_GetBoundingBoxMaximum_OutV3(int Model) {
  ClearRegisters();
  if (ModelFrame f(*this, u"Model_GetBoundingBoxMaximum_OutV3", Model); f) {
    f.Model().UpdateGeometry();
    PutRegisters(*this, f.Model().m_BoundMax);
  }
}

// ---- parts ----

int CQUELMCtrl::Model_Part_Create_InSB(int Model, int PreallocatedTriangleCount) {
  ModelFrame f(*this, u"Model_Part_Create_InSB", Model);
  // -1 marks failure because 0 is a valid part index. The frame is checked before the name, and
  // PreallocatedTriangleCount goes to CreateNewPart unchecked.
  if (!f) return -1;
  const char16_t* name = f.Name(u"part");
  return name ? f.Model().CreateNewPart(name, PreallocatedTriangleCount) : -1;
}

void CQUELMCtrl::Model_Part_Delete(int Model, int PartIndex) {
  // This form may move another part into the freed slot: in the tests, deleting part 0 of D,
  // Renamed, C, A leaves A, Renamed, C.
  if (ModelFrame f(*this, u"Model_Part_Delete", Model); f && f.Part(PartIndex))
    f.Model().DeletePart(PartIndex);
}

void CQUELMCtrl::Model_Part_Delete_PreserveOrder(int Model, int PartIndex) {
  // Later parts shift down one place: deleting part 0 of A, Renamed, C leaves Renamed, C.
  if (ModelFrame f(*this, u"Model_Part_Delete_PreserveOrder", Model); f && f.Part(PartIndex))
    f.Model().DeletePart_PreserveOrder(PartIndex);
}

void CQUELMCtrl::Model_Part_SwapRenderingOrder(int Model, int PartIndexA, int PartIndexB) {
  // Both indices are checked, A before B, before anything is swapped.
  if (ModelFrame f(*this, u"Model_Part_SwapRenderingOrder", Model);
      f && f.Part(PartIndexA) && f.Part(PartIndexB))
    f.Model().SwapPartRenderingOrder(PartIndexA, PartIndexB);
}

int CQUELMCtrl::Model_GetNumberOfParts(int Model) {
  ModelFrame f(*this, u"Model_GetNumberOfParts", Model);
  // -1 tells a bad model apart from a model that has no parts.
  return f ? f.Model().m_PartCount : -1;
}

void CQUELMCtrl::Model_Part_GetName_OutSB(int Model, int PartIndex) {
  // On a failed check the string buffer keeps its text, unlike the filter and culling getters,
  // which empty it.
  if (ModelFrame f(*this, u"Model_Part_GetName_OutSB", Model); f && f.Part(PartIndex))
    WriteTextToStringBuffer(f.Model().GetPartName(PartIndex));
}

void CQUELMCtrl::Model_Part_SetName_InSB(int Model, int PartIndex) {
  ModelFrame f(*this, u"Model_Part_SetName_InSB", Model);
  // The index is checked before the name, so a bad index reports even when the name is also
  // illegal, and the name message is not queued.
  if (!f || !f.Part(PartIndex)) return;
  if (const char16_t* name = f.Name(u"part")) f.Model().SetPartName(PartIndex, name);
}

// ---- texture and shader channels ----

void CQUELMCtrl::Model_Part_SetTexture(int Model, int PartIndex, int TextureChannel, int Texture) {
  // Both references are looked up first, so each lookup reports even when a later check fails.
  Model_Struct* model = m_EngineCore.ModelPointerFromID(Model);
  Texture_Struct* texture = m_EngineCore.TexturePointerFromID(Texture, true);
  ModelFrame f(*this, u"Model_Part_SetTexture", Model, u"Model", model);
  if (!f || !f.Part(PartIndex) || !f.TextureChannel(TextureChannel)) return;
  // 0 empties the channel. Any other reference that failed its lookup is refused after the
  // lookup's own message, so the channel keeps its texture.
  if (Texture != 0 && !texture) {
    m_pMessageQueue->Insert(u"Model_Part_SetTexture: Texture is not 0 or a valid texture reference.");
    return;
  }
  // An unlocked texture is still set; the message only warns.
  if (texture && !texture->m_Locked)
    m_pMessageQueue->Insert(
        u"Model_Part_SetTexture: The texture is not locked and can be deleted by the engine. Only "
        u"unlock resources when you are done with using them. Using unlocked resources is as bad as "
        u"writing to unallocated memory.");
  // In the tests, the old texture's use count drops and the new one's rises, so the channel holds
  // a use on whatever it names.
  f.Model().SetPartTexture(PartIndex, TextureChannel, texture);
}

void CQUELMCtrl::Model_Part_SetShader(int Model, int PartIndex, int ShaderChannel, int MaterialShader) {
  Model_Struct* model = m_EngineCore.ModelPointerFromID(Model);
  // The lookup asks for a shader, so a reference to another kind of resource fails it, as the
  // tests show with a texture's reference.
  Shader_Struct* shader = m_EngineCore.ShaderPointerFromID(MaterialShader, true);
  ModelFrame f(*this, u"Model_Part_SetShader", Model, u"Model", model);
  if (!f || !f.Part(PartIndex) || !f.ShaderChannel(ShaderChannel)) return;
  if (MaterialShader != 0 && !shader) {
    m_pMessageQueue->Insert(u"Model_Part_SetShader: MaterialShader is not 0 or a valid shader.");
    return;
  }
  // Type 0 is the material shader; a shader of any other type is refused, and the channel keeps
  // its shader.
  if (shader && shader->m_ShaderType != 0) {
    m_pMessageQueue->Insert(
        u"Model_Part_SetShader: MaterialShader is a valid shader but not a material shader.");
    return;
  }
  if (shader && !shader->m_Locked)
    m_pMessageQueue->Insert(
        u"Model_Part_SetShader: The shader is not locked and can be deleted by the engine. Only "
        u"unlock resources when you are done with using them. Using unlocked resources is as bad as "
        u"writing to unallocated memory.");
  f.Model().SetPartShader(PartIndex, ShaderChannel, shader);
}

int CQUELMCtrl::Model_Part_GetTexture(int Model, int PartIndex, int TextureChannel) {
  ModelFrame f(*this, u"Model_Part_GetTexture", Model);
  if (!f || !f.Part(PartIndex) || !f.TextureChannel(TextureChannel)) return -1;
  // An empty channel reads as reference 0, while -1 is kept for failed checks.
  return m_EngineCore.IDFromPointer(f.Model().GetPartTexture(PartIndex, TextureChannel));
}

int CQUELMCtrl::Model_Part_GetShader(int Model, int PartIndex, int ShaderChannel) {
  ModelFrame f(*this, u"Model_Part_GetShader", Model);
  if (!f || !f.Part(PartIndex) || !f.ShaderChannel(ShaderChannel)) return -1;
  return m_EngineCore.IDFromPointer(f.Model().GetPartShader(PartIndex, ShaderChannel));
}

namespace {
// What the channels' file-name getters write: a bad model empties the string buffer, a bad part
// keeps it, a channel out of bound and an empty channel write the empty text.
template <class Record>
void WriteChannelFileName(const ModelFrame& f, int part, int channel, bool texture,
                          Record* (ModelClass::*get)(int, int)) {
  if (!f) return f.Ctrl.ResizeStringBuffer(0);
  if (!f.Part(part)) return;
  if (!(texture ? f.TextureChannel(channel) : f.ShaderChannel(channel)))
    return f.Ctrl.ResizeStringBuffer(0);
  // get is GetPartTexture or GetPartShader, chosen by the caller to match the texture flag; Record
  // is deduced from its return type.
  const Record* record = (f.Model().*get)(part, channel);
  f.Ctrl.WriteTextToStringBuffer(record ? record->m_FileName : u"");
}
}  // namespace

void CQUELMCtrl::Model_Part_GetTextureName_OutSB(int Model, int PartIndex, int TextureChannel) {
  // The temporary frame lives until the end of this full expression, so the reference that
  // WriteChannelFileName takes stays valid for the whole call.
  WriteChannelFileName(ModelFrame(*this, u"Model_Part_GetTextureName_OutSB", Model), PartIndex,
                       TextureChannel, true, &ModelClass::GetPartTexture);
}

void CQUELMCtrl::Model_Part_GetShaderName_OutSB(int Model, int PartIndex, int ShaderChannel) {
  WriteChannelFileName(ModelFrame(*this, u"Model_Part_GetShaderName_OutSB", Model), PartIndex,
                       ShaderChannel, false, &ModelClass::GetPartShader);
}

// ---- channels by file name ----

namespace {

// The method name and the two name messages for one channel kind; both messages take the string
// buffer's text as their only argument.
struct ByNameTexts {
  const char16_t* Method;
  const char16_t* Illegal;
  const char16_t* TooLong;
};
constexpr ByNameTexts kTextureByName = {
    u"Model_Part_SetTexture_ByName_InSB",
    u"Model_Part_SetTexture_ByName_InSB: The extensionless filename in the string buffer may not "
    u"contain illegal characters. \"%s\" is not an allowed filename in the engine.",
    u"Model_Part_SetTexture_ByName_InSB: The filename in the string buffer was too long. Filename = "
    u"\"%s\".\n"};
constexpr ByNameTexts kShaderByName = {
    u"Model_Part_SetShader_ByName_InSB",
    u"Model_Part_SetShader_ByName_InSB: The filename in the string buffer may not contain illegal "
    u"characters. \"%s\" is not an allowed filename in the engine.",
    u"Model_Part_SetShader_ByName_InSB: The filename in the string buffer was too long. Filename = "
    u"\"%s\".\n"};

// Frame, channel, then the name: an empty text empties the channel, a legal one that fits is
// loaded unlocked without its extension and the channel takes what the loader gives (empty
// when it failed, after the loader's own message, keeping the name for a save).
void SetChannelByName(CQUELMCtrl& ctrl, int model, int part, int channel, bool texture) {
  // The flag picks the texts, the channel check and the setter together, so each pair below has to
  // stay in step with it.
  const ByNameTexts& texts = texture ? kTextureByName : kShaderByName;
  ModelFrame f(ctrl, texts.Method, model);
  if (!f || !f.Part(part) || !(texture ? f.TextureChannel(channel) : f.ShaderChannel(channel))) return;
  const char16_t* name = ctrl.m_StringBuffer.m_pCharacters;
  Texture_Struct* loadedTexture = nullptr;
  Shader_Struct* loadedShader = nullptr;
  const char16_t* path = nullptr;  // what the loader was given; none for an empty text
  // An empty text skips the checks and the loader: path stays null, and the channel is set to
  // null.
  if (name[0] != 0) {
    // Legality is checked on the whole text, extension included, before anything is written to the
    // file-name buffer.
    if (!IsLegalName(name)) return ctrl.Queue().InsertFormatted(texts.Illegal, name);
    // RemoveExtension writes the shortened name into m_FileNameBuffer and returns false when the
    // name does not fit; the message then quotes the original text.
    if (!RemoveExtension(name, ctrl.m_FileNameBuffer)) return ctrl.Queue().InsertFormatted(texts.TooLong, name);
    path = ctrl.m_FileNameBuffer;
    // The loader object is made on each call from the engine core.
    EngineModelResources loaders(ctrl.m_EngineCore);
    if (texture) loadedTexture = loaders.Texture_Load(ctrl.m_FileNameBuffer, false);
    else loadedShader = loaders.Shader_Load(ctrl.m_FileNameBuffer, 0, false);
  }
  if (texture) f.Model().SetPartTexture(part, channel, loadedTexture, path);
  else f.Model().SetPartShader(part, channel, loadedShader, path);
}

}  // namespace

void CQUELMCtrl::Model_Part_SetTexture_ByName_InSB(int Model, int PartIndex, int TextureChannel) {
  SetChannelByName(*this, Model, PartIndex, TextureChannel, true);
}

void CQUELMCtrl::Model_Part_SetShader_ByName_InSB(int Model, int PartIndex, int ShaderChannel) {
  SetChannelByName(*this, Model, PartIndex, ShaderChannel, false);
}


void CQUELMCtrl::Model_Part_SetTextureOverride(int Model, int PartIndex, int TextureChannel,
                                               int OverrideChannel) {
  ModelFrame f(*this, u"Model_Part_SetTextureOverride", Model);
  if (!f || !f.Part(PartIndex) || !f.TextureChannel(TextureChannel)) return;
  // Unlike the channel checks, -1 is allowed here, so the range is -1 to kChannels - 1 and needs
  // two comparisons instead of the unsigned cast.
  if (OverrideChannel < -1 || OverrideChannel >= ModelClass::kChannels) {
    m_pMessageQueue->Insert(
        u"Model_Part_SetTextureOverride: OverrideChannel is not a valid override channel. -1 means "
        u"no override from the instance. 0..15 means that an instance texture in the given channel "
        u"will be shown instead of the model's texture.");
    return;
  }
  f.Model().SetPartTextureOverride(PartIndex, TextureChannel, OverrideChannel);
}

int CQUELMCtrl::Model_Part_GetTextureOverride(int Model, int PartIndex, int TextureChannel) {
  ModelFrame f(*this, u"Model_Part_GetTextureOverride", Model);
  if (!f || !f.Part(PartIndex) || !f.TextureChannel(TextureChannel)) return -1;
  // The stored value comes back as it is; the tests show that a new part reads -1.
  return f.Model().GetPartTextureOverride(PartIndex, TextureChannel);
}

// ---- detail levels ----

namespace {
bool ValidDetailLevel(CQUELMCtrl& ctrl, int level, const char16_t* message) {
  // The unsigned cast refuses negative levels along with anything above 2, which leaves 0, 1 and
  // 2.
  if (static_cast<unsigned>(level) <= 2) return true;
  ctrl.Queue().Insert(message);
  return false;
}
}  // namespace

void CQUELMCtrl::Model_Part_SetMinDetailLevel(int Model, int PartIndex, int DetailLevel) {
  // Model, part and then level are checked in that order; in the tests a refused level leaves the
  // old value, 0 for the minimum and 2 for the maximum on a new part.
  if (ModelFrame f(*this, u"Model_Part_SetMinDetailLevel", Model);
      f && f.Part(PartIndex) &&
      ValidDetailLevel(*this, DetailLevel,
                       u"Model_Part_SetMinDetailLevel: DetailLevel is not a valid detail level. 0 = "
                       u"low, 1 = medium and 2 = high"))
    f.Model().SetPartMinDetailLevel(PartIndex, DetailLevel);
}

int CQUELMCtrl::Model_Part_GetMinDetailLevel(int Model, int PartIndex) {
  ModelFrame f(*this, u"Model_Part_GetMinDetailLevel", Model);
  // -1 on failure, while valid levels are 0 to 2.
  return f && f.Part(PartIndex) ? f.Model().GetPartMinDetailLevel(PartIndex) : -1;
}

void CQUELMCtrl::Model_Part_SetMaxDetailLevel(int Model, int PartIndex, int DetailLevel) {
  if (ModelFrame f(*this, u"Model_Part_SetMaxDetailLevel", Model);
      f && f.Part(PartIndex) &&
      ValidDetailLevel(*this, DetailLevel,
                       u"Model_Part_SetMaxDetailLevel: DetailLevel is not a valid detail level. 0 = "
                       u"low, 1 = medium and 2 = high"))
    f.Model().SetPartMaxDetailLevel(PartIndex, DetailLevel);
}

int CQUELMCtrl::Model_Part_GetMaxDetailLevel(int Model, int PartIndex) {
  ModelFrame f(*this, u"Model_Part_GetMaxDetailLevel", Model);
  return f && f.Part(PartIndex) ? f.Model().GetPartMaxDetailLevel(PartIndex) : -1;
}

// Every Model_ method defined in this file appears in this list.
QUELM_DISPATCH_FAMILY(Model, Model_CreateEmpty, Model_Delete, Model_CreateCopy, Model_CopyAllParts,
                      Model_SetFilterUsingName_InSB, Model_GetFilterName_OutSB,
                      Model_SetCullingUsingName_InSB, Model_GetCullingName_OutSB,
                      Model_GetBoundingSphereRadius, Model_GetBoundMultiplier,
                      Model_SetBoundMultiplier, Model_GetBoundingBoxMinimum_OutV3,
                      Model_GetBoundingBoxMaximum_OutV3, Model_Part_Create_InSB, Model_Part_Delete,
                      Model_Part_Delete_PreserveOrder, Model_Part_SwapRenderingOrder,
                      Model_GetNumberOfParts, Model_Part_GetName_OutSB, Model_Part_SetName_InSB,
                      Model_Part_SetTexture, Model_Part_SetShader, Model_Part_GetTexture,
                      Model_Part_GetShader, Model_Part_GetTextureName_OutSB,
                      Model_Part_GetShaderName_OutSB, Model_Part_SetTextureOverride,
                      Model_Part_GetTextureOverride, Model_Part_SetMinDetailLevel,
                      Model_Part_GetMinDetailLevel, Model_Part_SetMaxDetailLevel,
                      Model_Part_GetMaxDetailLevel, Model_Part_SetTexture_ByName_InSB,
                      Model_Part_SetShader_ByName_InSB)
