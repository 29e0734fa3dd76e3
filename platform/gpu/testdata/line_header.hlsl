cbuffer cbEveryDebugRender : register(b0) { float4x4 WorldToImage; };
struct VS_structure { float4 Pos : POSITION; float3 Color : COLOR; };
struct VS_to_PS { float4 Pos : SV_POSITION; float3 Color : COLOR; };
