// Draw-shader quads through the control's interface: placement and source rectangles read back
// at the quad's corners, inputs reset after each draw, blending, skipped and refused quads.
#include "engine/render/testing/PostEffectTestFixture.h"
#include "engine/core/testing/UtilTestSupport.h"

namespace {

// With Arg[0].x set: the colour times input 0's top-left texel; otherwise both source
// rectangles' coordinates.
constexpr char kQuad[] = R"(
float4 PS(VS_to_PS input) : SV_TARGET {
	if (Arg[0].x > 0.5) return Color * tex_0.Load(int3(0, 0, 0));
	return float4(UV1, UV2);
}
)";

// Centre and axes in the host's coordinates, with y running down. They are passed unchanged to
// Draw_RenderQuad.
struct Quad {
  float cx, cy, xx, xy, yx, yy;
};

// Each test has the Quad draw shader loaded and an empty queue before it starts.
class DrawQuad : public EffectsTest {
 protected:
  void SetUp() override {
    EffectsTest::SetUp();
    m_Shader = LoadShader(Id::Shader_LoadAsDrawShader_InSB, "Quad", kQuad);
    ASSERT_NE(0, m_Shader);
    ASSERT_EQ(Strings{}, Messages());
  }
  // A negative shader argument means the fixture's own draw shader.
  void Draw(int output, const Quad& q, int filter = 0, int shader = -1) {
    Invoke(Id::Draw_RenderQuad, {I(output), I(shader < 0 ? m_Shader : shader), F(q.cx), F(q.cy), F(q.xx), F(q.xy),
                                 F(q.yx), F(q.yy), I(filter)});
  }
  void Color(Pixel4 c) { Invoke(Id::Draw_GiveInputColor, {F(c[0]), F(c[1]), F(c[2]), F(c[3])}); }
  // Sets Arg[0].x to 1, which sends kQuad down the branch that multiplies the colour by input 0.
  void UseColourPath() { Invoke(Id::Draw_GiveInputVector, {I(0), F(1), F(0), F(0), F(0)}); }
  // Checks only components 0 and 3 of each vector, which is enough to see any vector the tests
  // set.
  bool InputsReset() {
    const EngineCore& e = Engine();
    for (int i = 0; i < 16; i++)
      if (e.m_DrawInputs[i] || e.m_DrawInputVectors[i][0] || e.m_DrawInputVectors[i][3]) return false;
    // Matches the reset rectangle order min U, max U, min V, max V.
    const float one[4] = {1, 1, 1, 1}, unit[4] = {0, 1, 0, 1};
    return std::equal(one, one + 4, e.m_DrawInputColor) && std::equal(unit, unit + 4, e.m_DrawSourceRectangleUV1) &&
           std::equal(unit, unit + 4, e.m_DrawSourceRectangleUV2);
  }
  int m_Shader = 0;
};

TEST_F(DrawQuad, AStepThatThrowsQueuesItsGuardText) {
  const int source = Surface(4, 4), output = Surface(16, 16);
  ExpectEachStepQueuesItsGuardText(
      "Draw_RenderQuad",
      {"converting reference numbers to pointers", "checking if the output is used as input",
       "checking if the draw shader is locked", "checking if the draw shader is compiled", "disabling face culling",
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
        Invoke(Id::Draw_GiveInputSurface, {I(0), I(source)});
        Draw(output, {0, 0, 0.5f, 0, 0, 0.5f});
      });
  // With a default texture, the empty slots are given that instead of nothing.
  Invoke(Id::Texture_UseAsDefaultTexture, {I(LoadTexture("Tint", std::vector<uint8_t>(2 * 2 * 4, 255), 2, 2))});
  ASSERT_EQ(Strings{}, Messages());
  ExpectEachStepQueuesItsGuardText("Draw_RenderQuad", {"assigning the input surfaces. While giving a default texture"},
                                   [&] {
                                     Invoke(Id::Draw_GiveInputSurface, {I(0), I(source)});
                                     Draw(output, {0, 0, 0.5f, 0, 0, 0.5f});
                                   });
}

