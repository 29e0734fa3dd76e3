// The first input, filtered and clamped, times the input colour.
float4 PS(VS_to_PS input) : SV_TARGET {
	return tex_0.Sample(samClampedLinear, UV1) * Color;
}
