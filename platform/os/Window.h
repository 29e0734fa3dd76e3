// Windows the engine draws into, known by a handle as the platform's windows are. The host
// supplies a real window (a widget that shows presented frames); tests and off-screen runs use a
// HeadlessWindow of a given size that keeps the frames. Also the mouse cursor position, which a
// host can route to its real cursor and which is recorded otherwise.
#pragma once
#include <cstdint>
#include <mutex>
#include <vector>

struct RECT {
  int left = 0, top = 0, right = 0, bottom = 0;
};

struct POINT {
  int x = 0, y = 0;
};

// Named apart from X11's Window type, which the EGL headers can bring into the same file.
class PlatformWindow {
 public:
  PlatformWindow(const PlatformWindow&) = delete;
  PlatformWindow& operator=(const PlatformWindow&) = delete;
  virtual ~PlatformWindow();

  virtual int ClientWidth() const = 0;
  virtual int ClientHeight() const = 0;
  // Receives a presented frame: width x height pixels of 4 bytes (red, green, blue, alpha), rows
  // rowPitch bytes apart, the top row first.
  virtual void Present(const uint8_t* pixels, int width, int height, int rowPitch) = 0;
  // Memory of the window's own where the next frame of width x height pixels may be written
  // (rows rowPitch bytes apart) and then presented in place, or null (the default) when the
  // window copies each frame it is given. A window that keeps an image of the frame hands out
  // that image, which saves a copy of every frame.
  virtual uint8_t* FrameMemory(int /*width*/, int /*height*/, int& /*rowPitch*/) { return nullptr; }

 protected:
  PlatformWindow();  // a window is a valid handle from construction until its destructor
};

using HWND = PlatformWindow*;

// True while window is a live window (null and destroyed windows are not).
bool IsWindow(HWND window);
// The client area, from (0, 0) to (width, height); false for a handle that is not a window.
bool GetClientRect(HWND window, RECT* rect);

class HeadlessWindow final : public PlatformWindow {
 public:
  HeadlessWindow(int width, int height);

  int ClientWidth() const override;
  int ClientHeight() const override;
  void SetClientSize(int width, int height);
  void Present(const uint8_t* pixels, int width, int height, int rowPitch) override;

  // The last presented frame, tightly packed (width * 4 bytes a row), and how many frames came.
  std::vector<uint8_t> PresentedPixels() const;
  int PresentedWidth() const;
  int PresentedHeight() const;
  int PresentCount() const;

 private:
  mutable std::mutex m_Mutex;
  int m_Width, m_Height;
  std::vector<uint8_t> m_Pixels;
  int m_PresentedWidth = 0, m_PresentedHeight = 0, m_PresentCount = 0;
};

// Where cursor calls go. The default keeps the position given last (starting at 0, 0).
class CursorProvider {
 public:
  virtual bool GetCursorPos(POINT* point) = 0;
  virtual bool SetCursorPos(int x, int y) = 0;

 protected:
  ~CursorProvider() = default;
};

// Installs provider (null restores the recording default) and returns the previous one.
CursorProvider* SetCursorProvider(CursorProvider* provider);
bool GetCursorPos(POINT* point);
bool SetCursorPos(int x, int y);
