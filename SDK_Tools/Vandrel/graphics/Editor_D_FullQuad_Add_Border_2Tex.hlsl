// The second input (the grid, its lines in colour on black) added to the first, with a one-pixel
// border in the input colour. The grid is added away from the background's brightness, so its
// lines show on light textures as well as on dark ones.
float4 PS(VS_to_PS input) : SV_TARGET {
	float2 Edge = (1.0 - abs(ObjectPos)) / max(fwidth(ObjectPos), float2(0.00001, 0.00001));
	if (min(Edge.x, Edge.y) < 1.0) {
		return Color;
	}
	float4 Background = tex_0.Sample(samLinear, UV1);
	float Line = tex_1.Sample(samLinear, UV2).r;
	float Brightness = dot(Background.rgb, float3(0.299, 0.587, 0.114));
	float Offset = Brightness > 0.5 ? -0.4 : 0.4;
	return float4(saturate(Background.rgb + Line * Offset), Background.a);
}
