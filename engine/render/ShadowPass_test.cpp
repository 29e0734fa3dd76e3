// Shadows through whole-scene renders: a spotlight above a ground quad with a box between. The
// depth atlas is read back to see what each light's pass drew where, and the rendered image to
// see the shadow; a reference image of the scene was reviewed by eye. Set
// QUELM_WRITE_REFERENCE_IMAGES=1 to write a new reference instead of comparing.
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <algorithm>

#include "engine/core/Guard.h"
#include "engine/core/ResourceRelease.h"
#include "engine/render/DepthBuffer.h"
#include "platform/os/testing/MessageBoxRecorder.h"
#include "engine/core/VectorMath.h"
#include "engine/render/testing/RenderTestFixture.h"
#include "platform/gpu/Gpu.h"
#include "platform/gpu/ImageData.h"
#include "platform/gpu/testing/RgbaImageFile.h"
#include "platform/os/Paths.h"

namespace {

namespace fs = std::filesystem;
using Strings = std::vector<std::string>;

// Diffuse light of the header's light functions on the instance colour.
constexpr char kLitMaterial[] = R"(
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
  float3 Diffuse;
  Engine_GetDiffuseLight(input.World, normalize(input.Normal), Diffuse);
  return float4(Diffuse * InstanceColor.rgb, 1.0);
}
)";

// The shadow channel's shader: depth only.
constexpr char kDepthMaterial[] = R"(
struct VS_to_PS { float4 Pos : SV_POSITION; };
VS_to_PS VS(VS_structure input) {
  VS_to_PS output;
  output.Pos = mul(mul(float4(input.Pos.xyz, 1.0), ObjectToWorld), WorldToImage);
  return output;
}
float4 PS(VS_to_PS input) : SV_TARGET { return float4(0.0, 0.0, 0.0, 1.0); }
)";

constexpr int kSize = 96;  // the rendered image, square

Float3 Sub(const float a[3], const float b[3]) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }

// Projected depth of a perspective light camera with near 0.5 and far 20 at a view depth z.
float SpotDepth(float z) { return 20.0f / 19.5f * (1.0f - 0.5f / z); }

class ShadowPass : public FolderRenderTest {
 protected:
  void SetUp() override {
    FolderRenderTest::SetUp();
    WriteFile("Lit.hlsl", kLitMaterial);
    WriteFile("Depth.hlsl", kDepthMaterial);
    PutText("Lit.hlsl");
    m_Lit = Int(Id::Shader_LoadAsMaterial_InSB);
    PutText("Depth.hlsl");
    m_Depth = Int(Id::Shader_LoadAsMaterial_InSB);
    Invoke(Id::Shader_UseAsDefaultMaterialShader, {I(m_Lit)});
    Invoke(Id::LightSource_SetAmbientLight, {F(0.1f), F(0.1f), F(0.1f)});
    m_Ground = Model(4.0f, false, true);
    m_Box = Model(0.5f, true, true);
    Instance(m_Ground, 0, 0, 0);
    m_BoxInstance = Instance(m_Box, 0, 1, 0);
    m_Camera = Int(Id::Camera_Create);
    Invoke(Id::Camera_Place, {I(m_Camera), F(0), F(8), F(-4), F(0), F(0), F(0), F(0), F(1), F(0)});
    m_Surface = Int(Id::DrawSurface_CreateFixed, {I(kSize), I(kSize), I(1), I(0)});
    ASSERT_EQ(Strings{}, Messages());
  }
  EngineCore& Engine() { return m_Ctrl->m_EngineCore; }
  LightSource_Struct* Light(int id) { return Engine().LightSourcePointerFromID(id); }

