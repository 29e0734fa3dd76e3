// Debug drawing: the lines each debug view produces, the geometry behind them, the physics
// world's debug-draw box and mode, and lines drawn into a surface and read back.
#include <cmath>
#include <cstring>
#include <iterator>

#include "engine/core/VectorMath.h"
#include "engine/models/ModelStructs.h"
#include "engine/physics/DebugDrawer.h"
#include "engine/physics/ModifiedWorld.h"
#include "engine/render/DebugDraw.h"
#include "engine/render/testing/PostEffectTestFixture.h"
#include "engine/render/RenderPasses.h"

namespace {

struct RecordedLine {
  std::array<float, 3> from, to, fromColor, toColor;
};

struct RecordingSink final : DebugLineSink {
  void Line(const float from[3], const float to[3], const float fromColor[3], const float toColor[3]) override {
    auto v = [](const float* p) { return std::array<float, 3>{p[0], p[1], p[2]}; };
    Lines.push_back({v(from), v(to), v(fromColor), v(toColor)});
  }
  std::vector<RecordedLine> Lines;
};

// A camera record as PrepareCamera leaves it: view and projection of an eye looking at a target.
Camera_Struct LookingCamera(Float3 eye, Float3 target, float halfTangentX, float halfTangentY, bool orthogonal = false) {
  Camera_Struct camera;
  camera.m_Position[0] = eye.x, camera.m_Position[1] = eye.y, camera.m_Position[2] = eye.z;
  const Matrix4 view = LookAtSystem(eye, target, {0, 1, 0});
  const Matrix4 projection = PerspectiveProjection(2.0f * std::atan(halfTangentY), halfTangentY == 0 ? 1 : halfTangentX / halfTangentY, 0.1f, 100.0f);
  std::memcpy(camera.m_WorldToCamera_NoRefraction, view.m, sizeof view.m);
  std::memcpy(camera.m_WorldToCamera, view.m, sizeof view.m);
  std::memcpy(camera.m_CameraToImage, projection.m, sizeof projection.m);
  camera.m_Orthogonal = orthogonal;
  camera.m_HorizontalHalfTangent = orthogonal ? 0.0f : halfTangentX;
  camera.m_VerticalHalfTangent = orthogonal ? 0.0f : halfTangentY;
  return camera;
}

using Vec3 = std::array<float, 3>;
constexpr Vec3 kRed{0.7f, 0, 0}, kGreen{0, 0.7f, 0}, kBlue{0, 0, 0.7f}, kWhite{1, 1, 1};

TEST(DebugGeometry, SphereSegmentFactor) {
  const Camera_Struct perspective = LookingCamera({0, 0, 0}, {0, 0, 1}, 1, 1);
  const Camera_Struct orthogonal = LookingCamera({0, 0, 0}, {0, 0, 1}, 1, 1, true);
  struct Case {
    float r, d;
    int expected;
  };
  for (const Case& c : {Case{1, 10, 4}, Case{1, 100, 2}, Case{1, 5, 8}, Case{1, 4, 8}, Case{1, 0, 8}, Case{1, -3, 8},
                        Case{0, 10, 2}, Case{1e30f, 1, 8}, Case{NAN, 1, 2}})
    EXPECT_EQ(c.expected, SphereSegmentFactor(&perspective, c.r, c.d)) << c.r << " at " << c.d;
  EXPECT_EQ(4, SphereSegmentFactor(&orthogonal, 1, 10));
  EXPECT_EQ(4, SphereSegmentFactor(&orthogonal, 50, 0.5f));
}

TEST(DebugGeometry, SphereCirclesStartOnTheirAxes) {
  const float center[3] = {1, 2, 3}, white[3] = {1, 1, 1};
  for (int n : {1, 0, -4}) {
    RecordingSink sink;
    DrawSphereCircles(sink, n, center, 2, white);
    EXPECT_EQ(12u, sink.Lines.size()) << n;
  }
  RecordingSink sink;
  DrawSphereCircles(sink, 8, center, 2, white);
  ASSERT_EQ(96u, sink.Lines.size());
  // At angle 0 the circles start at c + (0, r, 0), c + (0, 0, r) and c + (0, 0, r).
  EXPECT_EQ((Vec3{1, 4, 3}), sink.Lines[0].from);
  EXPECT_EQ((Vec3{1, 2, 5}), sink.Lines[1].from);
  EXPECT_EQ((Vec3{1, 2, 5}), sink.Lines[2].from);
  // The circles close: the last segment ends where the first began.
  for (int i = 0; i < 3; i++)
    for (int k = 0; k < 3; k++) EXPECT_NEAR(sink.Lines[i].from[k], sink.Lines[93 + i].to[k], 1e-5f);
  // A quarter segment's end lies at about c + (r, 0, 0) in the plane z = c.z.
  RecordingSink quarter;
  DrawSphereCircles(quarter, 1, center, 2, white);
  EXPECT_NEAR(3.0f, quarter.Lines[0].to[0], 1e-6f);
  EXPECT_NEAR(2.0f, quarter.Lines[0].to[1], 1e-6f);
  EXPECT_EQ(3.0f, quarter.Lines[0].to[2]);
}

TEST(DebugGeometry, FrustumCornersAndBounds) {
  const Camera_Struct camera = LookingCamera({0, 0, 0}, {0, 0, 1}, 1.0f, 0.5f);
  float corners[8][3], lo[3], hi[3];
  GetFrustumCorners(&camera, 0, 10, corners);
  const float expected[8][3] = {{0, 0, 0},  {0, 0, 0},   {0, 0, 0},   {0, 0, 0},
                                {10, 5, 10}, {10, -5, 10}, {-10, 5, 10}, {-10, -5, 10}};
  for (int i = 0; i < 8; i++)
    for (int k = 0; k < 3; k++) EXPECT_NEAR(expected[i][k], corners[i][k], 1e-5f) << i << ", " << k;
  GetCornerBounds(corners, lo, hi);
  EXPECT_EQ((Vec3{-10, -5, 0}), (Vec3{lo[0], lo[1], lo[2]}));
  EXPECT_EQ((Vec3{10, 5, 10}), (Vec3{hi[0], hi[1], hi[2]}));

  // An orthogonal camera's corners all lie on its viewing axis.
  const Camera_Struct orthogonal = LookingCamera({1, 2, 3}, {2, 2, 3}, 3, 4, true);
  GetFrustumCorners(&orthogonal, -10, 10, corners);
  GetCornerBounds(corners, lo, hi);
  EXPECT_EQ((Vec3{-9, 2, 3}), (Vec3{lo[0], lo[1], lo[2]}));
  EXPECT_EQ((Vec3{11, 2, 3}), (Vec3{hi[0], hi[1], hi[2]}));
}

// Records the debug mode the world draws with.
struct ModeRecorder : btIDebugDraw {
  void drawLine(const btVector3&, const btVector3&, const btVector3&) override {}
  void drawContactPoint(const btVector3&, const btVector3&, btScalar, int, const btVector3&) override {}
  void reportErrorWarning(const char*) override {}
  void draw3dText(const btVector3&, const char*) override {}
  void setDebugMode(int mode) override {
    Mode = mode;
    Modes.push_back(mode);
  }
  int getDebugMode() const override { return Mode; }
  int Mode = 0;
  std::vector<int> Modes;
};

class DebugViews : public EffectsTest {
 protected:
  ModifiedWorld& World() { return *dynamic_cast<ModifiedWorld*>(Engine().m_pDynamicsWorld); }
  std::vector<RecordedLine> Views(Camera_Struct camera, unsigned views) {
    camera.m_DebugViewVisibility = uint16_t(views);
    RecordingSink sink;
    DebugDraw_Views(Engine(), &camera, sink);
    return sink.Lines;
  }
  // An instance of a new empty model with the culling type, at the given place.
  Instance_Struct* AddInstance(int cullingType, Float3 position) {
    const int model = Int(Id::Model_CreateEmpty);
    Model_Struct* record = Engine().ModelPointerFromID(model);
    record->Model.m_CullingType = cullingType;
    Instance_Struct* instance = Engine().Instance_GetMemory();
    Engine().Instance_Append(instance);
    instance->m_pModel = record;
    record->Header.UseCount++;
    instance->m_System[12] = position.x, instance->m_System[13] = position.y, instance->m_System[14] = position.z;
    return instance;
  }
};

TEST_F(DebugViews, WorldAxesAlone) {
  const btVector4 center = World().m_DebugDrawCenter, boxMax = World().m_DebugDrawBoxMax;
  AddInstance(1, {0, 0, 5});
  const std::vector<RecordedLine> lines = Views(LookingCamera({0, 0, -5}, {0, 0, 0}, 1, 1), 1);
  ASSERT_EQ(3u, lines.size());
  const Vec3 origin{0, 0, 0};
  const RecordedLine expected[3] = {{origin, {1, 0, 0}, kRed, kRed}, {origin, {0, 1, 0}, kGreen, kGreen},
                                    {origin, {0, 0, 1}, kBlue, kBlue}};
  for (int i = 0; i < 3; i++) {
    EXPECT_EQ(expected[i].from, lines[i].from);
    EXPECT_EQ(expected[i].to, lines[i].to);
    EXPECT_EQ(expected[i].fromColor, lines[i].fromColor);
    EXPECT_EQ(expected[i].toColor, lines[i].toColor);
  }
  EXPECT_EQ(center, World().m_DebugDrawCenter) << "the physics world is not touched";
  EXPECT_EQ(boxMax, World().m_DebugDrawBoxMax);
  EXPECT_EQ(0, Engine().m_pDebugDrawer->getDebugMode());
  EXPECT_EQ(Strings{}, Messages());
}

TEST_F(DebugViews, InstancesByCullingType) {
  const Camera_Struct camera = LookingCamera({0, 0, -5}, {0, 0, 0}, 1, 1);
  EXPECT_TRUE(Views(camera, 16).empty()) << "no instances, no lines";
  Instance_Struct* none = AddInstance(0, {1, 2, 3});
  // Hidden in every shader channel, it is still drawn.
  std::fill(std::begin(none->m_Visibility), std::end(none->m_Visibility), 0);
  const std::vector<RecordedLine> axes = Views(camera, 16);
  ASSERT_EQ(3u, axes.size());
  EXPECT_EQ((Vec3{1, 2, 3}), axes[0].from);
  EXPECT_EQ((Vec3{2, 2, 3}), axes[0].to);
  EXPECT_EQ((Vec3{1, 3, 3}), axes[1].to);
  EXPECT_EQ((Vec3{1, 2, 4}), axes[2].to);
  EXPECT_EQ(kBlue, axes[2].fromColor);

  // The box's edges: the face at its maximum z first, from corner to corner.
  ModelClass& model = none->m_pModel->Model;
  model.m_CullingType = 1;
  model.m_BoundMin.X = model.m_BoundMin.Y = model.m_BoundMin.Z = -1;
  model.m_BoundMax.X = model.m_BoundMax.Y = model.m_BoundMax.Z = 1;
  none->m_System[12] = none->m_System[13] = none->m_System[14] = 0;
  const std::vector<RecordedLine> box = Views(camera, 16);
  ASSERT_EQ(15u, box.size());
  for (size_t i = 3; i < box.size(); i++) EXPECT_EQ(kWhite, box[i].fromColor);
  EXPECT_EQ((Vec3{1, 1, 1}), box[3].from);
  EXPECT_EQ((Vec3{1, -1, 1}), box[3].to);
  EXPECT_EQ((Vec3{-1, 1, 1}), box[14].from);
  EXPECT_EQ((Vec3{-1, 1, -1}), box[14].to);
  // Wholly beside the view it draws nothing; beyond the far plane it still draws.
  none->m_System[12] = 100;
  EXPECT_TRUE(Views(camera, 16).empty());
  none->m_System[12] = 0, none->m_System[14] = 1000;
  EXPECT_EQ(15u, Views(camera, 16).size());

  // A sphere's circles follow the distance the render's sort stored for the slot.
  none->m_pModel->Model.m_CullingType = 2;
  Engine().m_Instances.m_List.setSortValue_warning(0, 1000.0f);
  EXPECT_EQ(3u + 12u * 2u, Views(camera, 16).size());
  AddInstance(5, {0, 0, 0});
  EXPECT_EQ(3u + 24u + 3u, Views(camera, 16).size()) << "an unknown culling type draws the axes only";
  EXPECT_EQ(Strings{}, Messages());
}

TEST_F(DebugViews, PhysicsViewsBoundTheWorldsDrawingAroundTheCamera) {
  ModeRecorder recorder;
  btIDebugDraw* drawer = Engine().m_pDebugDrawer;
  Engine().m_pDebugDrawer = &recorder;
  World().setDebugDrawer(&recorder);

  EXPECT_TRUE(Views(LookingCamera({0, 0, 0}, {0, 0, 1}, 1.0f, 0.5f), 2 | 4 | 8).empty());
  EXPECT_EQ((std::vector<int>{0x1809, 0}), recorder.Modes);
  EXPECT_EQ(btVector4(0, 0, 0, 0), World().m_DebugDrawCenter);
  EXPECT_EQ(10.0f, World().m_DebugDrawRadius);
  EXPECT_EQ(btVector4(-10, -5, 0, 0), World().m_DebugDrawBoxMin);
  EXPECT_EQ(btVector4(10, 5, 10, 0), World().m_DebugDrawBoxMax);

  // A wide view is cut to the cube of half size R; the mode follows the views that are set.
  struct Case {
    Camera_Struct camera;
    unsigned views;
    int mode;
    btVector4 boxMin, boxMax;
  };
  Engine().m_DebugDrawRadius = 10;
  for (const Case& c : {Case{LookingCamera({0, 0, 0}, {0, 0, 1}, 2.0f, 0.5f), 8, 8, {-10, -5, 0, 0}, {10, 5, 10, 0}},
                        Case{LookingCamera({1, 2, 3}, {2, 2, 3}, 1, 1, true), 2, 1, {-9, 2, 3, 0}, {11, 2, 3, 0}},
                        Case{LookingCamera({0, 0, 0}, {0, 0, 1}, 1, 1), 4 | 1, 0x1800, {-10, -10, 0, 0}, {10, 10, 10, 0}}}) {
    recorder.Modes.clear();
    Views(c.camera, c.views);
    EXPECT_EQ((std::vector<int>{c.mode, 0}), recorder.Modes);
    EXPECT_EQ(c.boxMin, World().m_DebugDrawBoxMin);
    EXPECT_EQ(c.boxMax, World().m_DebugDrawBoxMax);
  }
  World().setDebugDrawer(drawer);
  Engine().m_pDebugDrawer = drawer;
}

// Lines drawn into a surface through the line pipeline, as the render pipeline's debug step
// leaves it bound: the output's colour target, no depth, the whole surface as the viewport.
class DebugLines : public EffectsTest {
 protected:
  void BindSurface(int surface) {
    DrawSurface_Struct* s = Record(surface);
    gpu::DeviceContext* context = Engine().m_pImmediateContext;
    context->OMSetRenderTargets(1, &s->m_pCurrentColorInput, nullptr);
    gpu::D3D11_VIEWPORT viewport;
    viewport.Width = float(s->m_Width), viewport.Height = float(s->m_Height);
    context->RSSetViewports(1, &viewport);
  }
  // Saves the surface and compares it with the reviewed reference image of that name, channel by
  // channel within 2 of 255.
  void ExpectLikeReference(int surface, const std::string& name) {
    PutText((m_Dir / name).string());
    ASSERT_EQ(1, Int(Id::DrawSurface_SaveToFile_InSB, {I(surface)}));
    auto read = [](const std::filesystem::path& path, gpu::ImageData& image) {
      std::ifstream file(path, std::ios::binary);
      const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
      return gpu::ReadRgbaImage(bytes.data(), bytes.size(), image);
    };
    gpu::ImageData rendered, reference;
    ASSERT_TRUE(read(m_Dir / name, rendered));
    ASSERT_TRUE(read(std::filesystem::path(QUELM_EFFECTS_TESTDATA) / name, reference)) << name;
    ASSERT_EQ(reference.width, rendered.width);
    ASSERT_EQ(reference.height, rendered.height);
    const std::vector<uint8_t>& a = rendered.subresources[0];
    const std::vector<uint8_t>& b = reference.subresources[0];
    ASSERT_EQ(b.size(), a.size());
    int differing = 0;
    for (size_t i = 0; i < a.size(); i++) differing += std::abs(int(a[i]) - int(b[i])) > 2;
    EXPECT_EQ(0, differing) << "channels differing from " << name;
  }
  // True when a pixel within one of (x, y) holds the colour.
  bool ColorNear(int surface, int x, int y, Pixel4 color) {
    for (int dy = -1; dy <= 1; dy++)
      for (int dx = -1; dx <= 1; dx++)
        if (Near(color, Pixel(surface, x + dx, y + dy), 1e-4f)) return true;
    return false;
  }
};

TEST_F(DebugLines, WorldAxesAndPhysicsLinesReachThePixels) {
  const int surface = Surface(64, 64);
  Fill(surface, {0.1f, 0.1f, 0.1f, 1});
  // Looking along +z from 5 in front of the origin, 90 degrees: one unit is 6.4 pixels there.
  Camera_Struct camera = LookingCamera({0.03f, 0.03f, -5}, {0.03f, 0.03f, 0}, 1, 1);
  camera.m_DebugViewVisibility = 1;
  BindSurface(surface);
  DebugDraw(Engine(), &camera);
  // Lines the physics library gives the drawer go through the same pipeline.
  Engine().m_pDebugDrawer->drawLine(btVector3(-1, -1, 0), btVector3(-2, -1, 0), btVector3(1, 1, 0));
  Engine().m_pDebugDrawer->drawContactPoint(btVector3(1, -1, 0), btVector3(0, -1, 0), 0.5f, 3, btVector3(0, 1, 1));
  // Warnings and texts of the physics library are dropped.
  Engine().m_pDebugDrawer->reportErrorWarning("a warning");
  Engine().m_pDebugDrawer->draw3dText(btVector3(0, 0, 0), "a text");
  Engine().ClearResources();
  EXPECT_EQ(Strings{}, Messages());

  EXPECT_TRUE(ColorNear(surface, 35, 32, {0.7f, 0, 0, 1})) << "the x axis runs right";
  EXPECT_TRUE(ColorNear(surface, 31, 28, {0, 0.7f, 0, 1})) << "the y axis runs up";
  EXPECT_TRUE(ColorNear(surface, 22, 38, {1, 1, 0, 1})) << "the physics line";
  // The contact line fades from the given colour at the point to black along the normal.
  EXPECT_TRUE(Near({0, 0.5f, 0.5f, 1}, Pixel(surface, 38, 41), 0.1f));
  EXPECT_EQ((Pixel4{0.1f, 0.1f, 0.1f, 1}), Pixel(surface, 50, 10));
  EXPECT_EQ((Pixel4{0.1f, 0.1f, 0.1f, 1}), Pixel(surface, 32, 40));
}

}  // namespace

