/*
 * Compiles HLSL source into the layer's shader blob in three steps. First, glslang parses the HLSL
 * and emits SPIR-V. Next, CrossCompile optionally specializes a value set, repacks the constant
 * buffers and renames blocks, sampler pairs and varyings by register and semantic, so that
 * SPIRV-Cross emits GLSL 4.50 whose stages link by name; the resulting reflection is then
 * serialized into a Blob. Every failure takes one path, which writes a message in the
 * file(line,col): error Xnnnn form into an error blob. D3DX11CompileFromMemory only forwards to
 * CompileHlsl, with no value set.
 */
#include "platform/gpu/HlslCompiler.h"

#include <epoxy/gl.h>
#include <glslang/Public/ResourceLimits.h>
#include <glslang/Public/ShaderLang.h>
#include <glslang/SPIRV/GlslangToSpv.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <mutex>
#include <spirv_cross/spirv_glsl.hpp>
#include <sstream>
#include <string>
#include <unordered_set>

#include "platform/gpu/ShaderBlob.h"
#include "platform/gpu/SpirvLayout.h"
#include "platform/gpu/SpirvValueSet.h"
#include "platform/os/WideText.h"

namespace gpu {

// Copies the bytes, so the caller may free its buffer afterwards. A size of 0 gives an empty blob
// without reading data.
Blob* Blob::Create(const void* data, size_t size) {
  Blob* b = new Blob;
  if (size) b->m_Bytes.assign(static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + size);
  return b;
}

namespace {

// Ties a profile prefix to the layer's stage, glslang's language and the name prefixes that
// CrossCompile applies.
struct ProfileInfo {
  const char* prefix;
  ShaderStage stage;
  EShLanguage language;
  const char* namePrefix;  // keeps the stages' GL names apart inside one linked program
  // Name prefixes of the varyings read and written (null: the stage names none of them). GL
  // links varyings by name, and a geometry shader that passes a semantic through reads and
  // writes it, so its outputs cannot take its inputs' names.
  const char* inputPrefix;
  const char* outputPrefix;
};
// The vertex stage's outputs and the inputs of both later stages use kVertexVaryingPrefix, so a
// vertex shader links to either one by name. Only the geometry stage writes
// kGeometryVaryingPrefix.
constexpr ProfileInfo kProfiles[] = {
    {"vs_", ShaderStage::Vertex, EShLangVertex, "qvs_", nullptr, kVertexVaryingPrefix},
    {"gs_", ShaderStage::Geometry, EShLangGeometry, "qgs_", kVertexVaryingPrefix, kGeometryVaryingPrefix},
    {"ps_", ShaderStage::Pixel, EShLangFragment, "qps_", kVertexVaryingPrefix, nullptr},
};
// Shader models the compiler accepts after the stage prefix.
constexpr const char* kModels[] = {"4_0", "4_1", "5_0"};

// The compiler's message codes for the glslang texts they correspond to; anything else is X3000.
struct ErrorCode {
  const char* text;
  int code;
};
// Scanned in order by substring, so the first entry whose text appears in the message decides the
// code; several texts share one code.
constexpr ErrorCode kErrorCodes[] = {
    {"undeclared identifier", 3004}, {"unknown variable", 3004}, {"no matching overloaded function", 3013},
    {"cannot convert", 3017}, {"type does not match", 3017},
    {"redefinition", 3003},          {"syntax error", 3000},                    {"wrong operand types", 3020},
    {"too many arguments", 3013},    {"not enough arguments", 3013},            {"l-value", 3025},
};

// Compares the three-character stage prefix, then requires the rest to equal one of kModels
// exactly: "ps_5_0" matches, but "ps_5_0x" and "cs_5_0" do not.
const ProfileInfo* FindProfile(const char* profile) {
  for (const auto& p : kProfiles) {
    if (std::strncmp(profile, p.prefix, 3) != 0) continue;
    for (const char* m : kModels)
      if (std::strcmp(profile + 3, m) == 0) return &p;
  }
  return nullptr;
}

int CodeFor(const std::string& text) {
  for (const auto& e : kErrorCodes)
    if (text.find(e.text) != std::string::npos) return e.code;
  return 3000;
}

// Strips a trailing '\r' so that CRLF and LF sources number their lines alike. A last line without
// a newline is kept, and empty text gives no lines.
std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::string line;
  std::istringstream in(text);
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

// Column of the first quoted token of a message in its source line (glslang reports no columns).
int GuessColumn(const std::vector<std::string>& source, int line, const std::string& message) {
  // A message with no line (0), or with a line past the end of the source, gets column 1.
  if (line < 1 || size_t(line) > source.size()) return 1;
  const size_t q1 = message.find('\'');
  const size_t q2 = q1 == std::string::npos ? q1 : message.find('\'', q1 + 1);
  // A message with no quoted token, or an empty one (''), also gets column 1.
  if (q2 == std::string::npos || q2 == q1 + 1) return 1;
  // Takes the first occurrence on the line, so a token that also appears earlier on it reports the
  // earlier column. The column is 1-based: a match at index 4 reports 5.
  const size_t at = source[size_t(line) - 1].find(message.substr(q1 + 1, q2 - q1 - 1));
  return at == std::string::npos ? 1 : int(at) + 1;
}

// Turns glslang's "ERROR: 0:12: 'x' : undeclared identifier" lines into the compiler's form.
std::string FormatLog(const std::string& log, const std::string& fileName, const std::vector<std::string>& source,
                      const char* entry) {
  std::string out;
  for (const std::string& raw : SplitLines(log)) {
    bool warning = false;
    std::string rest;
    // Only ERROR: and WARNING: lines become messages; every other log line is dropped.
    if (raw.rfind("ERROR: ", 0) == 0) rest = raw.substr(7);
    else if (raw.rfind("WARNING: ", 0) == 0) { rest = raw.substr(9); warning = true; }
    else continue;
    // Skips glslang's summary lines so they do not appear as extra errors.
    if (rest.find("compilation errors") != std::string::npos || rest.find("No code generated") != std::string::npos) continue;
    // A missing entry point is reported alone: what glslang says after it follows from it.
    if (rest.find("Entry point not found") != std::string::npos)
      return "error X3501: '" + std::string(entry) + "': entrypoint not found\n";
    // "<string>:<line>: <text>"
    int line = 0;
    const size_t c1 = rest.find(':');
    const size_t c2 = c1 == std::string::npos ? c1 : rest.find(':', c1 + 1);
    // If the span between the colons is empty or not all digits, the line stays 0 and the whole
    // text is kept.
    if (c2 != std::string::npos && std::all_of(rest.begin() + long(c1) + 1, rest.begin() + long(c2), ::isdigit) && c2 > c1 + 1) {
      line = std::atoi(rest.c_str() + c1 + 1);
      rest = rest.substr(c2 + 1);
      while (!rest.empty() && rest[0] == ' ') rest.erase(0, 1);
    }
    const int code = CodeFor(rest);
    char head[96];
    std::snprintf(head, sizeof head, "(%d,%d): %s X%04d: ", std::max(line, 1), GuessColumn(source, line, rest),
                  warning ? "warning" : "error", code);
    out += fileName + head + rest + "\n";
  }
  // If the log held no ERROR or WARNING line, the raw log (or "compilation failed" when it is
  // empty) is reported as a single X3000 error, so a failure never returns an empty message.
  if (out.empty()) out = fileName + "(1,1): error X3000: " + (log.empty() ? std::string("compilation failed") : log) + "\n";
  return out;
}

// Splits a trailing decimal index off a semantic: "texcoord3" gives "TEXCOORD" with index 3, and
// "COLOR" gives index 0. A name made only of digits comes back empty, and the callers reject it.
std::string UpperSemantic(std::string s, uint32_t& index) {
  size_t digits = s.size();
  while (digits > 0 && std::isdigit(static_cast<unsigned char>(s[digits - 1]))) --digits;
  index = digits < s.size() ? uint32_t(std::strtoul(s.c_str() + digits, nullptr, 10)) : 0;
  s.resize(digits);
  // Semantic names are ASCII and match whatever their case, under every locale.
  AsciiUpper(s);
  return s;
}

// Records the GL target of a sampled image type; every dimension other than 1D, 3D and cube, such
// as 2D, falls to a 2D target, arrayed or not.
uint32_t GlTarget(const spirv_cross::SPIRType& t) {
  switch (t.image.dim) {
    case spv::Dim1D: return t.image.arrayed ? GL_TEXTURE_1D_ARRAY : GL_TEXTURE_1D;
    case spv::Dim3D: return GL_TEXTURE_3D;
    case spv::DimCube: return t.image.arrayed ? GL_TEXTURE_CUBE_MAP_ARRAY : GL_TEXTURE_CUBE_MAP;
    default: return t.image.arrayed ? GL_TEXTURE_2D_ARRAY : GL_TEXTURE_2D;
  }
}

// SPIR-V to GLSL with the layer's names: blocks and sampler pairs carry their registers, varyings
// their semantics, so separately compiled stages link by semantic as D3D matches them.
bool CrossCompile(std::vector<uint32_t> spirv, const ProfileInfo& profile, const ValueSetMember* valueSet,
                  ShaderReflection& r, std::string& error) {
  // The value set is specialized first, so repacking and reflection both see the specialized
  // module.
  if (valueSet) SpecializeValueSet(spirv, *valueSet);
  std::map<uint32_t, BlockPlan> plans;
  // plans maps each uniform block's type id to its D3D size, GL size and copy runs; each block
  // below looks its own entry up by base_type_id.
  if (!RepackUniformBlocks(spirv, plans)) { error = "a constant buffer has a layout the layer cannot repack"; return false; }
  try {
    spirv_cross::CompilerGLSL glsl(std::move(spirv));
    spirv_cross::CompilerGLSL::Options opts = glsl.get_common_options();
    // Plain desktop GLSL 4.50: together with the binding decorations removed below, this makes the
    // emitted names, not layout bindings, carry each register.
    opts.version = 450;
    opts.es = false;
    opts.vulkan_semantics = false;
    opts.enable_420pack_extension = false;
    glsl.set_common_options(opts);
    const std::string pre = profile.namePrefix;

    // Only the constant buffers and textures the code reads are declared and bound: GL keeps
    // every std140 block active, and a block the stage never reads would still be bound, and
    // its updates handed to the driver, at every draw. Inputs and outputs all stay, as the
    // stage's signature.
    std::unordered_set<spirv_cross::VariableID> enabled = glsl.get_active_interface_variables();
    {
      const spirv_cross::ShaderResources all = glsl.get_shader_resources();
      for (const auto* list : {&all.stage_inputs, &all.stage_outputs})
        for (const auto& v : *list) enabled.insert(v.id);
    }
    // Listed with the enabled set only, so the loops below see just the blocks and textures the
    // code reads, plus every input and output.
    const spirv_cross::ShaderResources res = glsl.get_shader_resources(enabled);
    glsl.set_enabled_interface_variables(std::move(enabled));
    for (const auto& ub : res.uniform_buffers) {
      ShaderReflection::ConstantBlock b;
      b.slot = glsl.get_decoration(ub.id, spv::DecorationBinding);
      if (b.slot >= D3D11_COMMONSHADER_CONSTANT_BUFFER_API_SLOT_COUNT) { error = "constant buffer register out of range"; return false; }
      auto plan = plans.find(ub.base_type_id);
      if (plan == plans.end()) { error = "constant buffer without a layout"; return false; }
      // In the pixel stage, for example, register b2 gives block type qps_b2 and instance qps_cb2.
      b.glName = pre + "b" + std::to_string(b.slot);
      b.d3dSize = plan->second.d3dSize;
      b.glSize = plan->second.glSize;
      b.runs = plan->second.runs;
      b.identity = plan->second.identity;
      glsl.set_name(ub.base_type_id, b.glName);
      glsl.set_name(ub.id, pre + "cb" + std::to_string(b.slot));
      // With its binding and set removed, the block's register is known only through its name and
      // its entry in r.blocks.
      glsl.unset_decoration(ub.id, spv::DecorationBinding);
      glsl.unset_decoration(ub.id, spv::DecorationDescriptorSet);
      r.blocks.push_back(std::move(b));
    }

    // A texture read without any sampler is paired with the dummy sampler and recorded as sampler
    // slot D3D11_COMMONSHADER_SAMPLER_SLOT_COUNT, one past the real slots. This is why the check
    // below lets samplerSlot equal the count, while texSlot must stay below its own count.
    const spirv_cross::VariableID dummy = glsl.build_dummy_sampler_for_combined_images();
    glsl.build_combined_image_samplers();
    for (const auto& c : glsl.get_combined_image_samplers()) {
      ShaderReflection::SamplerPair p;
      p.texSlot = glsl.get_decoration(c.image_id, spv::DecorationBinding);
      p.samplerSlot = c.sampler_id == dummy ? D3D11_COMMONSHADER_SAMPLER_SLOT_COUNT
                                            : glsl.get_decoration(c.sampler_id, spv::DecorationBinding);
      if (p.texSlot >= D3D11_COMMONSHADER_INPUT_RESOURCE_SLOT_COUNT || p.samplerSlot > D3D11_COMMONSHADER_SAMPLER_SLOT_COUNT) {
        error = "texture or sampler register out of range";
        return false;
      }
      // Texture t3 read with sampler s1 in the vertex stage becomes qvs_t3_s1; one texture used
      // with two samplers produces two pairs.
      p.glName = pre + "t" + std::to_string(p.texSlot) + "_s" + std::to_string(p.samplerSlot);
      p.glTarget = GlTarget(glsl.get_type_from_variable(c.image_id));
      glsl.set_name(c.combined_id, p.glName);
      glsl.unset_decoration(c.combined_id, spv::DecorationBinding);
      glsl.unset_decoration(c.combined_id, spv::DecorationDescriptorSet);
      r.samplers.push_back(std::move(p));
    }

    // Vertex inputs keep their locations (the input layout maps semantics to them); varyings
    // between stages lose theirs and are named by semantic; pixel outputs keep SV_Target n.
    auto semanticName = [&](spirv_cross::ID id, uint32_t& index) {
      return UpperSemantic(glsl.get_decoration_string(id, spv::DecorationHlslSemanticGOOGLE), index);
    };
    uint32_t nextLocation = 0;
    // Vertex inputs get locations 0, 1, 2 and so on, in the order of the resource list. Each is
    // recorded in r.inputs with its semantic, so an input layout can map elements to locations.
    for (const auto& in : res.stage_inputs) {
      uint32_t index;
      const std::string sem = semanticName(in.id, index);
      if (sem.empty()) { error = "an input has no semantic"; return false; }
      if (profile.stage == ShaderStage::Vertex) {
        // Caps vertex inputs at 16, which means locations 0 to 15.
        if (nextLocation >= 16) { error = "too many vertex inputs"; return false; }
        glsl.set_decoration(in.id, spv::DecorationLocation, nextLocation);
        r.inputs.push_back({sem, index, nextLocation++});
        // A POSITION0 input becomes qin_POSITION0.
        glsl.set_name(in.id, "qin_" + sem + std::to_string(index));
      } else {
        glsl.unset_decoration(in.id, spv::DecorationLocation);
        // A pixel shader's TEXCOORD1 input gets kVertexVaryingPrefix + "TEXCOORD1", the name the
        // vertex stage gives its output, so GL pairs the two.
        glsl.set_name(in.id, profile.inputPrefix + sem + std::to_string(index));
      }
    }
    // The pixel stage has a null outputPrefix, so its outputs keep the locations glslang gave
    // them.
    if (profile.outputPrefix) {
      for (const auto& out : res.stage_outputs) {
        uint32_t index;
        const std::string sem = semanticName(out.id, index);
        if (sem.empty()) { error = "an output has no semantic"; return false; }
        glsl.unset_decoration(out.id, spv::DecorationLocation);
        glsl.set_name(out.id, profile.outputPrefix + sem + std::to_string(index));
      }
    }
    r.glsl = glsl.compile();
    // Comparison sampling is read from the emitted text: a declaration such as "sampler2DShadow
    // qps_t0_s0;" ends in "Shadow <name>;".
    for (auto& p : r.samplers) p.comparison = r.glsl.find("Shadow " + p.glName + ";") != std::string::npos;
  } catch (const std::exception& e) {
    // SPIRV-Cross throws on input it cannot handle; the message becomes the compile error instead
    // of reaching the caller as an exception.
    error = e.what();
    return false;
  }
  return true;
}

// Drops trailing NUL bytes, so a length that counts the terminator does not pass '\0' to glslang;
// embedded NULs are kept.
std::string Trimmed(const char* src, size_t len) {
  while (len > 0 && src[len - 1] == '\0') --len;
  return std::string(src, len);
}

// Copies the result into *pHResult when one is given, so every return path fills it.
HRESULT Finish(HRESULT hr, HRESULT* pHResult) {
  if (pHResult) *pHResult = hr;
  return hr;
}

}  // namespace

HRESULT D3DX11CompileFromMemory(const char* pSrcData, size_t SrcDataLen, const char* pFileName, const void*, void*,
                                const char* pFunctionName, const char* pProfile, uint32_t, uint32_t, void*, Blob** ppShader,
                                Blob** ppErrorMsgs, HRESULT* pHResult) {
  // The parameters left unnamed are not passed on.
  return CompileHlsl(pSrcData, SrcDataLen, pFileName, pFunctionName, pProfile, nullptr, ppShader, ppErrorMsgs, pHResult);
}

HRESULT CompileHlsl(const char* pSrcData, size_t SrcDataLen, const char* pFileName, const char* pFunctionName,
                    const char* pProfile, const ValueSetMember* pValueSet, Blob** ppShader, Blob** ppErrorMsgs,
                    HRESULT* pHResult) {
  // Outputs are cleared first, so the caller never sees stale pointers after a failure.
  if (ppShader) *ppShader = nullptr;
  if (ppErrorMsgs) *ppErrorMsgs = nullptr;
  // Sources longer than 64 << 20 bytes are refused, and a shader output is required while the
  // error blob is optional. None of these failures writes an error blob.
  if (!pSrcData || !pFunctionName || !*pFunctionName || !pProfile || !ppShader || SrcDataLen > (64u << 20))
    return Finish(E_INVALIDARG, pHResult);
  const ProfileInfo* profile = FindProfile(pProfile);
  auto fail = [&](const std::string& text) {
    // The size + 1 keeps the terminating NUL, so the blob can be read as a C string.
    if (ppErrorMsgs) *ppErrorMsgs = Blob::Create(text.c_str(), text.size() + 1);
    return Finish(E_FAIL, pHResult);
  };
  const std::string fileName = pFileName ? pFileName : "";
  // An unknown profile is reported before any parsing, such as "fx(1,1): error X3502: invalid
  // profile cs_5_0".
  if (!profile) return fail(fileName + "(1,1): error X3502: invalid profile " + std::string(pProfile) + "\n");
  const std::string source = Trimmed(pSrcData, SrcDataLen);
  const std::vector<std::string> lines = SplitLines(source);

  static std::once_flag initialized;
  // glslang's process-wide setup runs once for all calls and threads.
  std::call_once(initialized, [] { glslang::InitializeProcess(); });

  glslang::TShader shader(profile->language);
  const char* text = source.c_str();
  const int length = int(source.size());
  shader.setStringsWithLengths(&text, &length, 1);
  shader.setEntryPoint(pFunctionName);
  shader.setSourceEntryPoint(pFunctionName);
  // HLSL goes in and SPIR-V 1.0 for Vulkan 1.0 comes out. HLSL IO mapping turns registers into the
  // binding decorations that CrossCompile reads, and auto-mapping gives every varying a location.
  shader.setEnvInput(glslang::EShSourceHlsl, profile->language, glslang::EShClientVulkan, 100);
  shader.setEnvClient(glslang::EShClientVulkan, glslang::EShTargetVulkan_1_0);
  shader.setEnvTarget(glslang::EShTargetSpv, glslang::EShTargetSpv_1_0);
  shader.setEnvTargetHlslFunctionality1();
  shader.setHlslIoMapping(true);
  shader.setAutoMapLocations(true);
  // EShMsgHlslOffsets makes glslang lay out blocks by HLSL packing rules.
  const auto messages = EShMessages(EShMsgSpvRules | EShMsgVulkanRules | EShMsgReadHlsl | EShMsgHlslOffsets);
  if (!shader.parse(GetDefaultResources(), 100, false, messages))
    return fail(FormatLog(shader.getInfoLog(), fileName, lines, pFunctionName));

  glslang::TProgram program;
  program.addShader(&shader);
  // A single stage is still linked, because mapIO assigns the bindings and locations; either
  // failure reports the program's log.
  if (!program.link(messages) || !program.mapIO())
    return fail(FormatLog(program.getInfoLog(), fileName, lines, pFunctionName));

  std::vector<uint32_t> spirv;
  glslang::SpvOptions spvOptions;
  // The module is not run through the SPIR-V validator before it is cross-compiled.
  spvOptions.validate = false;
  glslang::GlslangToSpv(*program.getIntermediate(profile->language), spirv, &spvOptions);

  ShaderReflection r;
  r.stage = profile->stage;
  std::string error;
  // Cross-compile errors carry no line, so they are reported at (1,1) with code X3000.
  if (!CrossCompile(std::move(spirv), *profile, pValueSet, r, error)) return fail(fileName + "(1,1): error X3000: " + error + "\n");
  // The blob holds the serialized reflection, including its GLSL, rather than SPIR-V.
  const std::vector<uint8_t> bytes = SerializeShader(r);
  *ppShader = Blob::Create(bytes.data(), bytes.size());
  return Finish(S_OK, pHResult);
}

}  // namespace gpu
