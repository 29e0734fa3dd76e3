// One frame of the same scene drawn through the device layer and through raw GL calls: a grid of
// about 100k textured triangles lit through one comparison-sampled shadow map (rendered each
// frame), 800x600, with the frame read back to memory. The layer's time should stay within 10%
// of raw GL. llvmpipe's per-frame allocations fault pages in unless glibc keeps its heap, so run
// with for example GLIBC_TUNABLES=glibc.malloc.mmap_threshold=268435456:glibc.malloc.trim_threshold=268435456
// and LP_NUM_THREADS set, and state both with the results.
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "bench/Alternate.h"
#include "bench/RawGl.h"
#include "platform/gpu/Gpu.h"
#include "platform/gpu/HlslCompiler.h"
#include "platform/gpu/ImageData.h"
#include "platform/gpu/testing/RgbaImageFile.h"

namespace {

using namespace gpu;

// Each side builds its scene, then hands its frame to the runner, which times it.
using Runner = std::function<void(const std::function<void()>&)>;

// The frame and readback size and the square shadow map's side; SaveFrame repacks rows to kWidth *
// 4 bytes, so the raw path's tight pixel buffer and the layer's staging texture must both be
// kWidth x kHeight.
constexpr uint32_t kWidth = 800, kHeight = 600, kShadowSize = 1024;
// The floating square adds two more, so the triangles counter reports 100354 and each Draw covers
// 301062 vertices.
constexpr int kGrid = 224;  // 224 x 224 quads = 100352 triangles

// 20 bytes with uv at byte 12; both input layouts (offset 12) and the GL vertex array (offset 12,
// stride sizeof(Vertex)) depend on this layout, so changing a field means changing all three.
struct Vertex {
  float pos[3];
  float uv[2];
};

// Builds a non-indexed triangle list: each quad repeats its shared corners, six vertices per quad,
// over a (kGrid + 1) x (kGrid + 1) lattice from -1 to 1 in x and z, with a sine-cosine height of
// at most 0.15.
std::vector<Vertex> MakeGrid() {
  std::vector<Vertex> v;
  v.reserve(size_t(kGrid) * kGrid * 6);
  auto at = [](int i, int j) {
    // For example i = 0 gives x = -1, i = 112 gives 0 and i = 224 gives 1; uv runs from 0 to 8, so
    // the wrapping sampler repeats the checker eight times across.
    const float x = float(i) / kGrid * 2 - 1, z = float(j) / kGrid * 2 - 1;
    return Vertex{{x, 0.15f * std::sin(x * 9) * std::cos(z * 7), z}, {float(i) / kGrid * 8, float(j) / kGrid * 8}};
  };
  for (int j = 0; j < kGrid; ++j)
    for (int i = 0; i < kGrid; ++i) {
      // at() is called with i + 1 and j + 1, which reach kGrid, so the last quad touches the
      // lattice's far edge.
      const Vertex a = at(i, j), b = at(i + 1, j), c = at(i, j + 1), d = at(i + 1, j + 1);
      // Two triangles sharing the edge b-c; culling is off on both paths, so their winding does
      // not decide visibility.
      v.insert(v.end(), {a, c, b, b, c, d});
    }
  // A floating square that casts a shadow on the grid.
  const Vertex a{{-0.3f, 0.6f, -0.3f}, {0, 0}}, b{{0.3f, 0.6f, -0.3f}, {1, 0}}, c{{-0.3f, 0.6f, 0.3f}, {0, 1}},
      d{{0.3f, 0.6f, 0.3f}, {1, 1}};
  // The square sits at height 0.6, above the grid's highest point, so the light's depth pass
  // records it in front of the grid.
  v.insert(v.end(), {a, c, b, b, c, d});
  return v;
}

// A 256 x 256 RGBA checker of 32-pixel squares (8 x 8 of them), fully opaque.
std::vector<uint8_t> MakeChecker() {
  std::vector<uint8_t> t(256 * 256 * 4);
  for (int y = 0; y < 256; ++y)
    for (int x = 0; x < 256; ++x) {
      // Squares alternate where x / 32 + y / 32 changes parity; c = 230 gives (230, 172, 25) and c
      // = 60 gives (60, 45, 195).
      const uint8_t c = ((x / 32 + y / 32) & 1) ? 230 : 60;
      uint8_t* p = &t[size_t(y * 256 + x) * 4];
      p[0] = c; p[1] = uint8_t(c * 3 / 4); p[2] = uint8_t(255 - c); p[3] = 255;
    }
  return t;
}

// Row-vector matrices (translation in the last row), as the engine builds them.
struct Mat {
  // Indexed m[row][column]; a point is a row vector multiplied on the left.
  float m[4][4];
};
// Plain 4 x 4 product; with row vectors, Mul(a, b) applies a first and then b, so LookAt times
// Perspective maps world to view to clip space.
Mat Mul(const Mat& a, const Mat& b) {
  Mat r{};
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j)
      for (int k = 0; k < 4; ++k) r.m[i][j] += a.m[i][k] * b.m[k][j];
  return r;
}
// Needs eye different from at and a view direction that is not vertical: otherwise zl or xl is
// zero and the division gives non-finite values; the eyes used here sit at height 1.4 or 2.5 off
// the vertical axis.
Mat LookAt(const float eye[3], const float at[3]) {
  float z[3] = {at[0] - eye[0], at[1] - eye[1], at[2] - eye[2]};
  const float zl = std::sqrt(z[0] * z[0] + z[1] * z[1] + z[2] * z[2]);
  for (float& c : z) c /= zl;
  // Since x[1] is zero, only the x and z parts need normalizing.
  float x[3] = {z[2], 0, -z[0]};  // up = (0, 1, 0) x ... left-handed: x = up x z
  const float xl = std::sqrt(x[0] * x[0] + x[2] * x[2]);
  x[0] /= xl; x[2] /= xl;
  // y = z x x completes the basis; z and x are unit length and perpendicular, so y is unit length
  // too.
  const float y[3] = {z[1] * x[2] - z[2] * x[1], z[2] * x[0] - z[0] * x[2], z[0] * x[1] - z[1] * x[0]};
  Mat r{};
  // The axes go in as columns, so a row vector times r yields its dot products with x, y and z.
  for (int i = 0; i < 3; ++i) { r.m[i][0] = x[i]; r.m[i][1] = y[i]; r.m[i][2] = z[i]; }
  // The last row holds minus the eye's dot product with each axis, so the eye itself maps to the
  // origin.
  r.m[3][0] = -(x[0] * eye[0] + x[1] * eye[1] + x[2] * eye[2]);
  r.m[3][1] = -(y[0] * eye[0] + y[1] * eye[1] + y[2] * eye[2]);
  r.m[3][2] = -(z[0] * eye[0] + z[1] * eye[1] + z[2] * eye[2]);
  r.m[3][3] = 1;
  return r;
}
// Left-handed projection with depth from 0 at nearZ to 1 at farZ, and w taken from view z through
// m[2][3]; for near 0.1 and far 20, z = 0.1 gives (0.1005 - 0.1005) / 0.1 = 0 and z = 20 gives
// (20.1005 - 0.1005) / 20 = 1.
Mat Perspective(float fovY, float aspect, float nearZ, float farZ) {
  // xs divides by the aspect, so at 800 / 600 the horizontal scale is ys / 1.333.
  const float ys = 1 / std::tan(fovY / 2), xs = ys / aspect;
  Mat r{};
  r.m[0][0] = xs; r.m[1][1] = ys;
  r.m[2][2] = farZ / (farZ - nearZ); r.m[2][3] = 1;
  r.m[3][2] = -nearZ * farZ / (farZ - nearZ);
  return r;
}
// The buffer layout both paths share: two matrices written column by column.
struct Constants {
  // 128 bytes, the same order as the HLSL cbuffer and the std140 block; both matrices are 16-byte
  // aligned, so no padding is needed.
  float worldToImage[16], worldToLight[16];
};
// Transposes into memory: out[c * 4 + r] = m[r][c]. Shaders that read the matrix column by column
// therefore see m itself, and multiplying a row vector by it gives the same result as on the CPU.
void Columns(const Mat& m, float* out) {
  for (int c = 0; c < 4; ++c)
    for (int r = 0; r < 4; ++r) out[c * 4 + r] = m.m[r][c];
}
// time is in radians: the camera circles the origin at radius 2.2 and height 1.4, and since each
// frame adds 0.01, 100 frames turn it about one radian; the light stays put.
Constants MakeConstants(float time) {
  const float eye[3] = {2.2f * std::sin(time), 1.4f, -2.2f * std::cos(time)}, at[3] = {0, 0, 0};
  const float light[3] = {1.5f, 2.5f, -1.0f};
  Constants c;
  Columns(Mul(LookAt(eye, at), Perspective(0.9f, float(kWidth) / kHeight, 0.1f, 20)), c.worldToImage);
  // Aspect 1 because the shadow map is square.
  Columns(Mul(LookAt(light, at), Perspective(1.2f, 1, 0.5f, 10)), c.worldToLight);
  return c;
}

