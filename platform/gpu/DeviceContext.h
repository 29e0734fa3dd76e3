// The immediate context: binds state the D3D way (per-stage slots, bound objects referenced) and
// turns it into GL state at each draw. Included by Gpu.h.
#pragma once
#include <array>
#include <map>
#include <vector>

namespace gpu {

class DeviceContext {
 public:
  // The context lives inside its device; its reference count is the device's.
  uint32_t AddRef();
  uint32_t Release();
  void GetDevice(Device** ppDevice);

  void IASetInputLayout(InputLayout* pLayout);
  void IASetPrimitiveTopology(D3D11_PRIMITIVE_TOPOLOGY topology);
  void IASetVertexBuffers(uint32_t startSlot, uint32_t numBuffers, Buffer* const* ppBuffers, const uint32_t* pStrides,
                          const uint32_t* pOffsets);

  // The values that the value-set member of the shaders (SpirvValueSet.h) takes in the draws
  // that follow, bit v for value v, and the value of their length member; kAllValues for either
  // when it is not known. Each pair compiles the shaders that read them once more, on the first
  // draw with it.
  void SetShaderValueSet(int32_t valueSet, int32_t length = kAllValues) {
    m_ValueSet = valueSet;
    m_ValueLength = length;
  }
  void VSSetShader(VertexShader* pShader, void* const* ppClassInstances, uint32_t numClassInstances);
  void GSSetShader(GeometryShader* pShader, void* const* ppClassInstances, uint32_t numClassInstances);
  void PSSetShader(PixelShader* pShader, void* const* ppClassInstances, uint32_t numClassInstances);
  void VSSetConstantBuffers(uint32_t start, uint32_t num, Buffer* const* pp) { SetConstantBuffers(ShaderStage::Vertex, start, num, pp); }
  void GSSetConstantBuffers(uint32_t start, uint32_t num, Buffer* const* pp) { SetConstantBuffers(ShaderStage::Geometry, start, num, pp); }
  void PSSetConstantBuffers(uint32_t start, uint32_t num, Buffer* const* pp) { SetConstantBuffers(ShaderStage::Pixel, start, num, pp); }
  void VSSetShaderResources(uint32_t start, uint32_t num, ShaderResourceView* const* pp) { SetShaderResources(ShaderStage::Vertex, start, num, pp); }
  void GSSetShaderResources(uint32_t start, uint32_t num, ShaderResourceView* const* pp) { SetShaderResources(ShaderStage::Geometry, start, num, pp); }
  void PSSetShaderResources(uint32_t start, uint32_t num, ShaderResourceView* const* pp) { SetShaderResources(ShaderStage::Pixel, start, num, pp); }
  void VSSetSamplers(uint32_t start, uint32_t num, SamplerState* const* pp) { SetSamplers(ShaderStage::Vertex, start, num, pp); }
  void GSSetSamplers(uint32_t start, uint32_t num, SamplerState* const* pp) { SetSamplers(ShaderStage::Geometry, start, num, pp); }
  void PSSetSamplers(uint32_t start, uint32_t num, SamplerState* const* pp) { SetSamplers(ShaderStage::Pixel, start, num, pp); }

  void RSSetState(RasterizerState* pState);
  void RSSetViewports(uint32_t numViewports, const D3D11_VIEWPORT* pViewports);
  void OMSetRenderTargets(uint32_t numViews, RenderTargetView* const* ppRenderTargetViews, DepthStencilView* pDepthStencilView);
  void OMSetDepthStencilState(DepthStencilState* pState, uint32_t stencilRef);
  void OMSetBlendState(BlendState* pState, const float blendFactor[4], uint32_t sampleMask);

  void ClearRenderTargetView(RenderTargetView* pView, const float color[4]);
  void ClearDepthStencilView(DepthStencilView* pView, uint32_t clearFlags, float depth, uint8_t stencil);
  void Draw(uint32_t vertexCount, uint32_t startVertex);

