// The record of a light source: its kind, placement, colour, shadow settings and its region of
// the shadow depth atlas. The 32 words from Type to ShadowTransparency are the material header's
// LightSource structure byte for byte, so the render pipeline copies them as one block.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "engine/core/StructHeader.h"
#include "engine/render/ConstantBuffers.h"

struct LightSource_Struct {
  StructHeader Header;
  // ---- the shader block ----
  int32_t Type = 0;               // kind 0 to 6
  float Pos[3] = {};              // eye point of the shadow-casting sun's box
  float Radius = 0.0f;            // range; the shadow-casting sun's far clip
  float Color[3] = {};
  float XAxis[3] = {};
  float WidthSlope = 0.0f;        // half width for the shadow-casting sun
  float YAxis[3] = {};
  float HeightSlope = 0.0f;       // half height for the shadow-casting sun
  float ZAxis[3] = {};            // the direction the light shines in
  float NearClip = 0.0f;
  float TextureAtlasRect[4] = {};  // MinU, MaxU, MinV, MaxV in the light projection atlas
  float DepthAtlasRect[4] = {};    // MinU, MaxU, MinV, MaxV in the depth atlas
  float ZWCorrection[2] = {};      // spotlights: projection depth terms; sun: OutsideIntensity, FadeSize
  float ShadowOffset = 0.0f;
  float ShadowTransparency = 0.0f;
  // ---- engine-side state ----
  int32_t ShadowlessType = 0;      // the kind uploaded while a shadow-casting light has no depth map
  int32_t ResolutionGroup = 0;     // 0 to 4: the atlas square's side is the atlas side / 2^group
  unsigned char HasShadowAllocation = 0;
  unsigned char CanCastShadows = 0;
  unsigned char VisibleInLastRender = 0;
  unsigned char Orthogonal = 0;
  unsigned char Enabled = 0;
  float OutsideIntensity = 0.0f;
  float FadeSize = 0.0f;
};

// The shader block as a material shader reads it: the light's own block, with the shadowless
// kind in place of Type while a shadow-casting light has no depth map.
inline void LightSource_CopyShaderBlock(const LightSource_Struct& light, CBLightSource* out) {
  std::memcpy(out, &light.Type, sizeof(CBLightSource));
  if (light.CanCastShadows && !light.HasShadowAllocation) out->Type = light.ShadowlessType;
}

#define QUELM_LIGHT_BLOCK_AT(field)                                                         \
  static_assert(offsetof(LightSource_Struct, field) - offsetof(LightSource_Struct, Type) == \
                offsetof(CBLightSource, field))
QUELM_LIGHT_BLOCK_AT(Type);
QUELM_LIGHT_BLOCK_AT(Pos);
QUELM_LIGHT_BLOCK_AT(Radius);
QUELM_LIGHT_BLOCK_AT(Color);
QUELM_LIGHT_BLOCK_AT(XAxis);
QUELM_LIGHT_BLOCK_AT(WidthSlope);
QUELM_LIGHT_BLOCK_AT(YAxis);
QUELM_LIGHT_BLOCK_AT(HeightSlope);
QUELM_LIGHT_BLOCK_AT(ZAxis);
QUELM_LIGHT_BLOCK_AT(NearClip);
QUELM_LIGHT_BLOCK_AT(TextureAtlasRect);
QUELM_LIGHT_BLOCK_AT(DepthAtlasRect);
QUELM_LIGHT_BLOCK_AT(ZWCorrection);
QUELM_LIGHT_BLOCK_AT(ShadowOffset);
QUELM_LIGHT_BLOCK_AT(ShadowTransparency);
#undef QUELM_LIGHT_BLOCK_AT
static_assert(offsetof(LightSource_Struct, ShadowlessType) - offsetof(LightSource_Struct, Type) ==
              sizeof(CBLightSource));
