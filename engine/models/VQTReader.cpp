#include "engine/models/VQTReader.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdarg>
#include <cstring>
#include <string_view>
#include <type_traits>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "engine/core/Guard.h"
#include "engine/core/MessageQueue.h"
#include "engine/core/TextFunctions.h"
#include "engine/models/ModelResourceLoader.h"
#include "engine/models/ModelStructs.h"
#include "platform/os/TextModeFile.h"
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

// The key of a name of up to 16 ASCII characters, in upper case; false for any other name,
// which matches no property and no namespace.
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
  const char16_t* Guard = nullptr;  // the guard text of the property's step, where it has one
};

// The guard text of a property's step.
#define G(step) u"Parser_SetProperty: Access violation while " step u". Property = \"%s\", index = %i and content = \"%s\".\n"

Property P(const char* n, Kind k, const char16_t* g = nullptr) { return {MakeKey(n), k, 0, nullptr, nullptr, nullptr, nullptr, g}; }
Property V(const char* n, int f, const char16_t* s) { return {MakeKey(n), Kind::Vertex, f, s}; }
Property F(const char* n, FloatSetter s, const char16_t* g) { return {MakeKey(n), Kind::Float, 0, nullptr, s, nullptr, nullptr, g}; }
Property I(const char* n, IntSetter s, const char16_t* g) { return {MakeKey(n), Kind::Int, 0, nullptr, nullptr, s, nullptr, g}; }
Property PT(const char* n, PointSetter s) { return {MakeKey(n), Kind::PointFloat, 0, nullptr, nullptr, nullptr, s}; }

using M = ModelClass;
const Property kMain[] = {P("FILTERTYPE", Kind::Filter), P("CULLINGTYPE", Kind::Culling),
                          P("BOUNDMULTIPLIER", Kind::BoundMultiplier)};
const Property kPart[] = {P("NAME", Kind::Name, G("setting a part name")), P("SHADER", Kind::Shader, G("assigning a shader")),
                          P("TEXTURE", Kind::Texture, G("assigning a texture")),
                          P("TEXTUREOVERRIDE", Kind::TextureOverride, G("setting texture override")),
                          P("MINDETAILLEVEL", Kind::MinDetail, G("setting texture MinDetailLevel")),
                          P("MAXDETAILLEVEL", Kind::MaxDetail, G("setting texture MaxDetailLevel"))};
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
// The vertex property names as eight bytes, lower case, with the bits that make a letter lower
// case: the first Length characters of eight bytes b are the name, ignoring the case of
// letters, exactly when ((b & Mask) | Letters) == Lower.
struct VertexName {
  uint64_t Lower = 0, Letters = 0, Mask = 0;
  int Length = 0;
  int Float = 0;
};
const auto kVertexNames = [] {
  std::array<VertexName, std::size(kTriangle)> names;
  for (size_t i = 0; i < names.size(); ++i) {
    names[i].Float = kTriangle[i].VertexFloat;
    for (int b = 0; b < 8; ++b) {
      const uint64_t c = (kTriangle[i].K.Lo >> (8 * b)) & 0xFF;
      if (!c) break;
      const uint64_t letter = c >= 'A' && c <= 'Z' ? 0x20 : 0;
      names[i].Lower |= (c | letter) << (8 * b);
      names[i].Letters |= letter << (8 * b);
      names[i].Mask |= uint64_t(0xFF) << (8 * b);
      names[i].Length = b + 1;
    }
  }
  return names;
}();

const Property kBone[] = {
    P("NAME", Kind::Name, G("setting a bone name")), F("LENGTH", &M::Bone_SetLength, G("setting length")),
    I("PARENTINDEX", &M::Bone_SetParentIndex, G("setting parent index")),
    F("OBJECTSPACEX", &M::Bone_SetObjectSpacePosX, G("setting ObjectSpaceX")),
    F("OBJECTSPACEY", &M::Bone_SetObjectSpacePosY, G("setting ObjectSpaceY")),
    F("OBJECTSPACEZ", &M::Bone_SetObjectSpacePosZ, G("setting ObjectSpaceZ")),
    F("PARENTSPACEX", &M::Bone_SetParentSpaceX, G("setting ParentSpaceX")),
    F("PARENTSPACEY", &M::Bone_SetParentSpaceY, G("setting ParentSpaceY")),
    F("PARENTSPACEZ", &M::Bone_SetParentSpaceZ, G("setting ParentSpaceZ")),
    F("YAXISX", &M::Bone_SetYAxisX, G("setting YAxisX")), F("YAXISY", &M::Bone_SetYAxisY, G("setting YAxisY")),
    F("YAXISZ", &M::Bone_SetYAxisZ, G("setting YAxisZ")), F("ZAXISX", &M::Bone_SetZAxisX, G("setting ZAxisX")),
    F("ZAXISY", &M::Bone_SetZAxisY, G("setting ZAxisY")), F("ZAXISZ", &M::Bone_SetZAxisZ, G("setting ZAxisZ")),
    F("USERDATAX", &M::Bone_SetUserDataX, G("setting UserDataX")),
    F("USERDATAY", &M::Bone_SetUserDataY, G("setting UserDataY")),
    F("USERDATAZ", &M::Bone_SetUserDataZ, G("setting UserDataZ"))};
