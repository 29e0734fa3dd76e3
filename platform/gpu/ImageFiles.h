// Image files for textures and draw surfaces: image information, textures created from DDS,
// BMP, PNG and JPG files, and textures saved as DDS, PNG, BMP or JPG.
#pragma once
#include <cstddef>
#include <cstdint>

#include "platform/gpu/Gpu.h"
#include "platform/gpu/ImageData.h"

namespace gpu {

enum D3DX11_IMAGE_FILE_FORMAT : uint32_t {
  D3DX11_IFF_BMP = 0, D3DX11_IFF_JPG = 1, D3DX11_IFF_PNG = 3, D3DX11_IFF_DDS = 4,
};

constexpr uint32_t D3DX11_DEFAULT = 0xffffffffu;
constexpr uint32_t D3DX11_FROM_FILE = 0xfffffffdu;
constexpr DXGI_FORMAT DXGI_FORMAT_FROM_FILE = DXGI_FORMAT(0xfffffffdu);

struct D3DX11_IMAGE_INFO {
  uint32_t Width = 0, Height = 0, Depth = 0, ArraySize = 0, MipLevels = 0, MiscFlags = 0;
  DXGI_FORMAT Format = DXGI_FORMAT_UNKNOWN;
  D3D11_RESOURCE_DIMENSION ResourceDimension = D3D11_RESOURCE_DIMENSION_UNKNOWN;
  D3DX11_IMAGE_FILE_FORMAT ImageFileFormat = D3DX11_IFF_BMP;
};

// Defaults everywhere: the file's size, format and mips (a full chain is made for files that
// have none), default usage, bound as shader resource.
struct D3DX11_IMAGE_LOAD_INFO {
  DXGI_FORMAT Format = DXGI_FORMAT(D3DX11_DEFAULT);
  D3D11_USAGE Usage = D3D11_USAGE(D3DX11_DEFAULT);
  uint32_t BindFlags = D3DX11_DEFAULT;
  const D3DX11_IMAGE_INFO* pSrcInfo = nullptr;
};

// Windows-style paths are accepted: '\' separates folders like '/'.
HRESULT D3DX11GetImageInfoFromFileW(const char16_t* pSrcFile, void* pPump, D3DX11_IMAGE_INFO* pSrcInfo, HRESULT* pHResult);
HRESULT D3DX11CreateTextureFromFileW(Device* pDevice, const char16_t* pSrcFile, const D3DX11_IMAGE_LOAD_INFO* pLoadInfo,
                                     void* pPump, Resource** ppTexture, HRESULT* pHResult);
// Saves subresource 0 of a 2D texture. DDS keeps the texture's format (float surfaces stay
// R32G32B32A32_FLOAT); PNG, BMP and JPG take 8 bits per channel, clamped.
HRESULT D3DX11SaveTextureToFileW(DeviceContext* pContext, Resource* pSrcTexture, D3DX11_IMAGE_FILE_FORMAT DestFormat,
                                 const char16_t* pDestFile);

// The same on bytes in memory (what the file functions do after reading).
HRESULT GetImageInfoFromMemory(const void* data, size_t size, D3DX11_IMAGE_INFO* pInfo);
HRESULT ReadImageFromMemory(const void* data, size_t size, ImageData& image, D3DX11_IMAGE_FILE_FORMAT* pFileFormat);
HRESULT CreateTextureFromImage(Device* pDevice, const ImageData& image, const D3DX11_IMAGE_LOAD_INFO* pLoadInfo, Resource** ppTexture);

}  // namespace gpu
