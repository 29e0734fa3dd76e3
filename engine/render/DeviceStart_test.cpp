// The engine start through the control's interface on headless windows.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/CQUELMCtrl.h"
#include "engine/core/DispatchMap.h"
#include "engine/core/testing/DispatchTestSupport.h"
#include "engine/core/Module.h"
#include "platform/gpu/SwapChain.h"
#include "platform/os/WideText.h"
#include "platform/os/Window.h"
#include "engine/core/testing/UtilTestSupport.h"

namespace {

using Id = quelm_dispatch::Id;

// Each test gets a new control on the app object, which TearDown releases. The control has no
// window until StartOn sets one.
class DeviceStart : public ::testing::Test {
 protected:
  void SetUp() override { m_Ctrl = new CQUELMCtrl(TheQUELMApp()); }
  void TearDown() override { m_Ctrl->Release(); }

  // Forwards a dispatch id and its arguments to the control's dispatch entry, as the host would
  // call it.
  InvokeResult Invoke(Id id, std::initializer_list<VARIANT> args = {}) {
    return Call(m_Ctrl, static_cast<DISPID>(id), args);
  }
  std::vector<std::string> Messages() { return Drain(m_Ctrl->Queue()); }
  // The swap chain's buffer size after a start on a window of the given client size.
  std::pair<uint32_t, uint32_t> StartOn(HeadlessWindow& window) {
    m_Ctrl->SetWindow(&window);
    EXPECT_EQ(1, Invoke(Id::Engine_Initiate).value.lVal);
    gpu::DXGI_SWAP_CHAIN_DESC desc;
    gpu::SwapChain* chain = m_Ctrl->m_EngineCore.m_pSwapChain;
    if (!chain) return {0, 0};
    chain->GetDesc(&desc);
    return {desc.Width, desc.Height};
  }

