#include "platform/gpu/ImageFiles.h"

#include <epoxy/gl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <memory>
#include <new>

#include "platform/gpu/Formats.h"
#include "platform/gpu/RgbaCodecs.h"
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

bool IsDds(const void* data, size_t size) { return size >= 4 && std::memcmp(data, "DDS ", 4) == 0; }

// Enough of a file to tell whether it is an image file: the longest of the heads (DDS's is four
// bytes).
constexpr size_t kImageHeadBytes = kRgbaImageHeadBytes;

// Whether a file that begins with these bytes is one the readers take up at all: a DDS file, or a
// BMP, PNG or JPG one as ReadRgbaImage tells them apart. Any other file is refused by them
// whatever follows its head.
bool IsImageHead(const uint8_t* head, size_t size) { return IsDds(head, size) || IsRgbaImageHead(head, size); }

// Whether the file is one to read: within the size the readers make room for (told by its size,
// before a byte is read) and beginning as an image file does. Only its head is read: a large
// file of anything else is refused without reading it.
bool HasImageHead(const char16_t* path) {
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(OpenFileForReading(path), std::fclose);
  if (!file) return false;
  struct stat st;
  if (::fstat(::fileno(file.get()), &st) != 0 || uint64_t(st.st_size) > kMaxFileSize) return false;
  uint8_t head[kImageHeadBytes];
  const size_t size = std::fread(head, 1, sizeof head, file.get());
  return IsImageHead(head, size);
}

// The whole file, read only when its head is an image file's.
bool ReadFile(const char16_t* path, std::string& bytes) {
  if (!path || !*path || !HasImageHead(path)) return false;
  return ReadFileBytes(path, bytes, kMaxFileSize) && !bytes.empty();
}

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

// 8-bit channels of float ones: clamped to 0..1 (NaN as 0), times 255, rounded half away from
// zero. Written without calls or branches so that the compiler converts several channels at
// once; the rounding is lround's exactly, since the fraction of a float below 256 is exact.
void FloatsToBytes(const float* from, size_t count, uint8_t* to) {
  for (size_t i = 0; i < count; ++i) {
    float v = from[i] > 0.0f ? from[i] : 0.0f;
    v = v < 1.0f ? v : 1.0f;
    const float scaled = v * 255.0f;
    const int32_t whole = int32_t(scaled);
    to[i] = uint8_t(whole + (scaled - float(whole) >= 0.5f ? 1 : 0));
  }
}

// Rows of subresource 0 of a 2D texture, read from the device a band at a time.
class TextureRows {
 public:
  TextureRows(DeviceContext* context, Texture2D* texture, uint32_t width) : m_Context(context), m_Texture(texture), m_Width(width) {}
  // `count` rows from `first` in the texture's own format, tight.
  bool Read(uint32_t first, uint32_t count, void* to, uint32_t rowBytes) const {
    const D3D11_BOX box{0, first, 0, m_Width, first + count, 1};
    return m_Context->ReadSubresource(m_Texture, 0, box, to, rowBytes);
  }
  // The same as 8-bit RGBA, converted from floats through a band of them.
  bool ReadFloatsAsRgba(uint32_t first, uint32_t count, uint8_t* rgba) {
    const size_t channels = size_t(m_Width) * 4 * count;
    if (m_Floats.size() < channels) m_Floats.resize(channels);
    if (!Read(first, count, m_Floats.data(), m_Width * 16)) return false;
    FloatsToBytes(m_Floats.data(), channels, rgba);
    return true;
  }

 private:
  DeviceContext* m_Context;
  Texture2D* m_Texture;
  uint32_t m_Width;
  std::vector<float> m_Floats;
};

// A DDS file of the texture's own format: the header, then the rows a band of about four
// megabytes at a time.
bool WriteDdsFile(TextureRows& rows, const D3D11_TEXTURE2D_DESC& d, const FormatInfo& f, const FileSink& sink) {
  const std::vector<uint8_t> header = DdsHeader(d.Format, d.Width, d.Height);
  if (header.empty() || !sink(header.data(), header.size())) return false;
  const uint32_t rowBytes = RowBytes(f, d.Width);
  const uint32_t band = std::clamp<uint32_t>((4u << 20) / rowBytes, 1, d.Height);
  std::vector<uint8_t> bytes(size_t(rowBytes) * band);
  for (uint32_t first = 0; first < d.Height; first += band) {
    const uint32_t count = std::min(band, d.Height - first);
    if (!rows.Read(first, count, bytes.data(), rowBytes) || !sink(bytes.data(), size_t(rowBytes) * count)) return false;
  }
  return true;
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
  // The file is written as the rows are read and encoded: no staging copy of the texture, and
  // no copy of the file in memory. A new file takes the old one's name only once it is whole on
  // the disk: a save that fails (a full disk) leaves the old file as it was.
  ReplacingFile file(NativePath(pDestFile));
  if (!file.Open()) return E_FAIL;
  const FileSink sink = [&file](const void* data, size_t size) {
    file.Write(data, size);
    return !file.Failed();
  };
  TextureRows rows(pContext, src, d.Width);
  bool written = false;
  try {
    if (DestFormat == D3DX11_IFF_DDS) {
      written = WriteDdsFile(rows, d, *f, sink);
    } else {
      RgbaSource source{d.Width, d.Height, nullptr, {}};
      if (floatRgba)
        source.read = [&rows](uint32_t first, uint32_t count, uint8_t* rgba) { return rows.ReadFloatsAsRgba(first, count, rgba); };
      else
        source.read = [&rows, &d](uint32_t first, uint32_t count, uint8_t* rgba) { return rows.Read(first, count, rgba, d.Width * 4); };
      // Indexed by the file format: BMP 0, JPG 1, PNG 3 (2 was refused above).
      static constexpr RgbaFileFormat kRgba[] = {RgbaFileFormat::Bmp, RgbaFileFormat::Jpg, RgbaFileFormat::Png, RgbaFileFormat::Png};
      written = EncodeRgbaImage(kRgba[DestFormat], source, sink);
    }
  } catch (const std::bad_alloc&) {
    // A band or the image that the PNG writer needs whole: no memory for it, no file.
  }
  return written && file.Commit() ? S_OK : E_FAIL;
}

}  // namespace gpu
