// The material header's light functions, run by a pixel shader on the device into a float
// target, agree with the formulas written out in C++.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "engine/core/ByteArray.h"
#include "engine/core/MessageQueue.h"
#include "engine/render/ConstantBuffers.h"
#include "engine/render/DeviceShaderCompiler.h"
#include "engine/render/InputLayouts.h"
#include "engine/render/LightReference.h"
#include "engine/render/ShaderTexts.h"
#include "platform/gpu/Gpu.h"
#include "platform/os/WideText.h"

namespace {

using namespace gpu;

// Pixel 0: diffuse and pixel 1: specular of Engine_GetDiffuseAndSpecularLight, pixel 2:
// Engine_GetUndirectedLight, pixel 3: Engine_GetDiffuseLight, at the point Arg[0], normal
// Arg[1] and sharpness Arg[2].x.
const char kProbeShader[] = R"(
struct VS_to_PS { float4 Pos : SV_POSITION; };
VS_to_PS VS(VS_structure input) {
	VS_to_PS output;
	output.Pos = float4(input.Pos.xyz, 1.0);
	return output;
}
float4 PS(VS_to_PS input) : SV_TARGET {
	float3 P = Arg[0].xyz;
	float3 N = Arg[1].xyz;
	float3 Diffuse, Specular;
	int x = (int)input.Pos.x;
	if (x == 0) {
		Engine_GetDiffuseAndSpecularLight(P, N, Arg[2].x, Diffuse, Specular);
		return float4(Diffuse, 1.0);
	}
	if (x == 1) {
		Engine_GetDiffuseAndSpecularLight(P, N, Arg[2].x, Diffuse, Specular);
		return float4(Specular, 1.0);
	}
	if (x == 2) {
		Engine_GetUndirectedLight(P, Diffuse);
		return float4(Diffuse, 1.0);
	}
	Engine_GetDiffuseLight(P, N, Diffuse);
	return float4(Diffuse, 1.0);
}
)";

// The depth the atlas texel is cleared to in Build, and the atlas depth handed to every
// LightReference_LightAux call, so the device and the reference judge shadows against one value.
constexpr float kAtlasDepth = 0.5f;

// A user's shader may name its own functions as it likes beyond the header's documented ones:
// these three take names (and the signatures) that helpers of the header once had. Pixel 0 is
// Engine_GetDiffuseLight at the point Arg[0], normal Arg[1]; pixel 1 shows the user functions'
// results.
const char kUserNamesShader[] = R"(
struct VS_to_PS { float4 Pos : SV_POSITION; };
float2 Engine_AtlasCoordinates(float2 C, float4 Rect) { return C * Rect.xy; }
float Engine_ShadowFactor(LightSource L, float2 UV, float Z) { return L.Radius + UV.x + Z; }
SingleBone Engine_SelectBone(int BoneIndex) {
	SingleBone B;
	B.Start = float4(BoneIndex, 0.0, 0.0, 0.0);
	B.YAxis = B.Start;
	B.ZAxis = B.Start;
	return B;
}
VS_to_PS VS(VS_structure input) {
	VS_to_PS output;
	output.Pos = float4(input.Pos.xyz, 1.0);
	return output;
}
float4 PS(VS_to_PS input) : SV_TARGET {
	if ((int)input.Pos.x == 0) {
		float3 Diffuse;
		Engine_GetDiffuseLight(Arg[0].xyz, Arg[1].xyz, Diffuse);
		return float4(Diffuse, 1.0);
	}
	LightSource L = Lights[0];
	float2 A = Engine_AtlasCoordinates(float2(2.0, 3.0), float4(0.5, 0.25, 0.0, 0.0));
	return float4(A, Engine_ShadowFactor(L, float2(0.125, 0.0), 0.5), Engine_SelectBone(3).Start.x);
}
)";

// Each Build makes its own device and context, compiles one material shader pair, and makes a 4 x
// 1 float target, a one-texel depth atlas and two samplers. Probe then uploads the lights and
// arguments, binds everything in the engine's slots, draws once and reads the four pixels back, so
// Build must run before Probe.
class LightFunctionsOnDevice : public ::testing::Test {
 protected:
  // A fatal assertion inside Build ends SetUp, and gtest then skips the test body.
  void SetUp() override { Build(kProbeShader); }

