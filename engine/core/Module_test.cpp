// The QUELM12 library as a host meets it: registered into a temporary registration file,
// created by ProgID through dlopen, called by DISPID and by name, firing a stock event into a
// sink; and the results of every registration step that fails.
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <vector>

#include "engine/core/testing/DispatchTestSupport.h"
#include "engine/core/Identifiers.h"
#include "platform/com/Client.h"
#include "platform/com/ContainerInterfaces.h"
#include "platform/com/ControlFramework.h"
#include "platform/com/RegistryStore.h"
#include "platform/com/testing/TempRegistry.h"

namespace {

// Opens the built library with RTLD_NOW, so unresolved symbols fail at load, and with RTLD_LOCAL;
// the handle is null on failure, which the tests check and explain with dlerror. Entry finds an
// export by name and casts it to the wanted function type.
struct Library {
  void* handle = dlopen(QUELM12_PATH, RTLD_NOW | RTLD_LOCAL);
  template <class F> F Entry(const char* name) { return reinterpret_cast<F>(dlsym(handle, name)); }
  HRESULT Register() { return Entry<PFN_DllRegisterServer>("DllRegisterServer")(); }
  HRESULT Unregister() { return Entry<PFN_DllUnregisterServer>("DllUnregisterServer")(); }
  HRESULT CanUnloadNow() { return Entry<PFN_DllCanUnloadNow>("DllCanUnloadNow")(); }
  ~Library() {
    // Only a handle that opened is closed.
    if (handle) dlclose(handle);
  }
};

// An event sink that lives on the stack: it answers for the events interface so that Advise
// accepts it, and its AddRef and Release only return fixed numbers, so no count can free it.
class Sink final : public IDispatch {
 public:
  std::vector<DISPID> events;
  std::vector<VARIANT> lastArgs;
  HRESULT QueryInterface(REFIID riid, void** ppv) override {
    if (riid == IID_IUnknown || riid == IID_IDispatch || riid == IID__DQUELMEvents) {
      *ppv = static_cast<IDispatch*>(this);
      return S_OK;
    }
    *ppv = nullptr;
    return E_NOINTERFACE;
  }
  ULONG AddRef() override { return 2; }
  ULONG Release() override { return 1; }
  HRESULT GetTypeInfoCount(UINT* n) override { *n = 0; return S_OK; }
  HRESULT GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
  HRESULT GetIDsOfNames(REFIID, const LPCOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
  HRESULT Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS* p, VARIANT*, EXCEPINFO*, UINT*) override {
    events.push_back(id);
    // Keeps the arguments as the array holds them, last parameter first; each VARIANT is copied as
    // a plain value.
    lastArgs.assign(p->rgvarg, p->rgvarg + p->cArgs);
    return S_OK;
  }
};

TEST(QUELM12, RegistersReadsBackAndUnregisters) {
  // The temporary registration file must exist before Register writes into it; the store is read
  // again after unregistering to see the removals.
  TempRegistry reg;
  Library lib;
  ASSERT_NE(lib.handle, nullptr) << dlerror();
  ASSERT_EQ(lib.Register(), S_OK);
  RegistryStore store = reg.Read();
  const std::string ctrl = "CLSID\\" + StringFromGUID(CLSID_QUELM);
  const std::string path = std::filesystem::canonical(QUELM12_PATH).string();
  EXPECT_EQ(store.GetValue(ctrl), "Orlen Tessek's graphics engine");
  EXPECT_EQ(store.GetValue(ctrl + "\\InprocServer32"), path);
  EXPECT_FALSE(store.GetValue(ctrl + "\\InprocServer32", "ThreadingModel").has_value());
  EXPECT_EQ(store.GetValue(ctrl + "\\MiscStatus\\1"), std::to_string(0x00020191));
  EXPECT_EQ(store.GetValue(ctrl + "\\ProgID"), "QUELM.QUELMCtrl.1");
  EXPECT_EQ(store.GetValue(ctrl + "\\Version"), "c.0");  // 12.0, in hex as the registry keeps it
  EXPECT_EQ(store.GetValue("QUELM.QUELMCtrl.1\\CLSID"), StringFromGUID(CLSID_QUELM));
  EXPECT_EQ(store.GetValue("CLSID\\" + StringFromGUID(CLSID_QUELMPropPage)), "QUELM Property Page");
  // The type library is keyed by version c.0, locale 0 and platform linux, and points at the same
  // canonical path as the server.
  EXPECT_EQ(store.GetValue("TypeLib\\" + StringFromGUID(LIBID_QUELMLib) + "\\c.0\\0\\linux"), path);
  EXPECT_EQ(store.GetValue("Interface\\" + StringFromGUID(IID__DQUELMEvents)), "_DQUELMEvents");
  ASSERT_EQ(lib.Unregister(), S_OK);
  store = reg.Read();
  EXPECT_FALSE(store.KeyExists(ctrl));
  EXPECT_FALSE(store.KeyExists("QUELM.QUELMCtrl.1"));
  EXPECT_FALSE(store.KeyExists("TypeLib\\" + StringFromGUID(LIBID_QUELMLib)));
}

// Each case starts with a fresh temporary registration file that denies one key; unregister cases
// register first, so the removal is what fails. Denying the type library key fails the first step,
// while denying a class key lets that step pass and fails the class step.
TEST(QUELM12, EachFailingRegistrationStepGivesItsResult) {
  struct Case {
    const char* denied;
    bool unregister;
    HRESULT expected;
  } cases[] = {
      {"TypeLib", false, SELFREG_E_TYPELIB},
      {"CLSID", false, SELFREG_E_CLASS},
      {"QUELM.QUELMCtrl.1", false, SELFREG_E_CLASS},
      {"TypeLib", true, SELFREG_E_TYPELIB},
      {"CLSID", true, SELFREG_E_CLASS},
  };
  Library lib;
  ASSERT_NE(lib.handle, nullptr);
  for (const Case& c : cases) {
    TempRegistry reg;
    if (c.unregister) {
      ASSERT_EQ(lib.Register(), S_OK);
    }
    reg.Deny(c.denied);
    EXPECT_EQ(c.unregister ? lib.Unregister() : lib.Register(), c.expected) << c.denied;
  }
  TempRegistry reg;
  // With nothing registered, removing the type library is the first step, and it fails.
  EXPECT_EQ(lib.Unregister(), SELFREG_E_TYPELIB) << "nothing registered";
}

TEST(QUELM12, HostCreatesByProgIdCallsAndReceivesAStockEvent) {
  TempRegistry reg;
  Library lib;
  ASSERT_EQ(lib.Register(), S_OK);
  CLSID clsid{};
  ASSERT_EQ(CLSIDFromProgID(u"QUELM.QUELMCtrl.1", &clsid), S_OK);
  IDispatch* control = nullptr;
  ASSERT_EQ(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IDispatch,
                             reinterpret_cast<void**>(&control)),
            S_OK);
  // The library cannot unload while the created control is alive; the last check, made after the
  // final Release, expects S_OK.
  EXPECT_EQ(lib.CanUnloadNow(), S_FALSE);

