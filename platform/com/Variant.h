// VARIANT, DISPPARAMS and EXCEPINFO: the values that cross IDispatch::Invoke, with the numeric
// coercion between them. Only the plain numeric kinds the engine's interface uses are held, so a
// VARIANT never owns memory and VariantClear never frees anything.
#pragma once
#include "platform/com/ComBase.h"

using VARTYPE = uint16_t;
using VARIANT_BOOL = int16_t;
using DISPID = int32_t;

constexpr VARIANT_BOOL VARIANT_TRUE = -1;
constexpr VARIANT_BOOL VARIANT_FALSE = 0;

enum : VARTYPE {
  VT_EMPTY = 0,
  VT_I2 = 2,
  VT_I4 = 3,
  VT_R4 = 4,
  VT_R8 = 5,
  VT_BOOL = 11,
  VT_VOID = 24,
  VT_BYREF = 0x4000,
};

struct VARIANT {
  VARTYPE vt;
  WORD wReserved1, wReserved2, wReserved3;
  union {
    // The whole value, first so that VARIANT{} (and with it VariantInit) clears every byte of it,
    // not only the first member's: a result a method leaves empty then reads as zero.
    int64_t llVal;
    SHORT iVal;
    LONG lVal;
    float fltVal;
    double dblVal;
    VARIANT_BOOL boolVal;
    SHORT* piVal;      // VT_BYREF | VT_I2
    LONG* plVal;       // VT_BYREF | VT_I4
    float* pfltVal;    // VT_BYREF | VT_R4
    double* pdblVal;   // VT_BYREF | VT_R8
    VARIANT_BOOL* pboolVal;  // VT_BYREF | VT_BOOL
    void* byref;
  };
};
using VARIANTARG = VARIANT;

// Arguments of one Invoke: rgvarg holds them in reverse order (the last parameter first), as
// COM passes them; named arguments are listed by DISPID in rgdispidNamedArgs.
struct DISPPARAMS {
  VARIANTARG* rgvarg;
  DISPID* rgdispidNamedArgs;
  UINT cArgs;
  UINT cNamedArgs;
};

// What an Invoke that answers DISP_E_EXCEPTION fills in. Texts are static (not owned).
struct EXCEPINFO {
  WORD wCode;
  WORD wReserved;
  const char16_t* bstrSource;
  const char16_t* bstrDescription;
  HRESULT scode;
};

constexpr HRESULT DISP_E_UNKNOWNINTERFACE = HResultFromBits(0x80020001);
constexpr HRESULT DISP_E_MEMBERNOTFOUND = HResultFromBits(0x80020003);
constexpr HRESULT DISP_E_PARAMNOTFOUND = HResultFromBits(0x80020004);
constexpr HRESULT DISP_E_TYPEMISMATCH = HResultFromBits(0x80020005);
constexpr HRESULT DISP_E_UNKNOWNNAME = HResultFromBits(0x80020006);
constexpr HRESULT DISP_E_NONAMEDARGS = HResultFromBits(0x80020007);
constexpr HRESULT DISP_E_BADVARTYPE = HResultFromBits(0x80020008);
constexpr HRESULT DISP_E_EXCEPTION = HResultFromBits(0x80020009);
constexpr HRESULT DISP_E_OVERFLOW = HResultFromBits(0x8002000A);
constexpr HRESULT DISP_E_BADINDEX = HResultFromBits(0x8002000B);
constexpr HRESULT DISP_E_UNKNOWNLCID = HResultFromBits(0x8002000C);
constexpr HRESULT DISP_E_ARRAYISLOCKED = HResultFromBits(0x8002000D);
constexpr HRESULT DISP_E_BADPARAMCOUNT = HResultFromBits(0x8002000E);
constexpr HRESULT DISP_E_PARAMNOTOPTIONAL = HResultFromBits(0x8002000F);

// Invoke flags.
constexpr WORD DISPATCH_METHOD = 0x1;
constexpr WORD DISPATCH_PROPERTYGET = 0x2;
constexpr WORD DISPATCH_PROPERTYPUT = 0x4;
constexpr WORD DISPATCH_PROPERTYPUTREF = 0x8;

constexpr DISPID DISPID_UNKNOWN = -1;
constexpr DISPID DISPID_VALUE = 0;
constexpr DISPID DISPID_PROPERTYPUT = -3;
// The stock events a control fires.
constexpr DISPID DISPID_CLICK = -600;
constexpr DISPID DISPID_DBLCLICK = -601;
constexpr DISPID DISPID_KEYDOWN = -602;
constexpr DISPID DISPID_KEYPRESS = -603;
constexpr DISPID DISPID_KEYUP = -604;
constexpr DISPID DISPID_MOUSEDOWN = -605;
constexpr DISPID DISPID_MOUSEMOVE = -606;
constexpr DISPID DISPID_MOUSEUP = -607;

void VariantInit(VARIANT* v);
// Sets v to VT_EMPTY. Always S_OK for the kinds held here; E_INVALIDARG for null.
HRESULT VariantClear(VARIANT* v);
HRESULT VariantCopy(VARIANT* dest, const VARIANT* src);

// Coerces src to vtNew (VT_I2, VT_I4, VT_R4, VT_R8 or VT_BOOL) into dest; dest may be src.
// A by-reference source is read through its pointer. Integers from reals round half to even;
// a value that does not fit (or a NaN) gives DISP_E_OVERFLOW and leaves dest untouched; an
// unknown source or target kind gives DISP_E_BADVARTYPE / DISP_E_TYPEMISMATCH.
HRESULT VariantChangeType(VARIANT* dest, const VARIANT* src, WORD flags, VARTYPE vtNew);

// Positional argument `position` (0 = first parameter) of an Invoke, coerced to vtTarg.
// DISP_E_PARAMNOTFOUND when absent; on a failed coercion *puArgErr gets the argument's index
// in rgvarg and the result is DISP_E_TYPEMISMATCH or DISP_E_OVERFLOW.
HRESULT DispGetParam(const DISPPARAMS* params, UINT position, VARTYPE vtTarg, VARIANT* result,
                     UINT* puArgErr);

// Convenience makers for hosts and tests.
inline VARIANT VariantI2(SHORT v) { VARIANT r{}; r.vt = VT_I2; r.iVal = v; return r; }
inline VARIANT VariantI4(LONG v) { VARIANT r{}; r.vt = VT_I4; r.lVal = v; return r; }
inline VARIANT VariantR4(float v) { VARIANT r{}; r.vt = VT_R4; r.fltVal = v; return r; }
inline VARIANT VariantR8(double v) { VARIANT r{}; r.vt = VT_R8; r.dblVal = v; return r; }
inline VARIANT VariantBool(bool v) {
  VARIANT r{};
  r.vt = VT_BOOL;
  r.boolVal = v ? VARIANT_TRUE : VARIANT_FALSE;
  return r;
}
inline VARIANT VariantI2Ref(SHORT* p) { VARIANT r{}; r.vt = VT_BYREF | VT_I2; r.piVal = p; return r; }
