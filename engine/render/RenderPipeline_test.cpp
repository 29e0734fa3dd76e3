// The camera render pipeline through the control's interface: argument checks and their
// message order, what a render leaves in the output surface and the engine, the distance sort,
// the light list and the swap chain.
#include <cmath>
#include <cstring>
#include <limits>

#include "testing/EngineTestAccess.h"
#include "engine/models/ModelStructs.h"
#include "engine/render/RenderPipeline.h"
#include "engine/render/testing/RenderPipelineTestSupport.h"

namespace {

using Strings = std::vector<std::string>;
using Pixel = std::array<float, 4>;

// Draws every part in the instance's colour, clipped by the camera's cutting plane.
constexpr char kFlatMaterial[] = R"(
struct VS_to_PS { float4 Pos : SV_POSITION; float3 World : TEXCOORD0; };
VS_to_PS VS(VS_structure input) {
  VS_to_PS output;
  float4 world = mul(float4(input.Pos.xyz, 1.0), ObjectToWorld);
  output.World = world.xyz;
  output.Pos = mul(world, WorldToImage);
  return output;
}
float4 PS(VS_to_PS input) : SV_TARGET {
  UseCuttingPlane(input.World)
  return InstanceColor;
}
)";

class RenderPipeline : public MaterialFolderTest {
 protected:
  void SetUp() override {
    MaterialFolderTest::SetUp();
    m_Flat = LoadMaterial("Flat.hlsl", kFlatMaterial);
    UseAsDefaultMaterial(m_Flat);
    ASSERT_EQ(Strings{}, Messages());
  }
  EngineCore& Engine() { return m_Ctrl->m_EngineCore; }
  int CreateFixed(int w, int h, int depth = 1, int extra = 0) {
    return Int(Id::DrawSurface_CreateFixed, {I(w), I(h), I(depth), I(extra)});
  }
  DrawSurface_Struct* Surface(int id) { return Engine().DrawSurfacePointerFromID(id); }
  Pixel PixelAt(int surface, int x, int y) {
    Invoke(Id::DrawSurface_GetPixelColor_OutV4, {I(surface), I(x), I(y)});
    return Register1();
  }
  // A camera at (0, 0, -5) looking at the origin with y up.
  int Camera() {
    const int c = Int(Id::Camera_Create);
    Invoke(Id::Camera_Place, {I(c), F(0), F(0), F(-5), F(0), F(0), F(0), F(0), F(1), F(0)});
    return c;
  }
  // A model with one part of one triangle per entry of parts (empty parts have no triangle).
  int Model(std::initializer_list<int> trianglesPerPart) {
    const int model = Int(Id::Model_CreateEmpty);
    for (int triangles : trianglesPerPart) {
      PutText("Part");
      const int part = Int(Id::Model_Part_Create_InSB, {I(model), I(triangles)});
      for (int t = 0; t < triangles; t++) {
        const int triangle = Int(Id::Model_Part_InsertTriangle, {I(model), I(part)});
        const float corners[3][2] = {{-1, -1}, {0, 1}, {1, -1}};
        for (int v = 0; v < 3; v++)
          Invoke(Id::Model_Part_Vertice_SetPos,
                 {I(model), I(part), I(triangle), I(v), F(corners[v][0]), F(corners[v][1]), F(0)});
      }
    }
    return model;
  }
  // An instance record of the model at a position (made as the instance family makes one, so
  // that the pipeline can be tested on its own).
  Instance_Struct* Instance(int model, float x, float y, float z) {
    Instance_Struct* instance = engine_test::CreateRecord<Instance_Struct>(Engine());
    instance->m_pModel = Engine().ModelPointerFromID(model);
    instance->m_pModel->Header.UseCount++;
    instance->m_System[12] = x;
    instance->m_System[13] = y;
    instance->m_System[14] = z;
    return instance;
  }
  int RenderScene(int camera, int surface, int channel = 0) {
    Invoke(Id::Camera_RenderScene, {I(camera), I(surface), I(channel)});
    return 0;
  }
  int m_Flat = 0;

  void RenderInstance(int camera, int surface, int instance, int shader, int filter, int method, int useDepth,
                      int part) {
    Invoke(Id::Camera_RenderInstance, {I(camera), I(surface), I(instance), I(shader), I(filter), I(method),
                                       I(useDepth), F(1), F(1), F(1), F(1), I(part)});
  }
};