namespace {

using DebugScene = DebugLines;

TEST_F(DebugScene, RenderedSceneShowsTheInstancesBoxAndAxes) {
  // The triangle's box is the square of side 2 around the origin.
  const int camera = TriangleScene({0, 0, 1, 1});
  Invoke(Id::Camera_SetDebugViewVisibility, {I(camera), I(4), VariantBool(true)});
  const int surface = Surface(64, 64, 1);
  ASSERT_EQ(Strings{}, Messages());
  Invoke(Id::Camera_RenderScene, {I(camera), I(surface), I(0)});
  EXPECT_EQ(Strings{}, Messages());

  // A quarter field of view at distance 5: the box's sides lie at 32 -+ 15.45 pixels.
  const Pixel4 white{1, 1, 1, 1}, red{0.7f, 0, 0, 1}, green{0, 0.7f, 0, 1}, blue{0, 0, 1, 1};
  for (auto [x, y] : {std::pair{24, 16}, {40, 47}, {16, 24}, {47, 40}})
    EXPECT_TRUE(ColorNear(surface, x, y, white)) << "box edge near " << x << ", " << y;
  EXPECT_TRUE(ColorNear(surface, 42, 32, red)) << "the instance's x axis";
  EXPECT_TRUE(ColorNear(surface, 32, 22, green)) << "the instance's y axis";
  EXPECT_EQ(blue, Pixel(surface, 28, 40)) << "the instance itself";
  EXPECT_EQ((Pixel4{0, 0, 0, 1}), Pixel(surface, 8, 8)) << "the background";
  ExpectLikeReference(surface, "DebugScene.png");
}

}  // namespace