const Property kShape[] = {
    P("NAME", Kind::Name, G("setting a shape name")), I("SHAPETYPE", &M::Shape_SetShapeType, G("setting shape type")),
    I("COLLISIONTYPE", &M::Shape_SetCollisionType, G("setting collision type")),
    F("RADIUS", &M::Shape_SetRadius, G("setting radius")), F("HALFWIDTH", &M::Shape_SetHalfWidth, G("setting half width")),
    F("HALFHEIGHT", &M::Shape_SetHalfHeight, G("setting half height")),
    F("HALFDEPTH", &M::Shape_SetHalfDepth, G("setting half depth")), F("POSX", &M::Shape_SetPosX, G("setting position x")),
    F("POSY", &M::Shape_SetPosY, G("setting position Y")), F("POSZ", &M::Shape_SetPosZ, G("setting position z")),
    F("XAXISX", &M::Shape_SetXAxisX, G("setting x axis x")), F("XAXISY", &M::Shape_SetXAxisY, G("setting x axis Y")),
    F("XAXISZ", &M::Shape_SetXAxisZ, G("setting x axis z")), F("YAXISX", &M::Shape_SetYAxisX, G("setting y axis x")),
    F("YAXISY", &M::Shape_SetYAxisY, G("setting y axis Y")), F("YAXISZ", &M::Shape_SetYAxisZ, G("setting y axis z")),
    F("ZAXISX", &M::Shape_SetZAxisX, G("setting z axis x")), F("ZAXISY", &M::Shape_SetZAxisY, G("setting z axis Y")),
    F("ZAXISZ", &M::Shape_SetZAxisZ, G("setting z axis z"))};
const Property kPoint[] = {PT("X", &M::Shape_SetPointX), PT("Y", &M::Shape_SetPointY), PT("Z", &M::Shape_SetPointZ)};

const std::pair<Key, int> kNamespaceNames[] = {{MakeKey("PART"), VQTReader::Part},
                                                {MakeKey("BONE"), VQTReader::Bone},
                                                {MakeKey("TRIANGLE"), VQTReader::Triangle},
                                                {MakeKey("SHAPE"), VQTReader::Shape},
                                                {MakeKey("POINT"), VQTReader::Point}};

struct NamespaceInfo {
  const Property* Properties;
  int Count;
  const char16_t* Unknown;
  const char16_t* Guard;  // around setting any of its properties
};
template <size_t N>
constexpr NamespaceInfo Info(const Property (&p)[N], const char16_t* unknown, const char16_t* guard) {
  return {p, int(N), unknown, guard};
}
#define QUELM_NAMESPACE_GUARD(detected, kind)                                                        \
  u"Parser_SetProperty: Access violation " detected u"while setting a " kind u" property called \"%s\" " \
  u"using index %i containing the value \"%s\".\n"
const NamespaceInfo kNamespaces[] = {
    Info(kMain, u"\"%s\" is not a known property in the \"Main\" namespace.\n", QUELM_NAMESPACE_GUARD("", "part")),
    Info(kPart, u"\"%s\" is not a known property in the \"Part\" namespace.\n",
         QUELM_NAMESPACE_GUARD("was detected ", "part")),
    Info(kTriangle, u"\"%s\" is not a known property in the \"Triangle\" namespace.",
         QUELM_NAMESPACE_GUARD("was detected ", "triangle")),
    Info(kBone, u"\"%s\" is not a known property in the \"Bone\" namespace.\n",
         QUELM_NAMESPACE_GUARD("was detected ", "part")),
    Info(kShape, u"\"%s\" is not a known property in the \"Shape\" namespace.\n",
         QUELM_NAMESPACE_GUARD("was detected ", "shape")),
    Info(kPoint, u"\"%s\" is not a known property in the \"Point\" namespace.\n",
         QUELM_NAMESPACE_GUARD("was detected ", "point")),
};
#undef QUELM_NAMESPACE_GUARD

// What each character does to the tokenizer. Closing brackets only end the bracket they close,
// so outside one they are ordinary characters of a word.
enum CharClass : uint8_t { kWord, kSeparator, kOpen, kEnd };
struct ClassTable {
  uint8_t Of[256] = {};
  constexpr explicit ClassTable(bool textMode) {
    Of[uint8_t(' ')] = Of[uint8_t('\t')] = Of[uint8_t('\r')] = Of[uint8_t('\n')] = kSeparator;
    Of[uint8_t('(')] = Of[uint8_t('[')] = Of[uint8_t('<')] = kOpen;
    Of[0] = kEnd;
    if (textMode) Of[26] = kEnd;  // Ctrl+Z ends a file read in text mode
  }
};
constexpr ClassTable kStringClasses(false), kFileClasses(true);

