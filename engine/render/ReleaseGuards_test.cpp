// The release steps of the engine's records and of the engine itself, each made to throw in
// turn: each shows its box and the release goes on; a second release frees what the thrown
// step left.
#include "engine/core/ResourceRelease.h"
#include "engine/render/DrawSurfaces.h"
#include "engine/render/testing/PostEffectTestFixture.h"
#include "platform/os/testing/MessageBoxRecorder.h"

namespace {

using Strings = std::vector<std::string>;

class ReleaseGuards : public EffectsTest {
 protected:
  // Runs release with the step of the text made to throw: its box, and no other.
  void ExpectBox(const std::u16string& caption, const std::string& text, const std::function<void()>& release) {
    const std::u16string wide = FromUtf8(text);
    MessageBoxRecorder boxes;
    StepFault fault{wide.c_str()};
    Engine().m_pStepFault = &fault;
    release();
    Engine().m_pStepFault = nullptr;
    EXPECT_EQ(1, fault.hits) << text;
    ASSERT_EQ(1u, boxes.Boxes().size()) << text;
    EXPECT_EQ(caption, boxes.Boxes()[0].caption) << text;
    EXPECT_EQ(wide, boxes.Boxes()[0].text);
  }
  // Each step of a record's release in turn, the release run again after each.
  void ExpectEachStep(const std::string& function, const std::vector<std::string>& steps,
                      const std::function<void()>& release) {
    for (const std::string& step : steps) {
      ExpectBox(u"Error!", "Access violation in " + function + " when " + step + ".", release);
      MessageBoxRecorder none;
      release();
      EXPECT_TRUE(none.Boxes().empty());
    }
  }
};

TEST_F(ReleaseGuards, EachStepOfARecordsReleaseShowsItsBox) {
  EngineCore& e = Engine();
  CPUSurface_Struct* cpu = e.CPUSurfacePointerFromID(Int(Id::CPUSurface_CreateFixed, {I(4), I(4), F(0), F(0), F(0), F(0)}));
  Texture_Struct* texture = e.PointerFromID<Texture_Struct>(LoadTexture("Tex", std::vector<uint8_t>(2 * 2 * 4, 9), 2, 2));
  Shader_Struct* shader = e.PointerFromID<Shader_Struct>(
      LoadShader(Id::Shader_LoadAsPostEffect_InSB, "Effect", "float4 PS(VS_to_PS input) : SV_TARGET { return 1; }"));
  Model_Struct* model = e.ModelPointerFromID(Int(Id::Model_CreateEmpty));
  SoundBuffer_Struct* sound =
      e.SoundBufferPointerFromID(Int(Id::Sound_Buffer_CreateEmpty, {I(1), I(0), I(44100), I(1), I(100)}));
  ASSERT_TRUE(cpu && texture && shader && model && sound);
  ASSERT_EQ(Strings{}, Messages());
  // Each surface is sized again before the next step, so that every buffer exists to release.
  const int surface = Surface(8, 4, 2, true);
  DrawSurface_Struct* drawSurface = Record(surface);
  const auto releaseSurface = [&] {
    DrawSurface_Struct_Release(e, drawSurface);
    drawSurface->m_Width = -1;
  };
  for (const char* step :
       {"releasing the original color input", "releasing the original color buffer",
        "releasing the original color output", "releasing the extra color input", "releasing the extra color buffer",
        "releasing the extra color output", "releasing the depth buffer", "releasing the depth stencil view",
        "releasing the extra depth buffer", "releasing the depth output"}) {
    ExpectEachStep("DrawSurface_Struct_Release", {step}, releaseSurface);
    DrawSurface_SetSize(e, drawSurface, 8, 4, {.numberOfDepthBuffers = 2, .useExtraColorBuffer = true});
  }
  ExpectEachStep("CPUSurface_Struct_Release", {"releasing the staging buffer", "releasing the array"},
                 [&] { CPUSurface_Struct_Release(e, cpu); });
  ExpectEachStep("Texture_Struct_Release", {"releasing the color output"}, [&] { Texture_Struct_Release(e, texture); });
  ExpectEachStep("Shader_Struct_Release",
                 {"releasing the vertex layout", "releasing the vertex shader", "releasing the pixel shader",
                  "releasing the geometry shader"},
                 [&] { Shader_Struct_Release(e, shader); });
  ExpectEachStep("Model_Struct_Release", {"calling the destructor in the model"}, [&] { Model_Struct_Release(e, model); });
  ExpectEachStep("SoundBuffer_Struct_Release", {"releasing the sound class"},
                 [&] { SoundBuffer_Struct_Release(e, sound); });
  EXPECT_EQ(Strings{}, Messages());
}

TEST_F(ReleaseGuards, EachStepOfTheEnginesReleaseShowsItsBox) {
  const std::u16string data = u"Releasing the following data caused access violation.";
  const std::u16string pointer = u"Releasing the following pointer caused access violation.";
  const std::string report =
      " Report this error if you are using the latest version of the graphics engine so that you can get a new version "
      "without the bug.";
  struct Case {
    std::u16string caption;
    std::string text;
  };
  std::vector<Case> cases;
  for (const char* name : {"m_PostEffectVS", "m_DrawVS", "m_LineVS", "m_LinePS", "m_DepthAtlas", "m_SurfaceScreen"})
    cases.push_back({data, name});
  for (const char* name :
       {"m_pCBEveryRender", "m_pCBEveryObject", "m_pCBArgBuffer", "m_pCBPostEffect", "m_pCBDraw", "m_pCBBoneFrame_8",
        "m_pCBBoneFrame_16", "m_pCBBoneFrame_32", "m_pCBBoneFrame_64", "m_pCBEveryDebugRender", "m_StateFrontFace",
        "m_StateBackFace", "m_StateDoubleFace", "m_StateDoubleFaceNoDepthClip", "m_StateWireFrame", "m_pSamConstant",
        "m_pSamSharp", "m_pSamAnisotropicMipmap", "m_pSamMipmap", "m_pSamClampedConstant", "m_pSamClampedSharp",
        "m_pSamShadow", "m_pDepthStencilDefault", "m_pDepthStencilDisableDepthWrite", "m_pBS_AlphaFilter",
        "m_pDepthAltasQuadAllocator", "m_pSinglePixelCPUOutput", "m_pSinglePixelCPUInput", "m_pQuad_VertexBuffer"})
    cases.push_back({pointer, name});
  for (const char* what : {"releasing the Direct 3D interface", "terminating debug drawing",
                           "releasing the sound engine's listener", "releasing the sound engine's mixing buffer",
                           "releasing the sound engine's interface"})
    cases.push_back({u"Error!", std::string("Access violation while ") + what + "." + report});
  // The device objects, the debug lines and the sound device, as a failed start releases them;
  // each release is run again, which frees what the thrown step left.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    TearDown();
    SetUp();
    Engine().m_Running = 0;
    ExpectBox(c.caption, c.text, [&] { Engine().ReleaseFailedStart(); });
    MessageBoxRecorder none;
    Engine().ReleaseFailedStart();
    EXPECT_TRUE(none.Boxes().empty());
  }
  // The engine-wide slots and the compound shapes, with none assigned and none made.
  for (const char* what : {"disconnecting default material shader", "disconnecting default texture",
                           "disconnecting light projection atlas", "disconnecting sky instance",
                           "deleting all compound shapes"}) {
    TearDown();
    SetUp();
    ExpectBox(u"Error!", std::string("Access violation while ") + what + "." + report, [&] { Engine().Release(); });
  }
}

}  // namespace