// The pixel shader maps light clip x and y from -1..1 to texture 0..1 with y flipped, then
// compares depth less 0.002 against the shadow map; lit from 0 to 1 scales the texel colour
// between 0.35 and 1.
const char* kHlsl = R"(
cbuffer Scene : register(b0) { float4x4 WorldToImage; float4x4 WorldToLight; };
Texture2D tex_0 : register(t0);
Texture2D tex_depth : register(t1);
SamplerState samMipmap : register(s0);
SamplerComparisonState samShadow : register(s1);
struct VS_IN { float3 Pos : POSITION; float2 UV : TEXCOORD0; };
struct VS_OUT { float4 Pos : SV_POSITION; float2 UV : TEXCOORD0; float4 LightPos : TEXCOORD1; };
VS_OUT VS(VS_IN input) {
  VS_OUT o;
  o.Pos = mul(float4(input.Pos, 1), WorldToImage);
  o.LightPos = mul(float4(input.Pos, 1), WorldToLight);
  o.UV = input.UV;
  return o;
}
float4 ShadowVS(VS_IN input) : SV_POSITION { return mul(float4(input.Pos, 1), WorldToLight); }
float4 PS(VS_OUT input) : SV_TARGET {
  float3 l = input.LightPos.xyz / input.LightPos.w;
  float2 uv = float2(l.x * 0.5 + 0.5, 0.5 - l.y * 0.5);
  float lit = tex_depth.SampleCmpLevelZero(samShadow, uv, l.z - 0.002);
  return float4(tex_0.Sample(samMipmap, input.UV).rgb * (0.35 + 0.65 * lit), 1);
}
)";