template <typename Char>
uint8_t ClassOf(const uint8_t* table, Char c) {
  if constexpr (sizeof(Char) == 1) return table[uint8_t(c)];
  else return c < 256 ? table[c] : uint8_t(kWord);
}

template <typename Char>
Char ClosingOf(Char open) { return open == '(' ? Char(')') : open == '[' ? Char(']') : Char('>'); }

// Copies count characters (cut to 259) into a zero-terminated 260-character buffer; bytes
// are characters 0..255.
template <typename Char>
void CopyRange(const Char* from, ptrdiff_t count, char16_t* buffer) {
  if (count > 259) count = 259;
  if (count < 0) count = 0;
  for (ptrdiff_t i = 0; i < count; ++i) buffer[i] = char16_t(std::make_unsigned_t<Char>(from[i]));
  buffer[count] = 0;
}

// The engine's number syntax (ParseFloat's) read straight from the characters. Numbers of up to
// 15 significant digits, as model files hold them, are read here with the same double
// arithmetic and so the same result; anything longer goes to ParseFloat itself.
constexpr double kPowers[23] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

constexpr uint64_t kPowersOf10[9] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000, 100000000};

uint64_t Load8(const char* p) {
  uint64_t v;
  std::memcpy(&v, p, 8);
  return v;
}
#if defined(__SSE2__)
// The ASCII digits among the 16 bytes at p, one bit each in memory order.
unsigned DigitBytes16(const char* p) {
  const __m128i offset = _mm_sub_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)), _mm_set1_epi8('0'));
  return unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_min_epu8(offset, _mm_set1_epi8(9)), offset)));
}
#else
// How many of the 8 bytes (in memory order) are ASCII digits before the first that is not; 8
// when all are.
int LeadingDigits(uint64_t bytes) {
  const uint64_t x = bytes ^ 0x3030303030303030ull;
  const uint64_t other = (((x & 0x7F7F7F7F7F7F7F7Full) + 0x7676767676767676ull) | x) & 0x8080808080808080ull;
  return other ? std::countr_zero(other) >> 3 : 8;
}
#endif
// A mask of the first n (0..8) bytes.
uint64_t Bytes(int n) { return (~0ull >> (32 - 4 * n)) >> (32 - 4 * n); }
// The value of the first n (0..8) digits of the bytes, combined in pairs, fours and eights.
uint64_t DigitsValue(uint64_t bytes, int n) {
  uint64_t v = ((bytes & 0x0F0F0F0F0F0F0F0Full) << (32 - 4 * n)) << (32 - 4 * n);  // the digits last
  v = v * 10 + (v >> 8);
  v = ((v & 0x00FF00FF00FF00FFull) * 6553601) >> 16;
  return ((v & 0x0000FFFF0000FFFFull) * 42949672960001ull) >> 32;
}

// ParseFloat itself, for the numbers the short forms below do not cover.
template <typename Char>
float ParseFloatOf(const Char* s, ptrdiff_t n, std::u16string& wide) {
  if constexpr (sizeof(Char) == 2) {
    return ParseFloat(s, 0, int(std::min<ptrdiff_t>(n, INT32_MAX)) - 1);
  } else {
    // Only these characters change a number; the others are skipped, so leaving them out
    // reads the same.
    wide.clear();
    for (ptrdiff_t i = 0; i < n; ++i)
      if ((s[i] >= '0' && s[i] <= '9') || s[i] == '.' || s[i] == ',' || s[i] == '-' || s[i] == '~')
        wide.push_back(char16_t(s[i]));
    return ParseFloat(wide.c_str(), 0, int(std::min<size_t>(wide.size(), INT32_MAX)) - 1);
  }
}

// The engine's number syntax (ParseFloat's) read straight from the characters. Numbers of up to
// 15 significant digits and 22 decimals, as model files hold them, are read here with the same
// double arithmetic and so the same result; anything longer goes to ParseFloat itself.
template <typename Char>
float ReadNumber(const Char* s, ptrdiff_t n, std::u16string& wide) {
  // The form the writer uses: an optional "-", digits, and an optional fraction.
  const Char* p = s;
  const Char* const end = s + n;
  const bool minus = p < end && *p == '-';
  p += minus;
  uint64_t mantissa = 0;
  const Char* const digits = p;
  while (p < end && unsigned(*p) - unsigned('0') < 10) mantissa = mantissa * 10 + (unsigned(*p++) - unsigned('0'));
  const ptrdiff_t whole = p - digits;
  ptrdiff_t decimals = 0;
  if (p < end && (*p == '.' || *p == ',')) {
    const Char* fraction = ++p;
    while (p < end && unsigned(*p) - unsigned('0') < 10) mantissa = mantissa * 10 + (unsigned(*p++) - unsigned('0'));
    decimals = p - fraction;
  }
  // Leading zeros add nothing, so the digits ParseFloat keeps are those of the mantissa.
  // (19 digits cannot overflow the mantissa.)
  if (p == end && whole + decimals <= 19 && mantissa < 1000000000000000ull && decimals <= 22) {
    const float value = float(double(mantissa) / kPowers[decimals]);
    return minus ? -value : value;
  }

  // Any other mix of signs, separators and skipped characters.
  mantissa = 0;
  int kept = 0, exponent = 0;
  bool fraction = false, negative = false;
  for (ptrdiff_t i = 0; i < n; ++i) {
    const auto c = std::make_unsigned_t<Char>(s[i]);
    const unsigned digit = unsigned(c) - unsigned('0');
    if (digit < 10) {
      if (kept || digit) {
        if (kept == 15) return ParseFloatOf(s, n, wide);
        mantissa = mantissa * 10 + digit;
        ++kept;
      }
      exponent -= fraction;
    } else if (c == '.' || c == ',') {
      fraction = true;
    } else if (c == '-' || c == '~') {
      negative = !negative;
    }
  }
  if (exponent < -22) return ParseFloatOf(s, n, wide);
  const float value = float(double(mantissa) / kPowers[-exponent]);
  return negative ? -value : value;
}

}  // namespace

