// 10,000 instances of a twelve-triangle box on a grid, seen by the camera and by one
// shadow-casting sun, rendered at 800x600 with the sun's depth map drawn again every frame:
// every instance is drawn twice, once per pass. Beside it, the same 20,000 draws in raw GL as a
// GL programmer writes them: every instance's 96 bytes of constants in one buffer, written once
// a frame, and each draw binding its range of it, so that the time per instance and pass can be
// set against the time of one plain GL draw. The two alternate in short rounds (Alternate.h). llvmpipe's per-frame allocations fault pages in unless
// glibc keeps its heap, so run with for example
// GLIBC_TUNABLES=glibc.malloc.mmap_threshold=268435456:glibc.malloc.trim_threshold=268435456
// and LP_NUM_THREADS set, and state both with the results.
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "bench/Alternate.h"
#include "bench/RawGl.h"
#include "engine/core/CQUELMCtrl.h"
#include "engine/core/Module.h"
#include "platform/gpu/Gpu.h"
#include "platform/os/Paths.h"
#include "platform/os/WideText.h"
#include "platform/os/Window.h"

namespace {

constexpr int kSide = 100;  // kSide x kSide instances
constexpr int kInstances = kSide * kSide;
constexpr int kPasses = 2;  // the sun's depth map and the camera's view
constexpr uint32_t kWidth = 800, kHeight = 600, kShadowSize = 2048;

// One box of twelve triangles, which both paths draw.
constexpr float kBoxCorners[8][3] = {{-0.4f, 0, -0.4f}, {0.4f, 0, -0.4f}, {-0.4f, 0.8f, -0.4f}, {0.4f, 0.8f, -0.4f},
                                     {-0.4f, 0, 0.4f},  {0.4f, 0, 0.4f},  {-0.4f, 0.8f, 0.4f},  {0.4f, 0.8f, 0.4f}};
constexpr int kBoxTriangles[12][3] = {{0, 2, 3}, {0, 3, 1}, {4, 5, 7}, {4, 7, 6}, {0, 4, 6}, {0, 6, 2},
                                      {1, 3, 7}, {1, 7, 5}, {2, 6, 7}, {2, 7, 3}, {0, 1, 5}, {0, 5, 4}};

// The box in the model file format.
std::string BoxModel() {
  std::string text = "VQT1\nFilterType(None)\nCullingType(AABB)\n<Part> Name(Box)\n\tShader[1](ShadowCaster)\n";
  for (const auto& t : kBoxTriangles) {
    text += "\t<Triangle>\n\t\t";
    for (int k = 0; k < 3; ++k) {
      const float* p = kBoxCorners[t[k]];
      char corner[160];
      std::snprintf(corner, sizeof corner, "X[%d](%g) Y[%d](%g) Z[%d](%g) U1[%d](%d) V1[%d](%d) ", k, p[0], k, p[1], k,
                    p[2], k, k & 1, k, k >> 1);
      text += corner;
    }
    text += "\n";
  }
  return text;
}

// The share of pixels whose colour is not the clear colour's.
double Covered(const uint8_t* rgba, uint32_t pitch) {
  size_t n = 0;
  for (uint32_t y = 0; y < kHeight; ++y)
    for (uint32_t x = 0; x < kWidth; ++x) {
      const uint8_t* p = rgba + size_t(y) * pitch + x * 4;
      n += p[0] != 51 || p[1] != 76 || p[2] != 102;
    }
  return double(n) / (kWidth * kHeight);
}

class Scene {
 public:
  // Empty on success, else what failed.
  std::string SetUp() {
    m_Dir = std::filesystem::temp_directory_path() / ("quelm_instances_bench_" + std::to_string(getpid()));
    std::filesystem::create_directories(m_Dir);
    for (const char* file : {"DefaultMaterialShader.hlsl", "DefaultTexture.png", "ShadowCaster.hlsl"})
      std::filesystem::copy_file(std::filesystem::path(MEDIA_SOURCE) / file, m_Dir / file,
                                 std::filesystem::copy_options::overwrite_existing);
    std::ofstream(m_Dir / "Box.vqt") << BoxModel();
    SetCurrentDirectoryW(FromUtf8(m_Dir.string()).c_str());
    m_Ctrl = new CQUELMCtrl(TheQUELMApp());
    m_Ctrl->SetWindow(&m_Window);
    if (m_Ctrl->Engine_Initiate() != 1) return "the engine did not start";
    Send(u"DefaultMaterialShader");
    m_Ctrl->Shader_UseAsDefaultMaterialShader(m_Ctrl->Shader_LoadAsMaterial_InSB());
    Send(u"DefaultTexture");
    m_Ctrl->Texture_UseAsDefaultTexture(m_Ctrl->Texture_Load_InSB());
    m_Camera = m_Ctrl->Camera_Create();
    m_Ctrl->Camera_SetVerticalFOV_InDegrees(m_Camera, 60);
    m_Ctrl->Camera_Place(m_Camera, 0, 90, 0, 0, 0, 0, 0, 0, 1);
    m_Output = m_Ctrl->DrawSurface_GetFinalOutput();
    m_Ctrl->Engine_SetAutomaticSwapChain(0);
    m_Ctrl->Enviroment_SetBackgroundColor(0.2f, 0.3f, 0.4f, 1);
    m_Ctrl->LightSource_SetDepthAtlasResolution(int(kShadowSize));
    m_Ctrl->LightSource_Create_Sun_Shadowcasting_SingleLayer(0, 20, 0, 0, -1, 0, 0, 0, 1, 1, 40, 1, 1, 1, 55, 55, 0.3f,
                                                             0, 1, 0.1f);
    Send(u"Box");
    const int model = m_Ctrl->Model_LoadFromFile_InSB();
    if (model <= 0) return "the box did not load";
    for (int z = 0; z < kSide; ++z)
      for (int x = 0; x < kSide; ++x)
        m_Ctrl->Instance_SetPosition(m_Ctrl->Instance_Create(model), float(x) - kSide / 2 + 0.5f, 0,
                                     float(z) - kSide / 2 + 0.5f);
    if (char16_t* text = m_Ctrl->Queue().TakeFirst()) {
      const std::string message = ToUtf8(text);
      MessageQueue::FreeText(text);
      return message;
    }
    return {};
  }
  void Frame() {
    m_Ctrl->LightSource_ClearShadows();
    m_Ctrl->Camera_RenderScene(m_Camera, m_Output, 0);
  }
  int Visible() const { return m_Ctrl->m_EngineCore.m_LastNumberOfVisibleInstances; }
  // One more frame, presented to the window, and the share of its pixels the boxes cover.
  double Covered() {
    m_Ctrl->Engine_SetAutomaticSwapChain(1);
    Frame();
    m_Ctrl->Engine_SetAutomaticSwapChain(0);
    const std::vector<uint8_t> pixels = m_Window.PresentedPixels();
    if (pixels.size() < size_t(kWidth) * kHeight * 4) return 0;
    return ::Covered(pixels.data(), kWidth * 4);
  }
  void Finish() {
    m_Ctrl->m_EngineCore.m_pd3dDevice->MakeCurrent();
    glFinish();
  }
  ~Scene() {
    if (m_Ctrl) m_Ctrl->Release();
    std::error_code ignored;
    std::filesystem::remove_all(m_Dir, ignored);
  }

