// The runtime end to end: a server library registered into a temporary store, created by
// ProgID through dlopen, called by DISPID and by name, firing stock events into a sink.
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <utility>
#include <vector>

#include "platform/com/Client.h"
#include "platform/com/ConnectionPoint.h"
#include "platform/com/ControlFramework.h"
#include "platform/com/Registration.h"
#include "platform/com/RegistryStore.h"
#include "platform/com/testing/TempRegistry.h"
#include "platform/com/testing/FakeServerIds.h"
#include "platform/com/testing/TestDispatch.h"

namespace {

// The server's entry points, called directly as a registration tool would.
struct Server {
  // dlopen of a library that is already loaded returns the same handle and raises its count. A
  // second Server therefore reaches the same entry points and state as the runtime's copy, and its
  // dlclose drops only its own count.
  void* handle = dlopen(FAKE_SERVER_PATH, RTLD_NOW | RTLD_LOCAL);
  PFN_DllRegisterServer Register = reinterpret_cast<PFN_DllRegisterServer>(dlsym(handle, "DllRegisterServer"));
  PFN_DllUnregisterServer Unregister =
      reinterpret_cast<PFN_DllUnregisterServer>(dlsym(handle, "DllUnregisterServer"));
  PFN_DllCanUnloadNow CanUnloadNow = reinterpret_cast<PFN_DllCanUnloadNow>(dlsym(handle, "DllCanUnloadNow"));
  ~Server() {
    if (handle) dlclose(handle);
  }
};

// Records every event it receives, and can answer KeyDown by writing through its by-reference key
// code.
class RecordingSink final : public TestDispatch {
 public:
  struct Event {
    DISPID id;
    std::vector<VARIANT> args;  // reverse order, as received
  };
  std::vector<Event> events;
  // Zero leaves the key code alone. Any other value is written through rgvarg[1], where KeyDown's
  // key code sits because arguments arrive last-first.
  SHORT replaceKeyWith = 0;

  HRESULT Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS* p, VARIANT*, EXCEPINFO*, UINT*) override {
    events.push_back({id, std::vector<VARIANT>(p->rgvarg, p->rgvarg + p->cArgs)});
    if (id == DISPID_KEYDOWN && replaceKeyWith) *p->rgvarg[1].piVal = replaceKeyWith;
    return S_OK;
  }
};

// Invokes a method with positional arguments only; callers list them already reversed, last
// parameter first. The vector is taken by value, so its buffer lives for the whole call.
HRESULT Call(IDispatch* d, DISPID id, std::vector<VARIANT> reversedArgs, VARIANT* result) {
  DISPPARAMS p{reversedArgs.data(), nullptr, static_cast<UINT>(reversedArgs.size()), 0};
  return d->Invoke(id, GUID_NULL, 0, DISPATCH_METHOD, &p, result, nullptr, nullptr);
}

}  // namespace