  void UpdateSubresource(Resource* pDst, uint32_t dstSubresource, const D3D11_BOX* pDstBox, const void* pSrcData,
                         uint32_t srcRowPitch, uint32_t srcDepthPitch);
  void CopyResource(Resource* pDst, Resource* pSrc);
  void CopySubresourceRegion(Resource* pDst, uint32_t dstSubresource, uint32_t dstX, uint32_t dstY, uint32_t dstZ,
                             Resource* pSrc, uint32_t srcSubresource, const D3D11_BOX* pSrcBox);
  HRESULT Map(Resource* pResource, uint32_t subresource, D3D11_MAP mapType, uint32_t mapFlags, D3D11_MAPPED_SUBRESOURCE* pMapped);
  // Reads a box of a texture's subresource into caller memory, rows `rowPitch` bytes apart (one
  // slice): what a copy into a staging texture and a map of it give, without the staging
  // texture's memory, so that a large texture can be read a band of rows at a time. False when
  // the box does not fit or the pitch is too small.
  bool ReadSubresource(Resource* pSrc, uint32_t subresource, const D3D11_BOX& box, void* pDst, uint32_t rowPitch);
  void Unmap(Resource* pResource, uint32_t subresource);
  void ClearState();
  void Flush();
  // Gives GL the held clears of `resource` (all of them for null) before the caller reads or
  // writes it by other means than this context's draws; with `readBack`, before the caller
  // reads it into memory, it also waits for the device when a clear went to GL since the last
  // wait. The swap chain calls it before reading its back buffer.
  void ResolveHeldClears(const Resource* resource, bool readBack);

 private:
  friend class Device;
  explicit DeviceContext(Device* device);
  ~DeviceContext();
  friend struct std::default_delete<DeviceContext>;
  void Init();
  void Shutdown();

  void SetConstantBuffers(ShaderStage stage, uint32_t start, uint32_t num, Buffer* const* pp);
  void SetShaderResources(ShaderStage stage, uint32_t start, uint32_t num, ShaderResourceView* const* pp);
  void SetSamplers(ShaderStage stage, uint32_t start, uint32_t num, SamplerState* const* pp);
  template <class T>
  T* Own(T* object) const;
  bool BoundAsOutput(const Resource* r) const;
  void UnbindInputsOf(const Resource* r);
  LinkedProgram* CurrentProgram();
  bool ApplyFramebuffer();
  void ApplyState();
  bool ApplyProgram(LinkedProgram& program);
  // The buffer's GL copy in the layout's packing, brought up to date.
  const Buffer::Packed& UploadConstants(Buffer& buffer, const ShaderReflection::ConstantBlock& layout);
  uint32_t ZeroTexture(uint32_t target);
  void CopyTextureRegion(Texture& dst, uint32_t dstSub, uint32_t x, uint32_t y, uint32_t z, Texture& src, uint32_t srcSub,
                         const D3D11_BOX& box);
  // The memory of texel (x, y, z) of a staging or dynamic texture's subresource.
  static uint8_t* CpuTexel(Texture& t, uint32_t sub, uint32_t x, uint32_t y, uint32_t z);
  void ForgetView(uint64_t id);
  void ForgetTexture(const Texture* texture);
  void ForgetShader(uint64_t id);
  struct HeldClear;
  void HoldClear(const View& view, bool depth, const float values[4]);
  void IssueAlone(const HeldClear& clear);
  void IssueClear(const HeldClear& clear, uint32_t fbo, int drawBuffer);
  void ApplyHeldClears();
  bool ReadByDraw(const Resource* r) const;

