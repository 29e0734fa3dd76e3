// Tests of post effects, draw quads and debug drawing: a started control working in a folder of
// its own, where shaders and textures are written and loaded, with pixel read-back.
#pragma once
#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "engine/render/RenderTestFixture.h"
#include "platform/gpu/ImageData.h"
#include "platform/os/Paths.h"

class EffectsTest : public RenderTest {
 protected:
  using Strings = std::vector<std::string>;
  using Pixel4 = std::array<float, 4>;

  void SetUp() override {
    RenderTest::SetUp();
    m_Dir = std::filesystem::temp_directory_path() /
            ("quelm_effects_" + std::to_string(getpid()) + "_" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(m_Dir);
    std::filesystem::create_directories(m_Dir);
    m_OldFolder = GetCurrentDirectoryW();
    SetCurrentDirectoryW(FromUtf8(m_Dir.string()).c_str());
  }
  void TearDown() override {
    SetCurrentDirectoryW(m_OldFolder.c_str());
    std::filesystem::remove_all(m_Dir);
    RenderTest::TearDown();
  }

  // Writes name.hlsl and loads it with the method.
  int LoadShader(Id method, const std::string& name, const std::string& source) {
    std::ofstream(m_Dir / (name + ".hlsl")) << source;
    PutText(name);
    return Int(method);
  }
  // A texture of the given RGBA bytes, row by row from the top.
  int LoadTexture(const std::string& name, const std::vector<uint8_t>& rgba, int width, int height) {
    const std::vector<uint8_t> png = gpu::WriteStbImage(gpu::StbFormat::Png, rgba.data(), width, height);
    std::ofstream(m_Dir / (name + ".png"), std::ios::binary)
        .write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size()));
    PutText(name);
    return Int(Id::Texture_Load_InSB);
  }
  int Surface(int width, int height, int depthBuffers = 0, bool extraColor = false) {
    return Int(Id::DrawSurface_CreateFixed, {I(width), I(height), I(depthBuffers), VariantBool(extraColor)});
  }
  void Fill(int surface, Pixel4 c) {
    Invoke(Id::DrawSurface_FillWithColor, {I(surface), F(c[0]), F(c[1]), F(c[2]), F(c[3])});
  }
  Pixel4 Pixel(int surface, int x, int y) {
    Invoke(Id::DrawSurface_GetPixelColor_OutV4, {I(surface), I(x), I(y)});
    return Register1();
  }
  EngineCore& Engine() { return m_Ctrl->m_EngineCore; }
  DrawSurface_Struct* Record(int surface) { return Engine().DrawSurfacePointerFromID(surface); }

  std::filesystem::path m_Dir;
  WString m_OldFolder;
};

// Per-channel comparison with a tolerance, for interpolated values.
inline ::testing::AssertionResult Near(const std::array<float, 4>& expected, const std::array<float, 4>& actual,
                                       float tolerance = 1e-3f) {
  for (int i = 0; i < 4; i++)
    if (!(std::abs(expected[i] - actual[i]) <= tolerance))
      return ::testing::AssertionFailure() << "channel " << i << ": expected " << expected[i] << ", got " << actual[i];
  return ::testing::AssertionSuccess();
}
