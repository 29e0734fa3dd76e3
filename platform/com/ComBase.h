// The basic vocabulary of the COM-like runtime: result codes, globally unique identifiers,
// IUnknown and IClassFactory. Objects are C++ classes with virtual methods; a server library
// and its host are built by the same compiler, so the vtables match across dlopen.
#pragma once
#include <bit>
#include <cstddef>
#include <cstdint>
#include <string>

using HRESULT = int32_t;
using ULONG = uint32_t;
using UINT = unsigned int;
using WORD = uint16_t;
using DWORD = uint32_t;
using LONG = int32_t;
using SHORT = int16_t;
using BOOL = int32_t;
using LCID = uint32_t;
using OLECHAR = char16_t;
using LPOLESTR = OLECHAR*;
using LPCOLESTR = const OLECHAR*;

// Macros, as other C libraries define them too; any earlier definition is the same value.
#ifndef TRUE
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif

constexpr bool SUCCEEDED(HRESULT hr) { return hr >= 0; }
constexpr bool FAILED(HRESULT hr) { return hr < 0; }
constexpr HRESULT HResultFromBits(uint32_t bits) { return static_cast<HRESULT>(bits); }

constexpr HRESULT S_OK = 0;
constexpr HRESULT S_FALSE = 1;
constexpr HRESULT E_NOTIMPL = HResultFromBits(0x80004001);
constexpr HRESULT E_NOINTERFACE = HResultFromBits(0x80004002);
constexpr HRESULT E_POINTER = HResultFromBits(0x80004003);
constexpr HRESULT E_ABORT = HResultFromBits(0x80004004);
constexpr HRESULT E_FAIL = HResultFromBits(0x80004005);
constexpr HRESULT E_UNEXPECTED = HResultFromBits(0x8000FFFF);
constexpr HRESULT E_OUTOFMEMORY = HResultFromBits(0x8007000E);
constexpr HRESULT E_INVALIDARG = HResultFromBits(0x80070057);
constexpr HRESULT E_ACCESSDENIED = HResultFromBits(0x80070005);

constexpr HRESULT CLASS_E_NOAGGREGATION = HResultFromBits(0x80040110);
constexpr HRESULT CLASS_E_CLASSNOTAVAILABLE = HResultFromBits(0x80040111);
constexpr HRESULT REGDB_E_CLASSNOTREG = HResultFromBits(0x80040154);
constexpr HRESULT REGDB_E_READREGDB = HResultFromBits(0x80040150);
constexpr HRESULT REGDB_E_WRITEREGDB = HResultFromBits(0x80040151);
constexpr HRESULT CO_E_CLASSSTRING = HResultFromBits(0x800401F3);
constexpr HRESULT CO_E_DLLNOTFOUND = HResultFromBits(0x8004015F);
constexpr HRESULT CO_E_ERRORINDLL = HResultFromBits(0x800401F9);
constexpr HRESULT TYPE_E_ELEMENTNOTFOUND = HResultFromBits(0x8002802B);
constexpr HRESULT TYPE_E_LIBNOTREGISTERED = HResultFromBits(0x8002801D);
constexpr HRESULT CONNECT_E_NOCONNECTION = HResultFromBits(0x80040200);
constexpr HRESULT CONNECT_E_ADVISELIMIT = HResultFromBits(0x80040201);
constexpr HRESULT CONNECT_E_CANNOTCONNECT = HResultFromBits(0x80040202);
// Self-registration failures a server's DllRegisterServer / DllUnregisterServer report.
constexpr HRESULT SELFREG_E_TYPELIB = HResultFromBits(0x80040200);
constexpr HRESULT SELFREG_E_CLASS = HResultFromBits(0x80040201);

struct GUID {
  uint32_t Data1;
  uint16_t Data2;
  uint16_t Data3;
  uint8_t Data4[8];

  // As two words, with one branch: every Invoke compares its interface id.
  friend constexpr bool operator==(const GUID& a, const GUID& b) {
    struct Words {
      uint64_t low, high;
    };
    const Words x = std::bit_cast<Words>(a), y = std::bit_cast<Words>(b);
    return ((x.low ^ y.low) | (x.high ^ y.high)) == 0;
  }
};
using IID = GUID;
using CLSID = GUID;
using REFIID = const IID&;
using REFCLSID = const CLSID&;
using REFGUID = const GUID&;

constexpr GUID GUID_NULL = {0, 0, 0, {0, 0, 0, 0, 0, 0, 0, 0}};

// "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}" in upper-case hex digits, as the registry keeps it.
std::string StringFromGUID(REFGUID guid);
std::u16string StringFromGUID16(REFGUID guid);
// Parses the braced form (braces optional, either case); false for anything else.
bool GUIDFromString(const char* text, GUID* guid);
// CLSIDFromString/IIDFromString: CO_E_CLASSSTRING for a malformed text, E_POINTER for null.
HRESULT CLSIDFromString(LPCOLESTR text, CLSID* clsid);
HRESULT IIDFromString(LPCOLESTR text, IID* iid);

// The standard interfaces' identifiers.
constexpr IID IID_IUnknown = {0x00000000, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
constexpr IID IID_IClassFactory = {0x00000001, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
constexpr IID IID_IDispatch = {0x00020400, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
constexpr IID IID_ITypeInfo = {0x00020401, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
constexpr IID IID_IConnectionPointContainer = {
    0xB196B284, 0xBAB4, 0x101A, {0xB6, 0x9C, 0x00, 0xAA, 0x00, 0x34, 0x1D, 0x07}};
constexpr IID IID_IConnectionPoint = {
    0xB196B286, 0xBAB4, 0x101A, {0xB6, 0x9C, 0x00, 0xAA, 0x00, 0x34, 0x1D, 0x07}};
constexpr IID IID_IEnumConnections = {
    0xB196B287, 0xBAB4, 0x101A, {0xB6, 0x9C, 0x00, 0xAA, 0x00, 0x34, 0x1D, 0x07}};
constexpr IID IID_IPersist = {0x0000010C, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
constexpr IID IID_ISpecifyPropertyPages = {
    0xB196B28B, 0xBAB4, 0x101A, {0xB6, 0x9C, 0x00, 0xAA, 0x00, 0x34, 0x1D, 0x07}};

class IUnknown {
 public:
  virtual HRESULT QueryInterface(REFIID riid, void** ppvObject) = 0;
  virtual ULONG AddRef() = 0;
  virtual ULONG Release() = 0;

 protected:
  ~IUnknown() = default;  // objects die through Release
};

class IClassFactory : public IUnknown {
 public:
  virtual HRESULT CreateInstance(IUnknown* pUnkOuter, REFIID riid, void** ppvObject) = 0;
  virtual HRESULT LockServer(BOOL fLock) = 0;

 protected:
  ~IClassFactory() = default;
};

// The four entry points every in-process server library exports with C linkage.
using PFN_DllGetClassObject = HRESULT (*)(REFCLSID rclsid, REFIID riid, void** ppv);
using PFN_DllCanUnloadNow = HRESULT (*)();
using PFN_DllRegisterServer = HRESULT (*)();
using PFN_DllUnregisterServer = HRESULT (*)();
