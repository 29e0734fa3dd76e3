// The example's depth shader, which the room's parts name in shader channel 1, the channel that
// shadow-casting lights render their depth maps with: only the position counts there, so the
// pixel shader does nothing at all (the pass binds no colour target).

struct VS_to_PS {
	float4 Pos : SV_POSITION;
};

VS_to_PS VS(VS_structure In) {
	VS_to_PS Out;
	Out.Pos = mul(mul(float4(In.Pos.xyz, 1.0), ObjectToWorld), WorldToImage);
	return Out;
}

float4 PS(VS_to_PS In) : SV_TARGET {
	return float4(0.0, 0.0, 0.0, 0.0);
}