void VQTReader::Report(const char16_t* format, ...) {
  if (!m_pQueue) return;
  va_list args;
  va_start(args, format);
  m_pQueue->InsertFormattedV(format, args);
  va_end(args);
}

template <class Step, class... Args>
bool VQTReader::Guard(const char16_t* text, Step&& step, Args... args) {
  try {
    ThrowIfInjected(m_pStepFault, text);
    step();
    return true;
  } catch (...) {
    Report(text, args...);
    return false;
  }
}

template <typename Char, class Step>
bool VQTReader::PropertyGuard(const char16_t* text, const Char* value, int valueLength, Step&& step) {
  try {
    ThrowIfInjected(m_pStepFault, text);
    step();
    return true;
  } catch (...) {
    // As much of the value as a message shows.
    const int kept = std::max(0, std::min(valueLength, int(MessageQueue::kMaxMessageLength)));
    WString valueText(size_t(kept), u'\0');
    for (int i = 0; i < kept; ++i) valueText[size_t(i)] = char16_t(std::make_unsigned_t<Char>(value[i]));
    Report(text, m_PropertyName, m_Index, valueText.c_str());
    return false;
  }
}

void VQTReader::Parser_AddModelDataFromString(ModelClass* model, const char16_t* text,
                                              const char16_t* modelFileName) {
  Parse(model, text, modelFileName, false);
}

void VQTReader::Parser_AddModelDataFromFileBytes(ModelClass* model, const char* bytes, size_t size,
                                                 const char16_t* modelFileName) {
  m_TextEnd = bytes ? bytes + size : nullptr;
  Parse(model, bytes, modelFileName, true);
  m_TextEnd = nullptr;
}

template <typename Char>
void VQTReader::Parse(ModelClass* model, const Char* text, const char16_t* modelFileName, bool textMode) {
  if (!text) return Report(u"Parser_AddModelDataFromString: ModelData == NULL");
  if (!modelFileName) return Report(u"Parser_AddModelDataFromString: ModelName == NULL");
  const uint8_t* classes = textMode ? kFileClasses.Of : kStringClasses.Of;
  m_ModelFolder[0] = 0;
  Guard(u"Model_LoadFromFile_InSB: The model \"%s\" could not be parsed because of access violation while getting the path from the filename.",
        [&] {
          CopyToFixedString(modelFileName, m_ModelFolder);
          GetFolderFromPath(m_ModelFolder);
        },
        modelFileName);
  m_pModel = model;
  m_TextMode = textMode;
  m_StatementState = 0;
  m_Namespace = Main;
  m_Index = 0;
  m_ElementRefused = m_PartRefused = m_ShapeRefused = false;
  m_NextProperty = 0;

  // The first four characters as the text reads (a CR dropped before an LF leaves the LF among
  // them, so the magic matches only when the first four characters are it), from as much of the
  // zero-terminated text as can hold them.
  TextHead head;
  if (!Guard(u"Parser_AddModelDataFromString: The model \"%s\" could not be parsed because of access violation while getting the byte order mark.",
             [&] {
               size_t length = 0;
               while (length < kTextHeadBytes && text[length] != 0) ++length;
               head = ReadTextHead(std::basic_string_view<Char>(text, length), textMode, true);
             },
             modelFileName))
    return;
  if (head.Length < kTextHeadLength)
    return Report(u"Parser_AddModelDataFromString: The file can't contain the name of the file format because it's too short.");
  if (std::char_traits<char16_t>::compare(head.Characters, u"VQT1", kTextHeadLength) != 0)
    return Report(u"Parser_AddModelDataFromString: The file does not start with \"VQT1\".");
  Guard(u"Parser_AddModelDataFromString: The model \"%s\" could not be parsed because of access violation while tokenizing.",
        [&] { Tokenize(text, classes); }, modelFileName);
  if (m_StatementState != 0) Report(u"The last statement in the model \"%s\" was not finished.", modelFileName);
}

