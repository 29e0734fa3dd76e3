// IDispatch and the type information that describes a dispatch interface: late binding by
// DISPID or by name, as hosts call the engine.
#pragma once
#include "platform/com/Variant.h"

constexpr DISPID MEMBERID_NIL = DISPID_UNKNOWN;
constexpr LCID LOCALE_USER_DEFAULT = 0x0400;
constexpr LCID LOCALE_SYSTEM_DEFAULT = 0x0800;

// One parameter of a method as the type information declares it.
struct PARAMDATA {
  const OLECHAR* szName;
  VARTYPE vt;
};

// One method: name, DISPID, parameters in declaration order, result kind (VT_VOID for none).
struct METHODDATA {
  const OLECHAR* szName;
  const PARAMDATA* ppdata;
  DISPID dispid;
  UINT cArgs;
  VARTYPE vtReturn;
  WORD wFlags;  // DISPATCH_METHOD
};

// A whole dispatch interface: what CreateDispTypeInfo builds a type information object from.
// The method array and every text it points to must outlive the type information.
struct INTERFACEDATA {
  const METHODDATA* pmethdata;
  UINT cMembers;
  GUID guid;
  const OLECHAR* szName;  // interface name, such as u"_DIface"
  const OLECHAR* szDoc;   // its help string
  WORD wMajorVerNum;
  WORD wMinorVerNum;
};

enum TYPEKIND { TKIND_DISPATCH = 4 };

struct TYPEATTR {
  GUID guid;
  LCID lcid;
  TYPEKIND typekind;
  WORD cFuncs;
  WORD wMajorVerNum;
  WORD wMinorVerNum;
};

class ITypeInfo : public IUnknown {
 public:
  virtual HRESULT GetTypeAttr(const TYPEATTR** ppTypeAttr) = 0;
  // Method `index` (0 to cFuncs - 1) in the order of the interface data.
  virtual HRESULT GetFuncDesc(UINT index, const METHODDATA** ppFuncDesc) = 0;
  virtual HRESULT GetFuncIndexOfMemId(DISPID memid, UINT* pIndex) = 0;
  // rgNames[0] is the method's name, then its parameter names; *pcNames how many were written.
  virtual HRESULT GetNames(DISPID memid, const OLECHAR** rgNames, UINT cMaxNames,
                           UINT* pcNames) = 0;
  // Names compare without regard to case. rgszNames[0] names the method, the rest name its
  // parameters, whose ids are their positions. Unknown names give DISPID_UNKNOWN and
  // DISP_E_UNKNOWNNAME.
  virtual HRESULT GetIDsOfNames(const LPCOLESTR* rgszNames, UINT cNames, DISPID* pMemId) = 0;
  // MEMBERID_NIL asks for the interface's own name and help string.
  virtual HRESULT GetDocumentation(DISPID memid, const OLECHAR** pName,
                                   const OLECHAR** pDocString) = 0;

 protected:
  ~ITypeInfo() = default;
};

class IDispatch : public IUnknown {
 public:
  virtual HRESULT GetTypeInfoCount(UINT* pctinfo) = 0;
  virtual HRESULT GetTypeInfo(UINT iTInfo, LCID lcid, ITypeInfo** ppTInfo) = 0;
  virtual HRESULT GetIDsOfNames(REFIID riid, const LPCOLESTR* rgszNames, UINT cNames, LCID lcid,
                                DISPID* rgDispId) = 0;
  virtual HRESULT Invoke(DISPID dispIdMember, REFIID riid, LCID lcid, WORD wFlags,
                         DISPPARAMS* pDispParams, VARIANT* pVarResult, EXCEPINFO* pExcepInfo,
                         UINT* puArgErr) = 0;

 protected:
  ~IDispatch() = default;
};

// Builds a type information object over the interface data (which it does not copy). Fails
// with E_INVALIDARG for a method without a name, a parameter without a name or two methods
// with one DISPID.
HRESULT CreateDispTypeInfo(const INTERFACEDATA* pidata, LCID lcid, ITypeInfo** pptinfo);
