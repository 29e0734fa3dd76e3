Texture2D tex_0 : register(t0); Texture2D tex_1 : register(t1); Texture2D tex_2 : register(t2); Texture2D tex_3 : register(t3);
Texture2D tex_4 : register(t4); Texture2D tex_5 : register(t5); Texture2D tex_6 : register(t6); Texture2D tex_7 : register(t7);
Texture2D tex_8 : register(t8); Texture2D tex_9 : register(t9); Texture2D tex_10 : register(t10); Texture2D tex_11 : register(t11);
Texture2D tex_12 : register(t12); Texture2D tex_13 : register(t13); Texture2D tex_14 : register(t14); Texture2D tex_15 : register(t15);
Texture2D tex_lightAtlas : register(t16);
Texture2D tex_depthAtlas : register(t17);
Texture2D tex_depthBufferCopy : register(t18);
SamplerState samConstant : register(s0);
SamplerState samSharp : register(s1);
SamplerState samClampedConstant : register(s2);
SamplerState samClampedSharp : register(s3);
SamplerState samAnisotropicMipmap : register(s4);
SamplerState samMipmap : register(s5);
SamplerComparisonState samShadow : register(s6);
#define OutsideIntensity ZWCorrection.x
#define FadeSize ZWCorrection.y
#define MaxNumberOfLights 64
struct LightSource {
  int Type; float3 Pos; float Radius; float3 Color; float3 XAxis; float WidthSlope; float3 YAxis; float HeightSlope;
  float3 ZAxis; float NearClip; float4 TextureAtlasRect; float4 DepthAtlasRect; float2 ZWCorrection; float ShadowOffset;
  float ShadowTransparency;
};
cbuffer cbEveryRender : register(b0) {
  float4x4 WorldToCamera_NoRefraction; float4x4 WorldToCamera; float4x4 CameraToImage; float4x4 WorldToImage;
  float3 CameraPos_WorldSpace; float EnableCuttingPlane; float4 CuttingPlane; float4 FogColor; float4 SceneSettingsA;
  float3 AmbientLight; int NumberOfLights; LightSource Lights[MaxNumberOfLights]; float2 Dimensions; float GlobalTime;
  float Padding_EveryRender;
};
cbuffer cbEveryObject : register(b1) {
  float4x4 ObjectToWorld; float4 InstanceColor; int BoneBuffer; float DetailLevel; float2 Padding_EveryObject;
};
struct SingleBone { float4 Start; float4 YAxis; float4 ZAxis; };
cbuffer cbBoneBuffer_8 : register(b2) { SingleBone Bone_8[8]; };
cbuffer cbBoneBuffer_16 : register(b3) { SingleBone Bone_16[16]; };
cbuffer cbBoneBuffer_32 : register(b4) { SingleBone Bone_32[32]; };
cbuffer cbBoneBuffer_64 : register(b5) { SingleBone Bone_64[64]; };
cbuffer cbArgBuffer : register(b6) { float4 Arg[16]; };
struct VS_structure {
  float4 Pos : POSITION; float4 Tex : TEXCOORD; float4 Color : COLOR; float3 Normal : NORMAL; float Selected : PSIZE;
  float4 A : BINORMAL; float4 B : TANGENT; float4 BoneData : TEXTURE;
};
#define FogDistance SceneSettingsA.x
#define MaxFogIntensity SceneSettingsA.y
#define NearClipPlane SceneSettingsA.z
#define FarClipPlane SceneSettingsA.x
#define CameraXScale CameraToImage._11
#define CameraYScale CameraToImage._22
#define UseCuttingPlane(WORLD_SPACE_POS) if (EnableCuttingPlane > 0.5) { clip(dot((WORLD_SPACE_POS).xyz, CuttingPlane.xyz) - CuttingPlane.w); }
float2 Engine_AtlasUV(float2 C, float4 Rect) {
  return float2(lerp(Rect.x, Rect.y, (C.x + 1) / 2), lerp(Rect.z, Rect.w, (1 - C.y) / 2));
}
float Engine_Shadow(LightSource L, float Z, float2 UV) {
  if (Z < tex_depthAtlas.SampleLevel(samSharp, UV, 0).x) return 1;
  return lerp(L.ShadowTransparency, 1, tex_depthAtlas.SampleCmpLevelZero(samShadow, UV, Z));
}
void Engine_LightAux(in float3 Pos_WorldSpace, in float3 Normal_WorldSpace, in float SpecularSharpness, in int Directed,
                     out float3 SumOfDiffuseLight, out float3 SumOfSpecularLight) {
  float3 R = reflect(normalize(Pos_WorldSpace - CameraPos_WorldSpace), Normal_WorldSpace);
  SumOfDiffuseLight = AmbientLight;
  SumOfSpecularLight = float3(0, 0, 0);
  for (int i = 0; i < NumberOfLights && i < MaxNumberOfLights; i++) {
    LightSource L = Lights[i];
    float3 P = Pos_WorldSpace;
    float dist = length(P - L.Pos);
    float F = (dist < L.Radius) ? pow((L.Radius - dist) / L.Radius, 2) : 0;
    float3 Q = float3(dot(P - L.Pos, L.XAxis), dot(P - L.Pos, L.YAxis), dot(P - L.Pos, L.ZAxis));
    float2 C = float2(Q.x / (Q.z * L.WidthSlope), Q.y / (Q.z * L.HeightSlope));
    float3 D = normalize(P - L.Pos);
    float3 U = float3(0, 0, 0);
    bool lit = false;
    if (L.Type == 0) { lit = dist < L.Radius; U = L.Color * F; }
    else if (L.Type == 1) { lit = true; D = L.ZAxis; U = L.Color; }
    else if (L.Type == 2 || L.Type == 4) {
      lit = dist < L.Radius && length(C) < 1 && Q.z > 0;
      U = L.Color * (1 - dot(C, C)) * F;
      if (lit && L.Type == 4) {
        float Z = L.ZWCorrection.y / (Q.z * (1 - L.ShadowOffset)) + L.ZWCorrection.x;
        U *= Engine_Shadow(L, Z, Engine_AtlasUV(C, L.DepthAtlasRect));
      }
    } else if (L.Type == 3 || L.Type == 5) {
      lit = dist < L.Radius && C.x > -1 && C.x < 1 && C.y > -1 && C.y < 1 && Q.z > 0;
      float3 T = tex_lightAtlas.SampleLevel(samSharp, Engine_AtlasUV(C, L.TextureAtlasRect), 0).rgb;
      U = L.Color * T * F;
      if (lit && L.Type == 5) {
        float Z = L.ZWCorrection.y / (Q.z * (1 - L.ShadowOffset)) + L.ZWCorrection.x;
        U *= Engine_Shadow(L, Z, Engine_AtlasUV(C, L.DepthAtlasRect));
      }
    } else if (L.Type == 6) {
      lit = true;
      D = L.ZAxis;
      float2 B = float2(Q.x / L.WidthSlope, Q.y / L.HeightSlope);
      float b = max(abs(B.x), abs(B.y));
      float S6 = 1;
      if (b < 1) {
        float Z = ((Q.z - L.ShadowOffset) - L.NearClip) / (L.Radius - L.NearClip);
        S6 = (Z < 0 || Z > 1) ? L.OutsideIntensity : Engine_Shadow(L, Z, Engine_AtlasUV(B, L.DepthAtlasRect));
      }
      float G = saturate((1 - b) / L.FadeSize);
      U = L.Color * lerp(L.OutsideIntensity, S6, G);
    }
    if (lit) {
      if (Directed) {
        SumOfDiffuseLight += saturate(-dot(D, Normal_WorldSpace)) * U;
        SumOfSpecularLight += pow(saturate(-dot(D, R)), SpecularSharpness) * U;
      } else {
        SumOfDiffuseLight += U;
      }
    }
  }
}
void Engine_GetDiffuseAndSpecularLight(in float3 Pos_WorldSpace, in float3 Normal_WorldSpace, in float SpecularSharpness,
                                       out float3 SumOfDiffuseLight, out float3 SumOfSpecularLight) {
  Engine_LightAux(Pos_WorldSpace, Normal_WorldSpace, SpecularSharpness, 1, SumOfDiffuseLight, SumOfSpecularLight);
}
void Engine_GetDiffuseLight(in float3 Pos_WorldSpace, in float3 Normal_WorldSpace, out float3 SumOfDiffuseLight) {
  float3 unused;
  Engine_LightAux(Pos_WorldSpace, Normal_WorldSpace, 10, 1, SumOfDiffuseLight, unused);
}
void Engine_GetUndirectedLight(in float3 Pos_WorldSpace, out float3 SumOfDiffuseLight) {
  float3 unused;
  Engine_LightAux(Pos_WorldSpace, float3(0, 0, 0), 10, 0, SumOfDiffuseLight, unused);
}
SingleBone Engine_PickBone(int BoneIndex) {
  if (BoneBuffer == 0) return Bone_8[BoneIndex];
  if (BoneBuffer == 1) return Bone_16[BoneIndex];
  if (BoneBuffer == 2) return Bone_32[BoneIndex];
  return Bone_64[BoneIndex];
}
void Engine_GetBoneMatrix(in int BoneIndex, out float4x4 BoneToObject) {
  SingleBone b = Engine_PickBone(BoneIndex);
  float3 Y = b.YAxis.xyz, Z = b.ZAxis.xyz, X = cross(Y, Z);
  BoneToObject = float4x4(float4(X, 0), float4(Y, 0), float4(Z, 0), float4(b.Start.xyz, 1));
}
void Engine_GetBoneUserData(in int BoneIndex, out float3 UserData) {
  SingleBone b = Engine_PickBone(BoneIndex);
  UserData = float3(b.Start.w, b.YAxis.w, b.ZAxis.w);
}
