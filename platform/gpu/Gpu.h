// The D3D11-like device layer on OpenGL 4.5 core: reference-counted device objects, the device
// that creates them and the immediate context that binds and draws them. Every call checks its
// arguments first and answers a bad one with a failure result; nothing a caller passes crashes
// the layer or leaks GL objects.
#pragma once
#include <cstddef>
#include <array>
#include <cstdint>
#include <map>
#include <tuple>
#include <memory>
#include <string>
#include <vector>

#include "platform/gpu/GpuTypes.h"
#include "platform/gpu/ShaderBlob.h"
#include "platform/gpu/Unknown.h"

namespace gpu {

class Device;
class DeviceContext;
class GlContext;

// Every object a device creates keeps its device alive.
class DeviceChild : public Unknown {
 public:
  void GetDevice(Device** ppDevice);
  const Device* OwnerDevice() const { return m_pDevice; }
  // Unique over the device's life (GL names are reused): keys the context's binding caches.
  uint64_t UniqueId() const { return m_UniqueId; }
 protected:
  explicit DeviceChild(Device* device);
  ~DeviceChild() override;
  Device* m_pDevice;
 private:
  uint64_t m_UniqueId;
};

class Resource : public DeviceChild {
 public:
  D3D11_RESOURCE_DIMENSION GetType() const { return m_Dimension; }
 protected:
  Resource(Device* device, D3D11_RESOURCE_DIMENSION dim) : DeviceChild(device), m_Dimension(dim) {}
  ~Resource() override;
 private:
  friend class DeviceContext;
  friend class Device;
  D3D11_RESOURCE_DIMENSION m_Dimension;
  uint32_t m_OutputBindings = 0;  // render-target and depth views of it bound on the context
};

class Buffer final : public Resource {
 public:
  void GetDesc(D3D11_BUFFER_DESC* pDesc) const { if (pDesc) *pDesc = m_Desc; }
 private:
  friend class Device;
  friend class DeviceContext;
  Buffer(Device* device, const D3D11_BUFFER_DESC& desc);
  ~Buffer() override;
  D3D11_BUFFER_DESC m_Desc;
  uint32_t m_Gl = 0;                 // vertex buffers
  std::vector<uint8_t> m_Shadow;     // constant buffers: the bytes in the caller's packing
  // Constant buffers: the GL copy per packing that shaders read it with (usually one).
  struct Packed {
    uint32_t gl = 0, size = 0;
    uint64_t version = 0;
  };
  std::map<uint64_t, Packed> m_Packed;
  // The entry of m_Packed last asked for (entries stay where they are until the buffer goes).
  uint64_t m_LastPackedKey = 0;
  Packed* m_LastPacked = nullptr;
  std::vector<uint8_t> m_MapMemory;  // dynamic buffers while mapped
  uint64_t m_Version = 1;            // changes with every update of a constant buffer
  bool m_Mapped = false;
};

// One class holds 1D, 2D (array, cube) and 3D textures; the three public types are views of it.
class Texture : public Resource {
 public:
  uint32_t Width() const { return m_Width; }
  uint32_t Height() const { return m_Height; }
  uint32_t Depth() const { return m_Depth; }
  uint32_t MipLevels() const { return m_MipLevels; }
  uint32_t ArraySize() const { return m_ArraySize; }
  DXGI_FORMAT Format() const { return m_Format; }
  D3D11_USAGE Usage() const { return m_Usage; }
  uint32_t GlName() const { return m_Gl; }
  uint32_t GlTarget() const { return m_GlTarget; }
 protected:
  Texture(Device* device, D3D11_RESOURCE_DIMENSION dim) : Resource(device, dim) {}
  ~Texture() override;
  friend class Device;
  friend class DeviceContext;
  friend class SwapChain;
  uint32_t m_Width = 1, m_Height = 1, m_Depth = 1, m_MipLevels = 1, m_ArraySize = 1;
  DXGI_FORMAT m_Format = DXGI_FORMAT_UNKNOWN;
  D3D11_USAGE m_Usage = D3D11_USAGE_DEFAULT;
  uint32_t m_BindFlags = 0, m_CPUAccessFlags = 0, m_MiscFlags = 0;
  uint32_t m_Gl = 0;        // no GL texture for staging textures
  uint32_t m_GlTarget = 0;
  uint32_t m_GlInternal = 0;
  uint32_t m_RowPitch[16] = {};  // staging and dynamic: bytes per row of each mip  // GL_TEXTURE_2D, GL_TEXTURE_2D_ARRAY, GL_TEXTURE_CUBE_MAP, ...
  // Staging and dynamic textures keep their bytes here, subresource by subresource.
  std::vector<std::vector<uint8_t>> m_Cpu;
  std::vector<bool> m_Mapped;
 public:
  // Subresource layout helpers (D3D numbering: mip + layer * MipLevels).
  uint32_t SubresourceCount() const { return m_MipLevels * m_ArraySize; }
  uint32_t MipWidth(uint32_t mip) const { return std::max(1u, m_Width >> mip); }
  uint32_t MipHeight(uint32_t mip) const { return std::max(1u, m_Height >> mip); }
  uint32_t MipDepth(uint32_t mip) const { return std::max(1u, m_Depth >> mip); }
};

class Texture1D final : public Texture {
 public:
  void GetDesc(D3D11_TEXTURE1D_DESC* pDesc) const;
 private:
  friend class Device;
  explicit Texture1D(Device* d) : Texture(d, D3D11_RESOURCE_DIMENSION_TEXTURE1D) {}
};
class Texture2D final : public Texture {
 public:
  void GetDesc(D3D11_TEXTURE2D_DESC* pDesc) const;
 private:
  friend class Device;
  explicit Texture2D(Device* d) : Texture(d, D3D11_RESOURCE_DIMENSION_TEXTURE2D) {}
};
class Texture3D final : public Texture {
 public:
  void GetDesc(D3D11_TEXTURE3D_DESC* pDesc) const;
 private:
  friend class Device;
  explicit Texture3D(Device* d) : Texture(d, D3D11_RESOURCE_DIMENSION_TEXTURE3D) {}
};

class View : public DeviceChild {
 public:
  void GetResource(Resource** ppResource) { if (ppResource) { *ppResource = m_Resource.get(); m_Resource->AddRef(); } }
 protected:
  View(Device* d, Texture* t) : DeviceChild(d), m_Resource(t) {}
  ~View() override;
 private:
  friend class Device;
  friend class DeviceContext;
  Ref<Texture> m_Resource;
  uint32_t m_Gl = 0;       // the texture itself or a GL texture view of it
  bool m_OwnsGl = false;   // true for a GL texture view
  uint32_t m_GlTarget = 0;
  uint32_t m_MipSlice = 0;
  uint32_t m_MipLevels = 1;  // the levels a shader-resource view shows
  uint64_t m_Id = 0;       // key of the framebuffer cache
};
class ShaderResourceView final : public View {
 private:
  friend class Device;
  using View::View;
};
class RenderTargetView final : public View {
 private:
  friend class Device;
  using View::View;
};
class DepthStencilView final : public View {
 private:
  friend class Device;
  using View::View;
};

class SamplerState final : public DeviceChild {
 public:
  void GetDesc(D3D11_SAMPLER_DESC* pDesc) const { if (pDesc) *pDesc = m_Desc; }
 private:
  friend class Device;
  friend class DeviceContext;
  SamplerState(Device* d, const D3D11_SAMPLER_DESC& desc) : DeviceChild(d), m_Desc(desc) {}
  ~SamplerState() override;
  D3D11_SAMPLER_DESC m_Desc;
  uint32_t m_Gl = 0;
  // The same sampling for views of one mip level, without the mip filter: a software rasterizer
  // still runs a mip filter's level selection and blend when there is one level to choose from.
  // Equal to m_Gl where dropping the filter would change the result (anisotropic filtering).
  uint32_t m_GlOneLevel = 0;
};

class RasterizerState final : public DeviceChild {
 public:
  void GetDesc(D3D11_RASTERIZER_DESC* pDesc) const { if (pDesc) *pDesc = m_Desc; }
 private:
  friend class Device;
  friend class DeviceContext;
  RasterizerState(Device* d, const D3D11_RASTERIZER_DESC& desc) : DeviceChild(d), m_Desc(desc) {}
  D3D11_RASTERIZER_DESC m_Desc;
};

class DepthStencilState final : public DeviceChild {
 public:
  void GetDesc(D3D11_DEPTH_STENCIL_DESC* pDesc) const { if (pDesc) *pDesc = m_Desc; }
 private:
  friend class Device;
  friend class DeviceContext;
  DepthStencilState(Device* d, const D3D11_DEPTH_STENCIL_DESC& desc) : DeviceChild(d), m_Desc(desc) {}
  D3D11_DEPTH_STENCIL_DESC m_Desc;
};

class BlendState final : public DeviceChild {
 public:
  void GetDesc(D3D11_BLEND_DESC* pDesc) const { if (pDesc) *pDesc = m_Desc; }
 private:
  friend class Device;
  friend class DeviceContext;
  BlendState(Device* d, const D3D11_BLEND_DESC& desc) : DeviceChild(d), m_Desc(desc) {}
  D3D11_BLEND_DESC m_Desc;
};

// A compiled stage: the reflection that came with the byte code and its GL shader object.
class Shader : public DeviceChild {
 public:
  const ShaderReflection& Reflection() const { return m_Reflection; }
 protected:
  Shader(Device* d, ShaderReflection r) : DeviceChild(d), m_Reflection(std::move(r)) {}
  ~Shader() override;
 private:
  friend class Device;
  friend class DeviceContext;
  ShaderReflection m_Reflection;
  uint32_t m_GlShader = 0;
  // GL shaders made on first use: a pixel shader fed by a geometry shader, and the shader for a
  // value set and length of their own (SpirvValueSet.h); keyed by (after a geometry shader, value
  // set, length).
  std::map<std::tuple<bool, int32_t, int32_t>, uint32_t> m_Variants;
  bool m_HasValueSet = false;
  uint64_t m_Id = 0;
};
class VertexShader final : public Shader { friend class Device; using Shader::Shader; };
class PixelShader final : public Shader { friend class Device; using Shader::Shader; };
class GeometryShader final : public Shader { friend class Device; using Shader::Shader; };

class InputLayout final : public DeviceChild {
 private:
  friend class Device;
  friend class DeviceContext;
  explicit InputLayout(Device* d) : DeviceChild(d) {}
  ~InputLayout() override;
  struct Attribute { uint32_t location, slot, offset, components, glType, bytes; bool normalized, integer; };
  std::vector<Attribute> m_Attributes;
  uint32_t m_Vao = 0;
  // The vertex buffers last set on the VAO, per slot: buffer id, offset, stride.
  std::array<std::array<uint64_t, 3>, D3D11_IA_VERTEX_INPUT_RESOURCE_SLOT_COUNT> m_BoundBuffers{};
};

// A linked VS(+GS)(+PS) program with its resolved bindings, cached per combination.
struct LinkedProgram {
  uint32_t program = 0;
  bool ok = false;
  struct Block { uint32_t stage, slot; const ShaderReflection::ConstantBlock* layout; uint32_t binding; };
  struct Pair { uint32_t stage, texSlot, samplerSlot, unit, target; };
  std::vector<Block> blocks;
  std::vector<Pair> pairs;
};

class Device final : public Unknown {
 public:
  // Creates a device on a new headless GL 4.5 core context; the immediate context comes with it.
  static HRESULT Create(Device** ppDevice, DeviceContext** ppImmediateContext, D3D_FEATURE_LEVEL* pFeatureLevel);

