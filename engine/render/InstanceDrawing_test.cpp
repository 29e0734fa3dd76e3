// Instance and part drawing on llvmpipe, read back pixel by pixel: a quad over the left half of
// an 8 x 8 surface, drawn with small material shaders that show what the per-object buffers,
// the bone buffers, the argument buffer, the texture views and the states gave them. The
// shaders place vertices with ObjectToWorld only, so world space is clip space here.
#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "engine/core/ExternalRecords.h"
#include "engine/render/InstanceDrawing.h"
#include "engine/render/ModelVertexBuffers.h"
#include "engine/render/RenderPasses.h"
#include "engine/render/testing/RenderTestFixture.h"
#include "platform/os/Paths.h"

namespace {

namespace fs = std::filesystem;
using Strings = std::vector<std::string>;
using Color = std::array<float, 4>;

constexpr char kPlacement[] = R"(
struct VS_to_PS { float4 Pos : SV_POSITION; };
VS_to_PS VS(VS_structure input) {
  VS_to_PS output;
  output.Pos = float4(mul(float4(input.Pos.xyz, 1), ObjectToWorld).xy, 0.5, 1);
  return output;
}
)";

class InstanceDrawing : public RenderTest {
 protected:
  void SetUp() override {
    RenderTest::SetUp();
    m_Dir = fs::temp_directory_path() / ("quelm_instancedraw_" + std::to_string(getpid()) + "_" +
                                         ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(m_Dir);
    fs::create_directories(m_Dir);
    m_OldFolder = GetCurrentDirectoryW();
    SetCurrentDirectoryW(FromUtf8(m_Dir.string()).c_str());
    m_Surface = Int(Id::DrawSurface_CreateFixed, {I(8), I(8), I(0), I(0)});
    ASSERT_GT(m_Surface, 1);
    m_ModelId = Int(Id::Model_CreateEmpty);
    m_Model = &m_Ctrl->m_EngineCore.ModelPointerFromID(m_ModelId)->Model;
    m_Model->CreateNewPart(u"left", 2);
    const float quad[6][2] = {{-1, 1}, {0, 1}, {0, -1}, {-1, 1}, {0, -1}, {-1, -1}};  // clockwise on screen
    for (int t = 0; t < 2; ++t) {
      m_Model->AddTriangle(0);
      for (int v = 0; v < 3; ++v) m_Model->Vertice_SetPos(0, t, v, quad[3 * t + v][0], quad[3 * t + v][1], 0);
    }
    ASSERT_EQ(Strings{}, Messages());
  }
  void TearDown() override {
    SetCurrentDirectoryW(m_OldFolder.c_str());
    fs::remove_all(m_Dir);
    RenderTest::TearDown();
  }
  Shader_Struct* LoadShader(const std::string& name, const std::string& pixelShader) {
    std::ofstream(m_Dir / (name + ".hlsl")) << kPlacement << pixelShader;
    PutText(name);
    const int id = Int(Id::Shader_LoadAsMaterial_InSB);
    EXPECT_NE(0, id) << name;
    EXPECT_EQ(Strings{}, Messages());
    return m_Ctrl->m_EngineCore.ShaderPointerFromID(id, false);
  }
  int NewInstance() { return Int(Id::Instance_Create, {I(m_ModelId)}); }
  Instance_Struct* Record(int id) { return m_Ctrl->m_EngineCore.InstancePointerFromID(id); }

  // What the render pipeline sets before it draws instances: the output, the viewport and the
  // constant buffers in their slots; then the surface is cleared to the colour.
  void BeginDrawing(const Color& clear = {0, 0, 0, 0}) {
    Invoke(Id::DrawSurface_FillWithColor, {I(m_Surface), F(clear[0]), F(clear[1]), F(clear[2]), F(clear[3])});
    EngineCore& e = m_Ctrl->m_EngineCore;
    gpu::DeviceContext* context = e.m_pImmediateContext;
    gpu::RenderTargetView* target = e.DrawSurfacePointerFromID(m_Surface)->m_pCurrentColorInput;
    context->OMSetRenderTargets(1, &target, nullptr);
    gpu::D3D11_VIEWPORT viewport;
    viewport.Width = viewport.Height = 8;
    viewport.MaxDepth = 1;
    context->RSSetViewports(1, &viewport);
    gpu::Buffer* buffers[7] = {e.m_pCBEveryRender, e.m_pCBEveryObject, e.m_pCBBoneFrame_8, e.m_pCBBoneFrame_16,
                               e.m_pCBBoneFrame_32, e.m_pCBBoneFrame_64, e.m_pCBArgBuffer};
    context->VSSetConstantBuffers(0, 7, buffers);
    context->PSSetConstantBuffers(0, 7, buffers);
    m_Model->UpdateGeometry();
  }
  void Draw(int instance, int channel = 0, int filter = 0, int method = 0, int part = -1) {
    const float* c = Record(instance)->m_Color;
    DrawInstance(m_Ctrl->m_EngineCore, Record(instance),
                 {.shaderChannel = channel,
                  .filterIndex = filter,
                  .renderingMethod = method,
                  .part = part,
                  .color = {c[0], c[1], c[2], c[3]}});
  }
  Color Pixel(int x, int y) {
    m_Ctrl->m_EngineCore.m_pImmediateContext->OMSetRenderTargets(0, nullptr, nullptr);
    Invoke(Id::DrawSurface_GetPixelColor_OutV4, {I(m_Surface), I(x), I(y)});
    return Register1();
  }
  static void ExpectNear(const Color& expected, const Color& actual, const char* what) {
    for (int k = 0; k < 4; ++k) EXPECT_NEAR(expected[k], actual[k], 0.01f) << what << " channel " << k;
  }

  fs::path m_Dir;
  WString m_OldFolder;
  int m_Surface = 0;
  int m_ModelId = 0;
  ModelClass* m_Model = nullptr;
};

constexpr char kColorAndArgs[] =
    "float4 PS(VS_to_PS input) : SV_TARGET { return float4(InstanceColor.rgb + Arg[0].rgb, InstanceColor.a); }\n";

TEST_F(InstanceDrawing, PlacementColourAndArgumentBuffer) {
  m_Model->SetPartShader(0, 0, LoadShader("ColorArgs", kColorAndArgs));
  const int a = NewInstance(), b = NewInstance();
  Invoke(Id::Instance_SetColor, {I(a), F(1), F(0), F(0), F(1)});
  Invoke(Id::Instance_SetUserDefinedData, {I(a), I(0), F(0), F(1), F(0), F(0)});
  Invoke(Id::Instance_SetColor, {I(b), F(0), F(0), F(1), F(1)});
  Invoke(Id::Instance_SetPosition, {I(b), F(1), F(0), F(0)});  // the right half

  BeginDrawing();
  Draw(a);
  Draw(b);
  // B has no data of its own: the buffer A filled was cleared for it.
  ExpectNear({1, 1, 0, 1}, Pixel(1, 4), "A, colour and data");
  ExpectNear({0, 0, 1, 1}, Pixel(6, 4), "B, colour only");
  EXPECT_EQ(0, m_Ctrl->m_EngineCore.m_ArgBufferInUse);

  // Axes scale and turn: a Y axis of (0, 0.5) keeps the quad in the upper half.
  Invoke(Id::Instance_SetYAxis, {I(b), F(0), F(0.5f), F(0)});
  BeginDrawing();
  Draw(b);
  ExpectNear({0, 0, 1, 1}, Pixel(6, 2), "squeezed, upper half");
  ExpectNear({0, 0, 0, 0}, Pixel(6, 6), "squeezed, lower half");
  EXPECT_EQ(Strings{}, Messages());
}

TEST_F(InstanceDrawing, StatesFollowMirroringRenderingMethodAndFilter) {
  m_Model->SetPartShader(0, 0, LoadShader("Color", kColorAndArgs));
  const int i = NewInstance();
  Invoke(Id::Instance_SetColor, {I(i), F(1), F(0), F(0), F(0.5f)});
  struct Case { const char* what; bool mirrored; int method, filter; Color expected; };
  const Case cases[] = {
      {"normal", false, 0, 0, {1, 0, 0, 0.5f}},
      {"mirrored culls the other side", true, 0, 0, {0, 0, 1, 1}},
      {"mirrored, both sides", true, 2, 0, {1, 0, 0, 0.5f}},
      {"unknown method is normal", false, 5, 0, {1, 0, 0, 0.5f}},
      {"unknown method, mirrored", true, -1, 0, {0, 0, 1, 1}},
      {"alpha filter blends", false, 0, 1, {0.5f, 0, 0.5f, 1.0f}},
      {"filter 2 is opaque", false, 0, 2, {1, 0, 0, 0.5f}},
  };
  for (const Case& c : cases) {
    Invoke(Id::Instance_SetMirrored, {I(i), I(c.mirrored)});
    BeginDrawing({0, 0, 1, 1});
    Draw(i, 0, c.filter, c.method);
    ExpectNear(c.expected, Pixel(2, 3), c.what);
  }
  EXPECT_EQ(Strings{}, Messages());
}

TEST_F(InstanceDrawing, BoneBufferByBoneCountAndBoneFramePose) {
  // BoneBuffer / 4 in red, bone 0's start x of the chosen buffer in green, the float detail
  // level / 2 in blue.
  m_Model->SetPartShader(0, 0, LoadShader("Bones", R"(
float4 PS(VS_to_PS input) : SV_TARGET {
  float x = BoneBuffer == 0 ? Bone_8[0].Start.x : BoneBuffer == 1 ? Bone_16[0].Start.x
          : BoneBuffer == 2 ? Bone_32[0].Start.x : Bone_64[0].Start.x;
  return float4(BoneBuffer / 4.0, x, DetailLevel / 2, 1);
}
)"));
  const int i = NewInstance();
  Invoke(Id::Instance_SetDetailLevel_Float, {I(i), F(1.0f)});
  struct Case { int bones; float index; };
  for (const Case& c : {Case{1, 0}, Case{8, 0}, Case{9, 1}, Case{17, 2}, Case{33, 3}, Case{64, 3}}) {
    while (m_Model->m_BoneCount < c.bones) m_Model->CreateNewBone(u"bone");
    m_Model->Bone_SetObjectSpacePos(0, 0.25f * (c.index + 1), 0, 0);
    BeginDrawing();
    Draw(i);
    ExpectNear({c.index / 4, 0.25f * (c.index + 1), 0.5f, 1}, Pixel(2, 3), ("default pose, bones " + std::to_string(c.bones)).c_str());
  }
  // A bone frame's pose in place of the model's; without it the default pose again.
  const int frame = Int(Id::BoneFrame_CreateEmpty);
  Invoke(Id::BoneFrame_SetPosition, {I(frame), I(0), F(0.6f), F(0), F(0)});
  Invoke(Id::Instance_AssignBoneFrame, {I(i), I(frame)});
  BeginDrawing();
  Draw(i);
  ExpectNear({0.75f, 0.6f, 0.5f, 1}, Pixel(2, 3), "bone frame");
  Invoke(Id::Instance_AssignBoneFrame, {I(i), I(0)});
  BeginDrawing();
  Draw(i);
  ExpectNear({0.75f, 1.0f, 0.5f, 1}, Pixel(2, 3), "default pose again");
  EXPECT_EQ(Strings{}, Messages());
}

TEST_F(InstanceDrawing, BoneBufferEntriesPastTheModelsBonesAreTheRestPose) {
  // A model of 8 bones drawn first, then the same model cut to 3: the entries 3 to 7 of the
  // buffer hold the rest pose (start 0, Y axis (0, 1, 0), Z axis (0, 0, 1)), not what an earlier
  // draw or the stack left there.
  m_Model->SetPartShader(0, 0, LoadShader("Tail", R"(
float4 PS(VS_to_PS input) : SV_TARGET {
  return float4(Bone_8[5].Start.x, Bone_8[5].YAxis.y, Bone_8[7].ZAxis.z, Bone_8[3].YAxis.x + 0.5);
}
)"));
  const int i = NewInstance();
  while (m_Model->m_BoneCount < 8) m_Model->CreateNewBone(u"bone");
  for (int b = 3; b < 8; ++b) {
    m_Model->Bone_SetObjectSpacePos(b, 0.75f, 0, 0);
    m_Model->Bone_SetYAxis(b, 0.25f, 0.25f, 0);
    m_Model->Bone_SetZAxis(b, 0, 0, 0.25f);
  }
  BeginDrawing();
  Draw(i);
  ExpectNear({0.75f, 0.25f, 0.25f, 0.75f}, Pixel(2, 3), "eight bones");
  while (m_Model->m_BoneCount > 3) m_Model->DeleteBone(m_Model->m_BoneCount - 1);
  BeginDrawing();
  Draw(i);
  ExpectNear({0, 1, 1, 0.5f}, Pixel(2, 3), "three bones");
  EXPECT_EQ(Strings{}, Messages());
}

TEST_F(InstanceDrawing, TextureOverrideShowsTheInstanceChannel) {
  m_Model->SetPartShader(0, 0, LoadShader("Texture", "float4 PS(VS_to_PS input) : SV_TARGET { return tex_0.Load(int3(0, 0, 0)) + float4(0, 0, 0, 0.25); }\n"));
  const int i = NewInstance();
  const int green = Int(Id::DrawSurface_CreateFixed, {I(2), I(2), I(0), I(0)});
  Invoke(Id::DrawSurface_FillWithColor, {I(green), F(0), F(1), F(0), F(0.5f)});
  m_Model->SetPartTextureOverride(0, 0, 3);

  // Instance channel 3 empty: the part's own texture, here none and no default texture.
  BeginDrawing();
  Draw(i);
  ExpectNear({0, 0, 0, 0.25f}, Pixel(2, 3), "empty override channel");
  Invoke(Id::Instance_SetTextureOverride, {I(i), I(3), I(green)});
  BeginDrawing();
  Draw(i);
  ExpectNear({0, 1, 0, 0.75f}, Pixel(2, 3), "draw surface in channel 3");
  // An override slot of an unknown kind is reported and leaves the slot as it was.
  Record(i)->m_TextureOverrides[3].Kind = 7;
  BeginDrawing();
  Draw(i);
  EXPECT_EQ(Strings{"ModelClass::Render: Invalid SurfaceType"}, Messages());
  Record(i)->m_TextureOverrides[3].Kind = 2;
}

TEST_F(InstanceDrawing, PartsByDetailLevelShaderFallbacksAndChannelBound) {
  Shader_Struct* shader = LoadShader("Plain", kColorAndArgs);
  const int i = NewInstance();
  Invoke(Id::Instance_SetColor, {I(i), F(0), F(1), F(0), F(1)});
  const Color none = {0, 0, 0, 0}, drawn = {0, 1, 0, 1};

  // No shader in the channel and no default material shader: the message, nothing drawn.
  BeginDrawing();
  Draw(i, 2);
  ExpectNear(none, Pixel(2, 3), "no shader");
  EXPECT_EQ(Strings{"ModelClass::Render: You tried to render a part called left without a shader assigned to "
                    "shader channel 2. Use Shader_UseAsDefaultMaterialShader with a material shader when "
                    "starting your appilcation if you don't want to see this warning again."},
            Messages());
  // The default material shader stands in.
  m_Ctrl->m_EngineCore.Shader_UseAsDefaultMaterialShader(shader);
  BeginDrawing();
  Draw(i, 2);
  ExpectNear(drawn, Pixel(2, 3), "default material shader");

  // Detail levels: a part from level 1 up is not drawn at 0.
  m_Model->SetPartMinDetailLevel(0, 1);
  for (int level : {0, 1, 2}) {
    Invoke(Id::Instance_SetDetailLevel, {I(i), I(level)});
    BeginDrawing();
    Draw(i, 2);
    ExpectNear(level == 0 ? none : drawn, Pixel(2, 3), ("level " + std::to_string(level)).c_str());
  }
  // A part index past the end draws nothing, silently; a channel past 15 is reported.
  BeginDrawing();
  Draw(i, 0, 0, 0, 1);
  Draw(i, 16);
  ExpectNear(none, Pixel(2, 3), "bad part and channel");
  EXPECT_EQ(Strings{"Render: Shader channel 16 is out of bound. Use [0..15]."}, Messages());
}

TEST_F(InstanceDrawing, PartBuffersAreRebuiltOnlyWhenChanged) {
  m_Model->SetPartShader(0, 0, LoadShader("Rebuild", kColorAndArgs));
  m_Model->CreateNewPart(u"empty", 0);
  const int i = NewInstance();
  BeginDrawing();
  Draw(i);
  void* built = m_Model->m_Parts[0].VertexBuffer;
  ASSERT_NE(nullptr, built);
  EXPECT_EQ(nullptr, m_Model->m_Parts[1].VertexBuffer);
  EXPECT_EQ(RendererModelVertexBuffers(), m_Model->m_pVertexBuffers);
  // Unchanged parts keep their buffer from draw to draw.
  Draw(i);
  EXPECT_EQ(built, m_Model->m_Parts[0].VertexBuffer);
  // A moved vertex shows after the next geometry update only.
  m_Model->Vertice_SetPos(0, 0, 1, 1, 1, 0);
  Draw(i);
  EXPECT_EQ(built, m_Model->m_Parts[0].VertexBuffer);
  ExpectNear({0, 0, 0, 0}, Pixel(6, 1), "old geometry until the update");
  BeginDrawing();
  EXPECT_EQ(nullptr, m_Model->m_Parts[0].VertexBuffer);
  Draw(i);
  EXPECT_NE(nullptr, m_Model->m_Parts[0].VertexBuffer);
  ExpectNear({1, 1, 1, 1}, Pixel(6, 1), "moved vertex");
  EXPECT_EQ(Strings{}, Messages());
}

}  // namespace