TEST_F(RenderPipeline, RenderSceneChecksItsArguments) {
  const int camera = Camera();
  const int surface = CreateFixed(4, 4);
  const int noDepth = CreateFixed(4, 4, 0);
  const int used = CreateFixed(4, 4);
  Surface(used)->m_MaterialUseCount = 1;
  struct Case {
    int camera, surface, channel;
    Strings messages;
  };
  const Case cases[] = {
      {9999, 8888, 0,
       {"9999 is out of bound for the reference numbers.", "8888 is out of bound for the reference numbers.",
        "Camera_RenderScene: InputCamera equals 9999 and is not a valid Camera reference."}},
      {camera, camera, 0,
       {std::to_string(camera) + " does not refer to a DrawSurface.",
        "Camera_RenderScene: OutputSurface equals " + std::to_string(camera) +
            " and is not a valid DrawSurface reference."}},
      {camera, noDepth, 0,
       {"Camera_RenderScene: The draw surface reference OutputSurface does not have a depth buffer."}},
      {camera, used, 0,
       {"Camera_RenderScene: Rendering the world to a draw surface that is used in a material require the draw surface to be created with an extra color buffer."}},
      {camera, surface, 16, {"Camera_RenderScene: ShaderChannel 16 was out of bound [0..15]."}},
      {camera, surface, -1, {"Camera_RenderScene: ShaderChannel -1 was out of bound [0..15]."}},
  };
  for (const Case& c : cases) {
    RenderScene(c.camera, c.surface, c.channel);
    EXPECT_EQ(c.messages, Messages()) << c.surface << " " << c.channel;
    EXPECT_EQ(0, Surface(surface)->m_HasContent) << "nothing was rendered";
  }
  // With an extra colour buffer a surface used in a material can be rendered into.
  const int usedTwice = CreateFixed(4, 4, 1, 1);
  Surface(usedTwice)->m_MaterialUseCount = 1;
  RenderScene(camera, usedTwice);
  EXPECT_EQ(Strings{}, Messages());
  EXPECT_EQ(1, Surface(usedTwice)->m_HasContent);
}

TEST_F(RenderPipeline, RenderInstanceChecksItsArguments) {
  const int camera = Camera();
  const int surface = CreateFixed(4, 4);
  const int noDepth = CreateFixed(4, 4, 0);
  const int extra = CreateFixed(4, 4, 1, 1);
  Surface(extra)->m_MaterialUseCount = 1;
  const int model = Model({1, 1});
  const int instance = Instance(model, 0, 0, 0)->Header.ID;
  struct Case {
    int surface, shader, filter, method, useDepth, part;
    Strings messages;
  };
  const Case cases[] = {
      {noDepth, 0, 0, 0, 1, -1,
       {"Camera_RenderInstance: The draw surface reference OutputSurface does not have a depth buffer."}},
      {extra, 0, 0, 0, 1, -1,
       {"Camera_RenderInstance: Rendering an instance to a draw surface that is used in a material is not allowed."}},
      {surface, 0, 2, 0, 1, -1, {"Camera_RenderInstance: FilterIndex 2 is not a valid filter index [0..1]."}},
      {surface, 0, -1, 0, 1, -1, {"Camera_RenderInstance: FilterIndex -1 is not a valid filter index [0..1]."}},
      {surface, 0, 0, 3, 1, -1,
       {"Camera_RenderInstance: RenderingMethod 3 is not a valid rendering method [0..2]."}},
      {surface, 0, 0, 0, 1, 2,
       {"Camera_RenderInstance: Part 2 is not -1 for all parts or a valid part index [0..1]."}},
      {surface, 0, 0, 0, 1, -2,
       {"Camera_RenderInstance: Part -2 is not -1 for all parts or a valid part index [0..1]."}},
      {surface, camera, 0, 0, 1, -1,
       {std::to_string(camera) + " does not refer to a Shader.",
        "Camera_RenderInstance: MaterialShaderOverride is not 0 or a valid shader reference."}},
  };
  for (const Case& c : cases) {
    RenderInstance(camera, c.surface, instance, c.shader, c.filter, c.method, c.useDepth, c.part);
    EXPECT_EQ(c.messages, Messages()) << c.surface << " " << c.filter << " " << c.method << " " << c.part;
  }
  // A shader that is not a material shader.
  Shader_Struct* effect = engine_test::CreateRecord<Shader_Struct>(Engine());
  effect->m_ShaderType = 1;
  RenderInstance(camera, surface, instance, effect->Header.ID, 0, 0, 1, -1);
  EXPECT_EQ(Strings{"Camera_RenderInstance: MaterialShaderOverride is a valid shader but not a material shader."},
            Messages());
  // The four lookups all run before the first reference check.
  RenderInstance(0, 0, 0, 9999, 0, 0, 1, -1);
  const Strings lookups = Messages();
  ASSERT_EQ(5u, lookups.size());
  EXPECT_EQ("9999 is out of bound for the reference numbers.", lookups[3]);
  EXPECT_EQ("Camera_RenderInstance: InputCamera equals 0 and is not a valid Camera reference.", lookups[4]);
  EXPECT_EQ(0, Surface(surface)->m_HasContent);

  // Without the depth buffer (only the low 8 bits of the flag count) a surface without one is
  // accepted.
  RenderInstance(camera, noDepth, instance, 0, 0, 0, 0x100, -1);
  EXPECT_EQ(Strings{}, Messages());
  EXPECT_EQ(1, Surface(noDepth)->m_HasContent);
}

