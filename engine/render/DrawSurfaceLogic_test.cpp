#include "engine/render/DrawSurfaceLogic.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "platform/os/WideText.h"
#include "engine/core/testing/UtilTestSupport.h"

namespace {

// The fields the logic reads, with views standing for themselves by address.
struct Surface {
  // Each view is a distinct string literal, so EXPECT_STREQ shows which buffer a pointer names.
  unsigned char m_HasExtraColorBuffer = 0;
  unsigned char m_SwapState = 0;
  const char* m_pCurrentColorInput = nullptr;
  const char* m_pCurrentColorOutput = nullptr;
  const char* m_pLatestColorInput = nullptr;
  const char* m_pOtherColorOutput = nullptr;
  // The plain views begin "colou" and the extra ones "extra", so comparing the first five
  // characters tells which pair a view belongs to.
  const char* m_pColorInput = "colour input";
  const char* m_pColorBuffer = "colour buffer";
  const char* m_pColorOutput = "colour output";
  const char* m_pExtraColorInput = "extra input";
  const char* m_pExtraColorBuffer = "extra buffer";
  const char* m_pExtraColorOutput = "extra output";
};

// The drained messages come back as one string with each message followed by '|', as the expected
// texts below show.
std::string TakeMessages(MessageQueue& queue) { return DrainWithBars(queue); }

TEST(DrawSurfaceLogic, SwapStates) {
  struct Case {
    bool extra;
    int state;
    const char *currentInput, *currentOutput, *latestInput, *otherOutput, *latestBuffer;
  };
  // Without an extra buffer the state makes no difference to the views. With one, state 1 means
  // the colour buffer is latest and state 0 means the extra buffer is.
  const Case cases[] = {
      {false, 0, "colour input", "colour output", "colour input", "colour output", "colour buffer"},
      {false, 1, "colour input", "colour output", "colour input", "colour output", "colour buffer"},
      {true, 1, "extra input", "colour output", "colour input", "extra output", "colour buffer"},
      {true, 0, "colour input", "extra output", "extra input", "colour output", "extra buffer"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.extra) + " " + std::to_string(c.state));
    Surface s;
    s.m_HasExtraColorBuffer = c.extra;
    DrawSurface_SetSwapState(s, c.state);
    // The state is stored even without an extra buffer; the case with no extra buffer and state 1
    // keeps 1.
    EXPECT_EQ(c.state, s.m_SwapState);
    EXPECT_STREQ(c.currentInput, s.m_pCurrentColorInput);
    EXPECT_STREQ(c.currentOutput, s.m_pCurrentColorOutput);
    EXPECT_STREQ(c.latestInput, s.m_pLatestColorInput);
    EXPECT_STREQ(c.otherOutput, s.m_pOtherColorOutput);
    EXPECT_STREQ(c.latestBuffer, DrawSurface_LatestBuffer(s));
  }
}

TEST(DrawSurfaceLogic, ReplacingRendersAlternateTheBuffers) {
  Surface s;
  s.m_HasExtraColorBuffer = 1;
  DrawSurface_SetSwapState(s, 0);  // as sizing leaves it
  // A render draws into the current input and reads the latest content through the current
  // output; afterwards the buffer it drew into holds the latest content.
  for (int render = 0; render < 4; render++) {
    const char* drawnInto = s.m_pCurrentColorInput;
    const char* readFrom = s.m_pCurrentColorOutput;
    // The buffer drawn into and the one read from always belong to different pairs.
    EXPECT_NE(std::string(drawnInto).substr(0, 5), std::string(readFrom).substr(0, 5));
    DrawSurface_Swap(s);
    EXPECT_STREQ(drawnInto, s.m_pLatestColorInput) << render;
    EXPECT_EQ(std::string(drawnInto).substr(0, 5), std::string(DrawSurface_LatestBuffer(s)).substr(0, 5));
  }
  // Four swaps run 0, 1, 0, 1, 0.
  EXPECT_EQ(0, s.m_SwapState) << "an even number of renders ends where it started";
  Surface single;
  DrawSurface_SetSwapState(single, 0);
  // Swap does nothing without an extra buffer, so the state stays 0.
  DrawSurface_Swap(single);
  EXPECT_EQ(0, single.m_SwapState);
}

