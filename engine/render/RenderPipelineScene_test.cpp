// A whole lit scene through the control's interface, as a host builds one: two boxes on a
// ground, a shadow-casting spotlight, a coloured point light and ambient light, seen by a
// camera from above. The rendered image is compared with a reference reviewed by eye; set
// QUELM_WRITE_REFERENCE_IMAGES=1 to write a new reference instead of comparing.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>

#include "engine/render/LightSource.h"
#include "engine/render/testing/RenderPipelineTestSupport.h"
#include "platform/gpu/ImageData.h"
#include "platform/gpu/testing/RgbaImageFile.h"

namespace {

using Strings = std::vector<std::string>;

// Diffuse and specular light of the header's functions on the instance colour.
constexpr char kShinyMaterial[] = R"(
struct VS_to_PS { float4 Pos : SV_POSITION; float3 World : TEXCOORD0; float3 Normal : NORMAL; };
VS_to_PS VS(VS_structure input) {
  VS_to_PS output;
  float4 world = mul(float4(input.Pos.xyz, 1.0), ObjectToWorld);
  output.World = world.xyz;
  output.Normal = mul(float4(input.Normal, 0.0), ObjectToWorld).xyz;
  output.Pos = mul(world, WorldToImage);
  return output;
}
float4 PS(VS_to_PS input) : SV_TARGET {
  float3 Diffuse, Specular;
  Engine_GetDiffuseAndSpecularLight(input.World, normalize(input.Normal), 16.0, Diffuse, Specular);
  return float4(Diffuse * InstanceColor.rgb + Specular * 0.25, 1.0);
}
)";

// What the shadow pass draws in shader channel 1: depth only.
constexpr char kCasterMaterial[] = R"(
float4 VS(VS_structure input) : SV_POSITION { return mul(mul(float4(input.Pos.xyz, 1.0), ObjectToWorld), WorldToImage); }
float4 PS(float4 p : SV_POSITION) : SV_TARGET { return float4(1.0, 1.0, 1.0, 1.0); }
)";

constexpr int kWidth = 192, kHeight = 128;

struct V3 {
  float x, y, z;
};

class LitScene : public MaterialFolderTest {
 protected:
  void SetUp() override {
    MaterialFolderTest::SetUp();
    UseAsDefaultMaterial(LoadMaterial("Shiny.hlsl", kShinyMaterial));
    m_Caster = LoadMaterial("Caster.hlsl", kCasterMaterial);
  }

  // One triangle facing the side of n (front faces wind clockwise as seen from outside).
  void Triangle(int model, V3 a, V3 b, V3 c, V3 n) {
    const V3 ab{b.x - a.x, b.y - a.y, b.z - a.z}, ac{c.x - a.x, c.y - a.y, c.z - a.z};
    const V3 cross{ab.y * ac.z - ab.z * ac.y, ab.z * ac.x - ab.x * ac.z, ab.x * ac.y - ab.y * ac.x};
    if (cross.x * n.x + cross.y * n.y + cross.z * n.z < 0) std::swap(b, c);
    const int t = Int(Id::Model_Part_InsertTriangle, {I(model), I(0)});
    const V3 corners[3] = {a, b, c};
    for (int v = 0; v < 3; v++) {
      Invoke(Id::Model_Part_Vertice_SetPos, {I(model), I(0), I(t), I(v), F(corners[v].x), F(corners[v].y), F(corners[v].z)});
      Invoke(Id::Model_Part_Vertice_SetNormal, {I(model), I(0), I(t), I(v), F(n.x), F(n.y), F(n.z)});
    }
  }
  // A box of half sizes h around the origin, or only its top face for a ground.
  int Box(V3 h, bool topOnly) {
    const int model = Int(Id::Model_CreateEmpty);
    PutText("Faces");
    Int(Id::Model_Part_Create_InSB, {I(model), I(12)});
    Invoke(Id::Model_Part_SetShader, {I(model), I(0), I(1), I(m_Caster)});
    for (int axis = 0; axis < 3; axis++) {
      for (float side : {1.0f, -1.0f}) {
        if (topOnly && !(axis == 1 && side > 0)) continue;
        float n[3] = {0, 0, 0};
        n[axis] = side;
        const int u = (axis + 1) % 3, w = (axis + 2) % 3;
        const float half[3] = {h.x, h.y, h.z};
        auto corner = [&](float su, float sw) {
          float p[3];
          p[axis] = side * half[axis];
          p[u] = su * half[u];
          p[w] = sw * half[w];
          return V3{p[0], p[1], p[2]};
        };
        const V3 normal{n[0], n[1], n[2]};
        Triangle(model, corner(-1, -1), corner(1, -1), corner(1, 1), normal);
        Triangle(model, corner(-1, -1), corner(1, 1), corner(-1, 1), normal);
      }
    }
    return model;
  }
  int Place(int model, V3 at, float r, float g, float b) {
    const int instance = Int(Id::Instance_Create, {I(model)});
    Invoke(Id::Instance_SetPosition, {I(instance), F(at.x), F(at.y), F(at.z)});
    Invoke(Id::Instance_SetColor, {I(instance), F(r), F(g), F(b), F(1)});
    return instance;
  }

