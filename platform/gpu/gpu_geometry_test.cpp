// The geometry stage between the vertex and pixel shaders: varyings link by semantic through it
// whether it passes them on or writes new ones, its primitives are what is drawn, and its
// constant buffers, textures and samplers are its own.
#include <cmath>

#include "platform/gpu/testing/GpuTestUtil.h"
#include "platform/gpu/ShaderBlob.h"

namespace gpu::test {
namespace {

// Interpolation may move a constant varying by a rounding step.
::testing::AssertionResult Near(const Pixel& actual, const Pixel& expected) {
  for (int i = 0; i < 4; ++i)
    if (std::abs(actual[size_t(i)] - expected[size_t(i)]) > 1e-4f)
      return ::testing::AssertionFailure() << ::testing::PrintToString(actual) << " instead of " << ::testing::PrintToString(expected);
  return ::testing::AssertionSuccess();
}

// A right triangle with its corners on the pixel centres (2, 2), (2, 13) and (13, 13) of a
// 16 x 16 target, a colour and a coordinate for the pixel shader, and a colour from b0.
const char* kTriangleVs = R"(
struct VS_to_PS { float4 Pos : SV_POSITION; float4 Colour : COLOR0; float2 UV : TEXCOORD0; };
cbuffer C : register(b0) { float4 Scale; };
VS_to_PS VS(uint id : SV_VertexID) {
  VS_to_PS o;
  float x = id == 2 ? 0.6875 : -0.6875;
  float y = id == 0 ? 0.6875 : -0.6875;
  o.Pos = float4(x, y, 0.5, 1);
  o.Colour = float4(0.25, 0.5, 0.75, 1) * Scale;
  o.UV = float2(0.25, 0.75);
  return o;
}
)";
// Two varyings of the same structure reach the pixel: red and green from the colour, blue and
// alpha from the coordinate.
const char* kTrianglePs = R"(
struct VS_to_PS { float4 Pos : SV_POSITION; float4 Colour : COLOR0; float2 UV : TEXCOORD0; };
float4 PS(VS_to_PS input) : SV_TARGET { return float4(input.Colour.rg, input.UV); }
)";

// A 16 x 16 target, the triangle's vertex shader with its colour scale in b0, culling off.
class GeometryStage : public GpuTest {
 protected:
  void SetUp() override {
    GpuTest::SetUp();
    Target(16, 16);
    m_Vs = Vs(kTriangleVs);
    const float one[4] = {1, 1, 1, 1};
    Scale(one);
    Rasterize(NoCull());
  }
  void Scale(const float scale[4]) {
    m_Scale = ConstantBuffer(scale, 16);
    Buffer* b = m_Scale.get();
    m_Context->VSSetConstantBuffers(0, 1, &b);
  }
  Ref<VertexShader> m_Vs;
  Ref<Buffer> m_Scale;
};

TEST_F(GeometryStage, VaryingsPassThroughTheStageInTrianglesOrLines) {
  struct Case {
    const char* name;
    const char* gs;  // null: no geometry shader
    bool filled;
  } cases[] = {
      {"no geometry shader", nullptr, true},
      // The same structure in and out, as material shaders pass their vertices on.
      {"triangle stream", R"(
struct VS_to_PS { float4 Pos : SV_POSITION; float4 Colour : COLOR0; float2 UV : TEXCOORD0; };
[maxvertexcount(3)]
void GS(triangle VS_to_PS input[3], inout TriangleStream<VS_to_PS> stream) {
  for (int i = 0; i < 3; i++) stream.Append(input[i]);
})", true},
      {"line stream from a triangle", R"(
struct VS_to_PS { float4 Pos : SV_POSITION; float4 Colour : COLOR0; float2 UV : TEXCOORD0; };
[maxvertexcount(4)]
void GS(triangle VS_to_PS input[3], inout LineStream<VS_to_PS> stream) {
  for (int i = 0; i < 4; i++) stream.Append(input[i % 3]);
  stream.RestartStrip();
})", false},
  };
  auto ps = Ps(kTrianglePs);
  const float clear[4] = {0, 0, 0, 0};
  const Pixel lit = {0.25f, 0.5f, 0.25f, 0.75f}, empty = {0, 0, 0, 0};
  // One context draws every case, so switching the stage on and off is covered too.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto gs = c.gs ? Gs(c.gs) : Ref<GeometryShader>();
    m_Context->ClearRenderTargetView(m_Rtv.get(), clear);
    DrawWith(m_Vs.get(), ps.get(), 3, gs.get());
    const auto p = ReadBack();
    EXPECT_TRUE(Near(At(p, 4, 10), c.filled ? lit : empty)) << m_Device->LastDriverLog();  // inside
    EXPECT_TRUE(Near(At(p, 12, 3), empty));                                               // outside
    if (!c.filled) {
      EXPECT_TRUE(Near(At(p, 2, 7), lit));   // the left edge
      EXPECT_TRUE(Near(At(p, 7, 13), lit));  // the bottom edge
      EXPECT_TRUE(Near(At(p, 8, 8), lit));   // the diagonal
    }
  }
}

