// The example's material shader: the part's first texture times the vertex and instance colour,
// lit by the ambient light and every light of the scene with the engine's shadows, with a little
// specular shine. The example uses no cutting plane, so the pixel shader never discards
// (UseCuttingPlane would), which lets hidden pixels fail the depth test before they are shaded.

struct VS_to_PS {
	float4 Pos : SV_POSITION;
	float3 WorldPos : TEXCOORD0;
	float2 UV : TEXCOORD1;
	float3 Normal : NORMAL;
	float4 Color : COLOR;
};

VS_to_PS VS(VS_structure In) {
	VS_to_PS Out;
	float4 World = mul(float4(In.Pos.xyz, 1.0), ObjectToWorld);
	Out.Pos = mul(World, WorldToImage);
	Out.WorldPos = World.xyz;
	Out.UV = In.Tex.xy;
	Out.Normal = mul(float4(In.Normal, 0.0), ObjectToWorld).xyz;
	Out.Color = In.Color * InstanceColor;
	return Out;
}

float4 PS(VS_to_PS In) : SV_TARGET {
	float3 Normal = In.Normal;
	float Length = length(Normal);
	Normal = (Length > 0.0) ? Normal / Length : float3(0.0, 1.0, 0.0);
	float3 Diffuse;
	float3 Specular;
	Engine_GetDiffuseAndSpecularLight(In.WorldPos, Normal, 24.0, Diffuse, Specular);
	float4 Albedo = tex_0.Sample(samMipmap, In.UV) * In.Color;
	return float4(Albedo.rgb * Diffuse + Specular * 0.15, Albedo.a);
}