// Axes of 0.5 around centre 0 cover pixels 4 to 11. At pixel 4 the quad is 0.5/8 = 1/16 of the way
// in, so UV1 u = 0.2 + 0.4/16 = 0.225 and v = 0.1 + 0.8/16 = 0.15. UV2 runs from 1 to 0, so its u
// = 1 − 1/16 = 0.9375.
TEST_F(DrawQuad, CoversItsRectangleWithTheSourceRectangles) {
  const int output = Surface(16, 16);
  Fill(output, {0.5f, 0.5f, 0.5f, 1});
  Invoke(Id::Draw_GiveInputSourceRectangleUV1, {F(0.2f), F(0.6f), F(0.1f), F(0.9f)});
  Invoke(Id::Draw_GiveInputSourceRectangleUV2, {F(1), F(0), F(0), F(1)});
  Draw(output, {0, 0, 0.5f, 0, 0, 0.5f});
  EXPECT_EQ(Strings{}, Messages());
  // The quad covers pixels 4 to 11 each way; its top-left pixel centre lies 1/16 of the way in.
  EXPECT_TRUE(Near({0.225f, 0.15f, 0.9375f, 0.0625f}, Pixel(output, 4, 4)));
  EXPECT_TRUE(Near({0.575f, 0.15f, 0.0625f, 0.0625f}, Pixel(output, 11, 4)));
  EXPECT_TRUE(Near({0.225f, 0.85f, 0.9375f, 0.9375f}, Pixel(output, 4, 11)));
  EXPECT_TRUE(Near({0.575f, 0.85f, 0.0625f, 0.9375f}, Pixel(output, 11, 11)));
  // Pixels just outside each edge keep the grey fill.
  for (auto [x, y] : {std::pair{3, 4}, {12, 11}, {4, 3}, {11, 12}})
    EXPECT_EQ((Pixel4{0.5f, 0.5f, 0.5f, 1}), Pixel(output, x, y)) << x << ", " << y;
  EXPECT_TRUE(InputsReset());

  // The host's y runs downwards: a centre at (0.5, 0.5) is the bottom-right quarter, drawn with
  // the reset rectangles over what is there.
  Draw(output, {0.5f, 0.5f, 0.5f, 0, 0, 0.5f});
  EXPECT_TRUE(Near({0.0625f, 0.0625f, 0.0625f, 0.0625f}, Pixel(output, 8, 8)));
  EXPECT_TRUE(Near({0.375f, 0.45f, 0.5625f, 0.4375f}, Pixel(output, 7, 7))) << "the first quad stays";
}

