// Client-side creation of objects, as a host does it: a ProgID or class identifier is looked
// up in the registration store, the registered server library is loaded with dlopen and its
// DllGetClassObject hands out the class factory.
#pragma once
#include <string>

#include "platform/com/ComBase.h"

constexpr DWORD CLSCTX_INPROC_SERVER = 0x1;
constexpr DWORD CLSCTX_ALL = 0x17;

// CO_E_CLASSSTRING when the ProgID is not registered (or its class identifier is malformed).
HRESULT CLSIDFromProgID(LPCOLESTR progId, CLSID* clsid);
// REGDB_E_CLASSNOTREG when the class has no ProgID entry.
HRESULT ProgIDFromCLSID(REFCLSID clsid, std::u16string* progId);

// REGDB_E_CLASSNOTREG for a class without a registered server; CO_E_DLLNOTFOUND when the
// server path is not absolute or the library cannot be loaded; CO_E_ERRORINDLL when it does
// not export DllGetClassObject.
HRESULT CoGetClassObject(REFCLSID clsid, DWORD clsContext, void* reserved, REFIID riid, void** ppv);
HRESULT CoCreateInstance(REFCLSID clsid, IUnknown* pUnkOuter, DWORD clsContext, REFIID riid,
                         void** ppv);
// Unloads the server libraries this process loaded whose DllCanUnloadNow answers S_OK.
void CoFreeUnusedLibraries();
