// Test helpers for the device layer: a device on llvmpipe, HLSL compiled into shaders, a float
// render target that is drawn into and read back through a staging texture.
#pragma once
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "platform/gpu/Gpu.h"
#include "platform/gpu/HlslCompiler.h"

namespace gpu::test {

using Pixel = std::array<float, 4>;

// Compiles HLSL source for one entry point and profile. Any text the compiler reports is copied
// into errors when given; otherwise it fails the current test. The returned Ref is null when the
// compiler produced no code.
inline Ref<Blob> Compile(const std::string& source, const char* entry, const char* profile, std::string* errors = nullptr) {
  Blob* code = nullptr;
  Blob* messages = nullptr;
  D3DX11CompileFromMemory(source.c_str(), source.size(), nullptr, nullptr, nullptr, entry, profile, 2048, 0, nullptr, &code,
                          &messages, nullptr);
  if (messages) {
    if (errors) *errors = static_cast<const char*>(messages->GetBufferPointer());
    else ADD_FAILURE() << static_cast<const char*>(messages->GetBufferPointer());
    messages->Release();
  }
  return Ref<Blob>::Adopt(code);
}

// Each test gets a fresh device and context from SetUp. Target sets up the render target and the
// width that At indexes by, and ReadBack copies the target back for checks.
class GpuTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // ASSERT in SetUp stops the test before any helper can use a null device.
    ASSERT_EQ(Device::Create(m_Device.put(), m_Context.put(), nullptr), S_OK);
  }

  void TearDown() override {
    // Guarded because a failed SetUp leaves the context null.
    if (m_Context) m_Context->ClearState();
  }

  // A shader of one stage compiled from src (entry point and profile) and made by the device.
  template <class S>
  Ref<S> MakeShader(const std::string& src, const char* entry, const char* profile,
                    HRESULT (Device::*create)(const void*, size_t, void*, S**), Ref<Blob>* code = nullptr) {
    // When compilation fails, the shader stays null and the failure has already been reported by
    // Compile.
    Ref<Blob> blob = Compile(src, entry, profile);
    Ref<S> shader;
    if (blob) {
      // The creation function is a Device member pointer, so one body serves the vertex, pixel and
      // geometry stages. On failure the driver log is appended to the message.
      EXPECT_EQ((m_Device.get()->*create)(blob->GetBufferPointer(), blob->GetBufferSize(), nullptr, shader.put()), S_OK)
          << m_Device->LastDriverLog();
    }
    // The byte code is handed out even when shader creation failed. A vertex shader's code is
    // needed to build an input layout.
    if (code) *code = blob;
    return shader;
  }
  Ref<VertexShader> Vs(const std::string& src, Ref<Blob>* code = nullptr) {
    return MakeShader(src, "VS", "vs_4_0", &Device::CreateVertexShader, code);
  }
  Ref<PixelShader> Ps(const std::string& src) { return MakeShader(src, "PS", "ps_4_0", &Device::CreatePixelShader); }
  Ref<GeometryShader> Gs(const std::string& src) { return MakeShader(src, "GS", "gs_4_0", &Device::CreateGeometryShader); }

  Ref<Texture2D> Texture(uint32_t w, uint32_t h, DXGI_FORMAT format, uint32_t bind, const void* data = nullptr,
                         uint32_t pitch = 0, D3D11_USAGE usage = D3D11_USAGE_DEFAULT, uint32_t cpu = 0) {
    D3D11_TEXTURE2D_DESC d;
    d.Width = w; d.Height = h; d.Format = format; d.BindFlags = bind; d.Usage = usage; d.CPUAccessFlags = cpu;
    // Initial data is passed only when data is non-null. pitch is the byte length of one source
    // row.
    D3D11_SUBRESOURCE_DATA init{data, pitch, 0};
    Ref<Texture2D> t;
    EXPECT_EQ(m_Device->CreateTexture2D(&d, data ? &init : nullptr, t.put()), S_OK);
    return t;
  }
  Ref<ShaderResourceView> Srv(Resource* r, DXGI_FORMAT format = DXGI_FORMAT_UNKNOWN) {
    Ref<ShaderResourceView> v;
    D3D11_SHADER_RESOURCE_VIEW_DESC d;
    d.Format = format;
    d.ViewDimension = D3D11_SRV_DIMENSION_TEXTURE2D;
    // With UNKNOWN, no description is passed and the view is derived from the resource. Otherwise
    // a 2D view of the given format is made, which a typeless texture needs.
    EXPECT_EQ(m_Device->CreateShaderResourceView(r, format == DXGI_FORMAT_UNKNOWN ? nullptr : &d, v.put()), S_OK);
    return v;
  }
  Ref<Buffer> ConstantBuffer(const void* data, uint32_t size) {
    D3D11_BUFFER_DESC d;
    d.ByteWidth = size;
    d.BindFlags = D3D11_BIND_CONSTANT_BUFFER;
    Ref<Buffer> b;
    EXPECT_EQ(m_Device->CreateBuffer(&d, nullptr, b.put()), S_OK);
    // The buffer is made empty and then filled whole with UpdateSubresource, so data must be at
    // least size bytes.
    if (b && data) m_Context->UpdateSubresource(b.get(), 0, nullptr, data, 0, 0);
    return b;
  }
  Ref<Buffer> VertexBuffer(const void* data, uint32_t size) {
    D3D11_BUFFER_DESC d;
    d.ByteWidth = size;
    // An immutable buffer cannot be written later, so its contents must be given here at creation.
    d.Usage = D3D11_USAGE_IMMUTABLE;
    d.BindFlags = D3D11_BIND_VERTEX_BUFFER;
    D3D11_SUBRESOURCE_DATA init{data, 0, 0};
    Ref<Buffer> b;
    EXPECT_EQ(m_Device->CreateBuffer(&d, &init, b.put()), S_OK);
    return b;
  }

  // Binds a rasterizer state made from the description (culling off unless it says otherwise).
  void Rasterize(D3D11_RASTERIZER_DESC rd) {
    Ref<RasterizerState> rs;
    ASSERT_EQ(m_Device->CreateRasterizerState(&rd, rs.put()), S_OK);
    m_Context->RSSetState(rs.get());
  }
  static D3D11_RASTERIZER_DESC NoCull() {
    D3D11_RASTERIZER_DESC rd;
    // Only the cull mode is set; every other field keeps the description's own initial value.
    rd.CullMode = D3D11_CULL_NONE;
    return rd;
  }

  // A w x h RGBA32F target bound with a viewport over it (and a depth buffer when asked).
  void Target(uint32_t w, uint32_t h, bool depth = false) {
    // m_W is what At uses to index read-back pixels.
    m_W = w; m_H = h;
    m_Color = Texture(w, h, DXGI_FORMAT_R32G32B32A32_FLOAT, D3D11_BIND_RENDER_TARGET | D3D11_BIND_SHADER_RESOURCE);
    ASSERT_EQ(m_Device->CreateRenderTargetView(m_Color.get(), nullptr, m_Rtv.put()), S_OK);
    if (depth) {
      // The texture is typeless so that it can be viewed both as D32_FLOAT depth and as a shader
      // resource. ReadBack reads it as one float per texel.
      m_Depth = Texture(w, h, DXGI_FORMAT_R32_TYPELESS, D3D11_BIND_DEPTH_STENCIL | D3D11_BIND_SHADER_RESOURCE);
      D3D11_DEPTH_STENCIL_VIEW_DESC dd;
      dd.Format = DXGI_FORMAT_D32_FLOAT;
      ASSERT_EQ(m_Device->CreateDepthStencilView(m_Depth.get(), &dd, m_Dsv.put()), S_OK);
      // Depth is cleared to 1, the far end of the viewport's 0 to 1 range, so the first fragment
      // at any depth passes a less-than test.
      m_Context->ClearDepthStencilView(m_Dsv.get(), D3D11_CLEAR_DEPTH, 1.0f, 0);
    }
    const float clear[4] = {0, 0, 0, 0};
    m_Context->ClearRenderTargetView(m_Rtv.get(), clear);
    RenderTargetView* rtv = m_Rtv.get();
    // m_Dsv is null unless a depth target was made, which binds colour only.
    m_Context->OMSetRenderTargets(1, &rtv, m_Dsv.get());
    D3D11_VIEWPORT vp{0, 0, float(w), float(h), 0, 1};
    m_Context->RSSetViewports(1, &vp);
  }

  // Draws `count` vertices with the shaders and no vertex buffer (positions from SV_VertexID).
  void DrawWith(VertexShader* vs, PixelShader* ps, uint32_t count, GeometryShader* gs = nullptr) {
    m_Context->VSSetShader(vs, nullptr, 0);
    m_Context->GSSetShader(gs, nullptr, 0);
    m_Context->PSSetShader(ps, nullptr, 0);
    // With a triangle list, count should be a multiple of 3; kFullScreenVs needs 3.
    m_Context->IASetPrimitiveTopology(D3D11_PRIMITIVE_TOPOLOGY_TRIANGLELIST);
    m_Context->Draw(count, 0);
  }

  // Copies the texture (the colour target by default) into a CPU-readable staging copy and returns
  // its texels row by row.
  std::vector<Pixel> ReadBack(Texture2D* source = nullptr) {
    Texture2D* src = source ? source : m_Color.get();
    D3D11_TEXTURE2D_DESC d;
    src->GetDesc(&d);
    Ref<Texture2D> staging = Texture(d.Width, d.Height, d.Format, 0, nullptr, 0, D3D11_USAGE_STAGING, D3D11_CPU_ACCESS_READ);
    m_Context->CopyResource(staging.get(), src);
    D3D11_MAPPED_SUBRESOURCE m;
    EXPECT_EQ(m_Context->Map(staging.get(), 0, D3D11_MAP_READ, 0, &m), S_OK);
    std::vector<Pixel> out(size_t(d.Width) * d.Height);
    for (uint32_t y = 0; y < d.Height; ++y) {
      // Rows are found by RowPitch, which can be longer than the width times the texel size.
      const float* row = reinterpret_cast<const float*>(static_cast<const uint8_t*>(m.pData) + size_t(y) * m.RowPitch);
      for (uint32_t x = 0; x < d.Width; ++x) {
        // Single-float formats come back as {value, 0, 0, 0}. Any other format is read as four
        // floats per texel, so only RGBA32F-sized texels read correctly.
        if (d.Format == DXGI_FORMAT_R32_TYPELESS || d.Format == DXGI_FORMAT_R32_FLOAT) out[y * d.Width + x] = {row[x], 0, 0, 0};
        else out[y * d.Width + x] = {row[4 * x], row[4 * x + 1], row[4 * x + 2], row[4 * x + 3]};
      }
    }
    m_Context->Unmap(staging.get(), 0);
    return out;
  }
  // Indexes by the width of the last Target, so p must come from a texture of that width.
  Pixel At(const std::vector<Pixel>& p, uint32_t x, uint32_t y) const { return p[size_t(y) * m_W + x]; }

  Ref<Device> m_Device;
  Ref<DeviceContext> m_Context;
  Ref<Texture2D> m_Color, m_Depth;
  Ref<RenderTargetView> m_Rtv;
  Ref<DepthStencilView> m_Dsv;
  uint32_t m_W = 0, m_H = 0;
};

// A vertex shader that makes one full-screen triangle from SV_VertexID, with UV 0..1 over the
// screen (v downwards).
inline const char* kFullScreenVs = R"(
struct VS_OUT { float4 Pos : SV_POSITION; float2 UV : TEXCOORD0; };
VS_OUT VS(uint id : SV_VertexID) {
  VS_OUT o;
  float2 uv = float2((id << 1) & 2, id & 2);
  o.UV = uv;
  o.Pos = float4(uv * float2(2, -2) + float2(-1, 1), 0.5, 1);
  return o;
}
)";

}  // namespace gpu::test
