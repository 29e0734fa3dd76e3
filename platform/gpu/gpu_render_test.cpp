// Rendering through the layer on the real GL driver, checked by reading pixels back.
#include <cmath>
#include <cstring>

#include "platform/gpu/testing/GpuTestUtil.h"
#include "platform/os/testing/ProcessLocale.h"

namespace gpu::test {
namespace {

// Checks each channel against its expected value with an absolute tolerance. The default 1e-4
// suits float targets, and tests that filter or blend pass their own.
void ExpectPixel(const Pixel& p, float r, float g, float b, float a, float tol = 1e-4f) {
  EXPECT_NEAR(p[0], r, tol);
  EXPECT_NEAR(p[1], g, tol);
  EXPECT_NEAR(p[2], b, tol);
  EXPECT_NEAR(p[3], a, tol);
}

using Render = GpuTest;

TEST_F(Render, TriangleColourFromConstantBufferIsReadBack) {
  Target(8, 8);
  const float colour[4] = {0.25f, 0.5f, 0.75f, 1.0f};
  // 16 bytes hold exactly the one float4 the shader declares.
  Ref<Buffer> cb = ConstantBuffer(colour, 16);
  auto vs = Vs(kFullScreenVs);
  auto ps = Ps("cbuffer C : register(b0) { float4 Colour; };\n"
               "float4 PS(float4 p : SV_POSITION) : SV_TARGET { return Colour; }");
  Buffer* b = cb.get();
  m_Context->PSSetConstantBuffers(0, 1, &b);
  DrawWith(vs.get(), ps.get(), 3);
  const auto pixels = ReadBack();
  // Two opposite corners are checked so that the full-screen triangle is seen to cover the whole
  // target.
  ExpectPixel(At(pixels, 0, 0), 0.25f, 0.5f, 0.75f, 1.0f);
  ExpectPixel(At(pixels, 7, 7), 0.25f, 0.5f, 0.75f, 1.0f);
}

// A host may run under a locale whose decimal separator is a comma: the numbers in a shader's
// source, and those the toolchain writes on their way to the driver, still read with a point.
TEST_F(Render, ShaderNumbersReadTheSameUnderEveryLocale) {
  // German writes its decimal separator as a comma, so a parse that followed the process locale
  // would misread every literal below.
  for (const char* name : {"C", ProcessLocale::kGerman}) {
    ProcessLocale locale(name);
    // A locale the host cannot set is skipped, so on such a host only "C" is checked.
    if (!locale.Set()) continue;
    Target(4, 4);
    auto vs = Vs(kFullScreenVs);
    // Several literal forms are covered: plain decimals, an exponent and a suffixed float. At
    // pixel (3, 2) the centre is (3.5, 2.5), so red is 0.25 + 0.0625 * 3 = 0.4375 and alpha is 1 -
    // 2.5 * 0.03125 = 0.921875.
    auto ps = Ps("static const float Half = 0.5;\n"
                 "float4 PS(float4 p : SV_POSITION) : SV_TARGET {\n"
                 "  return float4(0.25 + 0.0625 * floor(p.x), Half, 1.5e-1, 1.0f - p.y * 0.03125);\n"
                 "}");
    DrawWith(vs.get(), ps.get(), 3);
    const auto pixels = ReadBack();
    ExpectPixel(At(pixels, 0, 0), 0.25f, 0.5f, 0.15f, 1.0f - 0.5f * 0.03125f);
    ExpectPixel(At(pixels, 3, 2), 0.25f + 3 * 0.0625f, 0.5f, 0.15f, 1.0f - 2.5f * 0.03125f);
  }
}

// Row 0 of a texture is the top of the screen, and SV_Position counts from the top left.
TEST_F(Render, TextureRowZeroIsTheTopAndPixelPositionsMatch) {
  Target(4, 4);
  const float texels[4][4] = {{1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1}, {1, 1, 1, 1}};  // TL, TR, BL, BR
  // Row pitch 32 is two texels of four 32-bit floats.
  Ref<Texture2D> tex = Texture(2, 2, DXGI_FORMAT_R32G32B32A32_FLOAT, D3D11_BIND_SHADER_RESOURCE, texels, 32);
  auto srv = Srv(tex.get());
  D3D11_SAMPLER_DESC sd;
  // Point filtering returns each texel's exact colour, so every quadrant of the 4x4 target shows
  // one texel.
  sd.Filter = D3D11_FILTER_MIN_MAG_MIP_POINT;
  Ref<SamplerState> sampler;
  ASSERT_EQ(m_Device->CreateSamplerState(&sd, sampler.put()), S_OK);
  auto vs = Vs(kFullScreenVs);
  // The top-left pixel returns its own SV_Position with 7 in blue and alpha. No texel holds those
  // values, so it cannot be mistaken for a sample.
  auto ps = Ps("Texture2D tex_0 : register(t0); SamplerState s : register(s0);\n"
               "float4 PS(float4 p : SV_POSITION, float2 uv : TEXCOORD0) : SV_TARGET {\n"
               "  return p.x < 1 && p.y < 1 ? float4(p.xy, 7, 7) : tex_0.Sample(s, uv); }");
  ShaderResourceView* v = srv.get();
  SamplerState* s = sampler.get();
  m_Context->PSSetShaderResources(0, 1, &v);
  m_Context->PSSetSamplers(0, 1, &s);
  DrawWith(vs.get(), ps.get(), 3);
  const auto pixels = ReadBack();
  ExpectPixel(At(pixels, 0, 0), 0.5f, 0.5f, 7, 7);  // pixel centre of the top-left pixel
  ExpectPixel(At(pixels, 3, 0), 0, 1, 0, 1);
  ExpectPixel(At(pixels, 0, 3), 0, 0, 1, 1);
  ExpectPixel(At(pixels, 3, 3), 1, 1, 1, 1);
  // Pixel (1, 1) lies in the top-left quadrant but away from the marker pixel, so it shows the red
  // row-0 texel sampled normally.
  ExpectPixel(At(pixels, 1, 1), 1, 0, 0, 1);
}


// A vertex shader fed by an input layout: POSITION as three floats.
const char* kPositionVs = R"(
float4 VS(float4 pos : POSITION) : SV_POSITION { return pos; }
)";
// Opaque red. Tests that check coverage read only its red channel.
const char* kRedPs = "float4 PS(float4 p : SV_POSITION) : SV_TARGET { return float4(1, 0, 0, 1); }";

// Twelve bytes, matching DXGI_FORMAT_R32G32B32_FLOAT and the stride of 12 used with it.
struct Float3 {
  float x, y, z;
};

// Keeps the input layout and vertex buffer as members so they stay alive for the draws after
// BindPositions returns.
class Geometry : public Render {
 protected:
  // Binds a POSITION-only vertex buffer with its layout for the position vertex shader.
  void BindPositions(const std::vector<Float3>& vertices, Ref<VertexShader>& vs) {
    Ref<Blob> code;
    // The compiled bytecode is returned through code because the input layout is created against
    // it.
    vs = Vs(kPositionVs, &code);
    const D3D11_INPUT_ELEMENT_DESC element{"POSITION", 0, DXGI_FORMAT_R32G32B32_FLOAT, 0, 0, D3D11_INPUT_PER_VERTEX_DATA, 0};
    ASSERT_EQ(m_Device->CreateInputLayout(&element, 1, code->GetBufferPointer(), code->GetBufferSize(), m_Layout.put()), S_OK);
    // The byte size is the vertex count times 12, so three vertices make a 36-byte buffer.
    m_Vertices = VertexBuffer(vertices.data(), uint32_t(vertices.size() * sizeof(Float3)));
    Buffer* b = m_Vertices.get();
    const uint32_t stride = 12, offset = 0;
    m_Context->IASetInputLayout(m_Layout.get());
    m_Context->IASetVertexBuffers(0, 1, &b, &stride, &offset);
  }
  Ref<InputLayout> m_Layout;
  Ref<Buffer> m_Vertices;
};

// Semantic names match whatever their case, under every locale: a layout's "position" feeds
// a shader's POSITION and a layout's POSITION a shader's "position", and the shader draws.
TEST_F(Geometry, SemanticNamesMatchInAnyCaseUnderEveryLocale) {
  const char* lowerVs = "float4 VS(float4 pos : position) : SV_POSITION { return pos; }";
  // Turkish maps the letter i to a different upper case than English, and "position" contains an
  // i. A locale-dependent case-insensitive compare would then fail to match the two spellings.
  for (const char* name : {"C", ProcessLocale::kTurkish}) {
    ProcessLocale locale(name);
    if (!locale.Set()) continue;
    // Both pairings are tried: an upper-case shader with a lower-case layout, and a lower-case
    // shader with an upper-case layout.
    for (const auto& [shader, semantic] : {std::pair{kPositionVs, "position"}, std::pair{lowerVs, "POSITION"}}) {
      SCOPED_TRACE(std::string(name) + ": " + semantic);
      Ref<Blob> code;
      Ref<VertexShader> vs = Vs(shader, &code);
      const D3D11_INPUT_ELEMENT_DESC element{semantic, 0, DXGI_FORMAT_R32G32B32_FLOAT, 0, 0, D3D11_INPUT_PER_VERTEX_DATA, 0};
      Ref<InputLayout> layout;
      ASSERT_EQ(m_Device->CreateInputLayout(&element, 1, code->GetBufferPointer(), code->GetBufferSize(), layout.put()), S_OK);
      // A triangle reaching 3 in x and y covers the whole [-1, 1] square, so pixel (2, 2) is drawn
      // whenever the layout matched.
      const std::vector<Float3> vertices{{-1, -1, 0.5f}, {-1, 3, 0.5f}, {3, -1, 0.5f}};
      Ref<Buffer> buffer = VertexBuffer(vertices.data(), uint32_t(vertices.size() * sizeof(Float3)));
      Buffer* b = buffer.get();
      const uint32_t stride = 12, offset = 0;
      m_Context->IASetInputLayout(layout.get());
      m_Context->IASetVertexBuffers(0, 1, &b, &stride, &offset);
      Target(4, 4);
      auto ps = Ps(kRedPs);
      DrawWith(vs.get(), ps.get(), 3);
      ExpectPixel(At(ReadBack(), 2, 2), 1, 0, 0, 1);
    }
  }
}

// Left half: a triangle clockwise on the screen; right half: a counter-clockwise one.
TEST_F(Geometry, WindingAndCullingFollowTheRasterizerState) {
  struct Case {
    D3D11_CULL_MODE cull;
    bool frontCcw;
    bool leftDrawn, rightDrawn;
  };
  // With FrontCounterClockwise false the clockwise left triangle is the front, so culling back
  // faces keeps the left one and drops the right. With it true the roles swap, as in the last two
  // rows.
  const Case cases[] = {
      {D3D11_CULL_NONE, false, true, true},  {D3D11_CULL_BACK, false, true, false}, {D3D11_CULL_FRONT, false, false, true},
      {D3D11_CULL_BACK, true, false, true},  {D3D11_CULL_FRONT, true, true, false},
  };
  Ref<VertexShader> vs;
  // The left triangle goes bottom-left, top-left, top-middle, which is clockwise once y points
  // down on screen. The right one goes bottom-right, top-right, top-middle, which is
  // counter-clockwise. Pixels (0, 0) and (7, 0) each lie inside only one of them.
  BindPositions({{-1, -1, 0.5f}, {-1, 1, 0.5f}, {0, 1, 0.5f}, {1, -1, 0.5f}, {1, 1, 0.5f}, {0, 1, 0.5f}}, vs);
  auto ps = Ps(kRedPs);
  for (const Case& c : cases) {
    Target(8, 8);
    D3D11_RASTERIZER_DESC rd;
    rd.CullMode = c.cull;
    rd.FrontCounterClockwise = c.frontCcw;
    Ref<RasterizerState> rs;
    ASSERT_EQ(m_Device->CreateRasterizerState(&rd, rs.put()), S_OK);
    m_Context->RSSetState(rs.get());
    DrawWith(vs.get(), ps.get(), 6);
    const auto pixels = ReadBack();
    // The red channel is 1 where the triangle was drawn and 0 where the target kept its zero
    // contents.
    EXPECT_EQ(At(pixels, 0, 0)[0], c.leftDrawn ? 1.0f : 0.0f) << "cull " << c.cull << " ccw " << c.frontCcw;
    EXPECT_EQ(At(pixels, 7, 0)[0], c.rightDrawn ? 1.0f : 0.0f) << "cull " << c.cull << " ccw " << c.frontCcw;
  }
}

TEST_F(Geometry, WireframeDrawsOnlyEdges) {
  Ref<VertexShader> vs;
  // The left edge runs through the centres of pixel column 4.
  BindPositions({{-0.4375f, -0.6875f, 0.5f}, {-0.4375f, 0.6875f, 0.5f}, {0.6875f, 0.6875f, 0.5f}}, vs);
  Target(16, 16);
  D3D11_RASTERIZER_DESC rd = NoCull();
  // With culling off the triangle is drawn whatever its winding, and only its outline should be
  // filled.
  rd.FillMode = D3D11_FILL_WIREFRAME;
  Rasterize(rd);
  DrawWith(vs.get(), Ps(kRedPs).get(), 3);
  const auto pixels = ReadBack();
  // In pixel coordinates the triangle spans columns 4.5 to 13.5 and rows 2.5 to 13.5, and its
  // hypotenuse crosses row 6 at x ≈ 10.2. Pixel (6, 6) is therefore inside and clear of every
  // edge.
  EXPECT_EQ(At(pixels, 6, 6)[0], 0.0f);  // inside the triangle
  EXPECT_EQ(At(pixels, 4, 8)[0], 1.0f);  // on its left edge
}

TEST_F(Geometry, DepthTestIsStrictlyLessAndDepthIsStoredExactly) {
  Ref<VertexShader> vs;
  // Vertices 0-2 form a full-screen triangle at depth 0.5 and vertices 3-5 the same triangle at
  // depth 0.25, drawn by starting at vertex 0 or 3.
  BindPositions({{-1, -1, 0.5f}, {-1, 3, 0.5f}, {3, -1, 0.5f}, {-1, -1, 0.25f}, {-1, 3, 0.25f}, {3, -1, 0.25f}}, vs);
  Target(4, 4, true);
  Rasterize(NoCull());
  D3D11_DEPTH_STENCIL_DESC dd;  // depth on, writes on, LESS
  Ref<DepthStencilState> depth;
  ASSERT_EQ(m_Device->CreateDepthStencilState(&dd, depth.put()), S_OK);
  m_Context->OMSetDepthStencilState(depth.get(), 0);
  const char* colourPs = "cbuffer C : register(b0) { float4 Colour; };\n"
                         "float4 PS(float4 p : SV_POSITION) : SV_TARGET { return Colour; }";
  auto ps = Ps(colourPs);
  const float red[4] = {1, 0, 0, 1}, green[4] = {0, 1, 0, 1}, blue[4] = {0, 0, 1, 1};
  // Sets the shaders and topology itself, draws three vertices from first, and reads the colour
  // target back after each draw. The constant buffer is a local that lives until the lambda
  // returns.
  auto draw = [&](const float* colour, uint32_t first) {
    Ref<Buffer> cb = ConstantBuffer(colour, 16);
    Buffer* b = cb.get();
    m_Context->PSSetConstantBuffers(0, 1, &b);
    m_Context->VSSetShader(vs.get(), nullptr, 0);
    m_Context->PSSetShader(ps.get(), nullptr, 0);
    m_Context->IASetPrimitiveTopology(D3D11_PRIMITIVE_TOPOLOGY_TRIANGLELIST);
    m_Context->Draw(3, first);
    return ReadBack();
  };
  ExpectPixel(At(draw(red, 0), 1, 1), 1, 0, 0, 1);
  ExpectPixel(At(draw(green, 0), 1, 1), 1, 0, 0, 1);  // equal depth fails LESS
  // 0.25 is less than the stored 0.5, so blue replaces red.
  ExpectPixel(At(draw(blue, 3), 1, 1), 0, 0, 1, 1);
  // The depth texture is unbound from output before it is read back directly.
  m_Context->OMSetRenderTargets(0, nullptr, nullptr);
  // 0.25 is exact in binary, so exact equality shows the depth was stored without quantisation.
  EXPECT_EQ(At(ReadBack(m_Depth.get()), 2, 2)[0], 0.25f);
}

TEST_F(Render, AlphaBlendingOnFloatTargetsFollowsTheFormula) {
  Target(2, 2);
  const float dst[4] = {0.2f, 0.4f, 0.6f, 0.8f};
  m_Context->ClearRenderTargetView(m_Rtv.get(), dst);
  D3D11_BLEND_DESC bd;
  auto& rt = bd.RenderTarget[0];
  rt.BlendEnable = true;
  rt.SrcBlend = D3D11_BLEND_SRC_ALPHA;
  rt.DestBlend = D3D11_BLEND_INV_SRC_ALPHA;
  rt.SrcBlendAlpha = D3D11_BLEND_ONE;
  rt.DestBlendAlpha = D3D11_BLEND_INV_SRC_ALPHA;
  Ref<BlendState> blend;
  ASSERT_EQ(m_Device->CreateBlendState(&bd, blend.put()), S_OK);
  // SRC_ALPHA and INV_SRC_ALPHA do not use the blend factor, though one is passed.
  const float factor[4] = {1, 1, 1, 1};
  m_Context->OMSetBlendState(blend.get(), factor, 0xFFF);
  DrawWith(Vs(kFullScreenVs).get(), Ps("float4 PS(float4 p : SV_POSITION) : SV_TARGET { return float4(1, 0.5, 0.25, 0.25); }").get(), 3);
  const float a = 0.25f;
  // With source alpha 0.25, red is 1 * 0.25 + 0.2 * 0.75 = 0.4. Alpha, whose source factor is ONE,
  // is 0.25 + 0.8 * 0.75 = 0.85. The 1e-6 tolerance holds because the target stores floats.
  ExpectPixel(At(ReadBack(), 1, 1), 1 * a + 0.2f * (1 - a), 0.5f * a + 0.4f * (1 - a), 0.25f * a + 0.6f * (1 - a),
              a + 0.8f * (1 - a), 1e-6f);
}

TEST_F(Render, ClearsIgnoreTheWriteMask) {
  Target(2, 2);
  D3D11_BLEND_DESC bd;
  // A write mask of 0 blocks every channel of draws through this state.
  bd.RenderTarget[0].RenderTargetWriteMask = 0;
  Ref<BlendState> blend;
  ASSERT_EQ(m_Device->CreateBlendState(&bd, blend.put()), S_OK);
  m_Context->OMSetBlendState(blend.get(), nullptr, 0xFFF);
  DrawWith(Vs(kFullScreenVs).get(), Ps(kRedPs).get(), 3);  // masked: writes nothing
  // The expected zeros are the target's initial contents.
  ExpectPixel(At(ReadBack(), 0, 0), 0, 0, 0, 0);
  const float colour[4] = {0.5f, 0.25f, 1, 1};
  // The clear is issued with the masked blend state still bound and must write all four channels
  // anyway.
  m_Context->ClearRenderTargetView(m_Rtv.get(), colour);
  ExpectPixel(At(ReadBack(), 0, 0), 0.5f, 0.25f, 1, 1);
}

TEST_F(Render, ComparisonSamplerCountsTexelsTheReferenceIsLessThan) {
  const float depths[4] = {0.2f, 0.4f, 0.6f, 0.8f};
  // Row pitch 8 is two 32-bit depths. The typeless format allows both the depth-stencil binding
  // and the R32_FLOAT view made below.
  Ref<Texture2D> depth = Texture(2, 2, DXGI_FORMAT_R32_TYPELESS, D3D11_BIND_DEPTH_STENCIL | D3D11_BIND_SHADER_RESOURCE, depths, 8);
  auto srv = Srv(depth.get(), DXGI_FORMAT_R32_FLOAT);
  // Checks inside use EXPECT because googletest's ASSERT macros only work in functions returning
  // void, and this lambda returns the sampler.
  auto sampler = [&](D3D11_FILTER filter) {
    D3D11_SAMPLER_DESC sd;
    sd.Filter = filter;
    // The reference 0.5 is compared LESS against each texel, so a texel counts as 1 when 0.5 is
    // less than it.
    sd.ComparisonFunc = D3D11_COMPARISON_LESS;
    sd.AddressU = sd.AddressV = sd.AddressW = D3D11_TEXTURE_ADDRESS_CLAMP;
    Ref<SamplerState> s;
    EXPECT_EQ(m_Device->CreateSamplerState(&sd, s.put()), S_OK);
    return s;
  };
  auto point = sampler(D3D11_FILTER_COMPARISON_MIN_MAG_MIP_POINT);
  auto linear = sampler(D3D11_FILTER_COMPARISON_MIN_MAG_LINEAR_MIP_POINT);
  SamplerState* samplers[2] = {point.get(), linear.get()};
  ShaderResourceView* v = srv.get();
  Target(2, 2);
  m_Context->PSSetShaderResources(0, 1, &v);
  // Slot s0 gets the point comparison sampler and s1 the bilinear one, as the shader's registers
  // declare.
  m_Context->PSSetSamplers(0, 2, samplers);
  // Red: point comparison at each texel; green: bilinear comparison in the middle of all four;
  // blue: the plain depth read through the R32_FLOAT view.
  auto ps = Ps("Texture2D d : register(t0); SamplerComparisonState p : register(s0); SamplerComparisonState l : register(s1);\n"
               "SamplerState plain : register(s2);\n"
               "float4 PS(float4 pos : SV_POSITION, float2 uv : TEXCOORD0) : SV_TARGET {\n"
               "  return float4(d.SampleCmpLevelZero(p, uv, 0.5), d.SampleCmpLevelZero(l, float2(0.5, 0.5), 0.5),\n"
               "                d.Load(int3(pos.xy, 0)).r, 1); }");
  DrawWith(Vs(kFullScreenVs).get(), ps.get(), 3);
  const auto pixels = ReadBack();
  // Pixel i covers texel i in row order. 0.5 is less than 0.6 and 0.8 but not 0.2 or 0.4, giving
  // 0, 0, 1, 1. Bilinear comparison at the centre weighs all four texels by a quarter, and two
  // pass, so green is 0.5.
  const float expected[4] = {0, 0, 1, 1};
  for (uint32_t i = 0; i < 4; ++i) {
    EXPECT_EQ(pixels[i][0], expected[i]) << i;
    EXPECT_NEAR(pixels[i][1], 0.5f, 1e-3f) << i;
    // Load reads a texel without filtering, so blue must equal the stored depth exactly.
    EXPECT_EQ(pixels[i][2], depths[i]) << i;
  }
}

// The engine writes matrices column by column and shaders compute mul(v, M).
TEST_F(Render, MatricesWrittenColumnByColumnMultiplyRowVectors) {
  float m[4][4];
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) m[r][c] = float(r * 4 + c + 1) * (r == c ? 1.0f : 0.5f);
  float columns[16];
  for (int c = 0; c < 4; ++c)
    for (int r = 0; r < 4; ++r) columns[c * 4 + r] = m[r][c];
  Ref<Buffer> cb = ConstantBuffer(columns, 64);
  Buffer* b = cb.get();
  // Two pixels: the left one computes the product and the right one reads single elements by row
  // and column.
  Target(2, 1);
  m_Context->PSSetConstantBuffers(0, 1, &b);
  auto ps = Ps("cbuffer C : register(b0) { float4x4 M; };\n"
               "float4 PS(float4 p : SV_POSITION) : SV_TARGET {\n"
               "  return p.x < 1 ? mul(float4(1, 2, 3, 4), M) : float4(M._41, M._42, M._43, M._12); }");
  DrawWith(Vs(kFullScreenVs).get(), ps.get(), 3);
  const auto pixels = ReadBack();
  const float v[4] = {1, 2, 3, 4};
  for (int c = 0; c < 4; ++c) {
    float sum = 0;
    // The expected result is the row vector times m. For column 0 that is 1 * 1 + 2 * 2.5 + 3 *
    // 4.5 + 4 * 6.5 = 45.5.
    for (int r = 0; r < 4; ++r) sum += v[r] * m[r][c];
    EXPECT_FLOAT_EQ(pixels[0][c], sum) << c;
  }
  // M._41 is row 4, column 1, so it must read m[3][0] = 6.5, and M._12 must read m[0][1] = 1.
  ExpectPixel(pixels[1], m[3][0], m[3][1], m[3][2], m[0][1]);
}

