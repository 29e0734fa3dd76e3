/*
 * Draws the example room lit by two shadowing spot lights through plain GL 4.5, with the targets
 * and clip convention the benches share. Create makes the context, reads the room's triangles from
 * the model text and the texture from its PNG, links a lit program and a depth-only program, and
 * builds the vertex buffer, constant buffer, mipmapped texture, samplers and targets. Each
 * RenderFrame then fills one std140 constant block from the pose, draws the room once per light
 * into its half of the depth atlas, draws it lit into the colour target and reads the pixels back.
 * Create must have returned an empty string before RenderFrame is called.
 */
#include "bench/RawGlScene.h"

#include <epoxy/gl.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <vector>

#include "SDK_Examples/Pellio/ExampleScene.h"
#include "bench/RawGl.h"
#include "platform/gpu/ImageData.h"

namespace {

// Interleaved, 12 floats per corner; the vertex array reads the four members as attributes 0 to 3
// at their offsetof positions.
struct Vertex {
  float pos[3], normal[3], uv[2], color[4];
};

// The values of "KEY[v](value)" statements on one line of a model file.
bool Statement(const std::string& line, const std::string& key, int v, float& value) {
  // For key "NX" and corner 2 the token is "NX[2](", and strtof reads the number after the
  // parenthesis.
  const std::string token = key + "[" + std::to_string(v) + "](";
  for (size_t at = line.find(token); at != std::string::npos; at = line.find(token, at + 1)) {
    // A match must start the text or follow a space or tab, so a search for "X[0](" skips the tail
    // of "NX[0](".
    if (at > 0 && line[at - 1] != ' ' && line[at - 1] != '\t') continue;
    value = std::strtof(line.c_str() + at + token.size(), nullptr);
    return true;
  }
  return false;
}

// Every triangle of the model text: the corners' position, normal, first UV and colour, as the
// example's model file writes them (the statements between a triangle's tag and the next tag).
std::vector<Vertex> ReadTriangles(const std::string& path) {
  // A file that does not open yields no lines and an empty result, which Create reports.
  std::ifstream in(path);
  std::vector<std::string> triangles;
  std::string line;
  bool inTriangle = false;
  while (std::getline(in, line)) {
    // Any line holding a tag ends the current triangle; only a line whose first tag is <Triangle>
    // starts a new one.
    const size_t tag = line.find('<');
    if (tag != std::string::npos) {
      inTriangle = line.find("<Triangle>", tag) == tag;
      if (inTriangle) triangles.emplace_back();
      continue;
    }
    // The leading space keeps the first statement of each appended line behind a blank, as
    // Statement requires.
    if (inTriangle) triangles.back() += " " + line;
  }
  std::vector<Vertex> vertices;
  const char* keys[] = {"X", "Y", "Z", "NX", "NY", "NZ", "U1", "V1", "CR", "CG", "CB", "CA"};
  for (const std::string& text : triangles)
    for (int v = 0; v < 3; ++v) {
      Vertex x{};
      x.color[0] = x.color[1] = x.color[2] = x.color[3] = 1;
      float* slots[] = {&x.pos[0], &x.pos[1], &x.pos[2], &x.normal[0], &x.normal[1], &x.normal[2],
                        &x.uv[0], &x.uv[1], &x.color[0], &x.color[1], &x.color[2], &x.color[3]};
      // Keys and slots pair by index; an absent statement leaves the slot at 0, or at 1 for the
      // colour.
      for (int k = 0; k < 12; ++k) Statement(text, keys[k], v, *slots[k]);
      vertices.push_back(x);
    }
  return vertices;
}

// Row-vector matrices (v * M), rows stored one after another, as the engine writes them.
struct M4 {
  // Zeroed so that Multiply can add its products into a fresh matrix.
  float m[16] = {};
  float& operator()(int r, int c) { return m[r * 4 + c]; }
  float operator()(int r, int c) const { return m[r * 4 + c]; }
};
struct V3 {
  float x, y, z;
};
V3 Sub(V3 a, V3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
float Dot(V3 a, V3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
V3 Cross(V3 a, V3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
V3 Normalized(V3 a) {
  const float l = std::sqrt(Dot(a, a));
  return {a.x / l, a.y / l, a.z / l};
}
// With row vectors, v * (A * B) applies A first, so View then Perspective maps world to view to
// clip.
M4 Multiply(M4 a, M4 b) {
  M4 r;
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j)
      for (int k = 0; k < 4; ++k) r(i, j) += a(i, k) * b(k, j);
  return r;
}
// The world-to-view matrix of a left-handed system looking along z.
M4 View(V3 eye, V3 x, V3 y, V3 z) {
  M4 v;
  v(0, 0) = x.x, v(0, 1) = y.x, v(0, 2) = z.x;
  v(1, 0) = x.y, v(1, 1) = y.y, v(1, 2) = z.y;
  v(2, 0) = x.z, v(2, 1) = y.z, v(2, 2) = z.z;
  // The axes stand in columns, so a point p gives ((p - eye)·x, (p - eye)·y, (p - eye)·z).
  v(3, 0) = -Dot(x, eye), v(3, 1) = -Dot(y, eye), v(3, 2) = -Dot(z, eye), v(3, 3) = 1;
  return v;
}
M4 Perspective(float fov, float aspect, float n, float f) {
  M4 p;
  const float s = 1.0f / std::tan(fov / 2);
  // Clip w takes the view z (p(2,3) = 1), and z/w runs from 0 at the near plane to 1 at the far
  // one, matching the zero-to-one depth range; a field of pi/3 gives s = 1/tan(pi/6), about 1.732.
  p(0, 0) = s / aspect, p(1, 1) = s, p(2, 2) = f / (f - n), p(2, 3) = 1, p(3, 2) = -n * f / (f - n);
  return p;
}

// The 2048 atlas holds the two 1024 maps side by side along its top edge.
constexpr int kAtlasSize = 2048, kMapSize = 1024;
// kSlope is the tangent of a light's half angle, and kRadius is both the light's reach and its
// projection's far plane.
constexpr float kRadius = 15, kSlope = 0.6f, kNearClip = 0.1f, kColor = 3;

// std140: the light as the shader below reads it.
struct GlLight {
  float pos[3], radius;
  float color[3], widthSlope;
  float xAxis[3], heightSlope;
  float yAxis[3], shadowOffset;
  float zAxis[3], shadowTransparency;
  float depthRect[4];
  float zw[2], pad[2];
};
// The order and sizes must match the Constants block, since the whole struct is uploaded as one
// block.
struct GlConstants {
  float worldToImage[16];
  float lightToImage[2][16];
  float cameraPos[4];
  float ambient[4];
  GlLight lights[2];
};

// The one constant block of every stage (GL links a block only when its stages agree on it).
const std::string kConstants = R"(#version 450
struct Light {
  vec3 Pos; float Radius; vec3 Color; float WidthSlope; vec3 XAxis; float HeightSlope;
  vec3 YAxis; float ShadowOffset; vec3 ZAxis; float ShadowTransparency; vec4 DepthRect; vec2 ZW;
};
layout(std140, binding = 0) uniform Constants {
  mat4 WorldToImage; mat4 LightToImage[2]; vec4 CameraPos; vec4 Ambient; Light Lights[2];
};)";

// Positions pass through unchanged as world positions for the lighting.
const std::string kMainVs = kConstants + R"(
layout(location = 0) in vec3 Pos;
layout(location = 1) in vec3 Normal;
layout(location = 2) in vec2 UV;
layout(location = 3) in vec4 Color;
out vec3 vWorld; out vec3 vNormal; out vec2 vUV; out vec4 vColor;
void main() {
  vWorld = Pos; vNormal = Normal; vUV = UV; vColor = Color;
  gl_Position = WorldToImage * vec4(Pos, 1.0);
})";

// Per light, C places the point on the cone's cross-section (inside while |C| < 1). Z rebuilds the
// depth the depth pass would store at Q.z shortened by ShadowOffset, and a point nearer than the
// stored depth is fully lit; otherwise the comparison sample blends from ShadowTransparency to 1.
const std::string kMainFs = kConstants + R"(
layout(binding = 0) uniform sampler2D Albedo;
layout(binding = 1) uniform sampler2D Depth;
layout(binding = 2) uniform sampler2DShadow DepthCompare;
in vec3 vWorld; in vec3 vNormal; in vec2 vUV; in vec4 vColor;
layout(location = 0) out vec4 Out;
vec2 AtlasUV(vec2 C, vec4 R) { return vec2(mix(R.x, R.y, (C.x + 1.0) * 0.5), mix(R.z, R.w, (1.0 - C.y) * 0.5)); }
void main() {
  float len = length(vNormal);
  vec3 N = len > 0.0 ? vNormal / len : vec3(0.0, 1.0, 0.0);
  vec3 R = reflect(normalize(vWorld - CameraPos.xyz), N);
  vec3 diffuse = Ambient.rgb, specular = vec3(0.0);
  for (int i = 0; i < 2; i++) {
    vec3 toPoint = vWorld - Lights[i].Pos;
    float dist = length(toPoint);
    vec3 Q = vec3(dot(toPoint, Lights[i].XAxis), dot(toPoint, Lights[i].YAxis), dot(toPoint, Lights[i].ZAxis));
    if (dist < Lights[i].Radius && Q.z > 0.0) {
      vec2 C = vec2(Q.x / (Q.z * Lights[i].WidthSlope), Q.y / (Q.z * Lights[i].HeightSlope));
      if (length(C) < 1.0) {
        float F = (Lights[i].Radius - dist) / Lights[i].Radius;
        float Z = Lights[i].ZW.y / (Q.z * (1.0 - Lights[i].ShadowOffset)) + Lights[i].ZW.x;
        vec2 uv = AtlasUV(C, Lights[i].DepthRect);
        float S = Z < textureLod(Depth, uv, 0.0).x ? 1.0
                : mix(Lights[i].ShadowTransparency, 1.0, textureLod(DepthCompare, vec3(uv, Z), 0.0));
        vec3 U = Lights[i].Color * (1.0 - dot(C, C)) * (F * F * S);
        vec3 D = normalize(toPoint);
        diffuse += clamp(-dot(D, N), 0.0, 1.0) * U;
        specular += pow(clamp(-dot(D, R), 0.0, 1.0), 24.0) * U;
      }
    }
  }
  vec4 albedo = texture(Albedo, vUV) * vColor;
  Out = vec4(albedo.rgb * diffuse + specular * 0.15, 1.0);
})";

