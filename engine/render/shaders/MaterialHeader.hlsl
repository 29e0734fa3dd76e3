// Engine header of material shaders: the resources bound for a model part, the lights of the
// render, the instance, its bones and arguments, and the engine's lighting and bone functions.
// A material shader supplies VS and PS, optionally GS, and its own vertex-to-pixel structure.

Texture2D tex_0 : register(t0);
Texture2D tex_1 : register(t1);
Texture2D tex_2 : register(t2);
Texture2D tex_3 : register(t3);
Texture2D tex_4 : register(t4);
Texture2D tex_5 : register(t5);
Texture2D tex_6 : register(t6);
Texture2D tex_7 : register(t7);
Texture2D tex_8 : register(t8);
Texture2D tex_9 : register(t9);
Texture2D tex_10 : register(t10);
Texture2D tex_11 : register(t11);
Texture2D tex_12 : register(t12);
Texture2D tex_13 : register(t13);
Texture2D tex_14 : register(t14);
Texture2D tex_15 : register(t15);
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
	int Type;
	float3 Pos;
	float Radius;
	float3 Color;
	float3 XAxis;
	float WidthSlope;
	float3 YAxis;
	float HeightSlope;
	float3 ZAxis;
	float NearClip;
	float4 TextureAtlasRect;
	float4 DepthAtlasRect;
	float2 ZWCorrection;
	float ShadowOffset;
	float ShadowTransparency;
};

cbuffer cbEveryRender : register(b0) {
	float4x4 WorldToCamera_NoRefraction;
	float4x4 WorldToCamera;
	float4x4 CameraToImage;
	float4x4 WorldToImage;
	float3 CameraPos_WorldSpace;
	float EnableCuttingPlane;
	float4 CuttingPlane;
	float4 FogColor;
	float4 SceneSettingsA;
	float3 AmbientLight;
	int NumberOfLights;
	LightSource Lights[MaxNumberOfLights];
	float2 Dimensions;
	float GlobalTime;
	float Padding_EveryRender;
};

cbuffer cbEveryObject : register(b1) {
	float4x4 ObjectToWorld;
	float4 InstanceColor;
	int BoneBuffer;
	float DetailLevel;
	float2 Padding_EveryObject;
};

struct SingleBone {
	float4 Start;
	float4 YAxis;
	float4 ZAxis;
};

cbuffer cbBoneBuffer_8 : register(b2) {
	SingleBone Bone_8[8];
};
cbuffer cbBoneBuffer_16 : register(b3) {
	SingleBone Bone_16[16];
};
cbuffer cbBoneBuffer_32 : register(b4) {
	SingleBone Bone_32[32];
};
cbuffer cbBoneBuffer_64 : register(b5) {
	SingleBone Bone_64[64];
};

cbuffer cbArgBuffer : register(b6) {
	float4 Arg[16];
};

struct VS_structure {
	float4 Pos : POSITION;
	float4 Tex : TEXCOORD;
	float4 Color : COLOR;
	float3 Normal : NORMAL;
	float Selected : PSIZE;
	float4 A : BINORMAL;
	float4 B : TANGENT;
	float4 BoneData : TEXTURE;
};

#define FogDistance SceneSettingsA.x
#define MaxFogIntensity SceneSettingsA.y
#define NearClipPlane SceneSettingsA.z
#define FarClipPlane SceneSettingsA.x
#define CameraXScale CameraToImage._11
#define CameraYScale CameraToImage._22

#define UseCuttingPlane(WORLD_SPACE_POS) if (EnableCuttingPlane > 0.5) { clip(dot((WORLD_SPACE_POS).xyz, CuttingPlane.xyz) - CuttingPlane.w); }

// Steps the functions below share, as macros undefined at the end of the header so that it
// declares no names of its own besides the documented ones.
// Shadow: where the light's depth atlas at the point's place (Coord, -1 to 1 across the light's
// view) is nearer than Depth, the share of the light that the comparison lets through.
#define ENGINE_HEADER_SHADOW(Shadow, Light, Coord, Depth) \
	{ \
		float4 A_ = (Light).DepthAtlasRect; \
		float2 UV_ = float2(lerp(A_.x, A_.y, ((Coord).x + 1.0) * 0.5), lerp(A_.z, A_.w, (1.0 - (Coord).y) * 0.5)); \
		if (!((Depth) < tex_depthAtlas.SampleLevel(samSharp, UV_, 0).x)) { \
			Shadow = lerp((Light).ShadowTransparency, 1.0, tex_depthAtlas.SampleCmpLevelZero(samShadow, UV_, (Depth))); \
		} \
	}
// The bone from the buffer of the instance's bone count.
#define ENGINE_HEADER_PICK_BONE(Bone, Index) \
	if (BoneBuffer == 0) { \
		Bone = Bone_8[Index]; \
	} else if (BoneBuffer == 1) { \
		Bone = Bone_16[Index]; \
	} else if (BoneBuffer == 2) { \
		Bone = Bone_32[Index]; \
	} else { \
		Bone = Bone_64[Index]; \
	}