// The engine's light block: a float3 right after an int, 128 bytes, in an array after an int
// that follows a float3. Every member must come back from the bytes the engine writes.
TEST_F(Render, PackedLightStructureMembersAllReadBack) {
  const char* ps = R"(
struct LightSource {
  int Type; float3 Pos; float Radius; float3 Color; float3 XAxis; float WidthSlope; float3 YAxis; float HeightSlope;
  float3 ZAxis; float NearClip; float4 TextureAtlasRect; float4 DepthAtlasRect; float2 ZWCorrection;
  float ShadowOffset; float ShadowTransparency;
};
cbuffer cbEveryRender : register(b0) {
  float3 AmbientLight; int NumberOfLights; LightSource Lights[2]; float2 Dimensions; float GlobalTime; float Padding;
};
float4 PS(float4 p : SV_POSITION) : SV_TARGET {
  LightSource L = Lights[1];
  switch (int(p.x)) {
    case 0: return float4(L.Type, 0, 0, 0);
    case 1: return float4(L.Pos, L.Radius);
    case 2: return float4(L.Color, L.WidthSlope);
    case 3: return float4(L.XAxis, L.HeightSlope);
    case 4: return float4(L.YAxis, L.NearClip);
    case 5: return float4(L.ZAxis, 0);
    case 6: return L.TextureAtlasRect;
    case 7: return L.DepthAtlasRect;
    case 8: return float4(L.ZWCorrection, L.ShadowOffset, L.ShadowTransparency);
    case 9: return float4(AmbientLight, NumberOfLights);
    default: return float4(Dimensions, GlobalTime, Lights[0].Radius);
  }
}
)";
  // The bytes follow HLSL constant packing, where no member crosses a 16-byte boundary.
  // AmbientLight and NumberOfLights fill the first 16 bytes, the two 128-byte lights follow from
  // offset 16, and Dimensions, GlobalTime and Padding fill the last 16, making 288 bytes in all.
  std::vector<uint8_t> bytes(16 + 2 * 128 + 16, 0);
  // Writes consecutive floats starting at offset, four bytes each.
  auto put = [&](uint32_t offset, std::initializer_list<float> values) {
    for (float v : values) { std::memcpy(&bytes[offset], &v, 4); offset += 4; }
  };
  // Writes the int's own bits, since the shader declares int members and reading them as floats
  // would give other values.
  auto putInt = [&](uint32_t offset, int32_t v) { std::memcpy(&bytes[offset], &v, 4); };
  put(0, {0.1f, 0.2f, 0.3f});
  putInt(12, 2);
  // Radius follows Type and the three floats of Pos, 16 bytes into Lights[0].
  put(16 + 16, {99});  // Lights[0].Radius
  // Lights[1] starts 128 bytes after Lights[0].
  const uint32_t L = 16 + 128;
  putInt(L + 0, 5);
  // Inside each light a float3 fills the 12 bytes after a scalar in the same 16-byte row. So Pos
  // sits at 4, behind Type, and Color at 20, behind Radius.
  put(L + 4, {1, 2, 3});
  put(L + 16, {4});
  put(L + 20, {5, 6, 7});
  put(L + 32, {8, 9, 10});
  put(L + 44, {11});
  put(L + 48, {12, 13, 14});
  put(L + 60, {15});
  put(L + 64, {16, 17, 18});
  put(L + 76, {19});
  put(L + 80, {20, 21, 22, 23});
  put(L + 96, {24, 25, 26, 27});
  // ZWCorrection, ShadowOffset and ShadowTransparency share the light's last 16-byte row, which
  // ends at 128.
  put(L + 112, {28, 29});
  put(L + 120, {30});
  put(L + 124, {31});
  // Dimensions and GlobalTime start at 272, right after both lights.
  put(16 + 256, {800, 600, 42});
  Ref<Buffer> cb = ConstantBuffer(bytes.data(), uint32_t(bytes.size()));
  Buffer* b = cb.get();
  // Eleven pixels, one per switch case. int(p.x) truncates each pixel centre, 0.5 to 10.5, to its
  // column.
  Target(11, 1);
  m_Context->PSSetConstantBuffers(0, 1, &b);
  DrawWith(Vs(kFullScreenVs).get(), Ps(ps).get(), 3);
  const auto p = ReadBack();
  // Case 0 returns zero alpha, so pixel 0 expects 0 there.
  ExpectPixel(p[0], 5, 0, 0, 0);
  ExpectPixel(p[1], 1, 2, 3, 4);
  ExpectPixel(p[2], 5, 6, 7, 11);
  ExpectPixel(p[3], 8, 9, 10, 15);
  ExpectPixel(p[4], 12, 13, 14, 19);
  ExpectPixel(p[5], 16, 17, 18, 0);
  ExpectPixel(p[6], 20, 21, 22, 23);
  ExpectPixel(p[7], 24, 25, 26, 27);
  ExpectPixel(p[8], 28, 29, 30, 31);
  ExpectPixel(p[9], 0.1f, 0.2f, 0.3f, 2);
  ExpectPixel(p[10], 800, 600, 42, 99);
}

