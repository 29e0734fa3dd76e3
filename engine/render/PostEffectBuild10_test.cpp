// Build 10 of the control: the give methods store input numbers unchecked, and the render finds
// the bad ones.
#include "engine/core/BuildInfo.h"
#include "engine/render/testing/PostEffectTestFixture.h"

namespace {

using Build10Inputs = EffectsTest;

// Build 10 keeps the index and negative-subresource checks but stores any surface number; the test
// only holds for that build, hence the assertion.
TEST_F(Build10Inputs, GiveMethodsStoreUncheckedNumbersThatTheRenderReports) {
  ASSERT_EQ(10, ThisBuild().Number);
  const int effect = LoadShader(Id::Shader_LoadAsPostEffect_InSB, "Effect",
                                "float4 PS(VS_to_PS input) : SV_TARGET { return tex_3.Load(int3(0, 0, 0)) + float4(0, 0, 0, 1); }");
  const int draw = LoadShader(Id::Shader_LoadAsDrawShader_InSB, "Quad",
                              "float4 PS(VS_to_PS input) : SV_TARGET { return tex_3.Load(int3(0, 0, 0)) + float4(0, 0, 0, 1); }");
  // A model's number is a valid reference of a kind that neither give method accepts outside build
  // 10.
  const int model = Int(Id::Model_CreateEmpty);
  const int output = Surface(4, 4);
  ASSERT_EQ(Strings{}, Messages());

  // Indices and negative subresource types are still refused.
  Invoke(Id::PostEffect_GiveInputSurface, {I(16), I(model), I(0)});
  Invoke(Id::Draw_GiveInputSurface, {I(-1), I(model)});
  Invoke(Id::PostEffect_GiveInputSurface, {I(0), I(model), I(-1)});
  EXPECT_EQ((Strings{"PostEffect_GiveInputSurface: Index 16 was out of bound [0..15].",
                     "Draw_GiveInputSurface: Index -1 was out of bound [0..15].",
                     "PostEffect_GiveInputSurface: SubresourceType must be 0 for reading the color or 1 for reading the depth."}),
            Messages());

  // A number of another kind is stored silently and read as an empty input.
  Invoke(Id::PostEffect_GiveInputSurface, {I(3), I(model), I(0)});
  Invoke(Id::PostEffect_GiveInputSurface, {I(2), I(99999), I(0)});
  Invoke(Id::PostEffect_GiveInputSurface, {I(0), I(0), I(0)});
  EXPECT_EQ(Strings{}, Messages());
  EXPECT_EQ(model, Engine().m_PostEffectInputs[3]);
  Invoke(Id::PostEffect_RenderShader, {I(output), I(effect)});
  // Only the number outside the table is reported. The model is skipped without a message because
  // its type is neither texture nor draw surface, and slot 0 stays empty without a default
  // texture.
  EXPECT_EQ((Strings{"VoidPointerFromID: 99999 is out of bound for the reference numbers!",
                     "PostEffect_RenderShader: Input surface at index 2 recieved ID 99999 that not is a valid reference."}),
            Messages());
  EXPECT_EQ((Pixel4{0, 0, 0, 1}), Pixel(output, 1, 1)) << "drawn with the inputs empty";
  EXPECT_EQ(0, Engine().m_PostEffectInputs[3]) << "forgotten after the render";

  // White first, so the black at (2,2) shows that the quad was drawn with slot 3 empty.
  Fill(output, {1, 1, 1, 1});
  Invoke(Id::Draw_GiveInputSurface, {I(3), I(model)});
  EXPECT_EQ(Strings{}, Messages());
  Invoke(Id::Draw_RenderQuad, {I(output), I(draw), F(0), F(0), F(1), F(0), F(0), F(1), I(0)});
  EXPECT_EQ(Strings{}, Messages());
  EXPECT_EQ((Pixel4{0, 0, 0, 1}), Pixel(output, 2, 2));
}

}  // namespace