  Device* m_pDevice;
  struct StageState {
    Ref<Shader> shader;
    std::array<Ref<Buffer>, D3D11_COMMONSHADER_CONSTANT_BUFFER_API_SLOT_COUNT> constants;
    std::array<Ref<ShaderResourceView>, D3D11_COMMONSHADER_INPUT_RESOURCE_SLOT_COUNT> views;
    std::array<Ref<SamplerState>, D3D11_COMMONSHADER_SAMPLER_SLOT_COUNT> samplers;
  };
  std::array<StageState, kStageCount> m_Stages;
  Ref<InputLayout> m_InputLayout;
  D3D11_PRIMITIVE_TOPOLOGY m_Topology = D3D11_PRIMITIVE_TOPOLOGY_UNDEFINED;
  struct VertexBinding {
    Ref<Buffer> buffer;
    uint32_t stride = 0, offset = 0;
  };
  std::array<VertexBinding, D3D11_IA_VERTEX_INPUT_RESOURCE_SLOT_COUNT> m_VertexBuffers;
  Ref<RasterizerState> m_Rasterizer;
  D3D11_VIEWPORT m_Viewport{};
  bool m_HasViewport = false;
  std::array<Ref<RenderTargetView>, D3D11_SIMULTANEOUS_RENDER_TARGET_COUNT> m_RenderTargets;
  Ref<DepthStencilView> m_DepthStencil;
  Ref<DepthStencilState> m_DepthState;
  Ref<BlendState> m_Blend;
  float m_BlendFactor[4] = {1, 1, 1, 1};

  // GL objects of the context itself.
  // Key: view ids of the colour targets, then of the depth view (0 where none).
  using FramebufferKey = std::array<uint64_t, D3D11_SIMULTANEOUS_RENDER_TARGET_COUNT + 1>;
  std::map<FramebufferKey, uint32_t> m_Framebuffers;
  // Key: the shader ids of the three stages, then the value set the program was made for.
  std::map<std::array<uint64_t, 4>, LinkedProgram> m_Programs;
  int32_t m_ValueSet = kAllValues, m_ValueLength = kAllValues;
  std::map<uint32_t, uint32_t> m_ZeroTextures;  // target -> 1x1 texture of zeros
  uint32_t m_ZeroBuffer = 0;                     // unbound constant buffers read zeros
  uint32_t m_EmptyVao = 0;
  std::vector<uint8_t> m_Scratch;

  // Clears not yet given to GL. A clear goes to GL through the framebuffer of the first draw
  // into its view, so that a software rasterizer runs no framebuffer of its own for it; or
  // alone, before anything else uses its texture. A held clear keeps nothing alive, as a clear
  // queued on a D3D device does not: the release of its view leaves it to go alone (render-target
  // and depth views show the texture itself), and the release of its texture drops it, since
  // nothing can see the cleared storage any more.
  struct HeldClear {
    const Texture* texture = nullptr;  // not owned
    uint64_t view = 0;                 // the view's id; 0 once the view is released
    uint32_t mipSlice = 0;
    bool depth = false;
    float values[4] = {};
  };
  std::vector<HeldClear> m_HeldClears;
  // A read-back after a held clear waits for the device: the driver may answer a read of a
  // texture that the bound framebuffer does not hold without waiting for drawing it queued.
  bool m_ReadNeedsWait = false;

  // What the last draw left in GL, so that the next one sets only what changed.
  struct AppliedState {
    bool valid = false;
    // State objects never change, so their unique ids (0 for the default) stand for them; the
    // descriptions' padding bytes are never compared.
    uint64_t rasterizer = 0;
    uint64_t depth = 0;
    bool depthTest = false;
    uint64_t blend = 0;
    float blendFactor[4] = {};
    D3D11_VIEWPORT viewport;
  };
  AppliedState m_Applied;
  std::map<uint32_t, bool> m_CompleteFramebuffers;
  // The program and framebuffer the last draw found, with the keys it found them by: draws
  // with unchanged shaders and targets look nothing up.
  std::array<uint64_t, 4> m_ProgramKey{};
  LinkedProgram* m_Program = nullptr;
  FramebufferKey m_FramebufferKey{};
  uint32_t m_Framebuffer = 0;  // 0: none found yet
  bool m_FramebufferComplete = false;
  uint32_t m_BoundFramebuffer = 0;
  uint32_t m_UsedProgram = 0;
  uint64_t m_BoundVao = ~uint64_t(0);  // unique id of the input layout; 0 for the empty VAO
  std::array<std::array<uint64_t, 2>, 45> m_BoundUbo{};     // per binding: buffer id (0 zeros), layout key or size
  std::vector<std::array<uint64_t, 2>> m_BoundUnits;  // per texture unit: view id (or target), sampler id
};

}  // namespace gpu
