/*
 * Checks the module and factory side of the control framework, using a module subclass that counts
 * InitInstance calls and a factory subclass that logs registry updates instead of writing the
 * store. One test follows controls from class object to release and shows that both live objects
 * and LockServer locks keep DllCanUnloadNow at S_FALSE. Another makes a control whose constructor
 * throws. The last covers registration order, the stop at a failing factory, factories leaving on
 * destruction, and the string table.
 */
#include <gtest/gtest.h>

#include <new>
#include <string>
#include <vector>

#include "platform/com/ControlFramework.h"

namespace {

constexpr CLSID kA = {0xA, 0, 0, {0, 0, 0, 0, 0, 0, 0, 1}};
constexpr CLSID kB = {0xB, 0, 0, {0, 0, 0, 0, 0, 0, 0, 2}};

// The counter lets a test see that the module initialises once, however many class objects are
// asked for.
struct Module : COleControlModule {
  int inits = 0;
  BOOL InitInstance() override {
    ++inits;
    return TRUE;
  }
};

struct Plain : COleControl {
  explicit Plain(COleControlModule& m) : COleControl(m) {}
};

struct Refusing : COleControl {
  // Throws after the COleControl base is built, so the base destructor runs and must give back the
  // module lock it took.
  explicit Refusing(COleControlModule& m) : COleControl(m) { throw std::bad_alloc(); }
};

// A factory that records its registry updates instead of writing the store.
struct Factory : COleObjectFactory {
  Factory(COleControlModule& m, REFCLSID clsid, CreateFunction create, std::vector<std::string>* log, bool fails)
      : COleObjectFactory(m, clsid, u"Test.Class.1", create, FALSE), m_Log(log), m_Fails(fails) {}
  // Appends "<clsid> +" or "<clsid> -" to the shared log, so a test sees which factories were
  // visited and in what order; m_Fails makes it report failure.
  BOOL UpdateRegistry(BOOL bRegister) override {
    m_Log->push_back(StringFromGUID(GetClassID()) + (bRegister ? " +" : " -"));
    return m_Fails ? FALSE : TRUE;
  }
  std::vector<std::string>* m_Log;
  bool m_Fails;
};

}  // namespace

TEST(ControlFramework, ObjectsAndLocksKeepTheModuleLoaded) {
  Module module;
  std::vector<std::string> log;
  Factory plain(module, kA, &CreateObjectOf<Plain>, &log, false);
  IClassFactory* factory = nullptr;
  ASSERT_EQ(module.DllGetClassObject(kA, IID_IClassFactory, reinterpret_cast<void**>(&factory)), S_OK);
  EXPECT_EQ(module.inits, 1);
  IDispatch* object = nullptr;
  ASSERT_EQ(factory->CreateInstance(nullptr, IID_IDispatch, reinterpret_cast<void**>(&object)), S_OK);
  EXPECT_EQ(module.DllCanUnloadNow(), S_FALSE);
  factory->LockServer(TRUE);
  // The object is gone at 0 references, but the LockServer lock still counts, so unloading is
  // refused until the unlock below.
  EXPECT_EQ(object->Release(), 0u);
  EXPECT_EQ(module.DllCanUnloadNow(), S_FALSE) << "still locked";
  factory->LockServer(FALSE);
  EXPECT_EQ(module.DllCanUnloadNow(), S_OK);

  UINT count = 0;
  ASSERT_EQ(factory->CreateInstance(nullptr, IID_IDispatch, reinterpret_cast<void**>(&object)), S_OK);
  EXPECT_EQ(object->GetTypeInfoCount(&count), S_OK);
  // A non-null sentinel, so the check below shows that GetTypeInfo clears the out pointer when it
  // refuses index 1.
  ITypeInfo* info = reinterpret_cast<ITypeInfo*>(1);
  EXPECT_EQ(object->GetTypeInfo(1, 0, &info), DISP_E_BADINDEX);
  EXPECT_EQ(info, nullptr);
  DISPPARAMS none{};
  EXPECT_EQ(object->Invoke(1, GUID_NULL, 0, DISPATCH_METHOD, &none, nullptr, nullptr, nullptr), DISP_E_MEMBERNOTFOUND)
      << "a control without a map has no methods";
  EXPECT_EQ(object->Invoke(1, kA, 0, DISPATCH_METHOD, &none, nullptr, nullptr, nullptr), DISP_E_UNKNOWNINTERFACE);
  object->Release();
  factory->Release();
  EXPECT_EQ(module.DllGetClassObject(kB, IID_IClassFactory, reinterpret_cast<void**>(&factory)),
            CLASS_E_CLASSNOTAVAILABLE);
  EXPECT_EQ(factory, nullptr);
  EXPECT_EQ(module.inits, 1) << "initialised once";
}

TEST(ControlFramework, AControlThatCannotBeMadeIsNotCreated) {
  Module module;
  std::vector<std::string> log;
  Factory refusing(module, kB, &CreateObjectOf<Refusing>, &log, false);
  // Preset to a non-null sentinel, so the check below shows that CreateInstance clears it on
  // failure.
  IUnknown* object = reinterpret_cast<IUnknown*>(1);
  EXPECT_EQ(refusing.CreateInstance(nullptr, IID_IUnknown, reinterpret_cast<void**>(&object)), E_OUTOFMEMORY);
  EXPECT_EQ(object, nullptr);
  EXPECT_EQ(module.LockCount(), 0) << "the half-built control let go of the module";
}

TEST(ControlFramework, RegistrationVisitsFactoriesInOrderAndStopsAtAFailure) {
  Module module;
  std::vector<std::string> log;
  {
    Factory first(module, kA, &CreateObjectOf<Plain>, &log, true);
    Factory second(module, kB, &CreateObjectOf<Plain>, &log, false);
    EXPECT_FALSE(module.UpdateRegistryAll(TRUE));
    EXPECT_EQ(log, std::vector<std::string>{StringFromGUID(kA) + " +"});
  }
  log.clear();
  Factory only(module, kB, &CreateObjectOf<Plain>, &log, false);
  EXPECT_TRUE(module.UpdateRegistryAll(FALSE)) << "destroyed factories left the module";
  EXPECT_EQ(log, std::vector<std::string>{StringFromGUID(kB) + " -"});

  // Lookup is by id, not position: 200 is found, and 2 is absent and gives null.
  constexpr StringResource strings[] = {{1, u"One"}, {200, u"General"}};
  module.SetStringTable(strings, 2);
  EXPECT_EQ(std::u16string(module.LoadString(200)), u"General");
  EXPECT_EQ(module.LoadString(2), nullptr);
}