// The sums of light at a point. Each light's fields are read only once its type is known and
// only those that the type uses. The atlas lookups are written out where they are used, so that
// the header declares no functions beyond the ones documented for shaders.
// An atlas region is (min u, max u, min v, max v); cone or box coordinates run -1..1 with +y up.
void Engine_LightAux(in float3 Pos_WorldSpace, in float3 Normal_WorldSpace, in float SpecularSharpness, in int Directed, out float3 SumOfDiffuseLight, out float3 SumOfSpecularLight) {
	float3 R = reflect(normalize(Pos_WorldSpace - CameraPos_WorldSpace), Normal_WorldSpace);
	SumOfDiffuseLight = AmbientLight;
	SumOfSpecularLight = float3(0.0, 0.0, 0.0);
	for (int i = 0; i < NumberOfLights && i < MaxNumberOfLights; i++) {
		int Type = Lights[i].Type;
		float3 D = float3(0.0, 0.0, 0.0);
		float3 U = float3(0.0, 0.0, 0.0);
		bool lit = false;
		if (Type == 1) {
			D = Lights[i].ZAxis;
			U = Lights[i].Color;
			lit = true;
		} else if (Type >= 0 && Type <= 5) {
			float3 ToPoint = Pos_WorldSpace - Lights[i].Pos;
			float dist = length(ToPoint);
			float Radius = Lights[i].Radius;
			if (Type == 0) {
				if (dist < Radius) {
					float F = (Radius - dist) / Radius;
					D = normalize(ToPoint);
					U = Lights[i].Color * (F * F);
					lit = true;
				}
			} else {
				float Qz = dot(ToPoint, Lights[i].ZAxis);
				if (dist < Radius && Qz > 0.0) {
					float2 C = float2(dot(ToPoint, Lights[i].XAxis) / (Qz * Lights[i].WidthSlope), dot(ToPoint, Lights[i].YAxis) / (Qz * Lights[i].HeightSlope));
					bool isRound = (Type == 2 || Type == 4);
					bool inside = isRound ? (length(C) < 1.0) : (C.x > -1.0 && C.x < 1.0 && C.y > -1.0 && C.y < 1.0);
					if (inside) {
						float F = (Radius - dist) / Radius;
						float3 Shape;
						if (isRound) {
							Shape = float3(1.0, 1.0, 1.0) * (1.0 - dot(C, C));
						} else {
							float4 T = Lights[i].TextureAtlasRect;
							Shape = tex_lightAtlas.SampleLevel(samSharp, float2(lerp(T.x, T.y, (C.x + 1.0) * 0.5), lerp(T.z, T.w, (1.0 - C.y) * 0.5)), 0).rgb;
						}
						float S = 1.0;
						if (Type >= 4) {
							float Z = Lights[i].ZWCorrection.y / (Qz * (1.0 - Lights[i].ShadowOffset)) + Lights[i].ZWCorrection.x;
							ENGINE_HEADER_SHADOW(S, Lights[i], C, Z)
						}
						D = normalize(ToPoint);
						U = Lights[i].Color * Shape * (F * F * S);
						lit = true;
					}
				}
			}
		} else if (Type == 6) {
			float3 ToPoint = Pos_WorldSpace - Lights[i].Pos;
			float2 B = float2(dot(ToPoint, Lights[i].XAxis) / Lights[i].WidthSlope, dot(ToPoint, Lights[i].YAxis) / Lights[i].HeightSlope);
			float b = max(abs(B.x), abs(B.y));
			float Outside = Lights[i].ZWCorrection.x;
			float S6 = 1.0;
			if (b < 1.0) {
				float NearClip = Lights[i].NearClip;
				float Z = ((dot(ToPoint, Lights[i].ZAxis) - Lights[i].ShadowOffset) - NearClip) / (Lights[i].Radius - NearClip);
				if (Z < 0.0 || Z > 1.0) {
					S6 = Outside;
				} else {
					ENGINE_HEADER_SHADOW(S6, Lights[i], B, Z)
				}
			}
			float G = saturate((1.0 - b) / Lights[i].ZWCorrection.y);
			D = Lights[i].ZAxis;
			U = Lights[i].Color * lerp(Outside, S6, G);
			lit = true;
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

void Engine_GetDiffuseAndSpecularLight(in float3 Pos_WorldSpace, in float3 Normal_WorldSpace, in float SpecularSharpness, out float3 SumOfDiffuseLight, out float3 SumOfSpecularLight) {
	Engine_LightAux(Pos_WorldSpace, Normal_WorldSpace, SpecularSharpness, 1, SumOfDiffuseLight, SumOfSpecularLight);
}

void Engine_GetDiffuseLight(in float3 Pos_WorldSpace, in float3 Normal_WorldSpace, out float3 SumOfDiffuseLight) {
	float3 SumOfSpecularLight;
	Engine_LightAux(Pos_WorldSpace, Normal_WorldSpace, 10.0, 1, SumOfDiffuseLight, SumOfSpecularLight);
}

void Engine_GetUndirectedLight(in float3 Pos_WorldSpace, out float3 SumOfDiffuseLight) {
	float3 SumOfSpecularLight;
	Engine_LightAux(Pos_WorldSpace, float3(0.0, 0.0, 0.0), 10.0, 0, SumOfDiffuseLight, SumOfSpecularLight);
}

// The bone functions pick the bone from the buffer of the instance's bone count.
void Engine_GetBoneMatrix(in int BoneIndex, out float4x4 BoneToObject) {
	SingleBone Bone;
	ENGINE_HEADER_PICK_BONE(Bone, BoneIndex)
	float3 Y = Bone.YAxis.xyz;
	float3 Z = Bone.ZAxis.xyz;
	float3 X = cross(Y, Z);
	BoneToObject = float4x4(float4(X, 0.0), float4(Y, 0.0), float4(Z, 0.0), float4(Bone.Start.xyz, 1.0));
}

void Engine_GetBoneUserData(in int BoneIndex, out float3 UserData) {
	SingleBone Bone;
	ENGINE_HEADER_PICK_BONE(Bone, BoneIndex)
	UserData = float3(Bone.Start.w, Bone.YAxis.w, Bone.ZAxis.w);
}

#undef ENGINE_HEADER_SHADOW
#undef ENGINE_HEADER_PICK_BONE