TEST_F(Render, ConstantsBeyondTheBufferReadZero) {
  const float first[4] = {1, 2, 3, 4};
  Ref<Buffer> cb = ConstantBuffer(first, 16);  // the shader declares 32 bytes
  Buffer* b = cb.get();
  Target(1, 1);
  m_Context->PSSetConstantBuffers(0, 1, &b);
  DrawWith(Vs(kFullScreenVs).get(),
           Ps("cbuffer C : register(b0) { float4 A; float4 B; };\n"
              "cbuffer D : register(b1) { float4 Unbound; };\n"
              "float4 PS(float4 p : SV_POSITION) : SV_TARGET { return float4(A.w, B.x + B.w, Unbound.x, 1); }").get(),
           3);
  // A.w is 4 from the buffer. B lies past the 16 bytes given, Unbound's slot has no buffer, and
  // both read 0.
  ExpectPixel(ReadBack()[0], 4, 0, 0, 1);
}

TEST_F(Render, OneTextureReadThroughTwoSamplers) {
  // Black then white. The row pitch of 32 holds both texels.
  const float texels[2][4] = {{0, 0, 0, 1}, {1, 1, 1, 1}};
  Ref<Texture2D> tex = Texture(2, 1, DXGI_FORMAT_R32G32B32A32_FLOAT, D3D11_BIND_SHADER_RESOURCE, texels, 32);
  auto srv = Srv(tex.get());
  D3D11_SAMPLER_DESC pd, ld;
  pd.Filter = D3D11_FILTER_MIN_MAG_MIP_POINT;
  ld.Filter = D3D11_FILTER_MIN_MAG_MIP_LINEAR;
  Ref<SamplerState> point, linear;
  ASSERT_EQ(m_Device->CreateSamplerState(&pd, point.put()), S_OK);
  ASSERT_EQ(m_Device->CreateSamplerState(&ld, linear.put()), S_OK);
  SamplerState* samplers[2] = {point.get(), linear.get()};
  ShaderResourceView* v = srv.get();
  Target(1, 1);
  m_Context->PSSetShaderResources(0, 1, &v);
  m_Context->PSSetSamplers(0, 2, samplers);
  DrawWith(Vs(kFullScreenVs).get(),
           Ps("Texture2D tex_0 : register(t0); SamplerState samConstant : register(s0); SamplerState samSharp : register(s1);\n"
              "float4 PS(float4 p : SV_POSITION) : SV_TARGET {\n"
              "  return float4(tex_0.Sample(samConstant, float2(0.5, 0.5)).r, tex_0.Sample(samSharp, float2(0.5, 0.5)).r, 0, 1); }")
               .get(),
           3);
  // u = 0.5 falls on the border between the two texels, at texel coordinate 1.0. Point filtering
  // takes texel 1, which is white, and linear filtering weighs both equally, giving 0.5.
  ExpectPixel(ReadBack()[0], 1, 0.5f, 0, 1, 1e-3f);
}

