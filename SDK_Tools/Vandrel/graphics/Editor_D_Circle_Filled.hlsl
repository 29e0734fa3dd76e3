// A filled circle in the input colour.
float4 PS(VS_to_PS input) : SV_TARGET {
	if (dot(ObjectPos, ObjectPos) > 1.0) {
		discard;
	}
	return Color;
}
