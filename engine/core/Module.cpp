// The module's static objects (built in this order when the library loads, destroyed in the
// reverse order), registration and the property page.
#include "engine/core/Module.h"

#include "engine/core/BuildInfo.h"
#include "engine/core/CQUELMCtrl.h"
#include "engine/core/Identifiers.h"
#include "platform/com/Registration.h"

namespace {

// Resource strings handed to the module when it loads: registration reads IDS_QUELM as the
// control's display name and IDS_QUELM_PPG as the page's, and the page's constructor takes
// IDS_QUELM_PPG_CAPTION.
constexpr StringResource kStrings[] = {
    {IDS_QUELM, u"Orlen Tessek's graphics engine"},
    {IDS_QUELM_PPG, u"QUELM Property Page"},
    {IDS_QUELM_PPG_CAPTION, u"General"},
};

struct StringTable {
  // Its only work is this call, made during static initialization, so theApp must already be
  // built.
  explicit StringTable(COleControlModule& module) { module.SetStringTable(kStrings, std::size(kStrings)); }
};

// Statics in one file are built in definition order, so theApp exists before theStrings and before
// both factories that take a reference to it.
CQUELMApp theApp;
StringTable theStrings(theApp);

class CQUELMPropPageFactory : public COleObjectFactory {
 public:
  CQUELMPropPageFactory()
      : COleObjectFactory(theApp, CLSID_QUELMPropPage, kProgID_QUELMPropPage,
                          &CreateObjectOf<CQUELMPropPage>, FALSE) {}
  // Registering writes the page class under the display name from IDS_QUELM_PPG and the module's
  // path; unregistering removes the class; TRUE means the platform call succeeded.
  BOOL UpdateRegistry(BOOL bRegister) override {
    if (!bRegister) return SUCCEEDED(UnregisterClass(GetClassID(), u""));
    return SUCCEEDED(RegisterPropertyPageClass(GetClassID(), theApp.LoadString(IDS_QUELM_PPG),
                                               theApp.ModulePath()));
  }
} thePropPageFactory;

// A control that cannot be allocated is not created: the factory gets no object.
IUnknown* CreateControl(COleControlModule& module) {
  // The nothrow new turns an allocation failure into null instead of an exception leaving the
  // factory.
  auto* control = new (std::nothrow) CQUELMCtrl(module);
  return control ? control->GetControllingUnknown() : nullptr;
}

class CQUELMCtrlFactory : public COleObjectFactory {
 public:
  CQUELMCtrlFactory()
      : COleObjectFactory(theApp, CLSID_QUELM, kProgID_QUELMCtrl, &CreateControl, FALSE) {}
  BOOL UpdateRegistry(BOOL bRegister) override {
    if (!bRegister) return SUCCEEDED(UnregisterClass(GetClassID(), GetProgID()));
    // The record holds what the test reads back: the display name, ProgID QUELM.QUELMCtrl.1, misc
    // status 0x00020191 and the type library version, 12.0, kept as c.0.
    ControlClassData data{GetClassID(), GetProgID(), theApp.LoadString(IDS_QUELM), IDB_QUELM,
                          0, kMiscStatus, LIBID_QUELMLib, ThisBuild().TypeLibMajor,
                          ThisBuild().TypeLibMinor};
    return SUCCEEDED(RegisterControlClass(data, theApp.ModulePath()));
  }
} theCtrlFactory;

}  // namespace

CQUELMApp& TheQUELMApp() { return theApp; }

CQUELMPropPage::CQUELMPropPage(COleControlModule& module)
    : COlePropertyPage(module, IDD_PROPPAGE_QUELM, IDS_QUELM_PPG_CAPTION) {}

const char16_t* CQUELMPropPage::Text() const { return ThisBuild().PropertyPageText; }

// The type library goes first, and a failure there returns before any class is written; a failing
// class step gives SELFREG_E_CLASS, so a caller can tell the two apart.
HRESULT QUELM_DllRegisterServer() {
  TypeLibData lib{LIBID_QUELMLib, kTypeLibName, kCoclassHelp, ThisBuild().TypeLibMajor,
                  ThisBuild().TypeLibMinor,
                  {{IID__DQUELM, kDispatchName}, {IID__DQUELMEvents, kEventsName}}};
  if (FAILED(RegisterTypeLib(lib, theApp.ModulePath()))) return SELFREG_E_TYPELIB;
  if (!theApp.UpdateRegistryAll(TRUE)) return SELFREG_E_CLASS;
  return S_OK;
}

// Same order as registering: with nothing registered, the type library removal fails first and
// gives SELFREG_E_TYPELIB.
HRESULT QUELM_DllUnregisterServer() {
  if (FAILED(UnRegisterTypeLib(LIBID_QUELMLib, ThisBuild().TypeLibMajor, ThisBuild().TypeLibMinor)))
    return SELFREG_E_TYPELIB;
  if (!theApp.UpdateRegistryAll(FALSE)) return SELFREG_E_CLASS;
  return S_OK;
}

HRESULT QUELM_DllGetClassObject(REFCLSID rclsid, REFIID riid, void** ppv) {
  return theApp.DllGetClassObject(rclsid, riid, ppv);
}

HRESULT QUELM_DllCanUnloadNow() { return theApp.DllCanUnloadNow(); }