template <typename Char>
void VQTReader::Tokenize(const Char* text, const uint8_t* classes) {

  // Words end at a separator or an opening bracket; a bracket runs to its closing bracket, but
  // an opening bracket inside it ends it there and starts the next token.
  const Char* p = text + 4;
  for (;;) {
    const uint8_t k = ClassOf(classes, *p);
    if (k == kSeparator) {
      ++p;
    } else if (k == kWord) {
      if (m_StatementState == 0 && m_Namespace == Triangle && !m_ElementRefused)
        if (const Char* next = Parser_ReadVertexStatements(p); next != p) {
          p = next;
          continue;
        }
      const Char* q = p + 1;
      while (ClassOf(classes, *q) == kWord) ++q;
      Parser_ReadToken(p, q - 1);
      p = q;
    } else if (k == kOpen) {
      if constexpr (sizeof(Char) == 1) {
        // "<Triangle>", once per triangle, in any letter case.
        if (*p == '<' && m_StatementState == 0 && m_TextEnd && m_TextEnd - p >= 16 &&
            (Load8(p + 1) | 0x2020202020202020ull) == Load8("triangle") && p[9] == '>') {
          EnterNamespace(Triangle);
          p += 10;
          continue;
        }
      }
      const Char closer = ClosingOf(*p);
      const Char* q = p + 1;
      while (*q != closer && ClassOf(classes, *q) < kOpen) ++q;
      if (*q == closer) {
        Parser_ReadToken(p, q);
        p = q + 1;
      } else {
        Parser_ReadToken(p, q - 1);
        p = q;
      }
    } else {
      break;
    }
  }
}

// The statements model files consist of, such as "NX[2](-0.015498)": vertex values of the
// triangle just created, with a plain index and number. Reads them one after another, each
// whole or not at all, and returns where it stopped (p when it read none); anything about a
// statement that needs the token-by-token path stops it there, so the result is that path's.
template <typename Char>
const Char* VQTReader::Parser_ReadVertexStatements(const Char* p) {
  ModelClass* m = m_pModel;
  const int part = m ? m->m_PartCount - 1 : -1;
  if (part < 0 || m->m_Parts[part].VertexCount < 3) return p;
  ModelPart& target = m->m_Parts[part];
  ModelVertex* const triangle = target.Vertices + target.VertexCount - 3;
  const uint8_t* classes = m_TextMode ? kFileClasses.Of : kStringClasses.Of;
  // Eight and sixteen bytes at a time while the text surely has them.
  const Char* wideEnd = p;
  if constexpr (sizeof(Char) == 1)
    if (m_TextEnd && m_TextEnd - p >= 32) wideEnd = m_TextEnd - 32;
  int read = 0;
  bool positions = false;
  for (;; ++read) {
    const bool wide = p < wideEnd;
    const Char* q = p;
    int vertexFloat = -1;
    int index = 0;
    if (wide) {
      if constexpr (sizeof(Char) == 1) {
        // A name followed by an opening bracket is a whole word. Files list the names in
        // table order, so the one after the last is tried first, then the first of a vertex.
        const uint64_t chunk = Load8(p);
        auto is = [&](int at) {
          const VertexName& name = kVertexNames[size_t(at)];
          return ((chunk & name.Mask) | name.Letters) == name.Lower && (p[name.Length] == '[' || p[name.Length] == '(');
        };
        int at = m_NextProperty;
        if (at >= int(std::size(kTriangle)) || !is(at)) {
          for (at = 0; at < int(std::size(kTriangle)) && !is(at);) ++at;
          if (at == int(std::size(kTriangle))) break;
        }
        vertexFloat = kVertexNames[size_t(at)].Float;
        m_NextProperty = at + 1;
        q = p + kVertexNames[size_t(at)].Length;
        if (*q == '[') {
          if (unsigned(q[1]) - unsigned('0') >= 3 || q[2] != ']') break;
          index = q[1] - '0';
          q += 3;
        }
      }
    } else {
      uint64_t key = 0;
      for (int i = 0; i < 8; ++i, ++q) {
        unsigned c = unsigned(std::make_unsigned_t<Char>(*q));
        if (c - 'a' < 26) c -= 32;
        else if (c - 'A' >= 26 && c - '0' >= 10) break;
        key |= uint64_t(c) << (8 * i);
      }
      for (int n = 0, at = m_NextProperty; n < int(std::size(kTriangle)); ++n, ++at) {
        if (at >= int(std::size(kTriangle))) at = 0;
        if (kTriangle[at].K.Lo == key && kTriangle[at].K.Hi == 0) {
          vertexFloat = kTriangle[at].VertexFloat;
          m_NextProperty = at + 1;
          break;
        }
      }
      if (*q == '[') {
        for (++q; unsigned(*q) - unsigned('0') < 10 && index < 3; ++q) index = index * 10 + int(*q - '0');
        if (*q++ != ']' || index >= 3) break;
      }
    }
    if (vertexFloat < 0 || *q++ != '(') break;
    const bool minus = *q == '-';
    q += minus;
    uint64_t mantissa = 0;
    int digits = 0, decimals = 0;
    if (wide) {
      if constexpr (sizeof(Char) == 1) {
        const uint64_t whole = Load8(q);
        // Without a separator the fraction is empty: its first character is the one after
        // the digits, which is then to be the closing bracket.
#if defined(__SSE2__)
        const unsigned digitBytes = DigitBytes16(q);
        digits = std::countr_zero(~digitBytes);
        if (digits >= 8) break;
        const char separator = q[digits];
        const int fractionAt = digits + ((separator == '.') | (separator == ','));
        decimals = std::countr_zero(~(digitBytes >> fractionAt));
        const char* fraction = q + fractionAt;
        const uint64_t part8 = Load8(fraction);
#else
        digits = LeadingDigits(whole);
        const char separator = q[digits];
        const char* fraction = q + digits + ((separator == '.') | (separator == ','));
        const uint64_t part8 = Load8(fraction);
        decimals = LeadingDigits(part8);
#endif
        q = fraction + decimals;
        if (digits >= 8 || decimals >= 8) break;  // so at most 14 digits, within every bound below
        // Whole and fraction digits side by side in one eight-byte group where they fit.
        if (digits + decimals <= 8)
          mantissa = DigitsValue((whole & Bytes(digits)) | (part8 << (8 * digits)), digits + decimals);
        else
          mantissa = DigitsValue(whole, digits) * kPowersOf10[decimals] + DigitsValue(part8, decimals);
      }
    } else {
      for (; unsigned(*q) - unsigned('0') < 10; ++q, ++digits) mantissa = mantissa * 10 + unsigned(*q - '0');
      if (*q == '.' || *q == ',')
        for (++q; unsigned(*q) - unsigned('0') < 10; ++q, ++decimals) mantissa = mantissa * 10 + unsigned(*q - '0');
      if (digits + decimals > 19 || mantissa >= 1000000000000000ull || decimals > 22) break;
    }
    if (*q != ')') break;

    const float value = float(double(mantissa) / kPowers[decimals]);
    // The sign as a bit, since its branch would follow the data.
    triangle[index].Data[vertexFloat] = std::bit_cast<float>(std::bit_cast<uint32_t>(value) ^ (uint32_t(minus) << 31));
    positions |= vertexFloat < ModelVertex::kPos + 3;
    p = q + 1;
    while (ClassOf(classes, *p) == kSeparator) ++p;
    if (ClassOf(classes, *p) != kWord) {
      ++read;
      break;
    }
  }
  if (read) {
    target.Modified = 1;
    m->m_GeometryChanged = 1;
    if (positions) m->m_BoundsChanged = 1;
  }
  return p;
}