  int m_Caster = 0;
};

// The device compiles the material shaders for the light types and the length of each render's
// light list. A light of each type, alone in the list, lights the scene exactly as it does beside
// a black light of every type, which the shaders compiled for all seven types draw, and beside
// more black lights than a list whose length the shaders are compiled for.
TEST_F(LitScene, EachLightTypeDrawsAsBesideAllTypes) {
  Place(Box({3, 0, 3}, true), {0, 0, 0}, 0.8f, 0.8f, 0.8f);
  Place(Box({0.5f, 0.5f, 0.5f}, false), {-0.8f, 0.5f, 0}, 1.0f, 0.55f, 0.25f);
  const int camera = Int(Id::Camera_Create);
  Invoke(Id::Camera_Place, {I(camera), F(0.5f), F(3.5f), F(-5.5f), F(0), F(0.3f), F(0), F(0), F(1), F(0)});
  const int surface = Int(Id::DrawSurface_CreateFixed, {I(kWidth), I(kHeight), I(1), I(0)});
  // The atlas spotlights project a light atlas of quarters in grey, red, green and blue.
  const uint8_t atlas[16] = {200, 200, 200, 255, 255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255};
  const std::vector<uint8_t> png = gpu::test::RgbaImageFile(gpu::RgbaFileFormat::Png, atlas, 2, 2);
  std::ofstream(m_Dir / "Atlas.png", std::ios::binary).write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size()));
  PutText("Atlas.png");
  Invoke(Id::Texture_UseAsLightProjectionAtlas, {I(Int(Id::Texture_Load_InSB))});
  using Make = std::function<int(float)>;
  // Each light shines on the ground and the box; c is its colour's every channel.
  const Make kinds[] = {
      [this](float c) {
        return Int(Id::LightSource_Create_Point_Shadowless, {F(1.5f), F(1.2f), F(-1.5f), F(5), F(c), F(c), F(c)});
      },
      [this](float c) {
        return Int(Id::LightSource_Create_Sun_Shadowless, {F(0.3f), F(-1), F(0.4f), F(c), F(c), F(c)});
      },
      [this](float c) {
        return Int(Id::LightSource_Create_Spotlight_RoundAndSoft_Shadowless,
                     {F(-2.5f), F(4), F(-1.5f), F(0.5f), F(-0.8f), F(0.3f), F(0), F(1), F(0), F(15), F(c), F(c), F(c),
                      F(1.2f), F(1.2f)});
      },
      [this](float c) {
        return Int(Id::LightSource_Create_Spotlight_Atlas_Shadowless,
                     {F(-2.5f), F(4), F(-1.5f), F(0.5f), F(-0.8f), F(0.3f), F(0), F(1), F(0), F(15), F(c), F(c), F(c),
                      F(1.2f), F(1.2f), F(0), F(1), F(0), F(1)});
      },
      [this](float c) {
        return Int(Id::LightSource_Create_Spotlight_RoundAndSoft_Shadowcasting,
                     {F(-2.5f), F(4), F(-1.5f), F(0.5f), F(-0.8f), F(0.3f), F(0), F(1), F(0), F(15), F(c), F(c), F(c),
                      F(1.2f), F(1.2f), F(0.5f), F(0.2f), I(2)});
      },
      [this](float c) {
        return Int(Id::LightSource_Create_Spotlight_Atlas_Shadowcasting,
                     {F(2.5f), F(4), F(-1.5f), F(-0.5f), F(-0.8f), F(0.3f), F(0), F(1), F(0), F(15), F(c), F(c), F(c),
                      F(1.2f), F(1.2f), F(0), F(1), F(0), F(1), F(0.5f), F(0.2f), I(2)});
      },
      [this](float c) {
        return Int(Id::LightSource_Create_Sun_Shadowcasting_SingleLayer,
                     {F(0), F(5), F(0), F(0.2f), F(-1), F(0.1f), F(0), F(0), F(1), F(0.5f), F(20), F(c), F(c), F(c),
                      F(4), F(4), F(0.3f), I(2), F(0.5f), F(0.2f)});
      },
  };
  auto render = [&] {
    Invoke(Id::Camera_RenderScene, {I(camera), I(surface), I(0)});
    const DrawSurface_Struct* s = m_Ctrl->m_EngineCore.DrawSurfacePointerFromID(surface);
    return ReadTexels<std::array<float, 4>>(s->m_pColorBuffer, gpu::DXGI_FORMAT_R32G32B32A32_FLOAT, kWidth, kHeight);
  };
  const auto dark = render();
  for (size_t type = 0; type < std::size(kinds); type++) {
    Invoke(Id::LightSource_ClearShadows);
    std::vector<int> lights = {kinds[type](0.9f)};
    const auto alone = render();
    for (const Make& make : kinds) lights.push_back(make(0));
    const auto besideAll = render();
    while (lights.size() <= size_t(kSpecializedLightCount)) lights.push_back(kinds[0](0));
    const auto longList = render();
    ASSERT_EQ(Strings{}, Messages()) << "type " << type;
    ASSERT_EQ(size_t(kWidth * kHeight), alone.size());
    EXPECT_NE(dark, alone) << "type " << type << " lights the scene";
    size_t differ = 0, differLong = 0;
    for (size_t i = 0; i < alone.size(); i++) differ += alone[i] != besideAll[i], differLong += alone[i] != longList[i];
    EXPECT_EQ(0u, differ) << "pixels of type " << type << " alone that differ beside all types";
    EXPECT_EQ(0u, differLong) << "pixels of type " << type << " alone that differ in a long list";
    for (int light : lights) Invoke(Id::LightSource_Delete, {I(light)});
  }
}