 private:
  void Send(const char16_t* text) {
    const std::u16string s(text);
    m_Ctrl->SetLengthOfStringBuffer(int(s.size()));
    for (size_t i = 0; i < s.size(); ++i) m_Ctrl->WriteToStringBuffer(int(i + 1), short(s[i]));
  }
  HeadlessWindow m_Window{int(kWidth), int(kHeight)};
  CQUELMCtrl* m_Ctrl = nullptr;
  std::filesystem::path m_Dir;
  int m_Camera = 0, m_Output = 0;
};

// Each side builds its scene, then hands its frame to the runner, which times it.
using Runner = std::function<void(const std::function<void()>&)>;

void EngineShadowedInstances(benchmark::State& state, const Runner& run) {
  Scene scene;
  if (const std::string error = scene.SetUp(); !error.empty()) {
    state.SkipWithError(error.c_str());
    return;
  }
  scene.Frame();
  scene.Finish();
  run([&] {
    scene.Frame();
    scene.Finish();  // the round's drawing is counted to this side
  });
  state.counters["visible"] = scene.Visible();
  state.counters["covered"] = scene.Covered();
}

const char* kBlocks = R"(#version 450
layout(std140, binding = 0) uniform Render { mat4 WorldToImage; mat4 WorldToLight; };
layout(std140, binding = 1) uniform Object { mat4 ObjectToWorld; vec4 InstanceColor; vec4 Extra; };
)";

// The same 20,000 draws in GL: the depth pass, then the lit pass that samples the depth map and
// a texture, each draw reading its instance's range of one buffer of all instances' constants.
void RawGlShadowedInstances(benchmark::State& state, const Runner& run) {
  gpu::Ref<gpu::Device> device;
  gpu::Ref<gpu::DeviceContext> ctx;
  if (FAILED(gpu::Device::Create(device.put(), ctx.put(), nullptr))) { state.SkipWithError("no device"); return; }
  device->MakeCurrent();
  const std::string depthVs = std::string(kBlocks) + R"(
layout(location = 0) in vec4 pos;
void main() { gl_Position = (vec4(pos.xyz, 1) * ObjectToWorld) * WorldToLight; })";
  // The lit pass does what the example's material shader does for one sun: the vertex shader
  // passes world position, texture coordinate, normal and colour, the pixel shader lights the
  // texture with diffuse and specular light through the depth map.
  const std::string mainVs = std::string(kBlocks) + R"(
