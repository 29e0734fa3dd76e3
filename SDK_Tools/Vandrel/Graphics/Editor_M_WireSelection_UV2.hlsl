// The selection laid out by the second texture coordinates, in orange.
struct VS_to_GS {
	float4 Pos : SV_POSITION;
	float4 Color : COLOR;
	float Keep : TEXCOORD0;
};

struct GS_to_PS {
	float4 Pos : SV_POSITION;
	float4 Color : COLOR;
	float3 Weights : TEXCOORD0;
};

VS_to_GS VS(VS_structure In) {
	VS_to_GS Out;
	float4 Corner = float4(In.Tex.z, In.Tex.w, 0.0, 1.0);
	Out.Pos = mul(mul(Corner, ObjectToWorld), WorldToImage);
	Out.Color = float4(1.0, 0.55, 0.0, 1.0);
	Out.Keep = (In.Selected > 0.5 ? 1.0 : 0.0);
	return Out;
}

[maxvertexcount(3)]
void GS(triangle VS_to_GS In[3], inout TriangleStream<GS_to_PS> Stream) {
	if (In[0].Keep + In[1].Keep + In[2].Keep < 0.5) {
		return;
	}
	GS_to_PS Out;
	for (int i = 0; i < 3; i++) {
		Out.Pos = In[i].Pos;
		Out.Color = In[i].Color;
		Out.Weights = float3(i == 0 ? 1.0 : 0.0, i == 1 ? 1.0 : 0.0, i == 2 ? 1.0 : 0.0);
		Stream.Append(Out);
	}
	Stream.RestartStrip();
}

float4 PS(GS_to_PS In) : SV_TARGET {
	float3 Width = max(fwidth(In.Weights), float3(0.00001, 0.00001, 0.00001));
	float3 Distance = In.Weights / Width;
	if (min(Distance.x, min(Distance.y, Distance.z)) > 1.0) {
		discard;
	}
	return In.Color;
}
