// Places a quad corner (x, y) in image space by the quad's axes and centre and interpolates
// both source rectangles across it.
VS_to_PS VS(VS_structure input) {
	VS_to_PS output;
	float2 Corner = input.Pos.xy;
	float2 Along = (Corner + 1.0) * 0.5;
	output.Pos = float4(XAxis * Corner.x + YAxis * Corner.y + Center, 0.5, 1.0);
	output.Pos_ObjectSpace = Corner;
	output.Tex = float4(lerp(SrcRectUV1.x, SrcRectUV1.y, Along.x), lerp(SrcRectUV1.z, SrcRectUV1.w, Along.y),
		lerp(SrcRectUV2.x, SrcRectUV2.y, Along.x), lerp(SrcRectUV2.z, SrcRectUV2.w, Along.y));
	return output;
}