namespace {

TEST_F(DebugScene, PhysicsWireframesOfABodyInView) {
  const int camera = TriangleScene({0, 0, 1, 1});
  const int box = Int(Id::CollisionShape_Create_Box, {F(1), F(1), F(1)});
  const int body = Int(Id::RigidBody_Create_Static, {I(box), F(0), F(0), F(0), F(1), F(0), F(0), F(0), F(1), F(0)});
  ASSERT_NE(0, body);
  const int surface = Surface(64, 64, 1);
  ASSERT_EQ(Strings{}, Messages());
  auto anyLine = [&](int x, int y) {
    for (int dy = -1; dy <= 1; dy++) {
      const Pixel4 p = Pixel(surface, x, y + dy);
      if (p[0] + p[1] + p[2] > 0.5f) return true;  // above the instance: only lines are not black
    }
    return false;
  };
  // The box's face nearest the camera lies 4 away: its top edge is about 19 pixels above the middle.
  Invoke(Id::Camera_RenderScene, {I(camera), I(surface), I(0)});
  EXPECT_FALSE(anyLine(24, 13)) << "no wireframes without the view";
  Invoke(Id::Camera_SetDebugViewVisibility, {I(camera), I(1), VariantBool(true)});
  Invoke(Id::Camera_RenderScene, {I(camera), I(surface), I(0)});
  EXPECT_EQ(Strings{}, Messages());
  EXPECT_TRUE(anyLine(24, 13));
  EXPECT_EQ(0, Engine().m_pDebugDrawer->getDebugMode());
}

}  // namespace