  CQUELMCtrl* m_Ctrl = nullptr;
};

// Uses odd sizes, 101 by 51, so that a swapped or rounded width or height would show up in the
// swap chain and the final surface.
TEST_F(DeviceStart, StartsOnTheWindowOnce) {
  HeadlessWindow window(101, 51);
  EXPECT_EQ(std::make_pair(101u, 51u), StartOn(window));
  EXPECT_EQ(std::vector<std::string>{}, Messages());
  EngineCore& engine = m_Ctrl->m_EngineCore;
  EXPECT_EQ(1, engine.m_Running);
  EXPECT_EQ(101, engine.m_SurfaceScreen.m_Width);
  EXPECT_EQ(51, engine.m_SurfaceScreen.m_Height);
  EXPECT_EQ(2, engine.m_SurfaceScreen.m_NumberOfDepthBuffers);
  EXPECT_EQ(1, engine.m_SurfaceScreen.m_IsFinalDrawSurface);
  for (const void* member : std::initializer_list<const void*>{engine.m_PostEffectVS.pVS, engine.m_PostEffectVS.pInputLayout, engine.m_DrawVS.pVS,
                           engine.m_LineVS.pVS, engine.m_LineVS.pInputLayout, engine.m_LinePS, engine.m_pCBEveryRender,
                           engine.m_pCBEveryDebugRender, engine.m_StateWireFrame, engine.m_pSamShadow,
                           engine.m_pBS_AlphaFilter, engine.m_pSinglePixelCPUInput, engine.m_pQuad_VertexBuffer,
                           engine.m_pDebugLineVertexBuffer, engine.m_SurfaceScreen.m_pColorInput,
                           engine.m_SurfaceScreen.m_pDepthOutput})
    EXPECT_NE(nullptr, member);
  EXPECT_NE(nullptr, engine.m_pDepthAltasQuadAllocator);
  // Reference 1, which is filled below as the final draw surface, reports type 2.
  EXPECT_EQ(2, Invoke(Id::Engine_GetTypeFromID, {VariantI4(1)}).value.lVal);

  // A second start on a running engine returns 0 and queues a message, and leaves the running
  // device in place for the rest of the test.
  EXPECT_EQ(0, Invoke(Id::Engine_Initiate).value.lVal);
  EXPECT_EQ(std::vector<std::string>{"InitDevice: The engine is already running."}, Messages());

  // The final draw surface's colour input is the back buffer the window receives.
  const VARIANT orange[] = {VariantI4(1), VariantR4(1), VariantR4(0.5f), VariantR4(0), VariantR4(1)};
  // Fills reference 1 with R 1, G 0.5, B 0, A 1.
  Call(m_Ctrl, static_cast<DISPID>(Id::DrawSurface_FillWithColor), {orange[0], orange[1], orange[2], orange[3], orange[4]});
  // Turns the automatic swap chain off, so that exactly one present happens, the one
  // Engine_UpdateSwapChain asks for.
  Invoke(Id::Engine_SetAutomaticSwapChain, {VariantI4(0)});
  Invoke(Id::Engine_UpdateSwapChain);
  EXPECT_EQ(std::vector<std::string>{}, Messages());
  ASSERT_EQ(1, window.PresentCount());
  const std::vector<uint8_t> frame = window.PresentedPixels();
  ASSERT_EQ(101u * 51u * 4u, frame.size());
  // Four bytes per pixel, read at indices 0 to 2 as R, G, B. G is checked on the last pixel: 0.5 ×
  // 255 = 127.5, so 128 within 1.
  EXPECT_EQ(255, frame[0]);
  EXPECT_NEAR(128, frame[4 * (101 * 51 - 1) + 1], 1);
  EXPECT_EQ(0, frame[2]);
}

// Setting m_Running to 0 mimics a start that failed after sizing. The restart must create the
// final surface's colour input and depth stencil view again, without queuing anything.
TEST_F(DeviceStart, ARestartAfterAFailedStartSizesTheFinalSurfaceAgain) {
  HeadlessWindow window(20, 10);
  EXPECT_EQ(std::make_pair(20u, 10u), StartOn(window));
  // As a start that failed after sizing leaves it: buffers released, size kept.
  EngineCore& engine = m_Ctrl->m_EngineCore;
  engine.m_Running = 0;
  EXPECT_EQ(1, Invoke(Id::Engine_Initiate).value.lVal);
  EXPECT_NE(nullptr, engine.m_SurfaceScreen.m_pColorInput);
  EXPECT_NE(nullptr, engine.m_SurfaceScreen.m_pDepthStencilView);
  EXPECT_EQ(std::vector<std::string>{}, Messages());
}

// A zero width, a width of 9000 and a height of 8193 each give a 1 by 1 swap chain and final
// surface.
TEST_F(DeviceStart, WindowsOutsideTheSizeRangeGetAOnePixelSwapChain) {
  for (auto [width, height] : {std::pair{0, 40}, std::pair{9000, 40}, std::pair{40, 8193}}) {
    SCOPED_TRACE(std::to_string(width) + " x " + std::to_string(height));
    HeadlessWindow window(width, height);
    EXPECT_EQ(std::make_pair(1u, 1u), StartOn(window));
    EXPECT_EQ(1, m_Ctrl->m_EngineCore.m_SurfaceScreen.m_Width);
    // A fresh control is needed for each size. The fixture's own TearDown releases the last one.
    TearDown();
    SetUp();
  }
}

// Without a window the start returns 0 and its last message names the null handle. No device is
// created, and the same control can still start once a window is given.
TEST_F(DeviceStart, WithoutAWindowNothingStarts) {
  EXPECT_EQ(0, Invoke(Id::Engine_Initiate).value.lVal);
  const std::vector<std::string> messages = Messages();
  ASSERT_FALSE(messages.empty());
  EXPECT_EQ("The window handle is NULL.", messages.back());
  EXPECT_EQ(nullptr, m_Ctrl->m_EngineCore.m_pd3dDevice);
  // A later start on a window works.
  HeadlessWindow window(16, 8);
  EXPECT_EQ(std::make_pair(16u, 8u), StartOn(window));
}

}  // namespace
