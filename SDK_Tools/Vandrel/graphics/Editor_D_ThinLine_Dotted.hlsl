// A dotted thin line: every other unit of the first source coordinate.
float4 PS(VS_to_PS input) : SV_TARGET {
	if (frac(UV1.x) >= 0.5) {
		discard;
	}
	return Color;
}