TEST_F(RenderPipeline, SceneClearsToTheBackgroundAndMarksTheSurface) {
  const int camera = Camera();
  const int surface = CreateFixed(6, 3);
  Invoke(Id::Enviroment_SetBackgroundColor, {F(0.25f), F(0.5f), F(-2), F(3)});
  RenderScene(camera, surface);
  EXPECT_EQ(Strings{}, Messages());
  for (int y = 0; y < 3; y++)
    for (int x = 0; x < 6; x++) EXPECT_EQ((Pixel{0.25f, 0.5f, -2, 3}), PixelAt(surface, x, y));
  const DrawSurface_Struct& s = *Surface(surface);
  EXPECT_EQ(1, s.m_HasDepthContent);
  const Camera_Struct& c = *Engine().CameraPointerFromID(camera);
  EXPECT_EQ(c.m_CameraToImage[10], s.m_DepthProjection33);
  EXPECT_EQ(c.m_CameraToImage[14], s.m_DepthProjection43);
  EXPECT_NEAR(100.0f / (100.0f - 0.01f), s.m_DepthProjection33, 1e-6f) << "prepared at the render";
}

TEST_F(RenderPipeline, InstanceRenderOfAnInvisiblePartTouchesNothing) {
  const int camera = Camera();
  const int surface = CreateFixed(4, 4);
  Invoke(Id::DrawSurface_FillWithColor, {I(surface), F(0.5f), F(0.5f), F(0.5f), F(1)});
  const int model = Model({0, 1});
  Instance_Struct* instance = Instance(model, 0, 0, 0);
  // Part 0 has no vertex; a detail level outside part 1's range hides part 1 as well.
  RenderInstance(camera, surface, instance->Header.ID, 0, 0, 0, 1, 0);
  instance->m_DetailLevel = 5;
  RenderInstance(camera, surface, instance->Header.ID, 0, 0, 0, 1, 1);
  EXPECT_EQ(Strings{}, Messages());
  EXPECT_EQ(0, Surface(surface)->m_HasDepthContent);
  EXPECT_EQ((Pixel{0.5f, 0.5f, 0.5f, 1}), PixelAt(surface, 1, 1));
}

TEST_F(RenderPipeline, DoubleBufferedSurfaceAlternates) {
  const int camera = Camera();
  const int surface = CreateFixed(4, 4, 1, 1);
  DrawSurface_Struct& s = *Surface(surface);
  Invoke(Id::Enviroment_SetBackgroundColor, {F(1), F(0), F(0), F(1)});
  RenderScene(camera, surface);
  const unsigned char first = s.m_SwapState;
  gpu::RenderTargetView* firstLatest = s.m_pLatestColorInput;
  EXPECT_EQ((Pixel{1, 0, 0, 1}), PixelAt(surface, 0, 0));
  Invoke(Id::Enviroment_SetBackgroundColor, {F(0), F(1), F(0), F(1)});
  RenderScene(camera, surface);
  EXPECT_NE(first, s.m_SwapState);
  EXPECT_NE(firstLatest, s.m_pLatestColorInput);
  EXPECT_EQ(firstLatest, s.m_pCurrentColorInput) << "the next render writes the older image";
  EXPECT_EQ((Pixel{0, 1, 0, 1}), PixelAt(surface, 0, 0));
  // An instance render draws over the latest image and swaps nothing.
  const int model = Model({1});
  RenderInstance(camera, surface, Instance(model, 0, 0, 0)->Header.ID, 0, 0, 0, 1, -1);
  EXPECT_NE(first, s.m_SwapState);
  EXPECT_EQ(Strings{}, Messages());
}