  // Compiles and makes the probe's shaders from `source`, and everything else it draws with.
  void Build(const char* source) {
    ASSERT_TRUE(SUCCEEDED(Device::Create(m_Device.put(), m_Context.put(), nullptr)));
    ShaderCompileContext compile;
    compile.m_pMessageQueue = &m_Queue;
    compile.m_pCompiler = &m_Compiler;
    ByteArray* vs = nullptr;
    ByteArray* ps = nullptr;
    // Both entry points come from the same source, compiled as material shaders so the material
    // header's functions and buffers are there; 1 is the success result asserted below, after the
    // queue is drained so that a failed compile prints its messages.
    const int vsResult = CompileShaderFromString(source, compile, ShaderKind_Material, "VS", "vs_4_0", &vs);
    const int psResult = CompileShaderFromString(source, compile, ShaderKind_Material, "PS", "ps_4_0", &ps);
    std::string messages;
    // TakeFirst returns null once the queue is empty; each text is converted and then released
    // with FreeText.
    while (char16_t* text = m_Queue.TakeFirst()) {
      messages += ToUtf8(text);
      MessageQueue::FreeText(text);
    }
    ASSERT_EQ(1, vsResult) << messages;
    ASSERT_EQ(1, psResult) << messages;
    ASSERT_TRUE(SUCCEEDED(m_Device->CreateVertexShader(vs->m_pData, vs->m_Length, nullptr, m_VS.put())))
        << m_Device->LastDriverLog();
    ASSERT_TRUE(SUCCEEDED(m_Device->CreatePixelShader(ps->m_pData, ps->m_Length, nullptr, m_PS.put())))
        << m_Device->LastDriverLog();
    // The eight layout elements are checked against the vertex shader's bytecode, which is why vs
    // is deleted only after this call.
    ASSERT_TRUE(SUCCEEDED(m_Device->CreateInputLayout(kMaterialInputLayout, 8, vs->m_pData, vs->m_Length,
                                                      m_Layout.put())));
    delete vs;
    delete ps;

    // One triangle over the whole 4 x 1 target, in the 27-float model vertex.
    float vertices[3][27] = {};
    // These corners give a triangle twice the size of clip space that covers it whole, so all four
    // pixels of the target are shaded by one draw; the other 24 floats of each vertex stay zero.
    const float corners[3][2] = {{-1, -1}, {-1, 3}, {3, -1}};
    for (int i = 0; i < 3; i++) vertices[i][0] = corners[i][0], vertices[i][1] = corners[i][1], vertices[i][2] = 0.5f;
    D3D11_BUFFER_DESC vb;
    vb.ByteWidth = sizeof vertices;
    vb.BindFlags = D3D11_BIND_VERTEX_BUFFER;
    D3D11_SUBRESOURCE_DATA data;
    data.pSysMem = vertices;
    ASSERT_TRUE(SUCCEEDED(m_Device->CreateBuffer(&vb, &data, m_Vertices.put())));
    // Only these two constant buffers exist; Probe binds them to slots 0 and 6 and leaves slots 1
    // to 5 empty.
    ASSERT_TRUE(SUCCEEDED(MakeConstantBuffer(kSizeCBEveryRender, m_EveryRender)));
    ASSERT_TRUE(SUCCEEDED(MakeConstantBuffer(kSizeCBArgBuffer, m_Args)));

    D3D11_TEXTURE2D_DESC target;
    target.Width = 4;
    target.Height = 1;
    // A 32-bit float target keeps light values above 1 or below 0 unclamped and exact enough for
    // the 1e-4 comparisons.
    target.Format = DXGI_FORMAT_R32G32B32A32_FLOAT;
    target.BindFlags = D3D11_BIND_RENDER_TARGET;
    ASSERT_TRUE(SUCCEEDED(m_Device->CreateTexture2D(&target, nullptr, m_Target.put())));
    ASSERT_TRUE(SUCCEEDED(m_Device->CreateRenderTargetView(m_Target.get(), nullptr, m_TargetView.put())));
    // The same description is reused for a staging copy the CPU can read; Probe copies the target
    // into it and maps that copy.
    target.BindFlags = 0;
    target.Usage = D3D11_USAGE_STAGING;
    target.CPUAccessFlags = D3D11_CPU_ACCESS_READ;
    ASSERT_TRUE(SUCCEEDED(m_Device->CreateTexture2D(&target, nullptr, m_Staging.put())));

    // The depth atlas: one texel of depth kAtlasDepth, read as R32_FLOAT as the engine reads it.
    D3D11_TEXTURE2D_DESC depth;
    depth.Width = depth.Height = 1;
    // Typeless storage lets one texture be a D32_FLOAT depth target for the clear below and an
    // R32_FLOAT resource that the shader samples.
    depth.Format = DXGI_FORMAT_R32_TYPELESS;
    depth.BindFlags = D3D11_BIND_DEPTH_STENCIL | D3D11_BIND_SHADER_RESOURCE;
    ASSERT_TRUE(SUCCEEDED(m_Device->CreateTexture2D(&depth, nullptr, m_Depth.put())));
    D3D11_DEPTH_STENCIL_VIEW_DESC dsv;
    dsv.Format = DXGI_FORMAT_D32_FLOAT;
    ASSERT_TRUE(SUCCEEDED(m_Device->CreateDepthStencilView(m_Depth.get(), &dsv, m_DepthView.put())));
    D3D11_SHADER_RESOURCE_VIEW_DESC srv;
    srv.Format = DXGI_FORMAT_R32_FLOAT;
    srv.ViewDimension = D3D11_SRV_DIMENSION_TEXTURE2D;
    srv.MipLevels = 1;
    ASSERT_TRUE(SUCCEEDED(m_Device->CreateShaderResourceView(m_Depth.get(), &srv, m_DepthOutput.put())));
    // Cleared once per Build and never bound as a depth target in Probe, so every atlas sample
    // sees kAtlasDepth.
    m_Context->ClearDepthStencilView(m_DepthView.get(), D3D11_CLEAR_DEPTH, kAtlasDepth, 0);

    D3D11_SAMPLER_DESC sharp;
    sharp.Filter = D3D11_FILTER_MIN_MAG_MIP_LINEAR;
    sharp.AddressU = sharp.AddressV = sharp.AddressW = D3D11_TEXTURE_ADDRESS_WRAP;
    sharp.ComparisonFunc = D3D11_COMPARISON_ALWAYS;
    sharp.MaxLOD = 0;
    ASSERT_TRUE(SUCCEEDED(m_Device->CreateSamplerState(&sharp, m_Sharp.put())));
    D3D11_SAMPLER_DESC shadow = sharp;
    // The shadow sampler compares the shader's reference depth with the stored texel under LESS,
    // with borders counting as 0 and an unlimited MaxLOD; Probe binds it to sampler slot 6, after
    // six copies of the linear sampler.
    shadow.Filter = D3D11_FILTER_COMPARISON_MIN_MAG_LINEAR_MIP_POINT;
    shadow.ComparisonFunc = D3D11_COMPARISON_LESS;
    shadow.MaxLOD = 3.402823466e+38f;
    for (float& c : shadow.BorderColor) c = 0;
    ASSERT_TRUE(SUCCEEDED(m_Device->CreateSamplerState(&shadow, m_Shadow.put())));
  }

