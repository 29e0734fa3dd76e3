// The record of a light source: its type, placement, colour and shadow allocation.
#pragma once
#include <cstdint>

#include "engine/core/StructHeader.h"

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
