// The swap chain of a window: one R8G8B8A8_UNORM back buffer that Present hands to the window.
#pragma once
#include "platform/gpu/Gpu.h"
#include "platform/gpu/GpuWindow.h"
#include "platform/os/Window.h"

namespace gpu {

class SwapChain final : public Unknown {
 public:
  HRESULT ResizeBuffers(uint32_t bufferCount, uint32_t width, uint32_t height, DXGI_FORMAT format, uint32_t flags);
  // Buffer 0 only; the caller receives a reference.
  HRESULT GetBuffer(uint32_t buffer, Texture2D** ppSurface);
  HRESULT Present(uint32_t syncInterval, uint32_t flags);
  void GetDesc(DXGI_SWAP_CHAIN_DESC* pDesc) const;

 private:
  friend HRESULT D3D11CreateDeviceAndSwapChain(PresentTarget*, const DXGI_SWAP_CHAIN_DESC*, SwapChain**, Device**,
                                               D3D_FEATURE_LEVEL*, DeviceContext**);
  friend HRESULT D3D11CreateDeviceAndSwapChain(HWND, const DXGI_SWAP_CHAIN_DESC*, SwapChain**, Device**, D3D_FEATURE_LEVEL*,
                                               DeviceContext**);
  SwapChain() = default;
  ~SwapChain() override;
  Ref<Device> m_Device;
  Ref<Texture2D> m_BackBuffer;
  PresentTarget* m_Window = nullptr;
  std::unique_ptr<PresentTarget> m_OwnedWindow;  // the adapter of a platform window
  DXGI_SWAP_CHAIN_DESC m_Desc;
  std::vector<uint8_t> m_Pixels;
};

// Device, immediate context and a swap chain on the window. A desc size of 0 takes the window's
// client size.
HRESULT D3D11CreateDeviceAndSwapChain(PresentTarget* pWindow, const DXGI_SWAP_CHAIN_DESC* pDesc, SwapChain** ppSwapChain,
                                      Device** ppDevice, D3D_FEATURE_LEVEL* pFeatureLevel, DeviceContext** ppContext);
// The same on a platform window, which receives every presented frame.
HRESULT D3D11CreateDeviceAndSwapChain(HWND window, const DXGI_SWAP_CHAIN_DESC* pDesc, SwapChain** ppSwapChain, Device** ppDevice,
                                      D3D_FEATURE_LEVEL* pFeatureLevel, DeviceContext** ppContext);

}  // namespace gpu