// Registers the fake server into a temporary store, reads the store back and checks each entry
// written, then unregisters and checks they are gone.
TEST(Server, RegistersReadsBackAndUnregisters) {
  TempRegistry reg;
  Server server;
  ASSERT_NE(server.handle, nullptr) << dlerror();
  ASSERT_EQ(server.Register(), S_OK);

  RegistryStore store = reg.Read();
  std::string ctrl = "CLSID\\" + StringFromGUID(kFakeCtrlCLSID);
  // The stored server path is canonical, so the expected value resolves FAKE_SERVER_PATH through
  // links and relative parts.
  std::string path = std::filesystem::canonical(FAKE_SERVER_PATH).string();
  EXPECT_EQ(store.GetValue(ctrl), "Fake control");
  EXPECT_EQ(store.GetValue(ctrl + "\\InprocServer32"), path);
  EXPECT_FALSE(store.GetValue(ctrl + "\\InprocServer32", "ThreadingModel").has_value());
  EXPECT_FALSE(store.KeyExists(ctrl + "\\Insertable"));
  EXPECT_TRUE(store.KeyExists(ctrl + "\\Control"));
  EXPECT_EQ(store.GetValue(ctrl + "\\MiscStatus\\1"), "131473");
  EXPECT_EQ(store.GetValue(ctrl + "\\ProgID"), "Fake.FakeCtrl.1");
  EXPECT_EQ(store.GetValue(ctrl + "\\TypeLib"), StringFromGUID(kFakeLibID));
  EXPECT_EQ(store.GetValue(ctrl + "\\Version"), "1.0");
  EXPECT_EQ(store.GetValue("Fake.FakeCtrl.1\\CLSID"), StringFromGUID(kFakeCtrlCLSID));
  EXPECT_EQ(store.GetValue("CLSID\\" + StringFromGUID(kFakePageCLSID)), "Fake Property Page");
  EXPECT_EQ(store.GetValue("TypeLib\\" + StringFromGUID(kFakeLibID) + "\\1.0\\0\\linux"), path);
  EXPECT_EQ(store.GetValue("Interface\\" + StringFromGUID(kFakeEventsIID)), "_DFakeEvents");

  CLSID clsid{};
  ASSERT_EQ(CLSIDFromProgID(kFakeProgID, &clsid), S_OK);
  EXPECT_EQ(clsid, kFakeCtrlCLSID);
  std::string libPath;
  // The type library lookup must succeed while registered; the path it returns is not compared.
  ASSERT_EQ(QueryPathOfRegTypeLib(kFakeLibID, 1, 0, &libPath), S_OK);

  ASSERT_EQ(server.Unregister(), S_OK);
  store = reg.Read();
  EXPECT_FALSE(store.KeyExists(ctrl));
  EXPECT_FALSE(store.KeyExists("Fake.FakeCtrl.1"));
  EXPECT_FALSE(store.KeyExists("CLSID\\" + StringFromGUID(kFakePageCLSID)));
  EXPECT_FALSE(store.KeyExists("TypeLib\\" + StringFromGUID(kFakeLibID)));
  EXPECT_FALSE(store.KeyExists("Interface\\" + StringFromGUID(kFakeDispatchIID)));
  EXPECT_EQ(CLSIDFromProgID(kFakeProgID, &clsid), CO_E_CLASSSTRING);
  // With everything removed, a second unregister reports the type library error instead of
  // succeeding.
  EXPECT_EQ(server.Unregister(), SELFREG_E_TYPELIB) << "nothing left to unregister";
}

// Each case denies one top-level key in a fresh store, runs Register or Unregister, and expects
// the error of the step that touches that key. For type library failures the file must be
// byte-identical afterwards; class failures are checked only for their code.
TEST(Server, EachFailingStepGivesItsResultAndKeepsTheStore) {
  struct Case {
    const char* denied;
    bool unregister;
    HRESULT expected;
  } cases[] = {
      {"TypeLib", false, SELFREG_E_TYPELIB},
      {"Interface", false, SELFREG_E_TYPELIB},
      {"CLSID", false, SELFREG_E_CLASS},
      {"Fake.FakeCtrl.1", false, SELFREG_E_CLASS},
      {"TypeLib", true, SELFREG_E_TYPELIB},
      {"CLSID", true, SELFREG_E_CLASS},
  };
  Server server;
  ASSERT_NE(server.handle, nullptr);
  for (const Case& c : cases) {
    TempRegistry reg;
    if (c.unregister) {
      // Unregister cases need entries to remove, so registration happens before the deny rule is
      // added.
      ASSERT_EQ(server.Register(), S_OK);
    }
    {
      // The deny rule is saved through its own store object, so it is in the file before the
      // server runs.
      RegistryStore store = reg.Read();
      store.Deny(c.denied);
      ASSERT_EQ(store.Save(), S_OK);
    }
    // The file's bytes before the call, compared below with its bytes after.
    std::ifstream before(reg.Path());
    std::string text((std::istreambuf_iterator<char>(before)), {});
    EXPECT_EQ(c.unregister ? server.Unregister() : server.Register(), c.expected) << c.denied;
    std::ifstream after(reg.Path());
    std::string now((std::istreambuf_iterator<char>(after)), {});
    if (c.expected == SELFREG_E_TYPELIB) {
      EXPECT_EQ(now, text) << "the failed step wrote nothing";
    }
  }
  // Turning the temporary store path into a directory makes the store unreadable, so Register
  // fails with the type library error.
  TempRegistry unreadable;
  std::filesystem::create_directories(unreadable.Path());
  EXPECT_EQ(server.Register(), SELFREG_E_TYPELIB);
}

