// The records of the renderer's kinds as the engine core reaches them: the common header and the
// fields that reference counting, resource release and the debug report read. The renderer adds
// the rest of each record beside these.
#pragma once
#include <cstdint>

#include "engine/core/ListNode.h"
#include "engine/core/StructHeader.h"
#include "platform/gpu/Gpu.h"
#include "platform/gpu/SwapChain.h"

struct Model_Struct;
struct BoneFrame_Struct;
struct RigidBody_Struct;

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

struct TextureOverride {
  int32_t Kind = 0;        // 0 empty, 1 texture, 2 draw surface
  void* pResource = nullptr;
};

struct Instance_Struct {
  StructHeader Header;
  Model_Struct* m_pModel = nullptr;
  BoneFrame_Struct* m_pBoneFrame = nullptr;
  int32_t m_DetailLevel = 2;
  float m_DetailLevelFloat = 2.0f;
  unsigned char m_Visibility[16] = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
  unsigned char m_AutoDetailLevel = 0;
  unsigned char m_Mirrored = 0;
  unsigned char m_HasUserDefinedData = 0;
  RigidBody_Struct* m_pFollowedRigidBody = nullptr;
  unsigned char m_UseLocalScaling = 0;
  ListNode m_FollowerNode;
  float m_System[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  float m_UserDefinedData[16][4] = {};
  float m_Color[4] = {1.0f, 1.0f, 1.0f, 1.0f};
  TextureOverride m_TextureOverrides[16];
};

struct Camera_Struct {
  StructHeader Header;
  float m_Position[3] = {0.0f, 0.0f, 0.0f};
  float m_Target[3] = {1.0f, 0.0f, 0.0f};
  float m_Up[3] = {0.0f, 1.0f, 0.0f};
  float m_FieldOfView = 0.7853982f;
  unsigned char m_FieldOfViewIsVertical = 1;
  unsigned char m_Orthogonal = 0;
  float m_HalfWidth = 1.0f;
  float m_HalfHeight = 1.0f;
};

struct LightSource_Struct {
  StructHeader Header;
  int32_t Type = 0;
  float Pos[3] = {};
  float Radius = 0.0f;
  float Color[3] = {};
  float XAxis[3] = {};
  float WidthSlope = 0.0f;    // half width for the shadow-casting sun
  float YAxis[3] = {};
  float HeightSlope = 0.0f;   // half height for the shadow-casting sun
  float ZAxis[3] = {};
  float NearClip = 0.0f;
  float TextureAtlasRect[4] = {};
  float DepthAtlasRect[4] = {};
  float ShadowTransparency = 0.0f;
  unsigned char HasShadowAllocation = 0;
  unsigned char CanCastShadows = 0;
  unsigned char Orthogonal = 0;
  unsigned char Enabled = 1;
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
