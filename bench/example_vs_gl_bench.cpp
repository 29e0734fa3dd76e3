// The example frame against the same scene written directly in OpenGL (RawGlScene), at 800x600
// and 1280x720, measured alternately in one run: rounds of frames through the engine and through
// raw GL take turns, each frame of the same pose sequence, and the medians of the rounds give the
// ratio engine / raw GL. llvmpipe's threads and glibc's heap settings change the figures, so
// run for example with LP_NUM_THREADS=4, QT_QPA_PLATFORM=offscreen and
// GLIBC_TUNABLES=glibc.malloc.mmap_threshold=268435456:glibc.malloc.trim_threshold=268435456 as
//   quelm_example_vs_gl_bench [--frames N] [--rounds R] [--save FOLDER]
// and state both with the results. It prints how far the two last frames (of one pose) differ, and
// stops when the engine's frame is black. --save writes each size's last frames as
// engine_WxH.png and rawgl_WxH.png.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "SDK_Examples/Pellio/ExampleScene.h"
#include "hosts/engineshell/testing/EngineOnSite.h"
#include "bench/RawGlScene.h"
#include "platform/gpu/ImageData.h"
#include "platform/os/testing/MessageBoxRecorder.h"
#include "platform/os/Paths.h"

namespace {

using Clock = std::chrono::steady_clock;

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

void SavePng(const std::string& path, const uint8_t* rgba, int width, int height) {
  const std::vector<uint8_t> png = gpu::WriteRgbaImage(gpu::RgbaFileFormat::Png, rgba, uint32_t(width), uint32_t(height));
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size()));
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

// Milliseconds per frame of `frames` frames from time t on, t advancing by a sixtieth each.
template <class Frame>
double TimeFrames(int frames, float& t, Frame&& frame) {
  const Clock::time_point start = Clock::now();
  for (int i = 0; i < frames; ++i) frame(t += 1.0f / 60.0f);
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count() / frames;
}

bool Compare(int width, int height, int frames, int rounds, const char* saveFolder) {
  MessageBoxRecorder boxes;
  EngineOnSite onSite;
  if (const std::string error = onSite.Create(width, height); !error.empty()) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return false;
  }
  QUELMFacade& engine = onSite.Engine();
  EngineShell shell(engine);
  ExampleScene scene(engine, shell);
  if (engine.Engine_Initiate() != 1 || !SetCurrentDirectoryW(FromUtf8(PELLIO_MEDIA).c_str()) || !scene.SetUpScene()) {
    std::fprintf(stderr, "the example scene could not be set up\n");
    return false;
  }
  RawGlScene raw;
  if (const std::string error = raw.Create(PELLIO_MEDIA, width, height); !error.empty()) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return false;
  }
  float engineTime = 0, rawTime = 0;
  auto engineFrame = [&](float t) { scene.RenderFrame(t); };
  auto rawFrame = [&](float t) { raw.RenderFrame(PoseAt(t)); };
  TimeFrames(5, engineTime, engineFrame);  // compiles the shaders and sizes the surfaces
  TimeFrames(5, rawTime, rawFrame);
  std::vector<double> engineMs, rawMs;
  for (int r = 0; r < rounds; ++r) {
    engineMs.push_back(TimeFrames(frames, engineTime, engineFrame));
    rawMs.push_back(TimeFrames(frames, rawTime, rawFrame));
  }
  const double e = Median(engineMs), g = Median(rawMs);
  // Both paths drew the same number of frames, so their last frames show the same pose.
  const QImage& frame = onSite.Site().LastFrame();
  std::vector<uint8_t> rgba(size_t(width) * height * 4);
  for (int y = 0; y < height && y < frame.height(); ++y)
    std::memcpy(&rgba[size_t(y) * width * 4], frame.constScanLine(y), size_t(std::min(width, frame.width())) * 4);
  const FrameDifference d = Difference(rgba, raw.Pixels());
  std::printf("%dx%d: engine %.2f ms, raw GL %.2f ms, ratio %.3f (medians of %d rounds of %d frames; engine messages %zu)\n"
              "  last frames: %zu of %d pixels differ by more than 2 of 255, %zu by more than 16, the largest by %d\n",
              width, height, e, g, e / g, rounds, frames, boxes.Boxes().size(), d.over2, width * height, d.over16, d.largest);
  if (saveFolder) {
    const std::string size = std::to_string(width) + "x" + std::to_string(height);
    SavePng(std::string(saveFolder) + "/engine_" + size + ".png", rgba.data(), width, height);
    SavePng(std::string(saveFolder) + "/rawgl_" + size + ".png", raw.Pixels().data(), width, height);
  }
  // A frame that is not drawn costs nothing and would make any ratio meaningless.
  if (Lit(rgba) < 0.05) {
    std::fprintf(stderr, "%dx%d: the engine's frame is black; its time measures no drawing\n", width, height);
    std::abort();
  }
  return boxes.Boxes().empty();
}

}  // namespace

int main(int argc, char** argv) {
  int frames = 60, rounds = 5;
  const char* save = nullptr;
  for (int i = 1; i + 1 < argc; i += 2) {
    if (!std::strcmp(argv[i], "--frames")) frames = std::max(1, std::atoi(argv[i + 1]));
    else if (!std::strcmp(argv[i], "--rounds")) rounds = std::max(1, std::atoi(argv[i + 1]));
    else if (!std::strcmp(argv[i], "--save")) save = argv[i + 1];
  }
  const char* threads = std::getenv("LP_NUM_THREADS");
  std::printf("LP_NUM_THREADS=%s\n", threads ? threads : "(unset)");
  bool ok = true;
  for (const auto& [w, h] : {std::pair{800, 600}, std::pair{1280, 720}}) ok = Compare(w, h, frames, rounds, save) && ok;
  return ok ? 0 : 1;
}
