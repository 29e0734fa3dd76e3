/*
 * Tests the os layer through its public functions: window handles across a window's life, the
 * headless window's copy of presented frames, cursor calls under the recording default and under a
 * host provider, and message boxes under nested recorders and a custom sink. The cursor position
 * and the message-box sink belong to the whole process, so each test puts back the default it
 * found.
 */
#include "platform/os/Window.h"

#include <gtest/gtest.h>

#include <memory>

#include "platform/os/MessageBox.h"
#include "platform/os/testing/MessageBoxRecorder.h"

TEST(Window, HandlesAreValidWhileTheWindowLives) {
  RECT rect;
  EXPECT_FALSE(IsWindow(nullptr));
  EXPECT_FALSE(GetClientRect(nullptr, &rect));
  HWND handle;
  {
    HeadlessWindow window(640, 480);
    handle = &window;
    EXPECT_TRUE(IsWindow(handle));
    ASSERT_TRUE(GetClientRect(handle, &rect));
    EXPECT_EQ(rect.left, 0);
    EXPECT_EQ(rect.top, 0);
    EXPECT_EQ(rect.right, 640);
    EXPECT_EQ(rect.bottom, 480);
    window.SetClientSize(20, 10);
    ASSERT_TRUE(GetClientRect(handle, &rect));
    EXPECT_EQ(rect.right, 20);
    EXPECT_EQ(rect.bottom, 10);
    EXPECT_FALSE(GetClientRect(handle, nullptr));
  }
  // handle still holds the address the window had; once the destructor has run, that address is no
  // longer a window.
  EXPECT_FALSE(IsWindow(handle));
}

TEST(Window, HeadlessWindowKeepsThePresentedFrame) {
  HeadlessWindow window(2, 2);
  // Two rows of two pixels with 4 bytes of padding per row.
  const uint8_t frame[] = {1, 2, 3, 4, 5, 6, 7, 8, 0xEE, 0xEE, 0xEE, 0xEE,
                           9, 10, 11, 12, 13, 14, 15, 16, 0xEE, 0xEE, 0xEE, 0xEE};
  // A 12-byte pitch holds two 8-byte pixel pairs plus 4 padding bytes; the 0xEE padding must not
  // reach the packed copy, which is why 16 bytes are expected.
  window.Present(frame, 2, 2, 12);
  EXPECT_EQ(window.PresentCount(), 1);
  EXPECT_EQ(window.PresentedWidth(), 2);
  EXPECT_EQ(window.PresentedHeight(), 2);
  const std::vector<uint8_t> expected = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
  EXPECT_EQ(window.PresentedPixels(), expected);
  // Four pixels need 16 bytes a row, more than the 12-byte pitch; the call still counts as a
  // present and the kept pixels become empty.
  window.Present(frame, 4, 2, 12);  // pitch too small for the width: nothing is read
  EXPECT_EQ(window.PresentCount(), 2);
  EXPECT_TRUE(window.PresentedPixels().empty());
}

TEST(Window, CursorIsRecordedOrRoutedToTheHost) {
  // Negative coordinates are kept as given by the recording default.
  ASSERT_TRUE(SetCursorPos(12, -3));
  POINT p;
  ASSERT_TRUE(GetCursorPos(&p));
  EXPECT_EQ(p.x, 12);
  EXPECT_EQ(p.y, -3);
  EXPECT_FALSE(GetCursorPos(nullptr));

  // A host whose reads always fail and whose writes keep only x, to show that both calls reach it.
  struct Unreadable final : CursorProvider {
    bool GetCursorPos(POINT*) override { return false; }
    bool SetCursorPos(int x, int) override { lastX = x; return true; }
    int lastX = 0;
  } host;
  // The recording default is reported as null, not as a provider.
  EXPECT_EQ(SetCursorProvider(&host), nullptr);
  EXPECT_FALSE(GetCursorPos(&p));
  SetCursorPos(99, 1);
  EXPECT_EQ(host.lastX, 99);
  // The 99, 1 write went to the host, so the default still holds 12, -3 once null brings it back.
  EXPECT_EQ(SetCursorProvider(nullptr), &host);
  ASSERT_TRUE(GetCursorPos(&p));
  EXPECT_EQ(p.x, 12);  // the recording default kept its position
}

TEST(MessageBox, RecorderCapturesAndRestores) {
  {
    MessageBoxRecorder outer;
    {
      // The inner recorder's sink replaces the outer's; when inner ends, the outer's comes back
      // and receives the next box.
      MessageBoxRecorder inner;
      EXPECT_EQ(MessageBoxW(nullptr, u"Releasing m_pWorld", u"Error!", MB_OK), IDOK);
      ASSERT_EQ(inner.Boxes().size(), 1u);
      EXPECT_EQ(inner.Boxes()[0].text, u"Releasing m_pWorld");
      EXPECT_EQ(inner.Boxes()[0].caption, u"Error!");
    }
    MessageBoxW(nullptr, nullptr, nullptr, MB_OK);  // null texts arrive as empty ones
    ASSERT_EQ(outer.Boxes().size(), 1u);
    EXPECT_EQ(outer.Boxes()[0].text, u"");
  }
  int calls = 0;
  // The comma operator counts the call and then answers 7.
  SetMessageBoxSink([&](HWND, const char16_t*, const char16_t*, unsigned) { return ++calls, 7; });
  EXPECT_EQ(MessageBoxW(nullptr, u"a", u"b", MB_OK), 7);
  SetMessageBoxSink(nullptr);
  // A null sink restores the default, which answers IDOK without reaching the counting sink.
  EXPECT_EQ(MessageBoxW(nullptr, u"shown on standard error", u"Test", MB_OK), IDOK);
  EXPECT_EQ(calls, 1);
}
