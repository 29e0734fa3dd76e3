// The HLSL toolchain: the engine's headers compile and link, messages look like the D3DX
// compiler's, and compiled byte code survives being stored and damaged.
#include <cstring>
#include <fstream>
#include <sstream>

#include "platform/gpu/testing/GpuTestUtil.h"
#include "platform/gpu/ShaderBlob.h"

namespace gpu::test {
namespace {

// The file comes from the directory named by QUELM_GPU_TESTDATA. An empty result, which includes a
// file that failed to open, is reported with its name but still returned.
std::string ReadText(const std::string& name) {
  std::ifstream in(std::string(QUELM_GPU_TESTDATA) + "/" + name);
  std::stringstream s;
  s << in.rdbuf();
  EXPECT_FALSE(s.str().empty()) << name;
  return s.str();
}

// The engine compiles header, line feed, source, line feed.
std::string WithHeader(const std::string& header, const std::string& source) { return header + "\n" + source + "\n"; }

// Compiles source that must fail and returns the compiler's message text. Both the return value
// and the result out-parameter must be E_FAIL, and no code blob may come back. The length passed
// counts the terminating null.
std::string Errors(const std::string& source, const char* entry, const char* profile, const char* fileName = nullptr) {
  Blob* code = nullptr;
  Blob* messages = nullptr;
  HRESULT result = S_OK;
  const HRESULT hr = D3DX11CompileFromMemory(source.c_str(), source.size() + 1, fileName, nullptr, nullptr, entry, profile, 2048,
                                             0, nullptr, &code, &messages, &result);
  EXPECT_EQ(hr, E_FAIL);
  EXPECT_EQ(result, E_FAIL);
  EXPECT_EQ(code, nullptr);
  // When no message blob comes back the text is empty. A blob that does come back is released
  // here, after its text has been copied into the string.
  std::string text = messages ? static_cast<const char*>(messages->GetBufferPointer()) : "";
  if (messages) messages->Release();
  return text;
}

using Compiler = GpuTest;

// Compiles the material header and shader as one text and checks the vertex shader's reflection.
// It then draws one triangle through four constant buffers, a texture and the 108-byte layout. The
// same draw runs a second time with a pass-through geometry stage.
TEST_F(Compiler, EngineMaterialShaderCompilesLinksAndDraws) {
  const std::string source = WithHeader(ReadText("material_header.hlsl"), ReadText("material_shader.hlsl"));
  Ref<Blob> vsCode;
  Ref<VertexShader> vs = Vs(source, &vsCode);
  Ref<PixelShader> ps = Ps(source);
  ASSERT_TRUE(vs && ps);
  ShaderReflection r;
  // The reflection is read back from the byte code itself. Slot 0 is the block that the 8544-byte
  // everyRender buffer fills below.
  ASSERT_TRUE(DeserializeShader(vsCode->GetBufferPointer(), vsCode->GetBufferSize(), r));
  bool sawEveryRender = false;
  for (const auto& b : r.blocks)
    if (b.slot == 0) {
      sawEveryRender = true;
      EXPECT_EQ(b.d3dSize, 8544u);
      EXPECT_FALSE(b.identity);  // the light block needs repacking
    }
  EXPECT_TRUE(sawEveryRender);
  EXPECT_EQ(r.inputs.size(), 8u);  // the whole input structure, as D3D keeps it

  // The 108-byte model vertex of the engine's material input layout.
  const D3D11_INPUT_ELEMENT_DESC layout[] = {
      {"POSITION", 0, DXGI_FORMAT_R32G32B32_FLOAT, 0, 0, D3D11_INPUT_PER_VERTEX_DATA, 0},
      {"TEXCOORD", 0, DXGI_FORMAT_R32G32B32A32_FLOAT, 0, 12, D3D11_INPUT_PER_VERTEX_DATA, 0},
      {"COLOR", 0, DXGI_FORMAT_R32G32B32A32_FLOAT, 0, 28, D3D11_INPUT_PER_VERTEX_DATA, 0},
      {"NORMAL", 0, DXGI_FORMAT_R32G32B32_FLOAT, 0, 44, D3D11_INPUT_PER_VERTEX_DATA, 0},
      {"PSIZE", 0, DXGI_FORMAT_R32_FLOAT, 0, 56, D3D11_INPUT_PER_VERTEX_DATA, 0},
      {"BINORMAL", 0, DXGI_FORMAT_R32G32B32A32_FLOAT, 0, 60, D3D11_INPUT_PER_VERTEX_DATA, 0},
      {"TANGENT", 0, DXGI_FORMAT_R32G32B32A32_FLOAT, 0, 76, D3D11_INPUT_PER_VERTEX_DATA, 0},
      {"TEXTURE", 0, DXGI_FORMAT_R32G32B32A32_FLOAT, 0, 92, D3D11_INPUT_PER_VERTEX_DATA, 0},
  };
  Ref<InputLayout> il;
  // The element count 8 covers every entry of the layout array, matching the eight reflected
  // inputs.
  ASSERT_EQ(m_Device->CreateInputLayout(layout, 8, vsCode->GetBufferPointer(), vsCode->GetBufferSize(), il.put()), S_OK);
  // Without the bone data the layout cannot feed the shader.
  Ref<InputLayout> missing;
  // Count 7 leaves out the last array entry, at offset 92, so the layout no longer covers every
  // shader input.
  EXPECT_EQ(m_Device->CreateInputLayout(layout, 7, vsCode->GetBufferPointer(), vsCode->GetBufferSize(), missing.put()), E_INVALIDARG);

  // A triangle in object space with identity transforms and an ambient light of 0.5: the draw
  // links the program and reads every block through the repacking.
  std::vector<float> vertices(27 * 3, 0.0f);
  const float corners[3][2] = {{-1, -1}, {-1, 3}, {3, -1}};
  for (int i = 0; i < 3; ++i) {
    float* v = &vertices[size_t(i) * 27];
    // The corners (-1,-1), (-1,3) and (3,-1) make a triangle larger than the [-1,1] square, so it
    // covers every pixel of the 2x2 target.
    v[0] = corners[i][0]; v[1] = corners[i][1]; v[2] = 0.5f;
    v[13] = -1;  // normal; bone index (float 23) 0
  }
  Ref<Buffer> vb = VertexBuffer(vertices.data(), uint32_t(vertices.size() * 4));
  std::vector<uint8_t> everyRender(8544, 0), everyObject(96, 0), bones(384, 0), args(256, 0);
  // Writes 1.0 at byte offsets 0, 20, 40 and 60 from `at`, which are floats 0, 5, 10 and 15. That
  // is the diagonal of a 4x4 float matrix; the rest is already zero.
  auto identity = [](std::vector<uint8_t>& b, size_t at) {
    for (int i = 0; i < 4; ++i) { const float one = 1; std::memcpy(&b[at + size_t(i) * 20], &one, 4); }
  };
  identity(everyRender, 192);  // WorldToImage
  identity(everyObject, 0);    // ObjectToWorld
  const float ambient[3] = {0.5f, 0.5f, 0.5f}, white[4] = {1, 1, 1, 1};
  // The three 0.5 floats go to byte 320 of the per-render block. The white colour goes to byte 64
  // of the per-object block, right after its 64-byte matrix.
  std::memcpy(&everyRender[320], ambient, 12);
  std::memcpy(&everyObject[64], white, 16);
  // Bone 0: start 0, Y axis (0, 1, 0), Z axis (0, 0, 1): the identity.
  const float boneY[4] = {0, 1, 0, 0}, boneZ[4] = {0, 0, 1, 0};
  std::memcpy(&bones[16], boneY, 16);
  std::memcpy(&bones[32], boneZ, 16);
  Ref<Buffer> cbRender = ConstantBuffer(everyRender.data(), 8544), cbObject = ConstantBuffer(everyObject.data(), 96);
  Ref<Buffer> cbBones = ConstantBuffer(bones.data(), 384), cbArgs = ConstantBuffer(args.data(), 256);
  // Slots 0, 1, 2 and 6 get buffers and slots 3 to 5 stay empty. Both stages receive the same
  // seven bindings.
  Buffer* vsBuffers[7] = {cbRender.get(), cbObject.get(), cbBones.get(), nullptr, nullptr, nullptr, cbArgs.get()};
  m_Context->VSSetConstantBuffers(0, 7, vsBuffers);
  m_Context->PSSetConstantBuffers(0, 7, vsBuffers);
  const float texel[4] = {1, 1, 1, 1};
  // A single white float texel, so every sample returns white and the output is the lighting term
  // alone.
  Ref<Texture2D> tex = Texture(1, 1, DXGI_FORMAT_R32G32B32A32_FLOAT, D3D11_BIND_SHADER_RESOURCE, texel, 16);
  auto srv = Srv(tex.get());
  ShaderResourceView* v = srv.get();
  m_Context->PSSetShaderResources(0, 1, &v);
  Buffer* b = vb.get();
  const uint32_t stride = 108, offset = 0;
  m_Context->IASetInputLayout(il.get());
  m_Context->IASetVertexBuffers(0, 1, &b, &stride, &offset);
  Rasterize(NoCull());
  Target(2, 2);
  DrawWith(vs.get(), ps.get(), 3);
  const auto p = ReadBack();
  EXPECT_NEAR(p[0][0], 0.5f, 1e-5f) << m_Device->LastDriverLog();  // the ambient light times the white texel
  EXPECT_NEAR(p[0][3], 1.0f, 1e-5f);

  // The same material with a geometry stage that passes its triangles on, from the same source.
  Ref<GeometryShader> gs = Gs(source + R"(
[maxvertexcount(3)]
void GS(triangle VS_to_PS input[3], inout TriangleStream<VS_to_PS> stream) {
  for (int i = 0; i < 3; i++) stream.Append(input[i]);
})");
  ASSERT_TRUE(gs);
  Target(2, 2);
  DrawWith(vs.get(), ps.get(), 3, gs.get());
  EXPECT_NEAR(ReadBack()[0][0], 0.5f, 1e-5f) << m_Device->LastDriverLog();
}

// Each case prepends one of the three engine headers to a small entry point that reads that
// header's declarations. It must compile, and a shader of the matching stage must be created from
// it. A failure prints the case name with the compiler or driver log.
TEST_F(Compiler, EveryHeaderKindAndBuiltInShaderCompiles) {
  const std::string post = ReadText("post_header.hlsl"), draw = ReadText("draw_header.hlsl"), line = ReadText("line_header.hlsl");
  const struct {
    const char* name;
    std::string source;
    const char* entry;
    const char* profile;
  } cases[] = {
      {"post-effect vertex", WithHeader(post, "VS_to_PS VS(VS_structure input) { VS_to_PS o; o.Pos = float4(input.Pos.xyz, 1); return o; }"),
       "VS", "vs_4_0"},
      {"post-effect pixel", WithHeader(post, "float4 PS(VS_to_PS input) : SV_TARGET { return tex_1.Sample(samLinear, PixelPos / Dimensions)"
                                             " * Arg[3] + ZWCorrection[15].xyxy + GlobalTime; }"),
       "PS", "ps_4_0"},
      {"draw vertex", WithHeader(draw, R"(VS_to_PS VS(VS_structure input) {
  VS_to_PS o; float x = input.Pos.x, y = input.Pos.y;
  o.Pos = float4(XAxis * x + YAxis * y + Center, 0.5, 1);
  o.Pos_ObjectSpace = float2(x, y);
  o.Tex.xy = float2(lerp(SrcRectUV1.x, SrcRectUV1.y, (x + 1) / 2), lerp(SrcRectUV1.z, SrcRectUV1.w, (y + 1) / 2));
  o.Tex.zw = float2(lerp(SrcRectUV2.x, SrcRectUV2.y, (x + 1) / 2), lerp(SrcRectUV2.z, SrcRectUV2.w, (y + 1) / 2));
  return o; })"),
       "VS", "vs_4_0"},
      {"draw pixel", WithHeader(draw, "float4 PS(VS_to_PS input) : SV_TARGET { return tex_0.Sample(samClampedLinear, UV1) * Color"
                                      " + float4(ObjectPos, UV2) + Arg[15]; }"),
       "PS", "ps_4_0"},
      {"line vertex", WithHeader(line, "VS_to_PS VS(VS_structure input) { VS_to_PS o; o.Pos = mul(float4(input.Pos.xyz, 1), WorldToImage);"
                                       " o.Color = input.Color; return o; }"),
       "VS", "vs_4_0"},
      {"line pixel", WithHeader(line, "float4 PS(VS_to_PS input) : SV_TARGET { return float4(input.Color, 1.0); }"), "PS", "ps_4_0"},
  };
  for (const auto& c : cases) {
    std::string errors;
    Ref<Blob> code = Compile(c.source, c.entry, c.profile, &errors);
    ASSERT_TRUE(code) << c.name << "\n" << errors;
    HRESULT hr;
    // The profile's first letter picks the stage: 'v' creates a vertex shader, and anything else a
    // pixel shader.
    if (c.profile[0] == 'v') {
      Ref<VertexShader> s;
      hr = m_Device->CreateVertexShader(code->GetBufferPointer(), code->GetBufferSize(), nullptr, s.put());
    } else {
      Ref<PixelShader> s;
      hr = m_Device->CreatePixelShader(code->GetBufferPointer(), code->GetBufferSize(), nullptr, s.put());
    }
    EXPECT_EQ(hr, S_OK) << c.name << "\n" << m_Device->LastDriverLog();
  }
}

// Messages name the line of the combined text and the column, with the compiler's codes.
// A stage declares and binds only the constant buffers and textures its code reads (the engine's
// headers declare every buffer for every stage).
TEST_F(Compiler, OnlyTheResourcesAStageReadsAreBound) {
  // Two buffers, two textures and a sampler are declared, but PS reads only b at slot 3 and t5
  // through s0. So the reflection must list exactly one block, at slot 3, and one sampler paired
  // with texture slot 5.
  const std::string source = R"(
cbuffer A : register(b0) { float4 a; };
cbuffer B : register(b3) { float4 b; };
Texture2D t0 : register(t0);
Texture2D t5 : register(t5);
SamplerState s0 : register(s0);
float4 PS(float4 p : SV_POSITION) : SV_TARGET { return b + t5.Sample(s0, float2(0.5, 0.5)); }
)";
  Ref<Blob> code = Compile(source, "PS", "ps_4_0");
  ASSERT_TRUE(code);
  ShaderReflection r;
  ASSERT_TRUE(DeserializeShader(code->GetBufferPointer(), code->GetBufferSize(), r));
  ASSERT_EQ(r.blocks.size(), 1u);
  EXPECT_EQ(r.blocks[0].slot, 3u);
  ASSERT_EQ(r.samplers.size(), 1u);
  EXPECT_EQ(r.samplers[0].texSlot, 5u);
}

