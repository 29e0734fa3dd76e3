// Post effects through the control's interface: inputs read and forgotten, the give methods'
// checks, surfaces that are both input and output, depth inputs.
#include <functional>

#include "engine/render/testing/PostEffectTestFixture.h"
#include "engine/core/testing/UtilTestSupport.h"

namespace {

// Row 0: input 0 times vector 0; row 1: input 1; row 2: the built-in constants; row 3: the
// depth corrections of inputs 0 and 1.
constexpr char kEffect[] = R"(
float4 PS(VS_to_PS input) : SV_TARGET {
	int2 p = int2(PixelPos);
	if (p.y == 0) return tex_0.Load(int3(p, 0)) * Arg[0];
	if (p.y == 1) return tex_1.Load(int3(p, 0));
	if (p.y == 2) return float4(Dimensions, GlobalTime, PaddingA);
	return float4(ZWCorrection[0], ZWCorrection[1]);
}
)";

// Loads kEffect as a post effect before each test and wraps the control's give and render calls. A
// render forgets the inputs it read, so tests give their slots again before each render.
class PostEffect : public EffectsTest {
 protected:
  void SetUp() override {
    EffectsTest::SetUp();
    m_Effect = LoadShader(Id::Shader_LoadAsPostEffect_InSB, "Effect", kEffect);
    // Zero is the reference a failed load returns; the assertions after it expect loading to
    // succeed without messages.
    ASSERT_NE(0, m_Effect);
    ASSERT_EQ(Strings{}, Messages());
  }
  // Subresource 0 reads the colour and 1 asks for the depth; other values are stored and only
  // reported when a render reads them.
  void Give(int index, int surface, int subresource = 0) {
    Invoke(Id::PostEffect_GiveInputSurface, {I(index), I(surface), I(subresource)});
  }
  void Vector(int index, Pixel4 v) {
    Invoke(Id::PostEffect_GiveInputVector, {I(index), F(v[0]), F(v[1]), F(v[2]), F(v[3])});
  }
  void Render(int output, int effect) { Invoke(Id::PostEffect_RenderShader, {I(output), I(effect)}); }
  // True when the first 16 surface slots hold no number and no subresource and every input vector
  // is all zero, which is the state a render leaves behind.
  bool InputsEmpty() {
    for (int i = 0; i < 16; i++)
      if (Engine().m_PostEffectInputs[i] || Engine().m_PostEffectInputSubresources[i]) return false;
    for (auto& v : Engine().m_PostEffectInputVectors)
      if (v[0] || v[1] || v[2] || v[3]) return false;
    return true;
  }
  int m_Effect = 0;
};

