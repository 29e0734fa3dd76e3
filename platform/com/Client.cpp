/*
 * Resolves ProgIDs and class identifiers through the registration store and loads in-process
 * servers. Each call loads the store afresh from its default path. CoGetClassObject finds the
 * registered server path, reuses a handle already loaded for the same path or dlopens it and
 * records it, then calls its DllGetClassObject; CoCreateInstance asks that for the class factory.
 * CoFreeUnusedLibraries closes recorded servers whose DllCanUnloadNow answers S_OK.
 */
#include "platform/com/Client.h"

#include <dlfcn.h>

#include <mutex>
#include <vector>

#include "platform/com/RegistryStore.h"
#include "platform/os/WideText.h"

namespace {

struct LoadedServer {
  std::string path;
  void* handle;
};

// The server libraries this process has loaded; process-wide, as the platform's loader is.
struct ServerList {
  std::recursive_mutex mutex;  // a server may create objects of other servers while loading
  std::vector<LoadedServer> servers;
};

ServerList& Servers() {
  static ServerList list;
  return list;
}

}  // namespace

HRESULT CLSIDFromProgID(LPCOLESTR progId, CLSID* clsid) {
  if (!progId || !clsid) return E_POINTER;
  *clsid = GUID_NULL;
  std::string prog = ToUtf8(progId);
  // A backslash would reach into another key: "A\\B" would look up "A\\B\\CLSID".
  if (prog.empty() || prog.find('\\') != std::string::npos) return CO_E_CLASSSTRING;
  RegistryStore store(RegistryStore::DefaultPath());
  if (HRESULT hr = store.Load(); FAILED(hr)) return hr;
  auto value = store.GetValue(prog + "\\CLSID");
  if (!value || !GUIDFromString(value->c_str(), clsid)) return CO_E_CLASSSTRING;
  return S_OK;
}

HRESULT ProgIDFromCLSID(REFCLSID clsid, std::u16string* progId) {
  if (!progId) return E_POINTER;
  RegistryStore store(RegistryStore::DefaultPath());
  if (HRESULT hr = store.Load(); FAILED(hr)) return hr;
  auto value = store.GetValue("CLSID\\" + StringFromGUID(clsid) + "\\ProgID");
  if (!value) return REGDB_E_CLASSNOTREG;
  *progId = FromUtf8(*value);
  return S_OK;
}

HRESULT CoGetClassObject(REFCLSID clsid, DWORD clsContext, void*, REFIID riid, void** ppv) {
  if (!ppv) return E_POINTER;
  *ppv = nullptr;
  if (!(clsContext & CLSCTX_INPROC_SERVER)) return REGDB_E_CLASSNOTREG;
  RegistryStore store(RegistryStore::DefaultPath());
  if (HRESULT hr = store.Load(); FAILED(hr)) return hr;
  auto path = store.GetValue("CLSID\\" + StringFromGUID(clsid) + "\\InprocServer32");
  if (!path || path->empty()) return REGDB_E_CLASSNOTREG;
  // Only an absolute path: a bare name would be searched for along the library path.
  if ((*path)[0] != '/') return CO_E_DLLNOTFOUND;

  ServerList& list = Servers();
  // The lock is held through dlopen and DllGetClassObject, hence the recursive mutex.
  std::lock_guard lock(list.mutex);
  void* handle = nullptr;
  // Paths are compared as exact strings; each path is recorded only once.
  for (const LoadedServer& s : list.servers)
    if (s.path == *path) handle = s.handle;
  if (!handle) {
    handle = dlopen(path->c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) return CO_E_DLLNOTFOUND;
    list.servers.push_back({*path, handle});
  }
  auto getClassObject = reinterpret_cast<PFN_DllGetClassObject>(dlsym(handle, "DllGetClassObject"));
  if (!getClassObject) return CO_E_ERRORINDLL;
  return getClassObject(clsid, riid, ppv);
}

HRESULT CoCreateInstance(REFCLSID clsid, IUnknown* pUnkOuter, DWORD clsContext, REFIID riid,
                         void** ppv) {
  if (!ppv) return E_POINTER;
  *ppv = nullptr;
  IClassFactory* factory = nullptr;
  HRESULT hr = CoGetClassObject(clsid, clsContext, nullptr, IID_IClassFactory,
                                reinterpret_cast<void**>(&factory));
  if (FAILED(hr)) return hr;
  // Success with a null factory is answered with E_UNEXPECTED.
  if (!factory) return E_UNEXPECTED;
  hr = factory->CreateInstance(pUnkOuter, riid, ppv);
  // Released whether or not CreateInstance succeeds.
  factory->Release();
  return hr;
}

void CoFreeUnusedLibraries() {
  ServerList& list = Servers();
  std::lock_guard lock(list.mutex);
  std::erase_if(list.servers, [](const LoadedServer& s) {
    auto canUnload = reinterpret_cast<PFN_DllCanUnloadNow>(dlsym(s.handle, "DllCanUnloadNow"));
    // A server without DllCanUnloadNow is kept; a closed one is dropped from the list, so a later
    // CoGetClassObject loads it again.
    if (!canUnload || canUnload() != S_OK) return false;
    dlclose(s.handle);
    return true;
  });
}