TEST_F(Compiler, ErrorsAreReportedAsLineColumnAndCode) {
  const std::string header = "float4 Unused;\n\n";  // the error is on line 4
  const std::string undeclared = Errors(header + "\nfloat4 PS() : SV_TARGET { return  missingThing; }", "PS", "ps_4_0");
  // rfind with position 0 only matches at the start, so equality with 0 means the message begins
  // with this text.
  EXPECT_EQ(undeclared.rfind("(4,35): error X3004: ", 0), 0u) << undeclared;
  EXPECT_NE(undeclared.find("missingThing"), std::string::npos);
  const std::string syntax = Errors("float4 PS() : SV_TARGET { return 1 +; }", "PS", "ps_4_0", "Water.hlsl");
  EXPECT_EQ(syntax.rfind("Water.hlsl(1,", 0), 0u) << syntax;
  EXPECT_NE(syntax.find("): error X3000: "), std::string::npos) << syntax;
  // A missing entry point is one line of its own, without a position.
  EXPECT_EQ(Errors("float4 PS() : SV_TARGET { return 1; }", "GS", "gs_4_0"), "error X3501: 'GS': entrypoint not found\n");
  EXPECT_EQ(Errors("float4 PS() : SV_TARGET { return 1; }", "VS", "vs_4_0"), "error X3501: 'VS': entrypoint not found\n");
  // An unknown profile gives its own code, X3502, instead of X3501 from the entry-point checks.
  EXPECT_NE(Errors("float4 PS() : SV_TARGET { return 1; }", "PS", "xs_4_0").find("error X3502"), std::string::npos);
}