TEST_F(RenderPipeline, FinalSurfacePresentsWhenTheSwapChainIsAutomatic) {
  const int camera = Camera();
  const int presented = m_Window.PresentCount();
  RenderScene(camera, 1);
  EXPECT_EQ(presented + 1, m_Window.PresentCount());
  EXPECT_EQ(1, Engine().m_SwapChainPresented);
  const int model = Model({1});
  RenderInstance(camera, 1, Instance(model, 0, 0, 0)->Header.ID, 0, 0, 0, 1, -1);
  EXPECT_EQ(presented + 2, m_Window.PresentCount()) << "an instance render presents too";
  Invoke(Id::Engine_SetAutomaticSwapChain, {I(0)});
  RenderScene(camera, 1);
  RenderScene(camera, CreateFixed(4, 4));
  EXPECT_EQ(presented + 2, m_Window.PresentCount());
  EXPECT_EQ(Strings{}, Messages());
}

TEST_F(RenderPipeline, SceneSortsInstancesNearestFirst) {
  const int camera = Camera();  // at z = -5
  const int model = Model({1});
  Instance_Struct* far = Instance(model, 0, 0, 20);
  Instance_Struct* near = Instance(model, 0, 0, -4);
  Instance_Struct* middle = Instance(model, 3, 0, 0);
  RenderScene(camera, CreateFixed(4, 4));
  StructCollection& instances = Engine().m_Instances;
  ASSERT_EQ(3, instances.m_Count);
  const Instance_Struct* expected[3] = {near, middle, far};
  for (int i = 0; i < 3; i++) {
    EXPECT_EQ(expected[i], instances.Get<Instance_Struct>(i)) << i;
    EXPECT_EQ(i, expected[i]->Header.Index) << "deletion finds the record at its new place";
  }
  EXPECT_FLOAT_EQ(std::sqrt(34.0f), instances.m_List.m_SortValues[1]);
  // Deleting after the sort removes the right record.
  Engine().Instance_Delete(middle);
  ASSERT_EQ(2, instances.m_Count);
  EXPECT_EQ(near, instances.Get<Instance_Struct>(0));
  EXPECT_EQ(far, instances.Get<Instance_Struct>(1));
}

TEST_F(RenderPipeline, ClearResourcesUnbindsTheGlobalTextures) {
  // After a render the surface's buffers can be read and written again at once: nothing of the
  // render stays bound.
  const int camera = Camera();
  const int surface = CreateFixed(4, 4, 2, 1);
  RenderScene(camera, surface);
  Invoke(Id::DrawSurface_FillWithColor, {I(surface), F(0), F(0), F(1), F(1)});
  EXPECT_EQ((Pixel{0, 0, 1, 1}), PixelAt(surface, 3, 3));
  EXPECT_EQ(Strings{}, Messages());
}

// ---- rendered scenes, read back pixel by pixel ----
// The camera at (0, 0, -5) sees the unit triangle at z = 0 around the centre of a 32 x 32 surface:
// with a vertical field of view of 45 degrees one unit of height at z = 0 is 16 / (5 tan 22.5)
// = 7.7 pixels, so the triangle's apex (0, 1) is at row 8 and its base (y = -1) at row 24.

class RenderedScene : public RenderPipeline {
 protected:
  static constexpr Pixel kBackground{0, 0, 0.5f, 1};
  void SetUp() override {
    RenderPipeline::SetUp();
    m_Surface = CreateFixed(32, 32);
    m_Camera = Camera();
    m_Triangle = Model({1});
    Invoke(Id::Enviroment_SetBackgroundColor, {F(kBackground[0]), F(kBackground[1]), F(kBackground[2]), F(1)});
  }
  Instance_Struct* Colored(int model, float z, Pixel color) {
    Instance_Struct* instance = Instance(model, 0, 0, z);
    std::copy(color.begin(), color.end(), instance->m_Color);
    return instance;
  }
  // The pixel's colour channels (the alpha that blending leaves is not looked at).
  std::array<float, 3> ColorAt(int x, int y) {
    const Pixel p = PixelAt(m_Surface, x, y);
    return {p[0], p[1], p[2]};
  }
  int m_Surface = 0, m_Camera = 0, m_Triangle = 0;
};

using Rgb = std::array<float, 3>;

