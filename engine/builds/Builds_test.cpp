// The three control libraries side by side in one registration store: the build registered last
// is the one hosts create, each build registers and unregisters only its own type library
// version, and every build answers with its own versions and page text and build 12's behaviour.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <ostream>
#include <string>

#include "engine/core/testing/DispatchTestSupport.h"
#include "engine/core/Identifiers.h"
#include "platform/com/Client.h"
#include "platform/com/ControlFramework.h"
#include "platform/com/testing/TempRegistry.h"

namespace {

struct Library {
  explicit Library(const char* path) : handle(dlopen(path, RTLD_NOW | RTLD_LOCAL)) {}
  ~Library() {
    if (handle) dlclose(handle);
  }
  template <class F> F Entry(const char* name) { return reinterpret_cast<F>(dlsym(handle, name)); }
  HRESULT Register() { return Entry<PFN_DllRegisterServer>("DllRegisterServer")(); }
  HRESULT Unregister() { return Entry<PFN_DllUnregisterServer>("DllUnregisterServer")(); }
  void* handle;
};

std::string TypeLibKey(const char* version) {
  return "TypeLib\\" + StringFromGUID(LIBID_QUELMLib) + "\\" + version;
}

// What a host reads of the build that "QUELM.QUELMCtrl.1" creates now: the type library
// version, the version the control's saved properties carry and its property page's text.
struct Identity {
  int TypeLibMajor = -1, TypeLibMinor = -1;
  DWORD SavedVersion = 0;
  std::u16string PageText;
  bool operator==(const Identity&) const = default;
};
std::ostream& operator<<(std::ostream& out, const Identity& id) {
  return out << id.TypeLibMajor << "." << id.TypeLibMinor << ", saved 0x" << std::hex << id.SavedVersion << std::dec
             << ", page \"" << std::string(id.PageText.begin(), id.PageText.end()) << "\"";
}

// The identity of the control that "QUELM.QUELMCtrl.1" creates now; the default one when none.
Identity Created() {
  Identity id;
  CLSID clsid{};
  if (CLSIDFromProgID(u"QUELM.QUELMCtrl.1", &clsid) != S_OK) return id;
  IDispatch* control = nullptr;
  if (CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IDispatch,
                       reinterpret_cast<void**>(&control)) != S_OK)
    return id;
  ITypeInfo* info = nullptr;
  if (control->GetTypeInfo(0, 0, &info) == S_OK) {
    const TYPEATTR* attr = nullptr;
    if (info->GetTypeAttr(&attr) == S_OK) {
      id.TypeLibMajor = attr->wMajorVerNum;
      id.TypeLibMinor = attr->wMinorVerNum;
    }
    info->Release();
  }
  IPersistPropertyBag* persist = nullptr;
  if (control->QueryInterface(IID_IPersistPropertyBag, reinterpret_cast<void**>(&persist)) == S_OK) {
    CPropExchange saved(false);
    if (persist->Save(&saved) == S_OK) id.SavedVersion = saved.GetVersion();
    persist->Release();
  }
  // The page the control names, created as a host creates it to show it.
  ISpecifyPropertyPages* pages = nullptr;
  CAUUID pageIds{};
  if (control->QueryInterface(IID_ISpecifyPropertyPages, reinterpret_cast<void**>(&pages)) == S_OK) {
    pages->GetPages(&pageIds);
    pages->Release();
  }
  IUnknown* page = nullptr;
  if (pageIds.cElems == 1 && CoCreateInstance(pageIds.pElems[0], nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown,
                                              reinterpret_cast<void**>(&page)) == S_OK) {
    id.PageText = static_cast<COlePropertyPage*>(page)->Text();
    page->Release();
  }
  // Same behaviour in every build: number 1 is not in use before the start, SetX1 reads back.
  EXPECT_EQ(Call(control, 1003, {VariantI4(1)}).value.lVal, 0);
  Call(control, 2004, {VariantR4(2.5f)});
  EXPECT_EQ(Call(control, 2020).value.fltVal, 2.5f);
  control->Release();
  return id;
}

TEST(Builds, TheBuildRegisteredLastIsCreatedAndEachKeepsItsOwnTypeLibrary) {
  const Identity build12Identity{12, 0, 0x000C0000, u"Orlen Tessek's graphics engine 12.0."};
  struct Case {
    const char* path;
    Identity identity;
    const char* key;
  } cases[] = {{QUELM11_PATH, {11, 0, 0x000B0000, u"Orlen Tessek's graphics engine 11.0."}, "b.0"},
               {QUELM10_PATH, {10, 0, 0x000A0000, u"Orlen Tessek's graphics engine 10.0."}, "a.0"}};
  for (const Case& c : cases) {
    TempRegistry reg;
    Library build12(QUELM12_PATH), other(c.path);
    ASSERT_NE(build12.handle, nullptr) << dlerror();
    ASSERT_NE(other.handle, nullptr) << dlerror();
    ASSERT_EQ(build12.Register(), S_OK);
    EXPECT_EQ(Created(), build12Identity);
    ASSERT_EQ(other.Register(), S_OK);
    EXPECT_EQ(Created(), c.identity);
    EXPECT_TRUE(reg.Read().KeyExists(TypeLibKey("c.0")));
    EXPECT_TRUE(reg.Read().KeyExists(TypeLibKey(c.key)));
    EXPECT_EQ(reg.Read().GetValue("CLSID\\" + StringFromGUID(CLSID_QUELM) + "\\Version"), c.key);

    ASSERT_EQ(other.Unregister(), S_OK);
    EXPECT_EQ(Created(), Identity{}) << "the shared class is no longer registered";
    EXPECT_FALSE(reg.Read().KeyExists(TypeLibKey(c.key)));
    EXPECT_TRUE(reg.Read().KeyExists(TypeLibKey("c.0")));
  }
}

}  // namespace
