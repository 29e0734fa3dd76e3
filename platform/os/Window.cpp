/*
 * Stands in for a few window and cursor calls with no windowing system behind them. Each
 * PlatformWindow enters a process-wide set of live windows when constructed and leaves it when
 * destroyed, so IsWindow and GetClientRect answer only for handles still alive. HeadlessWindow
 * keeps a client size and a copy of the last presented frame under its own mutex. Cursor calls go
 * to a replaceable CursorProvider, by default a RecordingCursor that hands back the last position
 * set.
 */
#include "platform/os/Window.h"

#include <algorithm>
#include <cstring>
#include <unordered_set>

namespace {

// The process's table of live windows, as the platform keeps one.
struct WindowTable {
  std::mutex mutex;
  std::unordered_set<const PlatformWindow*> live;
};
WindowTable& Windows() {
  static WindowTable table;
  return table;
}

class RecordingCursor final : public CursorProvider {
 public:
  bool GetCursorPos(POINT* point) override {
    std::lock_guard lock(m_Mutex);
    *point = m_Position;
    return true;
  }
  bool SetCursorPos(int x, int y) override {
    std::lock_guard lock(m_Mutex);
    m_Position = {x, y};
    return true;
  }

 private:
  std::mutex m_Mutex;
  POINT m_Position;
};

struct CursorState {
  std::mutex mutex;
  RecordingCursor recording;
  CursorProvider* provider = &recording;
};
CursorState& Cursor() {
  static CursorState state;
  return state;
}

}  // namespace

PlatformWindow::PlatformWindow() {
  std::lock_guard lock(Windows().mutex);
  Windows().live.insert(this);
}

PlatformWindow::~PlatformWindow() {
  std::lock_guard lock(Windows().mutex);
  Windows().live.erase(this);
}

bool IsWindow(HWND window) {
  if (!window) return false;
  std::lock_guard lock(Windows().mutex);
  // A handle is live only while it is still in the set, whatever its pointer value.
  return Windows().live.count(window) != 0;
}

bool GetClientRect(HWND window, RECT* rect) {
  if (!rect || !IsWindow(window)) return false;
  *rect = {0, 0, window->ClientWidth(), window->ClientHeight()};
  return true;
}

// Negative sizes are clamped to 0, here and in SetClientSize.
HeadlessWindow::HeadlessWindow(int width, int height) : m_Width(std::max(width, 0)), m_Height(std::max(height, 0)) {}

int HeadlessWindow::ClientWidth() const {
  std::lock_guard lock(m_Mutex);
  return m_Width;
}

int HeadlessWindow::ClientHeight() const {
  std::lock_guard lock(m_Mutex);
  return m_Height;
}

void HeadlessWindow::SetClientSize(int width, int height) {
  std::lock_guard lock(m_Mutex);
  m_Width = std::max(width, 0);
  m_Height = std::max(height, 0);
}

void HeadlessWindow::Present(const uint8_t* pixels, int width, int height, int rowPitch) {
  std::lock_guard lock(m_Mutex);
  // Every call is counted, including those whose frame is refused.
  ++m_PresentCount;
  // A null frame, an empty size or a row pitch shorter than a row of 4-byte pixels clears the
  // stored frame.
  if (!pixels || width <= 0 || height <= 0 || rowPitch < width * 4) {
    m_Pixels.clear();
    m_PresentedWidth = m_PresentedHeight = 0;
    return;
  }
  m_PresentedWidth = width;
  m_PresentedHeight = height;
  m_Pixels.resize(size_t(width) * height * 4);
  // Rows are stored tightly packed without the source's padding: a width of 3 and a row pitch of
  // 16 keep 12 bytes of each row and skip 4.
  for (int y = 0; y < height; ++y)
    std::memcpy(m_Pixels.data() + size_t(y) * width * 4, pixels + size_t(y) * rowPitch, size_t(width) * 4);
}

std::vector<uint8_t> HeadlessWindow::PresentedPixels() const {
  std::lock_guard lock(m_Mutex);
  return m_Pixels;
}

int HeadlessWindow::PresentedWidth() const {
  std::lock_guard lock(m_Mutex);
  return m_PresentedWidth;
}

int HeadlessWindow::PresentedHeight() const {
  std::lock_guard lock(m_Mutex);
  return m_PresentedHeight;
}

int HeadlessWindow::PresentCount() const {
  std::lock_guard lock(m_Mutex);
  return m_PresentCount;
}

CursorProvider* SetCursorProvider(CursorProvider* provider) {
  std::lock_guard lock(Cursor().mutex);
  CursorProvider* previous = Cursor().provider;
  // A null provider puts back the recording one; the built-in recorder is returned as nullptr, so
  // passing the result back later restores whichever provider was there.
  Cursor().provider = provider ? provider : &Cursor().recording;
  return previous == &Cursor().recording ? nullptr : previous;
}

bool GetCursorPos(POINT* point) {
  if (!point) return false;
  std::lock_guard lock(Cursor().mutex);
  // The provider is called with the cursor mutex held, so calls to it never overlap, even with a
  // swap of provider.
  return Cursor().provider->GetCursorPos(point);
}

bool SetCursorPos(int x, int y) {
  std::lock_guard lock(Cursor().mutex);
  return Cursor().provider->SetCursorPos(x, y);
}