// The same shaders written for GL by hand, for the raw path.
const char* kGlslVs = R"(#version 450
layout(std140, binding = 0) uniform Scene { mat4 WorldToImage; mat4 WorldToLight; };
layout(location = 0) in vec3 pos;
layout(location = 1) in vec2 uv;
out vec2 vUV;
out vec4 vLight;
void main() {
  gl_Position = vec4(pos, 1) * WorldToImage;  // row vector times the column-by-column matrix
  vLight = vec4(pos, 1) * WorldToLight;
  vUV = uv;
})";
// Depth-only stage for the shadow pass; the program has no fragment stage.
const char* kGlslShadowVs = R"(#version 450
layout(std140, binding = 0) uniform Scene { mat4 WorldToImage; mat4 WorldToLight; };
layout(location = 0) in vec3 pos;
void main() { gl_Position = vec4(pos, 1) * WorldToLight; })";
// textureLod on a sampler2DShadow takes the comparison reference as the third coordinate, matching
// SampleCmpLevelZero's separate argument.
const char* kGlslFs = R"(#version 450
layout(binding = 0) uniform sampler2D tex0;
layout(binding = 1) uniform sampler2DShadow depth;
in vec2 vUV;
in vec4 vLight;
layout(location = 0) out vec4 colour;
void main() {
  vec3 l = vLight.xyz / vLight.w;
  float lit = textureLod(depth, vec3(l.x * 0.5 + 0.5, 0.5 - l.y * 0.5, l.z - 0.002), 0.0);
  colour = vec4(texture(tex0, vUV).rgb * (0.35 + 0.65 * lit), 1);
})";

// With QUELM_GPU_BENCH_FRAMES=folder, each path leaves its last frame there as a PNG to compare.
void SaveFrame(const char* name, const uint8_t* rgba, uint32_t pitch) {
  // Without the variable nothing is written.
  const char* folder = std::getenv("QUELM_GPU_BENCH_FRAMES");
  if (!folder) return;
  // Copies row by row because the layer's mapped RowPitch may be wider than kWidth * 4; the raw
  // path passes a tight pitch.
  std::vector<uint8_t> tight(size_t(kWidth) * kHeight * 4);
  for (uint32_t y = 0; y < kHeight; ++y) std::memcpy(&tight[size_t(y) * kWidth * 4], rgba + size_t(y) * pitch, kWidth * 4);
  // The file goes under folder + "/" + name; if the stream cannot open, the write fails without
  // any report.
  const auto png = test::RgbaImageFile(RgbaFileFormat::Png, tight.data(), kWidth, kHeight);
  std::ofstream(std::string(folder) + "/" + name, std::ios::binary).write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size()));
}

// Compiles one entry point of kHlsl; any diagnostics are printed, including those from a compile
// that succeeds, and the process aborts when no code comes back.
Ref<Blob> CompileOrDie(const char* entry, const char* profile) {
  Blob* code = nullptr;
  Blob* errors = nullptr;
  D3DX11CompileFromMemory(kHlsl, std::strlen(kHlsl), nullptr, nullptr, nullptr, entry, profile, 0, 0, nullptr, &code, &errors, nullptr);
  if (errors) {
    std::fprintf(stderr, "%s\n", static_cast<const char*>(errors->GetBufferPointer()));
    errors->Release();
  }
  if (!code) std::abort();
  return Ref<Blob>::Adopt(code);
}

