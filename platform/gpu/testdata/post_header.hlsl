Texture2D tex_0 : register(t0); Texture2D tex_1 : register(t1); Texture2D tex_2 : register(t2); Texture2D tex_3 : register(t3);
Texture2D tex_4 : register(t4); Texture2D tex_5 : register(t5); Texture2D tex_6 : register(t6); Texture2D tex_7 : register(t7);
Texture2D tex_8 : register(t8); Texture2D tex_9 : register(t9); Texture2D tex_10 : register(t10); Texture2D tex_11 : register(t11);
Texture2D tex_12 : register(t12); Texture2D tex_13 : register(t13); Texture2D tex_14 : register(t14); Texture2D tex_15 : register(t15);
SamplerState samConstant : register(s0);
SamplerState samLinear : register(s1);
SamplerState samClampedConstant : register(s2);
SamplerState samClampedLinear : register(s3);
cbuffer cbEveryRender : register(b0) { float2 Dimensions; float GlobalTime; float PaddingA; float4 Arg[16]; float2 ZWCorrection[16]; };
struct VS_structure { float4 Pos : POSITION; };
struct VS_to_PS { float4 Pos : SV_POSITION; };
#define PixelPos (input.Pos.xy)
