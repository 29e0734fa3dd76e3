// The four entry points of the QUELM12 library.
#include "engine/core/Module.h"

// Each export passes its arguments and result unchanged to the matching QUELM_ function in
// Module.cpp; the test finds these names through dlsym.
QUELM_COM_EXPORT HRESULT DllRegisterServer() { return QUELM_DllRegisterServer(); }
QUELM_COM_EXPORT HRESULT DllUnregisterServer() { return QUELM_DllUnregisterServer(); }
QUELM_COM_EXPORT HRESULT DllGetClassObject(REFCLSID rclsid, REFIID riid, void** ppv) {
  return QUELM_DllGetClassObject(rclsid, riid, ppv);
}
QUELM_COM_EXPORT HRESULT DllCanUnloadNow() { return QUELM_DllCanUnloadNow(); }
