/*
 * Turns a ShaderReflection into little-endian bytes behind a four-byte tag and reads such bytes
 * back. Each count, string length and slot is bounded, and each copy run is checked against both
 * buffer sizes, so that stored bytes cannot produce out-of-range bindings. The reader also
 * recomputes each block's key from its packing. Alongside this, the file edits GLSL text: it
 * renames varyings for a pixel shader placed after a geometry shader, and it detects or pins the
 * value-set specialisation constants.
 */
#include "platform/gpu/ShaderBlob.h"

#include <cctype>
#include <cstring>

#include "platform/gpu/SpirvValueSet.h"

namespace gpu {
namespace {

constexpr char kMagic[4] = {'Q', 'G', 'S', '1'};
// Bounds that keep a damaged blob from asking for absurd allocations.
constexpr uint32_t kMaxText = 4u << 20;
// Inputs, blocks, runs and samplers beyond this count are refused; kMaxText bounds the GLSL, and
// 256 bytes bounds every other string.
constexpr uint32_t kMaxItems = 4096;

class Writer {
 public:
  void U32(uint32_t v) { for (int i = 0; i < 4; ++i) m_Out.push_back(uint8_t(v >> (8 * i))); }
  // A string is stored as its byte count, then its bytes with no terminator.
  void Str(const std::string& s) { U32(uint32_t(s.size())); m_Out.insert(m_Out.end(), s.begin(), s.end()); }
  std::vector<uint8_t> m_Out;
};

class Reader {
 public:
  Reader(const uint8_t* p, size_t n) : m_P(p), m_N(n) {}
  bool U32(uint32_t& v) {
    // Comparing the bytes left, not m_Pos + 4, cannot overflow, since m_Pos never passes m_N.
    if (m_N - m_Pos < 4) return false;
    v = uint32_t(m_P[m_Pos]) | uint32_t(m_P[m_Pos + 1]) << 8 | uint32_t(m_P[m_Pos + 2]) << 16 | uint32_t(m_P[m_Pos + 3]) << 24;
    m_Pos += 4;
    return true;
  }
  bool Str(std::string& s, uint32_t max = 256) {
    uint32_t n;
    // The length is checked before any bytes are copied, so a damaged length fails instead of
    // reading past the end.
    if (!U32(n) || n > max || m_N - m_Pos < n) return false;
    s.assign(reinterpret_cast<const char*>(m_P + m_Pos), n);
    m_Pos += n;
    return true;
  }
  bool Count(uint32_t& n) { return U32(n) && n <= kMaxItems; }
  bool AtEnd() const { return m_Pos == m_N; }
 private:
  const uint8_t* m_P;
  size_t m_N, m_Pos = 0;
};

// The cast matters because isalnum is undefined for negative char values.
bool IdentifierChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// The next name at or after `from` that begins with the prefix.
size_t FindPrefixedName(const std::string& text, const char* prefix, size_t from) {
  // A match counts only at the start of the text or after a non-identifier character, so the
  // prefix inside a longer name is skipped.
  for (size_t at = text.find(prefix, from); at != std::string::npos; at = text.find(prefix, at + 1))
    if (at == 0 || !IdentifierChar(text[at - 1])) return at;
  return std::string::npos;
}

}  // namespace

std::string PixelGlslAfterGeometry(const std::string& glsl) {
  // Both prefixes have the same length, so each replacement keeps later positions valid; for
  // example, qv_COLOR0 becomes qg_COLOR0.
  static_assert(sizeof kVertexVaryingPrefix == sizeof kGeometryVaryingPrefix);
  constexpr size_t n = sizeof kVertexVaryingPrefix - 1;
  // The compiler gives the prefix to varyings; a name of the source's own that happens to begin
  // with it is renamed throughout, which changes nothing.
  std::string out = glsl;
  for (size_t at = FindPrefixedName(out, kVertexVaryingPrefix, 0); at != std::string::npos;
       at = FindPrefixedName(out, kVertexVaryingPrefix, at + n))
    out.replace(at, n, kGeometryVaryingPrefix);
  return out;
}

bool WritesGeometryVaryings(const std::string& glsl) {
  return FindPrefixedName(glsl, kGeometryVaryingPrefix, 0) != std::string::npos;
}

namespace {
// SPIRV-Cross writes a specialisation constant as a macro that a definition before it overrides.
std::string SpecMacro(uint32_t id) { return "SPIRV_CROSS_CONSTANT_ID_" + std::to_string(id); }
}  // namespace

bool HasValueSet(const std::string& glsl) {
  // The GLSL is taken to hold a value set if it has the guard line of either constant's macro.
  for (const uint32_t id : {kValueSetSpecId, kValueLengthSpecId})
    if (glsl.find("#ifndef " + SpecMacro(id) + "\n") != std::string::npos) return true;
  return false;
}

std::string GlslForValueSet(const std::string& glsl, int32_t valueSet, int32_t length) {
  // The definitions go right after the #version line, which must stay first; one of a constant
  // that the GLSL lacks changes nothing.
  const size_t line = glsl.find('\n');
  // With valueSet 5 and length 3, two lines defining the two macros as 5 and 3 follow the first
  // line.
  const std::string define = "#define " + SpecMacro(kValueSetSpecId) + " " + std::to_string(valueSet) + "\n#define " +
                             SpecMacro(kValueLengthSpecId) + " " + std::to_string(length) + "\n";
  // Text with no newline is returned unchanged.
  if (line == std::string::npos) return glsl;
  return glsl.substr(0, line + 1) + define + glsl.substr(line + 1);
}

// The field order here must match DeserializeShader exactly. Identity is written as 0 or 1, and
// key is not written.
std::vector<uint8_t> SerializeShader(const ShaderReflection& r) {
  Writer w;
  w.m_Out.assign(kMagic, kMagic + 4);
  w.U32(uint32_t(r.stage));
  w.Str(r.glsl);
  w.U32(uint32_t(r.inputs.size()));
  for (const auto& i : r.inputs) { w.Str(i.semantic); w.U32(i.index); w.U32(i.location); }
  w.U32(uint32_t(r.blocks.size()));
  for (const auto& b : r.blocks) {
    w.U32(b.slot); w.Str(b.glName); w.U32(b.d3dSize); w.U32(b.glSize); w.U32(b.identity);
    w.U32(uint32_t(b.runs.size()));
    for (const auto& c : b.runs) { w.U32(c.src); w.U32(c.dst); w.U32(c.size); }
  }
  w.U32(uint32_t(r.samplers.size()));
  for (const auto& s : r.samplers) { w.Str(s.glName); w.U32(s.texSlot); w.U32(s.samplerSlot); w.U32(s.glTarget); w.U32(s.comparison); }
  return std::move(w.m_Out);
}

bool DeserializeShader(const void* data, size_t size, ShaderReflection& out) {
  // Eight bytes is the smallest size that holds the tag and the stage.
  if (!data || size < 8 || std::memcmp(data, kMagic, 4) != 0) return false;
  Reader rd(static_cast<const uint8_t*>(data) + 4, size - 4);
  ShaderReflection r;
  uint32_t v, n;
  if (!rd.U32(v) || v > uint32_t(ShaderStage::Pixel)) return false;
  r.stage = ShaderStage(v);
  if (!rd.Str(r.glsl, kMaxText) || r.glsl.empty()) return false;
  if (!rd.Count(n)) return false;
  r.inputs.resize(n);
  for (auto& i : r.inputs)
    if (!rd.Str(i.semantic) || !rd.U32(i.index) || !rd.U32(i.location) || i.location >= 16) return false;
  if (!rd.Count(n)) return false;
  r.blocks.resize(n);
  for (auto& b : r.blocks) {
    uint32_t identity, runs;
    if (!rd.U32(b.slot) || !rd.Str(b.glName) || !rd.U32(b.d3dSize) || !rd.U32(b.glSize) || !rd.U32(identity) || !rd.Count(runs))
      return false;
    if (b.slot >= 14 || b.d3dSize > 65536 || b.glSize > 65536) return false;
    b.identity = identity != 0;
    b.runs.resize(runs);
    for (auto& c : b.runs) {
      if (!rd.U32(c.src) || !rd.U32(c.dst) || !rd.U32(c.size)) return false;
      // The sums are taken in 64 bits, so a run whose end overflows 32 bits still fails the bound
      // check.
      if (uint64_t(c.src) + c.size > b.d3dSize || uint64_t(c.dst) + c.size > b.glSize) return false;
    }
  }
  if (!rd.Count(n)) return false;
  r.samplers.resize(n);
  for (auto& s : r.samplers) {
    uint32_t cmp;
    if (!rd.Str(s.glName) || !rd.U32(s.texSlot) || !rd.U32(s.samplerSlot) || !rd.U32(s.glTarget) || !rd.U32(cmp)) return false;
    if (s.texSlot >= 128 || s.samplerSlot > 16) return false;  // 16: read without a sampler
    s.comparison = cmp != 0;
  }
  // Trailing bytes make the whole blob invalid.
  if (!rd.AtEnd()) return false;
  for (auto& b : r.blocks) {
    // The key hashes glSize, d3dSize and every run in order, so blocks with equal packing get
    // equal keys whatever their slot or name.
    uint64_t h = 1469598103934665603ull;
    auto mix = [&h](uint32_t v) { h = (h ^ v) * 1099511628211ull; };
    mix(b.glSize);
    mix(b.d3dSize);
    for (const auto& c : b.runs) { mix(c.src); mix(c.dst); mix(c.size); }
    b.key = h;
  }
  // On any failure, out is left unchanged, because r is built apart from it.
  out = std::move(r);
  return true;
}

}  // namespace gpu