  HRESULT CreateBuffer(const D3D11_BUFFER_DESC* pDesc, const D3D11_SUBRESOURCE_DATA* pInitialData, Buffer** ppBuffer);
  HRESULT CreateTexture1D(const D3D11_TEXTURE1D_DESC* pDesc, const D3D11_SUBRESOURCE_DATA* pInitialData, Texture1D** ppTexture);
  HRESULT CreateTexture2D(const D3D11_TEXTURE2D_DESC* pDesc, const D3D11_SUBRESOURCE_DATA* pInitialData, Texture2D** ppTexture);
  HRESULT CreateTexture3D(const D3D11_TEXTURE3D_DESC* pDesc, const D3D11_SUBRESOURCE_DATA* pInitialData, Texture3D** ppTexture);
  HRESULT CreateShaderResourceView(Resource* pResource, const D3D11_SHADER_RESOURCE_VIEW_DESC* pDesc, ShaderResourceView** ppView);
  HRESULT CreateRenderTargetView(Resource* pResource, const D3D11_RENDER_TARGET_VIEW_DESC* pDesc, RenderTargetView** ppView);
  HRESULT CreateDepthStencilView(Resource* pResource, const D3D11_DEPTH_STENCIL_VIEW_DESC* pDesc, DepthStencilView** ppView);
  HRESULT CreateSamplerState(const D3D11_SAMPLER_DESC* pDesc, SamplerState** ppState);
  HRESULT CreateRasterizerState(const D3D11_RASTERIZER_DESC* pDesc, RasterizerState** ppState);
  HRESULT CreateDepthStencilState(const D3D11_DEPTH_STENCIL_DESC* pDesc, DepthStencilState** ppState);
  HRESULT CreateBlendState(const D3D11_BLEND_DESC* pDesc, BlendState** ppState);
  HRESULT CreateVertexShader(const void* pBytecode, size_t length, void* pClassLinkage, VertexShader** ppShader);
  HRESULT CreatePixelShader(const void* pBytecode, size_t length, void* pClassLinkage, PixelShader** ppShader);
  HRESULT CreateGeometryShader(const void* pBytecode, size_t length, void* pClassLinkage, GeometryShader** ppShader);
  HRESULT CreateInputLayout(const D3D11_INPUT_ELEMENT_DESC* pElements, uint32_t numElements, const void* pBytecode,
                            size_t length, InputLayout** ppLayout);
  void GetImmediateContext(DeviceContext** ppContext);

