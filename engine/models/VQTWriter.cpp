#include "engine/models/VQTWriter.h"

#include <sched.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <condition_variable>
#include <mutex>
#include <new>
#include <string_view>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "engine/core/MessageQueue.h"
#include "engine/core/TextFunctions.h"
#include "engine/models/ModelResourceLoader.h"
#include "engine/models/ModelStructs.h"

namespace {

// "00" to "99": two digits a step.
constexpr auto kDigitPairs = [] {
  std::array<char, 200> pairs{};
  for (int i = 0; i < 100; ++i) pairs[2 * i] = char('0' + i / 10), pairs[2 * i + 1] = char('0' + i % 10);
  return pairs;
}();

char* WriteDigits(char* out, unsigned __int128 n) {
  if (n < 10) {
    *out++ = char('0' + int(n));
    return out;
  }
  char tmp[48];
  int len = 0;
  for (uint64_t small = uint64_t(n); n == small;) {  // the common case needs no 128-bit division
    do {
      tmp[len++] = char('0' + int(small % 10));
      small /= 10;
    } while (small);
    while (len) *out++ = tmp[--len];
    return out;
  }
  do {
    tmp[len++] = char('0' + int(n % 10));
    n /= 10;
  } while (n);
  while (len) *out++ = tmp[--len];
  return out;
}

// A float is m * 2^e with a 24-bit m, so the value times 10^6 is an integer of at most 44 bits
// shifted by e: exact integer arithmetic gives the same digits as "%f" at a fraction of its cost.
int FormatFinite(uint32_t bits, char* buffer) {
  char* out = buffer;
  if (bits >> 31) *out++ = '-';
  const int exponent = int((bits >> 23) & 0xFF);
  const uint64_t m = exponent ? ((bits & 0x7FFFFF) | 0x800000) : (bits & 0x7FFFFF);
  const int e = exponent ? exponent - 150 : -149;
  if (e >= 0) {
    out = WriteDigits(out, static_cast<unsigned __int128>(m) << e);
    std::memcpy(out, ".000000", 7);
    out += 7;
  } else {
    const uint64_t scaled = m * 1000000u;
    const int shift = -e;
    uint64_t q = 0;
    if (shift < 64) {
      q = scaled >> shift;
      const uint64_t rest = scaled & ((uint64_t(1) << shift) - 1);
      const uint64_t half = uint64_t(1) << (shift - 1);
      if (rest > half || (rest == half && (q & 1))) ++q;
    }  // beyond 63 bits of shift the value is far below half a millionth
    out = WriteDigits(out, q / 1000000u);
    *out++ = '.';
    uint32_t frac = uint32_t(q % 1000000u);
    for (int i = 4; i >= 0; i -= 2) {
      std::memcpy(out + i, &kDigitPairs[2 * (frac % 100)], 2);
      frac /= 100;
    }
    out += 6;
  }
  *out = 0;
  return int(out - buffer);
}

// Brackets that would end or split a value token, and the character that ends a text-mode file.
bool CanStoreName(const char16_t* name) {
  for (; *name; ++name)
    if (*name == u'(' || *name == u')' || *name == u'[' || *name == u'<' || *name == 26) return false;
  return true;
}

// The "%f" text of a finite value without its trailing zeros, and without the point when no
// decimal is left (as RemoveTrailingZeros leaves it). Returns the length.
int FormatFiniteTrimmed(float value, char* buffer) {
  int length = FormatFinite(std::bit_cast<uint32_t>(value), buffer);
  const int point = length - 7;  // six decimals always follow the point
  while (length > point + 1 && buffer[length - 1] == '0') --length;
  if (length == point + 1) length = point;
  buffer[length] = 0;
  return length;
}

// Whether value is written as the text of def ("0", "1" or "-1"), so that leaving it out reads
// back the same. Deciding by the text rather than by a band narrower than six decimals keeps a
// save of a loaded save identical to it. NaN has no readable form and counts as the default.
bool WritesAsDefault(float value, float def) {
  if (std::isnan(value) || value == def) return true;
  if (def == 0) return std::fabs(value) <= 5e-7f;  // the largest float that prints as 0.000000
  if (std::fabs(value - def) > 1e-6f) return false;
  char text[64];
  FormatFiniteTrimmed(value, text);
  return std::strcmp(text, def > 0 ? "1" : "-1") == 0;
}

// Writers into room already made: each returns the end of what it wrote.
char* Put(char* out, std::string_view text) {
  for (char c : text) *out++ = c;  // names of a few characters: no call for the copy
  return out;
}

// "%i": the digits of the magnitude, with a sign for negative values.
char* PutInt(char* out, int value) {
  char digits[16];
  char* end = digits + sizeof digits;
  char* p = end;
  unsigned magnitude = value < 0 ? 0u - unsigned(value) : unsigned(value);
  do {
    *--p = char('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude);
  if (value < 0) *--p = '-';
  return Put(out, std::string_view(p, size_t(end - p)));
}

// "%f" words infinities and NaN as letters, which read back as 0: infinity is written as digits
// that read back as infinity, NaN as the 0 it would read back as. At most 48 characters.
char* PutFloat(char* out, float value) {
  if (std::isnan(value)) return Put(out, "0");
  if (std::isinf(value))
    return Put(out, value > 0 ? "1000000000000000000000000000000000000000" : "-1000000000000000000000000000000000000000");
  return out + FormatFiniteTrimmed(value, out);
}

// "<name>[<index>](", the index left out when negative.
char* PutOpening(char* out, std::string_view name, int index) {
  out = Put(out, name);
  if (index >= 0) {
    *out++ = '[';
    out = PutInt(out, index);
    *out++ = ']';
  }
  *out++ = '(';
  return out;
}

// The room a statement of a number takes beyond its name: index, brackets and the number.
constexpr size_t kStatementRoom = 80;

bool GroupIsDefault(const float* values, const float* defaults, int count) {
  for (int i = 0; i < count; ++i)
    if (!WritesAsDefault(values[i], defaults[i])) return false;
  return true;
}

// The groups of a vertex in file order: first float, count, names, and the member whose NaN is
// written as its default rather than as 0 (none: -1): a bone index that is no number names no bone,
// as -1 does, not bone 0.
struct Group {
  int First, Count;
  std::string_view Names[4];
  float Defaults[4];
  int NanAsDefault = -1;
};
constexpr Group kGroups[] = {
    {ModelVertex::kNormal, 3, {" NX", " NY", " NZ"}, {0, 0, 0}},
    {ModelVertex::kTexCoord, 2, {" U1", " V1"}, {0, 0}},
    {ModelVertex::kTexCoord + 2, 2, {" U2", " V2"}, {0, 0}},
    {ModelVertex::kColor, 4, {" CR", " CG", " CB", " CA"}, {1, 1, 1, 1}},
    {ModelVertex::kA, 4, {" AX", " AY", " AZ", " AW"}, {0, 0, 0, 0}},
    {ModelVertex::kB, 4, {" BX", " BY", " BZ", " BW"}, {0, 0, 0, 0}},
    {ModelVertex::kBoneData, 4, {" BDX", " BDY", " BDZ", " BDW"}, {0, 0, 0, -1}, 3},
};
constexpr std::string_view kPosNames[3] = {"X", " Y", " Z"};

// "<name>[<corner>](" of every statement of a vertex, made once: a corner's line copies them
// instead of making each from its name and index.
struct Opening {
  char bytes[16];
  uint8_t length;
};
constexpr Opening MakeOpening(std::string_view name, int corner) {
  Opening o{};
  size_t n = 0;
  for (char c : name) o.bytes[n++] = c;
  for (char c : {'[', char('0' + corner), ']', '('}) o.bytes[n++] = c;
  o.length = uint8_t(n);
  return o;
}
constexpr size_t kGroupCount = std::size(kGroups);
struct VertexOpenings {
  Opening pos[3][3];                // [corner][axis]
  Opening group[kGroupCount][3][4];  // [group][corner][member]
};
constexpr VertexOpenings kOpenings = [] {
  VertexOpenings o{};
  for (int v = 0; v < 3; ++v) {
    for (int i = 0; i < 3; ++i) o.pos[v][i] = MakeOpening(kPosNames[i], v);
    for (size_t g = 0; g < kGroupCount; ++g)
      for (int i = 0; i < kGroups[g].Count; ++i) o.group[g][v][i] = MakeOpening(kGroups[g].Names[i], v);
  }
  return o;
}();
// The room one vertex line takes at most: two tabs, 26 statements of an opening, a value and a
// bracket, and the line end.
constexpr size_t kVertexLineRoom = 2 + 26 * (16 + 48 + 1) + 2;

// The processors this process may run on.
int UsableProcessors() {
  cpu_set_t set;
  if (sched_getaffinity(0, sizeof set, &set) == 0) return CPU_COUNT(&set);
  return int(std::max(1u, std::thread::hardware_concurrency()));
}

}  // namespace

int FormatFloatFixed6(float value, char* buffer) {
  const uint32_t bits = std::bit_cast<uint32_t>(value);
  if (((bits >> 23) & 0xFF) == 0xFF) {
    const char* text = (bits & 0x7FFFFF) ? ((bits >> 31) ? "-nan" : "nan") : ((bits >> 31) ? "-inf" : "inf");
    std::strcpy(buffer, text);
    return int(std::strlen(text));
  }
  return FormatFinite(bits, buffer);
}

// The bytes a writer with a sink holds before it hands them on: large writes, and few enough
// to stay in the processor's cache.
constexpr size_t kPiece = size_t(1) << 20;

char* VQTWriter::Room(size_t n) {
  if (m_OutOfMemory || m_BadName) return nullptr;
  if (m_Take && m_Length >= kPiece) {
    (*m_Take)(m_Text, m_Length);
    m_Length = 0;
  }
  if (m_Capacity - m_Length >= n) return m_Text + m_Length;
  size_t capacity = m_Capacity * 2;
  if (capacity < m_Length + n + 1) capacity = m_Length + n + 1;
  char* grown = new (std::nothrow) char[capacity];
  if (!grown) {
    m_OutOfMemory = true;
    return nullptr;
  }
  if (m_Length) std::memcpy(grown, m_Text, m_Length);
  delete[] m_Text;
  m_Text = grown;
  m_Capacity = capacity;
  return m_Text + m_Length;
}

void VQTWriter::Append(std::string_view text) {
  char* out = Room(text.size());
  if (!out) return;
  m_Length += size_t(Put(out, text) - out);
}

// A model's triangles share their corners, so the same values come again and again: the text of
// each is kept in a small table by its bits, and a value met before is copied from there.
char* VQTWriter::PutValue(char* out, float value) {
  const uint32_t bits = std::bit_cast<uint32_t>(value);
  if (!m_Values) {
    m_Values.reset(new (std::nothrow) ValueText[kValueTexts]());
    if (!m_Values) return PutFloat(out, value);
  }
  ValueText& known = m_Values[(bits * 2654435769u) >> (32 - kValueTextBits)];
  if (known.length && known.bits == bits) {
    std::memcpy(out, known.text, sizeof known.text);
    return out + known.length;
  }
  char* end = PutFloat(out, value);
  const size_t length = size_t(end - out);
  if (length <= sizeof known.text) {
    known.bits = bits;
    known.length = uint8_t(length);
    std::memcpy(known.text, out, sizeof known.text);  // the room at out is longer
  }
  return end;
}

void VQTWriter::Line(std::string_view indent) {
  Append(m_CrLf ? std::string_view("\r\n") : std::string_view("\n"));
  if (!indent.empty()) Append(indent);
}

void VQTWriter::AppendName(const char16_t* name, const char16_t* kind) {
  if (!name) name = u"";
  if (!m_BadName && !CanStoreName(name)) m_BadName = name, m_BadKind = kind;
  const size_t length = size_t(TextLength(name));
  char* out = Room(2 * length);  // each LF may become CR LF
  if (!out) return;
  // One byte a character; a character beyond 255 has no byte of its own and becomes "?"
  // rather than its low byte, which could be a bracket.
  char* p = out;
  for (; *name; ++name) {
    if (*name == u'\n' && m_CrLf) *p++ = '\r';
    *p++ = *name > 255 ? '?' : char(*name);
  }
  m_Length += size_t(p - out);
}

void VQTWriter::Statement(std::string_view name, float value, int index) {
  char* out = Room(name.size() + kStatementRoom);
  if (!out) return;
  char* p = PutValue(PutOpening(out, name, index), value);
  *p++ = ')';
  m_Length += size_t(p - out);
}

void VQTWriter::IntStatement(std::string_view name, int value, int index) {
  char* out = Room(name.size() + kStatementRoom);
  if (!out) return;
  char* p = PutInt(PutOpening(out, name, index), value);
  *p++ = ')';
  m_Length += size_t(p - out);
}

void VQTWriter::NameStatement(std::string_view name, const char16_t* text, const char16_t* kind, int index) {
  char* out = Room(name.size() + kStatementRoom);
  if (!out) return;
  m_Length += size_t(PutOpening(out, name, index) - out);
  AppendName(text, kind);
  Append(")");
}

void VQTWriter::Statements(const std::string_view (&names)[3], const ModelFloat3& v) {
  Statement(names[0], v.X);
  Statement(names[1], v.Y);
  Statement(names[2], v.Z);
}

char* VQTWriter::FeedTextToGeneratorString(ModelClass& model) {
  size_t size = 0;
  return Feed(model, false, size);
}

char* VQTWriter::FeedFileBytes(ModelClass& model, size_t& size) { return Feed(model, true, size); }

bool VQTWriter::WriteFileBytes(ModelClass& model, const PieceSink& take) {
  size_t size = 0;
  char* rest = Feed(model, true, size, &take);  // the buffer, emptied into take
  const bool made = rest != nullptr;
  delete[] rest;
  return made;
}

char* VQTWriter::Feed(ModelClass& model, bool crlf, size_t& size, const PieceSink* take) {
  size = 0;
  m_CrLf = crlf;
  m_OutOfMemory = false;
  m_Text = nullptr;
  m_Length = m_Capacity = 0;
  m_BadName = m_BadKind = nullptr;
  m_Take = take;
  if (take) {
    Room(2 * kPiece);
  } else {
    // A first guess of the size (a vertex takes some 60 to 200 characters), grown when short.
    size_t vertices = 0;
    for (int p = 0; p < model.m_PartCount; ++p) vertices += size_t(model.m_Parts[p].VertexCount > 0 ? model.m_Parts[p].VertexCount : 0);
    Room(4096 + 128 * vertices);
  }
  Walk(model);
  m_Take = nullptr;
  if (take && m_Text && !m_BadName && !m_OutOfMemory && m_Length) {
    (*take)(m_Text, m_Length);
    m_Length = 0;
  }
  char* text = m_Text;
  const size_t length = m_Length;
  m_Text = nullptr;
  if (m_BadName) {
    delete[] text;
    if (m_pQueue)
      m_pQueue->InsertFormatted(u"FeedTextToGeneratorString: The %s name \"%s\" holds a bracket or a character "
                                u"that a model file can not store.\n",
                                m_BadKind, m_BadName);
    return nullptr;
  }
  if (m_OutOfMemory || !text) {
    delete[] text;
    if (m_pQueue) m_pQueue->Insert(u"FeedTextToGeneratorString: Allocation error while allocating a new string.\n");
    return nullptr;
  }
  text[length] = 0;  // Room always leaves one more character
  size = length;
  return text;
}

void VQTWriter::Walk(ModelClass& m) {
  Append("VQT1");
  Line("FilterType(");
  Append(m.m_FilterType == 1 ? "Alpha" : "None");
  Append(")");
  Line("CullingType(");
  Append(m.m_CullingType == 1 ? "AABB" : m.m_CullingType == 2 ? "Radius" : "None");
  Append(")");
  Line();
  if (!WritesAsDefault(m.m_BoundMultiplier, 1.0f)) {
    Statement("BoundMultiplier", m.m_BoundMultiplier);
    Line();
  }

  for (int b = 0; b < m.m_BoneCount; ++b) {
    const ModelBone& bone = m.m_Bones[b];
    NameStatement("<Bone> Name", bone.Name, u"bone");
    Line("\t");
    Statement("Length", bone.Length);
    Line("\t");
    Statements({"ObjectSpaceX", " ObjectSpaceY", " ObjectSpaceZ"}, bone.ObjectSpacePos);
    Line("\t");
    if (bone.ParentIndex != -1) {
      IntStatement("ParentIndex", bone.ParentIndex);
      Line("\t");
      Statements({"ParentSpaceX", " ParentSpaceY", " ParentSpaceZ"}, bone.ParentSpacePos);
      Line("\t");
    }
    Statements({"YAxisX", " YAxisY", " YAxisZ"}, bone.YAxis);
    Line("\t");
    Statements({"ZAxisX", " ZAxisY", " ZAxisZ"}, bone.ZAxis);
    Line();
    const float user[3] = {bone.UserData.X, bone.UserData.Y, bone.UserData.Z};
    const char* userNames[3] = {"\tUserDataX", "\tUserDataY", "\tUserDataZ"};
    for (int i = 0; i < 3; ++i) {
      if (!WritesAsDefault(user[i], 0.0f)) {
        Statement(userNames[i], user[i]);
        Line();
      }
    }
  }

  for (int s = 0; s < m.m_ShapeCount; ++s) {
    const ModelShape& shape = m.m_Shapes[s];
    NameStatement("<Shape> Name", shape.Name, u"shape");
    Line("\t");
    IntStatement("ShapeType", shape.ShapeType);
    Line("\t");
    IntStatement("CollisionType", shape.CollisionType);
    const std::pair<std::string_view, float> sizes[4] = {
        {"Radius", shape.Radius}, {"HalfWidth", shape.HalfWidth}, {"HalfHeight", shape.HalfHeight}, {"HalfDepth", shape.HalfDepth}};
    for (const auto& [name, value] : sizes) {
      Line("\t");
      Statement(name, value);
    }
    Line("\t");
    Statements({"PosX", " PosY", " PosZ"}, shape.Pos);
    Line("\t");
    Statements({"XAxisX", " XAxisY", " XAxisZ"}, shape.XAxis);
    Line("\t");
    Statements({"YAxisX", " YAxisY", " YAxisZ"}, shape.YAxis);
    Line("\t");
    Statements({"ZAxisX", " ZAxisY", " ZAxisZ"}, shape.ZAxis);
    Line();
    for (int p = 0; p < shape.PointCount; ++p) {
      Append("\t<Point> ");
      const ModelShapePoint& point = shape.Points[p];
      Statements({"X", " Y", " Z"}, ModelFloat3{point.X, point.Y, point.Z});
      Line();
    }
  }

  for (int pi = 0; pi < m.m_PartCount; ++pi) {
    const ModelPart& part = m.m_Parts[pi];
    NameStatement("<Part> Name", part.Name, u"part");
    Line();
    // A channel whose file was missing when it was set is written with the name it kept.
    for (int c = 0; c < ModelClass::kChannels; ++c) {
      const char16_t* name = part.Shader[c] ? (m_pLoader ? m_pLoader->ShaderFileName(part.Shader[c]) : nullptr)
                                            : part.MissingShader[c];
      if (!name) continue;
      NameStatement("\tShader", name, u"shader", c);
      Line();
    }
    for (int c = 0; c < ModelClass::kChannels; ++c) {
      const char16_t* name = part.Texture[c] ? (m_pLoader ? m_pLoader->TextureFileName(part.Texture[c]) : nullptr)
                                             : part.MissingTexture[c];
      if (name) {
        NameStatement("\tTexture", name, u"texture", c);
        Line();
      }
      if (part.TextureOverride[c] != -1) {
        IntStatement("\tTextureOverride", part.TextureOverride[c], c);
        Line();
      }
    }
    if (part.MinDetailLevel != 0) {
      IntStatement("\tMinDetailLevel", part.MinDetailLevel);
      Line();
    }
    if (part.MaxDetailLevel != 2) {
      IntStatement("\tMaxDetailLevel", part.MaxDetailLevel);
      Line();
    }
    const int triangles = part.VertexCount / 3;
    if (m_Take && triangles >= 2 * kChunkTriangles) ParallelTriangles(part, triangles);
    else Triangles(part, 0, triangles);
  }
}

void VQTWriter::Triangles(const ModelPart& part, int first, int last) {
  for (int t = first; t < last; ++t) {
    Append("\t<Triangle>");
    Line();
    for (int v = 0; v < 3; ++v) {
      const float* d = part.Vertices[3 * t + v].Data;
      char* out = Room(kVertexLineRoom);
      if (!out) return;
      char* p = out;
      auto statement = [&p, this](const Opening& opening, float value) {
        std::memcpy(p, opening.bytes, sizeof opening.bytes);
        p = PutValue(p + opening.length, value);
        *p++ = ')';
      };
      *p++ = '\t';
      *p++ = '\t';
      for (int i = 0; i < 3; ++i) statement(kOpenings.pos[v][i], d[i]);
      for (size_t g = 0; g < kGroupCount; ++g) {
        const float* values = d + kGroups[g].First;
        if (GroupIsDefault(values, kGroups[g].Defaults, kGroups[g].Count)) continue;
        for (int i = 0; i < kGroups[g].Count; ++i) {
          const bool nanAsDefault = i == kGroups[g].NanAsDefault && std::isnan(values[i]);
          statement(kOpenings.group[g][v][i], nanAsDefault ? kGroups[g].Defaults[i] : values[i]);
        }
      }
      if (m_CrLf) *p++ = '\r';
      *p++ = '\n';
      m_Length += size_t(p - out);
    }
  }
}

// The triangles of a large part are made in chunks by workers, each chunk into a buffer of its
// own, and handed on in order by this thread while the workers make the next ones: the text is
// the one Triangles makes, and a few chunks are held at a time.
void VQTWriter::ParallelTriangles(const ModelPart& part, int triangles) {
  if (m_OutOfMemory || m_BadName) return;
  struct Chunk {
    char* Text = nullptr;
    size_t Length = 0;
    bool Ready = false, Failed = false;
  };
  const int chunks = (triangles + kChunkTriangles - 1) / kChunkTriangles;
  const int workers = std::clamp(UsableProcessors() - 1, 1, 3);
  const int window = 2 * workers + 2;  // chunks made ahead of the one handed on
  std::vector<Chunk> made(static_cast<size_t>(chunks));
  std::mutex mutex;
  std::condition_variable changed;
  int next = 0, handed = 0;
  bool stop = false;
  auto work = [&] {
    VQTWriter writer(nullptr, nullptr);
    writer.m_CrLf = m_CrLf;
    for (;;) {
      int c;
      {
        std::unique_lock lock(mutex);
        changed.wait(lock, [&] { return stop || next >= chunks || next < handed + window; });
        if (stop || next >= chunks) return;
        c = next++;
      }
      writer.m_Text = nullptr;
      writer.m_Length = writer.m_Capacity = 0;
      writer.m_OutOfMemory = false;
      writer.Room(4096 + 3 * 128 * size_t(kChunkTriangles));
      writer.Triangles(part, c * kChunkTriangles, std::min(triangles, (c + 1) * kChunkTriangles));
      {
        std::lock_guard lock(mutex);
        made[size_t(c)] = {writer.m_Text, writer.m_Length, true, writer.m_OutOfMemory || !writer.m_Text};
      }
      changed.notify_all();
    }
  };
  std::vector<std::thread> threads;
  threads.reserve(size_t(workers));
  try {
    for (int w = 0; w < workers; ++w) threads.emplace_back(work);
  } catch (const std::system_error&) {
    // Fewer workers, or none: this thread makes what is left.
  }
  if (!threads.empty()) {
    for (int c = 0; c < chunks && !m_OutOfMemory; ++c) {
      Chunk chunk;
      {
        std::unique_lock lock(mutex);
        changed.wait(lock, [&] { return made[size_t(c)].Ready; });
        chunk = std::exchange(made[size_t(c)], Chunk{});
      }
      if (chunk.Failed) m_OutOfMemory = true;
      else Hand(chunk.Text, chunk.Length);
      delete[] chunk.Text;
      {
        std::lock_guard lock(mutex);
        handed = c + 1;
      }
      changed.notify_all();
    }
  }
  {
    std::lock_guard lock(mutex);
    stop = true;
  }
  changed.notify_all();
  for (std::thread& t : threads) t.join();
  for (Chunk& chunk : made) delete[] chunk.Text;
  if (threads.empty()) Triangles(part, 0, triangles);
}

// Hands bytes made elsewhere on after what this writer holds.
void VQTWriter::Hand(const char* bytes, size_t size) {
  if (m_OutOfMemory || m_BadName) return;
  if (m_Length) {
    (*m_Take)(m_Text, m_Length);
    m_Length = 0;
  }
  (*m_Take)(bytes, size);
}
