// The triangles laid out by the second texture coordinates, in the instance colour, with the drag
// preview applied.
struct VS_to_PS {
	float4 Pos : SV_POSITION;
	float4 Color : COLOR;
	float Keep : TEXCOORD0;
};

// The tools' pending drag of texture coordinates, from the instance's user data (zero when
// none): Arg[0] = (A, 0, mode), Arg[1] = (B, 0, channel). It moves the selected corners' coordinates
// of its channel: mode 1 moves by A, 2 rotates about B by A.x degrees, 3 scales by A about B.
float2 PreviewTexCoord(float2 Q, float Selected, float Channel) {
	if (!(Selected > 0.0) || Arg[1].w != Channel) {
		return Q;
	}
	int Mode = (int)round(Arg[0].w);
	float2 A = Arg[0].xy;
	float2 B = Arg[1].xy;
	if (Mode == 1) {
		return Q + A;
	}
	if (Mode == 3) {
		return (Q - B) * A + B;
	}
	if (Mode == 2) {
		float Angle = radians(A.x);
		float C = cos(Angle);
		float S = sin(Angle);
		float2 D = Q - B;
		return float2(D.x * C - D.y * S, D.x * S + D.y * C) + B;
	}
	return Q;
}

VS_to_PS VS(VS_structure In) {
	VS_to_PS Out;
	float4 Corner = float4(PreviewTexCoord(In.Tex.zw, In.Selected, 2.0), 0.0, 1.0);
	Out.Pos = mul(mul(Corner, ObjectToWorld), WorldToImage);
	Out.Color = InstanceColor;
	Out.Keep = 1.0;
	return Out;
}

// Each triangle as the line loop of its three edges, so that a face seen edge-on still shows as
// its edge.
[maxvertexcount(4)]
void GS(triangle VS_to_PS Input[3], inout LineStream<VS_to_PS> Stream) {
	for (int i = 0; i < 4; i++) {
		Stream.Append(Input[i % 3]);
	}
	Stream.RestartStrip();
}

float4 PS(VS_to_PS In) : SV_TARGET {
	if (In.Keep < 0.5) {
		discard;
	}
	return In.Color;
}
