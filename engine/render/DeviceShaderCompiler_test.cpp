// Every header and built-in shader goes through the platform's HLSL toolchain as the engine
// compiles it, and the toolchain's messages come back rewritten to the source's lines.
#include "engine/render/DeviceShaderCompiler.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/core/ByteArray.h"
#include "engine/core/MessageQueue.h"
#include "engine/render/ShaderTexts.h"
#include "platform/os/WideText.h"

namespace {

// Compiles through CompileShaderFromString with a context pointing at the fixture's own queue and
// the device compiler, so every message a compile queues is read back from m_Queue.
class DeviceShaderCompilerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_Context.m_pMessageQueue = &m_Queue;
    m_Context.m_pCompiler = &m_Compiler;
  }
  // The result, with the queued messages in messages.
  int Compile(const char* source, int kind, const char* entry, const char* profile, std::string& messages) {
    ByteArray* result = nullptr;
    const int outcome = CompileShaderFromString(source, m_Context, kind, entry, profile, &result);
    // An outcome of 1 without byte code is reported as a failure of its own.
    if (outcome == 1 && (!result || result->m_Length <= 0)) ADD_FAILURE() << "no byte code";
    delete result;
    messages.clear();
    // The queue is drained after each compile, so messages never carry over from one call to the
    // next. Each text is converted to UTF-8 and freed.
    while (char16_t* text = m_Queue.TakeFirst()) {
      messages += ToUtf8(text);
      MessageQueue::FreeText(text);
    }
    return outcome;
  }
  MessageQueue m_Queue;
  DeviceShaderCompiler m_Compiler;
  ShaderCompileContext m_Context;
};

TEST_F(DeviceShaderCompilerTest, BuiltInShadersAndEveryHeaderCompile) {
  struct Case {
    const char* name;
    const char* source;
    int kind;
    const char *entry, *profile;
  };
  // One source serves three stages: it is compiled with the entries VS, GS and PS and their
  // profiles in turn.
  const char materialUser[] = R"(
struct VS_to_PS { float4 Pos : SV_POSITION; float3 World : TEXCOORD0; float3 Normal : NORMAL; };
VS_to_PS VS(VS_structure input) {
	VS_to_PS output;
	float4x4 Bone;
	Engine_GetBoneMatrix((int)input.BoneData.x, Bone);
	float4 World = mul(mul(float4(input.Pos.xyz, 1.0), Bone), ObjectToWorld);
	output.Pos = mul(World, WorldToImage);
	output.World = World.xyz;
	output.Normal = input.Normal;
	return output;
}
[maxvertexcount(3)]
void GS(triangle VS_to_PS input[3], inout TriangleStream<VS_to_PS> stream) {
	for (int i = 0; i < 3; i++) stream.Append(input[i]);
}
float4 PS(VS_to_PS input) : SV_TARGET {
	UseCuttingPlane(input.World);
	float3 Diffuse, Specular;
	Engine_GetDiffuseAndSpecularLight(input.World, normalize(input.Normal), 20.0, Diffuse, Specular);
	return float4(Diffuse + Specular, 1.0) * tex_0.Sample(samAnisotropicMipmap, input.World.xy) * InstanceColor;
}
)";
  // Reads names such as PixelPos, Dimensions and ZWCorrection without declaring them, so it
  // compiles only if the post-effect kind supplies them. drawUser does the same for the draw kind.
  const char postEffectUser[] =
      "float4 PS(VS_to_PS input) : SV_TARGET { return tex_0.Sample(samClampedConstant, PixelPos / Dimensions) + "
      "float4(ZWCorrection[3], 0, 0); }";
  const char drawUser[] =
      "float4 PS(VS_to_PS input) : SV_TARGET { return tex_0.Sample(samClampedLinear, UV1) * Color + "
      "float4(ObjectPos, UV2); }";
  const Case cases[] = {
      {"post-effect vertex shader", kShaderText_PostEffectVS, ShaderKind_PostEffect, "VS", "vs_4_0"},
      {"draw vertex shader", kShaderText_DrawVS, ShaderKind_Draw, "VS", "vs_4_0"},
      {"line vertex shader", kShaderText_LineVS, ShaderKind_Line, "VS", "vs_4_0"},
      {"line pixel shader", kShaderText_LinePS, ShaderKind_Line, "PS", "ps_4_0"},
      {"material vertex stage", materialUser, ShaderKind_Material, "VS", "vs_4_0"},
      {"material geometry stage", materialUser, ShaderKind_Material, "GS", "gs_4_0"},
      {"material pixel stage", materialUser, ShaderKind_Material, "PS", "ps_4_0"},
      {"post effect", postEffectUser, ShaderKind_PostEffect, "PS", "ps_4_0"},
      {"draw shader", drawUser, ShaderKind_Draw, "PS", "ps_4_0"},
  };
  for (const Case& c : cases) {
    std::string messages;
    EXPECT_EQ(1, Compile(c.source, c.kind, c.entry, c.profile, messages)) << c.name << ": " << messages;
  }
}

TEST_F(DeviceShaderCompilerTest, MessagesNameTheSourceLines) {
  std::string messages;
  ASSERT_EQ(0, Compile("float4 PS(VS_to_PS input) : SV_TARGET {\n\treturn Undeclared;\n}\n", ShaderKind_Draw, "PS",
                       "ps_4_0", messages));
  EXPECT_EQ(0u, messages.find("Error in <No filename>\nAt line 2 column ")) << messages;
  // The source has no function named VS, so the compile fails and the toolchain's own error X3501
  // must appear at the start of a line.
  ASSERT_EQ(0, Compile("float4 PS(VS_to_PS input) : SV_TARGET { return 1; }\n", ShaderKind_Draw, "VS", "vs_4_0",
                       messages));
  EXPECT_NE(std::string::npos, messages.find("\nerror X3501: ")) << messages;
}

}  // namespace
