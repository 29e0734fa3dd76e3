/*
 * Implements a single-buffered swap chain over an RGBA8 back-buffer texture. Creation builds a
 * device and back buffer sized from the description or from the target's client area. Present
 * applies the context's held clears, reads the texture back into CPU memory and hands the pixels
 * to a PresentTarget. A target is either supplied by the caller or, for a window handle, wrapped
 * in PlatformWindowTarget and owned by the chain. ResizeBuffers swaps in a new back buffer only
 * when nothing but the chain references the old one.
 */
#include "platform/gpu/SwapChain.h"

#include <epoxy/gl.h>

#include <cstring>

#include "platform/gpu/TextureIo.h"

namespace gpu {

void HeadlessPresentTarget::ReceiveFrame(const uint8_t* rgba, int width, int height, int pitch) {
  // pitch is in bytes and may exceed a row; rows are repacked to width * 4 bytes, so m_Pixels is
  // tightly packed.
  if (!rgba || width <= 0 || height <= 0 || pitch < width * 4) return;
  m_Pixels.resize(size_t(width) * height * 4);
  for (int y = 0; y < height; ++y) std::memcpy(&m_Pixels[size_t(y) * width * 4], rgba + size_t(y) * pitch, size_t(width) * 4);
  m_FrameWidth = width;
  m_FrameHeight = height;
  ++m_Frames;
}

namespace {

HRESULT MakeBackBuffer(Device& device, uint32_t width, uint32_t height, Texture2D** pp) {
  D3D11_TEXTURE2D_DESC d;
  d.Width = width;
  d.Height = height;
  d.Format = DXGI_FORMAT_R8G8B8A8_UNORM;
  d.BindFlags = D3D11_BIND_RENDER_TARGET | D3D11_BIND_SHADER_RESOURCE;
  return device.CreateTexture2D(&d, nullptr, pp);
}

bool ValidSize(uint32_t w, uint32_t h) { return w >= 1 && h >= 1 && w <= 16384 && h <= 16384; }

}  // namespace

SwapChain::~SwapChain() = default;

namespace {

// A platform window seen as a present target.
class PlatformWindowTarget final : public PresentTarget {
 public:
  explicit PlatformWindowTarget(HWND window) : m_Window(window) {}
  bool IsWindow() const override { return ::IsWindow(m_Window); }
  void GetClientSize(int& width, int& height) const override {
    RECT client;
    // A failed GetClientRect reports 0 x 0, which the creation and resize paths raise to 1 x 1.
    if (!GetClientRect(m_Window, &client)) client = {};
    width = client.right - client.left;
    height = client.bottom - client.top;
  }
  void ReceiveFrame(const uint8_t* rgba, int width, int height, int pitch) override {
    if (::IsWindow(m_Window)) m_Window->Present(rgba, width, height, pitch);
  }
  uint8_t* FrameMemory(int width, int height, int& pitch) override {
    return ::IsWindow(m_Window) ? m_Window->FrameMemory(width, height, pitch) : nullptr;
  }