// Source (0.5, 1, 0.25, 1) times colour (1, 0.5, 2, 0.5) gives 0.5 in every channel. Filter 0
// writes that unchanged. Filter 1 gives 0.5 × 0.5 + 0.2 × 0.5 = 0.35 over the 0.2 background.
// Filters 2 and −1 queue their message but still draw as filter 0.
TEST_F(DrawQuad, ColorInputsAndFilters) {
  const int source = Surface(2, 2), output = Surface(4, 4);
  Fill(source, {0.5f, 1, 0.25f, 1});
  const Quad whole{0, 0, 1, 0, 0, 1};
  struct Case {
    int filter;
    Pixel4 expected;
    std::vector<std::string> messages;
  };
  const std::string invalid = " is not a valid filter type index. Use 0 for fully visible or 1 for alpha filtering.";
  for (const Case& c : {Case{1, {0.35f, 0.35f, 0.35f, 1}, {}},
                        Case{0, {0.5f, 0.5f, 0.5f, 0.5f}, {}},
                        Case{2, {0.5f, 0.5f, 0.5f, 0.5f}, {"EngineCore::Draw_RenderQuad: 2" + invalid}},
                        Case{-1, {0.5f, 0.5f, 0.5f, 0.5f}, {"EngineCore::Draw_RenderQuad: -1" + invalid}}}) {
    Fill(output, {0.2f, 0.2f, 0.2f, 1});
    Invoke(Id::Draw_GiveInputSurface, {I(0), I(source)});
    UseColourPath();
    Color({1, 0.5f, 2, 0.5f});
    Draw(output, whole, c.filter);
    EXPECT_EQ(c.messages, Messages()) << c.filter;
    EXPECT_TRUE(Near(c.expected, Pixel(output, 1, 2))) << c.filter;
    EXPECT_TRUE(InputsReset());
  }

  // A texture input, and the warning when it was unlocked.
  const int texture = LoadTexture("Red", {255, 0, 0, 255}, 1, 1);
  ASSERT_NE(0, texture);
  Invoke(Id::Texture_Unlock, {I(texture)});
  Invoke(Id::Draw_GiveInputSurface, {I(0), I(texture)});
  UseColourPath();
  Draw(output, whole);
  EXPECT_EQ(Strings{"Draw_RenderQuad: Input surface at index 0 was not locked and can be deleted by the engine. Only unlock resources when you are done with using them. Using unlocked resources is as bad as writing to unallocated memory."},
            Messages());
  EXPECT_EQ((Pixel4{1, 0, 0, 1}), Pixel(output, 3, 3));
}

// The turned square has x corners at −1.5 ± 0.25 ± 0.25, the largest being −1, which is not above
// −1. The quad above has device y corners from 1.5 to 3.5.
TEST_F(DrawQuad, QuadsOutsideTheOutputAreSkippedSilently) {
  const int output = Surface(8, 8);
  Fill(output, {0, 0, 1, 1});
  for (const Quad& q : {Quad{3, 0, 1, 0, 0, 1},          // wholly to the right
                        Quad{2, 0, 1, 0, 0, 1},          // touching x = 1 from outside
                        Quad{0, -2.5f, 1, 0, 0, 1},      // above
                        Quad{-1.5f, 0, 0.25f, 0.25f, 0.25f, -0.25f}}) {  // a turned square left of it
    Color({1, 0, 0, 1});
    UseColourPath();
    Draw(output, q);
    EXPECT_EQ(Strings{}, Messages());
    EXPECT_TRUE(InputsReset()) << q.cx << ", " << q.cy;
  }
  for (int x : {0, 7})
    for (int y : {0, 7}) EXPECT_EQ((Pixel4{0, 0, 1, 1}), Pixel(output, x, y));
}

// Each refusal must leave slot 3 and the half-grey colour as they were given. The doubled surface
// must keep its green fill, since it is never drawn over.
TEST_F(DrawQuad, RefusedDrawsKeepTheirInputs) {
  const int doubled = Surface(4, 4, 0, true), other = Surface(4, 4);
  const int effect = LoadShader(Id::Shader_LoadAsPostEffect_InSB, "Effect", "float4 PS(VS_to_PS input) : SV_TARGET { return 1; }");
  const int broken = LoadShader(Id::Shader_LoadAsDrawShader_InSB, "Broken", "float4 PS(VS_to_PS input) : SV_TARGET { return nothing; }");
  ASSERT_NE(0, effect);
  ASSERT_NE(0, broken);
  Messages();
  Fill(doubled, {0, 1, 0, 1});
  Invoke(Id::Draw_GiveInputSurface, {I(3), I(doubled)});
  Color({0.5f, 0.5f, 0.5f, 0.5f});
  struct Case {
    int output, shader;
    std::string last;
  };
  for (const Case& c :
       {Case{doubled, m_Shader, "Draw_RenderQuad: Input surface at index 3 is the same draw surface as OutputSurface. This is not possible to do with resonable performance because the output is already seen as the background and would force the entire color buffer to be duplicated."},
        Case{99, m_Shader, "Draw_RenderQuad: OutputSurface equals 99 and is not a valid DrawSurface reference."},
        Case{other, 0, "Draw_RenderQuad: DrawShader equals 0 and is not a valid Shader reference."},
        Case{other, effect, "Draw_RenderQuad: DrawShader is a shader but not a draw shader."},
        Case{other, broken, "Draw_RenderQuad: The shader is not compiled and can not be used for drawing."}}) {
    Draw(c.output, {0, 0, 1, 0, 0, 1}, 0, c.shader);
    const Strings messages = Messages();
    ASSERT_FALSE(messages.empty());
    // Only the start of the last message is compared, because the same-surface message continues
    // past the quoted part.
    EXPECT_EQ(c.last, messages.back().substr(0, c.last.size()));
    EXPECT_EQ(doubled, Engine().m_DrawInputs[3]);
    EXPECT_EQ(0.5f, Engine().m_DrawInputColor[0]);
  }
  EXPECT_EQ((Pixel4{0, 1, 0, 1}), Pixel(doubled, 0, 0));
}