template <typename Char>
const Char* VQTReader::TextModeToken(const Char* first, int& length) {
  if constexpr (sizeof(Char) == 1) {
    if (!m_TextMode || !std::memchr(first, '\r', size_t(length))) return first;
    m_Scratch.clear();
    for (int i = 0; i < length; ++i)
      if (!(first[i] == '\r' && i + 1 < length && first[i + 1] == '\n')) m_Scratch.push_back(first[i]);
    length = int(m_Scratch.size());
    return m_Scratch.data();
  } else {
    return first;
  }
}

template <typename Char>
void VQTReader::Parser_ReadToken(const Char* first, const Char* last) {
  if (last < first) return;
  Guard(u"Parser_ReadToken: Access violation was detected.", [&] { ReadToken(first, last); });
}

template <typename Char>
void VQTReader::ReadToken(const Char* first, const Char* last) {
  // Tokens are bounded by the text, which the file readers keep below 2 GB characters.
  int length = int(std::min<ptrdiff_t>(last - first + 1, INT32_MAX));
  const Char head = *first;
  const bool opened = head == '(' || head == '[' || head == '<';
  const bool bracketed = opened && length >= 2 && *last == ClosingOf(head);
  if (bracketed && head == '(') {
    if (m_StatementState != 1) return Report(u"Unexpected property!");
    Guard(u"Parser_ReadToken: Access violation while reading property.", [&] { Parser_SetProperty(first + 1, length - 2); });
    m_StatementState = 0;
    m_Index = 0;
  } else if (bracketed && head == '[') {
    if (m_StatementState != 1) return Report(u"Unexpected index!");
    Guard(u"Parser_ReadToken: Access violation while reading index.",
          [&] { m_Index = SaturateToInt(ReadNumber(first + 1, length - 2, m_Wide)); });
  } else if (bracketed) {
    if (m_StatementState != 0) return Report(u"Change of namespace before finishing the last statement!");
    Guard(u"Parser_ReadToken: Access violation while reading namespace.", [&] {
      first = TextModeToken(first, length);
      if (length > 259) return Report(u"Name of namespace is too long!");
      CopyRange(first + 1, length - 2, m_NamespaceName);
      Parser_ChangeNamespace(m_NamespaceName);
    });
  } else if (m_StatementState == 0) {
    Guard(u"Parser_ReadToken: Access violation while reading identifier.", [&] {
      // Only a cut-off bracket can hold a line end; a plain word ends at one.
      if (opened) first = TextModeToken(first, length);
      if (length > 259) return Report(u"Name of property is too long!");
      CopyRange(first, length, m_PropertyName);
      Key key;
      m_PropertyKeyValid = PackName(m_PropertyName, key);
      m_PropertyKey[0] = key.Lo;
      m_PropertyKey[1] = key.Hi;
      m_StatementState = 1;
    });
  }
  // A second word inside a statement is ignored.
}