  // Number of live GL objects the layer owns for this device (for leak tests).
  int LiveGlObjects() const { return m_LiveGlObjects; }
  // The GL driver's last compile or link log, for diagnosing a shader the driver refused.
  const std::string& LastDriverLog() const { return m_LastDriverLog; }

  // Layer-internal services.
  void MakeCurrent();
  uint32_t NewGlObject(uint32_t name) { if (name) ++m_LiveGlObjects; return name; }
  void DeleteTexture(uint32_t& name);
  void DeleteBuffer(uint32_t& name);
  void DeleteSampler(uint32_t& name);
  void DeleteVertexArray(uint32_t& name);
  void DeleteShader(uint32_t& name);
  void DeleteProgram(uint32_t& name);
  void DeleteFramebuffer(uint32_t& name);
  uint64_t NextId() { return ++m_NextId; }
  void ForgetView(uint64_t id);
  void ForgetTexture(const Texture* texture);
  void ForgetShader(uint64_t id);
  DeviceContext* Context() { return m_Context.get(); }

 private:
  friend class DeviceContext;
  friend class DeviceChild;
  Device();
  ~Device() override;
  HRESULT CreateTexture(Texture* t, const D3D11_SUBRESOURCE_DATA* pInitialData);
  HRESULT CreateTextureStorage(Texture* t, const D3D11_SUBRESOURCE_DATA* pInitialData);
  template <class T>
  HRESULT CreateShader(const void* pBytecode, size_t length, ShaderStage stage, T** ppShader);
  // A compiled GL shader object of the stage, or 0 with the driver's log kept.
  uint32_t CompileGlShader(ShaderStage stage, const std::string& glsl);
  // The GL shader object that links the shader after the stages before it, for the value set.
  uint32_t GlShaderFor(Shader& shader, bool afterGeometry, int32_t valueSet, int32_t length);

  std::unique_ptr<GlContext> m_Gl;
  std::unique_ptr<DeviceContext> m_Context;
  int m_LiveGlObjects = 0;
  uint64_t m_NextId = 0;
  std::string m_LastDriverLog;
  bool m_HasAnisotropy = false;
  uint32_t m_Children = 0;
  bool m_Dead = false;  // released by every holder; deleted with its last child
  void OnFinalRelease() override;
};

}  // namespace gpu

#include "platform/gpu/DeviceContext.h"
