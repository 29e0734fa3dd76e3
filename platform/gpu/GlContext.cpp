#include "platform/gpu/GlContext.h"

#include <epoxy/egl.h>
#include <epoxy/gl.h>

#include <dlfcn.h>
#include <link.h>

#include <cstdlib>
#include <mutex>

namespace gpu {
namespace {

// The surfaceless display is one per process and shared by every context. It stays initialised
// while the process runs (terminating it would end every other device's context too, and would
// drop the driver's compiled shaders), and is terminated at exit once no context is left: the
// driver's worker threads end with it, so nothing of the driver still runs when the process's
// last checks (the leak checker's among them) begin. A context destroyed later than that (by an
// object destroyed after the exit handler) terminates the display itself.
std::mutex g_DisplayMutex;
EGLDisplay g_Display = EGL_NO_DISPLAY;
int g_LiveContexts = 0;
bool g_Exiting = false;

// Terminating unloads the driver, and the leak checker reads no memory of an unloaded library:
// what the driver's globals still point to would look lost. Every library loaded now stays
// mapped for the rest of the exiting process instead.
int KeepLoaded(dl_phdr_info* info, size_t, void*) {
  if (info->dlpi_name && *info->dlpi_name)
    if (void* handle = dlopen(info->dlpi_name, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE)) dlclose(handle);
  return 0;
}

void TerminateDisplayLocked() {
  if (g_Display == EGL_NO_DISPLAY || g_LiveContexts != 0 || !g_Exiting) return;
  dl_iterate_phdr(KeepLoaded, nullptr);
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
  std::unique_ptr<GlContext> gl;
  {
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
    gl.reset(new GlContext);
    gl->m_Display = display;
    gl->m_Context = context;
    ++g_LiveContexts;
  }
  if (!eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, gl->m_Context)) return nullptr;  // the destructor destroys it
  glDebugMessageCallback(nullptr, gl.get());
  if (!gl->IsCurrent()) return nullptr;  // a driver that does not keep the parameter
  return gl;
}

GlContext::~GlContext() {
  if (IsCurrent()) eglMakeCurrent(m_Display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
  // Current on another thread, the context lives on until that thread releases it.
  eglDestroyContext(m_Display, m_Context);
  std::lock_guard<std::mutex> lock(g_DisplayMutex);
  --g_LiveContexts;
  TerminateDisplayLocked();
}

// Every layer call makes its device's context current, so it asks first whether it is. Asking
// EGL costs a system call (the dispatch library checks for a fork on every EGL call), so each
// context carries its GlContext's address as its debug callback's user parameter (no callback is
// set, and a context made without the debug flag sends no messages) and GL answers for whichever
// context is current; with none current the call does nothing and the answer stays null. Unlike
// a record kept by this layer, the answer cannot be fooled by other code of the process that
// makes its own contexts current, such as another copy of this layer in another engine library.
// A live object's address names only it.
bool GlContext::IsCurrent() const {
  void* tag = nullptr;
  glGetPointerv(GL_DEBUG_CALLBACK_USER_PARAM, &tag);
  return tag == this;
}

void GlContext::MakeCurrent() {
  if (!IsCurrent()) eglMakeCurrent(m_Display, EGL_NO_SURFACE, EGL_NO_SURFACE, m_Context);
}

}  // namespace gpu