// b0 of each stage holds another buffer; the geometry shader also samples a texture of its own
// slot t1 while the pixel stage's t1 holds another.
TEST_F(GeometryStage, ConstantBuffersTexturesAndSamplersAreTheStagesOwn) {
  auto gs = Gs(R"(
struct VS_to_PS { float4 Pos : SV_POSITION; float4 Colour : COLOR0; float2 UV : TEXCOORD0; };
cbuffer C : register(b0) { float4 Tint; };
Texture2D tex_1 : register(t1);
SamplerState s : register(s2);
[maxvertexcount(3)]
void GS(triangle VS_to_PS input[3], inout TriangleStream<VS_to_PS> stream) {
  for (int i = 0; i < 3; i++) {
    VS_to_PS o = input[i];
    o.Colour = input[i].Colour * Tint * tex_1.SampleLevel(s, input[i].UV, 0);
    stream.Append(o);
  }
})");
  auto ps = Ps(R"(
struct VS_to_PS { float4 Pos : SV_POSITION; float4 Colour : COLOR0; float2 UV : TEXCOORD0; };
cbuffer C : register(b0) { float4 Add; };
float4 PS(VS_to_PS input) : SV_TARGET { return input.Colour + Add; }
)");
  const float scale[4] = {2, 1, 1, 1}, tint[4] = {0.5f, 0.5f, 0.5f, 1}, add[4] = {0.125f, 0, 0, 0};
  Scale(scale);
  Ref<Buffer> cbs[2] = {ConstantBuffer(tint, 16), ConstantBuffer(add, 16)};
  Buffer* b[2] = {cbs[0].get(), cbs[1].get()};
  m_Context->GSSetConstantBuffers(0, 1, &b[0]);
  m_Context->PSSetConstantBuffers(0, 1, &b[1]);
  const float texel[4] = {0.5f, 1, 0.25f, 1}, other[4] = {9, 9, 9, 9};
  Ref<Texture2D> tex = Texture(1, 1, DXGI_FORMAT_R32G32B32A32_FLOAT, D3D11_BIND_SHADER_RESOURCE, texel, 16);
  Ref<Texture2D> wrong = Texture(1, 1, DXGI_FORMAT_R32G32B32A32_FLOAT, D3D11_BIND_SHADER_RESOURCE, other, 16);
  auto srv = Srv(tex.get()), wrongSrv = Srv(wrong.get());
  ShaderResourceView* v = srv.get();
  ShaderResourceView* w = wrongSrv.get();
  m_Context->GSSetShaderResources(1, 1, &v);
  m_Context->PSSetShaderResources(1, 1, &w);
  m_Context->VSSetShaderResources(1, 1, &w);
  D3D11_SAMPLER_DESC sd;
  sd.Filter = D3D11_FILTER_MIN_MAG_MIP_POINT;
  Ref<SamplerState> sampler;
  ASSERT_EQ(m_Device->CreateSamplerState(&sd, sampler.put()), S_OK);
  SamplerState* s = sampler.get();
  m_Context->GSSetSamplers(2, 1, &s);
  DrawWith(m_Vs.get(), ps.get(), 3, gs.get());
  // Colour (0.25, 0.5, 0.75, 1) x scale x tint x texel + add.
  EXPECT_TRUE(Near(At(ReadBack(), 4, 10), {0.25f, 0.25f, 0.09375f, 1})) << m_Device->LastDriverLog();
}

// Geometry byte code stored before the stage named its outputs apart from its inputs wrote them
// under the vertex shader's names; it still links with the pixel shader.
TEST_F(GeometryStage, StoredByteCodeWithOutputsUnderVertexNamesStillLinks) {
  Ref<Blob> code = Compile(R"(
struct VS_to_GS { float4 Pos : SV_POSITION; float4 Colour : COLOR0; float2 UV : TEXCOORD0; };
struct GS_to_PS { float4 Pos : SV_POSITION; float4 Colour : COLOR1; };
[maxvertexcount(3)]
void GS(triangle VS_to_GS input[3], inout TriangleStream<GS_to_PS> stream) {
  for (int i = 0; i < 3; i++) { GS_to_PS o; o.Pos = input[i].Pos; o.Colour = input[i].Colour; stream.Append(o); }
})", "GS", "gs_4_0");
  ShaderReflection r;
  ASSERT_TRUE(code && DeserializeShader(code->GetBufferPointer(), code->GetBufferSize(), r));
  ASSERT_TRUE(WritesGeometryVaryings(r.glsl));
  for (size_t at = r.glsl.find(kGeometryVaryingPrefix); at != std::string::npos; at = r.glsl.find(kGeometryVaryingPrefix, at))
    r.glsl.replace(at, 3, kVertexVaryingPrefix);
  const std::vector<uint8_t> stored = SerializeShader(r);
  Ref<GeometryShader> gs;
  ASSERT_EQ(m_Device->CreateGeometryShader(stored.data(), stored.size(), nullptr, gs.put()), S_OK);
  auto ps = Ps("float4 PS(float4 p : SV_POSITION, float4 c : COLOR1) : SV_TARGET { return c; }");
  DrawWith(m_Vs.get(), ps.get(), 3, gs.get());
  EXPECT_TRUE(Near(At(ReadBack(), 4, 10), {0.25f, 0.5f, 0.75f, 1})) << m_Device->LastDriverLog();
}

}  // namespace
}  // namespace gpu::test
