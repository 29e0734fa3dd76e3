// The selection laid out by the second texture coordinates, in orange.
struct VS_to_PS {
	float4 Pos : SV_POSITION;
	float4 Color : COLOR;
	float3 Weights : TEXCOORD0;
	float Keep : TEXCOORD1;
};

VS_to_PS VS(VS_structure In, uint Id : SV_VertexID) {
	VS_to_PS Out;
	float4 Corner = float4(In.Tex.z, In.Tex.w, 0.0, 1.0);
	Out.Pos = mul(mul(Corner, ObjectToWorld), WorldToImage);
	Out.Color = float4(1.0, 0.55, 0.0, 1.0);
	Out.Keep = (In.Selected > 0.5 ? 1.0 : 0.0);
	uint C = Id % 3;
	Out.Weights = float3(C == 0 ? 1.0 : 0.0, C == 1 ? 1.0 : 0.0, C == 2 ? 1.0 : 0.0);
	return Out;
}

float4 PS(VS_to_PS In) : SV_TARGET {
	float3 Width = max(fwidth(In.Weights), float3(0.00001, 0.00001, 0.00001));
	float3 Distance = In.Weights / Width;
	if (In.Keep < 0.5 || min(Distance.x, min(Distance.y, Distance.z)) > 1.0) {
		discard;
	}
	return In.Color;
}
