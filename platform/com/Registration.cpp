/*
 * Writes and removes COM registration entries: type libraries, controls, property pages and plain
 * classes. Each public function makes its changes inside UpdateRegistryStore, which loads the
 * store under the lock and saves it only when the lambda succeeds, so a failed step leaves the
 * file as it was. Writer chains SetValue and CreateKey calls and keeps the first failure, skipping
 * every later step. Keys are built from the braced GUID text, and version folders from the hex
 * "major.minor". ModuleFileNameOf supplies the server path of the code that holds a given address.
 */
#include "platform/com/Registration.h"

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

#include "platform/com/RegistryStore.h"
#include "platform/os/WideText.h"

namespace {

std::string ClassKey(REFCLSID clsid) { return "CLSID\\" + StringFromGUID(clsid); }

std::string VersionText(WORD major, WORD minor) {
  char text[16];
  // Major 1 and minor 10 give "1.a".
  std::snprintf(text, sizeof text, "%x.%x", major, minor);  // the registry writes hex
  return text;
}

std::string TypeLibKey(REFGUID libid, WORD major, WORD minor) {
  return "TypeLib\\" + StringFromGUID(libid) + "\\" + VersionText(major, minor);
}

// Runs the steps in order on one store, stopping at the first failure.
struct Writer {
  RegistryStore& store;
  HRESULT hr = S_OK;
  Writer& Set(const std::string& key, std::string_view name, std::string_view data) {
    if (SUCCEEDED(hr)) hr = store.SetValue(key, name, data);
    return *this;
  }
  Writer& Key(const std::string& key) {
    if (SUCCEEDED(hr)) hr = store.CreateKey(key);
    return *this;
  }
};

// The interface keys that a registered library version put there.
std::vector<std::string> InterfacesOf(const RegistryStore& store, REFGUID libid, WORD major,
                                      WORD minor) {
  std::vector<std::string> keys;
  std::string lib = StringFromGUID(libid);
  std::string version = VersionText(major, minor);
  for (const std::string& iid : store.SubKeys("Interface")) {
    std::string key = "Interface\\" + iid;
    auto owner = store.GetValue(key + "\\TypeLib");
    auto ownerVersion = store.GetValue(key + "\\TypeLib", "Version");
    GUID a, b;
    // The GUIDs are compared after parsing rather than as text, so an owner written in lower case
    // or without braces still matches. The version must match the text exactly, and a missing
    // Version value never matches.
    if (owner && GUIDFromString(owner->c_str(), &a) && GUIDFromString(lib.c_str(), &b) && a == b &&
        ownerVersion == version)
      keys.push_back(key);
  }
  return keys;
}

}  // namespace

HRESULT RegisterTypeLib(const TypeLibData& lib, const std::string& serverPath) {
  return UpdateRegistryStore([&](RegistryStore& store) {
    std::string key = TypeLibKey(lib.libid, lib.wMajorVerNum, lib.wMinorVerNum);
    std::string libid = StringFromGUID(lib.libid);
    Writer w{store};
    // The version key holds the help string as its default value, plus Name. The server path goes
    // under "0\linux", which QueryPathOfRegTypeLib reads back.
    w.Set(key, "", ToUtf8(lib.helpString))
        .Set(key, "Name", ToUtf8(lib.name))
        .Set(key + "\\0\\linux", "", serverPath)
        .Set(key + "\\FLAGS", "", "0")
        .Set(key + "\\HELPDIR", "", "");
    // Each interface records the library and version under its TypeLib subkey, which InterfacesOf
    // matches when the library is unregistered.
    for (const TypeLibInterface& i : lib.interfaces) {
      std::string ikey = "Interface\\" + StringFromGUID(i.iid);
      w.Set(ikey, "", ToUtf8(i.name))
          .Set(ikey + "\\TypeLib", "", libid)
          .Set(ikey + "\\TypeLib", "Version", VersionText(lib.wMajorVerNum, lib.wMinorVerNum));
    }
    return w.hr;
  });
}

HRESULT UnRegisterTypeLib(REFGUID libid, WORD major, WORD minor) {
  return UpdateRegistryStore([&](RegistryStore& store) -> HRESULT {
    std::string key = TypeLibKey(libid, major, minor);
    if (!store.KeyExists(key)) return TYPE_E_LIBNOTREGISTERED;
    // Interfaces are removed before the version key. A denied key at any step fails the lambda, so
    // nothing is saved.
    for (const std::string& ikey : InterfacesOf(store, libid, major, minor))
      if (HRESULT hr = store.DeleteTree(ikey); FAILED(hr)) return hr;
    if (HRESULT hr = store.DeleteTree(key); FAILED(hr)) return hr;
    std::string libKey = "TypeLib\\" + StringFromGUID(libid);
    // The library key stays while any other version is still below it. Otherwise the now-empty
    // library key is removed as well.
    if (!store.SubKeys(libKey).empty()) return S_OK;  // other versions stay registered
    HRESULT hr = store.DeleteTree(libKey);
    // An S_FALSE from DeleteTree is reported as S_OK.
    return FAILED(hr) ? hr : S_OK;
  });
}