// Reference 1 is refused while the automatic swap chain is on, and it has no content afterwards.
// With the swap chain off, the same draw succeeds and marks it as written.
TEST_F(DrawQuad, FinalSurfaceNeedsTheSwapChainInTheHostsHands) {
  Color({0, 1, 0, 1});
  Draw(1, {0, 0, 1, 0, 0, 1});
  const Strings refused = Messages();
  ASSERT_EQ(1u, refused.size());
  EXPECT_EQ(0u, refused[0].find("EngineCore::Draw_RenderQuad: You can not draw directly on the final draw surface with automatic swap chain enabled"));
  EXPECT_TRUE(InputsReset());
  EXPECT_FALSE(Engine().m_SurfaceScreen.m_HasContent);

  Invoke(Id::Engine_SetAutomaticSwapChain, {VariantBool(false)});
  Draw(1, {0, 0, 1, 0, 0, 1});
  EXPECT_EQ(Strings{}, Messages());
  EXPECT_TRUE(Engine().m_SurfaceScreen.m_HasContent);
}

// Without a start, each Give method queues its own not-running message and changes nothing, so the
// colour stays at its reset 1.
TEST(DrawStopped, GiveMethodsNeedARunningEngine) {
  CQUELMCtrl* ctrl = new CQUELMCtrl(TheQUELMApp());
  using Id = quelm_dispatch::Id;
  for (Id method : {Id::Draw_GiveInputColor, Id::Draw_GiveInputSourceRectangleUV1, Id::Draw_GiveInputSourceRectangleUV2})
    Call(ctrl, DISPID(method), {F(0), F(0), F(0), F(0)});
  Call(ctrl, DISPID(Id::Draw_GiveInputVector), {I(0), F(0), F(0), F(0), F(0)});
  Call(ctrl, DISPID(Id::Draw_GiveInputSurface), {I(0), I(1)});
  const std::vector<std::string> messages = Drain(ctrl->Queue());
  EXPECT_EQ((std::vector<std::string>{"Draw_GiveInputColor: The engine is not running.",
                                      "Draw_GiveInputSourceRectangleUV1: The engine is not running.",
                                      "Draw_GiveInputSourceRectangleUV2: The engine is not running.",
                                      "Draw_GiveInputVector: The engine is not running.",
                                      "Draw_GiveInputSurface: The engine is not running."}),
            messages);
  EXPECT_EQ(1.0f, ctrl->m_EngineCore.m_DrawInputColor[0]);
  ctrl->Release();
}

}  // namespace