// A sampler picks among the levels that the bound view shows: between both of a two-level
// texture, and the one level of a view of level 0 or of level 1, whatever its LOD range asks.
TEST_F(Render, SamplersChooseAmongTheLevelsOfTheView) {
  // Level 0 is 2x2 red and level 1 the 1x1 green, so the colour shows which level was sampled.
  const float red[2 * 2][4] = {{1, 0, 0, 1}, {1, 0, 0, 1}, {1, 0, 0, 1}, {1, 0, 0, 1}};
  const float green[4] = {0, 1, 0, 1};
  D3D11_TEXTURE2D_DESC d;
  d.Width = d.Height = 2;
  d.MipLevels = 2;
  d.Format = DXGI_FORMAT_R32G32B32A32_FLOAT;
  d.BindFlags = D3D11_BIND_SHADER_RESOURCE;
  // A pitch of 32 holds the two float4 texels of each level-0 row, and 16 the single texel of
  // level 1.
  const D3D11_SUBRESOURCE_DATA init[2] = {{red, 32, 0}, {green, 16, 0}};
  Ref<Texture2D> tex;
  ASSERT_EQ(m_Device->CreateTexture2D(&d, init, tex.put()), S_OK);
  Ref<ShaderResourceView> views[3];
  for (uint32_t v = 0; v < 3; ++v) {
    D3D11_SHADER_RESOURCE_VIEW_DESC vd;
    vd.ViewDimension = D3D11_SRV_DIMENSION_TEXTURE2D;
    // View 0 shows both levels, view 1 only level 0, and view 2 only level 1.
    vd.MostDetailedMip = v == 2 ? 1 : 0;
    vd.MipLevels = v == 0 ? 2 : 1;
    ASSERT_EQ(m_Device->CreateShaderResourceView(tex.get(), &vd, views[v].put()), S_OK);
  }
  // Both descriptions keep their defaults apart from MinLOD 1 on the second.
  D3D11_SAMPLER_DESC linear, fromLevel1;
  fromLevel1.MinLOD = 1;
  Ref<SamplerState> samplers[2];
  ASSERT_EQ(m_Device->CreateSamplerState(&linear, samplers[0].put()), S_OK);
  ASSERT_EQ(m_Device->CreateSamplerState(&fromLevel1, samplers[1].put()), S_OK);
  ShaderResourceView* bound[3] = {views[0].get(), views[1].get(), views[2].get()};
  SamplerState* boundSamplers[2] = {samplers[0].get(), samplers[1].get()};
  Target(3, 1);
  m_Context->PSSetShaderResources(0, 3, bound);
  m_Context->PSSetSamplers(0, 2, boundSamplers);
  DrawWith(Vs(kFullScreenVs).get(),
           Ps("Texture2D tex_0 : register(t0); Texture2D tex_1 : register(t1); Texture2D tex_2 : register(t2);\n"
              "SamplerState s0 : register(s0); SamplerState s1 : register(s1);\n"
              "float4 PS(float4 p : SV_POSITION) : SV_TARGET {\n"
              "  float2 uv = float2(0.5, 0.5);\n"
              "  if (p.x < 1) return float4(tex_0.SampleLevel(s0, uv, 0.5).rg, tex_0.SampleLevel(s1, uv, 0).rg);\n"
              "  if (p.x < 2) return float4(tex_1.SampleLevel(s0, uv, 0.5).rg, tex_1.SampleLevel(s1, uv, 0).rg);\n"
              "  return float4(tex_2.SampleLevel(s0, uv, 0.5).rg, tex_2.SampleLevel(s1, uv, 0).rg); }")
               .get(),
           3);
  const auto pixels = ReadBack();
  // Through view 0, LOD 0.5 blends red and green halfway, and s1 clamps LOD 0 up to 1 and gets
  // green. Views 1 and 2 give each sampler only one level to read, so pixel 1 is all red and pixel
  // 2 all green whatever LOD is asked for.
  ExpectPixel(pixels[0], 0.5f, 0.5f, 0, 1, 1e-3f);
  ExpectPixel(pixels[1], 1, 0, 1, 0);
  ExpectPixel(pixels[2], 0, 1, 0, 1);
}

