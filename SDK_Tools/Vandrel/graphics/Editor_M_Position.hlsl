// The model's world position as colour: the 3D view and the overlay read where a pixel lies.
struct VS_to_PS {
	float4 Pos : SV_POSITION;
	float3 WorldPos : TEXCOORD0;
};

VS_to_PS VS(VS_structure In) {
	VS_to_PS Out;
	float4 World = mul(float4(In.Pos.xyz, 1.0), ObjectToWorld);
	Out.Pos = mul(World, WorldToImage);
	Out.WorldPos = World.xyz;
	return Out;
}

float4 PS(VS_to_PS In) : SV_TARGET {
	return float4(In.WorldPos, 1.0);
}
