/*
 * Runs the CPU surface pixel templates on a bare local record, with no engine behind them. It
 * covers the size limits and their messages, clamped and border reads, writes outside the surface
 * with and without a warning, the order of the copy checks, and rectangle writes from padded rows.
 * Messages come back through DrainWithBars, and the expected strings show each message ending in a
 * bar. Every test builds its own queue and surfaces, so nothing carries over between cases.
 */
#include "engine/render/CPUSurfacePixels.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/os/WideText.h"
#include "engine/core/testing/UtilTestSupport.h"

namespace {

// Holds just the three fields the templates use. The destructor frees the pixels with delete[],
// matching how SetPixelsSize allocates them.
struct Surface {
  float* m_pPixels = nullptr;
  int32_t m_Width = 0;
  int32_t m_Height = 0;
  ~Surface() { delete[] m_pPixels; }
};

std::string TakeMessages(MessageQueue& queue) { return DrainWithBars(queue); }

// A 4 x 4 surface whose pixel (x, y) holds (x, y, x + 10 y, 1).
void MakeNumbered(Surface& s, MessageQueue& queue) {
  ASSERT_TRUE(CPUSurface_SetPixelsSize(s, queue, 4, 4, 0, 0, 0, 0));
  for (int y = 0; y < 4; y++)
    for (int x = 0; x < 4; x++) {
      // The blue channel x + 10 y names each pixel of a 4 x 4 surface uniquely. For example, (2,
      // 1) holds 12.
      const float color[4] = {float(x), float(y), float(x + 10 * y), 1};
      CPUSurface_SetPixel(s, queue, x, y, color, true);
    }
}

TEST(CPUSurfacePixels, Sizes) {
  struct Case {
    int width, height;
    bool accepted;
    const char* message;
  };
  // 8192 is the largest accepted side. A refused size fails before the old pixels are freed, so
  // the default surface stays 0 x 0 with no pixels.
  const Case cases[] = {
      {8192, 1, true, ""},
      {8193, 1, false, "CPUSurface_SetSize: A CPU surface can't have dimensions larger than 8192.|"},
      {1, 8193, false, "CPUSurface_SetSize: A CPU surface can't have dimensions larger than 8192.|"},
      {0, 5, false, "CPUSurface_SetSize: A CPU surface can't have non positive dimensions.|"},
      {5, -1, false, "CPUSurface_SetSize: A CPU surface can't have non positive dimensions.|"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
    MessageQueue queue;
    Surface s;
    EXPECT_EQ(c.accepted, CPUSurface_SetPixelsSize(s, queue, c.width, c.height, 0.5f, 0, 0, 1));
    EXPECT_EQ(c.message, TakeMessages(queue));
    EXPECT_EQ(c.accepted ? c.width : 0, s.m_Width);
    EXPECT_EQ(c.accepted ? c.height : 0, s.m_Height);
    EXPECT_EQ(c.accepted, s.m_pPixels != nullptr);
    if (c.accepted) {
      // The last pixel's red value shows that the fill reached the end of the array.
      EXPECT_EQ(0.5f, CPUSurface_Pixel(s, c.width - 1, c.height - 1)[0]);
    }
  }
}

TEST(CPUSurfacePixels, ClampedAndBorderReads) {
  MessageQueue queue;
  Surface s;
  MakeNumbered(s, queue);
  const float border[4] = {7, 8, 9, 0.5f};
  struct Case {
    int x, y;
    float clamped[4];  // pixel (cx, cy) read clamped
    bool inside;
  };
  // (-5, 1000000) clamps to (0, 3), whose blue is 0 + 30. (4, 0) is one past the right edge and
  // clamps to (3, 0). Only the two truly inside cases read the pixel when a border is given.
  const Case cases[] = {
      {-5, 1000000, {0, 3, 30, 1}, false},
      {4, 0, {3, 0, 3, 1}, false},
      {2, 1, {2, 1, 12, 1}, true},
      {3, 3, {3, 3, 33, 1}, true},
      {-1, -1, {0, 0, 0, 1}, false},
      {1, 4, {1, 3, 31, 1}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
    float out[4];
    CPUSurface_GetPixelClamped(s, c.x, c.y, out);
    for (int i = 0; i < 4; i++) EXPECT_EQ(c.clamped[i], out[i]);
    CPUSurface_GetPixelBorder(s, c.x, c.y, border, out);
    for (int i = 0; i < 4; i++) EXPECT_EQ(c.inside ? c.clamped[i] : border[i], out[i]);
  }
  // Without pixels: zeros when clamped, the border colour otherwise.
  Surface empty;
  // Starts at ones so the test can see the clamped read overwrite them with zeros.
  float out[4] = {1, 1, 1, 1};
  CPUSurface_GetPixelClamped(empty, 0, 0, out);
  for (float v : out) EXPECT_EQ(0.0f, v);
  CPUSurface_GetPixelBorder(empty, 0, 0, border, out);
  EXPECT_EQ(7.0f, out[0]);
  // Reads queue nothing, and all of MakeNumbered's writes were inside the surface.
  EXPECT_EQ("", TakeMessages(queue));
}

TEST(CPUSurfacePixels, WritesOutsideAreIgnoredOrWarned) {
  MessageQueue queue;
  Surface s;
  MakeNumbered(s, queue);
  const float color[4] = {-1, -1, -1, -1};
  // Column 4 is one past the last column. Both calls return false, and the blue check below shows
  // every pixel is unchanged.
  EXPECT_FALSE(CPUSurface_SetPixel(s, queue, 4, 0, color, false));
  EXPECT_EQ("", TakeMessages(queue));
  EXPECT_FALSE(CPUSurface_SetPixel(s, queue, 4, 0, color, true));
  EXPECT_EQ("CPUSurface_SetPixelColor_Warning: The pixel coordinate (4,0) is out of the bound ([0..3],[0..3]). "
            "Use CPUSurface_SetPixelColor_Ignore if you think that this is not an error in your code.|",
            TakeMessages(queue));
  for (int y = 0; y < 4; y++)
    for (int x = 0; x < 4; x++) EXPECT_EQ(float(x + 10 * y), CPUSurface_Pixel(s, x, y)[2]);
  EXPECT_TRUE(CPUSurface_SetPixel(s, queue, 3, 3, color, true));
  EXPECT_EQ(-1.0f, CPUSurface_Pixel(s, 3, 3)[3]);
  Surface empty;
  EXPECT_FALSE(CPUSurface_SetPixel(empty, queue, 0, 0, color, false));
  EXPECT_FALSE(CPUSurface_FillPixels(empty, 1, 1, 1, 1));
}

TEST(CPUSurfacePixels, CopyRectChecksInOrder) {
  Surface destination;
  MessageQueue queue;
  ASSERT_TRUE(CPUSurface_SetPixelsSize(destination, queue, 8, 6, 0, 0, 0, 0));
  struct Case {
    CPUSurfaceCopyRect rect;
    bool final;
    const char* message;
  };
  // The source is 10 x 7 and the destination 8 x 6. Each case is built so that one chosen check
  // fails first. With the final flag set, the negative fields are never reached. With DestLeft -2,
  // the later negative source fields are not reported. 10 x 7 fits the source, so only the
  // destination width fails. The INT_MAX width is summed in 64 bits and reported as 2147483647,
  // instead of wrapping negative and passing.
  const Case cases[] = {
      {{0, 0, 0, 0, 4, 4}, false, ""},
      {{-1, -1, -1, -1, 4, 4}, true,
       "CPUSurface_CopyRectFromDrawSurface: The final draw surface can not be used with this method because it does not work like a regular draw surface.|"},
      {{-1, -1, -2, -1, 4, 4}, false, "CPUSurface_CopyRectFromDrawSurface: DestLeft = -2 < 0.|"},
      {{-1, -1, 0, -3, 4, 4}, false, "CPUSurface_CopyRectFromDrawSurface: DestTop = -3 < 0.|"},
      {{-4, -1, 0, 0, 4, 4}, false, "CPUSurface_CopyRectFromDrawSurface: SourceLeft = -4 < 0.|"},
      {{0, -5, 0, 0, 4, 4}, false, "CPUSurface_CopyRectFromDrawSurface: SourceTop = -5 < 0.|"},
      {{7, 0, 0, 0, 4, 4}, false, "CPUSurface_CopyRectFromDrawSurface: SourceLeft + Width = 11 > 10.|"},
      {{0, 4, 0, 0, 4, 4}, false, "CPUSurface_CopyRectFromDrawSurface: SourceTop + Height = 8 > 7.|"},
      {{0, 0, 5, 0, 4, 4}, false, "CPUSurface_CopyRectFromDrawSurface: DestLeft + Width = 9 > 8.|"},
      {{0, 0, 0, 3, 4, 4}, false, "CPUSurface_CopyRectFromDrawSurface: DestTop + Height = 7 > 6.|"},
      {{0, 0, 0, 0, 10, 7}, false, "CPUSurface_CopyRectFromDrawSurface: DestLeft + Width = 10 > 8.|"},
      {{0, 0, 0, 0, 2147483647, 1}, false, "CPUSurface_CopyRectFromDrawSurface: SourceLeft + Width = 2147483647 > 10.|"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    // An empty expected message means the checks should pass.
    EXPECT_EQ(c.message[0] == 0, CPUSurface_CheckCopyRect(destination, queue, c.final, 10, 7, c.rect));
    EXPECT_EQ(c.message, TakeMessages(queue));
  }
}

TEST(CPUSurfacePixels, WriteRectFromPaddedRowsAtAnOddWidth) {
  MessageQueue queue;
  Surface s;
  ASSERT_TRUE(CPUSurface_SetPixelsSize(s, queue, 7, 5, 9, 9, 9, 9));
  // Three source rows of 5 pixels, each row padded to 96 bytes as a mapped texture may be.
  const size_t pitch = 96;
  // The 0xAB bytes fill the 16 bytes of padding after each 80-byte row. Those bytes must never
  // reach the surface.
  std::vector<uint8_t> rows(pitch * 3, 0xAB);
  for (int y = 0; y < 3; y++)
    for (int x = 0; x < 5; x++) {
      const float pixel[4] = {float(x), float(y), 0.25f, 1};
      std::memcpy(rows.data() + y * pitch + x * 16, pixel, 16);
    }
  // Destination left 1, top 2, width 5 and height 3 cover columns 1 to 5 and rows 2 to 4. Pixel
  // (x, y) gets source pixel (x - 1, y - 2), so (3, 4) gets red 2 and green 2.
  const CPUSurfaceCopyRect rect = {0, 0, 1, 2, 5, 3};
  ASSERT_TRUE(CPUSurface_WriteRect(s, rect, rows.data(), pitch));
  for (int y = 0; y < 5; y++)
    for (int x = 0; x < 7; x++) {
      const bool inRect = x >= 1 && x < 6 && y >= 2;
      const float* p = CPUSurface_Pixel(s, x, y);
      EXPECT_EQ(inRect ? float(x - 1) : 9.0f, p[0]) << x << "," << y;
      EXPECT_EQ(inRect ? float(y - 2) : 9.0f, p[1]) << x << "," << y;
    }
  // No source content: zeros.
  ASSERT_TRUE(CPUSurface_WriteRect(s, {0, 0, 6, 0, 1, 5}, nullptr, 0));
  for (int y = 0; y < 5; y++) EXPECT_EQ(0.0f, CPUSurface_Pixel(s, 6, y)[3]);
  // Column 5 at row 0 lay outside the first rectangle, so it keeps the fill value.
  EXPECT_EQ(9.0f, CPUSurface_Pixel(s, 5, 0)[3]);
  // A zero width returns false and writes nothing.
  EXPECT_FALSE(CPUSurface_WriteRect(s, {0, 0, 0, 0, 0, 5}, nullptr, 0));
}

}  // namespace
