// What the benches' raw GL paths share: a program from GLSL texts, and the targets of a shadowed
// frame (a colour and depth target, a depth map, their framebuffers, a linear and a comparison
// sampler) set up as the device layer sets up GL (upper-left origin, depth from 0 to 1).
#pragma once
#include <epoxy/gl.h>

#include <initializer_list>
#include <utility>

inline GLuint RawGlProgram(std::initializer_list<std::pair<GLenum, const char*>> stages) {
  GLuint p = glCreateProgram();
  for (auto [type, text] : stages) {
    GLuint s = glCreateShader(type);
    glShaderSource(s, 1, &text, nullptr);
    glCompileShader(s);
    glAttachShader(p, s);
    glDeleteShader(s);
  }
  glLinkProgram(p);
  return p;
}

struct RawGlTargets {
  GLuint colour = 0, depth = 0, shadow = 0, fbo = 0, shadowFbo = 0, linear = 0, comparison = 0;

  RawGlTargets(GLsizei width, GLsizei height, GLsizei shadowSize) {
    glCreateTextures(GL_TEXTURE_2D, 1, &colour);
    glTextureStorage2D(colour, 1, GL_RGBA8, width, height);
    glCreateTextures(GL_TEXTURE_2D, 1, &depth);
    glTextureStorage2D(depth, 1, GL_DEPTH_COMPONENT32F, width, height);
    glCreateTextures(GL_TEXTURE_2D, 1, &shadow);
    glTextureStorage2D(shadow, 1, GL_DEPTH_COMPONENT32F, shadowSize, shadowSize);
    glCreateFramebuffers(1, &fbo);
    glNamedFramebufferTexture(fbo, GL_COLOR_ATTACHMENT0, colour, 0);
    glNamedFramebufferTexture(fbo, GL_DEPTH_ATTACHMENT, depth, 0);
    glCreateFramebuffers(1, &shadowFbo);
    glNamedFramebufferTexture(shadowFbo, GL_DEPTH_ATTACHMENT, shadow, 0);
    glNamedFramebufferDrawBuffer(shadowFbo, GL_NONE);
    glCreateSamplers(1, &linear);
    glSamplerParameteri(linear, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glSamplerParameteri(linear, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glCreateSamplers(1, &comparison);
    glSamplerParameteri(comparison, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glSamplerParameteri(comparison, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glSamplerParameteri(comparison, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glSamplerParameteri(comparison, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glSamplerParameteri(comparison, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glSamplerParameteri(comparison, GL_TEXTURE_COMPARE_FUNC, GL_LESS);
    glClipControl(GL_UPPER_LEFT, GL_ZERO_TO_ONE);
  }
  ~RawGlTargets() {
    const GLuint textures[3] = {colour, depth, shadow}, fbos[2] = {fbo, shadowFbo}, samplers[2] = {linear, comparison};
    glDeleteTextures(3, textures);
    glDeleteFramebuffers(2, fbos);
    glDeleteSamplers(2, samplers);
  }
  RawGlTargets(const RawGlTargets&) = delete;
  RawGlTargets& operator=(const RawGlTargets&) = delete;
};
