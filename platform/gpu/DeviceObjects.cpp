// Creation of views, states, shaders and input layouts.
#include <epoxy/gl.h>

#include <algorithm>
#include <cstring>

#include "platform/gpu/Formats.h"
#include "platform/os/WideText.h"
#include "platform/gpu/Gpu.h"

namespace gpu {
namespace {

Texture* AsTexture(Resource* r, const Device* device) {
  // Yields null for a null resource, for one made by another device, and for buffers and unknown
  // dimensions. Otherwise it casts, so every caller below works only with textures of this device.
  if (!r || r->OwnerDevice() != device || r->GetType() == D3D11_RESOURCE_DIMENSION_BUFFER || r->GetType() == D3D11_RESOURCE_DIMENSION_UNKNOWN) return nullptr;
  return static_cast<Texture*>(r);
}

// View formats a texture format may be seen through (itself always).
struct ViewFormat {
  DXGI_FORMAT texture, view;
};
// Each entry allows one more view format over a typeless texture format; the depth entry is what
// lets a depth-stencil view see an R32 typeless texture.
constexpr ViewFormat kViewFormats[] = {
    {DXGI_FORMAT_R32_TYPELESS, DXGI_FORMAT_R32_FLOAT},       {DXGI_FORMAT_R32_TYPELESS, DXGI_FORMAT_D32_FLOAT},
    {DXGI_FORMAT_R8G8B8A8_TYPELESS, DXGI_FORMAT_R8G8B8A8_UNORM}, {DXGI_FORMAT_R8G8B8A8_TYPELESS, DXGI_FORMAT_R8G8B8A8_UNORM_SRGB},
    {DXGI_FORMAT_R32G32B32A32_TYPELESS, DXGI_FORMAT_R32G32B32A32_FLOAT},
};

bool ViewFormatFits(DXGI_FORMAT texture, DXGI_FORMAT view) {
  // An unknown view format means "the texture's own format" to the callers, so it fits like an
  // identical one.
  if (view == DXGI_FORMAT_UNKNOWN || view == texture) return true;
  return std::any_of(std::begin(kViewFormats), std::end(kViewFormats),
                     [&](const ViewFormat& v) { return v.texture == texture && v.view == view; });
}

// Dimensions not listed, such as buffers and cube arrays, map to 0, which CreateShaderResourceView
// rejects.
uint32_t SrvTarget(D3D11_SRV_DIMENSION dim) {
  switch (dim) {
    case D3D11_SRV_DIMENSION_TEXTURE1D: return GL_TEXTURE_1D;
    case D3D11_SRV_DIMENSION_TEXTURE1DARRAY: return GL_TEXTURE_1D_ARRAY;
    case D3D11_SRV_DIMENSION_TEXTURE2D: return GL_TEXTURE_2D;
    case D3D11_SRV_DIMENSION_TEXTURE2DARRAY: return GL_TEXTURE_2D_ARRAY;
    case D3D11_SRV_DIMENSION_TEXTURE3D: return GL_TEXTURE_3D;
    case D3D11_SRV_DIMENSION_TEXTURECUBE: return GL_TEXTURE_CUBE_MAP;
    default: return 0;
  }
}

// Which view targets GL allows over a texture of each target.
bool ViewTargetFits(uint32_t texture, uint32_t view, uint32_t layers) {
  // A 1D array may be seen as plain 1D and a 2D as a one-layer array. Other targets, such as 2D
  // arrays and cube maps, allow a cube view only over a multiple of six layers: 12 layers pass, 8
  // do not.
  switch (texture) {
    case GL_TEXTURE_1D: case GL_TEXTURE_1D_ARRAY: return view == GL_TEXTURE_1D || view == GL_TEXTURE_1D_ARRAY;
    case GL_TEXTURE_2D: return view == GL_TEXTURE_2D || view == GL_TEXTURE_2D_ARRAY;
    case GL_TEXTURE_3D: return view == GL_TEXTURE_3D;
    default: return view == GL_TEXTURE_2D || view == GL_TEXTURE_2D_ARRAY || (view == GL_TEXTURE_CUBE_MAP && layers % 6 == 0);
  }
}

struct EnumMap {
  uint32_t d3d, gl;
};
constexpr EnumMap kAddress[] = {
    {D3D11_TEXTURE_ADDRESS_WRAP, GL_REPEAT}, {D3D11_TEXTURE_ADDRESS_MIRROR, GL_MIRRORED_REPEAT},
    {D3D11_TEXTURE_ADDRESS_CLAMP, GL_CLAMP_TO_EDGE}, {D3D11_TEXTURE_ADDRESS_BORDER, GL_CLAMP_TO_BORDER},
    {D3D11_TEXTURE_ADDRESS_MIRROR_ONCE, GL_MIRROR_CLAMP_TO_EDGE},
};

// Linear search; 0 means "no GL value", which CreateSamplerState treats as an invalid address
// mode.
uint32_t Lookup(const EnumMap* begin, const EnumMap* end, uint32_t d3d) {
  for (auto* e = begin; e != end; ++e)
    if (e->d3d == d3d) return e->gl;
  return 0;
}

bool ValidComparison(D3D11_COMPARISON_FUNC f) { return f >= D3D11_COMPARISON_NEVER && f <= D3D11_COMPARISON_ALWAYS; }
// Besides the range check, three values inside the range are refused.
bool ValidBlend(D3D11_BLEND b) { return b >= D3D11_BLEND_ZERO && b <= D3D11_BLEND_INV_BLEND_FACTOR && b != 11 && b != 12 && b != 13; }
bool ValidBlendOp(D3D11_BLEND_OP o) { return o >= D3D11_BLEND_OP_ADD && o <= D3D11_BLEND_OP_MAX; }

constexpr uint32_t kFilterPoint[] = {D3D11_FILTER_MIN_MAG_MIP_POINT, D3D11_FILTER_MIN_MAG_POINT_MIP_LINEAR, 0x4, 0x5,
                                     0x10, 0x11, D3D11_FILTER_MIN_MAG_LINEAR_MIP_POINT, D3D11_FILTER_MIN_MAG_MIP_LINEAR,
                                     D3D11_FILTER_ANISOTROPIC};

bool ValidFilter(uint32_t f) {
  // Bit 0x80 is the comparison bit (see the sampler's compare setup); stripping it leaves the
  // filter to look up in kFilterPoint.
  const uint32_t base = f & ~0x80u;
  // The mask test refuses any bit outside 0xD5: for f = 0x2, 0x2 & ~0xD5 is 0x2, so the filter is
  // rejected before the table is consulted.
  return (f & ~0xD5u) == 0 && std::find(std::begin(kFilterPoint), std::end(kFilterPoint), base) != std::end(kFilterPoint);
}

std::string Upper(const char* s) {
  std::string u(s);
  // Semantic names are ASCII and match whatever their case, under every locale.
  AsciiUpper(u);
  return u;
}

constexpr uint32_t kAllowedSamplerTargets[] = {GL_TEXTURE_1D, GL_TEXTURE_1D_ARRAY, GL_TEXTURE_2D, GL_TEXTURE_2D_ARRAY,
                                               GL_TEXTURE_3D, GL_TEXTURE_CUBE_MAP, GL_TEXTURE_CUBE_MAP_ARRAY};

}  // namespace

// --- views ----------------------------------------------------------------------------------

HRESULT Device::CreateShaderResourceView(Resource* pResource, const D3D11_SHADER_RESOURCE_VIEW_DESC* pDesc, ShaderResourceView** pp) {
  // Clearing the out pointer first means every failure path below leaves the caller with null.
  if (pp) *pp = nullptr;
  Texture* t = AsTexture(pResource, this);
  // The texture needs the shader-resource bind flag and a GL texture to view.
  if (!t || !pp || !(t->m_BindFlags & D3D11_BIND_SHADER_RESOURCE) || !t->m_Gl) return E_INVALIDARG;
  D3D11_SHADER_RESOURCE_VIEW_DESC d;
  if (pDesc) d = *pDesc;
  const DXGI_FORMAT format = d.Format == DXGI_FORMAT_UNKNOWN ? t->m_Format : d.Format;
  // A D32_FLOAT view is kept for depth-stencil views only, even though ViewFormatFits would allow
  // it over R32 typeless.
  if (!ViewFormatFits(t->m_Format, format) || format == DXGI_FORMAT_D32_FLOAT) return E_INVALIDARG;
  const uint32_t target = pDesc ? SrvTarget(d.ViewDimension) : t->m_GlTarget;
  if (!target || !ViewTargetFits(t->m_GlTarget, target, t->m_ArraySize)) return E_INVALIDARG;
  if (d.MostDetailedMip >= t->m_MipLevels) return E_INVALIDARG;
  // All ones means "every level from MostDetailedMip down": with 8 levels and MostDetailedMip 2,
  // mips is 6.
  const uint32_t mips = d.MipLevels == 0xffffffffu ? t->m_MipLevels - d.MostDetailedMip : d.MipLevels;
  // This rejects an empty range and one running past the last level; MostDetailedMip was
  // bounds-checked first, so the subtraction above cannot wrap.
  if (mips == 0 || d.MostDetailedMip + mips > t->m_MipLevels) return E_INVALIDARG;
  const bool arrayed = target == GL_TEXTURE_1D_ARRAY || target == GL_TEXTURE_2D_ARRAY;
  const uint32_t firstLayer = arrayed ? d.FirstArraySlice : 0;
  // A cube view covers six faces and a non-array view one layer. An array view with all ones takes
  // the rest: ArraySize 10 with FirstArraySlice 3 gives 7.
  uint32_t layers = target == GL_TEXTURE_CUBE_MAP ? 6 : !arrayed ? 1 : d.ArraySize == 0xffffffffu ? t->m_ArraySize - firstLayer : d.ArraySize;
  if (target == GL_TEXTURE_3D) layers = 1;
  // max(1, ...) lets a texture recorded with array size 0 still give its one layer.
  if (layers == 0 || firstLayer + layers > std::max(1u, t->m_ArraySize)) return E_INVALIDARG;
  // The device's GL context must be current before any GL object is made.
  MakeCurrent();
  ShaderResourceView* v = new ShaderResourceView(this, t);
  v->m_Id = NextId();
  v->m_GlTarget = target;
  v->m_MipLevels = mips;
  // Depth storage is sampled as it is; other formats may need a GL view of another format.
  const uint32_t internal = t->m_GlInternal == GL_DEPTH_COMPONENT32F ? t->m_GlInternal : FindFormat(format)->glInternal;
  // The view can reuse the texture's GL name only when it sees exactly the same target, levels,
  // layers and internal format. Any difference needs a GL texture view of its own.
  const bool needView = target != t->m_GlTarget || d.MostDetailedMip != 0 || mips != t->m_MipLevels || firstLayer != 0 ||
                        (arrayed && layers != t->m_ArraySize) || internal != t->m_GlInternal;
  if (!needView) {
    // The view borrows the texture's GL name.
    v->m_Gl = t->m_Gl;
  } else {
    glGenTextures(1, &v->m_Gl);
    NewGlObject(v->m_Gl);
    // Marks the GL name as the view's own, unlike the borrowed case above.
    v->m_OwnsGl = true;
    glTextureView(v->m_Gl, target, t->m_Gl, internal, d.MostDetailedMip, mips, firstLayer, layers);
    // A GL error from the view creation turns into E_INVALIDARG; Release frees the half-made view.
    if (glGetError() != GL_NO_ERROR) { v->Release(); return E_INVALIDARG; }
  }
  *pp = v;
  return S_OK;
}

HRESULT Device::CreateRenderTargetView(Resource* pResource, const D3D11_RENDER_TARGET_VIEW_DESC* pDesc, RenderTargetView** pp) {
  if (pp) *pp = nullptr;
  Texture* t = AsTexture(pResource, this);
  // Render-target views exist only over 2D textures with the render-target bind flag.
  if (!t || !pp || !(t->m_BindFlags & D3D11_BIND_RENDER_TARGET) || t->m_GlTarget != GL_TEXTURE_2D) return E_INVALIDARG;
  D3D11_RENDER_TARGET_VIEW_DESC d;
  if (pDesc) d = *pDesc;
  if (d.ViewDimension != D3D11_RTV_DIMENSION_TEXTURE2D || d.MipSlice >= t->m_MipLevels) return E_INVALIDARG;
  const DXGI_FORMAT format = d.Format == DXGI_FORMAT_UNKNOWN ? t->m_Format : d.Format;
  if (!ViewFormatFits(t->m_Format, format) || format == DXGI_FORMAT_D32_FLOAT) return E_INVALIDARG;
  RenderTargetView* v = new RenderTargetView(this, t);
  v->m_Id = NextId();
  // No GL object is made: the view holds the texture's GL name and the mip slice to use.
  v->m_Gl = t->m_Gl;
  v->m_GlTarget = GL_TEXTURE_2D;
  v->m_MipSlice = d.MipSlice;
  *pp = v;
  return S_OK;
}

HRESULT Device::CreateDepthStencilView(Resource* pResource, const D3D11_DEPTH_STENCIL_VIEW_DESC* pDesc, DepthStencilView** pp) {
  if (pp) *pp = nullptr;
  Texture* t = AsTexture(pResource, this);
  if (!t || !pp || !(t->m_BindFlags & D3D11_BIND_DEPTH_STENCIL) || t->m_GlTarget != GL_TEXTURE_2D) return E_INVALIDARG;
  D3D11_DEPTH_STENCIL_VIEW_DESC d;
  if (pDesc) d = *pDesc;
  const DXGI_FORMAT format = d.Format == DXGI_FORMAT_UNKNOWN ? t->m_Format : d.Format;
  // Only D32_FLOAT depth views of a 2D texture with no flags are accepted, so depth is the one
  // depth format handled here.
  if (format != DXGI_FORMAT_D32_FLOAT || d.ViewDimension != D3D11_DSV_DIMENSION_TEXTURE2D || d.Flags != 0 ||
      d.MipSlice >= t->m_MipLevels)
    return E_INVALIDARG;
  DepthStencilView* v = new DepthStencilView(this, t);
  v->m_Id = NextId();
  v->m_Gl = t->m_Gl;
  v->m_GlTarget = GL_TEXTURE_2D;
  v->m_MipSlice = d.MipSlice;
  *pp = v;
  return S_OK;
}

// --- states ---------------------------------------------------------------------------------

HRESULT Device::CreateSamplerState(const D3D11_SAMPLER_DESC* pDesc, SamplerState** pp) {
  if (pp) *pp = nullptr;
  if (!pDesc || !pp) return E_INVALIDARG;
  const D3D11_SAMPLER_DESC& d = *pDesc;
  // Each axis maps through kAddress; an unknown mode gives 0 and fails the check below.
  const uint32_t u = Lookup(std::begin(kAddress), std::end(kAddress), d.AddressU);
  const uint32_t v = Lookup(std::begin(kAddress), std::end(kAddress), d.AddressV);
  const uint32_t w = Lookup(std::begin(kAddress), std::end(kAddress), d.AddressW);
  // `MipLODBias != MipLODBias` holds only for NaN, and `!(MinLOD <= MaxLOD)` refuses NaN LODs as
  // well as an inverted range.
  if (!ValidFilter(d.Filter) || !u || !v || !w || !ValidComparison(d.ComparisonFunc) || d.MaxAnisotropy > 16 ||
      !(d.MinLOD <= d.MaxLOD) || d.MipLODBias != d.MipLODBias)
    return E_INVALIDARG;
  MakeCurrent();
  SamplerState* s = new SamplerState(this, d);
  // Keeps only the filter bits this code reads: 0x10 for linear minification, 0x4 for linear
  // magnification, 0x1 for a linear mip filter.
  const uint32_t f = d.Filter & 0x55u;
  const bool anisotropic = f == D3D11_FILTER_ANISOTROPIC;
  // Anisotropic filtering turns all three linear.
  const bool minLinear = anisotropic || (f & 0x10), magLinear = anisotropic || (f & 0x4), mipLinear = anisotropic || (f & 0x1);
  // With one level the mip filter always picks level 0, and minification and magnification
  // are told apart by the same clamped LOD with or without one.
  auto make = [&](bool mips) {
    GLuint gl = 0;
    glCreateSamplers(1, &gl);
    NewGlObject(gl);
    // Without mips the min filter is plain linear or nearest; with mips, minification and mip
    // filtering combine into one of the four GL mipmap modes.
    glSamplerParameteri(gl, GL_TEXTURE_MIN_FILTER,
                        !mips       ? (minLinear ? GL_LINEAR : GL_NEAREST)
                        : minLinear ? (mipLinear ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR_MIPMAP_NEAREST)
                                    : (mipLinear ? GL_NEAREST_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_NEAREST));
    glSamplerParameteri(gl, GL_TEXTURE_MAG_FILTER, magLinear ? GL_LINEAR : GL_NEAREST);
    glSamplerParameteri(gl, GL_TEXTURE_WRAP_S, GLint(u));
    glSamplerParameteri(gl, GL_TEXTURE_WRAP_T, GLint(v));
    glSamplerParameteri(gl, GL_TEXTURE_WRAP_R, GLint(w));
    glSamplerParameterf(gl, GL_TEXTURE_LOD_BIAS, d.MipLODBias);
    glSamplerParameterf(gl, GL_TEXTURE_MIN_LOD, d.MinLOD);
    // Large D3D MaxLOD values are capped at 1000.
    glSamplerParameterf(gl, GL_TEXTURE_MAX_LOD, std::min(d.MaxLOD, 1000.0f));
    glSamplerParameterfv(gl, GL_TEXTURE_BORDER_COLOR, d.BorderColor);
    // GL needs an anisotropy of at least 1, so a MaxAnisotropy of 0 becomes 1. It is set only when
    // the device reported the extension.
    if (anisotropic && m_HasAnisotropy) glSamplerParameterf(gl, GL_TEXTURE_MAX_ANISOTROPY_EXT, float(std::max(1u, d.MaxAnisotropy)));
    if (d.Filter & 0x80) {
      static constexpr uint32_t kFunc[] = {GL_NEVER, GL_LESS, GL_EQUAL, GL_LEQUAL, GL_GREATER, GL_NOTEQUAL, GL_GEQUAL, GL_ALWAYS};
      glSamplerParameteri(gl, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
      // D3D comparison values start at NEVER = 1, which ValidComparison enforces, so subtracting 1
      // indexes kFunc: LESS (2) gives index 1, GL_LESS.
      glSamplerParameteri(gl, GL_TEXTURE_COMPARE_FUNC, GLint(kFunc[d.ComparisonFunc - 1]));
    }
    return gl;
  };
  // The main sampler uses the mipmapped min filter; the second one is made without mips.
  s->m_Gl = make(true);
  // Anisotropic filtering takes several samples of level 0 too: it keeps its one sampler.
  s->m_GlOneLevel = anisotropic ? s->m_Gl : make(false);
  *pp = s;
  return S_OK;
}

HRESULT Device::CreateRasterizerState(const D3D11_RASTERIZER_DESC* pDesc, RasterizerState** pp) {
  if (pp) *pp = nullptr;
  if (!pDesc || !pp) return E_INVALIDARG;
  const D3D11_RASTERIZER_DESC& d = *pDesc;
  // Only solid and wireframe fills and the three cull modes pass; the NaN checks use the same
  // self-comparison as the sampler's bias.
  if ((d.FillMode != D3D11_FILL_SOLID && d.FillMode != D3D11_FILL_WIREFRAME) || d.CullMode < D3D11_CULL_NONE ||
      d.CullMode > D3D11_CULL_BACK || d.DepthBiasClamp != d.DepthBiasClamp || d.SlopeScaledDepthBias != d.SlopeScaledDepthBias)
    return E_INVALIDARG;
  *pp = new RasterizerState(this, d);
  return S_OK;
}

HRESULT Device::CreateDepthStencilState(const D3D11_DEPTH_STENCIL_DESC* pDesc, DepthStencilState** pp) {
  if (pp) *pp = nullptr;
  if (!pDesc || !pp) return E_INVALIDARG;
  const D3D11_DEPTH_STENCIL_DESC& d = *pDesc;
  // Stencil is refused outright, and so is a write mask above ALL.
  if (d.DepthWriteMask > D3D11_DEPTH_WRITE_MASK_ALL || !ValidComparison(d.DepthFunc) || d.StencilEnable) return E_INVALIDARG;
  *pp = new DepthStencilState(this, d);
  return S_OK;
}

HRESULT Device::CreateBlendState(const D3D11_BLEND_DESC* pDesc, BlendState** pp) {
  if (pp) *pp = nullptr;
  if (!pDesc || !pp) return E_INVALIDARG;
  const D3D11_BLEND_DESC& d = *pDesc;
  // Alpha-to-coverage is not supported.
  if (d.AlphaToCoverageEnable) return E_INVALIDARG;
  for (const auto& rt : d.RenderTarget) {
    // Factors of targets with blending disabled are never checked, so they may hold anything.
    if (!rt.BlendEnable) continue;
    if (!ValidBlend(rt.SrcBlend) || !ValidBlend(rt.DestBlend) || !ValidBlend(rt.SrcBlendAlpha) || !ValidBlend(rt.DestBlendAlpha) ||
        !ValidBlendOp(rt.BlendOp) || !ValidBlendOp(rt.BlendOpAlpha))
      return E_INVALIDARG;
    // Colour factors are not allowed for the alpha channel.
    for (D3D11_BLEND b : {rt.SrcBlendAlpha, rt.DestBlendAlpha})
      if (b == D3D11_BLEND_SRC_COLOR || b == D3D11_BLEND_INV_SRC_COLOR || b == D3D11_BLEND_DEST_COLOR || b == D3D11_BLEND_INV_DEST_COLOR)
        return E_INVALIDARG;
  }
  *pp = new BlendState(this, d);
  return S_OK;
}

// --- shaders and input layouts --------------------------------------------------------------

template <class T>
HRESULT Device::CreateShader(const void* pBytecode, size_t length, ShaderStage stage, T** pp) {
  if (pp) *pp = nullptr;
  ShaderReflection r;
  // The bytecode must deserialize, and its recorded stage must be the one the caller asked for, so
  // a pixel shader cannot be created as a vertex shader.
  if (!pp || !DeserializeShader(pBytecode, length, r) || r.stage != stage) return E_INVALIDARG;
  // Each sampler the shader declares must use one of the allowed GL targets.
  for (const auto& s : r.samplers)
    if (std::find(std::begin(kAllowedSamplerTargets), std::end(kAllowedSamplerTargets), s.glTarget) == std::end(kAllowedSamplerTargets))
      return E_INVALIDARG;
  MakeCurrent();
  T* shader = new T(this, std::move(r));
  shader->m_Id = NextId();
  shader->m_GlShader = CompileGlShader(stage, shader->m_Reflection.glsl);
  // Whether the GLSL has a value set decides later whether GlShaderFor builds variants per value
  // set.
  shader->m_HasValueSet = HasValueSet(shader->m_Reflection.glsl);
  if (!shader->m_GlShader) {
    // On a failed compile the new shader is released and the call returns E_INVALIDARG.
    shader->Release();
    return E_INVALIDARG;
  }
  *pp = shader;
  return S_OK;
}

uint32_t Device::CompileGlShader(ShaderStage stage, const std::string& glsl) {
  // Indexed by the stage's value, so ShaderStage's order must be vertex, geometry, pixel.
  static constexpr GLenum kGlStage[] = {GL_VERTEX_SHADER, GL_GEOMETRY_SHADER, GL_FRAGMENT_SHADER};
  uint32_t name = NewGlObject(glCreateShader(kGlStage[uint32_t(stage)]));
  const char* text = glsl.c_str();
  glShaderSource(name, 1, &text, nullptr);
  glCompileShader(name);
  GLint ok = 0;
  glGetShaderiv(name, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    GLint len = 0;
    glGetShaderiv(name, GL_INFO_LOG_LENGTH, &len);
    // The driver's message is kept in m_LastDriverLog, sized at least one byte so data() points at
    // writable storage even for an empty log.
    m_LastDriverLog.assign(size_t(std::max(len, 1)), '\0');
    glGetShaderInfoLog(name, len, nullptr, m_LastDriverLog.data());
    DeleteShader(name);
  }
  return name;
}

uint32_t Device::GlShaderFor(Shader& shader, bool afterGeometry, int32_t valueSet, int32_t length) {
  const ShaderReflection& r = shader.m_Reflection;
  // Only pixel shaders have an after-geometry variant; the flag is dropped for other stages.
  afterGeometry = afterGeometry && r.stage == ShaderStage::Pixel;
  // Shaders without a value set share one variant whatever values the context passes.
  if (!shader.m_HasValueSet) valueSet = length = kAllValues;
  const bool known = valueSet != kAllValues || length != kAllValues;
  // With neither change the shader compiled at creation is used.
  if (!afterGeometry && !known) return shader.m_GlShader;
  // Variants are cached per (afterGeometry, valueSet, length). A key whose compile failed holds 0
  // and is compiled again on the next request.
  uint32_t& gl = shader.m_Variants[{afterGeometry, valueSet, length}];
  if (!gl) {
    // The after-geometry rewrite is applied first, then the value-set specialisation. Example: a
    // pixel shader after a geometry stage with kAllValues for both values is only rewritten.
    const std::string glsl = afterGeometry ? PixelGlslAfterGeometry(r.glsl) : r.glsl;
    gl = CompileGlShader(r.stage, known ? GlslForValueSet(glsl, valueSet, length) : glsl);
  }
  return gl;
}

// The class-linkage argument is ignored by all three creators.
HRESULT Device::CreateVertexShader(const void* pBytecode, size_t length, void*, VertexShader** pp) {
  return CreateShader(pBytecode, length, ShaderStage::Vertex, pp);
}
HRESULT Device::CreatePixelShader(const void* pBytecode, size_t length, void*, PixelShader** pp) {
  return CreateShader(pBytecode, length, ShaderStage::Pixel, pp);
}
HRESULT Device::CreateGeometryShader(const void* pBytecode, size_t length, void*, GeometryShader** pp) {
  return CreateShader(pBytecode, length, ShaderStage::Geometry, pp);
}

HRESULT Device::CreateInputLayout(const D3D11_INPUT_ELEMENT_DESC* pElements, uint32_t numElements, const void* pBytecode,
                                  size_t length, InputLayout** pp) {
  if (pp) *pp = nullptr;
  ShaderReflection r;
  // At most 32 elements; the bytecode must be a vertex shader, since its inputs are matched below.
  if (!pp || !pElements || numElements == 0 || numElements > 32 || !DeserializeShader(pBytecode, length, r) ||
      r.stage != ShaderStage::Vertex)
    return E_INVALIDARG;
  struct Element {
    std::string semantic;
    uint32_t index, slot, offset;
    const FormatInfo* format;
  };
  std::vector<Element> elements;
  // The running end of the last element in each slot, for APPEND_ALIGNED_ELEMENT.
  uint32_t nextOffset[D3D11_IA_VERTEX_INPUT_RESOURCE_SLOT_COUNT] = {};
  for (uint32_t i = 0; i < numElements; ++i) {
    const D3D11_INPUT_ELEMENT_DESC& e = pElements[i];
    const FormatInfo* f = FindFormat(e.Format);
    if (!e.SemanticName || !*e.SemanticName || !f || !f->vertex || e.InputSlot >= D3D11_IA_VERTEX_INPUT_RESOURCE_SLOT_COUNT ||
        e.InputSlotClass != D3D11_INPUT_PER_VERTEX_DATA)
      return E_INVALIDARG;
    // An appended element starts where the previous one in the same slot ended. A 12-byte element
    // at 0 puts the next appended one at 12.
    const uint32_t offset = e.AlignedByteOffset == D3D11_APPEND_ALIGNED_ELEMENT ? nextOffset[e.InputSlot] : e.AlignedByteOffset;
    // Offsets must be multiples of 4 and no larger than 2047.
    if (offset > 2047 || offset % 4 != 0) return E_INVALIDARG;
    nextOffset[e.InputSlot] = offset + f->bytes;
    // Semantic names are stored upper-cased so matching ignores case.
    elements.push_back({Upper(e.SemanticName), e.SemanticIndex, e.InputSlot, offset, f});
  }
  // Every input of the shader must be fed, matched by semantic name and index.
  std::vector<InputLayout::Attribute> attributes;
  for (const auto& in : r.inputs) {
    // The first element with the same semantic and index wins. Elements no input reads are
    // ignored.
    auto e = std::find_if(elements.begin(), elements.end(), [&](const Element& x) { return x.semantic == in.semantic && x.index == in.index; });
    // An input no element feeds fails the whole layout.
    if (e == elements.end()) return E_INVALIDARG;
    // Only GL_UNSIGNED_INT attributes go through the integer path; unsigned bytes are normalized
    // instead.
    const bool integer = e->format->glType == GL_UNSIGNED_INT;
    attributes.push_back({in.location, e->slot, e->offset, e->format->components, e->format->glType, e->format->bytes,
                          e->format->glType == GL_UNSIGNED_BYTE, integer});
  }
  MakeCurrent();
  InputLayout* layout = new InputLayout(this);
  layout->m_Attributes = attributes;
  // The VAO records formats only; buffers are attached later per slot.
  glCreateVertexArrays(1, &layout->m_Vao);
  NewGlObject(layout->m_Vao);
  for (const auto& a : attributes) {
    glEnableVertexArrayAttrib(layout->m_Vao, a.location);
    if (a.integer) glVertexArrayAttribIFormat(layout->m_Vao, a.location, GLint(a.components), a.glType, a.offset);
    else glVertexArrayAttribFormat(layout->m_Vao, a.location, GLint(a.components), a.glType, a.normalized, a.offset);
    // The binding index is the D3D input slot, so vertex buffers set on slot n feed binding n.
    glVertexArrayAttribBinding(layout->m_Vao, a.location, a.slot);
  }
  *pp = layout;
  return S_OK;
}

}  // namespace gpu
