// The records of the renderer's kinds as the engine core reaches them: the common header and the
// fields that reference counting, resource release and the debug report read. The renderer adds
// the rest of each record beside these.
#pragma once
#include <cstdint>

#include "engine/core/ListNode.h"
#include "engine/core/StructHeader.h"
#include "platform/gpu/Gpu.h"
#include "platform/gpu/SwapChain.h"
#include "engine/render/CameraRecords.h"
#include "engine/render/InstanceRecords.h"
#include "engine/render/LightSourceRecords.h"

struct Texture_Struct {
  StructHeader Header;
  char16_t m_FileName[260] = {};
  unsigned char m_Locked = 0;
  gpu::ShaderResourceView* m_pColorOutput = nullptr;
  int32_t m_Width = 0;
  int32_t m_Height = 0;
};

struct DrawSurface_Struct {
  StructHeader Header;
  unsigned char m_IsAutoSized = 0;
  float m_WidthMultiplier = 1.0f;
  float m_HeightMultiplier = 1.0f;
  int32_t m_WidthAdder = 0;
  int32_t m_HeightAdder = 0;
  int32_t m_Width = -1;
  int32_t m_Height = -1;
  int32_t m_NumberOfDepthBuffers = 0;
  unsigned char m_HasExtraColorBuffer = 0;
  unsigned char m_SwapState = 0;
  unsigned char m_IsFinalDrawSurface = 0;
  unsigned char m_HasContent = 0;
  int32_t m_MaterialUseCount = 0;
  gpu::RenderTargetView* m_pCurrentColorInput = nullptr;   // current views are not owned
  gpu::ShaderResourceView* m_pCurrentColorOutput = nullptr;
  gpu::RenderTargetView* m_pLatestColorInput = nullptr;
  gpu::ShaderResourceView* m_pOtherColorOutput = nullptr;
  gpu::RenderTargetView* m_pColorInput = nullptr;           // owned from here on
  gpu::Texture2D* m_pColorBuffer = nullptr;
  gpu::ShaderResourceView* m_pColorOutput = nullptr;
  gpu::RenderTargetView* m_pExtraColorInput = nullptr;
  gpu::Texture2D* m_pExtraColorBuffer = nullptr;
  gpu::ShaderResourceView* m_pExtraColorOutput = nullptr;
  gpu::Texture2D* m_pDepthBuffer = nullptr;
  gpu::DepthStencilView* m_pDepthStencilView = nullptr;
  gpu::Texture2D* m_pExtraDepthBuffer = nullptr;
  gpu::ShaderResourceView* m_pDepthOutput = nullptr;
  // Set when a scene render left the copy into the extra depth buffer to be taken on first use
  // (DrawSurface_TakeOwedDepthCopy).
  unsigned char m_DepthCopyOwed = 0;
  unsigned char m_HasDepthContent = 0;
  float m_DepthProjection33 = 0.0f;
  float m_DepthProjection43 = 0.0f;
};

// Sets a draw surface's fields to the values of a new surface (header untouched).
void DrawSurface_Init(DrawSurface_Struct* surface);

struct Shader_Struct {
  StructHeader Header;
  char16_t m_FileName[260] = {};
  unsigned char m_Locked = 0;
  gpu::InputLayout* m_pInputLayout = nullptr;
  gpu::VertexShader* m_pVS = nullptr;
  gpu::PixelShader* m_pPS = nullptr;
  gpu::GeometryShader* m_pGS = nullptr;
  int32_t m_ShaderType = 0;  // 0 material, 1 post effect, 2 draw, 3 line
  unsigned char m_Compiled = 0;
};

struct CPUSurface_Struct {
  StructHeader Header;
  gpu::Texture2D* m_pStagingBuffer = nullptr;
  float* m_pPixels = nullptr;  // 4 floats per pixel, row by row from the top
  int32_t m_Width = 0;
  int32_t m_Height = 0;
  ListNode* m_pHeightFieldShapes = nullptr;
  ListNode m_ModifiedNode;
};

// A depth buffer with its views (the shadow depth atlas).
struct DepthBuffer {
  int32_t Width = -1;
  int32_t Height = -1;
  gpu::Texture2D* pTexture = nullptr;
  gpu::DepthStencilView* pDepthStencilView = nullptr;
  gpu::ShaderResourceView* pShaderResourceView = nullptr;
};