TEST_F(RenderedScene, DrawsVisibleInstancesAndCountsTheCulled) {
  Colored(m_Triangle, 0, {1, 0, 0, 1});
  Colored(m_Triangle, -1, {0, 1, 0, 1})->m_Visibility[0] = 0;  // hidden in channel 0: not counted
  Colored(m_Triangle, -20, {0, 0, 1, 1});                       // behind the camera: culled
  RenderScene(m_Camera, m_Surface);
  EXPECT_EQ(Strings{}, Messages());
  EXPECT_EQ((Rgb{1, 0, 0}), ColorAt(16, 16));
  EXPECT_EQ((Rgb{1, 0, 0}), ColorAt(16, 10));
  EXPECT_EQ((Rgb{0, 0, 0.5f}), ColorAt(16, 5)) << "above the apex";
  EXPECT_EQ((Rgb{0, 0, 0.5f}), ColorAt(3, 16)) << "beside the triangle";
  EXPECT_EQ((Rgb{0, 0, 0.5f}), ColorAt(16, 27)) << "below the base";
  EXPECT_EQ(1, Engine().m_LastNumberOfVisibleInstances);
  EXPECT_EQ(1, Engine().m_LastNumberOfCulledInstances);

  // Channel 1 draws the one that is hidden in channel 0 too.
  RenderScene(m_Camera, m_Surface, 1);
  EXPECT_EQ((Rgb{0, 1, 0}), ColorAt(16, 16)) << "the nearer one, drawn first, wins the depth test";
  EXPECT_EQ(2, Engine().m_LastNumberOfVisibleInstances);
}

TEST_F(RenderedScene, CuttingPlaneClipsAndRefracts) {
  Colored(m_Triangle, 0, {1, 0, 0, 1});
  // Keep what lies below height 0; below it, distances from the plane are halved.
  Invoke(Id::Camera_GiveCuttingPlane, {I(m_Camera), F(0), F(-3), F(0), F(0), F(1)});
  RenderScene(m_Camera, m_Surface);
  EXPECT_EQ((Rgb{0, 0, 0.5f}), ColorAt(16, 12)) << "height 0.5 is cut away";
  EXPECT_EQ((Rgb{1, 0, 0}), ColorAt(16, 18));
  EXPECT_EQ((Rgb{1, 0, 0}), ColorAt(16, 22)) << "height -0.75";

  Invoke(Id::Camera_GiveCuttingPlane, {I(m_Camera), F(0), F(-1), F(0), F(0), F(0.5f)});
  RenderScene(m_Camera, m_Surface);
  EXPECT_EQ((Rgb{1, 0, 0}), ColorAt(16, 18)) << "height -0.25 shows what lies at -0.5";
  EXPECT_EQ((Rgb{0, 0, 0.5f}), ColorAt(16, 22)) << "the base at -1 is drawn at -0.5";
  EXPECT_EQ(Strings{}, Messages());
}

TEST_F(RenderedScene, InstanceRenderDrawsOverTheContentInTheGivenColour) {
  Colored(m_Triangle, 0, {1, 0, 0, 1});
  Instance_Struct* other = Colored(m_Triangle, 0, {1, 1, 1, 1});
  other->m_System[12] = 1.5f;  // to the right
  other->m_Visibility[0] = 0;
  RenderScene(m_Camera, m_Surface);
  Invoke(Id::Camera_RenderInstance, {I(m_Camera), I(m_Surface), I(other->Header.ID), I(0), I(0), I(0), I(0),
                                     F(0), F(1), F(0), F(1), I(-1)});
  EXPECT_EQ(Strings{}, Messages());
  EXPECT_EQ((Rgb{1, 0, 0}), ColorAt(16, 16)) << "the scene's content stays";
  EXPECT_EQ((Rgb{0, 1, 0}), ColorAt(28, 20)) << "drawn in the given colour, its visibility not consulted";
  EXPECT_EQ((Rgb{0, 0, 0.5f}), ColorAt(2, 2));
  EXPECT_EQ(1, Engine().m_LastNumberOfVisibleInstances) << "an instance render keeps the counters";
}

TEST_F(RenderedScene, SkyIsDrawnFirstWithoutDepth) {
  Instance_Struct* sky = Colored(Model({1}), -3, {0, 0, 1, 1});
  Invoke(Id::Enviroment_UseAsSkyInstance, {I(sky->Header.ID)});
  Instance_Struct* solid = Colored(m_Triangle, 0, {1, 0, 0, 1});
  solid->m_System[0] = solid->m_System[5] = 0.25f;  // a small triangle in front of the sky's middle
  RenderScene(m_Camera, m_Surface);
  EXPECT_EQ(Strings{}, Messages());
  EXPECT_EQ((Rgb{1, 0, 0}), ColorAt(16, 16)) << "the sky wrote no depth";
  EXPECT_EQ((Rgb{0, 0, 1}), ColorAt(16, 24)) << "the sky elsewhere";
  EXPECT_EQ(1, Engine().m_LastNumberOfVisibleInstances) << "the sky is not counted";
  EXPECT_EQ(0, Engine().m_LastNumberOfCulledInstances);
}