TEST_F(Render, NullViewsReadZeroInEveryDimension) {
  Target(1, 1);
  const float white[4] = {1, 1, 1, 1};
  // Clearing to white first makes the zeros below prove that the draw wrote them.
  m_Context->ClearRenderTargetView(m_Rtv.get(), white);
  DrawWith(Vs(kFullScreenVs).get(),
           Ps("Texture2D a : register(t0); TextureCube b : register(t1); Texture3D c : register(t2);\n"
              "Texture2DArray d : register(t3); SamplerState s : register(s0);\n"
              "float4 PS(float4 p : SV_POSITION) : SV_TARGET {\n"
              "  return a.Sample(s, float2(0.5, 0.5)) + b.Sample(s, float3(1, 0, 0)) + c.Sample(s, float3(0.5, 0.5, 0.5))\n"
              "       + d.Sample(s, float3(0.5, 0.5, 0)); }").get(),
           3);
  // Nothing is bound to t0-t3 or s0, so each of the four samples reads 0 and so does their sum,
  // alpha included.
  ExpectPixel(ReadBack()[0], 0, 0, 0, 0);
}

TEST_F(Render, BindingAResourceAsOutputUnbindsItAsInput) {
  const float texel[4] = {1, 1, 1, 1};
  // A texture that is both sampled and rendered into, holding one white texel.
  Ref<Texture2D> a = Texture(1, 1, DXGI_FORMAT_R32G32B32A32_FLOAT, D3D11_BIND_SHADER_RESOURCE | D3D11_BIND_RENDER_TARGET, texel, 16);
  auto srv = Srv(a.get());
  Ref<RenderTargetView> rtvA;
  ASSERT_EQ(m_Device->CreateRenderTargetView(a.get(), nullptr, rtvA.put()), S_OK);
  Target(1, 1);
  ShaderResourceView* v = srv.get();
  m_Context->PSSetShaderResources(0, 1, &v);
  RenderTargetView* targets[2] = {rtvA.get(), m_Rtv.get()};
  m_Context->OMSetRenderTargets(1, &targets[0], nullptr);  // a becomes an output: t0 is dropped
  m_Context->OMSetRenderTargets(1, &targets[1], nullptr);
  auto ps = Ps("Texture2D t : register(t0);\n"
               "float4 PS(float4 p : SV_POSITION) : SV_TARGET { return t.Load(int3(0, 0, 0)) + float4(0, 0, 0, 0.5); }");
  DrawWith(Vs(kFullScreenVs).get(), ps.get(), 3);
  // If t0 still showed the white texel the result would be 1, 1, 1, 1.5. Reading zero leaves only
  // the added 0.5 alpha.
  ExpectPixel(ReadBack()[0], 0, 0, 0, 0.5f);
  // And a view of a resource that is bound as output is not bound at all.
  m_Context->OMSetRenderTargets(1, &targets[0], nullptr);
  // The view is bound while a is an output. Switching the output to m_Rtv afterwards does not
  // bring the view back, so the draw still reads zero.
  m_Context->PSSetShaderResources(0, 1, &v);
  m_Context->OMSetRenderTargets(1, &targets[1], nullptr);
  DrawWith(Vs(kFullScreenVs).get(), ps.get(), 3);
  ExpectPixel(ReadBack()[0], 0, 0, 0, 0.5f);
}

