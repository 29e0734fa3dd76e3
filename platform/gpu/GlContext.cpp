#include "platform/gpu/GlContext.h"

#include <epoxy/egl.h>
#include <epoxy/gl.h>

#include <cstdlib>
#include <mutex>

namespace gpu {

// The surfaceless display is one per process and shared by every context. It stays initialised
// while the process runs (terminating it would end every other device's context too, and would
// drop the driver's compiled shaders), and is terminated at exit once no context is left: the
// driver's worker threads end with it, so nothing of the driver still runs when the process's
// last checks (the leak checker's among them) begin. A context destroyed later than that (by an
// object destroyed after the exit handler) terminates the display itself.
namespace {
std::mutex g_DisplayMutex;
EGLDisplay g_Display = EGL_NO_DISPLAY;
int g_LiveContexts = 0;
bool g_Exiting = false;

void TerminateDisplayLocked() {
  if (g_Display == EGL_NO_DISPLAY || g_LiveContexts != 0 || !g_Exiting) return;
  eglTerminate(g_Display);
  eglReleaseThread();
  g_Display = EGL_NO_DISPLAY;
}

void AtExit() {
  std::lock_guard<std::mutex> lock(g_DisplayMutex);
  g_Exiting = true;
  TerminateDisplayLocked();
}
}  // namespace

std::unique_ptr<GlContext> GlContext::Create() {
  if (!epoxy_has_egl_extension(EGL_NO_DISPLAY, "EGL_MESA_platform_surfaceless") &&
      !epoxy_has_egl_extension(EGL_NO_DISPLAY, "EGL_EXT_platform_base"))
    return nullptr;
  EGLDisplay display = eglGetPlatformDisplayEXT(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
  if (display == EGL_NO_DISPLAY) return nullptr;
  std::lock_guard<std::mutex> lock(g_DisplayMutex);
  EGLint major = 0, minor = 0;
  if (!eglInitialize(display, &major, &minor)) return nullptr;
  if (g_Display == EGL_NO_DISPLAY) {
    static const int registered = std::atexit(AtExit);
    (void)registered;
    g_Display = display;
  }
  if (!eglBindAPI(EGL_OPENGL_API)) return nullptr;
  const EGLint attributes[] = {EGL_CONTEXT_MAJOR_VERSION, 4, EGL_CONTEXT_MINOR_VERSION, 5,
                               EGL_CONTEXT_OPENGL_PROFILE_MASK, EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT, EGL_NONE};
  EGLContext context = eglCreateContext(display, EGL_NO_CONFIG_KHR, EGL_NO_CONTEXT, attributes);
  if (context == EGL_NO_CONTEXT) return nullptr;
  if (!eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, context)) {
    eglDestroyContext(display, context);
    return nullptr;
  }
  std::unique_ptr<GlContext> gl(new GlContext);
  gl->m_Display = display;
  gl->m_Context = context;
  ++g_LiveContexts;
  return gl;
}

GlContext::~GlContext() {
  if (eglGetCurrentContext() == m_Context) eglMakeCurrent(m_Display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
  eglDestroyContext(m_Display, m_Context);
  std::lock_guard<std::mutex> lock(g_DisplayMutex);
  --g_LiveContexts;
  TerminateDisplayLocked();
}

void GlContext::MakeCurrent() {
  if (eglGetCurrentContext() != m_Context) eglMakeCurrent(m_Display, EGL_NO_SURFACE, EGL_NO_SURFACE, m_Context);
}

}  // namespace gpu
