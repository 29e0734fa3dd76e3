// A ring: the circle less the ellipse of Arg[0].xy (inner radii as fractions).
float4 PS(VS_to_PS input) : SV_TARGET {
	float2 Inner = max(Arg[0].xy, float2(0.0001, 0.0001));
	float2 Q = ObjectPos / Inner;
	if (dot(ObjectPos, ObjectPos) > 1.0 || dot(Q, Q) < 1.0) {
		discard;
	}
	return Color;
}