namespace {

// Random calls of the effect families with numbers near and far from valid ones: every call
// comes back, and a plain draw afterwards still works.
TEST_F(DrawQuad, RandomCallsLeaveTheEngineWorking) {
  const int effect = LoadShader(Id::Shader_LoadAsPostEffect_InSB, "Effect",
                                "float4 PS(VS_to_PS input) : SV_TARGET { return tex_0.Load(int3(PixelPos, 0)) + Arg[3]; }");
  // Reference 1 sits at index 0 and is never deleted, because replacements pick indices from 1
  // upwards.
  std::vector<int> surfaces = {1, Surface(4, 4), Surface(3, 5, 1, true), Surface(2, 2, 2)};
  const int texture = LoadTexture("Grey", {9, 9, 9, 9}, 1, 1);
  // A fixed seed for a linear congruential generator, so every run makes the same 400 calls.
  uint32_t state = 12345;
  auto next = [&] { return state = state * 1664525u + 1013904223u; };
  // Mixes valid surfaces, the texture and shaders with small numbers that include negatives and
  // with arbitrary 32-bit values.
  auto anyId = [&]() -> int {
    switch (next() % 5) {
      case 0: return surfaces[next() % surfaces.size()];
      case 1: return texture;
      case 2: return int(next() % 40) - 5;
      case 3: return next() % 2 ? effect : m_Shader;
      default: return int(next());
    }
  };
  auto anyFloat = [&]() {
    // Includes zero, negatives, huge and tiny values, infinity and NaN, for the axes, colours and
    // vectors.
    static constexpr float kValues[] = {0, 1, -1, 0.5f, 2.5f, -3, 1e30f, -1e-30f, INFINITY, NAN};
    return kValues[next() % std::size(kValues)];
  };
  // Indices from −2 to 17, covering both sides of the 0..15 range.
  auto anyIndex = [&]() { return int(next() % 20) - 2; };
  for (int call = 0; call < 400; call++) {
    switch (next() % 8) {
      case 0: Invoke(Id::PostEffect_GiveInputSurface, {I(anyIndex()), I(anyId()), I(int(next() % 4) - 1)}); break;
      case 1: Invoke(Id::PostEffect_GiveInputVector, {I(anyIndex()), F(anyFloat()), F(anyFloat()), F(anyFloat()), F(anyFloat())}); break;
      case 2: Invoke(Id::PostEffect_RenderShader, {I(anyId()), I(anyId())}); break;
      case 3: Invoke(Id::Draw_GiveInputSurface, {I(anyIndex()), I(anyId())}); break;
      case 4: Invoke(Id::Draw_GiveInputColor, {F(anyFloat()), F(anyFloat()), F(anyFloat()), F(anyFloat())}); break;
      case 5:
        Invoke(Id::Draw_RenderQuad, {I(anyId()), I(anyId()), F(anyFloat()), F(anyFloat()), F(anyFloat()), F(anyFloat()),
                                     F(anyFloat()), F(anyFloat()), I(int(next() % 5) - 2)});
        break;
      case 6: Invoke(Id::Engine_SetAutomaticSwapChain, {VariantBool(next() % 2)}); break;
      default: {
        // Surfaces come and go, so that slots name deleted ones.
        const size_t at = 1 + next() % (surfaces.size() - 1);
        Invoke(Id::DrawSurface_Delete, {I(surfaces[at])});
        surfaces[at] = Surface(1 + int(next() % 6), 1 + int(next() % 6), int(next() % 3), next() % 2);
      }
    }
    // Drains the queue after every call, so messages don't pile up across the run.
    Messages();
  }
  // Restores the automatic swap chain and clears any inputs the random calls gave, so the final
  // draw starts from a known state.
  Invoke(Id::Engine_SetAutomaticSwapChain, {VariantBool(true)});
  Engine().Draw_ResetInputs();
  const int output = Surface(4, 4);
  Fill(output, {0, 0, 0, 1});
  Color({0.25f, 0.5f, 0.75f, 1});
  UseColourPath();
  Invoke(Id::Draw_GiveInputSurface, {I(0), I(texture)});
  Draw(output, {0, 0, 1, 0, 0, 1});
  EXPECT_EQ(Strings{}, Messages());
  // Each texture byte is 9, so every channel is 9/255 times the colour.
  EXPECT_TRUE(Near({0.25f * 9 / 255, 0.5f * 9 / 255, 0.75f * 9 / 255, 9.0f / 255}, Pixel(output, 1, 1)));
}

}  // namespace