  // Creates a constant buffer of size bytes with no initial data, which Probe fills before
  // drawing; the HRESULT is left for the caller to assert.
  HRESULT MakeConstantBuffer(int size, Ref<Buffer>& buffer) {
    D3D11_BUFFER_DESC desc;
    desc.ByteWidth = size;
    desc.BindFlags = D3D11_BIND_CONSTANT_BUFFER;
    return m_Device->CreateBuffer(&desc, nullptr, buffer.put());
  }

  // Runs the probe for one set of lights at a point; pixels 0..3 as the shader describes.
  void Probe(const CBEveryRender& everyRender, LightReferenceV3 P, LightReferenceV3 N, float sharpness,
             float out[4][4]) {
    // Zeroed first so Arg[3] onward read as zero; w is 1 for the point and 0 for the normal, and
    // Arg[2].x carries the sharpness that the probe's first two pixels pass on.
    CBArgBuffer args = {};
    args.Arg[0] = {P.x, P.y, P.z, 1};
    args.Arg[1] = {N.x, N.y, N.z, 0};
    args.Arg[2] = {sharpness, 0, 0, 0};
    m_Context->UpdateSubresource(m_EveryRender.get(), 0, nullptr, &everyRender, 0, 0);
    m_Context->UpdateSubresource(m_Args.get(), 0, nullptr, &args, 0, 0);
    // A clear of -9 makes a pixel the shader never wrote fail every comparison, instead of passing
    // as a zero light.
    const float clear[4] = {-9, -9, -9, -9};
    m_Context->ClearRenderTargetView(m_TargetView.get(), clear);
    RenderTargetView* rtv = m_TargetView.get();
    m_Context->OMSetRenderTargets(1, &rtv, nullptr);
    D3D11_VIEWPORT viewport;
    viewport.Width = 4;
    viewport.Height = 1;
    m_Context->RSSetViewports(1, &viewport);
    m_Context->IASetInputLayout(m_Layout.get());
    m_Context->IASetPrimitiveTopology(D3D11_PRIMITIVE_TOPOLOGY_TRIANGLELIST);
    Buffer* vb = m_Vertices.get();
    const uint32_t stride = kMaterialVertexStride, offset = 0;
    m_Context->IASetVertexBuffers(0, 1, &vb, &stride, &offset);
    m_Context->VSSetShader(m_VS.get(), nullptr, 0);
    m_Context->PSSetShader(m_PS.get(), nullptr, 0);
    // Slot 0 holds the every-render buffer and slot 6 the argument buffer; the per-object and bone
    // slots stay empty because the probe's vertex shader passes positions straight through.
    Buffer* buffers[7] = {m_EveryRender.get(), nullptr, nullptr, nullptr, nullptr, nullptr, m_Args.get()};
    m_Context->VSSetConstantBuffers(0, 7, buffers);
    m_Context->PSSetConstantBuffers(0, 7, buffers);
    // Shader resource slot 16 is left empty and the depth atlas sits at 17.
    ShaderResourceView* atlases[2] = {nullptr, m_DepthOutput.get()};
    m_Context->PSSetShaderResources(16, 2, atlases);
    SamplerState* samplers[7] = {m_Sharp.get(), m_Sharp.get(), m_Sharp.get(), m_Sharp.get(),
                                 m_Sharp.get(), m_Sharp.get(), m_Shadow.get()};
    m_Context->PSSetSamplers(0, 7, samplers);
    m_Context->Draw(3, 0);
    m_Context->CopyResource(m_Staging.get(), m_Target.get());
    D3D11_MAPPED_SUBRESOURCE mapped;
    ASSERT_TRUE(SUCCEEDED(m_Context->Map(m_Staging.get(), 0, D3D11_MAP_READ, 0, &mapped)));
    // The 64 bytes are the single row of four pixels of four floats each, so the row pitch does
    // not matter here.
    std::memcpy(out, mapped.pData, 64);
    m_Context->Unmap(m_Staging.get(), 0);
  }

