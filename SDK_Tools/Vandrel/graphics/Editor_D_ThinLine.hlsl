// A thin line: the whole quad in the input colour.
float4 PS(VS_to_PS input) : SV_TARGET {
	return Color;
}
