// The example frame against the same scene written directly in OpenGL (RawGlScene), at 320x240,
// 800x600 and 1280x720. Each side shows its frame as a Qt program does: the engine presents into
// its control site, the raw scene reads its frame into an image of a widget of its own, and
// both let Qt paint after every frame (Pellio's loop). Rounds of frames through the engine and
// through raw GL take turns (the side that starts changes every round), each frame of the same
// pose sequence; a round's ratio is engine / raw GL, by CPU time of the whole process (all
// threads, llvmpipe's included) and by wall time, and the median of the rounds' ratios is given
// with their lowest and highest. The start, from nothing to the first frame shown, is timed the
// same way: the engine from creating the control through its start, the scene's set-up and one
// frame; raw GL from its context through its set-up and one frame; the engine's shader cache is
// warm (the first, untimed start fills it). llvmpipe's threads and glibc's heap settings change
// the figures, so run for example with LP_NUM_THREADS=4, QT_QPA_PLATFORM=offscreen and
// GLIBC_TUNABLES=glibc.malloc.mmap_threshold=268435456:glibc.malloc.trim_threshold=268435456 as
//   quelm_example_vs_gl_bench [--frames N] [--rounds R] [--starts S] [--save FOLDER]
// and state both with the results. It prints how far the two last frames (of one pose) differ, and
// stops when the engine's frame is black. --save writes each size's last frames as
// engine_WxH.png and rawgl_WxH.png.
#include <time.h>

#include <QImage>
#include <QPainter>
#include <QWidget>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "SDK_Examples/Pellio/ExampleScene.h"
#include "bench/RawGlScene.h"
#include "hosts/engineshell/testing/EngineOnSite.h"
#include "platform/forms/FormRuntime.h"
#include "platform/forms/OpaqueFrame.h"
#include "platform/gpu/ImageData.h"
#include "platform/gpu/testing/RgbaImageFile.h"
#include "platform/os/Paths.h"
#include "platform/os/testing/MessageBoxRecorder.h"

namespace {

using Clock = std::chrono::steady_clock;

// Milliseconds of CPU time the process has used, all its threads together.
double ProcessCpuMs() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return double(t.tv_sec) * 1e3 + double(t.tv_nsec) * 1e-6;
}

struct Cost {
  double cpu = 0, wall = 0;  // milliseconds
};

// Times `work`: CPU time of the process and wall time.
template <class Work>
Cost Measure(Work&& work) {
  const double cpu = ProcessCpuMs();
  const Clock::time_point start = Clock::now();
  work();
  return {ProcessCpuMs() - cpu, std::chrono::duration<double, std::milli>(Clock::now() - start).count()};
}

// The median of the values with the lowest and the highest.
struct Spread {
  double median, low, high;
};
Spread SpreadOf(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return {v[v.size() / 2], v.front(), v.back()};
}

void SavePng(const std::string& path, const uint8_t* rgba, int width, int height) {
  const std::vector<uint8_t> png = gpu::test::RgbaImageFile(gpu::RgbaFileFormat::Png, rgba, uint32_t(width), uint32_t(height));
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size()));
}

// A shown frame as width x height rows of RGBA bytes; what the image does not cover is black.
std::vector<uint8_t> RgbaOf(const QImage& frame, int width, int height) {
  const QImage rgba = frame.convertToFormat(QImage::Format_RGBA8888);
  std::vector<uint8_t> out(size_t(width) * height * 4);
  for (int y = 0; y < height && y < rgba.height(); ++y)
    std::memcpy(&out[size_t(y) * width * 4], rgba.constScanLine(y), size_t(std::min(width, rgba.width())) * 4);
  return out;
}

// The share of pixels whose colour is more than a faint glow.
double Lit(const std::vector<uint8_t>& rgba) {
  size_t lit = 0;
  for (size_t i = 0; i + 3 < rgba.size(); i += 4) lit += rgba[i] + rgba[i + 1] + rgba[i + 2] > 24;
  return double(lit) / double(rgba.size() / 4);
}

struct FrameDifference {
  size_t over2 = 0, over16 = 0;  // pixels whose largest channel difference is above
  int largest = 0;
};

FrameDifference Difference(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
  FrameDifference d;
  const size_t pixels = std::min(a.size(), b.size()) / 4;
  for (size_t p = 0; p < pixels; ++p) {
    int m = 0;
    for (int c = 0; c < 3; ++c) m = std::max(m, std::abs(int(a[p * 4 + c]) - int(b[p * 4 + c])));
    d.over2 += m > 2;
    d.over16 += m > 16;
    d.largest = std::max(d.largest, m);
  }
  return d;
}