  MessageQueue m_Queue;
  DeviceShaderCompiler m_Compiler;
  Ref<Device> m_Device;
  Ref<DeviceContext> m_Context;
  Ref<VertexShader> m_VS;
  Ref<PixelShader> m_PS;
  Ref<InputLayout> m_Layout;
  Ref<Buffer> m_Vertices, m_EveryRender, m_Args;
  Ref<Texture2D> m_Target, m_Staging, m_Depth;
  Ref<RenderTargetView> m_TargetView;
  Ref<DepthStencilView> m_DepthView;
  Ref<ShaderResourceView> m_DepthOutput;
  Ref<SamplerState> m_Sharp, m_Shadow;
};

// Builds a light of the given type with identity axes, both slopes 1 and full atlas rectangles {0,
// 1, 0, 1}; every other field, such as NearClip, ShadowOffset and ZWCorrection, starts at zero.
CBLightSource Light(int type, CBFloat3 pos, float radius, CBFloat3 color) {
  CBLightSource L = {};
  L.Type = type;
  L.Pos = pos;
  L.Radius = radius;
  L.Color = color;
  L.XAxis = {1, 0, 0};
  L.YAxis = {0, 1, 0};
  L.ZAxis = {0, 0, 1};
  L.WidthSlope = L.HeightSlope = 1;
  L.TextureAtlasRect = L.DepthAtlasRect = {0, 1, 0, 1};
  return L;
}

// One case: the lights, plus the point P and normal N that are handed both to Probe and to the
// reference.
struct Scene {
  const char* name;
  std::vector<CBLightSource> lights;
  LightReferenceV3 P, N;
  // Expected undirected light, where the case pins it down by hand; NaN where only the
  // reference is compared.
  LightReferenceV3 undirected;
};