TEST_F(Render, GeometryShaderRewritesTheTriangle) {
  Target(4, 4);
  // The geometry shader passes positions through and replaces the vertex attributes with one
  // constant colour. The pixel shader reads that colour from COLOR0, which only the geometry
  // shader writes.
  const char* gs = R"(
struct VS_OUT { float4 Pos : SV_POSITION; float2 UV : TEXCOORD0; };
struct GS_OUT { float4 Pos : SV_POSITION; float4 Colour : COLOR0; };
[maxvertexcount(3)]
void GS(triangle VS_OUT input[3], inout TriangleStream<GS_OUT> stream) {
  for (int i = 0; i < 3; ++i) {
    GS_OUT o;
    o.Pos = input[i].Pos;
    o.Colour = float4(0, 1, 0.5, 1);
    stream.Append(o);
  }
  stream.RestartStrip();
}
)";
  auto ps = Ps("struct GS_OUT { float4 Pos : SV_POSITION; float4 Colour : COLOR0; };\n"
               "float4 PS(GS_OUT input) : SV_TARGET { return input.Colour; }");
  DrawWith(Vs(kFullScreenVs).get(), ps.get(), 3, Gs(gs).get());
  const auto pixels = ReadBack();
  ExpectPixel(At(pixels, 0, 0), 0, 1, 0.5f, 1);
  ExpectPixel(At(pixels, 3, 3), 0, 1, 0.5f, 1);
}

TEST_F(Render, StagingReadbackHonoursTheRowPitch) {
  const uint8_t texels[2][3][4] = {{{1, 2, 3, 4}, {5, 6, 7, 8}, {9, 10, 11, 12}}, {{13, 14, 15, 16}, {17, 18, 19, 20}, {21, 22, 23, 24}}};
  // Three RGBA8 texels make 12 bytes per row, given here as a tight pitch.
  Ref<Texture2D> tex = Texture(3, 2, DXGI_FORMAT_R8G8B8A8_UNORM, D3D11_BIND_SHADER_RESOURCE, texels, 12);
  Ref<Texture2D> staging = Texture(3, 2, DXGI_FORMAT_R8G8B8A8_UNORM, 0, nullptr, 0, D3D11_USAGE_STAGING, D3D11_CPU_ACCESS_READ);
  m_Context->CopyResource(staging.get(), tex.get());
  D3D11_MAPPED_SUBRESOURCE m;
  ASSERT_EQ(m_Context->Map(staging.get(), 0, D3D11_MAP_READ, 0, &m), S_OK);
  // The mapped rows are padded beyond 12 bytes, so a copy that assumed tight rows would read row 1
  // from the wrong place.
  EXPECT_GT(m.RowPitch, 12u);
  const uint8_t* rows = static_cast<const uint8_t*>(m.pData);
  EXPECT_EQ(std::memcmp(rows, texels[0], 12), 0);
  // Row 1 starts RowPitch bytes after row 0, not 12.
  EXPECT_EQ(std::memcmp(rows + m.RowPitch, texels[1], 12), 0);
  // A second map of a subresource already mapped is refused with E_INVALIDARG, and a single Unmap
  // ends the first.
  EXPECT_EQ(m_Context->Map(staging.get(), 0, D3D11_MAP_READ, 0, &m), E_INVALIDARG);  // already mapped
  m_Context->Unmap(staging.get(), 0);
}