TEST_F(PostEffect, ReadsItsInputsThenForgetsThem) {
  const int source = Surface(8, 4), output = Surface(8, 4);
  Fill(source, {0.25f, 0.5f, 0.75f, 1});
  Give(0, source);
  Vector(0, {1, 0.5f, 2, 1});
  Invoke(Id::Shader_SetGlobalTime, {F(3)});
  Render(output, m_Effect);
  EXPECT_EQ(Strings{}, Messages());
  // Row 0 multiplies the source by vector 0: (0.25, 0.5, 0.75, 1) * (1, 0.5, 2, 1) = (0.25, 0.25,
  // 1.5, 1).
  EXPECT_EQ((Pixel4{0.25f, 0.25f, 1.5f, 1}), Pixel(output, 3, 0));
  EXPECT_EQ((Pixel4{0, 0, 0, 0}), Pixel(output, 5, 1)) << "an empty slot without a default texture reads nothing";
  // Row 2 is (Dimensions 8 and 4, GlobalTime 3 from Shader_SetGlobalTime, PaddingA 0).
  EXPECT_EQ((Pixel4{8, 4, 3, 0}), Pixel(output, 7, 2));
  // A colour input has no depth correction, so row 3 is zero.
  EXPECT_EQ((Pixel4{0, 0, 0, 0}), Pixel(output, 0, 3));
  EXPECT_TRUE(Record(output)->m_HasContent);
  EXPECT_TRUE(InputsEmpty());

  // Empty slots now read the default texture; vector 0 was forgotten.
  const int texture = LoadTexture("Black", std::vector<uint8_t>(8 * 4 * 4, 0), 8, 4);
  // Each texel's bytes 51, 102, 204 and 255 read as 51/255 = 0.2, then 0.4, 0.8 and 1, the value
  // row 1 expects below.
  const int tinted = LoadTexture("Tint", {51, 102, 204, 255, 51, 102, 204, 255, 51, 102, 204, 255, 51, 102, 204, 255}, 2, 2);
  // Only the black texture is checked here; it is given below after the host unlocks it.
  ASSERT_NE(0, texture);
  Invoke(Id::Texture_UseAsDefaultTexture, {I(tinted)});
  Render(output, m_Effect);
  EXPECT_EQ(Strings{}, Messages());
  // Slot 0 now reads the default texture, but vector 0 was forgotten and is all zero, so the
  // product stays zero.
  EXPECT_EQ((Pixel4{0, 0, 0, 0}), Pixel(output, 3, 0));
  EXPECT_TRUE(Near({0.2f, 0.4f, 0.8f, 1}, Pixel(output, 1, 1)));

  // A texture that the host unlocked is still read, with a warning.
  Invoke(Id::Texture_Unlock, {I(texture)});
  Give(1, texture);
  Render(output, m_Effect);
  EXPECT_EQ(Strings{"PostEffect_RenderShader: Input texture at index 1 was not locked and can be deleted by the engine. Only unlock resources when you are done with using them. Using unlocked resources is as bad as writing to unallocated memory."},
            Messages());
  // The unlocked black texture is still bound, so row 1 reads zeros instead of the tint.
  EXPECT_EQ((Pixel4{0, 0, 0, 0}), Pixel(output, 1, 1));
}

// The step texts match those passed to EffectStep in PostEffectInputs.cpp, such as the ones in
// PrepareTarget, BindQuadPipeline and EffectInput_DrawQuad.
TEST_F(PostEffect, AStepThatThrowsQueuesItsGuardText) {
  const int source = Surface(8, 4), output = Surface(8, 4, 0, true);
  ExpectEachStepQueuesItsGuardText(
      "PostEffect_RenderShader",
      {"converting reference numbers to pointers", "checking if double buffering is used without an extra buffer",
       "checking if the post effect shader is locked", "checking if the post effect shader is compiled",
       "selecting front face culling", "showing the final result", "setting the swap state for the output surface",
       "resizing the output surface", "taking the views of the input surfaces", "selecting the render target",
       "setting the vertex input layout", "setting the vertex shader", "setting the pixel shader",
       "removing the geometry shader", "assigning the input surfaces",
       "assigning the input surfaces. While giving a texture or draw surface",
       "assigning the input surfaces. While giving a NULL surface", "assigning the vertex buffer",
       "selecting a triangle list", "assigning the constant buffer", "calculating the viewport dimensions",
       "assigning the viewport dimensions", "choosing the default filter",
       "giving built in arguments to the constant buffer's packet",
       "giving input arguments to the constant buffer's packet", "sending the packet to the constant buffer",
       "drawing the effect quad", "clearing resources", "telling the output surface that it has been written to",
       "cleaning up the input"},
      [&] {
        // The give sits inside the lambda, so every run of the lambda starts with slot 0 given; a
        // render forgets it.
        Give(0, source);
        Render(output, m_Effect);
      });
  // With a default texture, the empty slots are given that instead of nothing.
  Invoke(Id::Texture_UseAsDefaultTexture, {I(LoadTexture("Tint", std::vector<uint8_t>(2 * 2 * 4, 255), 2, 2))});
  ASSERT_EQ(Strings{}, Messages());
  // Empty slots take the default-texture guard text only when a default texture is set, so that
  // step is checked in this second pass.
  ExpectEachStepQueuesItsGuardText("PostEffect_RenderShader", {"assigning the input surfaces. While giving a default texture"},
                                   [&] {
                                     Give(0, source);
                                     Render(output, m_Effect);
                                   });
}

