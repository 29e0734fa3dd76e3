// What a swap chain needs of a window: its client size and a sink for presented frames. A host
// window shows the frames; HeadlessPresentTarget keeps the last one for tests and off-screen runs.
// The platform's windows (platform/os) are taken directly by the HWND overload of
// D3D11CreateDeviceAndSwapChain.
#pragma once
#include <cstdint>
#include <vector>

namespace gpu {

class PresentTarget {
 public:
  virtual ~PresentTarget() = default;
  // False once the window is gone; Present then fails.
  virtual bool IsWindow() const = 0;
  virtual void GetClientSize(int& width, int& height) const = 0;
  // Rows from the top, 8-bit RGBA, `pitch` bytes apart.
  virtual void ReceiveFrame(const uint8_t* rgba, int width, int height, int pitch) = 0;
  // Where the next frame may be read into before ReceiveFrame is given that memory, or null for
  // a target that copies what it receives.
  virtual uint8_t* FrameMemory(int /*width*/, int /*height*/, int& /*pitch*/) { return nullptr; }
};

class HeadlessPresentTarget final : public PresentTarget {
 public:
  HeadlessPresentTarget(int width, int height) : m_Width(width), m_Height(height) {}
  bool IsWindow() const override { return !m_Destroyed; }
  void GetClientSize(int& width, int& height) const override { width = m_Width; height = m_Height; }
  void ReceiveFrame(const uint8_t* rgba, int width, int height, int pitch) override;

  void Resize(int width, int height) { m_Width = width; m_Height = height; }
  void Destroy() { m_Destroyed = true; }
  int FramesReceived() const { return m_Frames; }
  int FrameWidth() const { return m_FrameWidth; }
  int FrameHeight() const { return m_FrameHeight; }
  // Tightly packed RGBA8 rows of the last frame.
  const std::vector<uint8_t>& LastFrame() const { return m_Pixels; }

 private:
  int m_Width, m_Height;
  bool m_Destroyed = false;
  int m_Frames = 0, m_FrameWidth = 0, m_FrameHeight = 0;
  std::vector<uint8_t> m_Pixels;
};

}  // namespace gpu