// Builds the whole scene through the device layer, hands one frame to run to time, then saves the
// last frame outside the timing; everything the frame lambda captures lives until run returns.
void LayerFrame(benchmark::State& state, const Runner& run) {
  Ref<Device> device;
  Ref<DeviceContext> ctx;
  // Returning here means run is never called, so the raw side is never built either.
  if (FAILED(Device::Create(device.put(), ctx.put(), nullptr))) { state.SkipWithError("no device"); return; }
  Ref<Blob> vsCode = CompileOrDie("VS", "vs_4_0"), shadowCode = CompileOrDie("ShadowVS", "vs_4_0"), psCode = CompileOrDie("PS", "ps_4_0");
  Ref<VertexShader> vs, shadowVs;
  Ref<PixelShader> ps;
  device->CreateVertexShader(vsCode->GetBufferPointer(), vsCode->GetBufferSize(), nullptr, vs.put());
  device->CreateVertexShader(shadowCode->GetBufferPointer(), shadowCode->GetBufferSize(), nullptr, shadowVs.put());
  device->CreatePixelShader(psCode->GetBufferPointer(), psCode->GetBufferSize(), nullptr, ps.put());
  // Byte offsets 0 and 12 match Vertex.
  const D3D11_INPUT_ELEMENT_DESC elements[] = {
      {"POSITION", 0, DXGI_FORMAT_R32G32B32_FLOAT, 0, 0, D3D11_INPUT_PER_VERTEX_DATA, 0},
      {"TEXCOORD", 0, DXGI_FORMAT_R32G32_FLOAT, 0, 12, D3D11_INPUT_PER_VERTEX_DATA, 0},
  };
  Ref<InputLayout> layout, shadowLayout;
  // Both layouts come from the same elements; the shadow vertex shader reads only POSITION.
  device->CreateInputLayout(elements, 2, vsCode->GetBufferPointer(), vsCode->GetBufferSize(), layout.put());
  device->CreateInputLayout(elements, 2, shadowCode->GetBufferPointer(), shadowCode->GetBufferSize(), shadowLayout.put());

  const std::vector<Vertex> grid = MakeGrid();
  // Immutable, so the contents must be given at creation.
  D3D11_BUFFER_DESC vbd{uint32_t(grid.size() * sizeof(Vertex)), D3D11_USAGE_IMMUTABLE, D3D11_BIND_VERTEX_BUFFER, 0, 0, 0};
  D3D11_SUBRESOURCE_DATA vinit{grid.data(), 0, 0};
  Ref<Buffer> vb, cb;
  device->CreateBuffer(&vbd, &vinit, vb.put());
  // 128 bytes, a multiple of 16 as constant buffers require.
  D3D11_BUFFER_DESC cbd{sizeof(Constants), D3D11_USAGE_DEFAULT, D3D11_BIND_CONSTANT_BUFFER, 0, 0, 0};
  device->CreateBuffer(&cbd, nullptr, cb.put());

  const std::vector<uint8_t> checker = MakeChecker();
  // td is reused for every texture below, and each creation changes only some fields, so values
  // set earlier (such as MipLevels 1) carry over to later textures.
  D3D11_TEXTURE2D_DESC td;
  td.Width = td.Height = 256;
  td.MipLevels = 1;
  td.Format = DXGI_FORMAT_R8G8B8A8_UNORM;
  td.BindFlags = D3D11_BIND_SHADER_RESOURCE;
  D3D11_SUBRESOURCE_DATA tinit{checker.data(), 256 * 4, 0};
  Ref<Texture2D> tex, colour, depth, shadow, staging;
  device->CreateTexture2D(&td, &tinit, tex.put());
  td.Width = kWidth; td.Height = kHeight; td.BindFlags = D3D11_BIND_RENDER_TARGET;
  device->CreateTexture2D(&td, nullptr, colour.put());
  // Typeless 32-bit, so the same memory can be viewed as D32_FLOAT depth and as R32_FLOAT shader
  // input.
  td.Format = DXGI_FORMAT_R32_TYPELESS; td.BindFlags = D3D11_BIND_DEPTH_STENCIL;
  device->CreateTexture2D(&td, nullptr, depth.put());
  td.Width = td.Height = kShadowSize; td.BindFlags = D3D11_BIND_DEPTH_STENCIL | D3D11_BIND_SHADER_RESOURCE;
  device->CreateTexture2D(&td, nullptr, shadow.put());
  // The staging copy gets back the colour target's format and size, which CopyResource needs, and
  // is readable from the CPU.
  td.Width = kWidth; td.Height = kHeight; td.Format = DXGI_FORMAT_R8G8B8A8_UNORM; td.BindFlags = 0;
  td.Usage = D3D11_USAGE_STAGING; td.CPUAccessFlags = D3D11_CPU_ACCESS_READ;
  device->CreateTexture2D(&td, nullptr, staging.put());
  Ref<ShaderResourceView> texView, shadowView;
  Ref<RenderTargetView> rtv;
  Ref<DepthStencilView> dsv, shadowDsv;
  device->CreateShaderResourceView(tex.get(), nullptr, texView.put());
  D3D11_SHADER_RESOURCE_VIEW_DESC sd;
  // The shadow map is read as plain 32-bit float depth through this view.
  sd.Format = DXGI_FORMAT_R32_FLOAT;
  sd.ViewDimension = D3D11_SRV_DIMENSION_TEXTURE2D;
  device->CreateShaderResourceView(shadow.get(), &sd, shadowView.put());
  device->CreateRenderTargetView(colour.get(), nullptr, rtv.put());
  D3D11_DEPTH_STENCIL_VIEW_DESC dd;
  dd.Format = DXGI_FORMAT_D32_FLOAT;
  device->CreateDepthStencilView(depth.get(), &dd, dsv.put());
  device->CreateDepthStencilView(shadow.get(), &dd, shadowDsv.put());
  D3D11_SAMPLER_DESC smd;
  smd.Filter = D3D11_FILTER_MIN_MAG_MIP_LINEAR;
  smd.AddressU = smd.AddressV = smd.AddressW = D3D11_TEXTURE_ADDRESS_WRAP;
  Ref<SamplerState> linear, comparison;
  device->CreateSamplerState(&smd, linear.put());
  // With LESS, a texel counts as lit when the biased reference depth is less than the stored
  // depth; clamping makes points outside the map use its edge texels.
  smd.Filter = D3D11_FILTER_COMPARISON_MIN_MAG_LINEAR_MIP_POINT;
  smd.ComparisonFunc = D3D11_COMPARISON_LESS;
  smd.AddressU = smd.AddressV = smd.AddressW = D3D11_TEXTURE_ADDRESS_CLAMP;
  device->CreateSamplerState(&smd, comparison.put());
  D3D11_RASTERIZER_DESC rd;
  // No culling, like glDisable(GL_CULL_FACE) on the raw path, so both faces of the square and the
  // grid are drawn.
  rd.CullMode = D3D11_CULL_NONE;
  Ref<RasterizerState> rs;
  device->CreateRasterizerState(&rd, rs.put());
  D3D11_DEPTH_STENCIL_DESC dsd;
  Ref<DepthStencilState> dss;
  device->CreateDepthStencilState(&dsd, dss.put());

  const uint32_t stride = sizeof(Vertex), offset = 0;
  // The Set calls take arrays of raw pointers; the Refs keep ownership.
  Buffer* vbs = vb.get();
  Buffer* cbs = cb.get();
  SamplerState* samplers[2] = {linear.get(), comparison.get()};
  const float clear[4] = {0.2f, 0.3f, 0.4f, 1};
  const D3D11_VIEWPORT shadowViewport{0, 0, float(kShadowSize), float(kShadowSize), 0, 1};
  const D3D11_VIEWPORT viewport{0, 0, float(kWidth), float(kHeight), 0, 1};
  // time and checksum outlive each call, so every frame continues the pose sequence of the one
  // before.
  float time = 0;
  uint64_t checksum = 0;
  auto frame = [&] {
    // time is advanced before use, so the first frame is drawn at 0.01.
    const Constants c = MakeConstants(time += 0.01f);
    ctx->UpdateSubresource(cb.get(), 0, nullptr, &c, 0, 0);
    ctx->IASetVertexBuffers(0, 1, &vbs, &stride, &offset);
    ctx->IASetPrimitiveTopology(D3D11_PRIMITIVE_TOPOLOGY_TRIANGLELIST);
    ctx->VSSetConstantBuffers(0, 1, &cbs);
    ctx->PSSetConstantBuffers(0, 1, &cbs);
    ctx->RSSetState(rs.get());
    ctx->OMSetDepthStencilState(dss.get(), 0);
    // Shadow pass: depth only.
    ShaderResourceView* none[2] = {nullptr, nullptr};
    // Unbinds both shader inputs so the shadow texture is not bound for reading while it is
    // written as depth.
    ctx->PSSetShaderResources(0, 2, none);
    // No colour target: this pass writes depth only.
    ctx->OMSetRenderTargets(0, nullptr, shadowDsv.get());
    ctx->ClearDepthStencilView(shadowDsv.get(), D3D11_CLEAR_DEPTH, 1, 0);
    ctx->RSSetViewports(1, &shadowViewport);
    ctx->IASetInputLayout(shadowLayout.get());
    ctx->VSSetShader(shadowVs.get(), nullptr, 0);
    // No pixel shader is needed for depth alone.
    ctx->PSSetShader(nullptr, nullptr, 0);
    ctx->Draw(uint32_t(grid.size()), 0);
    // Main pass.
    RenderTargetView* target = rtv.get();
    // Switching the depth target releases shadowDsv, so shadowView can be bound for reading below.
    ctx->OMSetRenderTargets(1, &target, dsv.get());
    ctx->ClearRenderTargetView(rtv.get(), clear);
    ctx->ClearDepthStencilView(dsv.get(), D3D11_CLEAR_DEPTH, 1, 0);
    ctx->RSSetViewports(1, &viewport);
    ctx->IASetInputLayout(layout.get());
    ctx->VSSetShader(vs.get(), nullptr, 0);
    ctx->PSSetShader(ps.get(), nullptr, 0);
    ShaderResourceView* views[2] = {texView.get(), shadowView.get()};
    ctx->PSSetShaderResources(0, 2, views);
    // Slot 0 is the wrapping linear sampler and slot 1 the comparison one, matching s0 and s1.
    ctx->PSSetSamplers(0, 2, samplers);
    ctx->Draw(uint32_t(grid.size()), 0);
    // Readback.
    ctx->CopyResource(staging.get(), colour.get());
    // Mapping for read waits for the copy, so every frame's drawing finishes inside the timed
    // frame.
    D3D11_MAPPED_SUBRESOURCE m;
    if (SUCCEEDED(ctx->Map(staging.get(), 0, D3D11_MAP_READ, 0, &m))) {
      // One byte of row kHeight / 2 = 300, at byte kWidth * 2 = 1600, the red channel of pixel
      // 400; RowPitch is used because rows may be padded.
      checksum += static_cast<const uint8_t*>(m.pData)[size_t(m.RowPitch) * (kHeight / 2) + kWidth * 2];
      ctx->Unmap(staging.get(), 0);
    }
  };
  // run may call frame any number of times; afterwards staging holds the last frame.
  run(frame);
  benchmark::DoNotOptimize(checksum);
  // Mapping again outside the timing to save the last frame.
  D3D11_MAPPED_SUBRESOURCE m;
  if (SUCCEEDED(ctx->Map(staging.get(), 0, D3D11_MAP_READ, 0, &m))) {
    SaveFrame("layer.png", static_cast<const uint8_t*>(m.pData), m.RowPitch);
    ctx->Unmap(staging.get(), 0);
  }
  // grid.size() / 3 = 100354.
  state.counters["triangles"] = double(grid.size() / 3);
}

