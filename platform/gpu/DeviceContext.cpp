/*
 * Records D3D11-style pipeline state (shaders, constant buffers, views, samplers, vertex buffers,
 * state objects and targets) as references, and turns it into GL only at Draw. Draw links or
 * reuses a program keyed by the stage shader ids and builds or reuses a framebuffer keyed by the
 * view ids. It sets fixed-function state only where it differs from a cache of what was last
 * applied. Clears are held per view and issued through the framebuffer of a later draw that uses
 * them, or alone when a draw, copy, update, read or overflow needs them. Copies, updates and maps
 * move texels between GL textures and the CPU copies of staging and dynamic textures. The device's
 * Forget* calls purge the caches that name objects being destroyed.
 */
#include <epoxy/gl.h>

#include <algorithm>
#include <cstring>

#include "platform/gpu/Formats.h"
#include "platform/gpu/Gpu.h"
#include "platform/gpu/TextureIo.h"

namespace gpu {
namespace {

// GL uniform-block bindings per stage: D3D's 14 slots of each stage side by side.
constexpr uint32_t kStageBindingBase[kStageCount] = {0, 15, 30};
// The zero buffer is as large as the largest constant buffer and is bound for empty constant
// slots.
constexpr uint32_t kZeroBufferSize = D3D11_REQ_CONSTANT_BUFFER_SIZE;

struct Topology {
  D3D11_PRIMITIVE_TOPOLOGY d3d;
  GLenum gl;
};
// A topology missing from this table makes Draw return without drawing.
constexpr Topology kTopologies[] = {
    {D3D11_PRIMITIVE_TOPOLOGY_POINTLIST, GL_POINTS}, {D3D11_PRIMITIVE_TOPOLOGY_LINELIST, GL_LINES},
    {D3D11_PRIMITIVE_TOPOLOGY_LINESTRIP, GL_LINE_STRIP}, {D3D11_PRIMITIVE_TOPOLOGY_TRIANGLELIST, GL_TRIANGLES},
    {D3D11_PRIMITIVE_TOPOLOGY_TRIANGLESTRIP, GL_TRIANGLE_STRIP},
};

// Indexed by the D3D11 comparison value minus 1 (see ApplyState).
constexpr GLenum kCompare[] = {GL_NEVER, GL_LESS, GL_EQUAL, GL_LEQUAL, GL_GREATER, GL_NOTEQUAL, GL_GEQUAL, GL_ALWAYS};
// Indexed directly by the D3D11 blend value; the zero entries sit at values that have no GL factor
// here.
constexpr GLenum kBlend[] = {0, GL_ZERO, GL_ONE, GL_SRC_COLOR, GL_ONE_MINUS_SRC_COLOR, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA,
                             GL_DST_ALPHA, GL_ONE_MINUS_DST_ALPHA, GL_DST_COLOR, GL_ONE_MINUS_DST_COLOR, GL_SRC_ALPHA_SATURATE,
                             0, 0, GL_CONSTANT_COLOR, GL_ONE_MINUS_CONSTANT_COLOR};
// Indexed directly by the D3D11 blend operation value.
constexpr GLenum kBlendOp[] = {0, GL_FUNC_ADD, GL_FUNC_SUBTRACT, GL_FUNC_REVERSE_SUBTRACT, GL_MIN, GL_MAX};

// Any resource with a known dimension other than buffer is a texture.
Texture* AsTexture(Resource* r) {
  if (!r || r->GetType() == D3D11_RESOURCE_DIMENSION_BUFFER || r->GetType() == D3D11_RESOURCE_DIMENSION_UNKNOWN) return nullptr;
  return static_cast<Texture*>(r);
}
Buffer* AsBuffer(Resource* r) { return r && r->GetType() == D3D11_RESOURCE_DIMENSION_BUFFER ? static_cast<Buffer*>(r) : nullptr; }

// A box covering the whole mip level of the subresource.
D3D11_BOX WholeMip(const Texture& t, uint32_t subresource) {
  const uint32_t mip = subresource % t.MipLevels();
  return {0, 0, 0, t.MipWidth(mip), t.MipHeight(mip), t.MipDepth(mip)};
}

// Formats that copies may move between: the same bytes under another name.
uint32_t CopyFamily(DXGI_FORMAT f) {
  switch (f) {
    case DXGI_FORMAT_R32_TYPELESS: case DXGI_FORMAT_R32_FLOAT: case DXGI_FORMAT_D32_FLOAT: return 1;
    case DXGI_FORMAT_R8G8B8A8_TYPELESS: case DXGI_FORMAT_R8G8B8A8_UNORM: case DXGI_FORMAT_R8G8B8A8_UNORM_SRGB: return 2;
    case DXGI_FORMAT_R32G32B32A32_TYPELESS: case DXGI_FORMAT_R32G32B32A32_FLOAT: return 3;
    // Every other format gets a value of its own, offset past 3 so it cannot collide with the
    // families above: it copies only to itself.
    default: return 100 + uint32_t(f);
  }
}

}  // namespace

// Objects of another device name GL objects of another context: they are treated as null.
template <class T>
bool SameBytes(const T& a, const T& b) {
  // Compares raw bytes, so the cached keys must be built the same way each time.
  return std::memcmp(&a, &b, sizeof(T)) == 0;
}

template <class T>
T* DeviceContext::Own(T* object) const {
  // Used by every setter, so a foreign object is stored as null.
  return object && object->OwnerDevice() == m_pDevice ? object : nullptr;
}

DeviceContext::DeviceContext(Device* device) : m_pDevice(device) {}
DeviceContext::~DeviceContext() = default;

// The context has no count of its own; holding it keeps the device alive.
uint32_t DeviceContext::AddRef() { return m_pDevice->AddRef(); }
uint32_t DeviceContext::Release() { return m_pDevice->Release(); }
void DeviceContext::GetDevice(Device** ppDevice) {
  if (!ppDevice) return;
  m_pDevice->AddRef();
  *ppDevice = m_pDevice;
}

// The zero buffer is immutable; the empty VAO serves draws whose vertex shader has no inputs.
void DeviceContext::Init() {
  std::vector<uint8_t> zeros(kZeroBufferSize, 0);
  glCreateBuffers(1, &m_ZeroBuffer);
  m_pDevice->NewGlObject(m_ZeroBuffer);
  glNamedBufferStorage(m_ZeroBuffer, kZeroBufferSize, zeros.data(), 0);
  glCreateVertexArrays(1, &m_EmptyVao);
  m_pDevice->NewGlObject(m_EmptyVao);
}

void DeviceContext::Shutdown() {
  // Held clears are discarded before ClearState, so its resolve issues none of them to GL.
  m_HeldClears.clear();
  ClearState();
  for (auto& [key, fbo] : m_Framebuffers) m_pDevice->DeleteFramebuffer(fbo);
  m_Framebuffers.clear();
  m_Framebuffer = 0;
  for (auto& [key, p] : m_Programs) m_pDevice->DeleteProgram(p.program);
  m_Programs.clear();
  m_Program = nullptr;
  for (auto& [target, tex] : m_ZeroTextures) m_pDevice->DeleteTexture(tex);
  m_ZeroTextures.clear();
  m_pDevice->DeleteBuffer(m_ZeroBuffer);
  m_pDevice->DeleteVertexArray(m_EmptyVao);
}

// Held clears are issued first, while the textures they name still exist; then every binding
// returns to empty.
void DeviceContext::ClearState() {
  ResolveHeldClears(nullptr, false);
  for (auto& s : m_Stages) s = StageState{};
  m_InputLayout = {};
  m_Topology = D3D11_PRIMITIVE_TOPOLOGY_UNDEFINED;
  for (auto& v : m_VertexBuffers) v = VertexBinding{};
  m_Rasterizer = {};
  m_HasViewport = false;
  for (auto& r : m_RenderTargets) r = {};
  m_DepthStencil = {};
  m_DepthState = {};
  m_Blend = {};
  std::fill(std::begin(m_BlendFactor), std::end(m_BlendFactor), 1.0f);
}

void DeviceContext::Flush() {
  m_pDevice->MakeCurrent();
  ResolveHeldClears(nullptr, false);
  glFlush();
}

// Every cached framebuffer whose key holds the id is deleted, and cached bindings that point at it
// are reset. Held clears keep their texture but lose the id, so IssueAlone clears them through a
// temporary framebuffer.
void DeviceContext::ForgetView(uint64_t id) {
  for (auto it = m_Framebuffers.begin(); it != m_Framebuffers.end();) {
    if (std::find(it->first.begin(), it->first.end(), id) != it->first.end()) {
      if (m_BoundFramebuffer == it->second) m_BoundFramebuffer = 0;
      if (m_Framebuffer == it->second) m_Framebuffer = 0;
      m_CompleteFramebuffers.erase(it->second);
      m_pDevice->DeleteFramebuffer(it->second);
      it = m_Framebuffers.erase(it);
    } else {
      ++it;
    }
  }
  for (HeldClear& clear : m_HeldClears)
    if (clear.view == id) clear.view = 0;
}

// Clears held for a texture being destroyed are dropped, never issued.
void DeviceContext::ForgetTexture(const Texture* texture) {
  std::erase_if(m_HeldClears, [texture](const HeldClear& clear) { return clear.texture == texture; });
}

void DeviceContext::ForgetShader(uint64_t id) {
  for (auto it = m_Programs.begin(); it != m_Programs.end();) {
    // Only the first kStageCount key entries are shader ids; the last packs the value set.
    if (std::find(it->first.begin(), it->first.begin() + kStageCount, id) != it->first.begin() + kStageCount) {
      if (m_UsedProgram == it->second.program) m_UsedProgram = 0;
      if (m_Program == &it->second) m_Program = nullptr;
      m_pDevice->DeleteProgram(it->second.program);
      it = m_Programs.erase(it);
    } else {
      ++it;
    }
  }
}

// --- input assembler, shaders and resources -------------------------------------------------

void DeviceContext::IASetInputLayout(InputLayout* pLayout) { m_InputLayout = Own(pLayout); }

void DeviceContext::IASetPrimitiveTopology(D3D11_PRIMITIVE_TOPOLOGY topology) { m_Topology = topology; }

void DeviceContext::IASetVertexBuffers(uint32_t startSlot, uint32_t numBuffers, Buffer* const* ppBuffers, const uint32_t* pStrides,
                                       const uint32_t* pOffsets) {
  // An out-of-range call is ignored as a whole; comparing against size - startSlot avoids
  // overflow.
  if (startSlot >= m_VertexBuffers.size() || numBuffers > m_VertexBuffers.size() - startSlot) return;
  if (numBuffers && (!ppBuffers || !pStrides || !pOffsets)) return;
  for (uint32_t i = 0; i < numBuffers; ++i) {
    Buffer* b = Own(ppBuffers[i]);
    VertexBinding& v = m_VertexBuffers[startSlot + i];
    // A buffer without the vertex bind flag is stored as null, while its stride and offset are
    // still kept.
    v.buffer = b && (b->m_Desc.BindFlags & D3D11_BIND_VERTEX_BUFFER) ? b : nullptr;
    v.stride = pStrides[i];
    v.offset = pOffsets[i];
  }
}

// Stage slots: 0 vertex, 1 geometry, 2 pixel.
void DeviceContext::VSSetShader(VertexShader* pShader, void* const*, uint32_t) { m_Stages[0].shader = Own(pShader); }
void DeviceContext::GSSetShader(GeometryShader* pShader, void* const*, uint32_t) { m_Stages[1].shader = Own(pShader); }
void DeviceContext::PSSetShader(PixelShader* pShader, void* const*, uint32_t) { m_Stages[2].shader = Own(pShader); }

void DeviceContext::SetConstantBuffers(ShaderStage stage, uint32_t start, uint32_t num, Buffer* const* pp) {
  auto& slots = m_Stages[uint32_t(stage)].constants;
  if (start >= slots.size() || num > slots.size() - start || (num && !pp)) return;
  for (uint32_t i = 0; i < num; ++i) {
    Buffer* b = Own(pp[i]);
    // Only buffers whose BindFlags is exactly the constant flag are kept.
    slots[start + i] = b && b->m_Desc.BindFlags == D3D11_BIND_CONSTANT_BUFFER ? b : nullptr;
  }
}

void DeviceContext::SetShaderResources(ShaderStage stage, uint32_t start, uint32_t num, ShaderResourceView* const* pp) {
  auto& slots = m_Stages[uint32_t(stage)].views;
  if (start >= slots.size() || num > slots.size() - start || (num && !pp)) return;
  for (uint32_t i = 0; i < num; ++i) {
    // A view already in its slot is left there without looking at the outputs again: binding a
    // resource as output takes it out of every slot, so a bound view is never an output.
    ShaderResourceView* v = Own(pp[i]);
    if (v == slots[start + i].get()) continue;
    // A resource bound as output cannot be read at the same time: D3D binds null instead.
    slots[start + i] = v && !BoundAsOutput(v->m_Resource.get()) ? v : nullptr;
  }
}

void DeviceContext::SetSamplers(ShaderStage stage, uint32_t start, uint32_t num, SamplerState* const* pp) {
  auto& slots = m_Stages[uint32_t(stage)].samplers;
  if (start >= slots.size() || num > slots.size() - start || (num && !pp)) return;
  for (uint32_t i = 0; i < num; ++i) slots[start + i] = Own(pp[i]);
}

// True when r is the resource of the depth view or of any render-target view.
bool DeviceContext::BoundAsOutput(const Resource* r) const {
  if (m_DepthStencil && m_DepthStencil->m_Resource.get() == r) return true;
  return std::any_of(m_RenderTargets.begin(), m_RenderTargets.end(), [r](const auto& v) { return v && v->m_Resource.get() == r; });
}

void DeviceContext::UnbindInputsOf(const Resource* r) {
  for (auto& stage : m_Stages)
    for (auto& v : stage.views)
      if (v && v->m_Resource.get() == r) v = {};
}

// --- rasterizer and output merger -----------------------------------------------------------

void DeviceContext::RSSetState(RasterizerState* pState) { m_Rasterizer = Own(pState); }

// Only the first viewport is used. A zero count or a null pointer removes it, and ApplyState then
// uses a zero-size viewport.
void DeviceContext::RSSetViewports(uint32_t numViewports, const D3D11_VIEWPORT* pViewports) {
  if (numViewports == 0 || !pViewports) { m_HasViewport = false; return; }
  const D3D11_VIEWPORT& v = pViewports[0];
  // A viewport that fails these checks, NaN included, leaves the previous one in place.
  if (!(v.Width >= 0 && v.Height >= 0 && v.MinDepth >= 0 && v.MaxDepth <= 1 && v.MinDepth <= v.MaxDepth)) return;
  m_Viewport = v;
  m_HasViewport = true;
}

void DeviceContext::OMSetRenderTargets(uint32_t numViews, RenderTargetView* const* ppViews, DepthStencilView* pDepthStencilView) {
  if (numViews > m_RenderTargets.size() || (numViews && !ppViews)) return;
  // Every slot is rewritten: slots past numViews become null.
  for (uint32_t i = 0; i < m_RenderTargets.size(); ++i) m_RenderTargets[i] = i < numViews ? Own(ppViews[i]) : nullptr;
  m_DepthStencil = Own(pDepthStencilView);
  // Resources just bound as outputs are taken out of every shader-resource slot.
  for (const auto& rt : m_RenderTargets)
    if (rt) UnbindInputsOf(rt->m_Resource.get());
  if (m_DepthStencil) UnbindInputsOf(m_DepthStencil->m_Resource.get());
}

void DeviceContext::OMSetDepthStencilState(DepthStencilState* pState, uint32_t) { m_DepthState = Own(pState); }

void DeviceContext::OMSetBlendState(BlendState* pState, const float blendFactor[4], uint32_t) {
  m_Blend = Own(pState);
  // A null factor means all ones.
  for (int i = 0; i < 4; ++i) m_BlendFactor[i] = blendFactor ? blendFactor[i] : 1.0f;
}

bool DeviceContext::ApplyFramebuffer() {
  // Render-target view ids fill the first slots and the depth view id the last element, so an
  // empty slot stays 0 in the key.
  FramebufferKey key{};
  bool any = false;
  for (size_t i = 0; i < m_RenderTargets.size(); ++i)
    if (m_RenderTargets[i]) { key[i] = m_RenderTargets[i]->m_Id; any = true; }
  if (m_DepthStencil) { key.back() = m_DepthStencil->m_Id; any = true; }
  // With no target bound, this returns false and the draw is skipped.
  if (!any) return false;
  // The map is searched only when the bound views changed since the last call.
  if (!m_Framebuffer || key != m_FramebufferKey) {
    auto found = m_Framebuffers.find(key);
    if (found == m_Framebuffers.end()) {
      GLuint fbo = 0;
      glCreateFramebuffers(1, &fbo);
      m_pDevice->NewGlObject(fbo);
      GLenum draw[D3D11_SIMULTANEOUS_RENDER_TARGET_COUNT];
      for (size_t i = 0; i < m_RenderTargets.size(); ++i) {
        const auto& rt = m_RenderTargets[i];
        // Draw buffer i maps to attachment i and empty slots to GL_NONE, so shader outputs keep
        // their slot numbers.
        draw[i] = rt ? GLenum(GL_COLOR_ATTACHMENT0 + i) : GL_NONE;
        if (rt) glNamedFramebufferTexture(fbo, GLenum(GL_COLOR_ATTACHMENT0 + i), rt->m_Gl, GLint(rt->m_MipSlice));
      }
      glNamedFramebufferDrawBuffers(fbo, GLsizei(m_RenderTargets.size()), draw);
      if (m_DepthStencil) glNamedFramebufferTexture(fbo, GL_DEPTH_ATTACHMENT, m_DepthStencil->m_Gl, GLint(m_DepthStencil->m_MipSlice));
      found = m_Framebuffers.emplace(key, fbo).first;
    }
    const uint32_t fbo = found->second;
    // Framebuffers made for clears are checked on their first draw.
    auto complete = m_CompleteFramebuffers.find(fbo);
    // Completeness is cached per framebuffer; those made by IssueAlone share the map and get
    // checked here on their first draw.
    if (complete == m_CompleteFramebuffers.end())
      complete = m_CompleteFramebuffers.emplace(fbo, glCheckNamedFramebufferStatus(fbo, GL_DRAW_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE).first;
    m_FramebufferKey = key;
    m_Framebuffer = fbo;
    m_FramebufferComplete = complete->second;
  }
  // The GL binding is cached; ForgetView resets it when the bound framebuffer is deleted.
  if (m_BoundFramebuffer != m_Framebuffer) {
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, m_Framebuffer);
    m_BoundFramebuffer = m_Framebuffer;
  }
  return m_FramebufferComplete;
}

// GL state is set only where it differs from what the last draw set; clears, which change
// masks behind the cache's back, drop it.
void DeviceContext::ApplyState() {
  static const D3D11_RASTERIZER_DESC kDefaultRasterizer{};
  static const D3D11_DEPTH_STENCIL_DESC kDefaultDepth{};
  static const D3D11_BLEND_DESC kDefaultBlend{};
  const D3D11_RASTERIZER_DESC& rs = m_Rasterizer ? m_Rasterizer->m_Desc : kDefaultRasterizer;
  const D3D11_DEPTH_STENCIL_DESC& ds = m_DepthState ? m_DepthState->m_Desc : kDefaultDepth;
  const D3D11_BLEND_DESC& bs = m_Blend ? m_Blend->m_Desc : kDefaultBlend;
  // Depth testing needs both an enabling state and a bound depth view.
  const bool depthTest = ds.DepthEnable && m_DepthStencil;
  AppliedState& a = m_Applied;
  // State objects are compared by unique id, with 0 for none, so two objects with equal
  // descriptions still reapply.
  const uint64_t rsId = m_Rasterizer ? m_Rasterizer->UniqueId() : 0;
  const uint64_t dsId = m_DepthState ? m_DepthState->UniqueId() : 0;
  const uint64_t bsId = m_Blend ? m_Blend->UniqueId() : 0;
  if (!a.valid || a.rasterizer != rsId) {
    glPolygonMode(GL_FRONT_AND_BACK, rs.FillMode == D3D11_FILL_WIREFRAME ? GL_LINE : GL_FILL);
    if (rs.CullMode == D3D11_CULL_NONE) {
      glDisable(GL_CULL_FACE);
    } else {
      glEnable(GL_CULL_FACE);
      glCullFace(rs.CullMode == D3D11_CULL_FRONT ? GL_FRONT : GL_BACK);
    }
    // Under the upper-left origin, D3D's clockwise front faces are GL's clockwise ones.
    glFrontFace(rs.FrontCounterClockwise ? GL_CCW : GL_CW);
    // Turning depth clipping off is expressed as depth clamping.
    if (rs.DepthClipEnable) glDisable(GL_DEPTH_CLAMP); else glEnable(GL_DEPTH_CLAMP);
    if (rs.DepthBias || rs.SlopeScaledDepthBias) {
      glEnable(GL_POLYGON_OFFSET_FILL);
      // The slope scale is the factor, the constant bias the units, and DepthBiasClamp the clamp.
      glPolygonOffsetClamp(rs.SlopeScaledDepthBias, float(rs.DepthBias), rs.DepthBiasClamp);
    } else {
      glDisable(GL_POLYGON_OFFSET_FILL);
    }
    a.rasterizer = rsId;
  }
  if (!a.valid || a.depth != dsId || a.depthTest != depthTest) {
    if (depthTest) {
      glEnable(GL_DEPTH_TEST);
      // D3D11 comparison values start at 1, hence the minus 1.
      glDepthFunc(kCompare[ds.DepthFunc - 1]);
      glDepthMask(ds.DepthWriteMask == D3D11_DEPTH_WRITE_MASK_ALL ? GL_TRUE : GL_FALSE);
    } else {
      glDisable(GL_DEPTH_TEST);
    }
    a.depth = dsId;
    a.depthTest = depthTest;
  }
  // The blend factor is part of the blend key, so changing only the factor still reapplies
  // blending.
  if (!a.valid || a.blend != bsId || !SameBytes(a.blendFactor, m_BlendFactor)) {
    glBlendColor(m_BlendFactor[0], m_BlendFactor[1], m_BlendFactor[2], m_BlendFactor[3]);
    for (GLuint i = 0; i < D3D11_SIMULTANEOUS_RENDER_TARGET_COUNT; ++i) {
      // Without independent blending, target 0's description applies to every target.
      const D3D11_RENDER_TARGET_BLEND_DESC& rt = bs.RenderTarget[bs.IndependentBlendEnable ? i : 0];
      if (rt.BlendEnable) {
        glEnablei(GL_BLEND, i);
        glBlendFuncSeparatei(i, kBlend[rt.SrcBlend], kBlend[rt.DestBlend], kBlend[rt.SrcBlendAlpha], kBlend[rt.DestBlendAlpha]);
        glBlendEquationSeparatei(i, kBlendOp[rt.BlendOp], kBlendOp[rt.BlendOpAlpha]);
      } else {
        glDisablei(GL_BLEND, i);
      }
      const uint8_t m = rt.RenderTargetWriteMask;
      // Mask bits 1, 2, 4 and 8 are R, G, B and A: a mask of 0x7 writes colour but not alpha.
      glColorMaski(i, (m & 1) != 0, (m & 2) != 0, (m & 4) != 0, (m & 8) != 0);
    }
    a.blend = bsId;
    std::memcpy(a.blendFactor, m_BlendFactor, sizeof a.blendFactor);
  }
  const D3D11_VIEWPORT vp = m_HasViewport ? m_Viewport : D3D11_VIEWPORT{0, 0, 0, 0, 0, 1};
  if (!a.valid || !SameBytes(a.viewport, vp)) {
    glViewportIndexedf(0, vp.TopLeftX, vp.TopLeftY, vp.Width, vp.Height);
    glDepthRangeIndexed(0, vp.MinDepth, vp.MaxDepth);
    a.viewport = vp;
  }
  // Scissor is disabled only after invalidation, which clears also cause.
  if (!a.valid) glDisable(GL_SCISSOR_TEST);
  a.valid = true;
}

// --- clears ---------------------------------------------------------------------------------

void DeviceContext::ClearRenderTargetView(RenderTargetView* pView, const float color[4]) {
  // Nothing reaches GL here; the clear waits in m_HeldClears.
  if (!Own(pView) || !color) return;
  HoldClear(*pView, false, color);
}

void DeviceContext::ClearDepthStencilView(DepthStencilView* pView, uint32_t clearFlags, float depth, uint8_t) {
  // Only depth clears are held; a depth outside 0..1 or a NaN makes the call do nothing, and the
  // stencil value is unused.
  if (!Own(pView) || !(clearFlags & D3D11_CLEAR_DEPTH) || !(depth >= 0.0f && depth <= 1.0f)) return;
  const float values[4] = {depth, 0, 0, 0};
  HoldClear(*pView, true, values);
}

// A later clear of the same view replaces the held one. Every draw looks at the held clears, so
// they are few: past a few, the oldest goes to GL.
void DeviceContext::HoldClear(const View& view, bool depth, const float values[4]) {
  // The texture is held as a raw pointer; ForgetTexture removes the clear before the texture dies.
  HeldClear clear{view.m_Resource.get(), view.m_Id, view.m_MipSlice, depth, {values[0], values[1], values[2], values[3]}};
  for (HeldClear& held : m_HeldClears)
    if (held.view == view.m_Id && held.depth == depth) { held = clear; return; }
  constexpr size_t kMostHeld = 8;
  // With 8 held, the oldest is issued before the ninth is added.
  if (m_HeldClears.size() >= kMostHeld) {
    m_pDevice->MakeCurrent();
    IssueAlone(m_HeldClears.front());
    m_HeldClears.erase(m_HeldClears.begin());
  }
  m_HeldClears.push_back(clear);
}

// A held clear on its own, through a framebuffer holding just its view, kept for the view's
// next clears. Once the view is released the framebuffer serves this clear alone: kept under the
// released view's id, nothing would ever delete it.
void DeviceContext::IssueAlone(const HeldClear& clear) {
  FramebufferKey key{};
  (clear.depth ? key.back() : key[0]) = clear.view;
  // A released view (id 0) is never looked up.
  if (auto found = clear.view ? m_Framebuffers.find(key) : m_Framebuffers.end(); found != m_Framebuffers.end()) {
    IssueClear(clear, found->second, 0);
    return;
  }
  GLuint fbo = 0;
  glCreateFramebuffers(1, &fbo);
  m_pDevice->NewGlObject(fbo);
  glNamedFramebufferTexture(fbo, clear.depth ? GL_DEPTH_ATTACHMENT : GL_COLOR_ATTACHMENT0, clear.texture->m_Gl,
                            GLint(clear.mipSlice));
  // A depth-only framebuffer has no colour draw buffer.
  if (clear.depth) glNamedFramebufferDrawBuffer(fbo, GL_NONE);
  IssueClear(clear, fbo, 0);
  if (clear.view) m_Framebuffers.emplace(key, fbo);
  else m_pDevice->DeleteFramebuffer(fbo);
}

// One clear into draw buffer `drawBuffer` (colour) or the depth of framebuffer `fbo`. Clears
// ignore the write masks and the scissor.
void DeviceContext::IssueClear(const HeldClear& clear, uint32_t fbo, int drawBuffer) {
  // Clears change the depth mask, colour mask and scissor, so the applied-state cache is dropped.
  m_Applied.valid = false;
  glDisable(GL_SCISSOR_TEST);
  // The next read-back after a clear waits for the device.
  m_ReadNeedsWait = true;
  if (clear.depth) {
    // Depth clears are masked by the depth write mask, so it is opened first.
    glDepthMask(GL_TRUE);
    glClearNamedFramebufferfv(fbo, GL_DEPTH, 0, clear.values);
    return;
  }
  glColorMaski(GLuint(drawBuffer), GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  const auto& f = *FindFormat(clear.texture->Format());
  // Integer targets get the float values converted: 3.0 clears to 3.
  if (f.glFormat == GL_RGBA_INTEGER) {
    const float* c = clear.values;
    const GLuint v[4] = {GLuint(c[0]), GLuint(c[1]), GLuint(c[2]), GLuint(c[3])};
    glClearNamedFramebufferuiv(fbo, GL_COLOR, drawBuffer, v);
  } else {
    glClearNamedFramebufferfv(fbo, GL_COLOR, drawBuffer, clear.values);
  }
}

// A null resource issues every held clear; otherwise only those for that texture. readBack then
// calls glFinish once if a clear happened since the last wait.
void DeviceContext::ResolveHeldClears(const Resource* resource, bool readBack) {
  if (!m_HeldClears.empty()) {
    m_pDevice->MakeCurrent();
    for (auto it = m_HeldClears.begin(); it != m_HeldClears.end();) {
      if (resource && it->texture != resource) {
        ++it;
        continue;
      }
      IssueAlone(*it);
      it = m_HeldClears.erase(it);
    }
  }
  if (readBack && m_ReadNeedsWait) {
    m_pDevice->MakeCurrent();
    glFinish();
    m_ReadNeedsWait = false;
  }
}

// Only stages with a shader count as reading.
bool DeviceContext::ReadByDraw(const Resource* r) const {
  for (const StageState& stage : m_Stages) {
    if (!stage.shader) continue;
    for (const auto& v : stage.views)
      if (v && v->m_Resource.get() == r) return true;
  }
  return false;
}

// At a draw, once its framebuffer is bound: the held clears of its views go through it; a held
// clear of a texture that the draw writes through another view, or reads, goes alone first;
// the others stay held.
void DeviceContext::ApplyHeldClears() {
  // A held clear is matched by view id and by kind; depth uses attachment 0, which IssueClear
  // ignores for depth.
  auto isView = [](const auto& bound, uint64_t id) { return bound && bound->m_Id == id; };
  for (auto it = m_HeldClears.begin(); it != m_HeldClears.end();) {
    int attachment = -1;
    if (it->depth) {
      if (isView(m_DepthStencil, it->view)) attachment = 0;
    } else {
      for (size_t i = 0; i < m_RenderTargets.size(); ++i)
        if (isView(m_RenderTargets[i], it->view)) attachment = int(i);
    }
    if (attachment >= 0) {
      // Goes through the framebuffer that ApplyFramebuffer has just bound.
      IssueClear(*it, m_Framebuffer, attachment);
    } else if (BoundAsOutput(it->texture) || ReadByDraw(it->texture)) {
      IssueAlone(*it);
    } else {
      ++it;
      continue;
    }
    it = m_HeldClears.erase(it);
  }
}

// --- drawing --------------------------------------------------------------------------------

LinkedProgram* DeviceContext::CurrentProgram() {
  bool readsValueSet = false;
  // The value set enters the key only when some bound shader reads it; otherwise every program
  // shares kAllValues.
  for (const auto& s : m_Stages) readsValueSet = readsValueSet || (s.shader && s.shader->m_HasValueSet);
  const int32_t valueSet = readsValueSet ? m_ValueSet : kAllValues, length = readsValueSet ? m_ValueLength : kAllValues;
  // The last element packs length high and valueSet low: length 2 with set 5 gives
  // 0x0000000200000005.
  const std::array<uint64_t, 4> key = {m_Stages[0].shader ? m_Stages[0].shader->m_Id : 0,
                                       m_Stages[1].shader ? m_Stages[1].shader->m_Id : 0,
                                       m_Stages[2].shader ? m_Stages[2].shader->m_Id : 0,
                                       uint64_t(uint32_t(length)) << 32 | uint32_t(valueSet)};
  // The cached pointer is reused while the key is unchanged; ForgetShader resets it.
  if (m_Program && key == m_ProgramKey) return m_Program;
  m_ProgramKey = key;
  auto found = m_Programs.find(key);
  // Failed programs are cached too, so a broken combination is not linked again at every draw.
  if (found != m_Programs.end()) return m_Program = &found->second;
  LinkedProgram p;
  p.program = m_pDevice->NewGlObject(glCreateProgram());
  const Shader* gs = m_Stages[uint32_t(ShaderStage::Geometry)].shader.get();
  // Whether a geometry shader writes varyings selects the shader variants compiled for this
  // program.
  const bool afterGeometry = gs && WritesGeometryVaryings(gs->m_Reflection.glsl);
  bool compiled = true;
  for (const auto& s : m_Stages) {
    if (!s.shader) continue;
    const uint32_t gl = m_pDevice->GlShaderFor(*s.shader.get(), afterGeometry, valueSet, length);
    if (gl) glAttachShader(p.program, gl);
    else compiled = false;
  }
  GLint ok = 0;
  if (compiled) {
    glLinkProgram(p.program);
    glGetProgramiv(p.program, GL_LINK_STATUS, &ok);
  }
  p.ok = ok != 0;
  if (!compiled) {
    // The driver's compile log is kept already.
  } else if (!p.ok) {
    GLint len = 0;
    glGetProgramiv(p.program, GL_INFO_LOG_LENGTH, &len);
    // At least one character is reserved so the buffer is never empty.
    m_pDevice->m_LastDriverLog.assign(size_t(std::max(len, 1)), '\0');
    glGetProgramInfoLog(p.program, len, nullptr, m_pDevice->m_LastDriverLog.data());
  } else {
    GLint unit = 0, maxUnits = 0;
    glGetIntegerv(GL_MAX_COMBINED_TEXTURE_IMAGE_UNITS, &maxUnits);
    for (uint32_t stage = 0; stage < kStageCount; ++stage) {
      const Shader* shader = m_Stages[stage].shader.get();
      if (!shader) continue;
      for (const auto& b : shader->m_Reflection.blocks) {
        const GLuint index = glGetUniformBlockIndex(p.program, b.glName.c_str());
        if (index == GL_INVALID_INDEX) continue;
        // Bindings are the stage base plus the D3D slot: pixel-stage slot 3 becomes 33.
        const uint32_t binding = kStageBindingBase[stage] + b.slot;
        glUniformBlockBinding(p.program, index, binding);
        p.blocks.push_back({stage, b.slot, &b, binding});
      }
      for (const auto& s : shader->m_Reflection.samplers) {
        const GLint location = glGetUniformLocation(p.program, s.glName.c_str());
        // Samplers beyond the device's unit count, or ones the linker removed, are skipped.
        if (location < 0 || unit >= maxUnits) continue;
        glProgramUniform1i(p.program, location, unit);
        // Units are numbered one after another across all stages.
        p.pairs.push_back({stage, s.texSlot, s.samplerSlot, uint32_t(unit), s.glTarget});
        ++unit;
      }
    }
  }
  return m_Program = &m_Programs.emplace(key, std::move(p)).first->second;
}

uint32_t DeviceContext::ZeroTexture(uint32_t target) {
  // One zero texture per GL target, made on first use and deleted in Shutdown.
  auto found = m_ZeroTextures.find(target);
  if (found != m_ZeroTextures.end()) return found->second;
  // One texel of zeros per layer: a null view reads (0, 0, 0, 0) whatever its dimension.
  GLuint tex = 0;
  glCreateTextures(target, 1, &tex);
  m_pDevice->NewGlObject(tex);
  // 24 floats cover the six faces of a 1 x 1 cube.
  const float zeros[4 * 6] = {};
  switch (target) {
    case GL_TEXTURE_1D: glTextureStorage1D(tex, 1, GL_RGBA32F, 1); glTextureSubImage1D(tex, 0, 0, 1, GL_RGBA, GL_FLOAT, zeros); break;
    case GL_TEXTURE_1D_ARRAY: case GL_TEXTURE_2D:
      glTextureStorage2D(tex, 1, GL_RGBA32F, 1, 1);
      glTextureSubImage2D(tex, 0, 0, 0, 1, 1, GL_RGBA, GL_FLOAT, zeros);
      break;
    case GL_TEXTURE_CUBE_MAP:
      glTextureStorage2D(tex, 1, GL_RGBA32F, 1, 1);
      glTextureSubImage3D(tex, 0, 0, 0, 0, 1, 1, 6, GL_RGBA, GL_FLOAT, zeros);
      break;
    case GL_TEXTURE_CUBE_MAP_ARRAY:
      glTextureStorage3D(tex, 1, GL_RGBA32F, 1, 1, 6);
      glTextureSubImage3D(tex, 0, 0, 0, 0, 1, 1, 6, GL_RGBA, GL_FLOAT, zeros);
      break;
    // 3D and 2D array targets both get a 1 x 1 x 1 texture.
    default:
      glTextureStorage3D(tex, 1, GL_RGBA32F, 1, 1, 1);
      glTextureSubImage3D(tex, 0, 0, 0, 0, 1, 1, 1, GL_RGBA, GL_FLOAT, zeros);
  }
  m_ZeroTextures[target] = tex;
  return tex;
}

const Buffer::Packed& DeviceContext::UploadConstants(Buffer& buffer, const ShaderReflection::ConstantBlock& layout) {
  // A buffer keeps one packed copy per layout key, and the last one used is cached to skip the map
  // lookup.
  if (!buffer.m_LastPacked || buffer.m_LastPackedKey != layout.key) {
    buffer.m_LastPacked = &buffer.m_Packed[layout.key];
    buffer.m_LastPackedKey = layout.key;
  }
  Buffer::Packed& packed = *buffer.m_LastPacked;
  // Packed bytes are reused until UpdateSubresource or Unmap bumps the buffer's version.
  if (packed.gl && packed.version == buffer.m_Version) return packed;
  if (!packed.gl) {
    glCreateBuffers(1, &packed.gl);
    m_pDevice->NewGlObject(packed.gl);
    // A packed buffer is at least 16 bytes, even for a tiny layout.
    packed.size = std::max(layout.glSize, 16u);
    glNamedBufferStorage(packed.gl, packed.size, nullptr, GL_DYNAMIC_STORAGE_BIT);
  }
  packed.version = buffer.m_Version;
  const uint32_t have = uint32_t(buffer.m_Shadow.size());
  if (layout.identity && have >= packed.size) {
    // Every member is where the caller put it: the bytes go as they are (what lies between the
    // members is read by no shader).
    glNamedBufferSubData(packed.gl, 0, packed.size, buffer.m_Shadow.data());
    return packed;
  }
  // Bytes past the end of the caller's buffer read as zero, as D3D reads past a buffer's end.
  m_Scratch.assign(packed.size, 0);
  for (const auto& run : layout.runs) {
    // Runs are clamped to both buffers: with a 32-byte shadow, a 16-byte run at source 24 copies 8
    // bytes and leaves the rest zero.
    if (run.src >= have || run.dst >= packed.size) continue;
    const uint32_t n = std::min({run.size, have - run.src, packed.size - run.dst});
    std::memcpy(&m_Scratch[run.dst], &buffer.m_Shadow[run.src], n);
  }
  glNamedBufferSubData(packed.gl, 0, packed.size, m_Scratch.data());
  return packed;
}

bool DeviceContext::ApplyProgram(LinkedProgram& p) {
  if (m_UsedProgram != p.program) {
    glUseProgram(p.program);
    m_UsedProgram = p.program;
  }
  for (const auto& b : p.blocks) {
    Buffer* buffer = m_Stages[b.stage].constants[b.slot].get();
    // An empty constant slot binds the zero buffer for the block's size, cached as {0, size}.
    if (!buffer) {
      const uint32_t size = std::max(b.layout->glSize, 16u);
      if (!SameBytes(m_BoundUbo[b.binding], {0, size})) {
        glBindBufferRange(GL_UNIFORM_BUFFER, b.binding, m_ZeroBuffer, 0, size);
        m_BoundUbo[b.binding] = {0, size};
      }
      continue;
    }
    const Buffer::Packed& packed = UploadConstants(*buffer, *b.layout);
    // The cache key is the buffer id and layout; version changes update the same GL buffer, so
    // they need no rebind.
    const std::array<uint64_t, 2> bound = {buffer->UniqueId(), b.layout->key};
    if (!SameBytes(m_BoundUbo[b.binding], bound)) {
      glBindBufferRange(GL_UNIFORM_BUFFER, b.binding, packed.gl, 0, packed.size);
      m_BoundUbo[b.binding] = bound;
    }
  }
  for (const auto& pair : p.pairs) {
    const StageState& s = m_Stages[pair.stage];
    const ShaderResourceView* view = s.views[pair.texSlot].get();
    // A view whose GL target differs from the one the shader samples reads the zero texture
    // instead.
    const bool fits = view && view->m_GlTarget == pair.target;
    // A sampler slot beyond the array means no sampler object, so the texture's own parameters
    // apply.
    const SamplerState* sampler = pair.samplerSlot < s.samplers.size() ? s.samplers[pair.samplerSlot].get() : nullptr;
    // Null views read the zero texture of their dimension, keyed by its target (high bit set:
    // no object id looks like it).
    const std::array<uint64_t, 2> bound = {fits ? view->UniqueId() : (uint64_t(1) << 63) | pair.target,
                                           sampler ? sampler->UniqueId() : 0};
    if (pair.unit >= m_BoundUnits.size()) m_BoundUnits.resize(pair.unit + 1);
    if (SameBytes(m_BoundUnits[pair.unit], bound)) continue;
    glBindTextureUnit(pair.unit, fits ? view->m_Gl : ZeroTexture(pair.target));
    // The zero textures have one level too.
    const bool oneLevel = !fits || view->m_MipLevels == 1;
    // The one-level sampler is chosen for single-level textures.
    glBindSampler(pair.unit, sampler ? (oneLevel ? sampler->m_GlOneLevel : sampler->m_Gl) : 0);
    m_BoundUnits[pair.unit] = bound;
  }
  return true;
}

void DeviceContext::Draw(uint32_t vertexCount, uint32_t startVertex) {
  const Topology* topology = nullptr;
  for (const auto& t : kTopologies)
    if (t.d3d == m_Topology) topology = &t;
  // The draw is dropped for an unknown topology, a zero count, no vertex shader, or counts beyond
  // 2^30.
  if (!topology || vertexCount == 0 || !m_Stages[0].shader || vertexCount > (1u << 30) || startVertex > (1u << 30)) return;
  m_pDevice->MakeCurrent();
  LinkedProgram* program = CurrentProgram();
  // The framebuffer must be bound before ApplyHeldClears clears through it; when the draw is
  // skipped, the clears stay held.
  if (!program->ok || !ApplyFramebuffer()) return;
  if (!m_HeldClears.empty()) ApplyHeldClears();
  ApplyState();
  // Vertex inputs: the layout's VAO with this draw's buffers; every shader input was matched
  // when the layout was made, so only a missing layout or buffer stops the draw.
  const auto& inputs = m_Stages[0].shader->m_Reflection.inputs;
  if (!inputs.empty()) {
    if (!m_InputLayout) return;
    for (const auto& a : m_InputLayout->m_Attributes) {
      const VertexBinding& vb = m_VertexBuffers[a.slot];
      if (!vb.buffer) return;
      // The last vertex must lie inside the buffer; GL would read past it otherwise.
      const uint64_t end = uint64_t(vb.offset) + uint64_t(vb.stride) * (uint64_t(startVertex) + vertexCount - 1) + a.offset + a.bytes;
      if (end > vb.buffer->m_Desc.ByteWidth || vb.stride > 2048) return;
      // Vertex buffer bindings are cached per layout and slot by buffer id, offset and stride.
      const std::array<uint64_t, 3> bound = {vb.buffer->UniqueId(), vb.offset, vb.stride};
      if (!SameBytes(m_InputLayout->m_BoundBuffers[a.slot], bound)) {
        glVertexArrayVertexBuffer(m_InputLayout->m_Vao, a.slot, vb.buffer->m_Gl, GLintptr(vb.offset), GLsizei(vb.stride));
        m_InputLayout->m_BoundBuffers[a.slot] = bound;
      }
    }
    // The VAO binding is cached by the layout's id, with 0 standing for the empty VAO.
    if (m_BoundVao != m_InputLayout->UniqueId()) {
      glBindVertexArray(m_InputLayout->m_Vao);
      m_BoundVao = m_InputLayout->UniqueId();
    }
  } else if (m_BoundVao != 0) {
    glBindVertexArray(m_EmptyVao);
    m_BoundVao = 0;
  }
  // The program and its bindings go last, after every check that could skip the draw.
  ApplyProgram(*program);
  glDrawArrays(topology->gl, GLint(startVertex), GLsizei(vertexCount));
}

// --- updates, copies and maps ---------------------------------------------------------------

void DeviceContext::UpdateSubresource(Resource* pDst, uint32_t dstSubresource, const D3D11_BOX* pDstBox, const void* pSrcData,
                                      uint32_t srcRowPitch, uint32_t srcDepthPitch) {
  if (!pSrcData || !Own(pDst)) return;
  if (Buffer* b = AsBuffer(pDst)) {
    // Only default-usage buffers at subresource 0 are updated.
    if (dstSubresource != 0 || b->m_Desc.Usage != D3D11_USAGE_DEFAULT) return;
    if (b->m_Desc.BindFlags == D3D11_BIND_CONSTANT_BUFFER) {
      // Constant buffers go to GL at the draw that reads them, in the packing it reads.
      if (pDstBox) return;  // constant buffers are updated whole
      // Copies the whole shadow, so pSrcData must hold ByteWidth bytes.
      std::memcpy(b->m_Shadow.data(), pSrcData, b->m_Shadow.size());
      ++b->m_Version;
      return;
    }
    m_pDevice->MakeCurrent();
    const uint32_t left = pDstBox ? pDstBox->left : 0, right = pDstBox ? pDstBox->right : b->m_Desc.ByteWidth;
    // For buffers the box is a byte range, left inclusive and right exclusive.
    if (left >= right || right > b->m_Desc.ByteWidth) return;
    glNamedBufferSubData(b->m_Gl, left, right - left, pSrcData);
    return;
  }
  Texture* t = AsTexture(pDst);
  if (!t || t->m_Usage != D3D11_USAGE_DEFAULT) return;
  m_pDevice->MakeCurrent();
  // Held clears of the texture go first, so they cannot later overwrite the update.
  ResolveHeldClears(t, false);
  const D3D11_BOX box = pDstBox ? *pDstBox : WholeMip(*t, dstSubresource);
  if (!BoxFits(*t, dstSubresource, box)) return;
  const FormatInfo& f = *FindFormat(t->m_Format);
  const uint32_t pitch = srcRowPitch ? srcRowPitch : RowBytes(f, box.right - box.left);
  const uint32_t slice = srcDepthPitch ? srcDepthPitch : pitch * RowCount(f, box.bottom - box.top);
  // Only the row pitch is checked against the box; the slice pitch is taken as given.
  if (pitch < RowBytes(f, box.right - box.left)) return;
  WriteTexels(*t, dstSubresource, box, pSrcData, pitch, slice);
}

// Slices are pitch times rows apart. The row is RowCount(f, y + 1) - 1, and the byte offset is
// RowBytes(x + 1) - RowBytes(1): with 4 bytes per texel, x = 3 gives 16 - 4 = 12.
uint8_t* DeviceContext::CpuTexel(Texture& t, uint32_t sub, uint32_t x, uint32_t y, uint32_t z) {
  const FormatInfo& f = *FindFormat(t.m_Format);
  const uint32_t mip = sub % t.m_MipLevels;
  const uint32_t pitch = t.m_RowPitch[mip], rows = RowCount(f, t.MipHeight(mip));
  return t.m_Cpu[sub].data() + size_t(z) * pitch * rows + size_t(RowCount(f, y + 1) - 1) * pitch + RowBytes(f, x + 1) - RowBytes(f, 1);
}

void DeviceContext::CopyTextureRegion(Texture& dst, uint32_t dstSub, uint32_t x, uint32_t y, uint32_t z, Texture& src,
                                      uint32_t srcSub, const D3D11_BOX& box) {
  // The destination box has the source box's extent, placed at x, y, z.
  const uint32_t w = box.right - box.left, h = box.bottom - box.top, d = box.back - box.front;
  const D3D11_BOX dstBox{x, y, z, x + w, y + h, z + d};
  if (!BoxFits(src, srcSub, box) || !BoxFits(dst, dstSub, dstBox)) return;
  // Copies only between formats of one CopyFamily.
  if (CopyFamily(src.m_Format) != CopyFamily(dst.m_Format)) return;
  // A zero GL name marks a staging texture, whose texels live only in m_Cpu.
  const bool srcGpu = src.m_Gl != 0, dstGpu = dst.m_Gl != 0;
  // Copies that read the source into memory wait for the device after a held clear.
  ResolveHeldClears(&src, srcGpu && !(dstGpu && src.m_GlInternal == dst.m_GlInternal));
  ResolveHeldClears(&dst, false);
  const FormatInfo& f = *FindFormat(src.m_Format);
  const uint32_t srcMip = srcSub % src.m_MipLevels, dstMip = dstSub % dst.m_MipLevels;
  if (srcGpu && dstGpu && src.m_GlInternal == dst.m_GlInternal) {
    // Layers of arrays and cubes are GL's z (y for 1D arrays).
    auto glPos = [](const Texture& t, uint32_t sub, uint32_t& py, uint32_t& pz) {
      const uint32_t layer = sub / t.MipLevels();
      if (t.GetType() == D3D11_RESOURCE_DIMENSION_TEXTURE1D) py = layer;
      else if (t.GetType() == D3D11_RESOURCE_DIMENSION_TEXTURE2D) pz = layer;
    };
    uint32_t sx = box.left, sy = box.top, sz = box.front, dx = x, dy = y, dz = z;
    glPos(src, srcSub, sy, sz);
    glPos(dst, dstSub, dy, dz);
    glCopyImageSubData(src.m_Gl, src.m_GlTarget, GLint(srcMip), GLint(sx), GLint(sy), GLint(sz), dst.m_Gl, dst.m_GlTarget,
                       GLint(dstMip), GLint(dx), GLint(dy), GLint(dz), GLsizei(w), GLsizei(h), GLsizei(d));
  } else if (srcGpu && !dstGpu) {
    const uint32_t pitch = dst.m_RowPitch[dstMip];
    // Reads straight into the staging copy at the destination position, using its padded pitch.
    ReadTexels(src, srcSub, box, CpuTexel(dst, dstSub, x, y, z), pitch, pitch * RowCount(f, dst.MipHeight(dstMip)));
  } else if (!srcGpu && dstGpu) {
    const uint32_t pitch = src.m_RowPitch[srcMip];
    WriteTexels(dst, dstSub, dstBox, CpuTexel(src, srcSub, box.left, box.top, box.front), pitch,
                pitch * RowCount(f, src.MipHeight(srcMip)));
  } else if (srcGpu && dstGpu) {
    // Depth and colour storage cannot be copied into each other by GL: go through memory.
    const uint32_t pitch = RowBytes(f, w), rows = RowCount(f, h);
    std::vector<uint8_t> bytes(size_t(pitch) * rows * d);
    ReadTexels(src, srcSub, box, bytes.data(), pitch, pitch * rows);
    WriteTexels(dst, dstSub, dstBox, bytes.data(), pitch, pitch * rows);
  } else {
    // Row by row; compressed formats step 4 texel rows per block row.
    const uint32_t rowBytes = RowBytes(f, w), rows = RowCount(f, h);
    for (uint32_t k = 0; k < d; ++k)
      for (uint32_t r = 0; r < rows; ++r)
        std::memmove(CpuTexel(dst, dstSub, x, y + r * (f.compressed ? 4 : 1), z + k),
                     CpuTexel(src, srcSub, box.left, box.top + r * (f.compressed ? 4 : 1), box.front + k), rowBytes);
  }
}

void DeviceContext::CopyResource(Resource* pDst, Resource* pSrc) {
  Texture* dst = AsTexture(Own(pDst));
  Texture* src = AsTexture(Own(pSrc));
  // Type, sizes, mip count and layer count must match exactly and the destination cannot be
  // immutable; formats are checked per region.
  if (!dst || !src || dst == src || dst->GetType() != src->GetType() || dst->m_Width != src->m_Width ||
      dst->m_Height != src->m_Height || dst->m_Depth != src->m_Depth || dst->m_MipLevels != src->m_MipLevels ||
      dst->m_ArraySize != src->m_ArraySize || dst->m_Usage == D3D11_USAGE_IMMUTABLE)
    return;
  m_pDevice->MakeCurrent();
  for (uint32_t s = 0; s < src->SubresourceCount(); ++s) CopyTextureRegion(*dst, s, 0, 0, 0, *src, s, WholeMip(*src, s));
}

void DeviceContext::CopySubresourceRegion(Resource* pDst, uint32_t dstSubresource, uint32_t dstX, uint32_t dstY, uint32_t dstZ,
                                          Resource* pSrc, uint32_t srcSubresource, const D3D11_BOX* pSrcBox) {
  Texture* dst = AsTexture(Own(pDst));
  Texture* src = AsTexture(Own(pSrc));
  if (!dst || !src || dst->GetType() != src->GetType() || dst->m_Usage == D3D11_USAGE_IMMUTABLE ||
      srcSubresource >= src->SubresourceCount() || dstSubresource >= dst->SubresourceCount())
    return;
  // Copying a subresource onto itself does nothing.
  if (dst == src && dstSubresource == srcSubresource) return;  // overlapping copies are not defined
  m_pDevice->MakeCurrent();
  CopyTextureRegion(*dst, dstSubresource, dstX, dstY, dstZ, *src, srcSubresource, pSrcBox ? *pSrcBox : WholeMip(*src, srcSubresource));
}

bool DeviceContext::ReadSubresource(Resource* pSrc, uint32_t subresource, const D3D11_BOX& box, void* pDst, uint32_t rowPitch) {
  Texture* t = AsTexture(Own(pSrc));
  // Reads one slice only and reports failure as false.
  if (!t || !pDst || !BoxFits(*t, subresource, box) || box.back - box.front != 1) return false;
  const FormatInfo& f = *FindFormat(t->m_Format);
  const uint32_t rowBytes = RowBytes(f, box.right - box.left), rows = RowCount(f, box.bottom - box.top);
  if (rowPitch < rowBytes) return false;
  m_pDevice->MakeCurrent();
  if (t->m_Gl) {
    // As a copy into memory does: wait for the device after a held clear.
    ResolveHeldClears(t, true);
    ReadTexels(*t, subresource, box, pDst, rowPitch, rowPitch * rows);
    return true;
  }
  for (uint32_t r = 0; r < rows; ++r)
    std::memcpy(static_cast<uint8_t*>(pDst) + size_t(r) * rowPitch,
                CpuTexel(*t, subresource, box.left, box.top + r * (f.compressed ? 4 : 1), box.front), rowBytes);
  return true;
}

HRESULT DeviceContext::Map(Resource* pResource, uint32_t subresource, D3D11_MAP mapType, uint32_t, D3D11_MAPPED_SUBRESOURCE* pMapped) {
  if (pMapped) *pMapped = {};
  if (!pMapped || !Own(pResource)) return E_INVALIDARG;
  if (Buffer* b = AsBuffer(pResource)) {
    // Buffers map only when dynamic, with WRITE_DISCARD, and only once until Unmap; the memory
    // keeps whatever the previous map wrote.
    if (subresource != 0 || b->m_Desc.Usage != D3D11_USAGE_DYNAMIC || mapType != D3D11_MAP_WRITE_DISCARD || b->m_Mapped)
      return E_INVALIDARG;
    b->m_Mapped = true;
    *pMapped = {b->m_MapMemory.data(), b->m_Desc.ByteWidth, b->m_Desc.ByteWidth};
    return S_OK;
  }
  Texture* t = AsTexture(pResource);
  // Only textures with a CPU copy map, meaning staging and dynamic ones, and each subresource maps
  // only once until Unmap.
  if (!t || subresource >= t->SubresourceCount() || t->m_Cpu.empty() || t->m_Mapped[subresource]) return E_INVALIDARG;
  // Dynamic textures map only with WRITE_DISCARD.
  if (t->m_Usage == D3D11_USAGE_DYNAMIC) {
    if (mapType != D3D11_MAP_WRITE_DISCARD) return E_INVALIDARG;
  } else {
    // Staging maps must ask for read, write or both, and each needs the matching CPU access flag.
    const bool read = mapType == D3D11_MAP_READ || mapType == D3D11_MAP_READ_WRITE;
    const bool write = mapType == D3D11_MAP_WRITE || mapType == D3D11_MAP_READ_WRITE;
    if ((!read && !write) || (read && !(t->m_CPUAccessFlags & D3D11_CPU_ACCESS_READ)) ||
        (write && !(t->m_CPUAccessFlags & D3D11_CPU_ACCESS_WRITE)))
      return E_INVALIDARG;
  }
  const uint32_t mip = subresource % t->m_MipLevels;
  const FormatInfo& f = *FindFormat(t->m_Format);
  t->m_Mapped[subresource] = true;
  *pMapped = {t->m_Cpu[subresource].data(), t->m_RowPitch[mip], t->m_RowPitch[mip] * RowCount(f, t->MipHeight(mip))};
  return S_OK;
}

void DeviceContext::Unmap(Resource* pResource, uint32_t subresource) {
  if (!Own(pResource)) return;
  m_pDevice->MakeCurrent();
  if (Buffer* b = AsBuffer(pResource)) {
    if (subresource != 0 || !b->m_Mapped) return;
    b->m_Mapped = false;
    // Constant buffers take the mapped bytes as their new shadow and bump the version; vertex
    // buffers upload the whole width.
    if (b->m_Desc.BindFlags == D3D11_BIND_CONSTANT_BUFFER) {
      b->m_Shadow = b->m_MapMemory;
      ++b->m_Version;
    } else {
      glNamedBufferSubData(b->m_Gl, 0, b->m_Desc.ByteWidth, b->m_MapMemory.data());
    }
    return;
  }
  Texture* t = AsTexture(pResource);
  if (!t || subresource >= t->SubresourceCount() || t->m_Cpu.empty() || !t->m_Mapped[subresource]) return;
  t->m_Mapped[subresource] = false;
  // Dynamic textures upload the whole mip on unmap; staging textures have nothing to upload.
  if (t->m_Usage == D3D11_USAGE_DYNAMIC) {
    const uint32_t mip = subresource % t->m_MipLevels;
    const FormatInfo& f = *FindFormat(t->m_Format);
    WriteTexels(*t, subresource, WholeMip(*t, subresource), t->m_Cpu[subresource].data(), t->m_RowPitch[mip],
                t->m_RowPitch[mip] * RowCount(f, t->MipHeight(mip)));
  }
}

}  // namespace gpu
