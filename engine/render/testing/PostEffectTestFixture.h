// Tests of post effects, draw quads and debug drawing: a started control working in a folder of
// its own, where shaders and textures are written and loaded, with pixel read-back.
#pragma once
#include <filesystem>
#include <fstream>
#include <unistd.h>

#include <functional>

#include "engine/core/Guard.h"
#include "engine/render/testing/RenderTestFixture.h"
#include "platform/gpu/ImageData.h"
#include "platform/gpu/testing/RgbaImageFile.h"
#include "platform/os/Paths.h"

class EffectsTest : public FolderRenderTest {
 protected:
  using Strings = std::vector<std::string>;
  using Pixel4 = std::array<float, 4>;

  // Writes name.hlsl and loads it with the method.
  int LoadShader(Id method, const std::string& name, const std::string& source) {
    WriteFile(name + ".hlsl", source);
    PutText(name);
    return Int(method);
  }
  // A texture of the given RGBA bytes, row by row from the top.
  int LoadTexture(const std::string& name, const std::vector<uint8_t>& rgba, int width, int height) {
    const std::vector<uint8_t> png = gpu::test::RgbaImageFile(gpu::RgbaFileFormat::Png, rgba.data(), width, height);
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
  // A scene to render: a flat material as the default, one triangle from (-1, -1) over (0, 1)
  // to (1, -1) at z = 0 in an instance of the colour, and a camera at (0, 0, -5) looking at the
  // origin. The camera's number.
  int TriangleScene(Pixel4 color) {
    static constexpr char kFlatMaterial[] = R"(
struct VS_to_PS { float4 Pos : SV_POSITION; };
VS_to_PS VS(VS_structure input) {
	VS_to_PS output;
	output.Pos = mul(mul(float4(input.Pos.xyz, 1.0), ObjectToWorld), WorldToImage);
	return output;
}
float4 PS(VS_to_PS input) : SV_TARGET { return InstanceColor; }
)";
    Invoke(Id::Shader_UseAsDefaultMaterialShader, {I(LoadShader(Id::Shader_LoadAsMaterial_InSB, "Flat", kFlatMaterial))});
    const int model = Int(Id::Model_CreateEmpty);
    PutText("Part");
    const int part = Int(Id::Model_Part_Create_InSB, {I(model), I(1)});
    const int triangle = Int(Id::Model_Part_InsertTriangle, {I(model), I(part)});
    const float corners[3][2] = {{-1, -1}, {0, 1}, {1, -1}};
    for (int v = 0; v < 3; v++)
      Invoke(Id::Model_Part_Vertice_SetPos,
             {I(model), I(part), I(triangle), I(v), F(corners[v][0]), F(corners[v][1]), F(0)});
    const int instance = Int(Id::Instance_Create, {I(model)});
    Invoke(Id::Instance_SetColor, {I(instance), F(color[0]), F(color[1]), F(color[2]), F(color[3])});
    const int camera = Int(Id::Camera_Create);
    Invoke(Id::Camera_Place, {I(camera), F(0), F(0), F(-5), F(0), F(0), F(0), F(0), F(1), F(0)});
    return camera;
  }
  EngineCore& Engine() { return m_Ctrl->m_EngineCore; }
  DrawSurface_Struct* Record(int surface) { return Engine().DrawSurfacePointerFromID(surface); }
  // Each step made to throw in turn (the guards' StepFault) while draw() runs: the draw queues
  // "EngineCore::<method>: Access violation while <step>.\n" and nothing else.
  void ExpectEachStepQueuesItsGuardText(const std::string& method, const std::vector<std::string>& steps,
                                        const std::function<void()>& draw) {
    for (const std::string& step : steps) {
      const std::string text = "EngineCore::" + method + ": Access violation while " + step + ".\n";
      const std::u16string wide = FromUtf8(text);
      StepFault fault{wide.c_str()};
      Engine().m_pStepFault = &fault;
      draw();
      Engine().m_pStepFault = nullptr;
      EXPECT_EQ(1, fault.hits) << step;
      EXPECT_EQ(Strings{text}, Messages()) << step;
    }
  }
};

// A material that reads the output's depth copy, so that a scene render copies the depth at once.
inline constexpr char kDepthReadingMaterial[] = R"(
struct VS_to_PS { float4 Pos : SV_POSITION; };
VS_to_PS VS(VS_structure input) {
	VS_to_PS output;
	output.Pos = mul(mul(float4(input.Pos.xyz, 1.0), ObjectToWorld), WorldToImage);
	return output;
}
float4 PS(VS_to_PS input) : SV_TARGET { return InstanceColor * tex_depthBufferCopy.Load(int3(0, 0, 0)).r; }
)";

// Per-channel comparison with a tolerance, for interpolated values.
inline ::testing::AssertionResult Near(const std::array<float, 4>& expected, const std::array<float, 4>& actual,
                                       float tolerance = 1e-3f) {
  for (int i = 0; i < 4; i++)
    if (!(std::abs(expected[i] - actual[i]) <= tolerance))
      return ::testing::AssertionFailure() << "channel " << i << ": expected " << expected[i] << ", got " << actual[i];
  return ::testing::AssertionSuccess();
}
