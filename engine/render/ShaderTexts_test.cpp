// Every header and built-in shader goes through the HLSL front end, and the constant-buffer
// members the front end lays out (with D3D's packing) sit where the engine writes them.
#include "engine/render/ConstantBuffers.h"
#include "engine/render/ShaderTexts.h"

#include <glslang/Public/ResourceLimits.h>
#include <glslang/Public/ShaderLang.h>
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

namespace {

// Compiles engine HLSL with glslang's front end and, when asked, reads back the byte offsets it
// gives constant-buffer members, so each test can compare them with the C++ structures the engine
// fills.
class HlslFrontEnd : public ::testing::Test {
 protected:
  // glslang needs one process-wide initialisation before any TShader is built, undone once when
  // the suite ends.
  static void SetUpTestSuite() { glslang::InitializeProcess(); }
  static void TearDownTestSuite() { glslang::FinalizeProcess(); }

  // Compiles header + source as the engine joins them; on success fills the members of the
  // live constant buffers, name -> byte offset.
  bool Compile(int kind, const std::string& source, const char* entry, EShLanguage stage,
               std::map<std::string, int>* offsets = nullptr) {
    // Joined with one line feed, the same join ShaderHeaderLineCount counts; kind must be a valid
    // ShaderKind, since ShaderHeaderText gives null otherwise.
    m_Text = std::string(ShaderHeaderText(kind)) + "\n" + source + "\n";
    m_Shader = std::make_unique<glslang::TShader>(stage);
    const char* text = m_Text.c_str();
    m_Shader->setStrings(&text, 1);
    m_Shader->setEntryPoint(entry);
    m_Shader->setEnvInput(glslang::EShSourceHlsl, stage, glslang::EShClientOpenGL, 100);
    m_Shader->setEnvClient(glslang::EShClientOpenGL, glslang::EShTargetOpenGL_450);
    m_Shader->setEnvTarget(glslang::EShTargetSpv, glslang::EShTargetSpv_1_0);
    m_Shader->setHlslIoMapping(true);
    m_Shader->setEnvTargetHlslFunctionality1();
    // EShMsgHlslOffsets makes the front end place buffer members by D3D packing rules, which the
    // offsetof comparisons below depend on.
    const auto messages = static_cast<EShMessages>(EShMsgReadHlsl | EShMsgHlslOffsets);
    // On failure the info log is kept in m_Log so the asserting test can print why.
    if (!m_Shader->parse(GetDefaultResources(), 100, false, messages)) {
      m_Log = m_Shader->getInfoLog();
      return false;
    }
    // A fresh program for each call; linking is what lets reflection run.
    m_Program = std::make_unique<glslang::TProgram>();
    m_Program->addShader(m_Shader.get());
    if (!m_Program->link(messages)) {
      m_Log = m_Program->getInfoLog();
      return false;
    }
    if (offsets) {
      // All block variables are reflected, so a member the shader never reads still gets its
      // offset, as long as its buffer is in use.
      m_Program->buildReflection(EShReflectionAllBlockVariables);
      // Names come nested, such as Lights[0].Type or Bone_8[0].Start; writing into an existing map
      // adds to or replaces what an earlier call put there.
      for (int i = 0; i < m_Program->getNumUniformVariables(); i++) {
        const glslang::TObjectReflection& u = m_Program->getUniform(i);
        (*offsets)[u.name] = u.offset;
      }
    }
    return true;
  }

