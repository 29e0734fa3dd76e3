// The module around the control: the application object, the class factories of the control
// and of its property page, self-registration, and the property page itself.
#pragma once
#include "platform/com/ControlFramework.h"

class CQUELMApp : public COleControlModule {
 public:
  BOOL InitInstance() override { return COleControlModule::InitInstance(); }
  int ExitInstance() override { return COleControlModule::ExitInstance(); }
};

// The library's one application object.
CQUELMApp& TheQUELMApp();

class CQUELMPropPage : public COlePropertyPage {
 public:
  explicit CQUELMPropPage(COleControlModule& module);
  void DoDataExchange(CDataExchange* pDX) override { PostProcessing(pDX); }
  // The page's one text: the engine's name with the build's version.
  const char16_t* Text() const override;
};

// What the library's exports do.
HRESULT QUELM_DllRegisterServer();
HRESULT QUELM_DllUnregisterServer();
HRESULT QUELM_DllGetClassObject(REFCLSID rclsid, REFIID riid, void** ppv);
HRESULT QUELM_DllCanUnloadNow();
