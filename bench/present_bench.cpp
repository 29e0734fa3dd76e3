// Showing one frame on a Qt form: a swap chain presents its back buffer to a window, which reads
// it back, and Qt paints the window before the next frame (a host's loop). Two windows take turns
// in short rounds (bench/Alternate.h): the control site, which keeps the frame in Qt's opaque
// 32-bit format, and a window that keeps it as byte-ordered RGBX, sets every alpha in a pass of
// its own and lets Qt convert every pixel while it paints (how the site showed frames before).
// Each window has its own device and swap chain, whose back buffer is cleared once to a colour
// of alpha one half; a frame is its Present and Qt's paint. "engine" in the counters is the
// site, "plain" the RGBX window; CPU time is the process's, all threads. A second comparison
// times the two ways plain GL can give Qt that format. Run for example as
//   LP_NUM_THREADS=4 QT_QPA_PLATFORM=offscreen quelm_present_bench
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <QImage>
#include <QPainter>
#include <QWidget>
#include <cstdio>
#include <cstring>
#include <memory>

#include "bench/Alternate.h"
#include "platform/forms/ControlSite.h"
#include "platform/forms/FormRuntime.h"
#include "platform/forms/OpaqueFrame.h"
#include "platform/forms/testing/OffscreenApp.h"
#include "platform/gpu/GlContext.h"
#include "platform/gpu/SwapChain.h"
#include "platform/os/Window.h"

namespace {

using gpu::DXGI_SWAP_CHAIN_DESC;
using gpu::Ref;

// The frame as byte-ordered RGBX: the read-back lands in the image, a pass sets each alpha (the
// format wants its fourth byte at 255) and Qt converts every pixel when it paints.
class RgbxWindow final : public QWidget, public PlatformWindow {
 public:
  RgbxWindow(int width, int height) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    resize(width, height);
  }
  int ClientWidth() const override { return width(); }
  int ClientHeight() const override { return height(); }
  uint8_t* FrameMemory(int width, int height, int& rowPitch) override {
    if (m_Frame.width() != width || m_Frame.height() != height) m_Frame = QImage(width, height, QImage::Format_RGBX8888);
    rowPitch = int(m_Frame.bytesPerLine());
    return m_Frame.bits();
  }
  void Present(const uint8_t* pixels, int width, int height, int rowPitch) override {
    const uint8_t opaqueBytes[4] = {0, 0, 0, 255};
    uint32_t opaque;
    std::memcpy(&opaque, opaqueBytes, 4);
    for (int y = 0; y < height; ++y) {
      const uint8_t* from = pixels + static_cast<size_t>(y) * rowPitch;
      uint8_t* row = m_Frame.scanLine(y);
      for (int x = 0; x < width; ++x) {
        uint32_t pixel;
        std::memcpy(&pixel, from + x * 4, 4);
        pixel |= opaque;
        std::memcpy(row + x * 4, &pixel, 4);
      }
    }
    update();
  }

 protected:
  void paintEvent(QPaintEvent*) override { QPainter(this).drawImage(0, 0, m_Frame); }

 private:
  QImage m_Frame;
};

// A swap chain on the window, its back buffer cleared once.
struct Chain {
  Ref<gpu::SwapChain> chain;
  Ref<gpu::Device> device;
  Ref<gpu::DeviceContext> context;
  bool Create(HWND window) {
    DXGI_SWAP_CHAIN_DESC desc;  // the window's size
    if (gpu::FAILED(gpu::D3D11CreateDeviceAndSwapChain(window, &desc, chain.put(), device.put(), nullptr, context.put()))) return false;
    Ref<gpu::Texture2D> back;
    Ref<gpu::RenderTargetView> view;
    if (gpu::FAILED(chain->GetBuffer(0, back.put())) || gpu::FAILED(device->CreateRenderTargetView(back.get(), nullptr, view.put())))
      return false;
    const float colour[4] = {0.2f, 0.4f, 0.6f, 0.5f};
    context->ClearRenderTargetView(view.get(), colour);
    return gpu::SUCCEEDED(chain->Present(0, 0));
  }
  void Frame() {
    chain->Present(0, 0);
    DoEvents();
  }
};