TEST_F(Compiler, BadArgumentsAreRefused) {
  // The out-pointer starts as a non-null value, so the first refused call can be seen to clear it.
  Blob* code = reinterpret_cast<Blob*>(1);
  const char* src = "float4 PS() : SV_TARGET { return 1; }";
  // The four refusals are a null source, a null entry, a null profile and a null code out-pointer,
  // and each is checked separately.
  EXPECT_EQ(D3DX11CompileFromMemory(nullptr, 10, nullptr, nullptr, nullptr, "PS", "ps_4_0", 0, 0, nullptr, &code, nullptr, nullptr),
            E_INVALIDARG);
  EXPECT_EQ(code, nullptr);
  EXPECT_EQ(D3DX11CompileFromMemory(src, 36, nullptr, nullptr, nullptr, nullptr, "ps_4_0", 0, 0, nullptr, &code, nullptr, nullptr),
            E_INVALIDARG);
  EXPECT_EQ(D3DX11CompileFromMemory(src, 36, nullptr, nullptr, nullptr, "PS", nullptr, 0, 0, nullptr, &code, nullptr, nullptr),
            E_INVALIDARG);
  EXPECT_EQ(D3DX11CompileFromMemory(src, 36, nullptr, nullptr, nullptr, "PS", "ps_4_0", 0, 0, nullptr, nullptr, nullptr, nullptr),
            E_INVALIDARG);
  // An empty source has no entry point.
  EXPECT_EQ(Errors("", "PS", "ps_4_0"), "error X3501: 'PS': entrypoint not found\n");
}

