// A vertex bound to a bone (BoneData W is the bone's index, -1 for none) keeps its position in
// the bone's space in BoneData X, Y, Z and its normal in the bone's axes; the bone's matrix of
// this draw (from the instance's bone frame, or the model's own bones without one) carries both
// into object space. A vertex without a bone, or with an index past the bones the draw uploads,
// stays as it is.
void SkinVertex(float4 BoneData, inout float3 Pos, inout float3 Normal) {
	int Bone = (int)floor(BoneData.w);
	if (Bone < 0 || Bone >= (8 << clamp(BoneBuffer, 0, 3))) {
		return;
	}
	float4x4 BoneToObject;
	Engine_GetBoneMatrix(Bone, BoneToObject);
	Pos = mul(float4(BoneData.xyz, 1.0), BoneToObject).xyz;
	Normal = mul(float4(Normal, 0.0), BoneToObject).xyz;
}