void VQTReader::Parser_ChangeNamespace(const char16_t* name) {
  Guard(u"Parser_ChangeNamespace: Access violation was detected when cahnging to namespace \"%s\".", [&] {
    // Case is ignored as EqualsIgnoreCase ignores it, which never maps a character beyond
    // ASCII onto an ASCII letter.
    Key key;
    int target = -1;
    if (PackName(name, key))
      for (const auto& [k, ns] : kNamespaceNames)
        if (k == key) target = ns;
    if (target < 0) return Report(u"Unknown namespace \"%s\"!", name);
    EnterNamespace(target);
  }, name);
}

void VQTReader::EnterNamespace(int target) {
  ModelClass* m = m_pModel;
  int created = -1;  // without a model nothing is created, and every property says so
  auto create = [&](const char16_t* guard, auto&& make) { Guard(guard, [&] { created = make(); }); };
  if (m) switch (target) {
    case Part:
      create(u"Parser_ChangeNamespace: Access violation while creating a part.", [&] { return m->CreateNewPart(u"", 8); });
      break;
    case Bone:
      create(u"Parser_ChangeNamespace: Access violation while creating a bone.", [&] { return m->CreateNewBone(u""); });
      break;
    case Triangle:
      if (m_Namespace != Part && m_Namespace != Triangle)
        return Report(u"Triangles must be created as members of a part!");
      // A refused part leaves nothing to add triangles to.
      create(u"Parser_ChangeNamespace: Access violation while creating a triangle in a part.",
             [&] { return m_PartRefused ? -1 : m->InsertTriangleToPart(m->m_PartCount - 1); });
      break;
    case Shape:
      create(u"Parser_ChangeNamespace: Access violation while creating a shape.", [&] { return m->CreateNewShape(u"", 0); });
      break;
    case Point:
      if (m_Namespace != Shape && m_Namespace != Point) return Report(u"Points must be created as members of shapes.");
      create(u"Parser_ChangeNamespace: Access violation while creating a point in a shape.",
             [&] { return m_ShapeRefused ? -1 : m->Shape_InsertPointToShape(m->m_ShapeCount - 1, 0, 0, 0); });
      break;
  }
  m_Namespace = target;
  m_ElementRefused = created < 0;
  if (target == Part) m_PartRefused = m_ElementRefused;
  if (target == Shape) m_ShapeRefused = m_ElementRefused;
}

template <typename Char>
void VQTReader::Parser_SetProperty(const Char* value, int valueLength) {
  Guard(u"Parser_SetProperty: Access violation was detected.", [&] { SetProperty(value, valueLength); });
}