// The raw scene's window: a widget that paints the frame read back into its image, as a Qt
// program without the engine shows a frame drawn off-screen, the fastest way found: the driver's
// plain copy of the RGBA rows into the image, made Qt's opaque format in place, which Qt paints
// by copying rows (asking the driver for packed BGRA words costs more, quelm_present_bench, and
// painting RGBA rows costs Qt a conversion of every pixel).
class RawGlWindow : public QWidget {
 public:
  RawGlWindow(int width, int height) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    resize(width, height);
  }
  std::string Create(int width, int height) {
    if (const std::string error = m_Scene.Create(PELLIO_MEDIA, width, height); !error.empty()) return error;
    m_Frame = QImage(width, height, QImage::Format_RGB32);  // rows width * 4 bytes apart
    return {};
  }
  void RenderFrame(float t) {
    m_Scene.RenderFrame(PoseAt(t), m_Frame.bits());
    OpaqueRgb32FromRgba(m_Frame.bits(), m_Frame.width(), m_Frame.height(), int(m_Frame.bytesPerLine()));
    update();
  }
  const QImage& Frame() const { return m_Frame; }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.drawImage(0, 0, m_Frame);
  }

 private:
  RawGlScene m_Scene;
  QImage m_Frame;
};

// The example program on its control site, shown, its scene set up.
struct EngineSide {
  MessageBoxRecorder boxes;
  EngineOnSite onSite;
  std::unique_ptr<EngineShell> shell;
  std::unique_ptr<ExampleScene> scene;

  std::string Create(int width, int height) {
    if (std::string error = onSite.Create(width, height); !error.empty()) return error;
    onSite.Site().show();
    QUELMFacade& engine = onSite.Engine();
    shell = std::make_unique<EngineShell>(engine);
    scene = std::make_unique<ExampleScene>(engine, *shell);
    if (engine.Engine_Initiate() != 1 || !SetCurrentDirectoryW(FromUtf8(PELLIO_MEDIA).c_str()) || !scene->SetUpScene())
      return "the example scene could not be set up";
    return {};
  }
  ~EngineSide() {
    scene.reset();
    shell.reset();
  }
};

// One frame of each side at time t, shown as Pellio shows its frames: Qt paints before the next.
void EngineFrame(EngineSide& e, float t) {
  e.scene->RenderFrame(t);
  DoEvents();
}
void RawFrame(RawGlWindow& raw, float t) {
  raw.RenderFrame(t);
  DoEvents();
}

void PrintRatios(const char* what, const std::vector<double>& engine, const std::vector<double>& raw, size_t frames) {
  std::vector<double> ratios;
  for (size_t r = 0; r < engine.size(); ++r) ratios.push_back(engine[r] / raw[r]);
  const Spread q = SpreadOf(ratios), e = SpreadOf(engine), g = SpreadOf(raw);
  std::printf("  %s: engine %.2f ms, raw GL %.2f ms (medians per %s), ratio %.3f [%.3f .. %.3f] (median [lowest .. highest] of %zu rounds)\n",
              what, e.median / double(frames), g.median / double(frames), frames == 1 ? "start" : "frame", q.median, q.low,
              q.high, ratios.size());
}