TEST_F(LightFunctionsOnDevice, AgreeWithTheFormulas) {
  const float nan = std::nanf("");
  CBLightSource spot = Light(2, {0, 0, 0}, 10, {1, 0.5f, 0.25f});
  spot.WidthSlope = 0.5f, spot.HeightSlope = 0.25f;
  CBLightSource box = Light(6, {0, 0, 0}, 20, {0.8f, 0.6f, 0.4f});
  box.WidthSlope = 4, box.HeightSlope = 2, box.NearClip = 1, box.ShadowOffset = 0.5f;
  box.ShadowTransparency = 0.3f;
  box.ZWCorrection = {0.25f, 0.01f};  // outside intensity, fade size
  CBLightSource shadowSpot = Light(4, {0, 0, 0}, 10, {1, 1, 1});
  shadowSpot.ZWCorrection = {1.0f, -2.0f};  // d = 1 - 2 / z: 0.5 at z = 4
  shadowSpot.ShadowTransparency = 0.2f;
  // The hand values add the lit share to the ambient (0.1, 0.2, 0.3): a quarter of the point
  // light's colour at half its radius and none at its radius, the sun's full 0.5, and a quarter of
  // the box light's colour outside it (ZWCorrection.x). The box gives its full colour in front of
  // the atlas depth and 0.3 of it (ShadowTransparency) behind.
  const Scene scenes[] = {
      {"no lights: the ambient light alone", {}, {1, 2, 3}, {0, 0, -1}, {0.1f, 0.2f, 0.3f}},
      {"point at half its radius", {Light(0, {0, 0, 0}, 4, {1, 0.5f, 2})}, {2, 0, 0}, {-1, 0, 0},
       {0.1f + 0.25f, 0.2f + 0.125f, 0.3f + 0.5f}},
      {"point at its radius", {Light(0, {0, 0, 0}, 4, {1, 1, 1})}, {0, 4, 0}, {0, -1, 0}, {0.1f, 0.2f, 0.3f}},
      {"point facing away", {Light(0, {0, 0, 0}, 4, {1, 1, 1})}, {1, 0, 0}, {1, 0, 0}, {nan, nan, nan}},
      {"sun", {Light(1, {0, 0, 0}, 1, {0.5f, 0.5f, 0.5f})}, {3, 3, 3}, {0, -0.6f, -0.8f}, {0.6f, 0.7f, 0.8f}},
      {"spot in its cone", {spot}, {0.5f, 0.25f, 4}, {0, 0, -1}, {nan, nan, nan}},
      {"spot behind the point", {spot}, {0, 0, -2}, {0, 0, 1}, {0.1f, 0.2f, 0.3f}},
      {"spot beside its cone", {spot}, {3, 0, 4}, {0, 0, -1}, {0.1f, 0.2f, 0.3f}},
      {"box outside", {box}, {9, 0, 5}, {0, 0, -1}, {0.1f + 0.2f, 0.2f + 0.15f, 0.3f + 0.1f}},
      {"box beyond its far depth", {box}, {0, 0, 30}, {0, 0, -1}, {0.1f + 0.2f, 0.2f + 0.15f, 0.3f + 0.1f}},
      {"box in front of the atlas depth", {box}, {0, 0, 5}, {0, 0, -1}, {0.1f + 0.8f, 0.2f + 0.6f, 0.3f + 0.4f}},
      {"box behind the atlas depth", {box}, {0, 0, 15}, {0, 0, -1},
       {0.1f + 0.8f * 0.3f, 0.2f + 0.6f * 0.3f, 0.3f + 0.4f * 0.3f}},
      {"shadowed spot in front", {shadowSpot}, {0, 0, 2}, {0, 0, -1}, {nan, nan, nan}},
      {"shadowed spot behind", {shadowSpot}, {0, 0, 6}, {0, 0, -1}, {nan, nan, nan}},
      {"several lights", {Light(0, {0, 0, 0}, 4, {1, 0.5f, 2}), spot, box}, {0.5f, 0.25f, 3}, {0.3f, 0.1f, -0.9f},
       {nan, nan, nan}},
  };
  for (const Scene& scene : scenes) {
    SCOPED_TRACE(scene.name);
    static CBEveryRender cb;
    // Reset for each scene so no light or count from the case before stays in the static buffer;
    // only the first NumberOfLights entries are filled.
    cb = {};
    cb.CameraPos_WorldSpace = {0, 1, -10};
    cb.AmbientLight = {0.1f, 0.2f, 0.3f};
    cb.NumberOfLights = int(scene.lights.size());
    for (size_t i = 0; i < scene.lights.size(); i++) cb.Lights[i] = scene.lights[i];
    float pixels[4][4];
    // The probe gets sharpness 20, the value of the directed reference that pixels 0 and 1 are
    // checked against. Pixels 2 and 3 come from functions that take no sharpness and are checked
    // against references made with 10, the undirected one with a zero normal and the flag false.
    Probe(cb, scene.P, scene.N, 20, pixels);
    const LightReferenceV3 white = {0, 0, 0};
    const LightReferenceResult directed = LightReference_LightAux(cb, scene.P, scene.N, 20, true, kAtlasDepth, white);
    const LightReferenceResult plain = LightReference_LightAux(cb, scene.P, scene.N, 10, true, kAtlasDepth, white);
    const LightReferenceResult undirected =
        LightReference_LightAux(cb, scene.P, {0, 0, 0}, 10, false, kAtlasDepth, white);
    const LightReferenceV3 expected[4] = {directed.Diffuse, directed.Specular, undirected.Diffuse, plain.Diffuse};
    // Device against reference for all four pixels, colour channels only, within 1e-4.
    for (int p = 0; p < 4; p++) {
      const float e[3] = {expected[p].x, expected[p].y, expected[p].z};
      for (int c = 0; c < 3; c++) EXPECT_NEAR(e[c], pixels[p][c], 1e-4f) << "pixel " << p << " channel " << c;
    }
    // NaN marks scenes whose undirected light is left to the reference alone; the other scenes
    // also pin the reference to the hand values, at 1e-5.
    if (!std::isnan(scene.undirected.x)) {
      EXPECT_NEAR(scene.undirected.x, undirected.Diffuse.x, 1e-5f);
      EXPECT_NEAR(scene.undirected.y, undirected.Diffuse.y, 1e-5f);
      EXPECT_NEAR(scene.undirected.z, undirected.Diffuse.z, 1e-5f);
    }
    // With no lights the specular pixel must be exactly zero, not merely near it.
    if (scene.lights.empty()) {
      for (int c = 0; c < 3; c++) EXPECT_EQ(0.0f, pixels[1][c]) << "no specular light without lights";
    }
  }
}