HRESULT QueryPathOfRegTypeLib(REFGUID libid, WORD major, WORD minor, std::string* path) {
  if (!path) return E_POINTER;
  // Reads the store without the lock and never saves it.
  RegistryStore store(RegistryStore::DefaultPath());
  if (HRESULT hr = store.Load(); FAILED(hr)) return hr;
  auto value = store.GetValue(TypeLibKey(libid, major, minor) + "\\0\\linux");
  if (!value) return TYPE_E_LIBNOTREGISTERED;
  *path = *value;
  return S_OK;
}

HRESULT RegisterControlClass(const ControlClassData& c, const std::string& serverPath) {
  return UpdateRegistryStore([&](RegistryStore& store) {
    std::string key = ClassKey(c.clsid);
    std::string clsid = StringFromGUID(c.clsid);
    std::string progId = ToUtf8(c.progId);
    Writer w{store};
    w.Set(key, "", ToUtf8(c.userTypeName)).Set(key + "\\InprocServer32", "", serverPath);
    if (c.regFlags & REGFLAG_APARTMENTTHREADING)
      w.Set(key + "\\InprocServer32", "ThreadingModel", "Apartment");
    // Insertable and Control carry no value; their presence alone marks the class.
    if (c.regFlags & REGFLAG_INSERTABLE) w.Key(key + "\\Insertable");
    w.Key(key + "\\Control")
        .Set(key + "\\ToolboxBitmap32", "", serverPath + ", " + std::to_string(c.toolboxBitmapId))
        .Set(key + "\\MiscStatus", "", "0")
        .Set(key + "\\MiscStatus\\1", "", std::to_string(c.miscStatus))
        .Set(key + "\\TypeLib", "", StringFromGUID(c.typeLib))
        .Set(key + "\\Version", "", VersionText(c.wVerMajor, c.wVerMinor));
    // The ProgID is linked both ways: the class key names the ProgID, and the ProgID key names the
    // class. Nothing is written when the ProgID is empty.
    if (!progId.empty())
      w.Set(key + "\\ProgID", "", progId)
          .Set(progId, "", ToUtf8(c.userTypeName))
          .Set(progId + "\\CLSID", "", clsid);
    return w.hr;
  });
}

HRESULT RegisterPropertyPageClass(REFCLSID clsid, const std::u16string& name,
                                  const std::string& serverPath) {
  return UpdateRegistryStore([&](RegistryStore& store) {
    std::string key = ClassKey(clsid);
    return Writer{store}.Set(key, "", ToUtf8(name)).Set(key + "\\InprocServer32", "", serverPath).hr;
  });
}

HRESULT RegisterServerClass(REFCLSID clsid, const std::u16string& name,
                            const std::u16string& progId, const std::string& serverPath) {
  return UpdateRegistryStore([&](RegistryStore& store) {
    std::string key = ClassKey(clsid);
    std::string prog = ToUtf8(progId);
    Writer w{store};
    w.Set(key, "", ToUtf8(name)).Set(key + "\\InprocServer32", "", serverPath);
    if (!prog.empty())
      w.Set(key + "\\ProgID", "", prog)
          .Set(prog, "", ToUtf8(name))
          .Set(prog + "\\CLSID", "", StringFromGUID(clsid));
    return w.hr;
  });
}

HRESULT UnregisterClass(REFCLSID clsid, const std::u16string& progId) {
  return UpdateRegistryStore([&](RegistryStore& store) -> HRESULT {
    // DeleteTree returns S_FALSE for a missing key, and that does not count as FAILED, so removing
    // an unregistered class still succeeds.
    if (HRESULT hr = store.DeleteTree(ClassKey(clsid)); FAILED(hr)) return hr;
    if (!progId.empty())
      if (HRESULT hr = store.DeleteTree(ToUtf8(progId)); FAILED(hr)) return hr;
    return S_OK;
  });
}

std::string ModuleFileNameOf(const void* address) {
  Dl_info info{};
  // Returns an empty string when the address lies in no loaded object, or when that object has no
  // file name.
  if (!dladdr(address, &info) || !info.dli_fname || !*info.dli_fname) return {};
  // realpath allocates with malloc, and the unique_ptr frees the result. If realpath fails,
  // dladdr's name is returned as it is, and it may be relative.
  std::unique_ptr<char, decltype(&std::free)> full(realpath(info.dli_fname, nullptr), &std::free);
  return full ? std::string(full.get()) : std::string(info.dli_fname);
}