  // m_Log holds the info log of whichever step failed last; it is not cleared on success.
  std::string m_Text, m_Log;
  std::unique_ptr<glslang::TShader> m_Shader;
  // Declared after m_Shader, so at destruction the program goes before the shader it was linked
  // from.
  std::unique_ptr<glslang::TProgram> m_Program;
};

// One expected member: its reflected name and the offsetof value from the matching C++ structure.
struct Member {
  const char* name;
  size_t offset;
};

void ExpectOffsets(const std::map<std::string, int>& got, std::initializer_list<Member> members) {
  for (const Member& m : members) {
    auto it = got.find(m.name);
    // An ASSERT here returns only from this helper, so a missing name ends this list's checks but
    // not the test.
    ASSERT_NE(got.end(), it) << m.name << " is not in a live constant buffer";
    // Reflection reports int offsets, hence the cast of offsetof's size_t.
    EXPECT_EQ(static_cast<int>(m.offset), it->second) << m.name;
  }
}

// A material shader that uses every buffer and every function of the header.
const char kMaterialUser[] = R"(
struct VS_to_PS { float4 Pos : SV_POSITION; float3 World : TEXCOORD0; float3 Normal : NORMAL; };
VS_to_PS VS(VS_structure input) {
	VS_to_PS output;
	float4x4 Bone;
	Engine_GetBoneMatrix((int)input.BoneData.x, Bone);
	float3 UserData;
	Engine_GetBoneUserData(0, UserData);
	float4 World = mul(mul(float4(input.Pos.xyz, 1.0), Bone), ObjectToWorld);
	output.Pos = mul(World, WorldToImage) + float4(UserData, DetailLevel) * 0.0;
	output.World = World.xyz;
	output.Normal = input.Normal + input.Tex.xyz + input.Color.xyz + input.A.xyz + input.B.xyz + input.Selected;
	return output;
}
float4 PS(VS_to_PS input) : SV_TARGET {
	UseCuttingPlane(input.World);
	float3 Diffuse, Specular, Plain, Undirected;
	Engine_GetDiffuseAndSpecularLight(input.World, normalize(input.Normal), 20.0, Diffuse, Specular);
	Engine_GetDiffuseLight(input.World, input.Normal, Plain);
	Engine_GetUndirectedLight(input.World, Undirected);
	float Fog = FogDistance + MaxFogIntensity + NearClipPlane + FarClipPlane + CameraXScale + CameraYScale;
	float4 Texel = tex_0.Sample(samAnisotropicMipmap, input.World.xy) + tex_15.Sample(samMipmap, input.World.xy)
		+ tex_depthBufferCopy.Sample(samClampedSharp, input.World.xy) + tex_1.Sample(samClampedConstant, input.World.xy)
		+ tex_2.Sample(samConstant, input.World.xy);
	return float4(Diffuse + Specular + Plain + Undirected, Fog) * Texel * InstanceColor * FogColor * Arg[3]
		+ float4(WorldToCamera._11, WorldToCamera_NoRefraction._11, GlobalTime, Dimensions.x);
}
)";

// The pixel stage makes the per-render, per-object and argument buffers live; the vertex stage
// below adds the bone buffers.
TEST_F(HlslFrontEnd, MaterialHeaderCompilesAndLaysOutItsBuffers) {
  std::map<std::string, int> offsets;
  // The members inside and after Lights are not checked here: the front end strides an array
  // of structures by the structure's std140 size (144 for LightSource, not D3D's 128), which
  // the device layer's layout pass has to correct.
  ASSERT_TRUE(Compile(ShaderKind_Material, kMaterialUser, "PS", EShLangFragment, &offsets)) << m_Log;
  // Each offset is relative to its own buffer; Lights[0].Type only pins where the light array
  // starts, Type being expected at offset 0 of its element.
  ExpectOffsets(offsets, {
      {"WorldToCamera_NoRefraction", offsetof(CBEveryRender, WorldToCamera_NoRefraction)},
      {"WorldToCamera", offsetof(CBEveryRender, WorldToCamera)},
      {"CameraToImage", offsetof(CBEveryRender, CameraToImage)},
      {"WorldToImage", offsetof(CBEveryRender, WorldToImage)},
      {"CameraPos_WorldSpace", offsetof(CBEveryRender, CameraPos_WorldSpace)},
      {"EnableCuttingPlane", offsetof(CBEveryRender, EnableCuttingPlane)},
      {"CuttingPlane", offsetof(CBEveryRender, CuttingPlane)},
      {"FogColor", offsetof(CBEveryRender, FogColor)},
      {"SceneSettingsA", offsetof(CBEveryRender, SceneSettingsA)},
      {"AmbientLight", offsetof(CBEveryRender, AmbientLight)},
      {"NumberOfLights", offsetof(CBEveryRender, NumberOfLights)},
      {"Lights[0].Type", offsetof(CBEveryRender, Lights)},
      {"ObjectToWorld", offsetof(CBEveryObject, ObjectToWorld)},
      {"InstanceColor", offsetof(CBEveryObject, InstanceColor)},
      {"BoneBuffer", offsetof(CBEveryObject, BoneBuffer)},
      {"DetailLevel", offsetof(CBEveryObject, DetailLevel)},
      {"Padding_EveryObject", offsetof(CBEveryObject, Padding_EveryObject)},
      {"Arg", offsetof(CBArgBuffer, Arg)},
  });
  // The same map is reused, so these bone entries are added to those from the pixel stage.
  ASSERT_TRUE(Compile(ShaderKind_Material, kMaterialUser, "VS", EShLangVertex, &offsets)) << m_Log;
  ExpectOffsets(offsets, {
      {"Bone_8[0].Start", offsetof(CBBoneBuffer8, Bone) + offsetof(CBSingleBone, Start)},
      {"Bone_8[0].YAxis", offsetof(CBBoneBuffer8, Bone) + offsetof(CBSingleBone, YAxis)},
      {"Bone_64[0].ZAxis", offsetof(CBBoneBuffer64, Bone) + offsetof(CBSingleBone, ZAxis)},
  });
}