TEST_F(LightFunctionsOnDevice, UserFunctionsMayTakeNamesTheHeaderDoesNotDeclare) {
  // Build runs again with the user-named shader; an ASSERT inside Build only leaves Build, so the
  // fatal failure is checked here before Probe uses half-made objects.
  Build(kUserNamesShader);
  if (HasFatalFailure()) return;
  static CBEveryRender cb;
  cb = {};
  cb.CameraPos_WorldSpace = {0, 1, -10};
  cb.AmbientLight = {0.1f, 0.2f, 0.3f};
  cb.NumberOfLights = 1;
  cb.Lights[0] = Light(0, {0, 0, 0}, 4, {1, 0.5f, 2});
  float pixels[4][4];
  Probe(cb, {2, 0, 0}, {-1, 0, 0}, 20, pixels);
  // Pixel 0 calls Engine_GetDiffuseLight, so it is checked against the reference at sharpness 10,
  // as pixel 3 of the first test is.
  const LightReferenceResult plain = LightReference_LightAux(cb, {2, 0, 0}, {-1, 0, 0}, 10, true, kAtlasDepth, {0, 0, 0});
  EXPECT_NEAR(plain.Diffuse.x, pixels[0][0], 1e-4f);
  EXPECT_NEAR(plain.Diffuse.y, pixels[0][1], 1e-4f);
  EXPECT_NEAR(plain.Diffuse.z, pixels[0][2], 1e-4f);
  // Worked from the shader: (2, 3) times (0.5, 0.25) is (1, 0.75); Radius 4 plus 0.125 plus 0.5 is
  // 4.625; bone 3's Start.x is 3. All are exact in float, hence EXPECT_EQ.
  const float user[4] = {1.0f, 0.75f, 4.0f + 0.125f + 0.5f, 3.0f};
  for (int c = 0; c < 4; c++) EXPECT_EQ(user[c], pixels[1][c]) << "channel " << c;
}

}  // namespace
