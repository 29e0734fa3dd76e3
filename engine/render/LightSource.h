// The light sources' own operations: what a creator is given, the creation of each kind, and the
// direction rule that creators and LightSource_SetDirection share.
#pragma once
#include <cstdint>

#include "engine/render/LightSourceRecords.h"

class EngineCore;

// The arguments of the seven Create methods, by meaning. The shadow-casting sun passes its far
// clip as radius and its half width and half height as the two slopes, the fields it keeps them in.
struct LightSourceArguments {
  float Pos[3] = {};
  float Dir[3] = {};
  float Up[3] = {};
  float Radius = 0.0f;
  float Color[3] = {};
  float WidthSlope = 0.0f;
  float HeightSlope = 0.0f;
  float TextureAtlasRect[4] = {};
  float NearClip = 0.0f;
  float ShadowTransparency = 0.0f;
  int32_t ResolutionGroup = 0;
  float OutsideIntensity = 1.0f;
  float FadeSize = 1.0f;
};

// The kinds of light, by Type.
enum LightKind : int32_t {
  LightKind_Point = 0,
  LightKind_Sun = 1,
  LightKind_Spot = 2,
  LightKind_Spot_Atlas = 3,
  LightKind_Spot_Shadow = 4,
  LightKind_Spot_Atlas_Shadow = 5,
  LightKind_Sun_Shadow_SingleLayer = 6,
};
constexpr int32_t kLightKindCount = 7;
// Light lists of up to this many lights compile the material shaders for their length.
constexpr int32_t kSpecializedLightCount = 8;

// A new light of the kind filled from the arguments (the creators' table), in the light
// collection; a shadow-casting kind sizes the depth atlas at 1024 when it has no size yet. Null
// when no record could be had.
LightSource_Struct* LightSource_Create(EngineCore& engine, LightKind kind, const LightSourceArguments& arguments);

// XAxis, YAxis and ZAxis from a direction and an up vector: z = |dir|, x = |up x z|, y = |z x x|.
void LightSource_SetAxes(LightSource_Struct& light, const float dir[3], const float up[3]);

// The setters' clamping: below the lower bound gives the lower bound, above the upper the upper.
inline float LightSource_Clamp(float value, float lower, float upper) {
  return value < lower ? lower : (value > upper ? upper : value);
}
inline int32_t LightSource_ClampGroup(int32_t group) { return group < 0 ? 0 : (group > 4 ? 4 : group); }
// NearClip as a perspective light stores it: never below 0.001.
inline float LightSource_PerspectiveNearClip(float value) { return value < 0.001f ? 0.001f : value; }