// The same scene as LayerFrame in plain GL, using the device only for its context; it keeps the
// same timing contract: build, hand frame to run, then save.
void RawGlFrame(benchmark::State& state, const Runner& run) {
  // A device only for its GL context; everything below is plain GL.
  Ref<Device> device;
  Ref<DeviceContext> ctx;
  if (FAILED(Device::Create(device.put(), ctx.put(), nullptr))) { state.SkipWithError("no device"); return; }
  // This context must be current before any GL object is made, so the names below belong to it.
  device->MakeCurrent();
  const GLuint main = RawGlProgram({{GL_VERTEX_SHADER, kGlslVs}, {GL_FRAGMENT_SHADER, kGlslFs}});
  const GLuint shadowProgram = RawGlProgram({{GL_VERTEX_SHADER, kGlslShadowVs}});
  const std::vector<Vertex> grid = MakeGrid();
  GLuint vbo, ubo, vao, tex;
  glCreateBuffers(1, &vbo);
  // Flags 0 give immutable contents, like the layer's immutable buffer.
  glNamedBufferStorage(vbo, GLsizeiptr(grid.size() * sizeof(Vertex)), grid.data(), 0);
  glCreateBuffers(1, &ubo);
  // GL_DYNAMIC_STORAGE_BIT is what allows glNamedBufferSubData on it every frame.
  glNamedBufferStorage(ubo, sizeof(Constants), nullptr, GL_DYNAMIC_STORAGE_BIT);
  glCreateVertexArrays(1, &vao);
  glEnableVertexArrayAttrib(vao, 0);
  glEnableVertexArrayAttrib(vao, 1);
  // Offsets 0 and 12 and binding 0 with stride sizeof(Vertex) mirror the layer's input layout.
  glVertexArrayAttribFormat(vao, 0, 3, GL_FLOAT, GL_FALSE, 0);
  glVertexArrayAttribFormat(vao, 1, 2, GL_FLOAT, GL_FALSE, 12);
  glVertexArrayAttribBinding(vao, 0, 0);
  glVertexArrayAttribBinding(vao, 1, 0);
  glVertexArrayVertexBuffer(vao, 0, vbo, 0, sizeof(Vertex));
  const std::vector<uint8_t> checker = MakeChecker();
  glCreateTextures(GL_TEXTURE_2D, 1, &tex);
  // One level, like the layer's MipLevels 1.
  glTextureStorage2D(tex, 1, GL_RGBA8, 256, 256);
  glTextureSubImage2D(tex, 0, 0, 0, 256, 256, GL_RGBA, GL_UNSIGNED_BYTE, checker.data());
  // The handles are copied into locals so the frame lambda can name them; targets stays in scope
  // until the function returns.
  RawGlTargets targets(kWidth, kHeight, kShadowSize);
  const GLuint colour = targets.colour, shadow = targets.shadow, fbo = targets.fbo, shadowFbo = targets.shadowFbo,
               linear = targets.linear, comparison = targets.comparison;
  // Tightly packed rows of kWidth * 4 bytes.
  std::vector<uint8_t> pixels(size_t(kWidth) * kHeight * 4);
  const float clear[4] = {0.2f, 0.3f, 0.4f, 1};
  // Depth clears to 1, the farthest value, as on the layer side.
  const float one = 1;
  float time = 0;
  uint64_t checksum = 0;
  auto frame = [&] {
    device->MakeCurrent();  // the other side's context may be current
    const Constants c = MakeConstants(time += 0.01f);
    glNamedBufferSubData(ubo, 0, sizeof c, &c);
    glBindBufferBase(GL_UNIFORM_BUFFER, 0, ubo);
    glBindVertexArray(vao);
    // All state is set on every frame, so the frame does not depend on what set-up or earlier
    // frames left behind.
    glDisable(GL_CULL_FACE);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glDepthMask(GL_TRUE);
    // Shadow pass: depth only, since shadowProgram has no fragment stage.
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, shadowFbo);
    glClearNamedFramebufferfv(shadowFbo, GL_DEPTH, 0, &one);
    glViewport(0, 0, kShadowSize, kShadowSize);
    glUseProgram(shadowProgram);
    glDrawArrays(GL_TRIANGLES, 0, GLsizei(grid.size()));
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, fbo);
    glClearNamedFramebufferfv(fbo, GL_COLOR, 0, clear);
    glClearNamedFramebufferfv(fbo, GL_DEPTH, 0, &one);
    glViewport(0, 0, kWidth, kHeight);
    glUseProgram(main);
    glBindTextureUnit(0, tex);
    glBindSampler(0, linear);
    // The shadow texture is bound only after shadowFbo has stopped being the draw framebuffer.
    glBindTextureUnit(1, shadow);
    glBindSampler(1, comparison);
    glDrawArrays(GL_TRIANGLES, 0, GLsizei(grid.size()));
    // glGetTextureImage returns only once the drawing is done, so the readback is part of each
    // timed frame; the size argument bounds the write to pixels.
    glGetTextureImage(colour, 0, GL_RGBA, GL_UNSIGNED_BYTE, GLsizei(pixels.size()), pixels.data());
    // The same byte as the layer side, row 300 at byte 1600, with a tight pitch of 3200.
    checksum += pixels[size_t(kWidth) * 4 * (kHeight / 2) + kWidth * 2];
  };
  run(frame);
  // The other side's context may be current when run returns, and deletions must go to this one.
  device->MakeCurrent();
  benchmark::DoNotOptimize(checksum);
  // pixels still holds the last frame read.
  SaveFrame("raw.png", pixels.data(), kWidth * 4);
  glDeleteProgram(main);
  glDeleteProgram(shadowProgram);
  const GLuint buffers[2] = {vbo, ubo};
  glDeleteBuffers(2, buffers);
  glDeleteTextures(1, &tex);
  glDeleteVertexArrays(1, &vao);
  state.counters["triangles"] = double(grid.size() / 3);
}