// Each case is refused before anything is drawn, and the slot, subresource and vector set up here
// must survive all four.
TEST_F(PostEffect, RefusedRendersKeepTheInputs) {
  const int source = Surface(8, 4), output = Surface(8, 4);
  const int draw = LoadShader(Id::Shader_LoadAsDrawShader_InSB, "Flat", "float4 PS(VS_to_PS input) : SV_TARGET { return Color; }");
  ASSERT_NE(0, draw);
  Give(3, source, 5);
  Vector(15, {1, 2, 3, 4});
  struct Case {
    int output, effect;
    std::string last;
  };
  // The source surface's number is a valid reference of the wrong kind, unlike 0 or 99.
  const std::string notShader = "PostEffect_RenderShader: PostEffect equals " + std::to_string(source) +
                                " and is not a valid Shader reference.";
  for (const Case& c : {Case{99, m_Effect, "PostEffect_RenderShader: OutputSurface equals 99 and is not a valid DrawSurface reference."},
                        Case{output, 0, "PostEffect_RenderShader: PostEffect equals 0 and is not a valid Shader reference."},
                        Case{output, source, notShader},
                        Case{output, draw, "PostEffect_RenderShader: PostEffect is a shader but not a post effect shader."}}) {
    Render(c.output, c.effect);
    const Strings messages = Messages();
    // Only the last message is compared, because other messages may come before the refusal.
    ASSERT_FALSE(messages.empty());
    EXPECT_EQ(c.last, messages.back());
  }
  EXPECT_EQ(source, Engine().m_PostEffectInputs[3]);
  EXPECT_EQ(5, Engine().m_PostEffectInputSubresources[3]);
  EXPECT_EQ(4.0f, Engine().m_PostEffectInputVectors[15][3]);
  // No refused render marked the output as written.
  EXPECT_FALSE(Record(output)->m_HasContent);

  // A shader that did not compile draws nothing and keeps the inputs too.
  const int broken = LoadShader(Id::Shader_LoadAsPostEffect_InSB, "Broken", "float4 PS(VS_to_PS input) : SV_TARGET { return nothing; }");
  ASSERT_NE(0, broken);
  Messages();
  Render(output, broken);
  // The subresource warning comes first because the slots are resolved before the compile check
  // stops the pass.
  EXPECT_EQ((Strings{"PostEffect_RenderShader: The draw surface at index 3 was given with the unknown subresource type 5. The color will be used instead.",
                     "PostEffect_RenderShader: The shader is not compiled and can not be used for a post effect."}),
            Messages());
  EXPECT_EQ(source, Engine().m_PostEffectInputs[3]);
}

