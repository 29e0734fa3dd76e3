// The byte images of the constant buffers as the engine fills them, member for member at the
// offsets the shader headers declare (HLSL packing: 16-byte registers, no member straddles
// one, arrays and structures start a register). Matrices are 16 floats, column after column.
#pragma once
#include <cstddef>
#include <cstdint>

struct CBFloat2 { float x, y; };
struct CBFloat3 { float x, y, z; };
struct CBFloat4 { float x, y, z, w; };
struct CBMatrix { float m[16]; };

// One light as a material shader reads it; also the light record's block copied as a whole.
struct CBLightSource {
  int32_t Type;
  CBFloat3 Pos;
  float Radius;
  CBFloat3 Color;
  CBFloat3 XAxis;
  float WidthSlope;
  CBFloat3 YAxis;
  float HeightSlope;
  CBFloat3 ZAxis;
  float NearClip;
  CBFloat4 TextureAtlasRect;
  CBFloat4 DepthAtlasRect;
  CBFloat2 ZWCorrection;
  float ShadowOffset;
  float ShadowTransparency;
};

constexpr int kMaxNumberOfLights = 64;

// Material cbEveryRender, b0.
struct CBEveryRender {
  CBMatrix WorldToCamera_NoRefraction;
  CBMatrix WorldToCamera;
  CBMatrix CameraToImage;
  CBMatrix WorldToImage;
  CBFloat3 CameraPos_WorldSpace;
  float EnableCuttingPlane;
  CBFloat4 CuttingPlane;
  CBFloat4 FogColor;
  CBFloat4 SceneSettingsA;
  CBFloat3 AmbientLight;
  int32_t NumberOfLights;
  CBLightSource Lights[kMaxNumberOfLights];
  CBFloat2 Dimensions;
  float GlobalTime;
  float Padding_EveryRender;
};

// Material cbEveryObject, b1.
struct CBEveryObject {
  CBMatrix ObjectToWorld;
  CBFloat4 InstanceColor;
  int32_t BoneBuffer;
  float DetailLevel;
  CBFloat2 Padding_EveryObject;
};

// One bone as the bone frame keeps it and the bone buffers hold it.
struct CBSingleBone {
  CBFloat4 Start;
  CBFloat4 YAxis;
  CBFloat4 ZAxis;
};

// Material cbBoneBuffer_8 .. cbBoneBuffer_64, b2 to b5.
template <int N>
struct CBBoneBuffer {
  CBSingleBone Bone[N];
};
using CBBoneBuffer8 = CBBoneBuffer<8>;
using CBBoneBuffer16 = CBBoneBuffer<16>;
using CBBoneBuffer32 = CBBoneBuffer<32>;
using CBBoneBuffer64 = CBBoneBuffer<64>;

// Material cbArgBuffer, b6.
struct CBArgBuffer {
  CBFloat4 Arg[16];
};

// A float2 array element of HLSL: the pair in the first 8 bytes of its own register.
struct CBFloat2InRegister {
  CBFloat2 v;
  float Padding[2];
};

// Post-effect cbEveryRender, b0 (520 declared bytes, created as 528).
struct CBPostEffect {
  CBFloat2 Dimensions;
  float GlobalTime;
  float PaddingA;
  CBFloat4 Arg[16];
  CBFloat2InRegister ZWCorrection[16];
};

// Draw-shader cbEveryRender, b0.
struct CBDraw {
  CBFloat4 Color;
  CBFloat4 SrcRectUV1;
  CBFloat4 SrcRectUV2;
  CBFloat2 Dimensions;
  float GlobalTime;
  float PaddingA;
  CBFloat2 XAxis;
  CBFloat2 YAxis;
  CBFloat2 Center;
  CBFloat2 PaddingB;
  CBFloat4 Arg[16];
};

// Line cbEveryDebugRender, b0.
struct CBEveryDebugRender {
  CBMatrix WorldToImage;
};

// Buffer sizes as the device creates them.
constexpr int kSizeCBEveryRender = 8544;
constexpr int kSizeCBEveryObject = 96;
constexpr int kSizeCBBoneFrame8 = 384;
constexpr int kSizeCBBoneFrame16 = 768;
constexpr int kSizeCBBoneFrame32 = 1536;
constexpr int kSizeCBBoneFrame64 = 3072;
constexpr int kSizeCBArgBuffer = 256;
constexpr int kSizeCBPostEffect = 528;
constexpr int kSizeCBDraw = 352;
constexpr int kSizeCBEveryDebugRender = 64;

