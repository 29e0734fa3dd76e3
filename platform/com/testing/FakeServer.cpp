// A small in-process server for the runtime's tests: one control class with a few methods and
// the stock events, one property page, type library registration, and failure results shaped
// like a real server's (SELFREG_E_TYPELIB, SELFREG_E_CLASS).
#include "platform/com/ControlFramework.h"
#include "platform/com/Registration.h"
#include "platform/com/testing/FakeServerIds.h"

namespace {

// Both factories and the exported entry points use this one module object. It is defined before
// them because namespace-scope objects in one file are constructed in the order they are defined.
class FakeModule : public COleControlModule {};
FakeModule theModule;

// IDs 1 and 2 are read by the factories' UpdateRegistry as the control and page names; ID 200
// matches the number passed to the property page's constructor.
constexpr StringResource kStrings[] = {{1, u"Fake control"}, {2, u"Fake Property Page"}, {200, u"General"}};

constexpr PARAMDATA kSetParams[] = {{u"Value", VT_I4}};
constexpr PARAMDATA kAddParams[] = {{u"A", VT_R4}, {u"B", VT_I2}};
constexpr PARAMDATA kFireParams[] = {{u"KeyCode", VT_I2}};
// The fourth field of each entry is the length of its parameter array (0 where the array is null).
// The six entries are built into the type information, including NotBuilt, which has no dispatch
// map entry.
constexpr METHODDATA kMethods[] = {
    {u"SetValue", kSetParams, kFakeDispSetValue, 1, VT_VOID, DISPATCH_METHOD},
    {u"GetValue", nullptr, kFakeDispGetValue, 0, VT_I4, DISPATCH_METHOD},
    {u"Add", kAddParams, kFakeDispAdd, 2, VT_R4, DISPATCH_METHOD},
    {u"FireKeys", kFireParams, kFakeDispFireKeys, 1, VT_I2, DISPATCH_METHOD},
    {u"NotBuilt", nullptr, kFakeDispNotBuilt, 0, VT_VOID, DISPATCH_METHOD},
    {u"LoadedVersion", nullptr, kFakeDispLoadedVersion, 0, VT_I4, DISPATCH_METHOD},
};

class FakeCtrl : public COleControl {
 public:
  explicit FakeCtrl(COleControlModule& module) : COleControl(module) {
    InitializeIIDs(&kFakeDispatchIID, &kFakeEventsIID);
  }

  void SetValue(int value) { m_Value = value; }
  int GetValue() { return m_Value; }
  float Add(float a, short b) { return a + b; }
  // Fires Click and KeyDown; answers the key code the sinks left.
  short FireKeys(short keyCode) {
    FireClick();
    // The key code is passed by address, so a sink that changes it changes the value FireKeys
    // returns.
    FireKeyDown(&keyCode, 1);
    return keyCode;
  }

  const DispatchMap* GetDispatchMap() const override {
    // Only five DISPIDs are routed here; kFakeDispNotBuilt appears in the type information but not
    // in this map.
    static constexpr DispatchEntry kEntries[] = {
        DispThunk<&FakeCtrl::SetValue>::Entry(kFakeDispSetValue),
        DispThunk<&FakeCtrl::GetValue>::Entry(kFakeDispGetValue),
        DispThunk<&FakeCtrl::Add>::Entry(kFakeDispAdd),
        DispThunk<&FakeCtrl::FireKeys>::Entry(kFakeDispFireKeys),
        DispThunk<&FakeCtrl::LoadedVersion>::Entry(kFakeDispLoadedVersion),
    };
    static constexpr DispatchMap kMap(kEntries);
    return &kMap;
  }

  HRESULT GetDispatchTypeInfo(ITypeInfo** ppTInfo) override {
    // The count comes from std::size, so adding a method to kMethods needs no other change here.
    INTERFACEDATA data{kMethods, static_cast<UINT>(std::size(kMethods)), kFakeDispatchIID, u"_DFake", u"Dispatch interface of the fake control", 1, 0};
    return CreateDispTypeInfo(&data, 0, ppTInfo);
  }