TEST_F(RenderedScene, FilteredInstancesBlendFarthestFirstBehindSolidOnes) {
  const int glass = Model({1});
  Engine().ModelPointerFromID(glass)->Model.m_FilterType = 1;
  Colored(glass, -1, {1, 0, 0, 0.5f});
  Colored(glass, 1, {0, 1, 0, 0.5f});
  Invoke(Id::Enviroment_SetBackgroundColor, {F(0), F(0), F(0), F(1)});
  RenderScene(m_Camera, m_Surface);
  EXPECT_EQ(Strings{}, Messages());
  const Rgb blended = ColorAt(16, 16);
  EXPECT_NEAR(0.5f, blended[0], 1e-3f) << "the near glass last";
  EXPECT_NEAR(0.25f, blended[1], 1e-3f);
  EXPECT_EQ(2, Engine().m_LastNumberOfVisibleInstances);

  // A solid instance between the two hides the far one and is tinted by the near one.
  Colored(m_Triangle, 0, {0, 0, 1, 1});
  RenderScene(m_Camera, m_Surface);
  const Rgb tinted = ColorAt(16, 16);
  EXPECT_NEAR(0.5f, tinted[0], 1e-3f);
  EXPECT_NEAR(0.0f, tinted[1], 1e-3f);
  EXPECT_NEAR(0.5f, tinted[2], 1e-3f);
  EXPECT_EQ(3, Engine().m_LastNumberOfVisibleInstances);
}

// Shows what the shaders received of the light list: red = the number of lights / 64, green =
// the colour of the last slot, blue and alpha = the kinds in the first two slots / 8.
constexpr char kLightListMaterial[] = R"(
struct VS_to_PS { float4 Pos : SV_POSITION; };
VS_to_PS VS(VS_structure input) {
  VS_to_PS output;
  output.Pos = mul(mul(float4(input.Pos.xyz, 1.0), ObjectToWorld), WorldToImage);
  return output;
}
float4 PS(VS_to_PS input) : SV_TARGET {
  return float4(NumberOfLights / 64.0, Lights[63].Color.g, Lights[0].Type / 8.0, Lights[1].Type / 8.0);
}
)";

TEST_F(RenderedScene, AtMost64VisibleLightsReachTheShaders) {
  UseAsDefaultMaterial(LoadMaterial("LightList.hlsl", kLightListMaterial));
  Colored(m_Triangle, 0, {1, 1, 1, 1});
  std::vector<int> lights;
  for (int i = 0; i < 73; i++) {
    const float green = i == 63 ? 0.75f : 0.125f;
    lights.push_back(Int(Id::LightSource_Create_Point_Shadowless, {F(0), F(0), F(-1), F(10), F(1), F(green), F(1)}));
  }
  for (int i : {5, 20, 40}) Invoke(Id::LightSource_SetEnabled, {I(lights[i]), I(0)});
  ASSERT_EQ(Strings{}, Messages());
  RenderScene(m_Camera, m_Surface);
  EXPECT_EQ(Strings{}, Messages());
  EXPECT_EQ(64, Engine().m_LastNumberOfVisibleLightSources);
  EXPECT_EQ(9, Engine().m_LastNumberOfCulledLightSources) << "6 past the 64th and the 3 disabled";
  // The 64th placed light is the collection's 67th (three before it are disabled).
  const Rgb seen = ColorAt(16, 16);
  EXPECT_EQ(1.0f, seen[0]);
  EXPECT_EQ(0.125f, seen[1]);
  EXPECT_EQ(0.0f, seen[2]) << "point lights are kind 0";
  Invoke(Id::LightSource_SetColor, {I(lights[66]), F(1), F(0.75f), F(1)});
  RenderScene(m_Camera, m_Surface);
  EXPECT_EQ(0.75f, ColorAt(16, 16)[1]);

  // A shadow caster that gets no depth map goes in as its shadowless kind: a round spot (2).
  for (int light : lights) Invoke(Id::LightSource_Delete, {I(light)});
  Int(Id::LightSource_Create_Spotlight_RoundAndSoft_Shadowcasting,
      {F(0), F(0), F(-4), F(0), F(0), F(1), F(0), F(1), F(0), F(10), F(1), F(1), F(1), F(1), F(1), F(0.1f), F(1),
       I(0)});
  RenderScene(m_Camera, m_Surface);
  EXPECT_EQ(Strings{}, Messages());
  EXPECT_EQ(1, Engine().m_LastNumberOfVisibleLightSources);
  EXPECT_EQ((Rgb{1 / 64.0f, 0, 2 / 8.0f}), ColorAt(16, 16));
}