template <typename Char>
void VQTReader::SetProperty(const Char* value, int valueLength) {
  ModelClass* m = nullptr;
  if (!Guard(u"Parser_SetProperty: Access violation while checking if the current model is NULL.", [&] { m = m_pModel; }))
    return;
  if (!m) return Report(u"Parser_SetProperty: The current model is NULL.");
  if (m_ElementRefused) return;
  const NamespaceInfo& ns = kNamespaces[m_Namespace];
  const Property* prop = nullptr;
  if (m_PropertyKeyValid) {
    int i = m_NextProperty;
    for (int n = 0; n < ns.Count; ++n, ++i) {
      if (i >= ns.Count) i = 0;
      if (ns.Properties[i].K.Lo == m_PropertyKey[0] && ns.Properties[i].K.Hi == m_PropertyKey[1]) {
        prop = &ns.Properties[i];
        m_NextProperty = i + 1;
        break;
      }
    }
  }
  const char16_t* name = m_PropertyName;
  if (!prop) return Report(ns.Unknown, name);

  // Every value is also a number, read once by the engine's number syntax.
  float number = 0.0f;
  if (!Guard(u"Parser_SetProperty: Access violation while parsing the content as a floatingpoint value.",
             [&] { number = ReadNumber(value, valueLength, m_Wide); }))
    return;
  auto apply = [&] {
    const int index = m_Index;
    const int part = m->m_PartCount - 1;
    if (prop->What == Kind::Vertex) {
      // The statement the files consist of: a value for the triangle just created. Anything
      // else takes the checked path and its message.
      if (part >= 0 && unsigned(index) < 3 && m->m_Parts[part].VertexCount >= 3) {
        ModelPart& p = m->m_Parts[part];
        p.Vertices[p.VertexCount - 3 + index].Data[prop->VertexFloat] = number;
        p.Modified = 1;
        m->m_GeometryChanged = 1;
        if (prop->VertexFloat < ModelVertex::kPos + 3) m->m_BoundsChanged = 1;
      } else {
        m->Vertice_SetFloat(prop->Setter, part, m->GetTriangleCountFromPart(part) - 1, index, prop->VertexFloat, number);
      }
      return;
    }
    const int integer = SaturateToInt(number);
    const int element = m_Namespace == Bone ? m->m_BoneCount - 1 : m->m_ShapeCount - 1;
    const bool takesNoIndex = m_Namespace == Main || prop->What == Kind::Name;
    if (takesNoIndex && index != 0)
      Report(u"This version of the engine does not have an index for the property %s.", name);

    char16_t text[260];
    switch (prop->What) {
      case Kind::Vertex:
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
        value = TextModeToken(value, valueLength);
        CopyRange(value, valueLength, text);
        if (prop->What == Kind::Filter) m->SetFilterUsingName(text, u"Model_LoadFromFile_InSB");
        else m->SetCullingUsingName(text, u"Model_LoadFromFile_InSB");
        break;
      case Kind::BoundMultiplier:
        m->m_BoundMultiplier = number;
        break;
      case Kind::Name:
        value = TextModeToken(value, valueLength);
        CopyRange(value, valueLength, text);
        if (m_Namespace == Part) m->SetPartName(part, text);
        else if (m_Namespace == Bone) m->SetBoneName(element, text);
        else m->SetShapeName(element, text);
        break;
      case Kind::Shader:
      case Kind::Texture: {
        value = TextModeToken(value, valueLength);
        // A path that long is refused; its message shows no more than the queue keeps.
        const int kept = std::min(valueLength, 2 * int(MessageQueue::kMaxMessageLength));
        WString valueText(size_t(kept), u'\0');
        for (int i = 0; i < kept; ++i) valueText[size_t(i)] = char16_t(std::make_unsigned_t<Char>(value[i]));
        SetResource(prop->What == Kind::Texture, valueText.c_str(), valueLength);
        break;
      }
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
  };
  // The namespace's guard around every property, and the property's own around its step.
  PropertyGuard(ns.Guard, value, valueLength, [&] {
    if (!prop->Guard) return apply();
    PropertyGuard(prop->Guard, value, valueLength, apply);
  });
}

void VQTReader::SetResource(bool texture, const char16_t* value, int valueLength) {
  ModelClass* m = m_pModel;
  char16_t fileName[kPathBufferSize];
  if (valueLength >= kPathBufferSize || !RemoveExtension(value, fileName)) {
    return Report(texture ? u"Parser_SetProperty: A path to a texture was too long. Property = \"%s\", index = %i and content = \"%s\".\n"
                          : u"Parser_SetProperty: A path to a shader was too long. Property = \"%s\", index = %i and content = \"%s\".\n",
                  m_PropertyName, m_Index, value);
  }
  struct Steps {
    const char16_t *Simple, *Concatenating, *Concatenated, *Setting;
  };
  static constexpr Steps kTexture = {G("calling Texture_Load with a simple path"),
                                     G("concatunating a filename for Texture_Load"),
                                     G("calling Texture_Load with a concatunated path"), G("calling SetPartTexture")};
  static constexpr Steps kShader = {G("calling Shader_Load with a simple path"),
                                    G("concatunating a filename for Shader_Load"),
                                    G("calling Shader_Load with a concatunated path"), G("calling SetPartShader")};
  const Steps& steps = texture ? kTexture : kShader;
  auto guard = [&](const char16_t* text, auto&& step) { return PropertyGuard(text, value, valueLength, step); };
  char16_t path[520];
  const bool inFolder = m_ModelFolder[0] != 0;
  if (inFolder && !guard(steps.Concatenating, [&] { swprintf_s(path, 520, u"%s/%s", m_ModelFolder, fileName); })) return;
  if (!inFolder) CopyToFixedString(fileName, path);
  const int part = m->m_PartCount - 1;
  void* record = nullptr;
  if (!guard(inFolder ? steps.Concatenated : steps.Simple, [&] {
        if (!m_pLoader) return;
        record = texture ? static_cast<void*>(m_pLoader->Texture_Load(path, false))
                         : static_cast<void*>(m_pLoader->Shader_Load(path, 0, false));
      }))
    return;
  guard(steps.Setting, [&] {
    // A file that could not be loaded leaves the channel empty but keeps its name for a save:
    // the name as the file gives it, which fits where the path joined to the model's folder
    // may not.
    if (texture) m->SetPartTexture(part, m_Index, static_cast<Texture_Struct*>(record), fileName);
    else m->SetPartShader(part, m_Index, static_cast<Shader_Struct*>(record), fileName);
  });
}
#undef G