// The full host path: register, resolve the ProgID, create the control in-process, call it by
// DISPID and by name, connect an event sink, and follow the server's unload state through the
// object's lifetime.
TEST(Server, HostCreatesByProgIdCallsAndReceivesEvents) {
  TempRegistry reg;
  {
    // Scoped so this Server's dlopen count is dropped before the runtime creates the control.
    Server server;
    ASSERT_EQ(server.Register(), S_OK);
  }
  CLSID clsid{};
  ASSERT_EQ(CLSIDFromProgID(kFakeProgID, &clsid), S_OK);
  IDispatch* control = nullptr;
  ASSERT_EQ(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IDispatch,
                             reinterpret_cast<void**>(&control)),
            S_OK);
  ASSERT_NE(control, nullptr);
  Server server;  // the same loaded library, to ask DllCanUnloadNow
  // A live object keeps the server from being unloadable.
  EXPECT_EQ(server.CanUnloadNow(), S_FALSE);

  VARIANT result{};
  // Setting 41.6 and reading back 42 as VT_I4 shows the value is rounded, not truncated, to a
  // whole number.
  ASSERT_EQ(Call(control, kFakeDispSetValue, {VariantR4(41.6f)}, nullptr), S_OK);
  ASSERT_EQ(Call(control, kFakeDispGetValue, {}, &result), S_OK);
  EXPECT_EQ(result.vt, VT_I4);
  EXPECT_EQ(result.lVal, 42);
  // This DISPID must give DISP_E_MEMBERNOTFOUND, and result must be reset to VT_EMPTY although the
  // previous call had filled it.
  EXPECT_EQ(Call(control, kFakeDispNotBuilt, {}, &result), DISP_E_MEMBERNOTFOUND);
  EXPECT_EQ(result.vt, VT_EMPTY);

  // Names match without regard to case. The first is the method and each later one a parameter,
  // whose ID is its zero-based position, so b, the second parameter, gets 1.
  const LPCOLESTR names[] = {u"add", u"b"};
  DISPID ids[2];
  ASSERT_EQ(control->GetIDsOfNames(GUID_NULL, names, 2, 0, ids), S_OK);
  EXPECT_EQ(ids[0], kFakeDispAdd);
  EXPECT_EQ(ids[1], 1);
  // rgvarg[0] is the last parameter, so 2 is b and 0.5 the first; their sum, 2.5, comes back as a
  // float.
  ASSERT_EQ(Call(control, ids[0], {VariantI2(2), VariantR4(0.5f)}, &result), S_OK);
  EXPECT_EQ(result.fltVal, 2.5f);
  UINT count = 0;
  ASSERT_EQ(control->GetTypeInfoCount(&count), S_OK);
  EXPECT_EQ(count, 1u);
  // A non-null interface ID in GetIDsOfNames is refused with DISP_E_UNKNOWNINTERFACE.
  EXPECT_EQ(control->GetIDsOfNames(kFakeCtrlCLSID, names, 1, 0, ids), DISP_E_UNKNOWNINTERFACE);

  IConnectionPointContainer* container = nullptr;
  ASSERT_EQ(control->QueryInterface(IID_IConnectionPointContainer, reinterpret_cast<void**>(&container)), S_OK);
  IConnectionPoint* point = nullptr;
  // Only the events interface has a connection point; asking for the dispatch interface finds
  // none.
  EXPECT_EQ(container->FindConnectionPoint(kFakeDispatchIID, &point), CONNECT_E_NOCONNECTION);
  ASSERT_EQ(container->FindConnectionPoint(kFakeEventsIID, &point), S_OK);
  RecordingSink sink;
  // The sink will overwrite KeyDown's key code with 27, which the control then returns as its
  // result.
  sink.replaceKeyWith = 27;
  DWORD cookie = 0;
  ASSERT_EQ(point->Advise(&sink, &cookie), S_OK);
  EXPECT_NE(cookie, 0u);

  // Firing with 13 sends Click with no arguments, then KeyDown. KeyDown carries the key code by
  // reference at rgvarg[1] and the shift state 1 as a plain VT_I2 at rgvarg[0].
  ASSERT_EQ(Call(control, kFakeDispFireKeys, {VariantI2(13)}, &result), S_OK);
  EXPECT_EQ(result.iVal, 27) << "KeyDown passes KeyCode by reference";
  ASSERT_EQ(sink.events.size(), 2u);
  EXPECT_EQ(sink.events[0].id, DISPID_CLICK);
  EXPECT_TRUE(sink.events[0].args.empty());
  EXPECT_EQ(sink.events[1].id, DISPID_KEYDOWN);
  ASSERT_EQ(sink.events[1].args.size(), 2u);
  EXPECT_EQ(sink.events[1].args[1].vt, VT_BYREF | VT_I2);
  EXPECT_EQ(sink.events[1].args[0].vt, VT_I2);
  EXPECT_EQ(sink.events[1].args[0].iVal, 1) << "Shift";

  ASSERT_EQ(point->Unadvise(cookie), S_OK);
  // A cookie can be unadvised once; a second attempt reports no connection.
  EXPECT_EQ(point->Unadvise(cookie), CONNECT_E_NOCONNECTION);
  // After unadvising, firing again must not reach the sink, so the count stays at 2.
  Call(control, kFakeDispFireKeys, {VariantI2(13)}, &result);
  EXPECT_EQ(sink.events.size(), 2u);
  // The sink stays connected here, so the control's final release must disconnect it.
  EXPECT_EQ(point->Advise(&sink, &cookie), S_OK) << "advise again; released with the control";

  point->Release();
  container->Release();
  // Zero means this was the last reference. sink.refs back at 1 shows the control released the
  // reference it held on the sink.
  EXPECT_EQ(control->Release(), 0u);
  EXPECT_EQ(sink.refs, 1u) << "the dying control let go of its sink";
  EXPECT_EQ(server.CanUnloadNow(), S_OK);

  CoFreeUnusedLibraries();  // the unused server may go; creating again loads it again
  // control is reused for the new instance; the old pointer was already released.
  ASSERT_EQ(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IDispatch,
                             reinterpret_cast<void**>(&control)),
            S_OK);
  EXPECT_EQ(server.CanUnloadNow(), S_FALSE);
  CoFreeUnusedLibraries();  // a library with a live object stays
  EXPECT_EQ(Call(control, kFakeDispGetValue, {}, &result), S_OK);
  EXPECT_EQ(result.lVal, 0) << "a new control";
  control->Release();
}