TEST_F(PostEffect, GiveMethodsCheckTheirArguments) {
  const int surface = Surface(4, 4), gone = Surface(4, 4);
  Invoke(Id::DrawSurface_Delete, {I(gone)});
  // The first number outside the table: numbers in the table lie below m_Count.
  const int count = Engine().m_ReferenceTable.m_Count;
  struct Case {
    int index, id, subresource;
    std::string message;  // after "<method>: "
  };
  const std::vector<Case> cases = {
      {16, surface, 0, "Index 16 was out of bound [0..15]."},
      {-1, surface, 0, "Index -1 was out of bound [0..15]."},
      {0, 0, 0, "DrawSurfaceOrTexture is 0."},
      {0, -5, 0, "DrawSurfaceOrTexture is -5 and outside of the ID table."},
      {0, count, 0, "DrawSurfaceOrTexture is " + std::to_string(count) + " and outside of the ID table."},
      {0, gone, 0, "DrawSurfaceOrTexture is " + std::to_string(gone) + " and not a valid ID."},
      {0, m_Effect, 0, "DrawSurfaceOrTexture is " + std::to_string(m_Effect) + " and not texture or drawsurface."},
  };
  // Both give methods use EffectInput_CheckSurface, so each case must give the same text under
  // each method name.
  for (const Case& c : cases) {
    Give(c.index, c.id, c.subresource);
    EXPECT_EQ(Strings{"PostEffect_GiveInputSurface: " + c.message}, Messages());
    Invoke(Id::Draw_GiveInputSurface, {I(c.index), I(c.id)});
    EXPECT_EQ(Strings{"Draw_GiveInputSurface: " + c.message}, Messages());
  }
  // None of the refused gives stored anything.
  EXPECT_TRUE(InputsEmpty());
  for (Id method : {Id::PostEffect_GiveInputVector, Id::Draw_GiveInputVector}) {
    Invoke(method, {I(16), F(1), F(1), F(1), F(1)});
    const Strings messages = Messages();
    ASSERT_EQ(1u, messages.size());
    // find is used because the method name at the start of the message differs between the two
    // calls.
    EXPECT_NE(std::string::npos, messages[0].find(": Index 16 was out of bound [0..15]."));
  }
  // Subresource types other than 0 and 1 are kept and only reported when drawn.
  Give(0, surface, 2);
  EXPECT_EQ(Strings{}, Messages());
  EXPECT_EQ(2, Engine().m_PostEffectInputSubresources[0]);
}

// Without the fixture the engine is not running, which shows the order of the checks: a negative
// subresource is refused before the running check, while 0 reaches it.
TEST(PostEffectStopped, NegativeSubresourceIsRefusedBeforeTheRunningTest) {
  CQUELMCtrl* ctrl = new CQUELMCtrl(TheQUELMApp());
  auto messages = [&] { return Drain(ctrl->Queue()); };
  const DISPID give = DISPID(quelm_dispatch::Id::PostEffect_GiveInputSurface);
  Call(ctrl, give, {I(0), I(1), I(-1)});
  EXPECT_EQ(std::vector<std::string>{"PostEffect_GiveInputSurface: SubresourceType must be 0 for reading the color or 1 for reading the depth."},
            messages());
  Call(ctrl, give, {I(0), I(1), I(0)});
  EXPECT_EQ(std::vector<std::string>{"PostEffect_GiveInputSurface: The engine is not running."}, messages());
  // Release balances the new above.
  ctrl->Release();
}