// Per-draw cost: 1000 one-triangle draws, each after a whole update of a 96-byte constant
// buffer, as the renderer draws instances.
constexpr int kSmallDraws = 1000;
// The Object buffer is 64 bytes of matrix plus two float4s, 96 bytes, the size of the constant
// buffer and of object[] below.
const char* kSmallHlsl = R"(
cbuffer Object : register(b1) { float4x4 ObjectToImage; float4 InstanceColor; float4 Padding; };
float4 VS(float3 pos : POSITION) : SV_POSITION { return mul(float4(pos, 1), ObjectToImage); }
float4 PS(float4 p : SV_POSITION) : SV_TARGET { return InstanceColor; }
)";

void LayerSmallDraws(benchmark::State& state, const Runner& run) {
  Ref<Device> device;
  Ref<DeviceContext> ctx;
  if (FAILED(Device::Create(device.put(), ctx.put(), nullptr))) { state.SkipWithError("no device"); return; }
  Blob* vsCode = nullptr;
  Blob* psCode = nullptr;
  D3DX11CompileFromMemory(kSmallHlsl, std::strlen(kSmallHlsl), nullptr, nullptr, nullptr, "VS", "vs_4_0", 0, 0, nullptr, &vsCode, nullptr, nullptr);
  D3DX11CompileFromMemory(kSmallHlsl, std::strlen(kSmallHlsl), nullptr, nullptr, nullptr, "PS", "ps_4_0", 0, 0, nullptr, &psCode, nullptr, nullptr);
  // Adopted before the check, so a return on failure still releases whichever blob did compile.
  Ref<Blob> vsOwner = Ref<Blob>::Adopt(vsCode), psOwner = Ref<Blob>::Adopt(psCode);
  // Compile errors are not collected here; a failed stage only shows up as a null blob.
  if (!vsCode || !psCode) { state.SkipWithError("compile"); return; }
  Ref<VertexShader> vs;
  Ref<PixelShader> ps;
  device->CreateVertexShader(vsCode->GetBufferPointer(), vsCode->GetBufferSize(), nullptr, vs.put());
  device->CreatePixelShader(psCode->GetBufferPointer(), psCode->GetBufferSize(), nullptr, ps.put());
  const D3D11_INPUT_ELEMENT_DESC e{"POSITION", 0, DXGI_FORMAT_R32G32B32_FLOAT, 0, 0, D3D11_INPUT_PER_VERTEX_DATA, 0};
  Ref<InputLayout> layout;
  device->CreateInputLayout(&e, 1, vsCode->GetBufferPointer(), vsCode->GetBufferSize(), layout.put());
  // One small triangle in clip space at depth 0.5; stride 12 covers its three floats.
  const float tri[9] = {-0.1f, -0.1f, 0.5f, 0, 0.1f, 0.5f, 0.1f, -0.1f, 0.5f};
  D3D11_BUFFER_DESC vbd{sizeof tri, D3D11_USAGE_IMMUTABLE, D3D11_BIND_VERTEX_BUFFER, 0, 0, 0};
  D3D11_SUBRESOURCE_DATA init{tri, 0, 0};
  Ref<Buffer> vb, cb;
  device->CreateBuffer(&vbd, &init, vb.put());
  D3D11_BUFFER_DESC cbd{96, D3D11_USAGE_DEFAULT, D3D11_BIND_CONSTANT_BUFFER, 0, 0, 0};
  device->CreateBuffer(&cbd, nullptr, cb.put());
  D3D11_TEXTURE2D_DESC td;
  // A 64 x 64 float colour target with no depth buffer.
  td.Width = td.Height = 64;
  td.Format = DXGI_FORMAT_R32G32B32A32_FLOAT;
  td.BindFlags = D3D11_BIND_RENDER_TARGET;
  Ref<Texture2D> target;
  device->CreateTexture2D(&td, nullptr, target.put());
  Ref<RenderTargetView> rtv;
  device->CreateRenderTargetView(target.get(), nullptr, rtv.put());
  RenderTargetView* r = rtv.get();
  Buffer* vbs = vb.get();
  Buffer* cbs = cb.get();
  const uint32_t stride = 12, offset = 0;
  const D3D11_VIEWPORT viewport{0, 0, 64, 64, 0, 1};
  // object[0..15] is the matrix column by column, object[16..19] InstanceColor and object[20..23]
  // the padding.
  float object[24] = {};
  auto frame = [&] {
    ctx->OMSetRenderTargets(1, &r, nullptr);
    ctx->RSSetViewports(1, &viewport);
    ctx->IASetInputLayout(layout.get());
    ctx->IASetVertexBuffers(0, 1, &vbs, &stride, &offset);
    ctx->IASetPrimitiveTopology(D3D11_PRIMITIVE_TOPOLOGY_TRIANGLELIST);
    ctx->VSSetShader(vs.get(), nullptr, 0);
    ctx->PSSetShader(ps.get(), nullptr, 0);
    ctx->VSSetConstantBuffers(1, 1, &cbs);
    ctx->PSSetConstantBuffers(1, 1, &cbs);
    for (int i = 0; i < kSmallDraws; ++i) {
      object[0] = object[5] = object[10] = object[15] = 1;
      // Index 3 is column 0, row 3, and index 7 is column 1, row 3: the x and y translations.
      // Since x uses i % 10 and y uses i / 100, i = 37 goes to (0.5, -0.9), and i = 0 and i = 10
      // share one spot.
      object[3] = float(i % 10) * 0.2f - 0.9f;  // translation, column by column
      object[7] = float(i / 100) * 0.2f - 0.9f;
      // Only red changes, from 0 to 0.999; green, blue and alpha stay 0.
      object[16] = float(i) / kSmallDraws;
      // The whole 96 bytes are updated before every draw.
      ctx->UpdateSubresource(cb.get(), 0, nullptr, object, 0, 0);
      ctx->Draw(3, 0);
    }
    // Flush submits the work without waiting; the wait comes from glFinish.
    ctx->Flush();
  };
  // The driver compiles its shaders at the first draw; that is left out of the time.
  frame();
  // The device's context must be current for glFinish to wait on this side's work.
  device->MakeCurrent();
  glFinish();
  // glFinish inside the timed body counts each round's drawing to this side and not to the side
  // that runs next.
  run([&] {
    frame();
    device->MakeCurrent();
    glFinish();  // the round's drawing is counted to this side
  });
  // The counter reports draws per frame.
  state.counters["draws"] = kSmallDraws;
}

