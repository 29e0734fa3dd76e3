// Passes the effect quad through, so that it covers the whole output.
VS_to_PS VS(VS_structure input) {
	VS_to_PS output;
	output.Pos = float4(input.Pos.xyz, 1.0);
	return output;
}
