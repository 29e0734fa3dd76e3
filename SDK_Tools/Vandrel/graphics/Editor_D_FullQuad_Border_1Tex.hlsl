// The first input with a one-pixel border in the input colour.
float4 PS(VS_to_PS input) : SV_TARGET {
	float2 Edge = (1.0 - abs(ObjectPos)) / max(fwidth(ObjectPos), float2(0.00001, 0.00001));
	if (min(Edge.x, Edge.y) < 1.0) {
		return Color;
	}
	return tex_0.Sample(samLinear, UV1);
}