// Depth only: there is no fragment stage, and uniform location 0 selects the light's matrix.
const std::string kDepthVs = kConstants + R"(
layout(location = 0) uniform int LightIndex;
layout(location = 0) in vec3 Pos;
void main() { gl_Position = LightToImage[LightIndex] * vec4(Pos, 1.0); })";

// The program of the stages, or 0 when it does not link.
GLuint Program(std::initializer_list<std::pair<GLenum, const char*>> stages) {
  // RawGlProgram does not report compile errors, so only the link status decides.
  const GLuint p = RawGlProgram(stages);
  GLint ok = 0;
  glGetProgramiv(p, GL_LINK_STATUS, &ok);
  if (ok) return p;
  glDeleteProgram(p);
  return 0;
}

// Stored row after row, a row-vector matrix reads in GLSL as its transpose, so M * v there is
// v * M here.
void CopyMatrix(float to[16], const M4& m) { std::memcpy(to, m.m, sizeof m.m); }

}  // namespace

RawGlScene::RawGlScene() = default;

RawGlScene::~RawGlScene() {
  // Without a context Create made nothing to delete; otherwise the context is made current first
  // because GL deletions act on the current context.
  if (!m_Gl) return;
  m_Gl->MakeCurrent();
  glDeleteProgram(m_Main);
  glDeleteProgram(m_Depth);
  const GLuint buffers[] = {m_Vbo, m_Ubo};
  glDeleteBuffers(2, buffers);
  glDeleteTextures(1, &m_Texture);
  glDeleteSamplers(1, &m_Mipmap);
  m_Targets.reset();
  glDeleteVertexArrays(1, &m_Vao);
}

