// Creation of device objects. Each Create* checks the whole description before it makes a GL
// object, so a refused call leaves nothing behind.
#include <epoxy/gl.h>

#include <algorithm>
#include <cstring>
#include <new>

#include "platform/gpu/Formats.h"
#include "platform/gpu/GlContext.h"
#include "platform/gpu/Gpu.h"
#include "platform/gpu/TextureIo.h"

namespace gpu {

// --- lifetime -------------------------------------------------------------------------------

DeviceChild::DeviceChild(Device* device) : m_pDevice(device), m_UniqueId(device->NextId()) { ++device->m_Children; }

// The device outlives its children: once it has been released, the last child's destructor deletes
// it.
DeviceChild::~DeviceChild() {
  if (--m_pDevice->m_Children == 0 && m_pDevice->m_Dead) delete m_pDevice;
}

// The caller receives a new reference and must release it.
void DeviceChild::GetDevice(Device** ppDevice) {
  if (!ppDevice) return;
  *ppDevice = m_pDevice;
  m_pDevice->AddRef();
}

Resource::~Resource() = default;

Buffer::Buffer(Device* device, const D3D11_BUFFER_DESC& desc) : Resource(device, D3D11_RESOURCE_DIMENSION_BUFFER), m_Desc(desc) {}

// Deletes the GL buffer and every packed copy made for a constant layout. Zero names are skipped,
// so constant buffers with no m_Gl are handled.
Buffer::~Buffer() {
  m_pDevice->DeleteBuffer(m_Gl);
  for (auto& [key, packed] : m_Packed) m_pDevice->DeleteBuffer(packed.gl);
}

// The held clears of this texture are dropped first, because they keep a raw pointer to it.
Texture::~Texture() {
  m_pDevice->ForgetTexture(this);
  m_pDevice->DeleteTexture(m_Gl);
}

// ForgetView deletes every cached framebuffer that attaches this view; the GL texture is deleted
// only when the view made its own.
View::~View() {
  m_pDevice->ForgetView(m_Id);
  if (m_OwnsGl) m_pDevice->DeleteTexture(m_Gl);
}

// The one-level sampler may be the same name as m_Gl; deleting it only when it differs keeps the
// name from being deleted, and counted, twice.
SamplerState::~SamplerState() {
  if (m_GlOneLevel != m_Gl) m_pDevice->DeleteSampler(m_GlOneLevel);
  m_pDevice->DeleteSampler(m_Gl);
}

// Programs linking this shader are deleted before the shader object and its compiled variants.
Shader::~Shader() {
  m_pDevice->ForgetShader(m_Id);
  m_pDevice->DeleteShader(m_GlShader);
  for (auto& [key, gl] : m_Variants) m_pDevice->DeleteShader(gl);
}

InputLayout::~InputLayout() { m_pDevice->DeleteVertexArray(m_Vao); }

// A null pointer is ignored.
void Texture1D::GetDesc(D3D11_TEXTURE1D_DESC* d) const {
  if (!d) return;
  *d = {Width(), MipLevels(), ArraySize(), Format(), m_Usage, m_BindFlags, m_CPUAccessFlags, m_MiscFlags};
}
void Texture2D::GetDesc(D3D11_TEXTURE2D_DESC* d) const {
  if (!d) return;
  d->Width = Width(); d->Height = Height(); d->MipLevels = MipLevels(); d->ArraySize = ArraySize();
  // SampleDesc is returned zeroed.
  d->Format = Format(); d->SampleDesc = {}; d->Usage = m_Usage; d->BindFlags = m_BindFlags;
  d->CPUAccessFlags = m_CPUAccessFlags; d->MiscFlags = m_MiscFlags;
}
void Texture3D::GetDesc(D3D11_TEXTURE3D_DESC* d) const {
  if (!d) return;
  *d = {Width(), Height(), Depth(), MipLevels(), Format(), m_Usage, m_BindFlags, m_CPUAccessFlags, m_MiscFlags};
}

Device::Device() = default;

// The context is made current before Shutdown deletes the context's GL objects; the GL context
// itself goes last.
Device::~Device() {
  MakeCurrent();
  if (m_Context) m_Context->Shutdown();
  m_Context.reset();
  m_Gl.reset();
}

void Device::OnFinalRelease() {
  // Bound objects are released first; their destructors must not delete the device meanwhile.
  if (m_Context) { MakeCurrent(); m_Context->ClearState(); }
  // m_Dead hands deletion to the last child's destructor when children remain.
  m_Dead = true;
  if (m_Children == 0) delete this;
}

// The outputs are cleared first, so every failure leaves them null.
HRESULT Device::Create(Device** ppDevice, DeviceContext** ppImmediateContext, D3D_FEATURE_LEVEL* pFeatureLevel) {
  if (ppDevice) *ppDevice = nullptr;
  if (ppImmediateContext) *ppImmediateContext = nullptr;
  if (!ppDevice) return E_INVALIDARG;
  std::unique_ptr<GlContext> gl = GlContext::Create();
  if (!gl) return E_FAIL;
  Device* device = new Device;
  device->m_Gl = std::move(gl);
  // D3D's conventions: depth 0..1 and the first row in memory at the top of the image.
  glClipControl(GL_UPPER_LEFT, GL_ZERO_TO_ONE);
  glEnable(GL_TEXTURE_CUBE_MAP_SEAMLESS);
  // epoxy_gl_version encodes 4.6 as 46.
  device->m_HasAnisotropy = epoxy_has_gl_extension("GL_EXT_texture_filter_anisotropic") || epoxy_gl_version() >= 46;
  // The context is created only after the GL context exists, because Init creates GL objects.
  device->m_Context.reset(new DeviceContext(device));
  device->m_Context->Init();
  *ppDevice = device;
  // The context shares the device's reference count, so this adds a second reference for that
  // output.
  if (ppImmediateContext) device->GetImmediateContext(ppImmediateContext);
  if (pFeatureLevel) *pFeatureLevel = D3D_FEATURE_LEVEL_11_0;
  return S_OK;
}

// AddRef is taken on the device because the context's own AddRef and Release forward to it.
void Device::GetImmediateContext(DeviceContext** ppContext) {
  if (!ppContext) return;
  AddRef();
  *ppContext = m_Context.get();
}

void Device::MakeCurrent() { if (m_Gl) m_Gl->MakeCurrent(); }

// A zero name is ignored and the name is zeroed afterwards, so deleting twice is harmless;
// m_LiveGlObjects balances NewGlObject.
#define QUELM_GL_DELETER(Name, Call)            \
  void Device::Name(uint32_t& name) {           \
    if (!name) return;                          \
    MakeCurrent();                              \
    Call(1, &name);                             \
    name = 0;                                   \
    --m_LiveGlObjects;                          \
  }
QUELM_GL_DELETER(DeleteTexture, glDeleteTextures)
QUELM_GL_DELETER(DeleteBuffer, glDeleteBuffers)
QUELM_GL_DELETER(DeleteSampler, glDeleteSamplers)
QUELM_GL_DELETER(DeleteVertexArray, glDeleteVertexArrays)
QUELM_GL_DELETER(DeleteFramebuffer, glDeleteFramebuffers)
#undef QUELM_GL_DELETER

void Device::DeleteShader(uint32_t& name) {
  if (!name) return;
  MakeCurrent();
  glDeleteShader(name);
  name = 0;
  --m_LiveGlObjects;
}
void Device::DeleteProgram(uint32_t& name) {
  if (!name) return;
  MakeCurrent();
  glDeleteProgram(name);
  name = 0;
  --m_LiveGlObjects;
}

// These tolerate a missing context, as happens during the device destructor once the context has
// been reset.
void Device::ForgetView(uint64_t id) { if (m_Context) m_Context->ForgetView(id); }
void Device::ForgetTexture(const Texture* texture) { if (m_Context) m_Context->ForgetTexture(texture); }
void Device::ForgetShader(uint64_t id) { if (m_Context) m_Context->ForgetShader(id); }

// --- buffers --------------------------------------------------------------------------------

HRESULT Device::CreateBuffer(const D3D11_BUFFER_DESC* pDesc, const D3D11_SUBRESOURCE_DATA* pInitialData, Buffer** ppBuffer) {
  if (ppBuffer) *ppBuffer = nullptr;
  if (!pDesc || !ppBuffer) return E_INVALIDARG;
  const D3D11_BUFFER_DESC& d = *pDesc;
  // BindFlags must equal exactly one of the two kinds; combinations are refused.
  const bool constant = d.BindFlags == D3D11_BIND_CONSTANT_BUFFER;
  const bool vertex = d.BindFlags == D3D11_BIND_VERTEX_BUFFER;
  if (!constant && !vertex) return E_INVALIDARG;
  // Vertex buffers may hold up to 256 MiB (256u << 20); constant buffers are bounded by
  // D3D11_REQ_CONSTANT_BUFFER_SIZE.
  if (d.ByteWidth == 0 || d.ByteWidth > (constant ? D3D11_REQ_CONSTANT_BUFFER_SIZE : (256u << 20))) return E_INVALIDARG;
  if (constant && d.ByteWidth % 16 != 0) return E_INVALIDARG;
  if (pInitialData && !pInitialData->pSysMem) return E_INVALIDARG;
  switch (d.Usage) {
    case D3D11_USAGE_DEFAULT: if (d.CPUAccessFlags) return E_INVALIDARG; break;
    // Immutable buffers can never be written later, so they need their data now.
    case D3D11_USAGE_IMMUTABLE: if (d.CPUAccessFlags || !pInitialData) return E_INVALIDARG; break;
    case D3D11_USAGE_DYNAMIC: if (d.CPUAccessFlags != D3D11_CPU_ACCESS_WRITE) return E_INVALIDARG; break;
    default: return E_INVALIDARG;
  }
  MakeCurrent();
  // Pending GL errors are drained so that the check after storage sees only errors from this call.
  while (glGetError() != GL_NO_ERROR) {
  }
  Buffer* b = new Buffer(this, d);
  // Constant buffers get no GL buffer here: the bytes stay in m_Shadow and are packed into
  // per-layout GL buffers at draw time.
  if (constant) {
    b->m_Shadow.assign(d.ByteWidth, 0);
    if (pInitialData) std::memcpy(b->m_Shadow.data(), pInitialData->pSysMem, d.ByteWidth);
  } else {
    glCreateBuffers(1, &b->m_Gl);
    NewGlObject(b->m_Gl);
    glNamedBufferStorage(b->m_Gl, d.ByteWidth, pInitialData ? pInitialData->pSysMem : nullptr,
                         d.Usage == D3D11_USAGE_IMMUTABLE ? 0 : GL_DYNAMIC_STORAGE_BIT);
    // Release runs the destructor, which deletes the GL name.
    if (glGetError() != GL_NO_ERROR) { b->Release(); return E_OUTOFMEMORY; }
  }
  // Dynamic buffers keep whole-size memory to hand out from Map.
  if (d.Usage == D3D11_USAGE_DYNAMIC) b->m_MapMemory.assign(d.ByteWidth, 0);
  *ppBuffer = b;
  return S_OK;
}

// --- textures -------------------------------------------------------------------------------

namespace {

// For example, 1024 x 512 x 1 gives 11 levels.
uint32_t FullMipCount(uint32_t w, uint32_t h, uint32_t d) {
  uint32_t n = 1, m = std::max({w, h, d});
  while (m > 1) { m >>= 1; ++n; }
  return n;
}

// Usage, CPU access and bind rules shared by the three texture kinds.
bool ValidTextureUsage(D3D11_USAGE usage, uint32_t bind, uint32_t cpu, uint32_t mips, uint32_t layers, const FormatInfo& f,
                       DXGI_FORMAT format) {
  // Any bind flag outside these three is refused.
  const uint32_t knownBind = D3D11_BIND_SHADER_RESOURCE | D3D11_BIND_RENDER_TARGET | D3D11_BIND_DEPTH_STENCIL;
  if (bind & ~knownBind) return false;
  if (cpu & ~(D3D11_CPU_ACCESS_READ | D3D11_CPU_ACCESS_WRITE)) return false;
  switch (usage) {
    case D3D11_USAGE_DEFAULT: if (cpu) return false; break;
    case D3D11_USAGE_IMMUTABLE: if (cpu || (bind & ~D3D11_BIND_SHADER_RESOURCE)) return false; break;
    case D3D11_USAGE_DYNAMIC:
      // Dynamic textures must be a single level and a single layer, shader-resource only, with
      // write access only.
      if (cpu != D3D11_CPU_ACCESS_WRITE || bind != D3D11_BIND_SHADER_RESOURCE || mips != 1 || layers != 1) return false;
      break;
    case D3D11_USAGE_STAGING: if (bind || !cpu) return false; break;
    default: return false;
  }
  const bool depthFormat = format == DXGI_FORMAT_R32_TYPELESS || format == DXGI_FORMAT_D32_FLOAT;
  // Depth-stencil binding needs a depth format and cannot be combined with a render target.
  if ((bind & D3D11_BIND_DEPTH_STENCIL) && (!depthFormat || (bind & D3D11_BIND_RENDER_TARGET))) return false;
  // R32_TYPELESS is depth storage here, so it cannot be a colour target.
  if ((bind & D3D11_BIND_RENDER_TARGET) && (!f.renderable || depthFormat)) return false;
  // D32_FLOAT cannot be sampled; R32_TYPELESS can.
  if (format == DXGI_FORMAT_D32_FLOAT && (bind & D3D11_BIND_SHADER_RESOURCE)) return false;
  return true;
}

}  // namespace

// Makes the storage of a described texture; on failure the texture is released.
HRESULT Device::CreateTexture(Texture* t, const D3D11_SUBRESOURCE_DATA* pInitialData) {
  // The default covers the bad_alloc path, which reports out of memory.
  HRESULT hr = E_OUTOFMEMORY;
  try {
    hr = CreateTextureStorage(t, pInitialData);
  } catch (const std::bad_alloc&) {
    // Staging memory of a huge texture: refused like GL storage that cannot be had.
  }
  // On failure the texture is released, so the caller must not use t afterwards.
  if (FAILED(hr)) t->Release();
  return hr;
}

HRESULT Device::CreateTextureStorage(Texture* t, const D3D11_SUBRESOURCE_DATA* pInitialData) {
  // FindFormat is not checked here: every Create* refused unknown formats before calling.
  const FormatInfo& f = *FindFormat(t->m_Format);
  const bool depth = t->m_Format == DXGI_FORMAT_R32_TYPELESS || t->m_Format == DXGI_FORMAT_D32_FLOAT;
  // Both depth formats are stored as GL_DEPTH_COMPONENT32F.
  t->m_GlInternal = depth ? GL_DEPTH_COMPONENT32F : f.glInternal;
  const bool cube = (t->m_MiscFlags & D3D11_RESOURCE_MISC_TEXTURECUBE) != 0;
  switch (t->GetType()) {
    case D3D11_RESOURCE_DIMENSION_TEXTURE1D: t->m_GlTarget = t->m_ArraySize > 1 ? GL_TEXTURE_1D_ARRAY : GL_TEXTURE_1D; break;
    case D3D11_RESOURCE_DIMENSION_TEXTURE3D: t->m_GlTarget = GL_TEXTURE_3D; break;
    default:
      // Exactly 6 layers make a cube map; larger multiples of 6 make a cube array.
      t->m_GlTarget = cube ? (t->m_ArraySize == 6 ? GL_TEXTURE_CUBE_MAP : GL_TEXTURE_CUBE_MAP_ARRAY)
                           : (t->m_ArraySize > 1 ? GL_TEXTURE_2D_ARRAY : GL_TEXTURE_2D);
  }
  // Every subresource pointer is checked before any GL work starts.
  if (pInitialData)
    for (uint32_t s = 0; s < t->SubresourceCount(); ++s)
      if (!pInitialData[s].pSysMem) return E_INVALIDARG;

  MakeCurrent();
  while (glGetError() != GL_NO_ERROR) {
  }
  // Staging and dynamic textures keep one CPU copy per subresource. Subresource s is layer * mips
  // + mip, so its mip is s % mips.
  if (t->m_Usage == D3D11_USAGE_STAGING || t->m_Usage == D3D11_USAGE_DYNAMIC) {
    t->m_Cpu.resize(t->SubresourceCount());
    t->m_Mapped.assign(t->SubresourceCount(), false);
    for (uint32_t mip = 0; mip < t->m_MipLevels; ++mip) {
      // Rows of staging memory are 256-byte aligned, as drivers lay them out, so callers must
      // honour RowPitch.
      const uint32_t row = RowBytes(f, t->MipWidth(mip));
      // For example, an RGBA8 row of width 100 is 400 bytes and gets a pitch of 512; compressed
      // rows stay unpadded.
      t->m_RowPitch[mip] = f.compressed ? row : (row + 255) / 256 * 256;
    }
    for (uint32_t s = 0; s < t->SubresourceCount(); ++s) {
      const uint32_t mip = s % t->m_MipLevels;
      t->m_Cpu[s].assign(size_t(t->m_RowPitch[mip]) * RowCount(f, t->MipHeight(mip)) * t->MipDepth(mip), 0);
    }
  }
  // Staging textures get no GL texture, so m_Gl stays 0; the copy paths use this to tell CPU
  // storage from GPU storage.
  if (t->m_Usage != D3D11_USAGE_STAGING) {
    glCreateTextures(t->m_GlTarget, 1, &t->m_Gl);
    NewGlObject(t->m_Gl);
    const GLsizei levels = GLsizei(t->m_MipLevels);
    switch (t->m_GlTarget) {
      case GL_TEXTURE_1D: glTextureStorage1D(t->m_Gl, levels, t->m_GlInternal, t->m_Width); break;
      case GL_TEXTURE_1D_ARRAY: glTextureStorage2D(t->m_Gl, levels, t->m_GlInternal, t->m_Width, t->m_ArraySize); break;
      // A cube map's storage is 2D; its six faces are implied by the target.
      case GL_TEXTURE_2D: case GL_TEXTURE_CUBE_MAP:
        glTextureStorage2D(t->m_Gl, levels, t->m_GlInternal, t->m_Width, t->m_Height);
        break;
      case GL_TEXTURE_3D: glTextureStorage3D(t->m_Gl, levels, t->m_GlInternal, t->m_Width, t->m_Height, t->m_Depth); break;
      // 2D arrays and cube arrays pass their layer count as the third size.
      default: glTextureStorage3D(t->m_Gl, levels, t->m_GlInternal, t->m_Width, t->m_Height, t->m_ArraySize); break;
    }
    // Swizzle 1 makes alpha read as one; swizzle 2 makes the texture read as (0, 0, 0, red).
    if (f.swizzle == 1) glTextureParameteri(t->m_Gl, GL_TEXTURE_SWIZZLE_A, GL_ONE);
    if (f.swizzle == 2) {
      const GLint sw[4] = {GL_ZERO, GL_ZERO, GL_ZERO, GL_RED};
      glTextureParameteriv(t->m_Gl, GL_TEXTURE_SWIZZLE_RGBA, sw);
    }
    if (glGetError() != GL_NO_ERROR) return E_OUTOFMEMORY;
  }
  if (pInitialData) {
    for (uint32_t s = 0; s < t->SubresourceCount(); ++s) {
      const uint32_t mip = s % t->m_MipLevels;
      const D3D11_BOX box{0, 0, 0, t->MipWidth(mip), t->MipHeight(mip), t->MipDepth(mip)};
      // A zero pitch means tightly packed rows, and a zero slice pitch means tightly packed rows
      // stacked one after another.
      const uint32_t pitch = pInitialData[s].SysMemPitch ? pInitialData[s].SysMemPitch : RowBytes(f, box.right);
      const uint32_t slice = pInitialData[s].SysMemSlicePitch ? pInitialData[s].SysMemSlicePitch : pitch * RowCount(f, box.bottom);
      // Subresources before this one may already be written; the caller then releases the texture.
      if (pitch < RowBytes(f, box.right) || slice < pitch * RowCount(f, box.bottom)) return E_INVALIDARG;
      WriteTexels(*t, s, box, pInitialData[s].pSysMem, pitch, slice);
    }
  }
  return S_OK;
}

HRESULT Device::CreateTexture1D(const D3D11_TEXTURE1D_DESC* pDesc, const D3D11_SUBRESOURCE_DATA* pInitialData, Texture1D** pp) {
  if (pp) *pp = nullptr;
  if (!pDesc || !pp) return E_INVALIDARG;
  const D3D11_TEXTURE1D_DESC& d = *pDesc;
  const FormatInfo* f = FindFormat(d.Format);
  // 1D textures refuse compressed formats and any misc flag; their width uses the 2D limit.
  if (!f || f->compressed || d.Width == 0 || d.Width > D3D11_REQ_TEXTURE2D_U_OR_V_DIMENSION || d.ArraySize == 0 ||
      d.ArraySize > 2048 || d.MiscFlags)
    return E_INVALIDARG;
  // MipLevels 0 asks for the full chain: a width of 256 gives 9.
  const uint32_t mips = d.MipLevels ? d.MipLevels : FullMipCount(d.Width, 1, 1);
  if (mips > FullMipCount(d.Width, 1, 1) || (d.BindFlags & D3D11_BIND_DEPTH_STENCIL) ||
      !ValidTextureUsage(d.Usage, d.BindFlags, d.CPUAccessFlags, mips, d.ArraySize, *f, d.Format) ||
      (d.Usage == D3D11_USAGE_IMMUTABLE && !pInitialData))
    return E_INVALIDARG;
  // From here on the texture is owned by CreateTexture, which releases it on failure.
  Texture1D* t = new Texture1D(this);
  t->m_Width = d.Width; t->m_MipLevels = mips; t->m_ArraySize = d.ArraySize; t->m_Format = d.Format;
  t->m_Usage = d.Usage; t->m_BindFlags = d.BindFlags; t->m_CPUAccessFlags = d.CPUAccessFlags;
  const HRESULT hr = CreateTexture(t, pInitialData);
  if (SUCCEEDED(hr)) *pp = t;
  return hr;
}

HRESULT Device::CreateTexture2D(const D3D11_TEXTURE2D_DESC* pDesc, const D3D11_SUBRESOURCE_DATA* pInitialData, Texture2D** pp) {
  if (pp) *pp = nullptr;
  if (!pDesc || !pp) return E_INVALIDARG;
  const D3D11_TEXTURE2D_DESC& d = *pDesc;
  const FormatInfo* f = FindFormat(d.Format);
  if (!f || d.Width == 0 || d.Height == 0 || d.Width > D3D11_REQ_TEXTURE2D_U_OR_V_DIMENSION ||
      d.Height > D3D11_REQ_TEXTURE2D_U_OR_V_DIMENSION || d.ArraySize == 0 || d.ArraySize > 2048 ||
      d.SampleDesc.Count != 1 || d.SampleDesc.Quality != 0 || (d.MiscFlags & ~uint32_t(D3D11_RESOURCE_MISC_TEXTURECUBE)))
    return E_INVALIDARG;
  const bool cube = (d.MiscFlags & D3D11_RESOURCE_MISC_TEXTURECUBE) != 0;
  // Cube textures need a layer count that is a multiple of 6 and square faces.
  if (cube && (d.ArraySize % 6 != 0 || d.Width != d.Height)) return E_INVALIDARG;
  // Compressed sides must be whole 4 x 4 blocks.
  if (f->compressed && (d.Width % 4 != 0 || d.Height % 4 != 0)) return E_INVALIDARG;
  const uint32_t mips = d.MipLevels ? d.MipLevels : FullMipCount(d.Width, d.Height, 1);
  // At most 16 levels are accepted for 2D, on top of the full-chain limit.
  if (mips > FullMipCount(d.Width, d.Height, 1) || mips > 16 ||
      !ValidTextureUsage(d.Usage, d.BindFlags, d.CPUAccessFlags, mips, d.ArraySize, *f, d.Format) ||
      (d.Usage == D3D11_USAGE_IMMUTABLE && !pInitialData))
    return E_INVALIDARG;
  Texture2D* t = new Texture2D(this);
  t->m_Width = d.Width; t->m_Height = d.Height; t->m_MipLevels = mips; t->m_ArraySize = d.ArraySize;
  t->m_Format = d.Format; t->m_Usage = d.Usage; t->m_BindFlags = d.BindFlags; t->m_CPUAccessFlags = d.CPUAccessFlags;
  t->m_MiscFlags = d.MiscFlags;
  const HRESULT hr = CreateTexture(t, pInitialData);
  if (SUCCEEDED(hr)) *pp = t;
  return hr;
}

HRESULT Device::CreateTexture3D(const D3D11_TEXTURE3D_DESC* pDesc, const D3D11_SUBRESOURCE_DATA* pInitialData, Texture3D** pp) {
  if (pp) *pp = nullptr;
  if (!pDesc || !pp) return E_INVALIDARG;
  const D3D11_TEXTURE3D_DESC& d = *pDesc;
  const FormatInfo* f = FindFormat(d.Format);
  const uint32_t maxSide = D3D11_REQ_TEXTURE3D_U_V_OR_W_DIMENSION;
  if (!f || d.Width == 0 || d.Height == 0 || d.Depth == 0 || d.Width > maxSide || d.Height > maxSide || d.Depth > maxSide ||
      d.MiscFlags || (f->compressed && (d.Width % 4 != 0 || d.Height % 4 != 0)))
    return E_INVALIDARG;
  const uint32_t mips = d.MipLevels ? d.MipLevels : FullMipCount(d.Width, d.Height, d.Depth);
  // A 3D texture counts as one layer in the usage check.
  if (mips > FullMipCount(d.Width, d.Height, d.Depth) || (d.BindFlags & D3D11_BIND_DEPTH_STENCIL) ||
      !ValidTextureUsage(d.Usage, d.BindFlags, d.CPUAccessFlags, mips, 1, *f, d.Format) ||
      (d.Usage == D3D11_USAGE_IMMUTABLE && !pInitialData))
    return E_INVALIDARG;
  Texture3D* t = new Texture3D(this);
  t->m_Width = d.Width; t->m_Height = d.Height; t->m_Depth = d.Depth; t->m_MipLevels = mips; t->m_Format = d.Format;
  t->m_Usage = d.Usage; t->m_BindFlags = d.BindFlags; t->m_CPUAccessFlags = d.CPUAccessFlags;
  const HRESULT hr = CreateTexture(t, pInitialData);
  if (SUCCEEDED(hr)) *pp = t;
  return hr;
}

}  // namespace gpu
