// The first input, filtered, times the input colour.
float4 PS(VS_to_PS input) : SV_TARGET {
	return tex_0.Sample(samLinear, UV1) * Color;
}
