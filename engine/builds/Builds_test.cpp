// The three control libraries side by side in one registration store: the build registered last
// is the one hosts create, each build registers and unregisters only its own type library
// version, and every build answers with its own version and build 12's behaviour.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <string>

#include "engine/core/testing/DispatchTestSupport.h"
#include "engine/core/Identifiers.h"
#include "platform/com/Client.h"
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

// The type library version of the control that "QUELM.QUELMCtrl.1" creates now, or -1.
int CreatedVersion() {
  CLSID clsid{};
  if (CLSIDFromProgID(u"QUELM.QUELMCtrl.1", &clsid) != S_OK) return -1;
  IDispatch* control = nullptr;
  if (CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IDispatch,
                       reinterpret_cast<void**>(&control)) != S_OK)
    return -1;
  int version = -1;
  ITypeInfo* info = nullptr;
  if (control->GetTypeInfo(0, 0, &info) == S_OK) {
    const TYPEATTR* attr = nullptr;
    if (info->GetTypeAttr(&attr) == S_OK) version = attr->wMajorVerNum;
    info->Release();
  }
  // Same behaviour in every build: number 1 is not in use before the start, SetX1 reads back.
  EXPECT_EQ(Call(control, 1003, {VariantI4(1)}).value.lVal, 0);
  Call(control, 2004, {VariantR4(2.5f)});
  EXPECT_EQ(Call(control, 2020).value.fltVal, 2.5f);
  control->Release();
  return version;
}

TEST(Builds, TheBuildRegisteredLastIsCreatedAndEachKeepsItsOwnTypeLibrary) {
  struct Case {
    const char* path;
    int version;
    const char* key;
  } cases[] = {{QUELM11_PATH, 11, "b.0"}, {QUELM10_PATH, 10, "a.0"}};
  for (const Case& c : cases) {
    TempRegistry reg;
    Library build12(QUELM12_PATH), other(c.path);
    ASSERT_NE(build12.handle, nullptr) << dlerror();
    ASSERT_NE(other.handle, nullptr) << dlerror();
    ASSERT_EQ(build12.Register(), S_OK);
    EXPECT_EQ(CreatedVersion(), 12);
    ASSERT_EQ(other.Register(), S_OK);
    EXPECT_EQ(CreatedVersion(), c.version);
    EXPECT_TRUE(reg.Read().KeyExists(TypeLibKey("c.0")));
    EXPECT_TRUE(reg.Read().KeyExists(TypeLibKey(c.key)));
    EXPECT_EQ(reg.Read().GetValue("CLSID\\" + StringFromGUID(CLSID_QUELM) + "\\Version"), c.key);

    ASSERT_EQ(other.Unregister(), S_OK);
    EXPECT_EQ(CreatedVersion(), -1) << "the shared class is no longer registered";
    EXPECT_FALSE(reg.Read().KeyExists(TypeLibKey(c.key)));
    EXPECT_TRUE(reg.Read().KeyExists(TypeLibKey("c.0")));
  }
}

}  // namespace