// Each case runs once at three window sizes; its rounds are timed by bench::Alternate.
void FrameSizes(benchmark::internal::Benchmark* b) {
  b->Args({320, 240})->Args({800, 600})->Args({1280, 720});
  b->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
}

void Present_SiteVsRgbx(benchmark::State& state) {
  const int width = int(state.range(0)), height = int(state.range(1));
  ControlSite site;
  site.resize(width, height);
  site.show();
  RgbxWindow rgbx(width, height);
  rgbx.show();
  DoEvents();
  Chain onSite, onRgbx;
  if (!onSite.Create(site.Window()) || !onRgbx.Create(&rgbx)) {
    state.SkipWithError("no swap chain");
    return;
  }
  // Both show the cleared colour, opaque.
  const QColor shown = site.grab().toImage().pixelColor(width / 2, height / 2);
  if (shown != site.LastFrame().pixelColor(width / 2, height / 2) || shown.alpha() != 255 || shown.blue() < 140) {
    state.SkipWithError("the site does not show the frame");
    return;
  }
  for (int i = 0; i < 20; ++i) onSite.Frame(), onRgbx.Frame();
  bench::Alternate(state, 40, 20, [&] { onSite.Frame(); }, [&] { onRgbx.Frame(); });
}
BENCHMARK(Present_SiteVsRgbx)->Apply(FrameSizes);

// A widget that paints the image it is given, as a plain Qt program shows a frame.
class ImageWidget final : public QWidget {
 public:
  ImageWidget(int width, int height) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    resize(width, height);
  }
  QImage m_Frame;

 protected:
  void paintEvent(QPaintEvent*) override { QPainter(this).drawImage(0, 0, m_Frame); }
};

// The two ways plain GL can hand an opaque frame (alpha already one) to Qt's opaque 32-bit
// format: the driver's plain copy of RGBA rows made that format in place ("engine" in the
// counters), or the driver's own conversion when it is asked for packed BGRA words ("plain");
// each frame is the read-back and Qt's paint.
void ReadBack_RgbaConvertedVsBgra(benchmark::State& state) {
  const int width = int(state.range(0)), height = int(state.range(1));
  std::unique_ptr<gpu::GlContext> gl = gpu::GlContext::Create();
  if (!gl) {
    state.SkipWithError("no GL context");
    return;
  }
  GLuint texture = 0;
  glCreateTextures(GL_TEXTURE_2D, 1, &texture);
  glTextureStorage2D(texture, 1, GL_RGBA8, width, height);
  const uint8_t colour[4] = {51, 102, 153, 255};
  glClearTexImage(texture, 0, GL_RGBA, GL_UNSIGNED_BYTE, colour);
  ImageWidget converted(width, height), bgra(width, height);
  for (ImageWidget* w : {&converted, &bgra}) {
    w->m_Frame = QImage(width, height, QImage::Format_RGB32);  // rows width * 4 bytes apart
    w->show();
  }
  auto readInto = [&](ImageWidget& w, GLenum format, GLenum type) {
    glGetTextureImage(texture, 0, format, type, GLsizei(w.m_Frame.sizeInBytes()), w.m_Frame.bits());
  };
  auto convertedFrame = [&] {
    readInto(converted, GL_RGBA, GL_UNSIGNED_BYTE);
    OpaqueRgb32FromRgba(converted.m_Frame.bits(), width, height, int(converted.m_Frame.bytesPerLine()));
    converted.update();
    DoEvents();
  };
  auto bgraFrame = [&] {
    readInto(bgra, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV);
    bgra.update();
    DoEvents();
  };
  convertedFrame();
  bgraFrame();
  if (converted.m_Frame.pixel(0, 0) != qRgb(51, 102, 153) || bgra.m_Frame.pixel(0, 0) != converted.m_Frame.pixel(0, 0)) {
    state.SkipWithError("the frames differ");
    return;
  }
  bench::Alternate(state, 40, 20, convertedFrame, bgraFrame);
  glDeleteTextures(1, &texture);
}
BENCHMARK(ReadBack_RgbaConvertedVsBgra)->Apply(FrameSizes);

}  // namespace

int main(int argc, char** argv) {
  OffscreenApp();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
