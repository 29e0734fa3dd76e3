#include "platform/gpu/ImageFiles.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>

#include "platform/gpu/Formats.h"
#include "platform/os/ReadFile.h"
#include "platform/os/ReplacingFile.h"
#include "platform/os/WideText.h"

namespace gpu {
namespace {

constexpr size_t kMaxFileSize = size_t(1) << 30;

std::string NativePath(const char16_t* path) {
  std::string p = ToUtf8(path);
  std::replace(p.begin(), p.end(), '\\', '/');
  return p;
}

bool ReadFile(const char16_t* path, std::string& bytes) {
  if (!path || !*path) return false;
  return ReadFileBytes(path, bytes, kMaxFileSize) && !bytes.empty();
}

bool IsDds(const void* data, size_t size) { return size >= 4 && std::memcmp(data, "DDS ", 4) == 0; }

// The file format of an image read by ReadRgbaImage, indexed by RgbaFileFormat.
constexpr D3DX11_IMAGE_FILE_FORMAT kRgbaFileFormats[] = {D3DX11_IFF_BMP, D3DX11_IFF_PNG, D3DX11_IFF_JPG};

HRESULT Finish(HRESULT hr, HRESULT* pHResult) {
  if (pHResult) *pHResult = hr;
  return hr;
}

uint32_t FullMips(uint32_t w, uint32_t h) {
  uint32_t n = 1, m = std::max(w, h);
  while (m > 1) { m >>= 1; ++n; }
  return n;
}

uint8_t ToByte(float v) {
  if (!(v > 0.0f)) return 0;  // also NaN
  if (v >= 1.0f) return 255;
  return uint8_t(std::lround(v * 255.0f));
}

}  // namespace

HRESULT ReadImageFromMemory(const void* data, size_t size, ImageData& image, D3DX11_IMAGE_FILE_FORMAT* pFileFormat) {
  if (!data || size == 0) return E_INVALIDARG;
  const auto* bytes = static_cast<const uint8_t*>(data);
  if (IsDds(data, size)) {
    if (!ReadDds(bytes, size, image)) return E_FAIL;
    if (pFileFormat) *pFileFormat = D3DX11_IFF_DDS;
    return S_OK;
  }
  RgbaFileFormat format;
  if (!ReadRgbaImage(bytes, size, image, false, &format)) return E_FAIL;
  if (pFileFormat) *pFileFormat = kRgbaFileFormats[size_t(format)];
  return S_OK;
}

HRESULT GetImageInfoFromMemory(const void* data, size_t size, D3DX11_IMAGE_INFO* pInfo) {
  if (!data || size == 0 || !pInfo) return E_INVALIDARG;
  const auto* bytes = static_cast<const uint8_t*>(data);
  ImageData img;
  D3DX11_IMAGE_FILE_FORMAT format;
  if (IsDds(data, size)) {
    if (!ReadDds(bytes, size, img, true)) return E_FAIL;
    format = D3DX11_IFF_DDS;
  } else {
    RgbaFileFormat rgbaFormat;
    if (!ReadRgbaImage(bytes, size, img, true, &rgbaFormat)) return E_FAIL;
    format = kRgbaFileFormats[size_t(rgbaFormat)];
  }
  D3DX11_IMAGE_INFO info;
  info.Width = img.width;
  info.Height = img.height;
  info.Depth = img.depth;
  info.ArraySize = img.arraySize;
  info.MipLevels = img.mipLevels;
  info.MiscFlags = img.cube ? uint32_t(D3D11_RESOURCE_MISC_TEXTURECUBE) : 0u;
  info.Format = img.format;
  info.ResourceDimension = img.dimension;
  info.ImageFileFormat = format;
  *pInfo = info;
  return S_OK;
}

HRESULT CreateTextureFromImage(Device* pDevice, const ImageData& image, const D3DX11_IMAGE_LOAD_INFO* pLoadInfo, Resource** ppTexture) {
  if (ppTexture) *ppTexture = nullptr;
  if (!pDevice || !ppTexture || image.subresources.size() != size_t(image.arraySize) * image.mipLevels) return E_INVALIDARG;
  D3DX11_IMAGE_LOAD_INFO load;
  if (pLoadInfo) load = *pLoadInfo;
  // Format conversion is not offered: the texture has the file's format.
  const uint32_t askedFormat = load.Format;
  if (askedFormat != D3DX11_DEFAULT && askedFormat != uint32_t(DXGI_FORMAT_FROM_FILE) && askedFormat != DXGI_FORMAT_UNKNOWN &&
      askedFormat != uint32_t(image.format))
    return E_FAIL;
  const D3D11_USAGE usage = uint32_t(load.Usage) == D3DX11_DEFAULT ? D3D11_USAGE_DEFAULT : load.Usage;
  const uint32_t bind = load.BindFlags == D3DX11_DEFAULT ? uint32_t(D3D11_BIND_SHADER_RESOURCE) : load.BindFlags;
  const FormatInfo* f = FindFormat(image.format);
  if (!f) return E_FAIL;

  // Files without mips get a full chain, filled by the driver from level 0.
  const bool generate = image.mipLevels == 1 && image.arraySize == 1 && image.dimension == D3D11_RESOURCE_DIMENSION_TEXTURE2D &&
                        f->renderable && !f->compressed && usage == D3D11_USAGE_DEFAULT;
  const uint32_t mips = generate ? FullMips(image.width, image.height) : image.mipLevels;
  std::vector<D3D11_SUBRESOURCE_DATA> init;
  for (uint32_t layer = 0; layer < image.arraySize; ++layer)
    for (uint32_t mip = 0; mip < image.mipLevels; ++mip) {
      const uint32_t w = std::max(1u, image.width >> mip), h = std::max(1u, image.height >> mip);
      const auto& bytes = image.subresources[size_t(layer) * image.mipLevels + mip];
      const uint32_t pitch = RowBytes(*f, w);
      init.push_back({bytes.data(), pitch, pitch * RowCount(*f, h)});
      if (bytes.size() < size_t(pitch) * RowCount(*f, h) * std::max(1u, image.depth >> mip)) return E_FAIL;
    }
  HRESULT hr = E_FAIL;
  switch (image.dimension) {
    case D3D11_RESOURCE_DIMENSION_TEXTURE1D: {
      D3D11_TEXTURE1D_DESC d;
      d.Width = image.width; d.MipLevels = mips; d.ArraySize = image.arraySize; d.Format = image.format;
      d.Usage = usage; d.BindFlags = bind;
      Texture1D* t = nullptr;
      hr = pDevice->CreateTexture1D(&d, init.data(), &t);
      *ppTexture = t;
      break;
    }
    case D3D11_RESOURCE_DIMENSION_TEXTURE2D: {
      D3D11_TEXTURE2D_DESC d;
      d.Width = image.width; d.Height = image.height; d.MipLevels = mips; d.ArraySize = image.arraySize;
      d.Format = image.format; d.Usage = usage; d.BindFlags = bind;
      d.MiscFlags = image.cube ? uint32_t(D3D11_RESOURCE_MISC_TEXTURECUBE) : 0u;
      Texture2D* t = nullptr;
      if (generate) {
        // Level 0 from the file, the others made by the driver.
        hr = pDevice->CreateTexture2D(&d, nullptr, &t);
        if (SUCCEEDED(hr)) {
          pDevice->Context()->UpdateSubresource(t, 0, nullptr, init[0].pSysMem, init[0].SysMemPitch, 0);
          pDevice->MakeCurrent();
          glGenerateTextureMipmap(t->GlName());
        }
      } else {
        hr = pDevice->CreateTexture2D(&d, init.data(), &t);
      }
      *ppTexture = t;
      break;
    }
    case D3D11_RESOURCE_DIMENSION_TEXTURE3D: {
      D3D11_TEXTURE3D_DESC d;
      d.Width = image.width; d.Height = image.height; d.Depth = image.depth; d.MipLevels = mips; d.Format = image.format;
      d.Usage = usage; d.BindFlags = bind;
      Texture3D* t = nullptr;
      hr = pDevice->CreateTexture3D(&d, init.data(), &t);
      *ppTexture = t;
      break;
    }
    default: return E_FAIL;
  }
  return SUCCEEDED(hr) ? S_OK : E_FAIL;
}

HRESULT D3DX11GetImageInfoFromFileW(const char16_t* pSrcFile, void*, D3DX11_IMAGE_INFO* pSrcInfo, HRESULT* pHResult) {
  if (!pSrcFile || !pSrcInfo) return Finish(E_INVALIDARG, pHResult);
  std::string bytes;
  if (!ReadFile(pSrcFile, bytes)) return Finish(E_FAIL, pHResult);
  return Finish(GetImageInfoFromMemory(bytes.data(), bytes.size(), pSrcInfo), pHResult);
}

HRESULT D3DX11CreateTextureFromFileW(Device* pDevice, const char16_t* pSrcFile, const D3DX11_IMAGE_LOAD_INFO* pLoadInfo, void*,
                                     Resource** ppTexture, HRESULT* pHResult) {
  if (ppTexture) *ppTexture = nullptr;
  if (!pDevice || !pSrcFile || !ppTexture) return Finish(E_INVALIDARG, pHResult);
  std::string bytes;
  if (!ReadFile(pSrcFile, bytes)) return Finish(E_FAIL, pHResult);
  ImageData image;
  HRESULT hr = ReadImageFromMemory(bytes.data(), bytes.size(), image, nullptr);
  if (FAILED(hr)) return Finish(hr, pHResult);
  bytes = {};
  return Finish(CreateTextureFromImage(pDevice, image, pLoadInfo, ppTexture), pHResult);
}

HRESULT D3DX11SaveTextureToFileW(DeviceContext* pContext, Resource* pSrcTexture, D3DX11_IMAGE_FILE_FORMAT DestFormat,
                                 const char16_t* pDestFile) {
  if (!pContext || !pSrcTexture || !pDestFile || !*pDestFile || pSrcTexture->GetType() != D3D11_RESOURCE_DIMENSION_TEXTURE2D)
    return E_INVALIDARG;
  if (DestFormat != D3DX11_IFF_DDS && DestFormat != D3DX11_IFF_PNG && DestFormat != D3DX11_IFF_BMP && DestFormat != D3DX11_IFF_JPG)
    return E_INVALIDARG;
  auto* src = static_cast<Texture2D*>(pSrcTexture);
  D3D11_TEXTURE2D_DESC d;
  src->GetDesc(&d);
  const FormatInfo* f = FindFormat(d.Format);
  const bool floatRgba = d.Format == DXGI_FORMAT_R32G32B32A32_FLOAT;
  if (!f || f->compressed || (!floatRgba && d.Format != DXGI_FORMAT_R8G8B8A8_UNORM && DestFormat != D3DX11_IFF_DDS))
    return E_FAIL;
  Device* device = nullptr;
  pContext->GetDevice(&device);
  Ref<Device> owner = Ref<Device>::Adopt(device);

  // Subresource 0 through a staging copy, then tight rows.
  D3D11_TEXTURE2D_DESC sd = d;
  sd.MipLevels = 1;
  sd.ArraySize = 1;
  sd.Usage = D3D11_USAGE_STAGING;
  sd.BindFlags = 0;
  sd.CPUAccessFlags = D3D11_CPU_ACCESS_READ;
  sd.MiscFlags = 0;
  Ref<Texture2D> staging;
  if (FAILED(device->CreateTexture2D(&sd, nullptr, staging.put()))) return E_FAIL;
  const D3D11_BOX box{0, 0, 0, d.Width, d.Height, 1};
  pContext->CopySubresourceRegion(staging.get(), 0, 0, 0, 0, src, 0, &box);
  D3D11_MAPPED_SUBRESOURCE m;
  if (FAILED(pContext->Map(staging.get(), 0, D3D11_MAP_READ, 0, &m))) return E_FAIL;
  const uint32_t row = RowBytes(*f, d.Width);
  std::vector<uint8_t> pixels(size_t(row) * d.Height);
  for (uint32_t y = 0; y < d.Height; ++y)
    std::memcpy(&pixels[size_t(y) * row], static_cast<const uint8_t*>(m.pData) + size_t(y) * m.RowPitch, row);
  pContext->Unmap(staging.get(), 0);

  std::vector<uint8_t> file;
  if (DestFormat == D3DX11_IFF_DDS) {
    ImageData image;
    image.width = d.Width;
    image.height = d.Height;
    image.format = d.Format;
    image.subresources.push_back(std::move(pixels));
    file = WriteDds(image);
  } else {
    std::vector<uint8_t> rgba;
    if (floatRgba) {
      rgba.resize(size_t(d.Width) * d.Height * 4);
      const float* p = reinterpret_cast<const float*>(pixels.data());
      for (size_t i = 0; i < rgba.size(); ++i) rgba[i] = ToByte(p[i]);
    } else {
      rgba = std::move(pixels);
    }
    // Indexed by the file format: BMP 0, JPG 1, PNG 3 (2 was refused above).
    static constexpr RgbaFileFormat kRgba[] = {RgbaFileFormat::Bmp, RgbaFileFormat::Jpg, RgbaFileFormat::Png, RgbaFileFormat::Png};
    file = WriteRgbaImage(kRgba[DestFormat], rgba.data(), d.Width, d.Height);
  }
  if (file.empty()) return E_FAIL;
  // A new file takes the old one's name only once it is whole on the disk: a save that fails
  // (a full disk) leaves the old file as it was.
  return ReplaceFileContents(NativePath(pDestFile), file.data(), file.size()) ? S_OK : E_FAIL;
}

}  // namespace gpu