  EXPECT_EQ(Call(control, 2004, {VariantR4(2.5f)}).hr, S_OK);  // SetX1
  // DISPID 2020 returns the value just set, typed VT_R4.
  InvokeResult x1 = Call(control, 2020);
  EXPECT_EQ(x1.value.vt, VT_R4);
  EXPECT_EQ(x1.value.fltVal, 2.5f);
  EXPECT_EQ(Call(control, 11000).value.lVal, 0);           // Message_GetCount
  EXPECT_EQ(Call(control, 99999).hr, DISP_E_MEMBERNOTFOUND);  // no method has this number
  LPCOLESTR names[] = {u"engine_gettypefromid", u"ID"};
  DISPID ids[2];
  // Resolves a method name together with one parameter name: the method gets DISPID 1003 and the
  // parameter gets 0.
  ASSERT_EQ(control->GetIDsOfNames(GUID_NULL, names, 2, 0, ids), S_OK);
  EXPECT_EQ(ids[0], 1003);
  EXPECT_EQ(ids[1], 0);
  EXPECT_EQ(Call(control, ids[0], {VariantI4(1)}).value.lVal, 0) << "number 1 is not in use before the start";

  IConnectionPointContainer* container = nullptr;
  ASSERT_EQ(control->QueryInterface(IID_IConnectionPointContainer, reinterpret_cast<void**>(&container)), S_OK);
  IConnectionPoint* point = nullptr;
  ASSERT_EQ(container->FindConnectionPoint(IID__DQUELMEvents, &point), S_OK);
  Sink sink;
  DWORD cookie = 0;
  // Connects the sink to the control's events point; Unadvise needs the cookie later.
  ASSERT_EQ(point->Advise(&sink, &cookie), S_OK);
  // What the control's window does on a mouse press.
  static_cast<COleControl*>(control)->FireMouseDown(1, 2, 30, 40);
  // Exactly one event arrived, the stock mouse-down, carrying four arguments.
  ASSERT_EQ(sink.events, std::vector<DISPID>{DISPID_MOUSEDOWN});
  ASSERT_EQ(sink.lastArgs.size(), 4u);
  EXPECT_EQ(sink.lastArgs[3].iVal, 1);  // Button, first parameter, last in the array
  point->Unadvise(cookie);
  point->Release();
  container->Release();