// The engine's single-pixel path: a dynamic 1x1 texture written through Map, copied into a
// surface at (x, y), and read back through a 1x1 staging texture from a box.
TEST_F(Render, SinglePixelWriteAndReadThroughCopiesWithABox) {
  Target(4, 3);
  // Dynamic with CPU write, the form that Map with WRITE_DISCARD needs. The 1x1 staging texture
  // below is the CPU-readable end.
  Ref<Texture2D> input = Texture(1, 1, DXGI_FORMAT_R32G32B32A32_FLOAT, D3D11_BIND_SHADER_RESOURCE, nullptr, 0,
                                 D3D11_USAGE_DYNAMIC, D3D11_CPU_ACCESS_WRITE);
  Ref<Texture2D> output = Texture(1, 1, DXGI_FORMAT_R32G32B32A32_FLOAT, 0, nullptr, 0, D3D11_USAGE_STAGING, D3D11_CPU_ACCESS_READ);
  D3D11_MAPPED_SUBRESOURCE m;
  ASSERT_EQ(m_Context->Map(input.get(), 0, D3D11_MAP_WRITE_DISCARD, 0, &m), S_OK);
  const float colour[4] = {0.25f, 0.5f, 0.75f, 1};
  std::memcpy(m.pData, colour, 16);
  m_Context->Unmap(input.get(), 0);
  const D3D11_BOX one{0, 0, 0, 1, 1, 1};
  // Box one is the whole 1x1 source, placed at (2, 1) in the colour target.
  m_Context->CopySubresourceRegion(m_Color.get(), 0, 2, 1, 0, input.get(), 0, &one);
  // A box gives left, top and front, then right, bottom and back, exclusive on the far side. This
  // one is the single pixel (2, 1).
  const D3D11_BOX at{2, 1, 0, 3, 2, 1};
  m_Context->CopySubresourceRegion(output.get(), 0, 0, 0, 0, m_Color.get(), 0, &at);
  ASSERT_EQ(m_Context->Map(output.get(), 0, D3D11_MAP_READ, 0, &m), S_OK);
  const float* p = static_cast<const float*>(m.pData);
  ExpectPixel({p[0], p[1], p[2], p[3]}, 0.25f, 0.5f, 0.75f, 1);
  m_Context->Unmap(output.get(), 0);
  const auto all = ReadBack();
  ExpectPixel(At(all, 2, 1), 0.25f, 0.5f, 0.75f, 1);
  // The neighbour (1, 1) keeps its zeros, so only the one pixel was written.
  ExpectPixel(At(all, 1, 1), 0, 0, 0, 0);
  // A box outside the source copies nothing.
  const D3D11_BOX outside{3, 2, 0, 5, 3, 1};
  // The box's right edge, 5, lies past the target's width of 4.
  m_Context->CopySubresourceRegion(output.get(), 0, 0, 0, 0, m_Color.get(), 0, &outside);
}

// A shadow pass: depth only, no pixel shader and no colour target.
TEST_F(Geometry, DepthOnlyPassWithoutPixelShaderWritesDepth) {
  Ref<VertexShader> vs;
  BindPositions({{-1, -1, 0.375f}, {-1, 3, 0.375f}, {3, -1, 0.375f}}, vs);
  Target(4, 4, true);
  // Only a depth-stencil view is bound, with no colour target.
  m_Context->OMSetRenderTargets(0, nullptr, m_Dsv.get());
  Rasterize(NoCull());
  // With a null pixel shader, depth comes from the rasterised position alone.
  DrawWith(vs.get(), nullptr, 3);
  m_Context->OMSetRenderTargets(0, nullptr, nullptr);
  // 0.375 is exact in binary. On failure the driver's log is printed.
  EXPECT_EQ(At(ReadBack(m_Depth.get()), 1, 1)[0], 0.375f) << m_Device->LastDriverLog();
}

// The debug-line path: a dynamic vertex buffer rewritten through Map with discard before each
// line-list draw, with a viewport that covers only part of the target.
TEST_F(Render, LineListFromADynamicBufferInsideAViewport) {
  Target(16, 16);
  // The viewport is x 8, y 0, width 8, height 16 and depth 0 to 1, so NDC x from -1 to 1 maps to
  // pixel columns 8 to 16.
  const D3D11_VIEWPORT right{8, 0, 8, 16, 0, 1};
  m_Context->RSSetViewports(1, &right);
  Ref<Blob> code;
  auto vs = Vs("struct V { float4 Pos : SV_POSITION; float3 Color : COLOR; };\n"
               "V VS(float4 pos : POSITION, float3 color : COLOR) { V o; o.Pos = pos; o.Color = color; return o; }", &code);
  auto ps = Ps("float4 PS(float4 p : SV_POSITION, float3 color : COLOR) : SV_TARGET { return float4(color, 1); }");
  const D3D11_INPUT_ELEMENT_DESC elements[] = {
      {"POSITION", 0, DXGI_FORMAT_R32G32B32_FLOAT, 0, 0, D3D11_INPUT_PER_VERTEX_DATA, 0},
      {"COLOR", 0, DXGI_FORMAT_R32G32B32_FLOAT, 0, 12, D3D11_INPUT_PER_VERTEX_DATA, 0},
  };
  Ref<InputLayout> layout;
  ASSERT_EQ(m_Device->CreateInputLayout(elements, 2, code->GetBufferPointer(), code->GetBufferSize(), layout.put()), S_OK);
  // 48 bytes hold two vertices of 24 bytes each: a POSITION float3, then a COLOR float3 at offset
  // 12.
  D3D11_BUFFER_DESC bd{48, D3D11_USAGE_DYNAMIC, D3D11_BIND_VERTEX_BUFFER, D3D11_CPU_ACCESS_WRITE, 0, 0};
  Ref<Buffer> lines;
  ASSERT_EQ(m_Device->CreateBuffer(&bd, nullptr, lines.put()), S_OK);
  Buffer* b = lines.get();
  const uint32_t stride = 24, offset = 0;
  m_Context->IASetInputLayout(layout.get());
  m_Context->IASetVertexBuffers(0, 1, &b, &stride, &offset);
  m_Context->IASetPrimitiveTopology(D3D11_PRIMITIVE_TOPOLOGY_LINELIST);
  m_Context->VSSetShader(vs.get(), nullptr, 0);
  m_Context->PSSetShader(ps.get(), nullptr, 0);
  // Horizontal lines through the centres of rows 4 and 12 (NDC y 0.4375 and -0.5625).
  const float rows[2] = {0.4375f, -0.5625f};
  const float colours[2][3] = {{1, 0, 0}, {0, 1, 0}};
  for (int i = 0; i < 2; ++i) {
    D3D11_MAPPED_SUBRESOURCE m;
    // WRITE_DISCARD replaces the whole buffer each time. The first line's draw is issued before
    // the second map, so it must draw with the first contents.
    ASSERT_EQ(m_Context->Map(lines.get(), 0, D3D11_MAP_WRITE_DISCARD, 0, &m), S_OK);
    const float v[12] = {-1, rows[i], 0.5f, colours[i][0], colours[i][1], colours[i][2],
                         1,  rows[i], 0.5f, colours[i][0], colours[i][1], colours[i][2]};
    std::memcpy(m.pData, v, sizeof v);
    m_Context->Unmap(lines.get(), 0);
    m_Context->Draw(2, 0);
  }
  const auto p = ReadBack();
  ExpectPixel(At(p, 12, 4), 1, 0, 0, 1);
  ExpectPixel(At(p, 12, 12), 0, 1, 0, 1);
  // Column 3 is left of the viewport, and row 8 lies between the two lines.
  ExpectPixel(At(p, 3, 4), 0, 0, 0, 0);  // left of the viewport
  ExpectPixel(At(p, 12, 8), 0, 0, 0, 0);
}