bool Compare(int width, int height, int frames, int rounds, const char* saveFolder) {
  EngineSide engine;
  if (const std::string error = engine.Create(width, height); !error.empty()) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return false;
  }
  RawGlWindow raw(width, height);
  if (const std::string error = raw.Create(width, height); !error.empty()) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return false;
  }
  raw.show();
  float engineTime = 0, rawTime = 0;
  auto engineRound = [&](int n) { for (int i = 0; i < n; ++i) EngineFrame(engine, engineTime += 1.0f / 60.0f); };
  auto rawRound = [&](int n) { for (int i = 0; i < n; ++i) RawFrame(raw, rawTime += 1.0f / 60.0f); };
  engineRound(5);  // compiles the shaders and sizes the surfaces
  rawRound(5);
  std::vector<double> engineCpu, rawCpu, engineWall, rawWall;
  for (int r = 0; r < rounds; ++r) {
    Cost e, g;
    if (r % 2 == 0) {
      e = Measure([&] { engineRound(frames); });
      g = Measure([&] { rawRound(frames); });
    } else {
      g = Measure([&] { rawRound(frames); });
      e = Measure([&] { engineRound(frames); });
    }
    engineCpu.push_back(e.cpu), engineWall.push_back(e.wall);
    rawCpu.push_back(g.cpu), rawWall.push_back(g.wall);
  }
  // Both sides drew the same number of frames, so their last frames show the same pose.
  const std::vector<uint8_t> rgba = RgbaOf(engine.onSite.Site().LastFrame(), width, height);
  const std::vector<uint8_t> rawRgba = RgbaOf(raw.Frame(), width, height);
  const FrameDifference d = Difference(rgba, rawRgba);
  std::printf("%dx%d (%d rounds of %d frames; engine messages %zu)\n", width, height, rounds, frames,
              engine.boxes.Boxes().size());
  PrintRatios("CPU time", engineCpu, rawCpu, size_t(frames));
  PrintRatios("wall time", engineWall, rawWall, size_t(frames));
  std::printf("  last frames: %zu of %d pixels differ by more than 2 of 255, %zu by more than 16, the largest by %d\n",
              d.over2, width * height, d.over16, d.largest);
  if (saveFolder) {
    const std::string size = std::to_string(width) + "x" + std::to_string(height);
    SavePng(std::string(saveFolder) + "/engine_" + size + ".png", rgba.data(), width, height);
    SavePng(std::string(saveFolder) + "/rawgl_" + size + ".png", rawRgba.data(), width, height);
  }
  // A frame that is not drawn costs nothing and would make any ratio meaningless.
  if (Lit(rgba) < 0.05) {
    std::fprintf(stderr, "%dx%d: the engine's frame is black; its time measures no drawing\n", width, height);
    std::abort();
  }
  return engine.boxes.Boxes().empty();
}

// From nothing to the first frame painted, each side in turn; the engine's first start fills
// its shader cache and is not timed.
bool CompareStarts(int width, int height, int starts) {
  auto engineStart = [&] {
    EngineSide engine;
    const std::string error = engine.Create(width, height);
    if (error.empty()) EngineFrame(engine, 1.0f);
    return error;
  };
  auto rawStart = [&] {
    RawGlWindow raw(width, height);
    const std::string error = raw.Create(width, height);
    if (error.empty()) {
      raw.show();
      RawFrame(raw, 1.0f);
    }
    return error;
  };
  if (const std::string error = engineStart(); !error.empty()) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return false;
  }
  std::vector<double> engineCpu, rawCpu, engineWall, rawWall;
  for (int r = 0; r < starts; ++r) {
    std::string error;
    const auto timeEngine = [&] { return Measure([&] { error += engineStart(); }); };
    const auto timeRaw = [&] { return Measure([&] { error += rawStart(); }); };
    Cost e, g;
    if (r % 2 == 0) e = timeEngine(), g = timeRaw();
    else g = timeRaw(), e = timeEngine();
    if (!error.empty()) {
      std::fprintf(stderr, "%s\n", error.c_str());
      return false;
    }
    engineCpu.push_back(e.cpu), engineWall.push_back(e.wall);
    rawCpu.push_back(g.cpu), rawWall.push_back(g.wall);
  }
  std::printf("start to the first frame at %dx%d, warm shader cache (%d starts each)\n", width, height, starts);
  PrintRatios("CPU time", engineCpu, rawCpu, 1);
  PrintRatios("wall time", engineWall, rawWall, 1);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  int frames = 20, rounds = 15, starts = 5;
  const char* save = nullptr;
  for (int i = 1; i + 1 < argc; i += 2) {
    if (!std::strcmp(argv[i], "--frames")) frames = std::max(1, std::atoi(argv[i + 1]));
    else if (!std::strcmp(argv[i], "--rounds")) rounds = std::max(1, std::atoi(argv[i + 1]));
    else if (!std::strcmp(argv[i], "--starts")) starts = std::max(0, std::atoi(argv[i + 1]));
    else if (!std::strcmp(argv[i], "--save")) save = argv[i + 1];
  }
  OffscreenApp();
  const char* threads = std::getenv("LP_NUM_THREADS");
  std::printf("LP_NUM_THREADS=%s\n", threads ? threads : "(unset)");
  bool ok = true;
  for (const auto& [w, h] : {std::pair{320, 240}, std::pair{800, 600}, std::pair{1280, 720}})
    ok = Compare(w, h, frames, rounds, save) && ok;
  if (starts > 0) ok = CompareStarts(800, 600, starts) && ok;
  return ok ? 0 : 1;
}
