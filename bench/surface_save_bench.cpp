// The cost of saving a large draw surface as BMP and PNG, against the same save written in plain
// OpenGL 4.5 and libpng on the same driver. Each side runs in a process of its own, so that its
// peak resident memory is its own; the rounds alternate the two sides (the order swapped every
// round) so that a shared machine's load falls on both alike.
//
//   engine side: a started engine on a headless window, driven through the host's typed
//     interface (Invoke by DISPID): DrawSurface_CreateFixed(N, N, 0, 0), DrawSurface_FillWithColor
//     (0.25, 0.5, 0.75, 1), one pixel read (so that the fill has run), then the timed
//     DrawSurface_SaveToFile_InSB to NAME.bmp or NAME.png.
//   plain side: an EGL surfaceless OpenGL 4.5 core context, an N x N GL_RGBA32F texture cleared
//     through a framebuffer to the same colour, one pixel read, then timed: one glGetTextureImage
//     into 8-bit RGBA and, for BMP, the 54-byte header and the rows bottom-up as 24-bit BGR
//     through fwrite; for PNG, png_image_write_to_file.
//
// Per size and format the parent prints both sides' median wall and CPU time of the save (CPU of
// all the process's threads, the driver's included), the median of the per-round ratios
// (engine / plain) with their spread (min-max), each side's peak resident memory (the largest
// over the rounds; "+save" is the peak's growth during the save itself), the encoded file's size
// and whether the two sides wrote the same bytes. llvmpipe renders on LP_NUM_THREADS threads:
// state it with the results. glibc's malloc is left at its defaults.
//
//   LP_NUM_THREADS=4 surface_save_bench [--sizes 2048,8192] [--rounds 9,3] [--formats bmp,png] [--dir D]
//                                       [--plain bytes|floats]
//
// --plain floats makes the plain side read the texture as floats (glGetTextureImage to GL_FLOAT,
// the whole image) and convert them to 8 bits on the CPU in a plain loop, instead of asking GL
// for 8-bit RGBA: on llvmpipe GL's own conversion is the slower path.
//
// --side pattern --out DIR saves a small surface of varied pixels as DIR/p.bmp, p.png, p.jpg and
// p.dds, to compare the files of two builds. --rounds gives one count per size (the last one for the sizes after it). Not a test: nothing
// is checked beyond the two sides' exit status.
#include <epoxy/egl.h>
#include <epoxy/gl.h>
#include <png.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "bench/Alternate.h"
#include "engine/core/CQUELMCtrl.h"
#include "engine/core/Module.h"
#include "engine/core/QUELMFacade.h"
#include "platform/os/Window.h"