TEST_F(LitScene, MatchesTheReviewedImage) {
  Place(Box({3, 0, 3}, true), {0, 0, 0}, 0.8f, 0.8f, 0.8f);
  Place(Box({0.5f, 0.5f, 0.5f}, false), {-0.8f, 0.5f, 0}, 1.0f, 0.55f, 0.25f);
  Place(Box({0.25f, 0.9f, 0.25f}, false), {1.0f, 0.9f, 0.6f}, 0.3f, 0.7f, 1.0f);
  Invoke(Id::LightSource_SetAmbientLight, {F(0.12f), F(0.12f), F(0.15f)});
  Int(Id::LightSource_Create_Spotlight_RoundAndSoft_Shadowcasting,
      {F(-2.5f), F(4), F(-1.5f), F(0.5f), F(-0.8f), F(0.3f), F(0), F(1), F(0), F(15), F(1), F(0.95f), F(0.85f), F(1.2f),
       F(1.2f), F(0.5f), F(0), I(0)});
  Int(Id::LightSource_Create_Point_Shadowless, {F(2.5f), F(1.2f), F(-2), F(5), F(0.2f), F(0.35f), F(0.8f)});
  const int camera = Int(Id::Camera_Create);
  Invoke(Id::Camera_Place, {I(camera), F(0.5f), F(3.5f), F(-5.5f), F(0), F(0.3f), F(0), F(0), F(1), F(0)});
  Invoke(Id::Enviroment_SetBackgroundColor, {F(0.05f), F(0.07f), F(0.12f), F(1)});
  const int surface = Int(Id::DrawSurface_CreateFixed, {I(kWidth), I(kHeight), I(1), I(0)});
  Invoke(Id::Camera_RenderScene, {I(camera), I(surface), I(0)});
  ASSERT_EQ(Strings{}, Messages());
  EXPECT_EQ(3, m_Ctrl->m_EngineCore.m_LastNumberOfVisibleInstances);
  EXPECT_EQ(2, m_Ctrl->m_EngineCore.m_LastNumberOfVisibleLightSources);

  PutText("Scene.png");
  ASSERT_EQ(1, Int(Id::DrawSurface_SaveToFile_InSB, {I(surface)}));
  std::ifstream saved(m_Dir / "Scene.png", std::ios::binary);
  const std::vector<uint8_t> png((std::istreambuf_iterator<char>(saved)), std::istreambuf_iterator<char>());
  const std::string path = std::string(QUELM_CAMERA_TESTDATA) + "/LitScene.png";
  if (std::getenv("QUELM_WRITE_REFERENCE_IMAGES")) {
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size()));
    GTEST_SKIP() << "wrote " << path;
  }
  std::ifstream in(path, std::ios::binary);
  const std::vector<uint8_t> file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  gpu::ImageData rendered, reference;
  ASSERT_TRUE(gpu::ReadRgbaImage(png.data(), png.size(), rendered));
  ASSERT_TRUE(gpu::ReadRgbaImage(file.data(), file.size(), reference)) << path;
  ASSERT_EQ(reference.width, rendered.width);
  ASSERT_EQ(reference.height, rendered.height);
  const std::vector<uint8_t>& a = rendered.subresources[0];
  const std::vector<uint8_t>& b = reference.subresources[0];
  ASSERT_EQ(a.size(), b.size());
  int worst = 0;
  size_t at = 0;
  for (size_t i = 0; i < a.size(); ++i) {
    const int d = std::abs(int(a[i]) - int(b[i]));
    if (d > worst) worst = d, at = i;
  }
  EXPECT_LE(worst, 3) << "pixel " << at / 4 % kWidth << "," << at / 4 / kWidth;
}

}  // namespace