void RawGlSmallDraws(benchmark::State& state, const Runner& run) {
  Ref<Device> device;
  Ref<DeviceContext> ctx;
  if (FAILED(Device::Create(device.put(), ctx.put(), nullptr))) { state.SkipWithError("no device"); return; }
  device->MakeCurrent();
  // Both stages declare the same std140 block at binding 1: mat4 then two vec4s, 96 bytes laid out
  // like object[].
  const GLuint program = RawGlProgram({{GL_VERTEX_SHADER, R"(#version 450
layout(std140, binding = 1) uniform Object { mat4 ObjectToImage; vec4 InstanceColor; vec4 Padding; };
layout(location = 0) in vec3 pos;
void main() { gl_Position = vec4(pos, 1) * ObjectToImage; })"},
                                  {GL_FRAGMENT_SHADER, R"(#version 450
layout(std140, binding = 1) uniform Object { mat4 ObjectToImage; vec4 InstanceColor; vec4 Padding; };
layout(location = 0) out vec4 colour;
void main() { colour = InstanceColor; })"}});
  const float tri[9] = {-0.1f, -0.1f, 0.5f, 0, 0.1f, 0.5f, 0.1f, -0.1f, 0.5f};
  GLuint vbo, ubo, vao, target, fbo;
  glCreateBuffers(1, &vbo);
  glNamedBufferStorage(vbo, sizeof tri, tri, 0);
  glCreateBuffers(1, &ubo);
  // 96 bytes with dynamic storage for the per-draw updates.
  glNamedBufferStorage(ubo, 96, nullptr, GL_DYNAMIC_STORAGE_BIT);
  glCreateVertexArrays(1, &vao);
  glEnableVertexArrayAttrib(vao, 0);
  glVertexArrayAttribFormat(vao, 0, 3, GL_FLOAT, GL_FALSE, 0);
  glVertexArrayAttribBinding(vao, 0, 0);
  glVertexArrayVertexBuffer(vao, 0, vbo, 0, 12);
  glCreateTextures(GL_TEXTURE_2D, 1, &target);
  // RGBA32F matches the layer's R32G32B32A32_FLOAT target.
  glTextureStorage2D(target, 1, GL_RGBA32F, 64, 64);
  glCreateFramebuffers(1, &fbo);
  // Colour only; depth testing is left off, so no depth attachment is needed.
  glNamedFramebufferTexture(fbo, GL_COLOR_ATTACHMENT0, target, 0);
  float object[24] = {};
  auto frame = [&] {
    // Made current on every frame because the layer's context may be current.
    device->MakeCurrent();
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, fbo);
    glViewport(0, 0, 64, 64);
    glBindVertexArray(vao);
    glUseProgram(program);
    glBindBufferBase(GL_UNIFORM_BUFFER, 1, ubo);
    for (int i = 0; i < kSmallDraws; ++i) {
      object[0] = object[5] = object[10] = object[15] = 1;
      object[3] = float(i % 10) * 0.2f - 0.9f;
      object[7] = float(i / 100) * 0.2f - 0.9f;
      object[16] = float(i) / kSmallDraws;
      // sizeof object is 96, the whole buffer, as on the layer side.
      glNamedBufferSubData(ubo, 0, sizeof object, object);
      glDrawArrays(GL_TRIANGLES, 0, 3);
    }
    glFlush();
  };
  // An untimed first frame, so the driver's shader compilation is left out of the time.
  frame();
  glFinish();
  run([&] {
    frame();
    glFinish();
  });
  // Made current again so the deletions reach this context.
  device->MakeCurrent();
  glDeleteProgram(program);
  const GLuint buffers[2] = {vbo, ubo};
  glDeleteBuffers(2, buffers);
  glDeleteVertexArrays(1, &vao);
  glDeleteTextures(1, &target);
  glDeleteFramebuffers(1, &fbo);
  state.counters["draws"] = kSmallDraws;
}

// The layer and raw GL alternate in short rounds (Alternate.h); each side's scene is made first,
// then both run inside one another's runner.
template <class Layer, class Raw>
void Compare(benchmark::State& state, Layer layer, Raw raw, int rounds, int perRound) {
  // Nests the two builders: the layer builds its scene and calls its runner, inside which raw
  // builds its scene and calls its own, so both frames exist at once for bench::Alternate;
  // afterwards raw tears down before the layer. If either side skips, Alternate never runs.
  layer(state, [&](const std::function<void()>& layerFrame) {
    raw(state, [&](const std::function<void()>& rawFrame) {
      if (state.error_occurred()) return;
      bench::Alternate(state, rounds, perRound, layerFrame, rawFrame);
    });
  });
}

// 200 rounds of 3 frames each.
void SmallDraws_LayerVsRawGl(benchmark::State& state) { Compare(state, LayerSmallDraws, RawGlSmallDraws, 200, 3); }
// 60 rounds of 2 frames each.
void Frame_LayerVsRawGl(benchmark::State& state) { Compare(state, LayerFrame, RawGlFrame, 60, 2); }

}  // namespace

// One iteration per benchmark, since the repeated rounds happen inside Compare; times are reported
// in wall-clock milliseconds.
BENCHMARK(SmallDraws_LayerVsRawGl)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(Frame_LayerVsRawGl)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
// Supplies main, which runs the two registered benchmarks.
BENCHMARK_MAIN();
