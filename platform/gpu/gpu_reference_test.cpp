// Small scenes compared with reference images that were reviewed by eye. Set
// QUELM_WRITE_REFERENCE_IMAGES=1 to write new references into testdata/reference instead.
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include "platform/gpu/testing/GpuTestUtil.h"
#include "platform/gpu/ImageData.h"
#include "platform/gpu/testing/RgbaImageFile.h"

namespace gpu::test {
namespace {

// Largest allowed difference between a rendered byte and the reference byte in any one channel.
// For example, 128 against 130 passes and 128 against 131 fails.
constexpr int kTolerance = 2;  // per channel, of 255

class Reference : public GpuTest {
 protected:
  // Turns the float read-back into 8-bit RGBA by clamping each channel to [0, 1], scaling by 255
  // and rounding to nearest, so 0.5 becomes 128. It then does one of two things. It writes that
  // image as the named PNG reference and skips, or it decodes the stored reference and fails if
  // any byte differs by more than kTolerance, naming the first pixel with the largest difference.
  void Compare(const std::string& name) {
    const auto pixels = ReadBack();
    std::vector<uint8_t> rgba(pixels.size() * 4);
    for (size_t i = 0; i < pixels.size(); ++i)
      for (int c = 0; c < 4; ++c) rgba[4 * i + size_t(c)] = uint8_t(std::lround(std::clamp(pixels[i][size_t(c)], 0.0f, 1.0f) * 255));
    const std::string path = std::string(QUELM_GPU_TESTDATA) + "/reference/" + name;
    // Only the presence of the variable is checked, so any value turns writing on. The test then
    // skips rather than compare against the file it has just written.
    if (std::getenv("QUELM_WRITE_REFERENCE_IMAGES")) {
      const auto png = RgbaImageFile(RgbaFileFormat::Png, rgba.data(), m_W, m_H);
      std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size()));
      GTEST_SKIP() << "wrote " << path;
    }
    std::ifstream in(path, std::ios::binary);
    // The whole reference file is read into memory. The assertion below carries the path, so a
    // missing or unreadable reference names its file.
    const std::vector<uint8_t> file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ImageData reference;
    ASSERT_TRUE(ReadRgbaImage(file.data(), file.size(), reference)) << path;
    // The sizes must match before the loop, which indexes the reference's first subresource with
    // the same byte index as rgba.
    ASSERT_EQ(reference.width, m_W);
    ASSERT_EQ(reference.height, m_H);
    int worst = 0;
    size_t at = 0;
    // Strict greater-than keeps the first position of the largest difference. at is a byte index
    // and at / 4 is the pixel: with m_W 48, at 200 is pixel 50, reported as column 2, row 1.
    for (size_t i = 0; i < rgba.size(); ++i) {
      const int d = std::abs(int(rgba[i]) - int(reference.subresources[0][i]));
      if (d > worst) { worst = d; at = i; }
    }
    EXPECT_LE(worst, kTolerance) << name << ": pixel " << at / 4 % m_W << "," << at / 4 / m_W;
  }
};

// The four-corner image stretched bilinearly over the target, with a clockwise triangle in the
// top-left corner: red at the top left, green top right, blue bottom left, white bottom right.
TEST_F(Reference, CornerGradientWithTriangle) {
  Target(48, 32);
  const float texels[4][4] = {{1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1}, {1, 1, 1, 1}};
  // A 2x2 float texture of the four corner colours. The row pitch of 32 is two texels of 16 bytes.
  Ref<Texture2D> tex = Texture(2, 2, DXGI_FORMAT_R32G32B32A32_FLOAT, D3D11_BIND_SHADER_RESOURCE, texels, 32);
  auto srv = Srv(tex.get());
  D3D11_SAMPLER_DESC sd;
  Ref<SamplerState> sampler;
  ASSERT_EQ(m_Device->CreateSamplerState(&sd, sampler.put()), S_OK);
  ShaderResourceView* v = srv.get();
  SamplerState* s = sampler.get();
  m_Context->PSSetShaderResources(0, 1, &v);
  m_Context->PSSetSamplers(0, 1, &s);
  // Pixels whose centre coordinates sum below 12 stay black, which cuts the triangle from the
  // top-left corner. Mapping uv to [0.25, 0.75] puts the target's edges on the four texel centres,
  // so the corners show pure texel colours and the inside blends between them.
  DrawWith(Vs(kFullScreenVs).get(),
           Ps("Texture2D t : register(t0); SamplerState s : register(s0);\n"
              "float4 PS(float4 p : SV_POSITION, float2 uv : TEXCOORD0) : SV_TARGET {\n"
              "  if (p.x + p.y < 12) return float4(0, 0, 0, 1);\n"
              "  return t.Sample(s, uv * 0.5 + 0.25); }").get(),
           3);
  Compare("corner_gradient.png");
}

