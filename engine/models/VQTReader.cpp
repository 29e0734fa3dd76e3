#include "engine/models/VQTReader.h"

#include <cmath>
#include <cstdarg>
#include <cstring>

#include "engine/core/MessageQueue.h"
#include "engine/core/TextFunctions.h"
#include "engine/models/ModelResourceLoader.h"
#include "engine/models/ModelStructs.h"
#include "platform/os/WideText.h"

namespace {

// A property name in upper case, packed 8 bits a character into 16 bytes; names that are
// longer or hold characters beyond ASCII match no property.
struct Key {
  uint64_t Lo = 0, Hi = 0;
  bool operator==(const Key&) const = default;
};

constexpr Key MakeKey(const char* upper) {
  Key k;
  for (int i = 0; upper[i]; ++i) (i < 8 ? k.Lo : k.Hi) |= uint64_t(uint8_t(upper[i])) << (8 * (i & 7));
  return k;
}

bool PackName(const char16_t* name, Key& key) {
  key = Key{};
  for (int i = 0; name[i]; ++i) {
    char16_t c = name[i];
    if (i >= 16 || c > 127) return false;
    if (c >= u'a' && c <= u'z') c = char16_t(c - 32);
    (i < 8 ? key.Lo : key.Hi) |= uint64_t(c) << (8 * (i & 7));
  }
  return true;
}

// Integers and indices from a file saturate instead of overflowing the conversion.
int SaturateToInt(float f) {
  if (std::isnan(f)) return 0;
  if (f >= 2147483648.0f) return 2147483647;
  if (f <= -2147483648.0f) return -2147483647 - 1;
  return int(f);
}

enum class Kind : uint8_t {
  Filter, Culling, BoundMultiplier, Name, Shader, Texture, TextureOverride, MinDetail, MaxDetail,
  Vertex, Float, Int, PointFloat,
};

using FloatSetter = void (ModelClass::*)(int, float);
using IntSetter = void (ModelClass::*)(int, int);
using PointSetter = void (ModelClass::*)(int, int, float);

struct Property {
  Key K;
  Kind What;
  int VertexFloat = 0;
  const char16_t* Setter = nullptr;  // the vertex setter's name for its messages
  FloatSetter SetFloat = nullptr;
  IntSetter SetInt = nullptr;
  PointSetter SetPoint = nullptr;
};

Property P(const char* n, Kind k) { return {MakeKey(n), k}; }
Property V(const char* n, int f, const char16_t* s) { return {MakeKey(n), Kind::Vertex, f, s}; }
Property F(const char* n, FloatSetter s) { return {MakeKey(n), Kind::Float, 0, nullptr, s}; }
Property I(const char* n, IntSetter s) { return {MakeKey(n), Kind::Int, 0, nullptr, nullptr, s}; }
Property PT(const char* n, PointSetter s) { return {MakeKey(n), Kind::PointFloat, 0, nullptr, nullptr, nullptr, s}; }

using M = ModelClass;
const Property kMain[] = {P("FILTERTYPE", Kind::Filter), P("CULLINGTYPE", Kind::Culling),
                          P("BOUNDMULTIPLIER", Kind::BoundMultiplier)};
const Property kPart[] = {P("NAME", Kind::Name), P("SHADER", Kind::Shader), P("TEXTURE", Kind::Texture),
                          P("TEXTUREOVERRIDE", Kind::TextureOverride), P("MINDETAILLEVEL", Kind::MinDetail),
                          P("MAXDETAILLEVEL", Kind::MaxDetail)};
// In the order the writer emits them, so the common ones are found first.
const Property kTriangle[] = {
    V("X", 0, u"Vertice_SetPos_X"), V("Y", 1, u"Vertice_SetPos_Y"), V("Z", 2, u"Vertice_SetPos_Z"),
    V("NX", 11, u"Vertice_SetNormal_X"), V("NY", 12, u"Vertice_SetNormal_Y"), V("NZ", 13, u"Vertice_SetNormal_Z"),
    V("U1", 3, u"Vertice_SetTexCoord_U1"), V("V1", 4, u"Vertice_SetTexCoord_V1"),
    V("U2", 5, u"Vertice_SetTexCoord_U2"), V("V2", 6, u"Vertice_SetTexCoord_V2"),
    V("CR", 7, u"Vertice_SetColor_R"), V("CG", 8, u"Vertice_SetColor_G"), V("CB", 9, u"Vertice_SetColor_B"),
    V("CA", 10, u"Vertice_SetColor_A"), V("AX", 15, u"Vertice_SetA_X"), V("AY", 16, u"Vertice_SetA_Y"),
    V("AZ", 17, u"Vertice_SetA_Z"), V("AW", 18, u"Vertice_SetA_W"), V("BX", 19, u"Vertice_SetB_X"),
    V("BY", 20, u"Vertice_SetB_Y"), V("BZ", 21, u"Vertice_SetB_Z"), V("BW", 22, u"Vertice_SetB_W"),
    V("BDX", 23, u"Vertice_SetBoneData_X"), V("BDY", 24, u"Vertice_SetBoneData_Y"),
    V("BDZ", 25, u"Vertice_SetBoneData_Z"), V("BDW", 26, u"Vertice_SetBoneData_W")};
const Property kBone[] = {
    P("NAME", Kind::Name), F("LENGTH", &M::Bone_SetLength), I("PARENTINDEX", &M::Bone_SetParentIndex),
    F("OBJECTSPACEX", &M::Bone_SetObjectSpacePosX), F("OBJECTSPACEY", &M::Bone_SetObjectSpacePosY),
    F("OBJECTSPACEZ", &M::Bone_SetObjectSpacePosZ), F("PARENTSPACEX", &M::Bone_SetParentSpaceX),
    F("PARENTSPACEY", &M::Bone_SetParentSpaceY), F("PARENTSPACEZ", &M::Bone_SetParentSpaceZ),
    F("YAXISX", &M::Bone_SetYAxisX), F("YAXISY", &M::Bone_SetYAxisY), F("YAXISZ", &M::Bone_SetYAxisZ),
    F("ZAXISX", &M::Bone_SetZAxisX), F("ZAXISY", &M::Bone_SetZAxisY), F("ZAXISZ", &M::Bone_SetZAxisZ),
    F("USERDATAX", &M::Bone_SetUserDataX), F("USERDATAY", &M::Bone_SetUserDataY),
    F("USERDATAZ", &M::Bone_SetUserDataZ)};
const Property kShape[] = {
    P("NAME", Kind::Name), I("SHAPETYPE", &M::Shape_SetShapeType), I("COLLISIONTYPE", &M::Shape_SetCollisionType),
    F("RADIUS", &M::Shape_SetRadius), F("HALFWIDTH", &M::Shape_SetHalfWidth), F("HALFHEIGHT", &M::Shape_SetHalfHeight),
    F("HALFDEPTH", &M::Shape_SetHalfDepth), F("POSX", &M::Shape_SetPosX), F("POSY", &M::Shape_SetPosY),
    F("POSZ", &M::Shape_SetPosZ), F("XAXISX", &M::Shape_SetXAxisX), F("XAXISY", &M::Shape_SetXAxisY),
    F("XAXISZ", &M::Shape_SetXAxisZ), F("YAXISX", &M::Shape_SetYAxisX), F("YAXISY", &M::Shape_SetYAxisY),
    F("YAXISZ", &M::Shape_SetYAxisZ), F("ZAXISX", &M::Shape_SetZAxisX), F("ZAXISY", &M::Shape_SetZAxisY),
    F("ZAXISZ", &M::Shape_SetZAxisZ)};
const Property kPoint[] = {PT("X", &M::Shape_SetPointX), PT("Y", &M::Shape_SetPointY), PT("Z", &M::Shape_SetPointZ)};

struct NamespaceInfo {
  const Property* Properties;
  int Count;
  const char16_t* Unknown;
};
template <size_t N>
constexpr NamespaceInfo Info(const Property (&p)[N], const char16_t* unknown) {
  return {p, int(N), unknown};
}
const NamespaceInfo kNamespaces[] = {
    Info(kMain, u"\"%s\" is not a known property in the \"Main\" namespace.\n"),
    Info(kPart, u"\"%s\" is not a known property in the \"Part\" namespace.\n"),
    Info(kTriangle, u"\"%s\" is not a known property in the \"Triangle\" namespace."),
    Info(kBone, u"\"%s\" is not a known property in the \"Bone\" namespace.\n"),
    Info(kShape, u"\"%s\" is not a known property in the \"Shape\" namespace.\n"),
    Info(kPoint, u"\"%s\" is not a known property in the \"Point\" namespace.\n"),
};

bool IsSeparator(char16_t c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n'; }

// Characters the tokenizer acts on: separators, brackets. Everything else only extends a token.
constexpr bool IsSpecial(char16_t c) {
  return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n' || c == u'(' || c == u'[' || c == u'<' ||
         c == u')' || c == u']' || c == u'>';
}
struct SpecialTable {
  bool Is[128] = {};
  constexpr SpecialTable() {
    for (int c = 0; c < 128; ++c) Is[c] = IsSpecial(char16_t(c));
  }
};
constexpr SpecialTable kSpecial;

char16_t ClosingOf(char16_t open) { return open == u'(' ? u')' : open == u'[' ? u']' : u'>'; }

// Copies count characters (cut to 259) into a zero-terminated 260-character buffer.
void CopyRange(const char16_t* from, int count, char16_t* buffer) {
  if (count > 259) count = 259;
  if (count > 0) std::memcpy(buffer, from, sizeof(char16_t) * size_t(count));
  buffer[count < 0 ? 0 : count] = 0;
}

}  // namespace

void VQTReader::Report(const char16_t* format, ...) {
  if (!m_pQueue) return;
  va_list args;
  va_start(args, format);
  m_pQueue->InsertFormattedV(format, args);
  va_end(args);
}

void VQTReader::Parser_AddModelDataFromString(ModelClass* model, const char16_t* text,
                                              const char16_t* modelFileName) {
  if (!text) return Report(u"Parser_AddModelDataFromString: ModelData == NULL");
  if (!modelFileName) return Report(u"Parser_AddModelDataFromString: ModelName == NULL");
  const int length = TextLength(text);
  CopyToFixedString(modelFileName, m_ModelFolder);
  GetFolderFromPath(m_ModelFolder);
  m_pModel = model;
  m_StatementState = 0;
  m_Namespace = Main;
  m_Index = 0;
  m_ElementRefused = m_PartRefused = m_ShapeRefused = false;
  if (length < 4)
    return Report(u"Parser_AddModelDataFromString: The file can't contain the name of the file format because it's too short.");
  if (std::memcmp(text, u"VQT1", 4 * sizeof(char16_t)) != 0)
    return Report(u"Parser_AddModelDataFromString: The file does not start with \"VQT1\".");

  int start = 4;
  char16_t open = 0;
  for (int i = 4; i < length; ++i) {
    const char16_t c = text[i];
    if (c >= 128 || !kSpecial.Is[c]) continue;
    if (!open && IsSeparator(c)) {
      Parser_ReadToken(text, start, i - 1);
      start = i + 1;
    } else if (c == u'(' || c == u'[' || c == u'<') {
      Parser_ReadToken(text, start, i - 1);
      start = i;
      open = c;
    } else if (open && c == ClosingOf(open)) {
      Parser_ReadToken(text, start, i);
      start = i + 1;
      open = 0;
    }
  }
  Parser_ReadToken(text, start, length - 1);
  if (m_StatementState != 0) Report(u"The last statement in the model \"%s\" was not finished.", modelFileName);
}

void VQTReader::Parser_ReadToken(const char16_t* text, int first, int last) {
  if (last < first) return;
  const int length = last - first + 1;
  const char16_t head = text[first], tail = text[last];
  const bool bracketed = length >= 2 && tail == ClosingOf(head) && (head == u'(' || head == u'[' || head == u'<');
  if (bracketed && head == u'(') {
    if (m_StatementState != 1) return Report(u"Unexpected property!");
    Parser_SetProperty(m_PropertyName, m_Index, text + first + 1, length - 2);
    m_StatementState = 0;
    m_Index = 0;
  } else if (bracketed && head == u'[') {
    if (m_StatementState != 1) return Report(u"Unexpected index!");
    m_Index = SaturateToInt(ParseFloat(text, first + 1, last - 1));
  } else if (bracketed) {
    if (m_StatementState != 0) return Report(u"Change of namespace before finishing the last statement!");
    if (length > 259) return Report(u"Name of namespace is too long!");
    CopyRange(text + first + 1, length - 2, m_NamespaceName);
    Parser_ChangeNamespace(m_NamespaceName);
  } else if (m_StatementState == 0) {
    if (length > 259) return Report(u"Name of property is too long!");
    CopyRange(text + first, length, m_PropertyName);
    m_StatementState = 1;
  }
  // A second word inside a statement is ignored.
}

void VQTReader::Parser_ChangeNamespace(const char16_t* name) {
  ModelClass* m = m_pModel;
  int created = 0;
  int target = -1;
  if (EqualsIgnoreCase(name, u"Part")) {
    created = m->CreateNewPart(u"", 8);
    target = Part;
  } else if (EqualsIgnoreCase(name, u"Bone")) {
    created = m->CreateNewBone(u"");
    target = Bone;
  } else if (EqualsIgnoreCase(name, u"Triangle")) {
    if (m_Namespace != Part && m_Namespace != Triangle)
      return Report(u"Triangles must be created as members of a part!");
    // A refused part leaves nothing to add triangles to.
    created = m_PartRefused ? -1 : m->InsertTriangleToPart(m->m_PartCount - 1);
    target = Triangle;
  } else if (EqualsIgnoreCase(name, u"Shape")) {
    created = m->CreateNewShape(u"", 0);
    target = Shape;
  } else if (EqualsIgnoreCase(name, u"Point")) {
    if (m_Namespace != Shape && m_Namespace != Point) return Report(u"Points must be created as members of shapes.");
    created = m_ShapeRefused ? -1 : m->Shape_InsertPointToShape(m->m_ShapeCount - 1, 0, 0, 0);
    target = Point;
  } else {
    return Report(u"Unknown namespace \"%s\"!", name);
  }
  m_Namespace = target;
  m_ElementRefused = created < 0;
  if (target == Part) m_PartRefused = m_ElementRefused;
  if (target == Shape) m_ShapeRefused = m_ElementRefused;
}

void VQTReader::Parser_SetProperty(const char16_t* name, int index, const char16_t* value, int valueLength) {
  ModelClass* m = m_pModel;
  if (!m) return Report(u"Parser_SetProperty: The current model is NULL.");
  if (m_ElementRefused) return;
  const NamespaceInfo& ns = kNamespaces[m_Namespace];
  const Property* prop = nullptr;
  Key key;
  if (PackName(name, key))
    for (int i = 0; i < ns.Count && !prop; ++i)
      if (ns.Properties[i].K == key) prop = &ns.Properties[i];
  if (!prop) return Report(ns.Unknown, name);

  // Every value is also a number, read once by the engine's number syntax.
  const float number = ParseFloat(value, 0, valueLength - 1);
  const int integer = SaturateToInt(number);
  const int part = m->m_PartCount - 1;
  const int element = m_Namespace == Bone ? m->m_BoneCount - 1 : m->m_ShapeCount - 1;
  const bool takesNoIndex = m_Namespace == Main || prop->What == Kind::Name;
  if (takesNoIndex && index != 0)
    Report(u"This version of the engine does not have an index for the property %s.", name);

  char16_t text[260];
  switch (prop->What) {
    case Kind::Vertex:
      m->Vertice_SetFloat(prop->Setter, part, m->GetTriangleCountFromPart(part) - 1, index, prop->VertexFloat, number);
      break;
    case Kind::Float:
      (m->*prop->SetFloat)(element, number);
      break;
    case Kind::Int:
      (m->*prop->SetInt)(element, integer);
      break;
    case Kind::PointFloat:
      (m->*prop->SetPoint)(element, m->Shape_GetNumberOfPoints(element) - 1, number);
      break;
    case Kind::Filter:
    case Kind::Culling:
      CopyRange(value, valueLength, text);
      if (prop->What == Kind::Filter) m->SetFilterUsingName(text, u"Model_LoadFromFile_InSB");
      else m->SetCullingUsingName(text, u"Model_LoadFromFile_InSB");
      break;
    case Kind::BoundMultiplier:
      m->m_BoundMultiplier = number;
      break;
    case Kind::Name:
      CopyRange(value, valueLength, text);
      if (m_Namespace == Part) m->SetPartName(part, text);
      else if (m_Namespace == Bone) m->SetBoneName(element, text);
      else m->SetShapeName(element, text);
      break;
    case Kind::Shader:
    case Kind::Texture:
      SetResource(prop->What == Kind::Texture, name, index, value, valueLength);
      break;
    case Kind::TextureOverride:
      m->SetPartTextureOverride(part, index, integer);
      break;
    case Kind::MinDetail:
      m->SetPartMinDetailLevel(part, integer);
      break;
    case Kind::MaxDetail:
      m->SetPartMaxDetailLevel(part, integer);
      break;
  }
}

void VQTReader::SetResource(bool texture, const char16_t* name, int index, const char16_t* value, int valueLength) {
  ModelClass* m = m_pModel;
  WString valueText(value, size_t(valueLength));
  char16_t fileName[kPathBufferSize];
  if (valueLength >= kPathBufferSize || !RemoveExtension(valueText.c_str(), fileName)) {
    return Report(texture ? u"Parser_SetProperty: A path to a texture was too long. Property = \"%s\", index = %i and content = \"%s\".\n"
                          : u"Parser_SetProperty: A path to a shader was too long. Property = \"%s\", index = %i and content = \"%s\".\n",
                  name, index, valueText.c_str());
  }
  char16_t path[520];
  if (m_ModelFolder[0]) swprintf_s(path, 520, u"%s/%s", m_ModelFolder, fileName);
  else CopyToFixedString(fileName, path);
  const int part = m->m_PartCount - 1;
  if (texture) {
    Texture_Struct* record = m_pLoader ? m_pLoader->Texture_Load(path, false) : nullptr;
    m->SetPartTexture(part, index, record);
  } else {
    Shader_Struct* record = m_pLoader ? m_pLoader->Shader_Load(path, 0, false) : nullptr;
    m->SetPartShader(part, index, record);
  }
}