TEST(DrawSurfaceLogic, FileFormatsFromNames) {
  struct Case {
    const char16_t* name;
    int format;
  };
  // Only the last four characters count, case ignored. "folder.x/b.bmp" is BMP and a bare ".png"
  // is accepted. "Shot.jpeg" fails because its fourth-last character is 'j', not a dot.
  const Case cases[] = {
      {u"Shot.Png", DrawSurfaceFile_PNG}, {u"a.DDS", DrawSurfaceFile_DDS}, {u"folder.x/b.bmp", DrawSurfaceFile_BMP},
      {u"c.jPG", DrawSurfaceFile_JPG},    {u".png", DrawSurfaceFile_PNG},  {u"Shot.jpeg", DrawSurfaceFile_None},
      {u"png", DrawSurfaceFile_None},     {u"Shotpng", DrawSurfaceFile_None}, {u"a.tga", DrawSurfaceFile_None},
      {u"", DrawSurfaceFile_None},
  };
  for (const Case& c : cases) EXPECT_EQ(c.format, DrawSurface_FileFormatFromName(c.name)) << ToUtf8(c.name);
}

TEST(DrawSurfaceLogic, AutoSizes) {
  struct Case {
    int client;
    float multiplier;
    int adder, size;
  };
  // For example, 101 x 0.5 = 50.5 truncates to 50, and 10 x 0.99f truncates to 9. 1e30 clamps to
  // INT32_MAX, and NaN counts as INT32_MIN before the adder, giving INT32_MIN + 5.
  const Case cases[] = {
      {101, 0.5f, 0, 50},     {51, 0.5f, 0, 25},      {101, 1.0f, 3, 104},   {0, 1.0f, 0, 0},
      {100, 0.0f, 0, 0},      {100, -0.5f, 0, -50},   {10, 0.99f, 0, 9},     {100, 1e30f, 8192, INT32_MAX},
      {100, -1e30f, 0, INT32_MIN}, {100, std::nanf(""), 5, INT32_MIN + 5},
  };
  for (const Case& c : cases)
    EXPECT_EQ(c.size, DrawSurface_AutoSize(c.client, c.multiplier, c.adder)) << c.client << " x " << c.multiplier;
}

TEST(DrawSurfaceLogic, CreatorChecks) {
  MessageQueue queue;
  const char* depth = "DrawSurface_CreateFixed: numberOfDepthBuffers must be from 0 to 2.|";
  const char* size = "DrawSurface_CreateFixed: newWidth and newHeight must be from 1 to 8192.|";
  struct Fixed {
    int width, height, depthBuffers;
    const char* message;
  };
  // The depth count is checked first, so {0, 0, -1} queues only the depth message although its
  // sizes are also out of range.
  const Fixed fixed[] = {
      {8192, 8192, 2, ""}, {1, 1, 0, ""},      {8193, 5, 0, size}, {5, 0, 1, size},
      {5, 5, 3, depth},    {0, 0, -1, depth},  {-1, 8193, 2, size},
  };
  for (const Fixed& c : fixed) {
    // The check passes exactly when no message is expected.
    EXPECT_EQ(c.message[0] == 0, DrawSurface_CheckCreateFixed(queue, c.width, c.height, c.depthBuffers));
    EXPECT_EQ(c.message, TakeMessages(queue)) << c.width << "x" << c.height << " " << c.depthBuffers;
  }
  const char* autoDepth = "DrawSurface_CreateAutoSized: numberOfDepthBuffers must be from 0 to 2.|";
  const char* adders = "DrawSurface_CreateAutoSized: widthAdder and heightAdder must be from 0 to 8192.|";
  // Fixed's width and height hold the adders here. Zero adders are accepted, and {-1, -1, 3} again
  // reports only the depth count.
  const Fixed autoSized[] = {
      {0, 0, 0, ""}, {8192, 8192, 2, ""}, {-1, 0, 0, adders}, {0, 8193, 1, adders}, {-1, -1, 3, autoDepth},
  };
  for (const Fixed& c : autoSized) {
    EXPECT_EQ(c.message[0] == 0, DrawSurface_CheckCreateAutoSized(queue, c.width, c.height, c.depthBuffers));
    EXPECT_EQ(c.message, TakeMessages(queue)) << c.width << "," << c.height << " " << c.depthBuffers;
  }
}

}  // namespace