  // Fills the bounds with black once it has a window, as a control without a frame would.
  void OnDraw(DrawContext* pdc, const ControlRect& rcBounds, const ControlRect&) override {
    // Without a draw context or a window, nothing is painted.
    if (pdc && GetHwnd()) pdc->FillSolidRect(rcBounds, 0);
  }
  // Only the version is exchanged, so LoadedVersion reports what the last load read back.
  void DoPropExchange(CPropExchange* pPX) override { ExchangeVersion(pPX, 0x00010002); }
  // One property page: the count is set to 1 and the single page CLSID is returned.
  const CLSID* GetPropPageIDs(ULONG& count) override {
    count = 1;
    return &kFakePageCLSID;
  }
  DWORD GetMiscStatus() override { return kFakeMiscStatus; }
  // The version the last load gave, as SetValue would store a number (for the tests).
  int LoadedVersion() { return static_cast<int>(GetVersionLoaded()); }

  HRESULT GetClassID(CLSID* pClsid) override {
    // A null pointer is refused before anything is written.
    if (!pClsid) return E_POINTER;
    *pClsid = kFakeCtrlCLSID;
    return S_OK;
  }

 private:
  int m_Value = 0;
};

class FakePropPage : public COlePropertyPage {
 public:
  explicit FakePropPage(COleControlModule& module) : COlePropertyPage(module, 200, 200) {}
  const char16_t* Text() const override { return u"Fake page"; }
};

class FakePropPageFactory : public COleObjectFactory {
 public:
  FakePropPageFactory()
      : COleObjectFactory(theModule, kFakePageCLSID, u"Fake.FakePropPage.1",
                          &CreateObjectOf<FakePropPage>, FALSE) {}
  BOOL UpdateRegistry(BOOL bRegister) override {
    // The page is registered without a ProgID, so it is unregistered with an empty one;
    // registering it uses string 2 as its name.
    if (!bRegister) return SUCCEEDED(UnregisterClass(GetClassID(), u""));
    return SUCCEEDED(RegisterPropertyPageClass(GetClassID(), theModule.LoadString(2),
                                               theModule.ModulePath()));
  }
} thePageFactory;

class FakeCtrlFactory : public COleObjectFactory {
 public:
  FakeCtrlFactory()
      : COleObjectFactory(theModule, kFakeCtrlCLSID, kFakeProgID, &CreateObjectOf<FakeCtrl>, FALSE) {}
  BOOL UpdateRegistry(BOOL bRegister) override {
    if (!bRegister) return SUCCEEDED(UnregisterClass(GetClassID(), GetProgID()));
    // The type library ID and the 1, 0 that follow match the numbers DllRegisterServer registers
    // the library under.
    ControlClassData data{GetClassID(), GetProgID(), theModule.LoadString(1), 1, 0,
                          kFakeMiscStatus, kFakeLibID, 1, 0};
    return SUCCEEDED(RegisterControlClass(data, theModule.ModulePath()));
  }
} theCtrlFactory;

struct StringTableSetter {
  // The factories only read strings inside UpdateRegistry, so setting the table after they are
  // constructed is enough.
  StringTableSetter() { theModule.SetStringTable(kStrings, std::size(kStrings)); }
} theStrings;

}  // namespace

QUELM_COM_EXPORT HRESULT DllRegisterServer() {
  TypeLibData lib{kFakeLibID, u"FakeLib", u"Fake type library", 1, 0,
                  {{kFakeDispatchIID, u"_DFake"}, {kFakeEventsIID, u"_DFakeEvents"}}};
  // The type library is registered first; if it fails, no class is registered. If class
  // registration fails, the library stays registered.
  if (FAILED(RegisterTypeLib(lib, theModule.ModulePath()))) return SELFREG_E_TYPELIB;
  if (!theModule.UpdateRegistryAll(TRUE)) return SELFREG_E_CLASS;
  return S_OK;
}

QUELM_COM_EXPORT HRESULT DllUnregisterServer() {
  // The library is removed first as well; if that fails, both classes stay registered.
  if (FAILED(UnRegisterTypeLib(kFakeLibID, 1, 0))) return SELFREG_E_TYPELIB;
  if (!theModule.UpdateRegistryAll(FALSE)) return SELFREG_E_CLASS;
  return S_OK;
}

QUELM_COM_EXPORT HRESULT DllGetClassObject(REFCLSID rclsid, REFIID riid, void** ppv) {
  return theModule.DllGetClassObject(rclsid, riid, ppv);
}

QUELM_COM_EXPORT HRESULT DllCanUnloadNow() { return theModule.DllCanUnloadNow(); }