TEST_F(RenderedScene, ShadowCasterRefusedByTheAtlasGoesInWithoutShadows) {
  UseAsDefaultMaterial(LoadMaterial("LightList.hlsl", kLightListMaterial));
  Colored(m_Triangle, 0, {1, 1, 1, 1});
  // Two round spots that each ask for the whole atlas (resolution group 0).
  int spots[2];
  for (int& spot : spots)
    spot = Int(Id::LightSource_Create_Spotlight_RoundAndSoft_Shadowcasting,
               {F(0), F(0), F(-4), F(0), F(0), F(1), F(0), F(1), F(0), F(10), F(1), F(1), F(1), F(1), F(1), F(0.1f),
                F(0.5f), I(0)});
  RenderScene(m_Camera, m_Surface);
  EXPECT_EQ(Strings{}, Messages());
  EXPECT_EQ(1, Engine().m_DepthAtlasAllocationDenied);
  const LightSource_Struct* second = Engine().LightSourcePointerFromID(spots[1]);
  EXPECT_EQ(0, second->HasShadowAllocation);
  EXPECT_EQ((Pixel{2 / 64.0f, 0, 4 / 8.0f, 2 / 8.0f}), PixelAt(m_Surface, 16, 16))
      << "the first with its depth map, the second as a shadowless round spot";

  // Once the first no longer casts, a later render gives the second the atlas.
  Invoke(Id::LightSource_SetShadowTransparency, {I(spots[0]), F(1)});
  Invoke(Id::LightSource_ClearShadows);
  RenderScene(m_Camera, m_Surface);
  EXPECT_EQ(1, second->HasShadowAllocation);
  EXPECT_EQ((Pixel{2 / 64.0f, 0, 2 / 8.0f, 4 / 8.0f}), PixelAt(m_Surface, 16, 16));
  EXPECT_EQ(Strings{}, Messages());
}

TEST_F(RenderedScene, OutputsFollowTheWindowSize) {
  Colored(m_Triangle, 0, {1, 0, 0, 1});
  const int automatic = Int(Id::DrawSurface_CreateAutoSized, {F(0.5f), F(1), I(3), I(0), I(1), I(0)});
  RenderScene(m_Camera, automatic);
  RenderScene(m_Camera, 1);
  EXPECT_EQ(Strings{}, Messages());
  EXPECT_EQ(53, Surface(automatic)->m_Width) << "trunc(101 x 0.5) + 3";
  EXPECT_EQ(51, Surface(automatic)->m_Height);
  EXPECT_EQ(101, m_Window.PresentedWidth());
  // The presented frame shows the triangle in the middle of the window.
  const std::vector<uint8_t> frame = m_Window.PresentedPixels();
  const size_t middle = 4 * (25 * 101 + 50);
  EXPECT_EQ(255, frame[middle]);
  EXPECT_EQ(0, frame[middle + 1]);

  m_Window.SetClientSize(60, 40);
  RenderScene(m_Camera, automatic);
  EXPECT_EQ(33, Surface(automatic)->m_Width);
  EXPECT_EQ(40, Surface(automatic)->m_Height);
  const Camera_Struct& c = *Engine().CameraPointerFromID(m_Camera);
  EXPECT_NEAR(33.0f / 40.0f * c.m_VerticalHalfTangent, c.m_HorizontalHalfTangent, 1e-6f) << "the new aspect";

  // A minimised window: the size is refused at every render, which goes on at the old size.
  m_Window.SetClientSize(0, 0);
  for (int i = 0; i < 2; i++) {
    RenderScene(m_Camera, 1);
    EXPECT_EQ(Strings{"DrawSurface_SetSize: A draw surface can't have non positive dimensions."}, Messages());
  }
  EXPECT_EQ(101, Engine().m_SurfaceScreen.m_Width);
}

// Shows texture channel 0 at the part's texture coordinates.
constexpr char kTexturedMaterial[] = R"(
struct VS_to_PS { float4 Pos : SV_POSITION; float2 Tex : TEXCOORD0; };
VS_to_PS VS(VS_structure input) {
  VS_to_PS output;
  output.Pos = mul(mul(float4(input.Pos.xyz, 1.0), ObjectToWorld), WorldToImage);
  output.Tex = input.Tex.xy;
  return output;
}
float4 PS(VS_to_PS input) : SV_TARGET { return tex_0.Sample(samSharp, input.Tex); }
)";