  // A model of one part: a cube of half size h around the origin, or a square of half size h in
  // the plane y = 0; double-sided, or one-sided with the outer faces clockwise seen from outside.
  // The lit shader in channel 0 and, when casting, the depth shader in channel 1.
  int Model(float h, bool cube, bool casting, bool doubleSided = true) {
    const int model = Int(Id::Model_CreateEmpty);
    PutText("Part");
    const int part = Int(Id::Model_Part_Create_InSB, {I(model), I(0)});
    auto quad = [&](const float c[4][3], const float n[3]) {
      const int order[4][3] = {{0, 1, 2}, {0, 2, 3}, {0, 2, 1}, {0, 3, 2}};
      const bool outwardFirst = DotProduct(CrossProduct(Sub(c[1], c[0]), Sub(c[2], c[0])), Float3{n[0], n[1], n[2]}) > 0;
      for (int k = 0; k < (doubleSided ? 4 : 2); ++k) {
        const int* tri = order[outwardFirst ? k : (k + 2) % 4];
        const int t = Int(Id::Model_Part_InsertTriangle, {I(model), I(part)});
        for (int v = 0; v < 3; ++v) {
          const float* p = c[tri[v]];
          Invoke(Id::Model_Part_Vertice_SetPos, {I(model), I(part), I(t), I(v), F(p[0]), F(p[1]), F(p[2])});
          Invoke(Id::Model_Part_Vertice_SetNormal, {I(model), I(part), I(t), I(v), F(n[0]), F(n[1]), F(n[2])});
        }
      }
    };
    if (!cube) {
      const float c[4][3] = {{-h, 0, -h}, {-h, 0, h}, {h, 0, h}, {h, 0, -h}};
      const float up[3] = {0, 1, 0};
      quad(c, up);
    } else {
      // Six faces: for each axis a, the faces at -h and +h.
      for (int a = 0; a < 3; ++a) {
        for (const float s : {-h, h}) {
          const int b = (a + 1) % 3, d = (a + 2) % 3;
          float c[4][3];
          const float corners[4][2] = {{-h, -h}, {-h, h}, {h, h}, {h, -h}};
          for (int k = 0; k < 4; ++k) c[k][a] = s, c[k][b] = corners[k][0], c[k][d] = corners[k][1];
          float n[3] = {0, 0, 0};
          n[a] = s < 0 ? -1.0f : 1.0f;
          quad(c, n);
        }
      }
    }
    Invoke(Id::Model_Part_SetShader, {I(model), I(part), I(0), I(m_Lit)});
    if (casting) Invoke(Id::Model_Part_SetShader, {I(model), I(part), I(1), I(m_Depth)});
    return model;
  }
  int Instance(int model, float x, float y, float z) {
    const int instance = Int(Id::Instance_Create, {I(model)});
    Invoke(Id::Instance_SetPosition, {I(instance), F(x), F(y), F(z)});
    return instance;
  }
  // A round shadow-casting spotlight shining down from (x, 4, z): radius 20, near 0.5, a cone
  // of slope 1 in both directions.
  int Spot(float x, float z, int group, float transparency = 0.0f) {
    return Int(Id::LightSource_Create_Spotlight_RoundAndSoft_Shadowcasting,
               {F(x), F(4), F(z), F(0), F(-1), F(0), F(0), F(0), F(1), F(20), F(1), F(1), F(1), F(1), F(1), F(0.5f),
                F(transparency), I(group)});
  }
  void Render() { Invoke(Id::Camera_RenderScene, {I(m_Camera), I(m_Surface), I(0)}); }

  // The whole atlas, row by row from the top.
  std::vector<float> Atlas() {
    const DepthBuffer& atlas = Engine().m_DepthAtlas;
    return ReadTexels<float>(atlas.pTexture, gpu::DXGI_FORMAT_R32_FLOAT, atlas.Width, atlas.Height);
  }
  // The atlas depth at atlas coordinates (u, v).
  float AtlasAt(const std::vector<float>& atlas, float u, float v) {
    const int w = Engine().m_DepthAtlas.Width;
    return atlas[size_t(int(v * float(w))) * size_t(w) + size_t(int(u * float(w)))];
  }
  // The centre of a light's region, and a point 60 % of the way from there to its top-left corner.
  float RegionCentre(const std::vector<float>& atlas, const LightSource_Struct* l) {
    const float* r = l->DepthAtlasRect;
    return AtlasAt(atlas, (r[0] + r[1]) / 2, (r[2] + r[3]) / 2);
  }
  float RegionNearCorner(const std::vector<float>& atlas, const LightSource_Struct* l) {
    const float* r = l->DepthAtlasRect;
    return AtlasAt(atlas, r[0] + 0.2f * (r[1] - r[0]), r[2] + 0.2f * (r[3] - r[2]));
  }

