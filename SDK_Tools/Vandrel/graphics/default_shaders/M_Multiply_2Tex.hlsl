// The vertex and instance colour times 2 texture(s), lit by the ambient light and the scene's lights.
struct VS_to_PS {
	float4 Pos : SV_POSITION;
	float3 WorldPos : TEXCOORD0;
	float2 UV1 : TEXCOORD1;
	float2 UV2 : TEXCOORD2;
	float3 Normal : NORMAL;
	float4 Color : COLOR;
};

VS_to_PS VS(VS_structure In) {
	VS_to_PS Out;
	float4 World = mul(float4(In.Pos.xyz, 1.0), ObjectToWorld);
	Out.Pos = mul(World, WorldToImage);
	Out.WorldPos = World.xyz;
	Out.UV1 = In.Tex.xy;
	Out.UV2 = In.Tex.zw;
	Out.Normal = mul(float4(In.Normal, 0.0), ObjectToWorld).xyz;
	Out.Color = In.Color * InstanceColor;
	return Out;
}

float4 PS(VS_to_PS In) : SV_TARGET {
	UseCuttingPlane(In.WorldPos);
	float3 Normal = In.Normal;
	float Length = length(Normal);
	Normal = (Length > 0.0) ? Normal / Length : float3(0.0, 1.0, 0.0);
	float3 Diffuse;
	float3 Specular;
	Engine_GetDiffuseAndSpecularLight(In.WorldPos, Normal, 16.0, Diffuse, Specular);
	float4 Albedo = In.Color;
	Albedo *= tex_0.Sample(samMipmap, In.UV1);
	Albedo *= tex_1.Sample(samMipmap, In.UV2);
	return float4(Albedo.rgb * Diffuse + Specular * 0.1, Albedo.a);
}