// The post-effect buffer is checked through a pixel shader that reads every member; the built-in
// vertex shader is only compiled.
TEST_F(HlslFrontEnd, PostEffectHeaderAndItsVertexShader) {
  const char user[] = R"(
float4 PS(VS_to_PS input) : SV_TARGET {
	return tex_0.Sample(samLinear, PixelPos / Dimensions) + tex_15.Sample(samClampedLinear, PixelPos)
		+ tex_1.Sample(samConstant, PixelPos) + tex_2.Sample(samClampedConstant, PixelPos)
		+ Arg[15] + float4(ZWCorrection[15], GlobalTime, PaddingA);
}
)";
  std::map<std::string, int> offsets;
  ASSERT_TRUE(Compile(ShaderKind_PostEffect, user, "PS", EShLangFragment, &offsets)) << m_Log;
  ExpectOffsets(offsets, {
      {"Dimensions", offsetof(CBPostEffect, Dimensions)},
      {"GlobalTime", offsetof(CBPostEffect, GlobalTime)},
      {"PaddingA", offsetof(CBPostEffect, PaddingA)},
      {"Arg", offsetof(CBPostEffect, Arg)},
      {"ZWCorrection", offsetof(CBPostEffect, ZWCorrection)},
  });
  // Without a map no reflection is built; only compiling is checked.
  EXPECT_TRUE(Compile(ShaderKind_PostEffect, kShaderText_PostEffectVS, "VS", EShLangVertex)) << m_Log;
}

// The built-in vertex shader reaches CBDraw's rectangle and axis members, the user pixel shader
// its colour, dimensions and time.
TEST_F(HlslFrontEnd, DrawHeaderAndItsVertexShader) {
  const char user[] = R"(
float4 PS(VS_to_PS input) : SV_TARGET {
	return tex_0.Sample(samLinear, UV1) + tex_1.Sample(samClampedLinear, UV2) + Color + Arg[0]
		+ float4(ObjectPos, PixelPos / Dimensions) + SrcRectUV2 * GlobalTime * PaddingA;
}
)";
  std::map<std::string, int> offsets;
  ASSERT_TRUE(Compile(ShaderKind_Draw, kShaderText_DrawVS, "VS", EShLangVertex, &offsets)) << m_Log;
  ExpectOffsets(offsets, {
      {"SrcRectUV1", offsetof(CBDraw, SrcRectUV1)},
      {"SrcRectUV2", offsetof(CBDraw, SrcRectUV2)},
      {"XAxis", offsetof(CBDraw, XAxis)},
      {"YAxis", offsetof(CBDraw, YAxis)},
      {"Center", offsetof(CBDraw, Center)},
      {"PaddingB", offsetof(CBDraw, PaddingB)},
      {"Arg", offsetof(CBDraw, Arg)},
  });
  ASSERT_TRUE(Compile(ShaderKind_Draw, user, "PS", EShLangFragment, &offsets)) << m_Log;
  ExpectOffsets(offsets, {{"Color", offsetof(CBDraw, Color)},
                          {"Dimensions", offsetof(CBDraw, Dimensions)},
                          {"GlobalTime", offsetof(CBDraw, GlobalTime)},
                          {"PaddingA", offsetof(CBDraw, PaddingA)}});
}

// The line vertex shader only has to place WorldToImage where CBEveryDebugRender has it; the pixel
// shader only has to compile.
TEST_F(HlslFrontEnd, LineShaders) {
  std::map<std::string, int> offsets;
  ASSERT_TRUE(Compile(ShaderKind_Line, kShaderText_LineVS, "VS", EShLangVertex, &offsets)) << m_Log;
  ExpectOffsets(offsets, {{"WorldToImage", offsetof(CBEveryDebugRender, WorldToImage)}});
  EXPECT_TRUE(Compile(ShaderKind_Line, kShaderText_LinePS, "PS", EShLangFragment)) << m_Log;
}

// The source starts with two line feeds so its error, the undeclared name, falls on the source's
// third line.
TEST_F(HlslFrontEnd, HeaderLinesShiftTheSourceLines) {
  // An error on the source's third line is reported at that line plus the header's count.
  ASSERT_FALSE(Compile(ShaderKind_Draw, "\n\nfloat4 PS(VS_to_PS input) : SV_TARGET { return undefined; }",
                       "PS", EShLangFragment));
  const int line = 3 + ShaderHeaderLineCount(ShaderHeaderText(ShaderKind_Draw));
  // The log writes a position as source:line:, so the line number is searched for between colons.
  EXPECT_NE(std::string::npos, m_Log.find(std::string(":").append(std::to_string(line)).append(":"))) << m_Log;
  // 4 and -1 lie just outside the kinds 0 to 3.
  EXPECT_EQ(nullptr, ShaderHeaderText(4));
  EXPECT_EQ(nullptr, ShaderHeaderText(-1));
}

}  // namespace