TEST_F(RenderedScene, MaterialReadsTheSurfacesPreviousImage) {
  // An instance whose texture is the surface it is drawn into: double buffering lets it read
  // the image of the render before.
  const int screen = Model({1});
  Invoke(Id::Model_Part_SetShader, {I(screen), I(0), I(0), I(LoadMaterial("Textured.hlsl", kTexturedMaterial))});
  Invoke(Id::Model_Part_SetTextureOverride, {I(screen), I(0), I(0), I(0)});
  const int mirror = CreateFixed(32, 32, 1, 1);
  Instance_Struct* instance = Colored(screen, 0, {1, 1, 1, 1});
  Invoke(Id::Instance_SetTextureOverride, {I(instance->Header.ID), I(0), I(mirror)});
  ASSERT_EQ(1, Surface(mirror)->m_MaterialUseCount);
  ASSERT_EQ(Strings{}, Messages());

  Invoke(Id::Enviroment_SetBackgroundColor, {F(0), F(1), F(0), F(1)});
  RenderScene(m_Camera, mirror);
  Invoke(Id::Enviroment_SetBackgroundColor, {F(1), F(0), F(1), F(1)});
  RenderScene(m_Camera, mirror);
  EXPECT_EQ(Strings{}, Messages());
  const Pixel middle = PixelAt(mirror, 16, 16), corner = PixelAt(mirror, 1, 1);
  EXPECT_EQ((Pixel{1, 0, 1, 1}), corner) << "the second render's background";
  EXPECT_EQ((Pixel{0, 1, 0, 1}), middle) << "the triangle shows the first render's background";
}

TEST_F(RenderedScene, SeededStreamOfBadCallsLeavesTheEngineRendering) {
  // Degenerate and extreme settings, wrong references and out-of-range arguments in a seeded
  // order, each followed by renders: nothing crashes, every refusal is a message, and a sane
  // scene afterwards renders as before.
  Instance_Struct* instance = Colored(m_Triangle, 0, {1, 0, 0, 1});
  const int id = instance->Header.ID;
  const float extremes[] = {0.0f, -0.0f, 1e-30f, -1e30f, std::numeric_limits<float>::infinity(),
                            std::numeric_limits<float>::quiet_NaN(), 3.0f, -1.0f};
  const int numbers[] = {-1, 0, 1, 2, m_Camera, m_Surface, id, 9999, 16, 1 << 30};
  uint32_t seed = 12345;
  auto next = [&](uint32_t n) {
    seed = seed * 1664525u + 1013904223u;
    return (seed >> 8) % n;
  };
  auto f = [&] { return F(extremes[next(std::size(extremes))]); };
  auto n = [&] { return I(numbers[next(std::size(numbers))]); };
  for (int call = 0; call < 300; call++) {
    switch (next(9)) {
      case 0: Invoke(Id::Camera_Place, {I(m_Camera), f(), f(), f(), f(), f(), f(), f(), f(), f()}); break;
      case 1: Invoke(Id::Camera_SetVerticalFOV_InRadians, {I(m_Camera), f()}); break;
      case 2: Invoke(Id::Camera_SetOrthogonal, {I(m_Camera), n()}); break;
      case 3: Invoke(Id::Camera_SetHalfWidth, {I(m_Camera), f()}); break;
      case 4: Invoke(Id::Camera_GiveCuttingPlane, {I(m_Camera), f(), f(), f(), f(), f()}); break;
      case 5: Invoke(next(2) ? Id::Enviroment_SetNearClipPlane : Id::Enviroment_SetFarClipPlane, {f()}); break;
      case 6: Invoke(Id::Camera_RenderScene, {n(), n(), n()}); break;
      default:
        Invoke(Id::Camera_RenderInstance, {n(), n(), n(), n(), n(), n(), n(), f(), f(), f(), f(), n()});
        break;
    }
    if (call % 10 == 0) Invoke(Id::Camera_RenderScene, {I(m_Camera), I(m_Surface), I(0)});
    Messages();
  }
  Invoke(Id::Camera_Place, {I(m_Camera), F(0), F(0), F(-5), F(0), F(0), F(0), F(0), F(1), F(0)});
  Invoke(Id::Camera_SetOrthogonal, {I(m_Camera), I(0)});
  Invoke(Id::Camera_SetVerticalFOV_InDegrees, {I(m_Camera), F(45)});
  Invoke(Id::Camera_RemoveCuttingPlane, {I(m_Camera)});
  Invoke(Id::Enviroment_SetNearClipPlane, {F(0.01f)});
  Invoke(Id::Enviroment_SetFarClipPlane, {F(100)});
  RenderScene(m_Camera, m_Surface);
  EXPECT_EQ(Strings{}, Messages());
  EXPECT_EQ((Rgb{1, 0, 0}), ColorAt(16, 16));
  EXPECT_EQ((Rgb{0, 0, 0.5f}), ColorAt(2, 2));
}

}  // namespace