  // What a form asks of the control it places: identity, misc status, pages, window, drawing.
  IOleObject* object = nullptr;
  ASSERT_EQ(control->QueryInterface(IID_IOleObject, reinterpret_cast<void**>(&object)), S_OK);
  CLSID userClass{};
  DWORD misc = 0;
  EXPECT_EQ(object->GetUserClassID(&userClass), S_OK);
  EXPECT_EQ(userClass, CLSID_QUELM);
  EXPECT_EQ(object->GetMiscStatus(DVASPECT_CONTENT, &misc), S_OK);
  EXPECT_EQ(misc, 0x00020191u);
  object->Release();
  ISpecifyPropertyPages* pages = nullptr;
  ASSERT_EQ(control->QueryInterface(IID_ISpecifyPropertyPages, reinterpret_cast<void**>(&pages)), S_OK);
  CAUUID pageIds{};
  EXPECT_EQ(pages->GetPages(&pageIds), S_OK);
  ASSERT_EQ(pageIds.cElems, 1u);
  EXPECT_EQ(pageIds.pElems[0], CLSID_QUELMPropPage);
  pages->Release();
  // Records each fill as its right edge and its color, so a single fill that reaches 64 with color
  // 0 means the whole bounds were painted black.
  struct BlackCheck final : DrawContext {
    void FillSolidRect(const ControlRect& r, DWORD color) override { fills.push_back({r.right, int(color)}); }
    std::vector<std::pair<int, int>> fills;
  } dc;
  IViewObject* view = nullptr;
  ASSERT_EQ(control->QueryInterface(IID_IViewObject, reinterpret_cast<void**>(&view)), S_OK);
  ControlRect bounds{0, 0, 64, 48};
  EXPECT_EQ(view->Draw(DVASPECT_CONTENT, &dc, &bounds, nullptr), S_OK);
  EXPECT_EQ(dc.fills, (std::vector<std::pair<int, int>>{{64, 0}})) << "black before any frame";
  view->Release();
  // Every interface taken above has been released, so this Release drops the last reference and
  // returns 0.
  EXPECT_EQ(control->Release(), 0u);
  EXPECT_EQ(lib.CanUnloadNow(), S_OK);
}

}  // namespace