namespace {
// A draw context that records each solid fill with its color instead of painting.
struct RecordingDC final : DrawContext {
  std::vector<std::pair<ControlRect, DWORD>> fills;
  void FillSolidRect(const ControlRect& r, DWORD color) override { fills.push_back({r, color}); }
};
}  // namespace

// Creates the control as IUnknown and exercises the container-facing interfaces: drawing before
// and after a window is set, misc status, class ID, property pages, and versioned property-bag
// persistence.
TEST(Server, ContainerPlacesDrawsAndPersistsTheControl) {
  TempRegistry reg;
  {
    Server server;
    ASSERT_EQ(server.Register(), S_OK);
  }
  IUnknown* control = nullptr;
  ASSERT_EQ(CoCreateInstance(kFakeCtrlCLSID, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown,
                             reinterpret_cast<void**>(&control)),
            S_OK);
  IOleInPlaceObject* inPlace = nullptr;
  IViewObject* view = nullptr;
  IOleObject* ole = nullptr;
  IPersistPropertyBag* persist = nullptr;
  ISpecifyPropertyPages* pages = nullptr;
  ASSERT_EQ(control->QueryInterface(IID_IOleInPlaceObject, reinterpret_cast<void**>(&inPlace)), S_OK);
  ASSERT_EQ(control->QueryInterface(IID_IViewObject, reinterpret_cast<void**>(&view)), S_OK);
  ASSERT_EQ(control->QueryInterface(IID_IOleObject, reinterpret_cast<void**>(&ole)), S_OK);
  ASSERT_EQ(control->QueryInterface(IID_IPersistPropertyBag, reinterpret_cast<void**>(&persist)), S_OK);
  ASSERT_EQ(control->QueryInterface(IID_ISpecifyPropertyPages, reinterpret_cast<void**>(&pages)), S_OK);

  RecordingDC dc;
  ControlRect bounds{0, 0, 64, 32};
  // Drawing before SetContainerWindow succeeds but paints nothing.
  ASSERT_EQ(view->Draw(DVASPECT_CONTENT, &dc, &bounds, nullptr), S_OK);
  EXPECT_TRUE(dc.fills.empty()) << "nothing to draw on before the container gives a window";
  int window = 0;
  // The window is an opaque pointer; any address works, and GetContainerWindow must hand back the
  // same one.
  ASSERT_EQ(inPlace->SetContainerWindow(&window), S_OK);
  void* got = nullptr;
  ASSERT_EQ(inPlace->GetContainerWindow(&got), S_OK);
  EXPECT_EQ(got, &window);
  // Once placed, Draw fills the bounds exactly once with color 0, keeping the right edge of 64.
  ASSERT_EQ(view->Draw(DVASPECT_CONTENT, &dc, &bounds, nullptr), S_OK);
  ASSERT_EQ(dc.fills.size(), 1u);
  EXPECT_EQ(dc.fills[0].first.right, 64);
  EXPECT_EQ(dc.fills[0].second, 0u);
  EXPECT_EQ(view->Draw(DVASPECT_CONTENT, &dc, nullptr, nullptr), E_INVALIDARG);

  DWORD misc = 0;
  ASSERT_EQ(ole->GetMiscStatus(DVASPECT_CONTENT, &misc), S_OK);
  EXPECT_EQ(misc, kFakeMiscStatus);
  CLSID clsid{};
  ASSERT_EQ(persist->GetClassID(&clsid), S_OK);
  EXPECT_EQ(clsid, kFakeCtrlCLSID);
  CAUUID ids{};
  ASSERT_EQ(pages->GetPages(&ids), S_OK);
  ASSERT_EQ(ids.cElems, 1u);
  EXPECT_EQ(ids.pElems[0], kFakePageCLSID);

  IDispatch* dispatch = nullptr;
  ASSERT_EQ(control->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&dispatch)), S_OK);
  VARIANT result{};
  // InitNew sets the loaded version to the control's own, and Save writes that version into the
  // exchange. Loading an exchange made with an older version must record that version instead.
  ASSERT_EQ(persist->InitNew(), S_OK);
  ASSERT_EQ(Call(dispatch, kFakeDispLoadedVersion, {}, &result), S_OK);
  EXPECT_EQ(result.lVal, 0x00010002) << "a new control takes its own version";
  // CPropExchange(false) is a saving exchange; CPropExchange(true, v) is a loading one carrying
  // version v.
  CPropExchange saved(false);
  ASSERT_EQ(persist->Save(&saved), S_OK);
  EXPECT_EQ(saved.GetVersion(), 0x00010002u);
  CPropExchange older(true, 0x00010000);
  ASSERT_EQ(persist->Load(&older), S_OK);
  ASSERT_EQ(Call(dispatch, kFakeDispLoadedVersion, {}, &result), S_OK);
  EXPECT_EQ(result.lVal, 0x00010000);
  EXPECT_EQ(persist->Load(&saved), E_INVALIDARG) << "a saving exchange cannot be loaded";

  // Each interface pointer holds its own reference, so all six must be released before the last
  // Release on control can return 0.
  for (IUnknown* i : std::initializer_list<IUnknown*>{inPlace, view, ole, persist, pages, dispatch}) i->Release();
  EXPECT_EQ(control->Release(), 0u);
}