TEST_F(PostEffect, OutputAsItsOwnInputNeedsAnExtraColorBuffer) {
  const int single = Surface(8, 4);
  Fill(single, {0.5f, 0.5f, 0.5f, 1});
  Give(0, single);
  Render(single, m_Effect);
  EXPECT_EQ(Strings{"PostEffect_RenderShader: Input surface at index 0 is the same draw surface as OutputSurface. Accept the extra memory cost by creating the output draw surface with an extra color buffer."},
            Messages());
  // The refused render keeps slot 0, as other refused renders do.
  EXPECT_EQ(single, Engine().m_PostEffectInputs[0]);
  EXPECT_EQ((Pixel4{0.5f, 0.5f, 0.5f, 1}), Pixel(single, 0, 0)) << "nothing drawn";

  // With an extra colour buffer the effect reads the latest content and draws into the other.
  const int doubled = Surface(8, 4, 0, true);
  Fill(doubled, {0.5f, 0.25f, 0.125f, 1});
  // A surface with two colour buffers changes its swap state after each render into it.
  const int swapState = Record(doubled)->m_SwapState;
  Give(0, doubled);
  Vector(0, {2, 2, 2, 1});
  Render(doubled, m_Effect);
  EXPECT_EQ(Strings{}, Messages());
  // Pixel (2,0) doubles the fill: (0.5, 0.25, 0.125, 1) * (2, 2, 2, 1) = (1, 0.5, 0.25, 1).
  EXPECT_EQ((Pixel4{1, 0.5f, 0.25f, 1}), Pixel(doubled, 2, 0));
  EXPECT_NE(swapState, Record(doubled)->m_SwapState);
  // Slot 0 and vector 0 were forgotten, so both are given again.
  Give(0, doubled);
  Vector(0, {2, 2, 2, 1});
  Render(doubled, m_Effect);
  EXPECT_EQ((Pixel4{2, 1, 0.5f, 1}), Pixel(doubled, 2, 0)) << "the second pass reads the first one's result";
  // Two renders bring the swap state back to its starting value.
  EXPECT_EQ(swapState, Record(doubled)->m_SwapState);

  // The final draw surface only takes output.
  const std::string finalInput =
      "PostEffect_RenderShader: Input texture at index 0 is the final draw surface that only can be written to.";
  // Number 1 is the final draw surface, the one that a render presents in the swap chain test
  // below.
  Give(0, 1);
  Render(1, m_Effect);
  const Strings both = Messages();
  ASSERT_EQ(2u, both.size());
  EXPECT_EQ(finalInput, both[0]);
  EXPECT_EQ(0u, both[1].find("PostEffect_RenderShader: The final draw surface is used as both input and output. The final draw surface does not have an extra color buffer"));
  // No give comes before this render: the refused render kept slot 0 as the final surface, which
  // is reported again and, having no view, reads zeros in row 0.
  Render(single, m_Effect);
  EXPECT_EQ(Strings{finalInput}, Messages());
  EXPECT_EQ((Pixel4{0, 0, 0, 0}), Pixel(single, 0, 0));
}

TEST_F(PostEffect, DepthInputsFallBackToTheColor) {
  // The third argument sets up depth: 0 gives no depth buffer, and 1 gives a depth buffer that has
  // no content yet.
  const int noDepth = Surface(8, 4, 0), depth = Surface(8, 4, 1), output = Surface(8, 4);
  Fill(noDepth, {0.25f, 0.25f, 0.25f, 1});
  Fill(depth, {0.75f, 0.75f, 0.75f, 1});
  Give(0, noDepth, 1);
  Vector(0, {1, 1, 1, 1});
  Give(1, depth, 1);
  Give(2, noDepth, 2);
  Render(output, m_Effect);
  EXPECT_EQ((Strings{"PostEffect_RenderShader: The draw surface at index 0 does not have a depth buffer to read from. The color buffer is used instead.",
                     "PostEffect_RenderShader: The draw surface at index 1 does not have valid content in it's depth buffer. You must render a scene to it to fill it with depth. Resizing will make it invalid again.",
                     "PostEffect_RenderShader: The draw surface at index 2 was given with the unknown subresource type 2. The color will be used instead."}),
            Messages());
  // Slot 0 fell back to its colour: 0.25 times the vector of ones.
  EXPECT_EQ((Pixel4{0.25f, 0.25f, 0.25f, 1}), Pixel(output, 0, 0));
  EXPECT_EQ((Pixel4{0.75f, 0.75f, 0.75f, 1}), Pixel(output, 0, 1));
  EXPECT_EQ((Pixel4{0, 0, 0, 0}), Pixel(output, 0, 3)) << "colour inputs have no depth correction";

  // A depth buffer with content is read with the projection it was rendered with.
  DrawSurface_Struct* record = Record(depth);
  // Marking the record as holding depth content rendered with this projection lets slot 1 pass the
  // depth checks without a scene render.
  record->m_HasDepthContent = 1;
  record->m_DepthProjection33 = 1.25f;
  record->m_DepthProjection43 = -0.5f;
  Give(1, depth, 1);
  Render(output, m_Effect);
  EXPECT_EQ(Strings{}, Messages());
  // Slot 0 was not given again and has no correction; slot 1 gives its _33 and _43, so row 3 is
  // (0, 0, 1.25, -0.5).
  EXPECT_EQ((Pixel4{0, 0, 1.25f, -0.5f}), Pixel(output, 0, 3));
}