std::string RawGlScene::Create(const std::string& mediaFolder, int width, int height) {
  m_Gl = gpu::GlContext::Create();
  if (!m_Gl) return "no GL 4.5 context";
  m_Gl->MakeCurrent();
  m_Width = width, m_Height = height;
  const std::vector<Vertex> room = ReadTriangles(mediaFolder + "/Model_Room.vqt");
  if (room.empty()) return "the room model could not be read";
  m_VertexCount = int(room.size());
  std::ifstream file(mediaFolder + "/DefaultTexture.png", std::ios::binary);
  // A missing file gives an empty buffer, which ReadRgbaImage is left to reject.
  const std::vector<uint8_t> png((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  gpu::ImageData image;
  if (!gpu::ReadRgbaImage(png.data(), png.size(), image)) return "the texture could not be read";
  m_Main = Program({{GL_VERTEX_SHADER, kMainVs.c_str()}, {GL_FRAGMENT_SHADER, kMainFs.c_str()}});
  m_Depth = Program({{GL_VERTEX_SHADER, kDepthVs.c_str()}});
  if (!m_Main || !m_Depth) return "the raw GL programs did not link";

  glCreateBuffers(1, &m_Vbo);
  // Flags 0 make the vertex data fixed at creation.
  glNamedBufferStorage(m_Vbo, GLsizeiptr(room.size() * sizeof(Vertex)), room.data(), 0);
  glCreateBuffers(1, &m_Ubo);
  // Dynamic storage lets RenderFrame rewrite the block with glNamedBufferSubData each frame.
  glNamedBufferStorage(m_Ubo, sizeof(GlConstants), nullptr, GL_DYNAMIC_STORAGE_BIT);
  glCreateVertexArrays(1, &m_Vao);
  const GLuint offsets[] = {offsetof(Vertex, pos), offsetof(Vertex, normal), offsetof(Vertex, uv), offsetof(Vertex, color)};
  const GLint sizes[] = {3, 3, 2, 4};
  for (GLuint a = 0; a < 4; ++a) {
    glEnableVertexArrayAttrib(m_Vao, a);
    glVertexArrayAttribFormat(m_Vao, a, sizes[a], GL_FLOAT, GL_FALSE, offsets[a]);
    glVertexArrayAttribBinding(m_Vao, a, 0);
  }
  glVertexArrayVertexBuffer(m_Vao, 0, m_Vbo, 0, sizeof(Vertex));

  // A full mip chain, so a 256 by 128 image gets floor(log2 256) + 1 = 9 levels.
  const GLsizei levels = GLsizei(std::floor(std::log2(double(std::max(image.width, image.height))))) + 1;
  glCreateTextures(GL_TEXTURE_2D, 1, &m_Texture);
  glTextureStorage2D(m_Texture, levels, GL_RGBA8, GLsizei(image.width), GLsizei(image.height));
  glTextureSubImage2D(m_Texture, 0, 0, 0, GLsizei(image.width), GLsizei(image.height), GL_RGBA, GL_UNSIGNED_BYTE,
                      image.subresources[0].data());
  glGenerateTextureMipmap(m_Texture);
  m_Targets = std::make_unique<RawGlTargets>(width, height, kAtlasSize);
  // The engine's shadow sampler wraps.
  glSamplerParameteri(m_Targets->comparison, GL_TEXTURE_WRAP_S, GL_REPEAT);
  glSamplerParameteri(m_Targets->comparison, GL_TEXTURE_WRAP_T, GL_REPEAT);
  glCreateSamplers(1, &m_Mipmap);
  glSamplerParameteri(m_Mipmap, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
  glSamplerParameteri(m_Mipmap, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  return {};
}

void RawGlScene::RenderFrame(const ScenePose& pose, uint8_t* rgba) {
  m_Gl->MakeCurrent();
  GlConstants c{};
  const V3 eye{pose.CameraPos[0], pose.CameraPos[1], pose.CameraPos[2]};
  const V3 target{pose.CameraTarget[0], pose.CameraTarget[1], pose.CameraTarget[2]};
  const V3 up{0, 1, 0};
  const V3 z = Normalized(Sub(target, eye)), x = Normalized(Cross(up, z)), y = Cross(z, x);
  const float pi = 3.14159265f;
  CopyMatrix(c.worldToImage,
                 Multiply(View(eye, x, y, z), Perspective(pi / 3, float(m_Width) / float(m_Height), 0.01f, 100.0f)));
  c.cameraPos[0] = eye.x, c.cameraPos[1] = eye.y, c.cameraPos[2] = eye.z;
  c.ambient[0] = c.ambient[1] = c.ambient[2] = 0.05f;
  // Field 2·atan(kSlope) makes the projection's edge match the cone test with WidthSlope =
  // HeightSlope = kSlope.
  const M4 lightProjection = Perspective(2 * std::atan(kSlope), 1, kNearClip, kRadius);
  for (int i = 0; i < 2; ++i) {
    GlLight& L = c.lights[i];
    const V3 p{pose.LightPos[i][0], pose.LightPos[i][1], pose.LightPos[i][2]};
    const V3 lz = Normalized({pose.LightDir[i][0], pose.LightDir[i][1], pose.LightDir[i][2]});
    const V3 lx = Normalized(Cross(up, lz)), ly = Normalized(Cross(lz, lx));
    CopyMatrix(c.lightToImage[i], Multiply(View(p, lx, ly, lz), lightProjection));
    const V3 axes[3] = {lx, ly, lz};
    float* slots[3] = {L.xAxis, L.yAxis, L.zAxis};
    for (int a = 0; a < 3; ++a) slots[a][0] = axes[a].x, slots[a][1] = axes[a].y, slots[a][2] = axes[a].z;
    L.pos[0] = p.x, L.pos[1] = p.y, L.pos[2] = p.z;
    L.radius = kRadius;
    L.color[0] = L.color[1] = L.color[2] = kColor;
    L.widthSlope = L.heightSlope = kSlope;
    // 0.6 · 7.5 / 1024 is about 0.0044, the fraction by which the shader shortens the point's
    // distance before comparing depths.
    L.shadowOffset = kSlope * 7.5f / kMapSize;
    L.shadowTransparency = 0;
    const float u0 = 0.5f * float(i);
    // Light i reads u from 0.5i to 0.5i + 0.5 and v from 0 to 0.5, the same area its depth pass
    // draws with viewport x = i·1024.
    L.depthRect[0] = u0, L.depthRect[1] = u0 + 0.5f, L.depthRect[2] = 0, L.depthRect[3] = 0.5f;
    // The projection's own depth terms, so the shader's Z matches what the depth pass wrote.
    L.zw[0] = lightProjection(2, 2), L.zw[1] = lightProjection(3, 2);
  }
  glNamedBufferSubData(m_Ubo, 0, sizeof c, &c);
  glBindBufferBase(GL_UNIFORM_BUFFER, 0, m_Ubo);
  glBindVertexArray(m_Vao);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LESS);
  glDepthMask(GL_TRUE);
  glEnable(GL_CULL_FACE);  // the room's parts are drawn one-sided, as the engine draws them
  // Clockwise front faces with back culling drop the room's faces seen from behind.
  glFrontFace(GL_CW);
  glCullFace(GL_BACK);

  const float one = 1;
  const RawGlTargets& t = *m_Targets;
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, t.shadowFbo);
  // Depth cleared to 1, the far end, so any drawn surface replaces it.
  glClearNamedFramebufferfv(t.shadowFbo, GL_DEPTH, 0, &one);
  glUseProgram(m_Depth);
  for (int i = 0; i < 2; ++i) {
    glViewport(i * kMapSize, 0, kMapSize, kMapSize);
    glUniform1i(0, i);
    glDrawArrays(GL_TRIANGLES, 0, m_VertexCount);
  }

  const float black[4] = {0, 0, 0, 1};
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, t.fbo);
  glClearNamedFramebufferfv(t.fbo, GL_COLOR, 0, black);
  glClearNamedFramebufferfv(t.fbo, GL_DEPTH, 0, &one);
  glViewport(0, 0, m_Width, m_Height);
  glUseProgram(m_Main);
  glBindTextureUnit(0, m_Texture);
  glBindSampler(0, m_Mipmap);
  // The atlas is bound twice: unit 1 with the linear sampler for the raw depth test, unit 2 with
  // the comparison sampler for the filtered shadow.
  glBindTextureUnit(1, t.shadow);
  glBindSampler(1, t.linear);
  glBindTextureUnit(2, t.shadow);
  glBindSampler(2, t.comparison);
  glDrawArrays(GL_TRIANGLES, 0, m_VertexCount);
  // rgba must hold width · height · 4 bytes; the read waits for the frame to finish drawing.
  glGetTextureImage(t.colour, 0, GL_RGBA, GL_UNSIGNED_BYTE, GLsizei(size_t(m_Width) * m_Height * 4), rgba);
}
