// Rendering through the layer on the real GL driver, checked by reading pixels back.
#include <cmath>
#include <cstring>

#include "platform/gpu/GpuTestUtil.h"

namespace gpu::test {
namespace {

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
  Ref<Buffer> cb = ConstantBuffer(colour, 16);
  auto vs = Vs(kFullScreenVs);
  auto ps = Ps("cbuffer C : register(b0) { float4 Colour; };\n"
               "float4 PS(float4 p : SV_POSITION) : SV_TARGET { return Colour; }");
  Buffer* b = cb.get();
  m_Context->PSSetConstantBuffers(0, 1, &b);
  DrawWith(vs.get(), ps.get(), 3);
  const auto pixels = ReadBack();
  ExpectPixel(At(pixels, 0, 0), 0.25f, 0.5f, 0.75f, 1.0f);
  ExpectPixel(At(pixels, 7, 7), 0.25f, 0.5f, 0.75f, 1.0f);
}

// Row 0 of a texture is the top of the screen, and SV_Position counts from the top left.
TEST_F(Render, TextureRowZeroIsTheTopAndPixelPositionsMatch) {
  Target(4, 4);
  const float texels[4][4] = {{1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1}, {1, 1, 1, 1}};  // TL, TR, BL, BR
  Ref<Texture2D> tex = Texture(2, 2, DXGI_FORMAT_R32G32B32A32_FLOAT, D3D11_BIND_SHADER_RESOURCE, texels, 32);
  auto srv = Srv(tex.get());
  D3D11_SAMPLER_DESC sd;
  sd.Filter = D3D11_FILTER_MIN_MAG_MIP_POINT;
  Ref<SamplerState> sampler;
  ASSERT_EQ(m_Device->CreateSamplerState(&sd, sampler.put()), S_OK);
  auto vs = Vs(kFullScreenVs);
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
  ExpectPixel(At(pixels, 1, 1), 1, 0, 0, 1);
}

}  // namespace
}  // namespace gpu::test