// Creation must fail with a specific code, leaving the output null, when the class is unregistered
// or its server path gives no working server. The class factory's own checks and lock count are
// tested afterwards.
TEST(Server, CreationFailsCleanlyForUnregisteredOrBrokenEntries) {
  TempRegistry reg;
  IUnknown* object = nullptr;
  EXPECT_EQ(CoCreateInstance(kFakeCtrlCLSID, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown,
                             reinterpret_cast<void**>(&object)),
            REGDB_E_CLASSNOTREG);
  struct Case {
    std::string serverPath;
    HRESULT expected;
  } cases[] = {
      {"libfake.so", CO_E_DLLNOTFOUND},  // not absolute: never searched for
      {reg.Path() + ".missing.so", CO_E_DLLNOTFOUND},
      {"/lib/x86_64-linux-gnu/libm.so.6", CO_E_ERRORINDLL},
  };
  // Each case rewrites the server path in the same store file before creating. The case naming a
  // system library is skipped where that file does not exist.
  for (const Case& c : cases) {
    RegistryStore store(reg.Path());
    store.SetValue("CLSID\\" + StringFromGUID(kFakeCtrlCLSID) + "\\InprocServer32", "", c.serverPath);
    ASSERT_EQ(store.Save(), S_OK);
    if (c.expected == CO_E_ERRORINDLL && !std::filesystem::exists(c.serverPath)) continue;
    EXPECT_EQ(CoCreateInstance(kFakeCtrlCLSID, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown,
                               reinterpret_cast<void**>(&object)),
              c.expected)
        << c.serverPath;
    // object must stay null after each failure, so no stale pointer reaches the caller.
    EXPECT_EQ(object, nullptr);
  }
  CLSID clsid = kFakeCtrlCLSID;
  // A failed ProgID lookup also resets the output CLSID to GUID_NULL, although it held a valid
  // value before.
  EXPECT_EQ(CLSIDFromProgID(u"No.Such.1", &clsid), CO_E_CLASSSTRING);
  EXPECT_EQ(clsid, GUID_NULL);

  RegistryStore store(reg.Path());
  // Puts back a real server path so the class factory can be fetched.
  store.SetValue("CLSID\\" + StringFromGUID(kFakeCtrlCLSID) + "\\InprocServer32", "",
                 std::filesystem::canonical(FAKE_SERVER_PATH).string());
  ASSERT_EQ(store.Save(), S_OK);
  IClassFactory* factory = nullptr;
  ASSERT_EQ(CoGetClassObject(kFakeCtrlCLSID, CLSCTX_INPROC_SERVER, nullptr, IID_IClassFactory,
                             reinterpret_cast<void**>(&factory)),
            S_OK);
  // A non-null outer unknown asks for aggregation, which this factory refuses.
  EXPECT_EQ(factory->CreateInstance(static_cast<IUnknown*>(factory), IID_IUnknown,
                                    reinterpret_cast<void**>(&object)),
            CLASS_E_NOAGGREGATION);
  // The control does not answer for this interface, so creation gives E_NOINTERFACE and leaves
  // object null.
  EXPECT_EQ(factory->CreateInstance(nullptr, kFakeEventsIID, reinterpret_cast<void**>(&object)),
            E_NOINTERFACE);
  EXPECT_EQ(object, nullptr);
  Server server;
  // LockServer(TRUE) keeps the server from unloading with no objects alive; the matching FALSE
  // lets it report unloadable again.
  ASSERT_EQ(factory->LockServer(TRUE), S_OK);
  EXPECT_EQ(server.CanUnloadNow(), S_FALSE);
  ASSERT_EQ(factory->LockServer(FALSE), S_OK);
  EXPECT_EQ(server.CanUnloadNow(), S_OK);
  factory->Release();
  IUnknown* pageFactory = nullptr;
  // A type library ID is not a registered class, so no class object is found for it.
  EXPECT_EQ(CoGetClassObject(kFakeLibID, CLSCTX_INPROC_SERVER, nullptr, IID_IUnknown,
                             reinterpret_cast<void**>(&pageFactory)),
            REGDB_E_CLASSNOTREG);
}