 private:
  HWND m_Window;
};

}  // namespace

HRESULT D3D11CreateDeviceAndSwapChain(HWND window, const DXGI_SWAP_CHAIN_DESC* pDesc, SwapChain** ppSwapChain, Device** ppDevice,
                                      D3D_FEATURE_LEVEL* pFeatureLevel, DeviceContext** ppContext) {
  if (ppSwapChain) *ppSwapChain = nullptr;
  if (!::IsWindow(window)) return E_INVALIDARG;
  auto target = std::make_unique<PlatformWindowTarget>(window);
  const HRESULT hr = D3D11CreateDeviceAndSwapChain(target.get(), pDesc, ppSwapChain, ppDevice, pFeatureLevel, ppContext);
  // On success the chain takes the wrapper, which then lives as long as the chain; on failure it
  // is destroyed on return.
  if (SUCCEEDED(hr)) (*ppSwapChain)->m_OwnedWindow = std::move(target);
  return hr;
}

HRESULT D3D11CreateDeviceAndSwapChain(PresentTarget* pWindow, const DXGI_SWAP_CHAIN_DESC* pDesc, SwapChain** ppSwapChain,
                                      Device** ppDevice, D3D_FEATURE_LEVEL* pFeatureLevel, DeviceContext** ppContext) {
  if (ppSwapChain) *ppSwapChain = nullptr;
  if (ppDevice) *ppDevice = nullptr;
  if (ppContext) *ppContext = nullptr;
  if (!pWindow || !pDesc || !ppSwapChain || !ppDevice || !pWindow->IsWindow()) return E_INVALIDARG;
  DXGI_SWAP_CHAIN_DESC desc = *pDesc;
  // A zero width or height takes the client area, raised to at least 1 so a 0 x 0 area still gives
  // a valid size.
  if (desc.Width == 0 || desc.Height == 0) {
    int w = 0, h = 0;
    pWindow->GetClientSize(w, h);
    desc.Width = uint32_t(std::max(w, 1));
    desc.Height = uint32_t(std::max(h, 1));
  }
  // Only one RGBA8 buffer without multisampling is supported, checked before any device is made.
  if (desc.Format != DXGI_FORMAT_R8G8B8A8_UNORM || desc.BufferCount != 1 || desc.SampleDesc.Count != 1 || !ValidSize(desc.Width, desc.Height))
    return E_INVALIDARG;
  Device* device = nullptr;
  const HRESULT hr = Device::Create(&device, nullptr, pFeatureLevel);
  if (FAILED(hr)) return hr;
  Ref<Device> owner = Ref<Device>::Adopt(device);
  Texture2D* back = nullptr;
  if (FAILED(MakeBackBuffer(*device, desc.Width, desc.Height, &back))) return E_FAIL;
  SwapChain* chain = new SwapChain;
  chain->m_Device = device;
  chain->m_BackBuffer = Ref<Texture2D>::Adopt(back);
  chain->m_Window = pWindow;
  chain->m_Desc = desc;
  *ppSwapChain = chain;
  if (ppContext) device->GetImmediateContext(ppContext);
  // The caller's *ppDevice gets its own reference, separate from the one owner holds.
  device->AddRef();
  *ppDevice = device;
  return S_OK;
}

HRESULT SwapChain::ResizeBuffers(uint32_t bufferCount, uint32_t width, uint32_t height, DXGI_FORMAT format, uint32_t flags) {
  // At most one buffer; DXGI_FORMAT_UNKNOWN keeps RGBA8, the only format there is.
  if (bufferCount > 1 || flags != 0 || (format != DXGI_FORMAT_UNKNOWN && format != DXGI_FORMAT_R8G8B8A8_UNORM)) return E_INVALIDARG;
  if (width == 0 || height == 0) {
    int w = 0, h = 0;
    if (m_Window->IsWindow()) m_Window->GetClientSize(w, h);
    if (width == 0) width = uint32_t(std::max(w, 1));
    if (height == 0) height = uint32_t(std::max(h, 1));
  }
  if (!ValidSize(width, height)) return E_INVALIDARG;
  // The clears the context still holds for the old back buffer go to GL first, so that the
  // buffer is left as the calls before the resize left it (a held clear holds no reference: it
  // does not count below).
  m_Device->Context()->ResolveHeldClears(m_BackBuffer.get(), false);
  // As DXGI requires, every reference to the old back buffer must have been released.
  m_BackBuffer->AddRef();
  // AddRef then Release leaves the count as it was and returns it: 1 when only the chain holds the
  // buffer, 2 when a reference from GetBuffer is still held, which fails.
  const uint32_t refs = m_BackBuffer->Release();
  if (refs > 1) return E_FAIL;
  Texture2D* back = nullptr;
  // On failure the old back buffer and size stay in place.
  if (FAILED(MakeBackBuffer(*m_Device.get(), width, height, &back))) return E_FAIL;
  m_BackBuffer = Ref<Texture2D>::Adopt(back);
  m_Desc.Width = width;
  m_Desc.Height = height;
  return S_OK;
}

HRESULT SwapChain::GetBuffer(uint32_t buffer, Texture2D** ppSurface) {
  if (ppSurface) *ppSurface = nullptr;
  if (buffer != 0 || !ppSurface) return E_INVALIDARG;
  // Only buffer 0 exists; the caller gets its own reference and must release it before
  // ResizeBuffers.
  m_BackBuffer->AddRef();
  *ppSurface = m_BackBuffer.get();
  return S_OK;
}

// The sync interval is ignored; only flags 0 is accepted.
HRESULT SwapChain::Present(uint32_t, uint32_t flags) {
  if (flags != 0) return E_INVALIDARG;
  if (!m_Window->IsWindow()) return E_FAIL;
  m_Device->MakeCurrent();
  // Held clears go to the back buffer first, so the readback includes them.
  m_Device->Context()->ResolveHeldClears(m_BackBuffer.get(), true);
  const uint32_t w = m_Desc.Width, h = m_Desc.Height;
  const D3D11_BOX all{0, 0, 0, w, h, 1};
  // The window's own memory when it offers some, so that the frame is read where it is shown.
  int pitch = 0;
  // The window memory is used only when its pitch covers a whole row and is a whole number of
  // texels.
  if (uint8_t* memory = m_Window->FrameMemory(int(w), int(h), pitch); memory && pitch >= int(w * 4) && pitch % 4 == 0) {
    ReadTexels(*m_BackBuffer.get(), 0, all, memory, uint32_t(pitch), uint32_t(pitch) * h);
    m_Window->ReceiveFrame(memory, int(w), int(h), pitch);
    return S_OK;
  }
  // At the 16384 limit, w * h * 4 is 2^30 and still fits in 32 bits.
  m_Pixels.resize(size_t(w) * h * 4);
  ReadTexels(*m_BackBuffer.get(), 0, all, m_Pixels.data(), w * 4, w * h * 4);
  m_Window->ReceiveFrame(m_Pixels.data(), int(w), int(h), int(w * 4));
  return S_OK;
}

void SwapChain::GetDesc(DXGI_SWAP_CHAIN_DESC* pDesc) const {
  if (pDesc) *pDesc = m_Desc;
}

}  // namespace gpu