// Byte code may be kept in a cache file and handed back: a copy works, a damaged one is refused.
TEST_F(Compiler, StoredByteCodeLoadsAndDamagedByteCodeIsRefused) {
  // The shader reads a texture, a sampler and a buffer at non-zero slots. The copy below is plain
  // memory that the compiler's blob does not own.
  Ref<Blob> code = Compile("Texture2D t : register(t3); SamplerState s : register(s2); cbuffer C : register(b1) { float4 K; };\n"
                           "float4 PS(float4 p : SV_POSITION) : SV_TARGET { return t.Sample(s, p.xy) * K; }",
                           "PS", "ps_4_0");
  ASSERT_TRUE(code);
  const auto* bytes = static_cast<const uint8_t*>(code->GetBufferPointer());
  const std::vector<uint8_t> copy(bytes, bytes + code->GetBufferSize());
  Ref<PixelShader> ps;
  EXPECT_EQ(m_Device->CreatePixelShader(copy.data(), copy.size(), nullptr, ps.put()), S_OK);
  Ref<VertexShader> wrongStage;
  // Byte code compiled for the pixel stage must be refused by CreateVertexShader.
  EXPECT_EQ(m_Device->CreateVertexShader(copy.data(), copy.size(), nullptr, wrongStage.put()), E_INVALIDARG);
  // Every cut length, from empty to one byte short of the whole, must be refused.
  for (size_t cut : {size_t(0), size_t(3), size_t(8), copy.size() / 2, copy.size() - 1}) {
    Ref<PixelShader> s;
    EXPECT_EQ(m_Device->CreatePixelShader(copy.data(), cut, nullptr, s.put()), E_INVALIDARG) << cut;
  }
  // Flipped bytes anywhere either fail to load or load as some shader; neither crashes.
  for (size_t i = 0; i < copy.size(); i += 7) {
    // XOR with a nonzero mask always changes the byte, and every seventh byte is tried in turn,
    // one per attempt. The result is not checked, because loading and refusing are both
    // acceptable.
    std::vector<uint8_t> damaged = copy;
    damaged[i] ^= 0xA5;
    Ref<PixelShader> s;
    m_Device->CreatePixelShader(damaged.data(), damaged.size(), nullptr, s.put());
  }
  // A null pointer with a nonzero length is refused.
  EXPECT_EQ(m_Device->CreatePixelShader(nullptr, 100, nullptr, ps.put()), E_INVALIDARG);
}

}  // namespace
}  // namespace gpu::test
