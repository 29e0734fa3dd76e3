// Device objects: argument checks, lifetime and GL object accounting, the swap chain.
#include <epoxy/egl.h>

#include <cstring>
#include <functional>

#include "platform/gpu/testing/GpuTestUtil.h"
#include "platform/gpu/SwapChain.h"

namespace gpu::test {
namespace {

using Devices = GpuTest;

// Each case starts from a valid 4x4 RGBA8 shader-resource description and changes one field. Every
// change must be refused with E_INVALIDARG and the out-pointer cleared, while the unchanged
// description must succeed.
TEST_F(Devices, BadDescriptionsAreRefusedWithoutAnObject) {
  const auto tex2d = [&](std::function<void(D3D11_TEXTURE2D_DESC&)> change, bool withData = false) {
    D3D11_TEXTURE2D_DESC d;
    d.Width = d.Height = 4;
    d.Format = DXGI_FORMAT_R8G8B8A8_UNORM;
    d.BindFlags = D3D11_BIND_SHADER_RESOURCE;
    change(d);
    const uint8_t pixels[4 * 4 * 4] = {};
    // Rows of initial data are 16 bytes apart: four RGBA8 texels per row of the 4-texel-wide
    // texture.
    D3D11_SUBRESOURCE_DATA init{pixels, 16, 0};
    // A non-null starting value shows whether a refused call clears the out-pointer.
    Texture2D* t = reinterpret_cast<Texture2D*>(1);
    const HRESULT hr = m_Device->CreateTexture2D(&d, withData ? &init : nullptr, &t);
    if (FAILED(hr)) {
      EXPECT_EQ(t, nullptr);
    }
    // A texture that was created is released at once; only the result matters.
    if (SUCCEEDED(hr)) t->Release();
    return hr;
  };
  const struct {
    const char* name;
    std::function<void(D3D11_TEXTURE2D_DESC&)> change;
  } textures[] = {
      {"zero width", [](auto& d) { d.Width = 0; }},
      {"too wide", [](auto& d) { d.Width = 16385; }},
      {"unknown format", [](auto& d) { d.Format = DXGI_FORMAT(9999); }},
      {"too many mips", [](auto& d) { d.MipLevels = 4; }},
      {"multisampled", [](auto& d) { d.SampleDesc.Count = 4; }},
      {"depth format as render target", [](auto& d) { d.Format = DXGI_FORMAT_R32_TYPELESS; d.BindFlags = D3D11_BIND_RENDER_TARGET; }},
      {"colour format as depth", [](auto& d) { d.BindFlags = D3D11_BIND_DEPTH_STENCIL; }},
      {"compressed render target", [](auto& d) { d.Format = DXGI_FORMAT_BC1_UNORM; d.BindFlags = D3D11_BIND_RENDER_TARGET; }},
      {"compressed odd size", [](auto& d) { d.Format = DXGI_FORMAT_BC1_UNORM; d.Width = 6; }},
      {"cube not square", [](auto& d) { d.MiscFlags = D3D11_RESOURCE_MISC_TEXTURECUBE; d.ArraySize = 6; d.Height = 2; }},
      {"cube of five", [](auto& d) { d.MiscFlags = D3D11_RESOURCE_MISC_TEXTURECUBE; d.ArraySize = 5; }},
      {"staging with binding", [](auto& d) { d.Usage = D3D11_USAGE_STAGING; d.CPUAccessFlags = D3D11_CPU_ACCESS_READ; }},
      {"staging without access", [](auto& d) { d.Usage = D3D11_USAGE_STAGING; d.BindFlags = 0; }},
      {"dynamic with mips", [](auto& d) { d.Usage = D3D11_USAGE_DYNAMIC; d.CPUAccessFlags = D3D11_CPU_ACCESS_WRITE; d.MipLevels = 2; }},
      {"default with cpu access", [](auto& d) { d.CPUAccessFlags = D3D11_CPU_ACCESS_READ; }},
      {"immutable without data", [](auto& d) { d.Usage = D3D11_USAGE_IMMUTABLE; }},
  };
  for (const auto& c : textures) EXPECT_EQ(tex2d(c.change), E_INVALIDARG) << c.name;
  EXPECT_EQ(tex2d([](auto&) {}), S_OK);
  // A null description, with no data and no out-pointer, is refused.
  EXPECT_EQ(m_Device->CreateTexture2D(nullptr, nullptr, nullptr), E_INVALIDARG);

  // Builds one buffer description from the arguments and returns only the result, releasing any
  // buffer created. The data block is 16 bytes longer than the requested size.
  const auto buffer = [&](uint32_t size, D3D11_USAGE usage, uint32_t bind, uint32_t cpu, bool data) {
    D3D11_BUFFER_DESC d{size, usage, bind, cpu, 0, 0};
    std::vector<uint8_t> bytes(size + 16);
    D3D11_SUBRESOURCE_DATA init{bytes.data(), 0, 0};
    Buffer* b = nullptr;
    const HRESULT hr = m_Device->CreateBuffer(&d, data ? &init : nullptr, &b);
    if (b) b->Release();
    return hr;
  };
  EXPECT_EQ(buffer(0, D3D11_USAGE_DEFAULT, D3D11_BIND_CONSTANT_BUFFER, 0, false), E_INVALIDARG);
  EXPECT_EQ(buffer(20, D3D11_USAGE_DEFAULT, D3D11_BIND_CONSTANT_BUFFER, 0, false), E_INVALIDARG);  // not whole registers
  // A size one register past 65536 bytes is refused for a constant buffer.
  EXPECT_EQ(buffer(65536 + 16, D3D11_USAGE_DEFAULT, D3D11_BIND_CONSTANT_BUFFER, 0, false), E_INVALIDARG);
  // An immutable buffer must come with initial data.
  EXPECT_EQ(buffer(48, D3D11_USAGE_IMMUTABLE, D3D11_BIND_VERTEX_BUFFER, 0, false), E_INVALIDARG);
  // A dynamic buffer without CPU write access is refused. The same buffer with write access
  // succeeds a few lines below.
  EXPECT_EQ(buffer(48, D3D11_USAGE_DYNAMIC, D3D11_BIND_VERTEX_BUFFER, 0, false), E_INVALIDARG);
  // One buffer may not be bound as both a vertex and a constant buffer.
  EXPECT_EQ(buffer(48, D3D11_USAGE_DEFAULT, D3D11_BIND_VERTEX_BUFFER | D3D11_BIND_CONSTANT_BUFFER, 0, false), E_INVALIDARG);
  EXPECT_EQ(buffer(48, D3D11_USAGE_DYNAMIC, D3D11_BIND_VERTEX_BUFFER, D3D11_CPU_ACCESS_WRITE, false), S_OK);
  EXPECT_EQ(buffer(72, D3D11_USAGE_DEFAULT, D3D11_BIND_VERTEX_BUFFER, 0, true), S_OK);

  Ref<Texture2D> plain = Texture(4, 4, DXGI_FORMAT_R8G8B8A8_UNORM, D3D11_BIND_SHADER_RESOURCE);
  Ref<RenderTargetView> rtv;
  Ref<DepthStencilView> dsv;
  Ref<ShaderResourceView> srv;
  EXPECT_EQ(m_Device->CreateRenderTargetView(plain.get(), nullptr, rtv.put()), E_INVALIDARG);  // not bound as target
  EXPECT_EQ(m_Device->CreateDepthStencilView(plain.get(), nullptr, dsv.put()), E_INVALIDARG);
  EXPECT_EQ(m_Device->CreateShaderResourceView(nullptr, nullptr, srv.put()), E_INVALIDARG);
  D3D11_SHADER_RESOURCE_VIEW_DESC sd;
  sd.ViewDimension = D3D11_SRV_DIMENSION_TEXTURE3D;
  // A 3D view of a 2D texture is refused.
  EXPECT_EQ(m_Device->CreateShaderResourceView(plain.get(), &sd, srv.put()), E_INVALIDARG);
  sd.ViewDimension = D3D11_SRV_DIMENSION_TEXTURE2D;
  sd.MostDetailedMip = 1;
  // A MostDetailedMip of 1 is refused on this texture.
  EXPECT_EQ(m_Device->CreateShaderResourceView(plain.get(), &sd, srv.put()), E_INVALIDARG);
  sd.MostDetailedMip = 0;
  sd.Format = DXGI_FORMAT_R32_FLOAT;
  // A view format other than the texture's RGBA8 is refused.
  EXPECT_EQ(m_Device->CreateShaderResourceView(plain.get(), &sd, srv.put()), E_INVALIDARG);

  D3D11_SAMPLER_DESC bad;
  bad.Filter = D3D11_FILTER(0x33);
  Ref<SamplerState> sampler;
  EXPECT_EQ(m_Device->CreateSamplerState(&bad, sampler.put()), E_INVALIDARG);
  bad = {};
  // Address mode 9 lies outside the D3D11 enumeration, whose values run from 1 to 5.
  bad.AddressU = D3D11_TEXTURE_ADDRESS_MODE(9);
  EXPECT_EQ(m_Device->CreateSamplerState(&bad, sampler.put()), E_INVALIDARG);
  D3D11_RASTERIZER_DESC rd;
  // Cull mode 0 lies below D3D11_CULL_NONE, which is 1.
  rd.CullMode = D3D11_CULL_MODE(0);
  Ref<RasterizerState> rs;
  EXPECT_EQ(m_Device->CreateRasterizerState(&rd, rs.put()), E_INVALIDARG);
  D3D11_BLEND_DESC bd;
  bd.RenderTarget[0].BlendEnable = true;
  // D3D11 does not allow colour factors such as SRC_COLOR for alpha blending.
  bd.RenderTarget[0].SrcBlendAlpha = D3D11_BLEND_SRC_COLOR;
  Ref<BlendState> bs;
  EXPECT_EQ(m_Device->CreateBlendState(&bd, bs.put()), E_INVALIDARG);
  D3D11_DEPTH_STENCIL_DESC dd;
  // Comparison 0 lies below D3D11_COMPARISON_NEVER, which is 1.
  dd.DepthFunc = D3D11_COMPARISON_FUNC(0);
  Ref<DepthStencilState> ds;
  EXPECT_EQ(m_Device->CreateDepthStencilState(&dd, ds.put()), E_INVALIDARG);
  Ref<InputLayout> il;
  const D3D11_INPUT_ELEMENT_DESC e{"POSITION", 0, DXGI_FORMAT_R32G32B32_FLOAT, 0, 0, D3D11_INPUT_PER_VERTEX_DATA, 0};
  // An input layout is refused without byte code to match its elements against.
  EXPECT_EQ(m_Device->CreateInputLayout(&e, 1, nullptr, 0, il.put()), E_INVALIDARG);
}

// Calls that D3D answers with nothing (no result) must not crash on bad input either.
TEST_F(Devices, ContextCallsSurviveBadArguments) {
  Ref<Texture2D> staging = Texture(2, 2, DXGI_FORMAT_R32G32B32A32_FLOAT, 0, nullptr, 0, D3D11_USAGE_STAGING, D3D11_CPU_ACCESS_READ);
  Ref<Texture2D> small = Texture(1, 1, DXGI_FORMAT_R32G32B32A32_FLOAT, D3D11_BIND_SHADER_RESOURCE);
  Ref<Texture2D> rgba8 = Texture(2, 2, DXGI_FORMAT_R8G8B8A8_UNORM, D3D11_BIND_SHADER_RESOURCE);
  m_Context->CopyResource(nullptr, staging.get());
  m_Context->CopyResource(staging.get(), small.get());  // sizes differ
  m_Context->CopyResource(staging.get(), rgba8.get());  // formats differ
  const D3D11_BOX huge{0, 0, 0, 100, 100, 1}, empty{1, 1, 0, 1, 1, 1};
  m_Context->CopySubresourceRegion(staging.get(), 0, 0, 0, 0, small.get(), 0, &huge);
  m_Context->CopySubresourceRegion(staging.get(), 0, 0, 0, 0, small.get(), 0, &empty);
  // The source subresource 5 does not exist on a 1x1 texture, which can have no mip beyond the
  // first.
  m_Context->CopySubresourceRegion(staging.get(), 0, 1, 1, 0, small.get(), 5, nullptr);
  // The destination x lies far beyond the 2x2 staging texture.
  m_Context->CopySubresourceRegion(staging.get(), 0, 0xffffffffu, 0, 0, small.get(), 0, nullptr);
  m_Context->UpdateSubresource(small.get(), 0, &huge, nullptr, 0, 0);
  const float data[400] = {};
  // The box reaches 100x100 on a 1x1 texture, this time with data to read.
  m_Context->UpdateSubresource(small.get(), 0, &huge, data, 0, 0);
  m_Context->UpdateSubresource(small.get(), 3, nullptr, data, 0, 0);
  D3D11_MAPPED_SUBRESOURCE m;
  EXPECT_EQ(m_Context->Map(small.get(), 0, D3D11_MAP_READ, 0, &m), E_INVALIDARG);  // not CPU-readable
  EXPECT_EQ(m_Context->Map(staging.get(), 1, D3D11_MAP_READ, 0, &m), E_INVALIDARG);
  // A staging texture created with read access only refuses a write map.
  EXPECT_EQ(m_Context->Map(staging.get(), 0, D3D11_MAP_WRITE, 0, &m), E_INVALIDARG);
  EXPECT_EQ(m_Context->Map(nullptr, 0, D3D11_MAP_READ, 0, &m), E_INVALIDARG);
  EXPECT_EQ(m_Context->Map(staging.get(), 0, D3D11_MAP_READ, 0, nullptr), E_INVALIDARG);
  m_Context->Unmap(staging.get(), 0);  // not mapped
  m_Context->Unmap(nullptr, 7);
  // Start slots and counts that run past each stage's limits, passed with null arrays.
  m_Context->PSSetShaderResources(120, 20, nullptr);
  m_Context->PSSetConstantBuffers(0, 15, nullptr);
  m_Context->VSSetSamplers(16, 1, nullptr);
  m_Context->IASetVertexBuffers(31, 2, nullptr, nullptr, nullptr);
  m_Context->OMSetRenderTargets(9, nullptr, nullptr);
  m_Context->RSSetViewports(1, nullptr);
  m_Context->ClearRenderTargetView(nullptr, nullptr);
  m_Context->ClearDepthStencilView(nullptr, D3D11_CLEAR_DEPTH, 1, 0);
  // Draws without a shader, a target, a topology, a layout or with a vertex range past the buffer.
  m_Context->Draw(3, 0);
  Target(2, 2);
  Ref<Blob> code;
  auto vs = Vs("float4 VS(float4 p : POSITION) : SV_POSITION { return p; }", &code);
  // Each later draw adds one more missing piece: a shader, then a topology, then a layout, then a
  // vertex buffer.
  m_Context->VSSetShader(vs.get(), nullptr, 0);
  m_Context->Draw(3, 0);
  m_Context->IASetPrimitiveTopology(D3D11_PRIMITIVE_TOPOLOGY_TRIANGLELIST);
  m_Context->Draw(3, 0);
  const D3D11_INPUT_ELEMENT_DESC e{"POSITION", 0, DXGI_FORMAT_R32G32B32_FLOAT, 0, 0, D3D11_INPUT_PER_VERTEX_DATA, 0};
  Ref<InputLayout> il;
  ASSERT_EQ(m_Device->CreateInputLayout(&e, 1, code->GetBufferPointer(), code->GetBufferSize(), il.put()), S_OK);
  m_Context->IASetInputLayout(il.get());
  m_Context->Draw(3, 0);
  const float tri[9] = {-1, -1, 0.5f, -1, 3, 0.5f, 3, -1, 0.5f};
  Ref<Buffer> vb = VertexBuffer(tri, sizeof tri);
  Buffer* b = vb.get();
  const uint32_t stride = 12, offset = 0;
  m_Context->IASetVertexBuffers(0, 1, &b, &stride, &offset);
  m_Context->Draw(4, 0);           // one vertex too many
  // The start vertex lies far past the three-vertex buffer.
  m_Context->Draw(3, 0xfffffff0u);
  // The Ref returned by Ps is destroyed at the end of this statement, so the draw below depends on
  // the reference the context takes when binding.
  m_Context->PSSetShader(Ps("float4 PS() : SV_TARGET { return 1; }").get(), nullptr, 0);
  m_Context->Draw(3, 0);
  EXPECT_EQ(ReadBack()[0][0], 1.0f);  // the good draw still works after all that
}

// Every GL object goes with the last reference to what owns it, whatever the release order.
TEST_F(Devices, ReleasingEverythingLeavesNoGlObjects) {
  // Counts live GL objects before and after a block that creates one of each kind, binds them and
  // draws. Once the context is cleared and every reference from the block is gone, the count must
  // be back to the starting value.
  const int before = m_Device->LiveGlObjects();
  {
    Target(4, 4, true);
    Ref<Blob> code;
    auto vs = Vs("float4 VS(float4 p : POSITION) : SV_POSITION { return p; }", &code);
    auto ps = Ps("Texture2D t : register(t0); SamplerState s : register(s0); cbuffer C : register(b0) { float4 K; };\n"
                 "float4 PS(float4 p : SV_POSITION) : SV_TARGET { return t.Sample(s, p.xy) + K; }");
    const D3D11_INPUT_ELEMENT_DESC e{"POSITION", 0, DXGI_FORMAT_R32G32B32_FLOAT, 0, 0, D3D11_INPUT_PER_VERTEX_DATA, 0};
    Ref<InputLayout> il;
    ASSERT_EQ(m_Device->CreateInputLayout(&e, 1, code->GetBufferPointer(), code->GetBufferSize(), il.put()), S_OK);
    const float tri[9] = {-1, -1, 0.5f, -1, 3, 0.5f, 3, -1, 0.5f};
    Ref<Buffer> vb = VertexBuffer(tri, sizeof tri);
    const float k[4] = {1, 0, 0, 1};
    Ref<Buffer> cb = ConstantBuffer(k, 16);
    Ref<Texture2D> tex = Texture(2, 2, DXGI_FORMAT_R8G8B8A8_UNORM, D3D11_BIND_SHADER_RESOURCE);
    D3D11_SHADER_RESOURCE_VIEW_DESC sd;
    sd.ViewDimension = D3D11_SRV_DIMENSION_TEXTURE2DARRAY;  // a GL texture view of its own
    Ref<ShaderResourceView> arrayView;
    ASSERT_EQ(m_Device->CreateShaderResourceView(tex.get(), &sd, arrayView.put()), S_OK);
    auto srv = Srv(tex.get());
    D3D11_SAMPLER_DESC ssd;
    Ref<SamplerState> sampler;
    ASSERT_EQ(m_Device->CreateSamplerState(&ssd, sampler.put()), S_OK);
    Buffer* b = vb.get();
    Buffer* c = cb.get();
    ShaderResourceView* v = srv.get();
    SamplerState* s = sampler.get();
    const uint32_t stride = 12, offset = 0;
    m_Context->IASetInputLayout(il.get());
    m_Context->IASetVertexBuffers(0, 1, &b, &stride, &offset);
    m_Context->PSSetConstantBuffers(0, 1, &c);
    m_Context->PSSetShaderResources(0, 1, &v);
    m_Context->PSSetSamplers(0, 1, &s);
    DrawWith(vs.get(), ps.get(), 3);
    EXPECT_GT(m_Device->LiveGlObjects(), before);
    // ClearState drops the context's references. The fixture's colour, depth and view members
    // outlive this block, so they are emptied too.
    m_Context->ClearState();
    m_Color = {}; m_Depth = {}; m_Rtv = {}; m_Dsv = {};
  }
  EXPECT_EQ(m_Device->LiveGlObjects(), before);
}

// The context and the device are released first, while a texture and its view are still held. The
// view must then still hand back a working device, and everything is freed only with the last
// child.
TEST(DeviceLifetime, ChildrenOutliveTheirDeviceReference) {
  Device* device = nullptr;
  DeviceContext* context = nullptr;
  ASSERT_EQ(Device::Create(&device, &context, nullptr), S_OK);
  D3D11_TEXTURE2D_DESC d;
  d.Width = d.Height = 2;
  d.Format = DXGI_FORMAT_R32G32B32A32_FLOAT;
  d.BindFlags = D3D11_BIND_RENDER_TARGET;
  Texture2D* t = nullptr;
  ASSERT_EQ(device->CreateTexture2D(&d, nullptr, &t), S_OK);
  RenderTargetView* rtv = nullptr;
  ASSERT_EQ(device->CreateRenderTargetView(t, nullptr, &rtv), S_OK);
  context->OMSetRenderTargets(1, &rtv, nullptr);
  context->Release();
  device->Release();  // the view and the texture still hold on
  const float c[4] = {1, 2, 3, 4};
  Device* owner = nullptr;
  // GetDevice returns a counted reference, which is released further down.
  rtv->GetDevice(&owner);
  ASSERT_NE(owner, nullptr);
  Ref<DeviceContext> again;
  owner->GetImmediateContext(again.put());
  again->ClearRenderTargetView(rtv, c);
  // The context reference is dropped before the device reference.
  again = {};
  owner->Release();
  t->Release();
  rtv->Release();  // the device goes with its last child
}

TEST(SwapChainTest, PresentHandsTheBackBufferToTheWindow) {
  // A 5x3 window, so the size check below shows that the zero-size description took the window's
  // client size.
  HeadlessPresentTarget window(5, 3);
  DXGI_SWAP_CHAIN_DESC desc;  // size from the window
  SwapChain* chain = nullptr;
  Device* device = nullptr;
  DeviceContext* context = nullptr;
  ASSERT_EQ(D3D11CreateDeviceAndSwapChain(&window, &desc, &chain, &device, nullptr, &context), S_OK);
  // Adopt takes over the references the creation call returned, without adding one.
  Ref<SwapChain> chainRef = Ref<SwapChain>::Adopt(chain);
  Ref<Device> deviceRef = Ref<Device>::Adopt(device);
  Ref<DeviceContext> contextRef = Ref<DeviceContext>::Adopt(context);
  // Each frame fetches the back buffer, clears it through a fresh view and presents. back and rtv
  // are released when the lambda returns, so no reference stays out between frames.
  auto clearAndPresent = [&](const float colour[4]) {
    Ref<Texture2D> back;
    ASSERT_EQ(chain->GetBuffer(0, back.put()), S_OK);
    Ref<RenderTargetView> rtv;
    ASSERT_EQ(device->CreateRenderTargetView(back.get(), nullptr, rtv.put()), S_OK);
    context->ClearRenderTargetView(rtv.get(), colour);
    ASSERT_EQ(chain->Present(0, 0), S_OK);
  };
  const float red[4] = {1, 0, 0, 1};
  clearAndPresent(red);
  ASSERT_EQ(window.FramesReceived(), 1);
  EXPECT_EQ(window.FrameWidth(), 5);
  EXPECT_EQ(window.FrameHeight(), 3);
  const std::vector<uint8_t> redPixel = {255, 0, 0, 255};
  // At 4 bytes per pixel with 20-byte rows, bytes 56 to 59 are pixel 14: row 2, column 4, the last
  // pixel of the frame.
  EXPECT_EQ(std::vector<uint8_t>(window.LastFrame().begin() + 56, window.LastFrame().begin() + 60), redPixel);

  Texture2D* held = nullptr;
  ASSERT_EQ(chain->GetBuffer(0, &held), S_OK);
  EXPECT_EQ(chain->ResizeBuffers(1, 8, 2, DXGI_FORMAT_R8G8B8A8_UNORM, 0), E_FAIL);  // a reference is still out
  held->Release();
  window.Resize(8, 2);
  // Width and height 0 take the window's new 8x2 client size, which FrameWidth confirms below.
  ASSERT_EQ(chain->ResizeBuffers(1, 0, 0, DXGI_FORMAT_R8G8B8A8_UNORM, 0), S_OK);
  const float blue[4] = {0, 0, 1, 1};
  clearAndPresent(blue);
  EXPECT_EQ(window.FrameWidth(), 8);
  // Byte 2 is the blue channel of the first pixel.
  EXPECT_EQ(window.LastFrame()[2], 255);
  // A clear not yet presented, whose view the caller released, keeps no reference out.
  {
    Ref<Texture2D> back;
    ASSERT_EQ(chain->GetBuffer(0, back.put()), S_OK);
    Ref<RenderTargetView> rtv;
    ASSERT_EQ(device->CreateRenderTargetView(back.get(), nullptr, rtv.put()), S_OK);
    context->ClearRenderTargetView(rtv.get(), red);
  }
  window.Resize(6, 4);
  ASSERT_EQ(chain->ResizeBuffers(1, 0, 0, DXGI_FORMAT_R8G8B8A8_UNORM, 0), S_OK);
  clearAndPresent(blue);
  EXPECT_EQ(window.FrameWidth(), 6);
  EXPECT_EQ(chain->GetBuffer(1, &held), E_INVALIDARG);
  // A nonzero flags value is refused.
  EXPECT_EQ(chain->Present(0, 1), E_INVALIDARG);
  window.Destroy();
  // Presenting to a destroyed window fails with E_FAIL. Creating a new chain on the destroyed
  // window, or on a null window, is an argument error.
  EXPECT_EQ(chain->Present(0, 0), E_FAIL);
  EXPECT_EQ(D3D11CreateDeviceAndSwapChain(&window, &desc, &chain, &device, nullptr, &context), E_INVALIDARG);
  EXPECT_EQ(D3D11CreateDeviceAndSwapChain(static_cast<PresentTarget*>(nullptr), &desc, &chain, &device, nullptr, &context),
            E_INVALIDARG);
}

// Presents one frame of the colour through a swap chain on the window.
void PresentColour(HWND window, const float colour[4]) {
  // An ASSERT failure here returns from this helper only, so the caller keeps running and its own
  // checks report what is missing.
  DXGI_SWAP_CHAIN_DESC desc;
  Ref<SwapChain> chain;
  Ref<Device> device;
  Ref<DeviceContext> context;
  ASSERT_EQ(D3D11CreateDeviceAndSwapChain(window, &desc, chain.put(), device.put(), nullptr, context.put()), S_OK);
  Ref<Texture2D> back;
  ASSERT_EQ(chain->GetBuffer(0, back.put()), S_OK);
  Ref<RenderTargetView> rtv;
  ASSERT_EQ(device->CreateRenderTargetView(back.get(), nullptr, rtv.put()), S_OK);
  context->ClearRenderTargetView(rtv.get(), colour);
  ASSERT_EQ(chain->Present(0, 0), S_OK);
}

TEST(SwapChainTest, PresentsIntoAPlatformWindow) {
  ::HeadlessWindow window(4, 2);
  const float green[4] = {0, 1, 0, 1};
  PresentColour(&window, green);
  // The frame count is what stops the test when the helper gave up early.
  ASSERT_EQ(window.PresentCount(), 1);
  EXPECT_EQ(window.PresentedWidth(), 4);
  // Byte 1 is the green channel of the first pixel.
  EXPECT_EQ(window.PresentedPixels()[1], 255);
  DXGI_SWAP_CHAIN_DESC desc;
  Ref<SwapChain> chain;
  Ref<Device> device;
  Ref<DeviceContext> context;
  EXPECT_EQ(D3D11CreateDeviceAndSwapChain(static_cast<HWND>(nullptr), &desc, chain.put(), device.put(), nullptr, context.put()),
            E_INVALIDARG);
}

// A window that hands out memory for the frame: rows `pitch` bytes apart, padding filled with 7.
class MemoryWindow final : public PlatformWindow {
 public:
  MemoryWindow(int width, int height, int pitch) : m_Width(width), m_Height(height), m_Pitch(pitch) {}
  int ClientWidth() const override { return m_Width; }
  int ClientHeight() const override { return m_Height; }
  // Each call hands out fresh memory filled with 7 and reports the configured pitch. Memory is
  // offered only when the requested width equals the window's own; otherwise the result is null.
  uint8_t* FrameMemory(int width, int height, int& rowPitch) override {
    m_Memory.assign(size_t(m_Pitch) * height, 7);
    rowPitch = m_Pitch;
    return width == m_Width ? m_Memory.data() : nullptr;
  }
  // Keeps the pointer and pitch the swap chain presented, so the test can tell whose memory was
  // used.
  void Present(const uint8_t* pixels, int, int, int rowPitch) override {
    m_Presented = pixels;
    m_PresentedPitch = rowPitch;
  }
  int m_Width, m_Height, m_Pitch;
  std::vector<uint8_t> m_Memory;
  const uint8_t* m_Presented = nullptr;
  int m_PresentedPitch = 0;
};

TEST(SwapChainTest, ReadsTheFrameIntoMemoryThatTheWindowOffers) {
  // A pitch a row of pixels fits in is used; one that it does not fit in (or not of whole
  // pixels) gets the frame from the swap chain's own memory.
  for (const int pitch : {3 * 4 + 8, 3 * 4 - 4, 3 * 4 + 2}) {
    MemoryWindow window(3, 2, pitch);
    const float colour[4] = {0, 1, 0, 0.5f};
    PresentColour(&window, colour);
    ASSERT_NE(window.m_Presented, nullptr) << pitch;
    // A pitch of 8 is smaller than a 12-byte row, and 14 is not a whole number of 4-byte pixels.
    // Both must be presented from other memory with the tight 12-byte pitch.
    if (pitch < 3 * 4 || pitch % 4 != 0) {
      EXPECT_NE(window.m_Presented, window.m_Memory.data()) << pitch;
      EXPECT_EQ(window.m_PresentedPitch, 3 * 4) << pitch;
      continue;
    }
    EXPECT_EQ(window.m_Presented, window.m_Memory.data());
    EXPECT_EQ(window.m_PresentedPitch, pitch);
    // Bytes pitch+8 to pitch+11 are the third pixel of the second row. The colour (0, 1, 0, 0.5)
    // arrives as 0, 255, 0, 128, because 0.5 * 255 = 127.5 rounds up.
    const std::vector<uint8_t> second(window.m_Memory.begin() + pitch + 8, window.m_Memory.begin() + pitch + 12);
    EXPECT_EQ(second, (std::vector<uint8_t>{0, 255, 0, 128}));
    // Byte 12 is the first byte after the 12-byte first row, inside the 8 padding bytes of pitch
    // 20.
    EXPECT_EQ(window.m_Memory[12], 7) << "the padding is left as it was";
  }
}

// Two devices each clear their own 1x1 float target, a to 1 and b to 2. Device a reads 1 back, and
// after b's objects are handed to a's calls, a's staging copy must still read 1.
TEST(DeviceLifetime, TwoDevicesKeepTheirOwnState) {
  Ref<Device> a, b;
  Ref<DeviceContext> ca, cb;
  ASSERT_EQ(Device::Create(a.put(), ca.put(), nullptr), S_OK);
  ASSERT_EQ(Device::Create(b.put(), cb.put(), nullptr), S_OK);
  D3D11_TEXTURE2D_DESC d;
  d.Width = d.Height = 1;
  d.Format = DXGI_FORMAT_R32G32B32A32_FLOAT;
  d.BindFlags = D3D11_BIND_RENDER_TARGET;
  Ref<Texture2D> ta, tb;
  ASSERT_EQ(a->CreateTexture2D(&d, nullptr, ta.put()), S_OK);
  ASSERT_EQ(b->CreateTexture2D(&d, nullptr, tb.put()), S_OK);
  Ref<RenderTargetView> ra, rb;
  ASSERT_EQ(a->CreateRenderTargetView(ta.get(), nullptr, ra.put()), S_OK);
  ASSERT_EQ(b->CreateRenderTargetView(tb.get(), nullptr, rb.put()), S_OK);
  const float one[4] = {1, 1, 1, 1}, two[4] = {2, 2, 2, 2};
  ca->ClearRenderTargetView(ra.get(), one);
  cb->ClearRenderTargetView(rb.get(), two);
  // The same description is reused for a staging texture, which needs no binding and CPU read
  // access.
  d.Usage = D3D11_USAGE_STAGING;
  d.BindFlags = 0;
  d.CPUAccessFlags = D3D11_CPU_ACCESS_READ;
  Ref<Texture2D> sa;
  ASSERT_EQ(a->CreateTexture2D(&d, nullptr, sa.put()), S_OK);
  ca->CopyResource(sa.get(), ta.get());
  D3D11_MAPPED_SUBRESOURCE m;
  ASSERT_EQ(ca->Map(sa.get(), 0, D3D11_MAP_READ, 0, &m), S_OK);
  EXPECT_EQ(static_cast<const float*>(m.pData)[0], 1.0f);
  ca->Unmap(sa.get(), 0);
  // Objects of the other device are refused or ignored.
  Ref<RenderTargetView> foreign;
  EXPECT_EQ(a->CreateRenderTargetView(tb.get(), nullptr, foreign.put()), E_INVALIDARG);
  // Copying b's texture into a's staging must have no effect, as the map below shows.
  ca->CopyResource(sa.get(), tb.get());
  RenderTargetView* other = rb.get();
  ca->OMSetRenderTargets(1, &other, nullptr);
  // a's context is asked to clear b's view to 1; b's target is not read back here.
  ca->ClearRenderTargetView(rb.get(), one);
  EXPECT_EQ(ca->Map(tb.get(), 0, D3D11_MAP_READ, 0, &m), E_INVALIDARG);
  ASSERT_EQ(ca->Map(sa.get(), 0, D3D11_MAP_READ, 0, &m), S_OK);
  EXPECT_EQ(static_cast<const float*>(m.pData)[0], 1.0f);
  ca->Unmap(sa.get(), 0);
}

// Another library of the process (another engine build with its own copy of this layer, or a
// host's own GL code) makes its contexts current through EGL without telling the layer. Each
// device call still lands in that device's context, and two devices drawing in turn with the
// other code in between each read back what they drew.
TEST(DeviceLifetime, DevicesDrawIntoTheirOwnContextsWhateverWasMadeCurrentBehindThem) {
  // Creates a surfaceless EGL display and a GL 4.5 core context that belongs to none of the
  // devices. This context is made current before device calls, so each call starts with a context
  // the layer did not choose.
  const EGLDisplay display = eglGetPlatformDisplayEXT(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
  ASSERT_NE(display, EGL_NO_DISPLAY);
  ASSERT_TRUE(eglInitialize(display, nullptr, nullptr));
  ASSERT_TRUE(eglBindAPI(EGL_OPENGL_API));
  const EGLint attributes[] = {EGL_CONTEXT_MAJOR_VERSION, 4, EGL_CONTEXT_MINOR_VERSION, 5,
                               EGL_CONTEXT_OPENGL_PROFILE_MASK, EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT, EGL_NONE};
  // EGL_NO_CONFIG_KHR creates the context without a config, which is enough for surfaceless use.
  const EGLContext foreign = eglCreateContext(display, EGL_NO_CONFIG_KHR, EGL_NO_CONTEXT, attributes);
  ASSERT_NE(foreign, EGL_NO_CONTEXT);

  struct Drawn {
    Ref<Device> device;
    Ref<DeviceContext> context;
    Ref<Texture2D> target, staging;
    Ref<RenderTargetView> view;
  } devices[2];
  D3D11_TEXTURE2D_DESC d;
  d.Width = d.Height = 1;
  d.Format = DXGI_FORMAT_R32G32B32A32_FLOAT;
  // One description serves both textures. Usage, binding and access are set again each time,
  // because the staging values from the previous pass would otherwise carry over.
  for (Drawn& x : devices) {
    ASSERT_EQ(Device::Create(x.device.put(), x.context.put(), nullptr), S_OK);
    d.Usage = D3D11_USAGE_DEFAULT;
    d.BindFlags = D3D11_BIND_RENDER_TARGET;
    d.CPUAccessFlags = 0;
    ASSERT_EQ(x.device->CreateTexture2D(&d, nullptr, x.target.put()), S_OK);
    ASSERT_EQ(x.device->CreateRenderTargetView(x.target.get(), nullptr, x.view.put()), S_OK);
    d.Usage = D3D11_USAGE_STAGING;
    d.BindFlags = 0;
    d.CPUAccessFlags = D3D11_CPU_ACCESS_READ;
    ASSERT_EQ(x.device->CreateTexture2D(&d, nullptr, x.staging.put()), S_OK);
  }
  for (int round = 1; round <= 3; ++round)
    for (int i = 0; i < 2; ++i) {
      // The foreign context is made current before the clear and again before the copy and map.
      // Each of these calls therefore starts with another context current.
      ASSERT_TRUE(eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, foreign));
      Drawn& x = devices[i];
      // 10 * round + i differs for every device and round, for example 21 for device 1 in round 2.
      // A clear that lands in the wrong context, or a stale read, therefore shows up as a wrong
      // value.
      const float value = float(10 * round + i), colour[4] = {value, value, value, value};
      x.context->ClearRenderTargetView(x.view.get(), colour);
      ASSERT_TRUE(eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, foreign));
      x.context->CopyResource(x.staging.get(), x.target.get());
      D3D11_MAPPED_SUBRESOURCE m;
      ASSERT_EQ(x.context->Map(x.staging.get(), 0, D3D11_MAP_READ, 0, &m), S_OK);
      EXPECT_EQ(static_cast<const float*>(m.pData)[0], value) << "device " << i << ", round " << round;
      x.context->Unmap(x.staging.get(), 0);
    }
  // The foreign context is released from the thread before it is destroyed.
  eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
  eglDestroyContext(display, foreign);
}

}  // namespace
}  // namespace gpu::test
