/*
 * Makes a ProgID creatable. The code first tries to create the object. If that fails, it points
 * QUELM_REGISTRY at a file in a new temporary folder, loads the server library, calls its
 * DllRegisterServer and tries again. The destructor restores the variable and deletes the folder.
 */
#include "platform/forms/ServerRegistration.h"

#include <dlfcn.h>
#include <stdlib.h>

#include <filesystem>

#include "platform/com/Client.h"

namespace {

// Creating an object is the only sure test: an entry can name a library that has moved.
bool CanCreate(const char16_t* progId) {
  CLSID clsid{};
  IUnknown* object = nullptr;
  if (FAILED(CLSIDFromProgID(progId, &clsid)) ||
      FAILED(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown,
                              reinterpret_cast<void**>(&object))))
    return false;
  // The object was created only as a test, so its reference is released at once.
  object->Release();
  return true;
}

}  // namespace

ServerRegistration::ServerRegistration(const char16_t* progId, const std::string& libraryPath) {
  if (CanCreate(progId)) {
    m_Ready = true;
    return;
  }
  // mkdtemp replaces the trailing XXXXXX in the array itself, so pattern then holds the new
  // folder's name.
  char pattern[] = "/tmp/quelm_host_registry_XXXXXX";
  if (!mkdtemp(pattern)) {
    m_Error = "cannot create a private registration store";
    return;
  }
  m_Dir = pattern;
  if (const char* previous = getenv("QUELM_REGISTRY")) m_PreviousStore = previous;
  // Kept apart from the saved text so the destructor can tell an unset variable, which it unsets
  // again, from one that was set.
  m_HadStore = getenv("QUELM_REGISTRY") != nullptr;
  // Set before the library is loaded and registered, so the registration goes into the private
  // store, not the user's.
  setenv("QUELM_REGISTRY", (m_Dir + "/registry.txt").c_str(), 1);
  void* library = dlopen(libraryPath.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!library) {
    const char* reason = dlerror();
    // m_Dir is already set on this and the later failures, so the destructor still restores the
    // variable and removes the folder.
    m_Error = "cannot load " + libraryPath + ": " + (reason ? reason : "unknown error");
    return;
  }
  auto registerServer = reinterpret_cast<PFN_DllRegisterServer>(dlsym(library, "DllRegisterServer"));
  if (!registerServer || FAILED(registerServer())) {
    m_Error = "registering " + libraryPath + " failed";
    return;
  }
  // A successful DllRegisterServer is not enough; only an object actually created sets Ready.
  m_Ready = CanCreate(progId);
  if (!m_Ready) m_Error = "the registered library does not create the control";
}

ServerRegistration::~ServerRegistration() {
  // Nothing to undo when the existing store served or the folder could not be made.
  if (m_Dir.empty()) return;
  if (m_HadStore) setenv("QUELM_REGISTRY", m_PreviousStore.c_str(), 1);
  else unsetenv("QUELM_REGISTRY");
  // The error_code overload keeps a failed removal from throwing out of the destructor.
  std::error_code ignored;
  std::filesystem::remove_all(m_Dir, ignored);
}