TEST_F(PostEffect, FinalSurfacePresentsOnlyWithTheAutomaticSwapChain) {
  const int solid = LoadShader(Id::Shader_LoadAsPostEffect_InSB, "Solid",
                               "float4 PS(VS_to_PS input) : SV_TARGET { return float4(0.2, 0.4, 0.6, 1); }");
  const int presented = m_Window.PresentCount();
  Render(1, solid);
  EXPECT_EQ(Strings{}, Messages());
  EXPECT_EQ(presented + 1, m_Window.PresentCount());
  const std::vector<uint8_t> pixels = m_Window.PresentedPixels();
  ASSERT_GE(pixels.size(), 4u);
  // 0.2, 0.4 and 0.6 times 255 are 51, 102 and 153; the tolerance of 1 allows for rounding when
  // the colour is stored as bytes.
  EXPECT_NEAR(51, pixels[0], 1);
  EXPECT_NEAR(102, pixels[1], 1);
  EXPECT_NEAR(153, pixels[2], 1);

  Invoke(Id::Engine_SetAutomaticSwapChain, {VariantBool(false)});
  // Cleared first, so the check below shows that this render set it.
  Engine().m_SurfaceScreen.m_HasContent = 0;
  Render(1, solid);
  // With the automatic swap chain off the render no longer presents, but the screen surface is
  // still marked as written.
  EXPECT_EQ(presented + 1, m_Window.PresentCount());
  EXPECT_TRUE(Engine().m_SurfaceScreen.m_HasContent);
  EXPECT_EQ(Strings{}, Messages());
}

TEST_F(PostEffect, DepthOfARenderedSceneIsReadWithItsProjection) {
  const int camera = TriangleScene({1, 1, 1, 1});
  // Third argument 1 gives the scene surface a depth buffer for the camera render to fill.
  const int scene = Surface(64, 64, 1), output = Surface(64, 64);
  Invoke(Id::Camera_RenderScene, {I(camera), I(scene), I(0)});
  const int depthEffect = LoadShader(Id::Shader_LoadAsPostEffect_InSB, "Depth",
                                     "float4 PS(VS_to_PS input) : SV_TARGET { return float4(tex_0.Load(int3(PixelPos, 0)).r, ZWCorrection[0], 1); }");
  ASSERT_EQ(Strings{}, Messages());
  Give(0, scene, 1);
  Render(output, depthEffect);
  EXPECT_EQ(Strings{}, Messages());
  const float* projection = Engine().CameraPointerFromID(camera)->m_CameraToImage;
  // Elements 10 and 14 of the 4x4 matrix are _33 and _43, the pair that a depth slot passes as its
  // ZWCorrection.
  const float p33 = projection[10], p43 = projection[14];
  // Depth d at view distance z satisfies d = _33 + _43 / z; the triangle lies at distance 5.
  EXPECT_TRUE(Near({p33 + p43 / 5.0f, p33, p43, 1}, Pixel(output, 32, 36), 1e-5f));
  // Outside the triangle the buffer keeps its cleared depth of 1, read with the same correction.
  EXPECT_TRUE(Near({1, p33, p43, 1}, Pixel(output, 2, 2), 1e-5f)) << "the cleared depth";
}