  // The rendered image's pixel where a world point lands (the camera as the last render left it).
  std::array<float, 4> PixelOf(float x, float y, float z) {
    const Camera_Struct* c = Engine().CameraPointerFromID(m_Camera);
    float p[4] = {x, y, z, 1}, v[4] = {}, q[4] = {};
    for (int col = 0; col < 4; ++col)
      for (int k = 0; k < 4; ++k) v[col] += p[k] * c->m_WorldToCamera[4 * k + col];
    for (int col = 0; col < 4; ++col)
      for (int k = 0; k < 4; ++k) q[col] += v[k] * c->m_CameraToImage[4 * k + col];
    const int px = int((q[0] / q[3] + 1.0f) * 0.5f * kSize), py = int((1.0f - q[1] / q[3]) * 0.5f * kSize);
    Invoke(Id::DrawSurface_GetPixelColor_OutV4, {I(m_Surface), I(px), I(py)});
    return Register1();
  }

  int m_Lit = 0, m_Depth = 0, m_Ground = 0, m_Box = 0, m_BoxInstance = 0, m_Camera = 0, m_Surface = 0;
};

TEST_F(ShadowPass, TheBoxDarkensTheGroundBelowIt) {
  const int light = Spot(0, 0, 0);
  Render();
  EXPECT_EQ(Strings{}, Messages());
  ASSERT_EQ(1, Light(light)->HasShadowAllocation);
  const auto shadowed = PixelOf(0.7f, 0, 0), lit = PixelOf(1.5f, 0, 0);
  EXPECT_NEAR(0.1f, shadowed[0], 0.02f);  // ambient only
  EXPECT_GT(lit[0], 0.3f);
  // The same spotlight without shadows lights both.
  Invoke(Id::LightSource_SetShadowTransparency, {I(light), F(1)});
  Invoke(Id::LightSource_ClearShadows);
  Render();
  EXPECT_EQ(0, Light(light)->HasShadowAllocation);
  EXPECT_GT(PixelOf(0.7f, 0, 0)[0], 0.3f);
}

TEST_F(ShadowPass, ReferenceImageOfTheShadowedScene) {
  Spot(-0.5f, 0.5f, 1);
  Invoke(Id::Instance_SetColor, {I(m_BoxInstance), F(1), F(0.6f), F(0.3f), F(1)});
  Render();
  ASSERT_EQ(Strings{}, Messages());
  const DrawSurface_Struct* s = Engine().DrawSurfacePointerFromID(m_Surface);
  const auto pixels = ReadTexels<std::array<float, 4>>(s->m_pColorBuffer, gpu::DXGI_FORMAT_R32G32B32A32_FLOAT, kSize, kSize);
  ASSERT_EQ(size_t(kSize * kSize), pixels.size());
  std::vector<uint8_t> rgba(pixels.size() * 4);
  for (size_t i = 0; i < pixels.size(); ++i)
    for (size_t c = 0; c < 4; ++c) rgba[4 * i + c] = uint8_t(std::lround(std::clamp(pixels[i][c], 0.0f, 1.0f) * 255));
  const std::string path = std::string(QUELM_SHADOW_TESTDATA) + "/SpotlightOverBox.png";
  if (std::getenv("QUELM_WRITE_REFERENCE_IMAGES")) {
    const auto png = gpu::test::RgbaImageFile(gpu::RgbaFileFormat::Png, rgba.data(), kSize, kSize);
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size()));
    GTEST_SKIP() << "wrote " << path;
  }
  std::ifstream in(path, std::ios::binary);
  const std::vector<uint8_t> file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  gpu::ImageData reference;
  ASSERT_TRUE(gpu::ReadRgbaImage(file.data(), file.size(), reference)) << path;
  ASSERT_EQ(uint32_t(kSize), reference.width);
  ASSERT_EQ(uint32_t(kSize), reference.height);
  int worst = 0;
  size_t at = 0;
  for (size_t i = 0; i < rgba.size(); ++i) {
    const int d = std::abs(int(rgba[i]) - int(reference.subresources[0][i]));
    if (d > worst) worst = d, at = i;
  }
  EXPECT_LE(worst, 3) << "pixel " << at / 4 % kSize << "," << at / 4 / kSize;
}

