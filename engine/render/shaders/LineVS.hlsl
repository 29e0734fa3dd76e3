// Projects a debug line vertex and passes its colour on.
VS_to_PS VS(VS_structure input) {
	VS_to_PS output;
	output.Pos = mul(float4(input.Pos.xyz, 1.0), WorldToImage);
	output.Color = input.Color;
	return output;
}