layout(location = 0) in vec4 pos;
layout(location = 1) in vec4 tex;
layout(location = 2) in vec4 color;
layout(location = 3) in vec3 normal;
out vec3 vWorld;
out vec2 vUV;
out vec3 vNormal;
out vec4 vColor;
void main() {
  vec4 world = vec4(pos.xyz, 1) * ObjectToWorld;
  gl_Position = world * WorldToImage;
  vWorld = world.xyz;
  vUV = tex.xy;
  vNormal = (vec4(normal, 0) * ObjectToWorld).xyz;
  vColor = color * InstanceColor;
})";
  const std::string mainFs = std::string(kBlocks) + R"(
layout(binding = 0) uniform sampler2D tex0;
layout(binding = 1) uniform sampler2DShadow depth;
in vec3 vWorld;
in vec2 vUV;
in vec3 vNormal;
in vec4 vColor;
layout(location = 0) out vec4 colour;
void main() {
  float len = length(vNormal);
  vec3 n = len > 0.0 ? vNormal / len : vec3(0, 1, 0);
  vec4 l = vec4(vWorld, 1) * WorldToLight;
  float lit = textureLod(depth, vec3(l.x * 0.5 + 0.5, 0.5 - l.y * 0.5, l.z - 0.002), 0.0);
  vec3 toLight = vec3(0, 1, 0);
  float diffuse = max(dot(n, toLight), 0.0) * lit;
  vec3 toEye = normalize(vec3(0, 90, 0) - vWorld);
  float specular = pow(max(dot(reflect(-toLight, n), toEye), 0.0), 24.0) * lit;
  vec4 albedo = texture(tex0, vUV) * vColor;
  colour = vec4(albedo.rgb * (0.05 + diffuse) + specular * 0.15, albedo.a);
})";
  const GLuint depthProgram = RawGlProgram({{GL_VERTEX_SHADER, depthVs.c_str()}});
  const GLuint mainProgram = RawGlProgram({{GL_VERTEX_SHADER, mainVs.c_str()}, {GL_FRAGMENT_SHADER, mainFs.c_str()}});
  // The box in the engine's vertex layout: 108 bytes a vertex, position, texture coordinate,
  // colour and normal first.
  constexpr int kFloats = 27;
  std::vector<float> box;
  for (const auto& t : kBoxTriangles)
    for (int k = 0; k < 3; ++k) {
      const float* p = kBoxCorners[t[k]];
      const float v[kFloats] = {p[0], p[1], p[2], 1, float(k & 1), float(k >> 1), 0, 0, 1, 1, 1, 1, 0, 1, 0};
      box.insert(box.end(), v, v + kFloats);
    }
  GLuint vbo, renderUbo, objectUbo, vao, tex;
  glCreateBuffers(1, &vbo);
  glNamedBufferStorage(vbo, GLsizeiptr(box.size() * sizeof(float)), box.data(), 0);
  glCreateBuffers(1, &renderUbo);
  glNamedBufferStorage(renderUbo, 128, nullptr, GL_DYNAMIC_STORAGE_BIT);
  GLint align = 256;
  glGetIntegerv(GL_UNIFORM_BUFFER_OFFSET_ALIGNMENT, &align);
  const GLsizeiptr objectStride = (96 + align - 1) / align * align;
  glCreateBuffers(1, &objectUbo);
  glNamedBufferStorage(objectUbo, objectStride * kInstances, nullptr, GL_DYNAMIC_STORAGE_BIT);
  glCreateVertexArrays(1, &vao);
  for (GLuint a = 0; a < 4; ++a) {
    glEnableVertexArrayAttrib(vao, a);
    glVertexArrayAttribFormat(vao, a, a == 3 ? 3 : 4, GL_FLOAT, GL_FALSE, a * 16);
    glVertexArrayAttribBinding(vao, a, 0);
  }
  glVertexArrayVertexBuffer(vao, 0, vbo, 0, kFloats * sizeof(float));
  std::vector<uint8_t> texels(64 * 64 * 4, 200);
  glCreateTextures(GL_TEXTURE_2D, 1, &tex);
  glTextureStorage2D(tex, 1, GL_RGBA8, 64, 64);
  glTextureSubImage2D(tex, 0, 0, 0, 64, 64, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
  RawGlTargets targets(kWidth, kHeight, kShadowSize);
  const GLuint colour = targets.colour, shadow = targets.shadow, fbo = targets.fbo, shadowFbo = targets.shadowFbo,
               linear = targets.linear, comparison = targets.comparison;
  // Top-down camera and sun over the grid, matrices written for row vectors as the engine does.
  float render[32] = {};
  const float ys = 1 / std::tan(0.5236f), xs = ys * kHeight / kWidth;
  // Camera: looks down -y from 90 with z up: x' = x, y' = z, z' = 90 - y, perspective.
  const float cameraCols[16] = {xs, 0, 0, 0, 0, 0, ys, 0, 0, -100.f / 99.9f, 0, 90 * 100.f / 99.9f - 0.1f * 100 / 99.9f, 0, -1, 0, 90};
  const float lightCols[16] = {1 / 55.f, 0, 0, 0, 0, 0, 1 / 55.f, 0, 0, -1 / 39.f, 0, 19 / 39.f, 0, 0, 0, 1};
  std::copy(cameraCols, cameraCols + 16, render);
  std::copy(lightCols, lightCols + 16, render + 16);
  glNamedBufferSubData(renderUbo, 0, sizeof render, render);
  const float clear[4] = {0.2f, 0.3f, 0.4f, 1};
  const float one = 1;
  const float object[24] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 1, 1, 1, 1, 0, 0, 0, 0};
  std::vector<uint8_t> objects(size_t(objectStride) * kInstances);
  auto drawAll = [&] {
    for (int i = 0; i < kInstances; ++i) {
      glBindBufferRange(GL_UNIFORM_BUFFER, 1, objectUbo, objectStride * i, sizeof object);
      glDrawArrays(GL_TRIANGLES, 0, 36);
    }
  };
  auto frame = [&] {
    device->MakeCurrent();  // the other side's context may be current
    // Every instance's constants, placed as the engine places them each frame, in one write.
    for (int i = 0; i < kInstances; ++i) {
      float* o = reinterpret_cast<float*>(&objects[size_t(objectStride) * i]);
      std::copy(object, object + 24, o);
      o[3] = float(i % kSide) - kSide / 2 + 0.5f;  // translation, column by column
      o[11] = float(i / kSide) - kSide / 2 + 0.5f;
    }
    glNamedBufferSubData(objectUbo, 0, GLsizeiptr(objects.size()), objects.data());
    glBindBufferBase(GL_UNIFORM_BUFFER, 0, renderUbo);
    glBindVertexArray(vao);
    glEnable(GL_CULL_FACE);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, shadowFbo);
    glClearNamedFramebufferfv(shadowFbo, GL_DEPTH, 0, &one);
    glViewport(0, 0, kShadowSize, kShadowSize);
    glUseProgram(depthProgram);
    drawAll();
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, fbo);
    glClearNamedFramebufferfv(fbo, GL_COLOR, 0, clear);
    glClearNamedFramebufferfv(fbo, GL_DEPTH, 0, &one);
    glViewport(0, 0, kWidth, kHeight);
    glUseProgram(mainProgram);
    glBindTextureUnit(0, tex);
    glBindSampler(0, linear);
    glBindTextureUnit(1, shadow);
    glBindSampler(1, comparison);
    drawAll();
    glFinish();
  };
  frame();
  run(frame);
  device->MakeCurrent();
  // The share of pixels the boxes cover, to show that both paths draw what they should.
  std::vector<uint8_t> pixels(size_t(kWidth) * kHeight * 4);
  glGetTextureImage(colour, 0, GL_RGBA, GL_UNSIGNED_BYTE, GLsizei(pixels.size()), pixels.data());
  state.counters["plain_covered"] = Covered(pixels.data(), kWidth * 4);
  glDeleteProgram(depthProgram);
  glDeleteProgram(mainProgram);
  const GLuint buffers[3] = {vbo, renderUbo, objectUbo};
  glDeleteBuffers(3, buffers);
  glDeleteTextures(1, &tex);
  glDeleteVertexArrays(1, &vao);
}

// engine_us and plain_us are per instance and pass.
void ShadowedInstances_EngineVsPlainGl(benchmark::State& state) {
  EngineShadowedInstances(state, [&](const std::function<void()>& engineFrame) {
    RawGlShadowedInstances(state, [&](const std::function<void()>& plainFrame) {
      if (state.error_occurred()) return;
      bench::Alternate(state, 60, 1, engineFrame, plainFrame, double(kInstances) * kPasses);
    });
  });
}

}  // namespace

BENCHMARK(ShadowedInstances_EngineVsPlainGl)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK_MAIN();
