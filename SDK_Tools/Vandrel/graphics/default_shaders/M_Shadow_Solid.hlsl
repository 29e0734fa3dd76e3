// The solid shape for the shadow pass: only the depth of the positions counts.
struct VS_to_PS {
	float4 Pos : SV_POSITION;
};

VS_to_PS VS(VS_structure In) {
	VS_to_PS Out;
	Out.Pos = mul(mul(float4(In.Pos.xyz, 1.0), ObjectToWorld), WorldToImage);
	return Out;
}

float4 PS(VS_to_PS In) : SV_TARGET {
	return float4(1.0, 1.0, 1.0, 1.0);
}
