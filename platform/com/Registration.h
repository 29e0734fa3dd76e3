// What a server's DllRegisterServer and DllUnregisterServer write into and remove from the
// registration store (RegistryStore::DefaultPath()): type libraries, control classes,
// property pages and plain classes. Each call reads, changes and saves the store; a denied
// key or an unwritable store makes it fail without changing the file.
#pragma once
#include <string>
#include <vector>

#include "platform/com/ComBase.h"

// OLEMISC_ bits of a control's misc status.
constexpr DWORD OLEMISC_RECOMPOSEONRESIZE = 0x1;
constexpr DWORD OLEMISC_CANTLINKINSIDE = 0x10;
constexpr DWORD OLEMISC_INSIDEOUT = 0x80;
constexpr DWORD OLEMISC_ACTIVATEWHENVISIBLE = 0x100;
constexpr DWORD OLEMISC_SETCLIENTSITEFIRST = 0x20000;

// Registration flags of a control class.
constexpr DWORD REGFLAG_INSERTABLE = 0x1;
constexpr DWORD REGFLAG_APARTMENTTHREADING = 0x2;

struct TypeLibInterface {
  IID iid;
  std::u16string name;
};

struct TypeLibData {
  GUID libid;
  std::u16string name;        // such as u"FooLib"
  std::u16string helpString;  // the library's help string
  WORD wMajorVerNum;
  WORD wMinorVerNum;
  std::vector<TypeLibInterface> interfaces;
};

struct ControlClassData {
  CLSID clsid;
  std::u16string progId;
  std::u16string userTypeName;
  UINT toolboxBitmapId;
  DWORD regFlags;  // REGFLAG_ bits; without REGFLAG_APARTMENTTHREADING no threading model is written
  DWORD miscStatus;
  GUID typeLib;
  WORD wVerMajor;
  WORD wVerMinor;
};

// Registers the library, its version folder with the server path and each of its interfaces.
HRESULT RegisterTypeLib(const TypeLibData& typeLib, const std::string& serverPath);
// Removes the version of the library and the interfaces that name it; TYPE_E_LIBNOTREGISTERED
// when that version is not registered.
HRESULT UnRegisterTypeLib(REFGUID libid, WORD wVerMajor, WORD wVerMinor);
// The server path registered for a library version (TYPE_E_LIBNOTREGISTERED when absent).
HRESULT QueryPathOfRegTypeLib(REFGUID libid, WORD wVerMajor, WORD wVerMinor, std::string* path);

HRESULT RegisterControlClass(const ControlClassData& control, const std::string& serverPath);
HRESULT RegisterPropertyPageClass(REFCLSID clsid, const std::u16string& name,
                                  const std::string& serverPath);
// A plain creatable class: CLSID key with its name, server and ProgID.
HRESULT RegisterServerClass(REFCLSID clsid, const std::u16string& name,
                            const std::u16string& progId, const std::string& serverPath);
// Removes the class identifier and, when progId is not empty, the ProgID.
HRESULT UnregisterClass(REFCLSID clsid, const std::u16string& progId);

// The absolute file name of the shared library or program that holds `address`.
std::string ModuleFileNameOf(const void* address);
