// The first input, clamped and unfiltered, times the input colour.
float4 PS(VS_to_PS input) : SV_TARGET {
	return tex_0.Sample(samClampedConstant, UV1) * Color;
}