static_assert(sizeof(CBLightSource) == 128);
static_assert(offsetof(CBLightSource, Type) == 0 && offsetof(CBLightSource, Pos) == 4);
static_assert(offsetof(CBLightSource, Radius) == 16 && offsetof(CBLightSource, Color) == 20);
static_assert(offsetof(CBLightSource, XAxis) == 32 && offsetof(CBLightSource, WidthSlope) == 44);
static_assert(offsetof(CBLightSource, YAxis) == 48 && offsetof(CBLightSource, HeightSlope) == 60);
static_assert(offsetof(CBLightSource, ZAxis) == 64 && offsetof(CBLightSource, NearClip) == 76);
static_assert(offsetof(CBLightSource, TextureAtlasRect) == 80);
static_assert(offsetof(CBLightSource, DepthAtlasRect) == 96);
static_assert(offsetof(CBLightSource, ZWCorrection) == 112);
static_assert(offsetof(CBLightSource, ShadowOffset) == 120);
static_assert(offsetof(CBLightSource, ShadowTransparency) == 124);

static_assert(sizeof(CBEveryRender) == kSizeCBEveryRender);
static_assert(offsetof(CBEveryRender, WorldToCamera_NoRefraction) == 0);
static_assert(offsetof(CBEveryRender, WorldToCamera) == 64);
static_assert(offsetof(CBEveryRender, CameraToImage) == 128);
static_assert(offsetof(CBEveryRender, WorldToImage) == 192);
static_assert(offsetof(CBEveryRender, CameraPos_WorldSpace) == 256);
static_assert(offsetof(CBEveryRender, EnableCuttingPlane) == 268);
static_assert(offsetof(CBEveryRender, CuttingPlane) == 272);
static_assert(offsetof(CBEveryRender, FogColor) == 288);
static_assert(offsetof(CBEveryRender, SceneSettingsA) == 304);
static_assert(offsetof(CBEveryRender, AmbientLight) == 320);
static_assert(offsetof(CBEveryRender, NumberOfLights) == 332);
static_assert(offsetof(CBEveryRender, Lights) == 336);
static_assert(offsetof(CBEveryRender, Dimensions) == 8528);
static_assert(offsetof(CBEveryRender, GlobalTime) == 8536);
static_assert(offsetof(CBEveryRender, Padding_EveryRender) == 8540);

static_assert(sizeof(CBEveryObject) == kSizeCBEveryObject);
static_assert(offsetof(CBEveryObject, InstanceColor) == 64);
static_assert(offsetof(CBEveryObject, BoneBuffer) == 80);
static_assert(offsetof(CBEveryObject, DetailLevel) == 84);
static_assert(offsetof(CBEveryObject, Padding_EveryObject) == 88);

static_assert(sizeof(CBSingleBone) == 48);
static_assert(offsetof(CBSingleBone, YAxis) == 16 && offsetof(CBSingleBone, ZAxis) == 32);
static_assert(sizeof(CBBoneBuffer8) == kSizeCBBoneFrame8);
static_assert(sizeof(CBBoneBuffer16) == kSizeCBBoneFrame16);
static_assert(sizeof(CBBoneBuffer32) == kSizeCBBoneFrame32);
static_assert(sizeof(CBBoneBuffer64) == kSizeCBBoneFrame64);
static_assert(sizeof(CBArgBuffer) == kSizeCBArgBuffer);

static_assert(sizeof(CBPostEffect) == kSizeCBPostEffect);
static_assert(offsetof(CBPostEffect, GlobalTime) == 8 && offsetof(CBPostEffect, PaddingA) == 12);
static_assert(offsetof(CBPostEffect, Arg) == 16);
static_assert(offsetof(CBPostEffect, ZWCorrection) == 272);
static_assert(sizeof(CBFloat2InRegister) == 16);

static_assert(sizeof(CBDraw) == kSizeCBDraw);
static_assert(offsetof(CBDraw, SrcRectUV1) == 16 && offsetof(CBDraw, SrcRectUV2) == 32);
static_assert(offsetof(CBDraw, Dimensions) == 48 && offsetof(CBDraw, GlobalTime) == 56);
static_assert(offsetof(CBDraw, PaddingA) == 60 && offsetof(CBDraw, XAxis) == 64);
static_assert(offsetof(CBDraw, YAxis) == 72 && offsetof(CBDraw, Center) == 80);
static_assert(offsetof(CBDraw, PaddingB) == 88 && offsetof(CBDraw, Arg) == 96);

static_assert(sizeof(CBEveryDebugRender) == kSizeCBEveryDebugRender);