TEST_F(ShadowPass, TheDepthMapHoldsTheCastersInTheLightsRegion) {
  Invoke(Id::LightSource_SetDepthAtlasResolution, {I(2048)});
  // Slopes 0.5 and 1, near 0.5, radius 10, resolution group 2.
  const int light = Int(Id::LightSource_Create_Spotlight_RoundAndSoft_Shadowcasting,
                        {F(0), F(4), F(0), F(0), F(-1), F(0), F(0), F(0), F(1), F(10), F(1), F(1), F(1), F(0.5f),
                         F(1.0f), F(0.5f), F(0), I(2)});
  Render();
  const LightSource_Struct* l = Light(light);
  ASSERT_EQ(1, l->HasShadowAllocation);
  EXPECT_EQ(1, l->VisibleInLastRender);
  EXPECT_EQ((std::array<float, 4>{0.75f, 1, 0.75f, 1}),
            (std::array<float, 4>{l->DepthAtlasRect[0], l->DepthAtlasRect[1], l->DepthAtlasRect[2], l->DepthAtlasRect[3]}));
  EXPECT_FLOAT_EQ(0.0146484375f, l->ShadowOffset);
  EXPECT_FLOAT_EQ(10.0f / 9.5f, l->ZWCorrection[0]);
  EXPECT_FLOAT_EQ(-5.0f / 9.5f, l->ZWCorrection[1]);
  EXPECT_FLOAT_EQ(0.0625f, Invoke(Id::Debug_GetPartAllocatedOfDepthAtlas).value.fltVal);
  // The map fills the 512 x 512 square from (1536, 1536) and nothing else: the box's top at
  // depth 2.5 in the middle, the ground at depth 4 near the corner.
  const auto atlas = Atlas();
  ASSERT_EQ(size_t(2048 * 2048), atlas.size());
  auto at = [&](int x, int y) { return atlas[size_t(y) * 2048 + size_t(x)]; };
  EXPECT_NEAR(10.0f / 9.5f * (1 - 0.5f / 2.5f), at(1792, 1792), 1e-4f);
  EXPECT_NEAR(10.0f / 9.5f * (1 - 0.5f / 4.0f), at(1560, 1560), 1e-4f);
  for (const auto& [x, y] : {std::pair{1535, 1792}, {1792, 1535}, {1000, 1000}, {0, 0}}) EXPECT_EQ(1.0f, at(x, y));
}