// Three overlapping triangles at different depths, drawn far to near and near to far with
// depth test LESS, the last one alpha-blended: the near one stays in front wherever it lies.
TEST_F(Reference, DepthAndBlendComposite) {
  Target(48, 48, true);
  const float background[4] = {0.1f, 0.1f, 0.1f, 1};
  m_Context->ClearRenderTargetView(m_Rtv.get(), background);
  // The colour is scaled by uv.x, which the vertex shader below sets to 1 at the top vertex and
  // 0.4 at the other two, so each triangle darkens toward its base.
  const char* ps = "cbuffer C : register(b0) { float4 Colour; };\n"
                   "float4 PS(float4 p : SV_POSITION, float2 uv : TEXCOORD0) : SV_TARGET { return Colour * float4(uv.xxx, 1); }";
  const char* vs = R"(
cbuffer T : register(b1) { float4 Offset; };
struct VS_OUT { float4 Pos : SV_POSITION; float2 UV : TEXCOORD0; };
VS_OUT VS(uint id : SV_VertexID) {
  float2 corners[3] = { float2(-0.8, -0.6), float2(0.0, 0.8), float2(0.8, -0.6) };
  VS_OUT o;
  o.Pos = float4(corners[id] * 0.8 + Offset.xy, Offset.z, 1);
  o.UV = float2(id == 1 ? 1.0 : 0.4, 0);
  return o;
}
)";
  auto vertex = Vs(vs);
  auto pixel = Ps(ps);
  D3D11_DEPTH_STENCIL_DESC dd;
  Ref<DepthStencilState> depth;
  ASSERT_EQ(m_Device->CreateDepthStencilState(&dd, depth.put()), S_OK);
  m_Context->OMSetDepthStencilState(depth.get(), 0);
  D3D11_BLEND_DESC bd;
  bd.RenderTarget[0].BlendEnable = true;
  bd.RenderTarget[0].SrcBlend = D3D11_BLEND_SRC_ALPHA;
  bd.RenderTarget[0].DestBlend = D3D11_BLEND_INV_SRC_ALPHA;
  bd.RenderTarget[0].DestBlendAlpha = D3D11_BLEND_INV_SRC_ALPHA;  // the engine's alpha filter
  Ref<BlendState> blend;
  ASSERT_EQ(m_Device->CreateBlendState(&bd, blend.put()), S_OK);
  // Depths 0.3, 0.6 and 0.2. The second is farther than the first and fails LESS where they
  // overlap. The third, nearest and with alpha 0.5, blends over both.
  const struct {
    float colour[4], offset[4];
    bool blended;
  } draws[] = {
      {{1, 0.2f, 0.2f, 1}, {-0.25f, 0.2f, 0.3f, 0}, false},
      {{0.2f, 1, 0.2f, 1}, {0.25f, 0.2f, 0.6f, 0}, false},
      {{0.2f, 0.4f, 1, 0.5f}, {0, -0.25f, 0.2f, 0}, true},
  };
  for (const auto& d : draws) {
    Ref<Buffer> colour = ConstantBuffer(d.colour, 16), offset = ConstantBuffer(d.offset, 16);
    Buffer* buffers[2] = {colour.get(), offset.get()};
    // The colour goes to the pixel shader's b0 and the offset to the vertex shader's b1, matching
    // the registers declared above.
    m_Context->PSSetConstantBuffers(0, 1, &buffers[0]);
    m_Context->VSSetConstantBuffers(1, 1, &buffers[1]);
    // A null blend state selects the default for the two unblended draws.
    m_Context->OMSetBlendState(d.blended ? blend.get() : nullptr, nullptr, 0xFFF);
    DrawWith(vertex.get(), pixel.get(), 3);
  }
  Compare("depth_blend.png");
}

}  // namespace
}  // namespace gpu::test