namespace {

constexpr float kColor[4] = {0.25f, 0.5f, 0.75f, 1.0f};

using bench::Clocks;

long PeakKiB() {
  rusage usage{};
  ::getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

// What a side's process prints on its last line: the save's wall and CPU seconds and the peak
// resident memory before it.
void Report(const Clocks& before, const Clocks& after, long peakBefore) {
  std::printf("%.6f %.6f %ld\n", after.wall - before.wall, after.cpu - before.cpu, peakBefore);
}

// Runs `work` on a started engine of a headless window; 1 when the engine would not start.
template <typename Work>
int WithStartedEngine(Work work) {
  HeadlessWindow window{640, 480};
  CQUELMCtrl* ctrl = new CQUELMCtrl(TheQUELMApp());
  ctrl->SetWindow(&window);
  int status = 1;
  {
    QUELMFacade engine(ctrl);
    if (engine.Engine_Initiate() == 1) status = work(engine);
  }
  ctrl->Release();
  return status;
}

int SaveToFile(QUELMFacade& engine, int surface, const std::string& path) {
  engine.SetLengthOfStringBuffer(int(path.size()));
  for (size_t i = 0; i < path.size(); ++i) engine.WriteToStringBuffer(int(i + 1), short(path[i]));
  return engine.DrawSurface_SaveToFile_InSB(surface);
}

int EngineSide(int size, const std::string& path) {
  return WithStartedEngine([&](QUELMFacade& engine) {
    const int surface = engine.DrawSurface_CreateFixed(size, size, 0, 0);
    engine.DrawSurface_FillWithColor(surface, kColor[0], kColor[1], kColor[2], kColor[3]);
    engine.DrawSurface_GetPixelColor_OutV4(surface, 0, 0);
    const long peak = PeakKiB();
    const Clocks before = Clocks::Now();
    const int saved = SaveToFile(engine, surface, path);
    const Clocks after = Clocks::Now();
    engine.DrawSurface_Delete(surface);
    if (saved != 1) return 1;
    Report(before, after, peak);
    return 0;
  });
}

// A small surface of varied pixels (values between the 8-bit steps, on their halves, below 0,
// above 1 and NaN) saved in the four formats into `dir`: the files of two builds can be compared
// byte for byte.
int PatternSide(const std::string& dir) {
  return WithStartedEngine([&](QUELMFacade& engine) {
    constexpr int kWidth = 37, kHeight = 23;
    const int surface = engine.DrawSurface_CreateFixed(kWidth, kHeight, 0, 0);
    engine.DrawSurface_FillWithColor(surface, kColor[0], kColor[1], kColor[2], kColor[3]);
    auto value = [](int i) {
      if (i % 17 == 0) return std::nanf("");
      if (i % 13 == 0) return -0.5f;
      if (i % 11 == 0) return 2.0f;
      if (i % 3 == 0) return (float(i % 255) + 0.5f) / 255.0f;
      return float(i % 1000) / 999.0f;
    };
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x) {
        const int i = y * kWidth + x;
        engine.DrawSurface_SetPixelColor(surface, x, y, value(i), value(i * 7 + 1), value(i * 5 + 2), value(i * 3 + 5));
      }
    int status = 0;
    for (const char* name : {"p.bmp", "p.png", "p.jpg", "p.dds"})
      if (SaveToFile(engine, surface, dir + "/" + name) != 1) status = 1;
    return status;
  });
}

bool PlainBmp(const uint8_t* rgba, int w, int h, const char* path) {
  FILE* f = std::fopen(path, "wb");
  if (!f) return false;
  const uint32_t stride = (uint32_t(w) * 3 + 3) & ~3u, pixels = stride * uint32_t(h), total = 54 + pixels;
  uint8_t header[54] = {'B', 'M'};
  auto put32 = [&](int at, uint32_t v) { for (int i = 0; i < 4; ++i) header[at + i] = uint8_t(v >> (8 * i)); };
  put32(2, total);
  put32(10, 54);
  put32(14, 40);
  put32(18, uint32_t(w));
  put32(22, uint32_t(h));
  header[26] = 1;
  header[28] = 24;
  put32(34, pixels);
  std::fwrite(header, 1, sizeof header, f);
  std::vector<uint8_t> row(stride, 0);
  for (int y = h - 1; y >= 0; --y) {
    const uint8_t* from = rgba + size_t(y) * size_t(w) * 4;
    for (int x = 0; x < w; ++x) {
      row[size_t(x) * 3] = from[x * 4 + 2];
      row[size_t(x) * 3 + 1] = from[x * 4 + 1];
      row[size_t(x) * 3 + 2] = from[x * 4];
    }
    std::fwrite(row.data(), 1, stride, f);
  }
  return std::fclose(f) == 0;
}

bool PlainPng(const uint8_t* rgba, int w, int h, const char* path) {
  png_image png;
  std::memset(&png, 0, sizeof png);
  png.version = PNG_IMAGE_VERSION;
  png.width = uint32_t(w);
  png.height = uint32_t(h);
  png.format = PNG_FORMAT_RGBA;
  return png_image_write_to_file(&png, path, 0, rgba, 0, nullptr) != 0;
}

int PlainSide(int size, bool bmp, bool readFloats, const std::string& path) {
  EGLDisplay display = eglGetPlatformDisplayEXT(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
  if (display == EGL_NO_DISPLAY || !eglInitialize(display, nullptr, nullptr) || !eglBindAPI(EGL_OPENGL_API)) return 1;
  const EGLint attributes[] = {EGL_CONTEXT_MAJOR_VERSION, 4, EGL_CONTEXT_MINOR_VERSION, 5, EGL_CONTEXT_OPENGL_PROFILE_MASK,
                               EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT, EGL_NONE};
  EGLContext context = eglCreateContext(display, EGL_NO_CONFIG_KHR, EGL_NO_CONTEXT, attributes);
  if (context == EGL_NO_CONTEXT || !eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, context)) return 1;
  GLuint texture = 0, fbo = 0;
  glCreateTextures(GL_TEXTURE_2D, 1, &texture);
  glTextureStorage2D(texture, 1, GL_RGBA32F, size, size);
  glCreateFramebuffers(1, &fbo);
  glNamedFramebufferTexture(fbo, GL_COLOR_ATTACHMENT0, texture, 0);
  glClearNamedFramebufferfv(fbo, GL_COLOR, 0, kColor);
  float pixel[4];
  glGetTextureSubImage(texture, 0, 0, 0, 0, 1, 1, 1, GL_RGBA, GL_FLOAT, sizeof pixel, pixel);
  const long peak = PeakKiB();
  const Clocks before = Clocks::Now();
  const size_t bytes = size_t(size) * size_t(size) * 4;
  std::unique_ptr<uint8_t[]> rgba(new uint8_t[bytes]);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  if (readFloats) {
    // The floats as they are, and the conversion on the CPU.
    std::unique_ptr<float[]> floats(new float[bytes]);
    glGetTextureImage(texture, 0, GL_RGBA, GL_FLOAT, GLsizei(bytes * sizeof(float)), floats.get());
    for (size_t i = 0; i < bytes; ++i) rgba[i] = uint8_t(std::clamp(floats[i], 0.0f, 1.0f) * 255.0f + 0.5f);
  } else {
    glGetTextureImage(texture, 0, GL_RGBA, GL_UNSIGNED_BYTE, GLsizei(bytes), rgba.get());
  }
  const bool saved = bmp ? PlainBmp(rgba.get(), size, size, path.c_str()) : PlainPng(rgba.get(), size, size, path.c_str());
  rgba.reset();
  const Clocks after = Clocks::Now();
  glDeleteFramebuffers(1, &fbo);
  glDeleteTextures(1, &texture);
  eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
  eglDestroyContext(display, context);
  if (!saved || glGetError() != GL_NO_ERROR) return 1;
  Report(before, after, peak);
  return 0;
}

struct Run {
  double wall = 0, cpu = 0;
  long peakKiB = 0, peakBeforeKiB = 0;
  bool ok = false;
};

// One side in a child process of this program; its peak resident memory from the kernel.
Run RunSide(const char* self, const std::string& side, int size, const std::string& format, const std::string& path,
            const std::string& plain) {
  int out[2];
  Run run;
  if (::pipe(out) != 0) return run;
  const std::string sizeText = std::to_string(size);
  const pid_t child = ::fork();
  if (child == 0) {
    ::dup2(out[1], STDOUT_FILENO);
    ::close(out[0]);
    ::close(out[1]);
    ::execl(self, self, "--side", side.c_str(), "--size", sizeText.c_str(), "--format", format.c_str(), "--out", path.c_str(),
            "--plain", plain.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ::close(out[1]);
  std::string text;
  char buffer[4096];
  for (ssize_t n; (n = ::read(out[0], buffer, sizeof buffer)) > 0;) text.append(buffer, size_t(n));
  ::close(out[0]);
  int status = 0;
  rusage usage{};
  if (child < 0 || ::wait4(child, &status, 0, &usage) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return run;
  const size_t line = text.rfind('\n', text.size() >= 2 ? text.size() - 2 : 0);
  const std::string last = line == std::string::npos ? text : text.substr(line + 1);
  run.ok = std::sscanf(last.c_str(), "%lf %lf %ld", &run.wall, &run.cpu, &run.peakBeforeKiB) == 3;
  run.peakKiB = usage.ru_maxrss;
  return run;
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const size_t n = v.size();
  return n == 0 ? 0 : (n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2);
}

std::vector<std::string> Split(const std::string& text) {
  std::vector<std::string> parts;
  for (size_t at = 0; at <= text.size();) {
    const size_t comma = std::min(text.find(',', at), text.size());
    if (comma > at) parts.push_back(text.substr(at, comma - at));
    at = comma + 1;
  }
  return parts;
}

std::string Bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

bool Compare(const char* self, int size, int rounds, const std::string& format, const std::string& dir, const std::string& plain) {
  const std::string enginePath = dir + "/engine_" + std::to_string(size) + "." + format;
  const std::string plainPath = dir + "/plain_" + std::to_string(size) + "." + format;
  std::vector<double> ratio, cpuRatio, engineWall, plainWall, engineCpu, plainCpu;
  long enginePeak = 0, plainPeak = 0, engineGrowth = 0, plainGrowth = 0;
  for (int r = 0; r < rounds; ++r) {
    Run e, p;
    if (r & 1) {
      p = RunSide(self, "plain", size, format, plainPath, plain);
      e = RunSide(self, "engine", size, format, enginePath, plain);
    } else {
      e = RunSide(self, "engine", size, format, enginePath, plain);
      p = RunSide(self, "plain", size, format, plainPath, plain);
    }
    if (!e.ok || !p.ok) {
      std::printf("%s %d: the %s side failed\n", format.c_str(), size, e.ok ? "plain" : "engine");
      return false;
    }
    ratio.push_back(e.wall / p.wall);
    cpuRatio.push_back(e.cpu / p.cpu);
    engineWall.push_back(e.wall);
    plainWall.push_back(p.wall);
    engineCpu.push_back(e.cpu);
    plainCpu.push_back(p.cpu);
    enginePeak = std::max(enginePeak, e.peakKiB);
    plainPeak = std::max(plainPeak, p.peakKiB);
    engineGrowth = std::max(engineGrowth, e.peakKiB - e.peakBeforeKiB);
    plainGrowth = std::max(plainGrowth, p.peakKiB - p.peakBeforeKiB);
    std::fprintf(stderr, "  %s %d round %d: engine %.3f s (cpu %.3f), plain %.3f s (cpu %.3f)\n", format.c_str(), size, r + 1,
                 e.wall, e.cpu, p.wall, p.cpu);
  }
  const std::string engineFile = Bytes(enginePath), plainFile = Bytes(plainPath);
  auto mib = [](long kib) { return double(kib) / 1024; };
  std::printf("%-4s %5d %2d | %8.3f %8.3f | %8.3f %8.3f | %5.2f (%4.2f-%4.2f) | %5.2f (%4.2f-%4.2f) | %6.0f %6.0f | %6.0f %6.0f | %7.1f %s\n",
              format.c_str(), size, rounds, Median(plainWall), Median(plainCpu), Median(engineWall), Median(engineCpu),
              Median(ratio), *std::min_element(ratio.begin(), ratio.end()), *std::max_element(ratio.begin(), ratio.end()),
              Median(cpuRatio), *std::min_element(cpuRatio.begin(), cpuRatio.end()),
              *std::max_element(cpuRatio.begin(), cpuRatio.end()), mib(plainPeak), mib(plainGrowth), mib(enginePeak),
              mib(engineGrowth), double(engineFile.size()) / (1 << 20), engineFile == plainFile ? "same" : "differ");
  std::fflush(stdout);
  std::filesystem::remove(enginePath);
  std::filesystem::remove(plainPath);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  std::string side, format, out, plain = "bytes", dir = std::filesystem::current_path().string();
  std::vector<std::string> sizes = {"2048", "8192"}, roundCounts = {"9", "3"}, formats = {"bmp", "png"};
  int size = 0;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string key = argv[i], value = argv[i + 1];
    if (key == "--side") side = value;
    else if (key == "--size") size = std::atoi(value.c_str());
    else if (key == "--format") format = value;
    else if (key == "--out") out = value;
    else if (key == "--sizes") sizes = Split(value);
    else if (key == "--rounds") roundCounts = Split(value);
    else if (key == "--formats") formats = Split(value);
    else if (key == "--dir") dir = value;
    else if (key == "--plain") plain = value;
    else {
      std::fprintf(stderr, "unknown option %s\n", key.c_str());
      return 2;
    }
  }
  if (side == "pattern") return PatternSide(out);
  if (!side.empty()) {
    if (size < 1 || (format != "bmp" && format != "png") || out.empty()) return 2;
    return side == "engine" ? EngineSide(size, out) : side == "plain" ? PlainSide(size, format == "bmp", plain == "floats", out) : 2;
  }
  const char* threads = std::getenv("LP_NUM_THREADS");
  std::printf("plain side reads %s; LP_NUM_THREADS=%s; seconds per save (median); ratio engine/plain: median (min-max); peak and +save in MiB\n",
              plain == "floats" ? "floats" : "bytes", threads ? threads : "(unset)");
  std::printf("fmt   size  n |  ref wall  ref cpu | our wall  our cpu | wall ratio        | cpu ratio         | ref peak +save | our peak +save | file MiB bytes\n");
  bool ok = true;
  for (size_t i = 0; i < sizes.size(); ++i) {
    const int rounds = std::max(1, std::atoi(roundCounts[std::min(i, roundCounts.size() - 1)].c_str()));
    for (const std::string& f : formats) ok = Compare("/proc/self/exe", std::atoi(sizes[i].c_str()), rounds, f, dir, plain) && ok;
  }
  return ok ? 0 : 1;
}