// A surface with two depth buffers is read through its copy, which shows the depth after the
// scene's solid instances whether the render took it at once (a material reads it) or left it to
// be taken on first use; clearing the depth buffer afterwards changes neither.
TEST_F(PostEffect, TheDepthCopyShowsTheLastScene) {
  const int camera = TriangleScene({1, 1, 1, 1});
  // Third argument 2 gives the surface the two depth buffers described above.
  const int scene = Surface(64, 64, 2), output = Surface(64, 64);
  const int depthEffect = LoadShader(Id::Shader_LoadAsPostEffect_InSB, "Depth",
                                     "float4 PS(VS_to_PS input) : SV_TARGET { return tex_0.Load(int3(PixelPos, 0)).r; }");
  ASSERT_EQ(Strings{}, Messages());
  // First no material shader reads the copy; then one does (loading it is enough).
  for (const bool reader : {false, true}) {
    if (reader) {
      ASSERT_NE(0, LoadShader(Id::Shader_LoadAsMaterial_InSB, "Reading", kDepthReadingMaterial));
    }
    Invoke(Id::Camera_RenderScene, {I(camera), I(scene), I(0)});
    // Without a reading material the copy stays owed; with one, the render takes the copy at once.
    EXPECT_EQ(!reader, bool(Record(scene)->m_DepthCopyOwed)) << reader;
    // Depth d at view distance z satisfies d = _33 + _43 / z; the triangle lies at distance 5.
    const float* projection = Engine().CameraPointerFromID(camera)->m_CameraToImage;
    const float triangle = projection[10] + projection[14] / 5.0f;
    Invoke(Id::DrawSurface_ClearDepthBuffer, {I(scene)});
    // Whichever way the render took it, nothing is owed once the clear is done.
    EXPECT_FALSE(Record(scene)->m_DepthCopyOwed) << reader;
    Give(0, scene, 1);
    Render(output, depthEffect);
    EXPECT_EQ(Strings{}, Messages()) << reader;
    // The effect returns the red channel alone, which fills all four components, so each one
    // equals the triangle's depth.
    EXPECT_TRUE(Near({triangle, triangle, triangle, triangle}, Pixel(output, 32, 36), 1e-5f)) << reader;
    // Outside the triangle the copy holds the cleared depth of 1.
    EXPECT_EQ((Pixel4{1, 1, 1, 1}), Pixel(output, 2, 2)) << reader;
  }
}

TEST_F(PostEffect, InputsDeletedAfterTheyWereGivenAreReportedAndReadEmpty) {
  const int quad = LoadShader(Id::Shader_LoadAsDrawShader_InSB, "Quad",
                              "float4 PS(VS_to_PS input) : SV_TARGET { return tex_1.Load(int3(0, 0, 0)); }");
  const int output = Surface(8, 4);
  struct Family {
    std::string method;
    std::function<void(int)> give, render;
  };
  const std::vector<Family> families = {
      {"PostEffect_RenderShader", [&](int s) { Give(1, s); }, [&](int) { Render(output, m_Effect); }},
      {"Draw_RenderQuad", [&](int s) { Invoke(Id::Draw_GiveInputSurface, {I(1), I(s)}); },
       [&](int) { Invoke(Id::Draw_RenderQuad, {I(output), I(quad), F(0), F(0), F(1), F(0), F(0), F(1), I(0)}); }},
  };
  for (const Family& f : families) {
    // Each family gets a fresh surface, so each gives a number that is deleted before the render.
    const int gone = Surface(2, 2);
    Fill(gone, {1, 1, 1, 1});
    f.give(gone);
    Invoke(Id::DrawSurface_Delete, {I(gone)});
    // The grey fill shows that the render did draw: the slot read as empty gives zeros, not the
    // grey and not the deleted surface's white.
    Fill(output, {0.5f, 0.5f, 0.5f, 1});
    f.render(gone);
    const std::string id = std::to_string(gone);
    EXPECT_EQ((Strings{"VoidPointerFromID: " + id + " is not a valid reference number!",
                       f.method + ": Input surface at index 1 recieved ID " + id + " that not is a valid reference."}),
              Messages());
    EXPECT_EQ((Pixel4{0, 0, 0, 0}), Pixel(output, 0, 1)) << f.method << " draws with the slot empty";
  }
}

}  // namespace
