// Every guarded step of the scene render, the model's part drawing, the debug drawing and the
// depth atlas's sizing, made to throw (or its device call to refuse) in turn: each queues its own
// text, so a step that is dropped or renamed shows here.
#include "engine/render/testing/PostEffectTestFixture.h"

namespace {

using Strings = std::vector<std::string>;

// Under points the engine's StepFault at one step's whole text, runs the work, detaches the fault
// and returns every message the work queued; ExpectEachAlone requires that text to be the only
// message.
class RenderGuards : public EffectsTest {
 protected:
  // The messages that work queues with the step of the text made to throw; the step must start.
  Strings Under(const std::string& text, const std::function<void()>& work) {
    const std::u16string wide = FromUtf8(text);
    // The fault keeps a pointer into wide's buffer, which lives until Under returns, past the work
    // that reads it.
    StepFault fault{wide.c_str()};
    Engine().m_pStepFault = &fault;
    work();
    // Detached before returning, so a later render in the same test runs with no step made to
    // throw.
    Engine().m_pStepFault = nullptr;
    // At least once, not exactly once: steps inside loops (per line, per instance, per model) can
    // be reached several times in one render.
    EXPECT_LE(1, fault.hits) << text;
    return Messages();
  }
  void ExpectEachAlone(const std::vector<std::string>& texts, const std::function<void()>& work) {
    // Exactly one message: the thrown step reports itself and none of the steps after it fails as
    // a result.
    for (const std::string& text : texts) EXPECT_EQ(Strings{text}, Under(text, work));
  }
};

TEST_F(RenderGuards, EachStepOfASceneRenderQueuesItsText) {
  const int camera = TriangleScene({1, 1, 1, 1});
  // Two depth buffers and the depth-reading material make the render reach the depth-duplicating
  // steps, which Under requires to start.
  const int output = Surface(16, 16, 2);
  ASSERT_NE(0, LoadShader(Id::Shader_LoadAsMaterial_InSB, "Reading", kDepthReadingMaterial));
  ASSERT_EQ(Strings{}, Messages());
  const auto render = [&] { Invoke(Id::Camera_RenderScene, {I(camera), I(output), I(0)}); };
  std::vector<std::string> texts;
  for (const char* step :
       {"assigning default resources", "updating geometry", "resizing the result surface", "clearing the draw surface",
        "preparing the camera", "rendering depth maps for light sources",
        "filling the constant buffer with global settings", "filling the constant buffer with surface settings",
        "filling the constant buffer with camera settings", "filling the constant buffer with light sources",
        "updating the constant buffer", "choosing render target", "defining the viewport",
        "sorting instances by distance", "loading global textures", "rendering instances in 2 steps", "debug drawing",
        "clearing old resources", "updating the output surface's status", "updating the swap chain",
        "swapping color buffers in the output surface"})
    texts.push_back(std::string("Camera_Render: Access violation was detected when ") + step + ".");
  for (const char* step : {"rendering the sky instances", "rendering solid instances", "duplicating the depth buffer",
                           "rendering filtered instances"})
    texts.push_back(std::string("RenderTwoSteps: Access violation was detected when ") + step + ".");
  // The same step is guarded a second time with its own wording, so each text is expected alone.
  texts.push_back("EngineCore::RenderTwoSteps: Access violation while duplicating the depth buffer.\n");
  texts.push_back("EngineCore::UpdateModels: Access violation was detected when updating geometry for each model.");
  for (const char* step : {"selecting vertex buffer", "setting primitive topology", "assigning textures",
                           "drawing the triangles"})
    texts.push_back(std::string("ModelClass::Render: Access violation while ") + step + ".\n");
  // Scene steps, two-step steps, model updates and part drawing are all reached by the one render.
  ExpectEachAlone(texts, render);
  // Nothing was left half done: the scene renders as before.
  render();
  EXPECT_EQ(Strings{}, Messages());
}

TEST_F(RenderGuards, EachStepOfTheDebugDrawingQueuesItsText) {
  const int camera = TriangleScene({1, 1, 1, 1});
  const int output = Surface(16, 16, 1);
  // Debug views 0 and 4 are switched on so that DebugDraw runs its setup and line steps.
  for (int view : {0, 4}) Invoke(Id::Camera_SetDebugViewVisibility, {I(camera), I(view), VariantBool(true)});
  ASSERT_EQ(Strings{}, Messages());
  const auto render = [&] { Invoke(Id::Camera_RenderScene, {I(camera), I(output), I(0)}); };
  const std::string report = " Report how you got this error if you found it in the latest version of the graphics engine.";
  std::vector<std::string> once;
  for (const char* step :
       {"updating the every debug draw constant buffer", "assigning the every debug draw constant buffer to the vertex shader",
        "assigning the every debug draw constant buffer to the pixel shader", "selecting the input layout",
        "selecting the vertex shader", "selecting the pixel shader", "selecting the double face raster state"})
    once.push_back(std::string("Access violation in DebugDraw while ") + step + "." + report);
  // These two texts end in a newline and the others do not; the comparison is exact.
  once.push_back("Access violation in DebugDraw while removing the geometry shader." + report + "\n");
  once.push_back("Access violation while selecting a line list." + report + "\n");
  once.push_back("DebugDraw: Access violation was detected when debug drawing instances.");
  ExpectEachAlone(once, render);
  // The line steps run for every line: each line queues the text.
  for (const char* step : {"filling the CPU vertex buffer", "moving the vertex buffer to the graphics card",
                           "assigning the vertex buffer", "drawing the line"}) {
    const std::string text = std::string("Access violation in DrawLine while ") + step + "." + report;
    // With the fault on a line step, each line drawn queues the same text, so the count follows
    // the number of lines.
    const Strings messages = Under(text, render);
    EXPECT_LE(3u, messages.size()) << text << ": the world's three axes at least";
    // Every message equals the text: no other step reported while the lines failed.
    EXPECT_EQ(Strings(messages.size(), text), messages);
  }
}

TEST_F(RenderGuards, EachStepOfTheDepthAtlasSizingQueuesItsText) {
  DepthBuffer& atlas = Engine().m_DepthAtlas;
  // Asks for 2048 when the atlas is 1024 wide and for 1024 otherwise, so each call requests a size
  // other than the current one.
  const auto size = [&] { Invoke(Id::LightSource_SetDepthAtlasResolution, {I(atlas.Width == 1024 ? 2048 : 1024)}); };
  // A first sizing with no fault leaves a clean start, and its messages are checked as empty.
  size();
  ASSERT_EQ(Strings{}, Messages());
  ExpectEachAlone({"DepthBuffer_SetSize: Access violation was detected.\n",
                   "DepthBuffer_SetSize: Access violation was detected while releasing old memory.\n",
                   "DepthBuffer_SetSize: Access violation was detected while giving the draw surface it's new dimensions.\n",
                   "DepthBuffer_SetSize: Access violation was detected while creating the depth buffer.\n",
                   "DepthBuffer_SetSize: Access violation was detected while creating the depth stencil view.\n",
                   "DepthBuffer_SetSize: Access violation was detected while creating the depth output.\n"},
                  size);
  // A refused creation queues its text and the sizing goes on; the views of a missing atlas fail too.
  for (const char* text : {"DepthBuffer_SetSize: Could not create the depth atlas.",
                           "DepthBuffer_SetSize: Could not create depth stencil view for the depth atlas.",
                           "DepthBuffer_SetSize: Could not create shader resource view for the depth atlas."}) {
    // Only the first message is checked: after a refused creation the sizing goes on, and the
    // views of the missing atlas can queue further refusals.
    const Strings messages = Under(text, size);
    ASSERT_FALSE(messages.empty()) << text;
    EXPECT_EQ(text, messages.front());
  }
  // One sizing with no fault afterwards must queue nothing and leave the atlas with a shader view
  // again.
  size();
  EXPECT_EQ(Strings{}, Messages());
  EXPECT_NE(nullptr, atlas.pShaderResourceView);
}

}  // namespace