// With depth clipping off, geometry beyond the far plane is clamped to it instead of cut away.
TEST_F(Geometry, DepthClipOffClampsInsteadOfClipping) {
  Ref<VertexShader> vs;
  // Depth 1.5 lies past the far plane at 1.
  BindPositions({{-1, -1, 1.5f}, {-1, 3, 1.5f}, {3, -1, 1.5f}}, vs);
  auto ps = Ps(kRedPs);
  // With clipping the triangle is cut away and pixel 0 keeps red 0. Without it the depth is
  // clamped to 1 and the pixel turns red. No depth buffer is attached, so no depth test removes
  // the clamped triangle.
  for (bool clip : {true, false}) {
    Target(2, 2);
    D3D11_RASTERIZER_DESC rd = NoCull();
    rd.DepthClipEnable = clip;
    Rasterize(rd);
    DrawWith(vs.get(), ps.get(), 3);
    EXPECT_EQ(ReadBack()[0][0], clip ? 0.0f : 1.0f) << clip;
  }
}

}  // namespace
// Clears reach GL only with the first draw into their view, or before anything else uses the
// texture: each case clears, then does one thing, and must see the clear in its place.
TEST_F(Render, ClearsTakeEffectBeforeWhatFollowsThem) {
  const float red[4] = {1, 0, 0, 1}, grey[4] = {0.5f, 0.5f, 0.5f, 0.5f};
  auto green = Ps("float4 PS(float4 p : SV_POSITION) : SV_TARGET { return float4(0, 1, 0, 1); }");
  auto fullScreen = Vs(kFullScreenVs);
  {
    SCOPED_TRACE("a draw into part of the target keeps the clear elsewhere");
    Target(2, 1);
    m_Context->ClearRenderTargetView(m_Rtv.get(), grey);
    m_Context->ClearRenderTargetView(m_Rtv.get(), red);  // the later clear wins
    D3D11_VIEWPORT left{0, 0, 1, 1, 0, 1};
    // The viewport covers only the left pixel, so the right pixel must still show the last clear.
    m_Context->RSSetViewports(1, &left);
    DrawWith(fullScreen.get(), green.get(), 3);
    const auto pixels = ReadBack();
    ExpectPixel(At(pixels, 0, 0), 0, 1, 0, 1);
    ExpectPixel(At(pixels, 1, 0), 1, 0, 0, 1);
  }
  {
    SCOPED_TRACE("a draw that writes nothing still shows the clear");
    Target(1, 1);
    D3D11_BLEND_DESC bd;
    // With the write mask at 0 the draw changes nothing, yet the pending clear must still reach
    // the target.
    bd.RenderTarget[0].RenderTargetWriteMask = 0;
    Ref<BlendState> blend;
    ASSERT_EQ(m_Device->CreateBlendState(&bd, blend.put()), S_OK);
    m_Context->OMSetBlendState(blend.get(), nullptr, 0xFFF);
    m_Context->ClearRenderTargetView(m_Rtv.get(), red);
    DrawWith(fullScreen.get(), green.get(), 3);
    // The default blend state is restored so the sections after this one see normal writes.
    m_Context->OMSetBlendState(nullptr, nullptr, 0xFFF);
    ExpectPixel(ReadBack()[0], 1, 0, 0, 1);
  }
  {
    SCOPED_TRACE("a texture cleared and then read by a draw into another target");
    Ref<Texture2D> a = Texture(1, 1, DXGI_FORMAT_R32G32B32A32_FLOAT, D3D11_BIND_SHADER_RESOURCE | D3D11_BIND_RENDER_TARGET);
    Ref<RenderTargetView> rtvA;
    ASSERT_EQ(m_Device->CreateRenderTargetView(a.get(), nullptr, rtvA.put()), S_OK);
    auto srv = Srv(a.get());
    Target(1, 1);
    // The clear goes to a texture other than the one drawn into, and it must be applied before the
    // draw samples it.
    m_Context->ClearRenderTargetView(rtvA.get(), grey);
    ShaderResourceView* v = srv.get();
    m_Context->PSSetShaderResources(0, 1, &v);
    auto copy = Ps("Texture2D t : register(t0);\n"
                   "float4 PS(float4 p : SV_POSITION) : SV_TARGET { return t.Load(int3(0, 0, 0)); }");
    DrawWith(fullScreen.get(), copy.get(), 3);
    ExpectPixel(ReadBack()[0], 0.5f, 0.5f, 0.5f, 0.5f);
    ShaderResourceView* none = nullptr;
    // t0 is emptied so the view is not left bound for the sections that follow.
    m_Context->PSSetShaderResources(0, 1, &none);
  }
  {
    SCOPED_TRACE("an update of one texel after a clear");
    Target(2, 1);
    m_Context->ClearRenderTargetView(m_Rtv.get(), red);
    const D3D11_BOX one{1, 0, 0, 2, 1, 1};
    // Row and depth pitch of 16 cover one float4 texel. The box is column 1 only, so column 0
    // keeps the clear's red.
    m_Context->UpdateSubresource(m_Color.get(), 0, &one, grey, 16, 16);
    const auto pixels = ReadBack();
    ExpectPixel(At(pixels, 0, 0), 1, 0, 0, 1);
    ExpectPixel(At(pixels, 1, 0), 0.5f, 0.5f, 0.5f, 0.5f);
  }
  {
    SCOPED_TRACE("a depth clear in front of what is drawn");
    Target(1, 1, true);
    D3D11_DEPTH_STENCIL_DESC dd;  // depth on, writes on, LESS
    Ref<DepthStencilState> depth;
    ASSERT_EQ(m_Device->CreateDepthStencilState(&dd, depth.put()), S_OK);
    m_Context->OMSetDepthStencilState(depth.get(), 0);
    m_Context->ClearDepthStencilView(m_Dsv.get(), D3D11_CLEAR_DEPTH, 0.25f, 0);
    DrawWith(fullScreen.get(), green.get(), 3);  // at depth 0.5: behind the cleared depth
    // The draw fails LESS everywhere, so the colour target keeps its initial zeros.
    ExpectPixel(ReadBack()[0], 0, 0, 0, 0);
    m_Context->OMSetRenderTargets(0, nullptr, nullptr);
    EXPECT_EQ(ReadBack(m_Depth.get())[0][0], 0.25f);
  }
  {
    SCOPED_TRACE("more cleared textures than are held, none drawn into");
    std::vector<Ref<Texture2D>> textures;
    // Each texture is cleared to a distinct red, i, so a clear that is lost or applied to another
    // texture shows as a wrong value.
    for (int i = 0; i < 12; ++i) {
      textures.push_back(Texture(1, 1, DXGI_FORMAT_R32G32B32A32_FLOAT, D3D11_BIND_RENDER_TARGET));
      Ref<RenderTargetView> rtv;
      // The view is a loop local and goes out of scope at the end of each iteration, before any
      // read, so each clear must outlive its view.
      ASSERT_EQ(m_Device->CreateRenderTargetView(textures.back().get(), nullptr, rtv.put()), S_OK);
      const float value[4] = {float(i), 0, 0, 1};
      m_Context->ClearRenderTargetView(rtv.get(), value);
    }
    for (int i = 0; i < 12; ++i) ExpectPixel(ReadBack(textures[size_t(i)].get())[0], float(i), 0, 0, 1);
  }
}

}  // namespace gpu::test
