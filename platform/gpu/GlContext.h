// A headless OpenGL 4.5 core context on EGL's surfaceless platform. Each device owns one.
#pragma once
#include <memory>

namespace gpu {

class GlContext {
 public:
  // Null when no GL 4.5 core context can be made (no EGL, no surfaceless platform, old driver).
  static std::unique_ptr<GlContext> Create();
  ~GlContext();
  // Makes this context current on the calling thread when it is not already.
  void MakeCurrent();
  // True when this context is current on the calling thread.
  bool IsCurrent() const;
 private:
  GlContext() = default;
  void* m_Display = nullptr;
  void* m_Context = nullptr;
};

}  // namespace gpu
