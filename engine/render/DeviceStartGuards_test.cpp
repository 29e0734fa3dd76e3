// Every guarded step of the device start made to throw, and every device call of it with a
// failure text made to refuse, in turn, each on a control of its own: each queues its text.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/CQUELMCtrl.h"
#include "engine/core/DispatchMap.h"
#include "engine/core/Guard.h"
#include "engine/core/Module.h"
#include "engine/core/testing/DispatchTestSupport.h"
#include "engine/core/testing/UtilTestSupport.h"
#include "platform/os/WideText.h"
#include "platform/os/Window.h"

namespace {

using Id = quelm_dispatch::Id;
using Strings = std::vector<std::string>;

// One row of the start table: the text of the step made to throw or the call made to refuse, an
// optional second refused call, the messages the start must queue in order, and the value
// Engine_Initiate must return.
struct StartCase {
  std::string text;     // the step made to throw or the call made to refuse
  // Some guarded steps run only on a failure path, such as releasing the byte array of a shader
  // whose creation failed, so reaching them also needs the creation call refused; the
  // failedRelease row does this by naming vsFailed here.
  std::string refused;  // a call refused besides, for a step that runs only after a refusal
  Strings expected;     // the messages of the start
  int result;           // Engine_Initiate's
};

// What a start on a headless window answers with the fault in place.
std::pair<int, Strings> StartUnder(const StartCase& c, int& hits) {
  // Each case gets its own headless window and a new control, so a fault or a half-built device
  // from one case can't affect the next.
  HeadlessWindow window(32, 16);
  CQUELMCtrl* ctrl = new CQUELMCtrl(TheQUELMApp());
  ctrl->SetWindow(&window);
  // The fault holds raw pointers into these UTF-16 strings, so they must stay alive until the
  // start has returned and the fault is removed.
  const std::u16string text = FromUtf8(c.text), refused = FromUtf8(c.refused);
  // hits starts at 0 and is read back after the start; an empty refused text becomes a null
  // pointer, meaning no second call is refused.
  StepFault fault{text.c_str(), 0, c.refused.empty() ? nullptr : refused.c_str()};
  // The fault is set on the engine core only for the one Engine_Initiate call and cleared before
  // the queue is drained and the control released, so no later code sees a pointer to this stack
  // object.
  ctrl->m_EngineCore.m_pStepFault = &fault;
  const int result = Call(ctrl, static_cast<DISPID>(Id::Engine_Initiate), {}).value.lVal;
  ctrl->m_EngineCore.m_pStepFault = nullptr;
  const Strings messages = Drain(ctrl->Queue());
  ctrl->Release();
  // The fault is a local that is still alive here, so its hit count can be copied out after the
  // control is released.
  hits = fault.hits;
  return {result, messages};
}

// Repeats a message group n times in order, for a step reached once per built-in vertex shader;
// for example Times(3, {a, b}) gives a, b, a, b, a, b.
Strings Times(int n, const Strings& messages) {
  Strings all;
  for (int i = 0; i < n; i++) all.insert(all.end(), messages.begin(), messages.end());
  return all;
}

// Shader step rows expect a result of 1, because those failures only queue text. The swap chain
// row and every device refusal row expect 0, because they end the start.
std::vector<StartCase> Cases() {
  // Shared prefixes, so that each expected message is built from the same text the engine queues.
  const std::string vs = "EngineCore::Shader_CreateVSFromString: ", ps = "EngineCore::Shader_CreatePSFromString: ";
  const std::string vsFailed = vs + "Failed to create a vertex shader.", psFailed = ps + "Failed to create a pixel shader.";
  const std::string report = " Report how you got this error if you found it in the latest version of the graphics engine.";
  const std::string compile = vs + "Access violation while calling CompileShaderFromString.\n";
  const std::string create = vs + "Access violation while calling CreateVertexShader.\n";
  const std::string failedRelease = vs + "Access violation while releasing a failed vertex shader ByteArray.\n";
  const std::string quad = vs + "Access violation while choosing the quad input layout.\n";
  const std::string line = vs + "Access violation while choosing the line input layout.\n";
  const std::string goodRelease = vs + "Access violation while releasing a good vertex shader ByteArray.\n";
  const std::string psCompile = ps + "Access violation while calling CompileShaderFromString for the pixel shader.\n";
  const std::string psCreate = ps + "Access violation while calling CreatePixelShader.\n";
  const std::string psFailedRelease = ps + "Access violation while releasing a failed pixel shader ByteArray.\n";
  const std::string psGoodRelease = ps + "Access violation while releasing a good pixel shader ByteArray.\n";
  const std::string description = "Access violation in DebugLine_Init while creating the vertex buffer description." + report;
  const std::string lineBuffer = "Access violation in DebugLine_Init while creating a dynamic vertex buffer for drawing lines." + report;
  // This is the only start-table row outside the shader and line-buffer steps; its refusal makes
  // Engine_Initiate answer 0.
  const std::string swapChain =
      "Could not create the swap chain. Installing the DirectX SDK from february 2010 should make sure that you have "
      "the right version of DirectX 11 installed.";
  // The three built-in vertex shaders are built one after the other, two of them with the quad's layout.
  std::vector<StartCase> cases = {
      {compile, "", Times(3, {compile}), 1},
      {create, "", Times(3, {create, vsFailed}), 1},
      {failedRelease, vsFailed, Times(3, {failedRelease, vsFailed}), 1},
      {quad, "", Times(2, {quad}), 1},
      {line, "", {line}, 1},
      {goodRelease, "", Times(3, {goodRelease}), 1},
      {vsFailed, "", Times(3, {vsFailed}), 1},
      {psCompile, "", {psCompile}, 1},
      {psCreate, "", {psCreate, psFailed}, 1},
      {psFailedRelease, psFailed, {psFailedRelease, psFailed}, 1},
      {psGoodRelease, "", {psGoodRelease}, 1},
      {psFailed, "", {psFailed}, 1},
      {description, "", {description}, 1},
      {lineBuffer, "", {lineBuffer}, 1},
      {swapChain, "", {swapChain}, 0},
  };
  // A state, buffer or texture the device refuses ends the start.
  for (const char* failure :
       {"Could not create the every render constant buffer.", "Could not create the every object constant buffer.",
        "Could not create the argument constant buffer.", "Could not create the post effect constant buffer.",
        "Could not create the draw shader constant buffer.",
        "Could not create the bone frame constant buffer for up to 8 bones.",
        "Could not create the bone frame constant buffer for up to 16 bones.",
        "Could not create the bone frame constant buffer for up to 32 bones.",
        "Could not create the bone frame constant buffer for up to 64 bones.",
        "Could not create the every debug draw constant buffer.", "Could not create the front face raster state.",
        "Could not create the back face raster state.", "Could not create the double face raster state.",
        "Could not create the double face no depth clip raster state.", "Could not create the wireframe raster state.",
        "Could not create the sampler m_pSamConstant.", "Could not create the sampler m_pSamSharp.",
        "Could not create the sampler m_pSamAnisotropicMipmap.", "Could not create the sampler m_pSamMipmap.",
        "Could not create the sampler m_pSamClampedConstant.", "Could not create the sampler m_pSamClampedSharp.",
        "Could not create the sampler m_pSamShadow.", "Could not create the default depth stencil state.",
        "Could not create the read only depth stencil state.", "Could not create the alpha filter blend state.",
        "Could not create the single pixel CPU output buffer.", "Could not create the single pixel CPU input buffer.",
        "Could not create the effect quad vertex buffer."})
    cases.push_back({failure, "", {failure}, 0});
  // Shader and line rows come first, followed by one row for each device creation failure text,
  // each of which expects only its own message.
  return cases;
}

// Every row runs in turn, with SCOPED_TRACE naming the row in any failure. A hit count of at least
// 1 checks that the named step or call was actually reached, rather than the expected messages
// matching by chance.
TEST(DeviceStartGuards, EachStepQueuesItsText) {
  for (const StartCase& c : Cases()) {
    SCOPED_TRACE(c.text);
    int hits = 0;
    const auto [result, messages] = StartUnder(c, hits);
    EXPECT_EQ(c.result, result);
    EXPECT_EQ(c.expected, messages);
    EXPECT_LE(1, hits);
  }
}

}  // namespace
