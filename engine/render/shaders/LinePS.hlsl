// Draws a debug line in its own colour.
float4 PS(VS_to_PS input) : SV_TARGET {
	return float4(input.Color, 1.0);
}