TEST_F(ShadowPass, OnlyChannelOneCastsShadows) {
  const int light = Spot(0, 0, 1);
  struct Case {
    const char* what;
    std::function<void()> change;
    float centre;  // what the middle of the light's map shows
  };
  const int plainBox = Model(0.5f, true, false);
  const Case cases[] = {
      {"box casting", [] {}, SpotDepth(2.5f)},
      {"box invisible in channel 1", [&] { Invoke(Id::Instance_SetVisibility, {I(m_BoxInstance), I(1), I(0)}); },
       SpotDepth(4.0f)},
      {"box without a channel-1 shader",
       [&] {
         Invoke(Id::Instance_SetVisibility, {I(m_BoxInstance), I(1), I(1)});
         Invoke(Id::Instance_Delete, {I(m_BoxInstance)});
         m_BoxInstance = Instance(plainBox, 0, 1, 0);
       },
       SpotDepth(4.0f)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.change();
    Invoke(Id::LightSource_ClearShadows);
    Render();
    EXPECT_EQ(Strings{}, Messages());
    const auto atlas = Atlas();
    EXPECT_NEAR(c.centre, RegionCentre(atlas, Light(light)), 1e-4f);
    EXPECT_NEAR(SpotDepth(4.0f), RegionNearCorner(atlas, Light(light)), 1e-4f);
  }
}

TEST_F(ShadowPass, MirroredInstancesCastWithTheirOtherSide) {
  const int light = Spot(0, 0, 1);
  Invoke(Id::Instance_Delete, {I(m_BoxInstance)});
  m_BoxInstance = Instance(Model(0.5f, true, true, false), 0, 1, 0);
  // A one-sided box: the light sees the outside of its top, or, mirrored, the inside of its bottom.
  const std::pair<int, float> cases[] = {{0, SpotDepth(2.5f)}, {1, SpotDepth(3.5f)}};
  for (auto [mirrored, centre] : cases) {
    Invoke(Id::Instance_SetMirrored, {I(m_BoxInstance), I(mirrored)});
    Invoke(Id::LightSource_ClearShadows);
    Render();
    EXPECT_NEAR(centre, RegionCentre(Atlas(), Light(light)), 1e-4f) << "mirrored " << mirrored;
  }
  EXPECT_EQ(Strings{}, Messages());
}

TEST_F(ShadowPass, MapsAreKeptUntilTheShadowsAreCleared) {
  const int light = Spot(0, 0, 1);
  Render();
  const auto first = Atlas();
  EXPECT_NEAR(SpotDepth(2.5f), RegionCentre(first, Light(light)), 1e-4f);
  // Moving the light keeps the old map: its shadow stays where it was drawn.
  Invoke(Id::LightSource_SetPos, {I(light), F(2), F(4), F(0)});
  Render();
  EXPECT_EQ(first, Atlas());
  // Rendering one instance draws no maps and counts nothing.
  Invoke(Id::LightSource_ClearShadows);
  Invoke(Id::Camera_RenderInstance, {I(m_Camera), I(m_Surface), I(m_BoxInstance), I(0), I(0), I(0), I(1), F(1), F(1),
                                     F(1), F(1), I(-1)});
  EXPECT_EQ(0, Light(light)->HasShadowAllocation);
  EXPECT_EQ(0.0f, Engine().m_PartAllocatedOfDepthAtlas);
  const auto cleared = Atlas();
  EXPECT_EQ(1.0f, RegionCentre(cleared, Light(light)));
  // The next scene render draws the map again, from where the light is now: the box is off its axis.
  Render();
  EXPECT_EQ(1, Light(light)->HasShadowAllocation);
  EXPECT_NEAR(SpotDepth(4.0f), RegionCentre(Atlas(), Light(light)), 1e-4f);
  EXPECT_EQ(Strings{}, Messages());
}

TEST_F(ShadowPass, AFullAtlasRefusesAndTriesAgainNextRender) {
  std::vector<int> lights;
  for (int i = 0; i < 5; ++i) lights.push_back(Spot(0, 0, 1));
  Render();
  std::vector<std::array<float, 4>> rects;
  for (int i = 0; i < 4; ++i) {
    const float* r = Light(lights[size_t(i)])->DepthAtlasRect;
    EXPECT_EQ(1, Light(lights[size_t(i)])->HasShadowAllocation);
    rects.push_back({r[0], r[1], r[2], r[3]});
  }
  EXPECT_EQ((std::array<float, 4>{0.5f, 1, 0.5f, 1}), rects[0]);  // bottom-right first
  std::sort(rects.begin(), rects.end());
  EXPECT_EQ(rects.end(), std::adjacent_find(rects.begin(), rects.end()));
  EXPECT_EQ(0, Light(lights[4])->HasShadowAllocation);
  EXPECT_EQ(1, Light(lights[4])->VisibleInLastRender);
  EXPECT_EQ(1, Int(Id::Debug_WasDepthAtlasAllocationDenied));
  EXPECT_FLOAT_EQ(1.0f, Invoke(Id::Debug_GetPartAllocatedOfDepthAtlas).value.fltVal);
  // A deleted light's square stays taken until the shadows are cleared.
  Invoke(Id::LightSource_Delete, {I(lights[0])});
  Invoke(Id::LightSource_SetResolutionGroup, {I(lights[4]), I(4)});
  Render();
  EXPECT_EQ(0, Light(lights[4])->HasShadowAllocation);
  Invoke(Id::LightSource_ClearShadows);
  EXPECT_EQ(0, Int(Id::Debug_WasDepthAtlasAllocationDenied));
  Render();
  EXPECT_EQ(1, Light(lights[4])->HasShadowAllocation);
  EXPECT_EQ(0, Int(Id::Debug_WasDepthAtlasAllocationDenied));

  // Group 0 rendered first takes the whole atlas; every other light in the cycle is refused.
  for (size_t i = 1; i < lights.size(); ++i) Invoke(Id::LightSource_Delete, {I(lights[i])});
  const int whole = Spot(0, 0, 0);
  const int other = Spot(0, 0, 3);
  Invoke(Id::LightSource_ClearShadows);
  Render();
  const float* r = Light(whole)->DepthAtlasRect;
  EXPECT_EQ((std::array<float, 4>{0, 1, 0, 1}), (std::array<float, 4>{r[0], r[1], r[2], r[3]}));
  EXPECT_EQ(0, Light(other)->HasShadowAllocation);
  EXPECT_EQ(1, Int(Id::Debug_WasDepthAtlasAllocationDenied));
  EXPECT_FLOAT_EQ(1.0f, Engine().m_PartAllocatedOfDepthAtlas);
}

TEST_F(ShadowPass, LightsWithoutAMapToRender) {
  const int clear = Spot(0, 0, 1, 0.999f);
  const int opaque = Spot(0, 0, 1, 1.0f);
  const int disabled = Spot(0, 0, 1);
  Invoke(Id::LightSource_SetEnabled, {I(disabled), I(0)});
  const int dark = Spot(0, 0, 1);
  Invoke(Id::LightSource_SetColor, {I(dark), F(0.0000005f), F(-0.0000005f), F(0)});
  Render();
  for (const int l : {clear, opaque}) {
    EXPECT_EQ(1, Light(l)->VisibleInLastRender);
    EXPECT_EQ(0, Light(l)->HasShadowAllocation);
  }
  for (const int l : {disabled, dark}) {
    EXPECT_EQ(0, Light(l)->VisibleInLastRender);
    EXPECT_EQ(0, Light(l)->HasShadowAllocation);
  }
  EXPECT_EQ(0.0f, Engine().m_PartAllocatedOfDepthAtlas);
  EXPECT_EQ(0, Engine().m_DepthAtlasAllocationDenied);
  // Enabled again, the light renders its map in the next render that sees it.
  Invoke(Id::LightSource_SetEnabled, {I(disabled), I(1)});
  Render();
  EXPECT_EQ(1, Light(disabled)->HasShadowAllocation);
  EXPECT_FLOAT_EQ(0.25f, Engine().m_PartAllocatedOfDepthAtlas);
  // Disabled again, it keeps its map.
  Invoke(Id::LightSource_SetEnabled, {I(disabled), I(0)});
  Render();
  EXPECT_EQ(1, Light(disabled)->HasShadowAllocation);
  EXPECT_EQ(Strings{}, Messages());
}

TEST_F(ShadowPass, WithoutAnAtlasTextureALightStaysShadowless) {
  const int light = Spot(0, 0, 1);
  // The atlas keeps its size but lost its texture, as when the device refused to create it.
  DepthBuffer_Release(&Engine().m_DepthAtlas);
  Render();
  EXPECT_EQ(1, Light(light)->VisibleInLastRender);
  EXPECT_EQ(0, Light(light)->HasShadowAllocation);
  EXPECT_EQ(0.0f, Engine().m_PartAllocatedOfDepthAtlas);
  // Lit as a plain spotlight, not darkened by a map that does not exist.
  EXPECT_GT(PixelOf(0.7f, 0, 0)[0], 0.3f);
  EXPECT_EQ(Strings{}, Messages());
}

TEST_F(ShadowPass, AShadowStepThatThrowsQueuesItsGuardText) {
  // Each step of an instance's shadow made to throw in turn: its text is queued once per casting
  // instance (ground and box) and the render goes on.
  const int light = Spot(0, 0, 0);
  const char16_t* const steps[] = {
      u"RenderShadow: Access violation was detected when getting the current model.",
      u"RenderShadow: Access violation was detected after getting the current model.",
      u"RenderShadow: Access violation was detected when updating per object constant buffer.",
      u"RenderShadow: Access violation was detected when flipping faces on mirrored objects.",
      u"RenderShadow: Access violation was detected when rendering in the model class.",
      u"RenderOneStep: Access violation was detected when rendering a shadow."};
  for (const char16_t* step : steps) {
    Invoke(Id::LightSource_ClearShadows);
    StepFault fault{step};
    Engine().m_pStepFault = &fault;
    Render();
    Engine().m_pStepFault = nullptr;
    EXPECT_EQ(1, Light(light)->HasShadowAllocation);
    EXPECT_EQ(Strings(2, ToUtf8(step)), Messages());
  }
}

TEST_F(ShadowPass, AFailedReleaseOfOneDepthBufferObjectShowsItsBoxAndReleasesTheOthers) {
  const char16_t* const steps[] = {u"Access violation in DepthBuffer_Release when releasing the depth buffer.",
                                   u"Access violation in DepthBuffer_Release when releasing the depth stencil view.",
                                   u"Access violation in DepthBuffer_Release when releasing the shader resource view."};
  for (int k = 0; k < 3; ++k) {
    DepthBuffer atlas = Engine().m_DepthAtlas;
    Engine().m_DepthAtlas = {};
    DepthBuffer_SetSize(Engine(), &Engine().m_DepthAtlas, 64, 64);
    DepthBuffer& b = Engine().m_DepthAtlas;
    void* const objects[3] = {b.pTexture, b.pDepthStencilView, b.pShaderResourceView};
    MessageBoxRecorder boxes;
    StepFault fault{steps[k]};
    DepthBuffer_Release(&b, &fault);
    ASSERT_EQ(1u, boxes.Boxes().size());
    EXPECT_EQ(u"Error!", boxes.Boxes()[0].caption);
    EXPECT_EQ(steps[k], boxes.Boxes()[0].text);
    void* const left[3] = {b.pTexture, b.pDepthStencilView, b.pShaderResourceView};
    for (int i = 0; i < 3; ++i) EXPECT_EQ(i == k ? objects[i] : nullptr, left[i]) << k << " " << i;
    DepthBuffer_Release(&b);
    Engine().m_DepthAtlas = atlas;
  }
  EXPECT_EQ(Strings{}, Messages());
}

TEST_F(ShadowPass, TheShadowCastingSunDrawsAnOrthographicMap) {
  const int sun = Int(Id::LightSource_Create_Sun_Shadowcasting_SingleLayer,
                      {F(0), F(10), F(0), F(0), F(-1), F(0), F(0), F(0), F(1), F(0), F(20), F(1), F(1), F(1), F(5), F(4),
                       F(0), I(1), F(0.3f), F(0.2f)});
  Render();
  const LightSource_Struct* l = Light(sun);
  ASSERT_EQ(1, l->HasShadowAllocation);
  EXPECT_FLOAT_EQ(0.3f, l->ZWCorrection[0]);
  EXPECT_FLOAT_EQ(0.2f, l->ZWCorrection[1]);
  EXPECT_FLOAT_EQ(5 * 7.5f / 512, l->ShadowOffset);
  const auto atlas = Atlas();
  // The box's top at 8.5 below the sun, the ground at 10, of a depth range 0 to 20.
  EXPECT_NEAR(8.5f / 20, RegionCentre(atlas, l), 1e-4f);
  EXPECT_NEAR(10.0f / 20, RegionNearCorner(atlas, l), 1e-4f);
  EXPECT_EQ(Strings{}, Messages());
}

}  // namespace
