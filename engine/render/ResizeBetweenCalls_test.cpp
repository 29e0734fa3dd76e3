// A host whose window changes size between calls: each sequence makes its first calls at
// 101 x 51, the window then takes 120 x 60 and the sequence goes on. What was kept across the
// resize (inputs given, clears held by the device, views bound, an owed depth copy, shadow maps)
// must neither be read after the resize freed it nor keep a surface at its old size.
#include <functional>

#include "engine/render/testing/PostEffectTestFixture.h"

namespace {

constexpr int kWidth = 120, kHeight = 60;

class ResizeBetweenCalls : public EffectsTest {
 protected:
  void SetUp() override {
    EffectsTest::SetUp();
    m_Camera = TriangleScene({1, 1, 1, 1});
    m_Constant = LoadShader(Id::Shader_LoadAsPostEffect_InSB, "Constant",
                            "float4 PS(VS_to_PS input) : SV_TARGET { return float4(0.2, 0.4, 0.6, 1); }");
    m_FirstTexel = LoadShader(Id::Shader_LoadAsPostEffect_InSB, "FirstTexel",
                              "float4 PS(VS_to_PS input) : SV_TARGET { return tex_0.Load(int3(0, 0, 0)); }");
    m_Depths = LoadShader(Id::Shader_LoadAsPostEffect_InSB, "Depths",
                          "float4 PS(VS_to_PS input) : SV_TARGET { int3 p = int3(PixelPos, 0); "
                          "return float4(tex_0.Load(p).r, tex_1.Load(p).r, 0, 1); }");
    m_Quad = LoadShader(Id::Shader_LoadAsDrawShader_InSB, "Quad",
                        "float4 PS(VS_to_PS input) : SV_TARGET { return tex_0.Load(int3(0, 0, 0)) + Color; }");
    ASSERT_EQ(Strings{}, Messages());
  }
  int AutoSized(float multiplier, int depthBuffers, bool extraColor) {
    return Int(Id::DrawSurface_CreateAutoSized,
               {F(multiplier), F(multiplier), I(0), I(0), I(depthBuffers), VariantBool(extraColor)});
  }
  void Scene(int surface) { Invoke(Id::Camera_RenderScene, {I(m_Camera), I(surface), I(0)}); }
  // A 16 x 16 surface with the scene rendered into it.
  int FixedSceneSurface(int depthBuffers, bool extraColor = false) {
    const int s = Surface(16, 16, depthBuffers, extraColor);
    Scene(s);
    return s;
  }
  // A 16 x 16 surface only filled with a colour: a depth buffer it has holds no content.
  int FilledFixedSurface(int depthBuffers) {
    const int s = Surface(16, 16, depthBuffers);
    Fill(s, {0.2f, 0.4f, 0.6f, 1});
    return s;
  }
  // A window-sized surface with the scene rendered into it.
  int SceneSurface(int depthBuffers, bool extraColor) {
    const int s = AutoSized(1, depthBuffers, extraColor);
    Scene(s);
    return s;
  }
  void GiveEffectInput(int surface, int subresource, int slot = 0) {
    Invoke(Id::PostEffect_GiveInputSurface, {I(slot), I(surface), I(subresource)});
  }
  // The depth at which the camera sees the triangle: d = _33 + _43 / z at view distance 5.
  float TriangleDepth() {
    const float* projection = Engine().CameraPointerFromID(m_Camera)->m_CameraToImage;
    return projection[10] + projection[14] / 5.0f;
  }
  void Effect(int output, int effect) { Invoke(Id::PostEffect_RenderShader, {I(output), I(effect)}); }
  void FullQuad(int output, int shader) {
    Invoke(Id::Draw_RenderQuad, {I(output), I(shader), F(0), F(0), F(1), F(0), F(0), F(1), I(0)});
  }
  void ManualSwapChain() { Invoke(Id::Engine_SetAutomaticSwapChain, {VariantBool(false)}); }
  // The surface took the window's new size and shows the colour in its last pixel.
  void ExpectResizedWith(int surface, Pixel4 color) {
    EXPECT_EQ(kWidth, Record(surface)->m_Width);
    EXPECT_EQ(kHeight, Record(surface)->m_Height);
    EXPECT_EQ(color, Pixel(surface, kWidth - 1, kHeight - 1));
  }
  // The next presented frame has the window's new size (and, unless null, its last pixel the
  // colour's bytes).
  void ExpectPresentedAtTheNewSize(const uint8_t* rgba = nullptr) {
    Invoke(Id::Engine_UpdateSwapChain);
    ASSERT_EQ(kWidth, m_Window.PresentedWidth());
    ASSERT_EQ(kHeight, m_Window.PresentedHeight());
    if (!rgba) return;
    const std::vector<uint8_t> frame = m_Window.PresentedPixels();
    EXPECT_EQ((std::vector<uint8_t>(rgba, rgba + 4)), std::vector<uint8_t>(frame.end() - 4, frame.end()));
  }
  int m_Camera = 0, m_Constant = 0, m_FirstTexel = 0, m_Depths = 0, m_Quad = 0;
};

// Each sequence: calls before the resize (their messages are not looked at) giving the surface
// the calls after it use, and the messages those queue.
TEST_F(ResizeBetweenCalls, HeldStateFollowsTheWindow) {
  static constexpr uint8_t kColorBytes[4] = {51, 102, 153, 255};
  const std::string sameSurface =
      "PostEffect_RenderShader: Input surface at index 0 is the same draw surface as OutputSurface. Accept the extra memory cost by creating the output draw surface with an extra color buffer.";
  const std::string noDepthContent =
      "PostEffect_RenderShader: The draw surface at index 0 does not have valid content in it's depth buffer. You must render a scene to it to fill it with depth. Resizing will make it invalid again.";
  const std::string finalInput =
      "PostEffect_RenderShader: Input texture at index 0 is the final draw surface that only can be written to.";
  // The queue keeps the first 259 characters.
  const std::string finalBoth =
      std::string("PostEffect_RenderShader: The final draw surface is used as both input and output. The final draw surface does not have an extra color buffer because the ability would make it harder to use the engine. Use the final draw surface to store the result from the last post effect.")
          .substr(0, MessageQueue::kMaxMessageLength);
  // The effect reads its own depth, which falls back to the colour being drawn into: it reads
  // the empty slot's zeros.
  const auto readsItsOwnDepthAsEmpty = [&](int s) {
    GiveEffectInput(s, 1);
    Effect(s, m_FirstTexel);
    EXPECT_EQ((Pixel4{0, 0, 0, 0}), Pixel(s, 8, 8));
  };
  struct Case {
    const char* name;
    std::function<int()> before;
    std::function<void(int)> after;
    Strings messages;
  };
  const Case cases[] = {
      {"a post effect reading its own colour",
       [&] { return AutoSized(1, 0, true); },
       [&](int s) {
         GiveEffectInput(s, 0);
         Effect(s, m_Constant);
         ExpectResizedWith(s, {0.2f, 0.4f, 0.6f, 1});
       },
       {}},
      // Before the resize the depth is read; the resize drops it, and the colour it would fall
      // back to is the one being drawn into: the slot is bound empty.
      {"a post effect reading its own depth, auto-sized",
       [&] {
         const int s = SceneSurface(2, false);
         GiveEffectInput(s, 1);
         Effect(s, m_Depths);
         EXPECT_TRUE(Near({TriangleDepth(), 0, 0, 1}, Pixel(s, 50, 26), 1e-5f));
         return s;
       },
       [&](int s) {
         GiveEffectInput(s, 1);
         Effect(s, m_Depths);
         ExpectResizedWith(s, {0, 0, 0, 1});
       },
       {noDepthContent}},
      // Refused before the resize: the surface keeps its size and content, and its inputs.
      {"a post effect reading its own colour, auto-sized",
       [&] {
         const int s = AutoSized(1, 0, false);
         Fill(s, {0.1f, 0.1f, 0.1f, 0.1f});
         return s;
       },
       [&](int s) {
         GiveEffectInput(s, 0);
         Effect(s, m_Constant);
         EXPECT_EQ(101, Record(s)->m_Width);
         EXPECT_EQ(51, Record(s)->m_Height);
         EXPECT_EQ((Pixel4{0.1f, 0.1f, 0.1f, 0.1f}), Pixel(s, 100, 50));
         EXPECT_EQ(s, Engine().m_PostEffectInputs[0]);
       },
       {sameSurface}},
      {"a post effect reading its own depth, at a fixed size",
       [&] { return FixedSceneSurface(1); },
       [&](int s) {
         GiveEffectInput(s, 1, 0);
         GiveEffectInput(s, 1, 1);
         Effect(s, m_Depths);
         const float triangle = TriangleDepth();
         EXPECT_TRUE(Near({triangle, triangle, 0, 1}, Pixel(s, 8, 9), 1e-5f));
         EXPECT_EQ((Pixel4{1, 1, 0, 1}), Pixel(s, 1, 1)) << "the cleared depth";
       },
       {}},
      {"a post effect reading its own depth copy, at a fixed size",
       [&] { return FixedSceneSurface(2); },
       [&](int s) {
         GiveEffectInput(s, 1);
         Effect(s, m_Depths);
         EXPECT_NEAR(TriangleDepth(), Pixel(s, 8, 9)[0], 1e-5f);
       },
       {}},
      {"a post effect reading its own colour and depth, with an extra colour buffer",
       [&] { return FixedSceneSurface(1, true); },
       [&](int s) {
         GiveEffectInput(s, 0, 0);
         GiveEffectInput(s, 1, 1);
         Effect(s, m_Depths);
         EXPECT_TRUE(Near({1, TriangleDepth(), 0, 1}, Pixel(s, 8, 9), 1e-5f));
       },
       {}},
      {"a post effect reading its own colour, at a fixed size",
       [&] { return FixedSceneSurface(1); },
       [&](int s) {
         GiveEffectInput(s, 1, 0);
         GiveEffectInput(s, 0, 1);
         Effect(s, m_Depths);
       },
       {"PostEffect_RenderShader: Input surface at index 1 is the same draw surface as OutputSurface. Accept the extra memory cost by creating the output draw surface with an extra color buffer."}},
      // Slots that fall back to the colour being drawn into are bound empty; the effect draws.
      {"a post effect reading its own depth without content",
       [&] { return FilledFixedSurface(1); },
       readsItsOwnDepthAsEmpty,
       {noDepthContent}},
      {"a post effect reading its own depth without a depth buffer",
       [&] { return FilledFixedSurface(0); },
       readsItsOwnDepthAsEmpty,
       {"PostEffect_RenderShader: The draw surface at index 0 does not have a depth buffer to read from. The color buffer is used instead."}},
      {"a post effect reading itself with unknown subresources",
       [&] { return FixedSceneSurface(1); },
       [&](int s) {
         GiveEffectInput(s, 2, 0);
         GiveEffectInput(s, 7, 1);
         Effect(s, m_Depths);
         EXPECT_EQ((Pixel4{0, 0, 0, 1}), Pixel(s, 8, 9));
       },
       {"PostEffect_RenderShader: The draw surface at index 0 was given with the unknown subresource type 2. The color will be used instead.",
        "PostEffect_RenderShader: The draw surface at index 1 was given with the unknown subresource type 7. The color will be used instead."}},
      {"a post effect reading its own depth, with an extra colour buffer",
       [&] { return SceneSurface(1, true); },
       [&](int s) {
         GiveEffectInput(s, 1);
         Effect(s, m_Constant);
         ExpectResizedWith(s, {0.2f, 0.4f, 0.6f, 1});
       },
       {noDepthContent}},
      {"a post effect into the final surface",
       [&] {
         ManualSwapChain();
         const int s = Surface(4, 4);
         Fill(s, {0.2f, 0.4f, 0.6f, 1});
         return s;
       },
       [&](int s) {
         GiveEffectInput(s, 0);
         Effect(1, m_FirstTexel);
         ExpectPresentedAtTheNewSize(kColorBytes);
       },
       {}},
      // Refused before the resize: the final surface keeps its size and nothing is presented.
      {"a post effect into the final surface reading its colour",
       [&] {
         Fill(1, {0.2f, 0.4f, 0.6f, 1});
         return 1;
       },
       [&](int) {
         const int presented = m_Window.PresentCount();
         GiveEffectInput(1, 0);
         Effect(1, m_FirstTexel);
         EXPECT_EQ(101, Engine().m_SurfaceScreen.m_Width);
         EXPECT_EQ(51, Engine().m_SurfaceScreen.m_Height);
         EXPECT_EQ(presented, m_Window.PresentCount());
       },
       {finalInput, finalBoth}},
      {"a post effect into the final surface reading its depth",
       [&] {
         ManualSwapChain();
         return 1;
       },
       [&](int) {
         GiveEffectInput(1, 1);
         Effect(1, m_FirstTexel);
         static constexpr uint8_t kNothing[4] = {0, 0, 0, 0};
         ExpectPresentedAtTheNewSize(kNothing);
       },
       {finalInput}},
      {"a post effect reading the depth copy a scene owes",
       [&] { return SceneSurface(2, false); },
       [&](int s) {
         Scene(s);
         const int output = AutoSized(1, 0, false);
         GiveEffectInput(s, 1);
         Effect(output, m_FirstTexel);
         ExpectResizedWith(output, {1, 0, 0, 1});
       },
       {}},
      {"a held fill of the final surface",
       [&] {
         ManualSwapChain();
         Fill(1, {1, 0, 0, 1});
         return 1;
       },
       [&](int) {
         Fill(1, {0.2f, 0.4f, 0.6f, 1});
         ExpectPresentedAtTheNewSize(kColorBytes);
         ExpectPresentedAtTheNewSize(kColorBytes);
       },
       {}},
      {"a held clear of an empty scene in the final surface",
       [&] {
         ManualSwapChain();
         // Looking away from the triangle: nothing is drawn after the clear.
         Invoke(Id::Camera_Place, {I(m_Camera), F(0), F(0), F(-5), F(0), F(0), F(-10), F(0), F(1), F(0)});
         Scene(1);
         return 1;
       },
       [&](int) {
         Scene(1);
         static constexpr uint8_t kBlack[4] = {0, 0, 0, 255};
         ExpectPresentedAtTheNewSize(kBlack);
       },
       {}},
      {"a quad refused after the final surface was bound",
       [&] {
         ManualSwapChain();
         FullQuad(1, LoadShader(Id::Shader_LoadAsDrawShader_InSB, "Broken",
                                "float4 PS(VS_to_PS input) : SV_TARGET { return nothing; }"));
         return 1;
       },
       [&](int) {
         Fill(1, {0.2f, 0.4f, 0.6f, 1});
         ExpectPresentedAtTheNewSize(kColorBytes);
       },
       {}},
      {"a quad into an auto-sized surface reading another",
       [&] {
         const int input = AutoSized(0.5f, 0, false);
         Fill(input, {0.2f, 0.4f, 0.6f, 0});
         Invoke(Id::Draw_GiveInputSurface, {I(0), I(input)});
         return AutoSized(1, 0, false);
       },
       [&](int s) {
         Invoke(Id::Draw_GiveInputColor, {F(0), F(0), F(0), F(1)});
         FullQuad(s, m_Quad);
         ExpectResizedWith(s, {0.2f, 0.4f, 0.6f, 1});
       },
       {}},
      {"a shadowed scene into the final surface",
       [&] {
         Int(Id::LightSource_Create_Spotlight_RoundAndSoft_Shadowcasting,
             {F(0), F(0), F(-5), F(0), F(0), F(1), F(0), F(1), F(0), F(20), F(1), F(1), F(1), F(1), F(1), F(0.5f),
              F(0), I(0)});
         Scene(1);
         return 1;
       },
       [&](int) {
         const int presented = m_Window.PresentCount();
         Scene(1);
         EXPECT_EQ(presented + 1, m_Window.PresentCount());
         EXPECT_EQ(kWidth, m_Window.PresentedWidth());
         EXPECT_EQ(kHeight, m_Window.PresentedHeight());
       },
       {}},
      {"a pixel written into an auto-sized surface filled before",
       [&] {
         const int s = AutoSized(1, 0, false);
         Fill(s, {1, 0, 0, 1});
         return s;
       },
       [&](int s) {
         const Pixel4 c{0.2f, 0.4f, 0.6f, 1};
         Invoke(Id::DrawSurface_SetPixelColor, {I(s), I(kWidth - 1), I(kHeight - 1), F(c[0]), F(c[1]), F(c[2]), F(c[3])});
         ExpectResizedWith(s, c);
       },
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A refused row leaves its inputs given.
    Engine().PostEffect_ResetInputs();
    m_Window.SetClientSize(101, 51);
    Invoke(Id::Engine_SetAutomaticSwapChain, {VariantBool(true)});
    Invoke(Id::Camera_Place, {I(m_Camera), F(0), F(0), F(-5), F(0), F(0), F(0), F(0), F(1), F(0)});
    const int surface = c.before();
    Messages();
    m_Window.SetClientSize(kWidth, kHeight);
    c.after(surface);
    EXPECT_EQ(c.messages, Messages());
  }
}

}  // namespace
