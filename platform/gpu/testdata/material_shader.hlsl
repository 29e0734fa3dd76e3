struct VS_to_PS { float4 Pos : SV_POSITION; float3 WorldPos : TEXCOORD0; float3 Normal : NORMAL; float2 UV : TEXCOORD1; };
VS_to_PS VS(VS_structure input) {
  VS_to_PS o;
  float4x4 bone;
  Engine_GetBoneMatrix(int(input.BoneData.x), bone);
  float4 world = mul(mul(float4(input.Pos.xyz, 1), bone), ObjectToWorld);
  o.Pos = mul(world, WorldToImage);
  o.WorldPos = world.xyz;
  o.Normal = mul(input.Normal, (float3x3)ObjectToWorld);
  o.UV = input.Tex.xy;
  return o;
}
float4 PS(VS_to_PS input) : SV_TARGET {
  UseCuttingPlane(input.WorldPos)
  float3 diffuse, specular;
  Engine_GetDiffuseAndSpecularLight(input.WorldPos, normalize(input.Normal), 20, diffuse, specular);
  float3 undirected;
  Engine_GetUndirectedLight(input.WorldPos, undirected);
  float4 albedo = tex_0.Sample(samAnisotropicMipmap, input.UV) * InstanceColor;
  return float4(albedo.rgb * diffuse + specular + undirected * Arg[0].x, albedo.a);
}
