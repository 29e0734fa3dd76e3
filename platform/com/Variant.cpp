/*
 * Implements the VARIANT helpers and numeric coercion declared alongside. VariantChangeType reads
 * any held numeric kind, through VT_BYREF if set, into a Number, converts it to the target with
 * range checks, and writes dest only on success. DispGetParam maps a parameter position onto the
 * reversed rgvarg array and coerces through VariantChangeType.
 */
#include "platform/com/Variant.h"

#include <cfloat>
#include <cmath>
#include <cstdint>

void VariantInit(VARIANT* v) {
  if (v) *v = VARIANT{};
}

HRESULT VariantClear(VARIANT* v) {
  if (!v) return E_INVALIDARG;
  *v = VARIANT{};
  return S_OK;
}

HRESULT VariantCopy(VARIANT* dest, const VARIANT* src) {
  if (!dest || !src) return E_INVALIDARG;
  *dest = *src;
  return S_OK;
}

namespace {

// A numeric source read out of a VARIANT: whole numbers stay exact as int64, reals as double.
struct Number {
  bool isReal;
  int64_t whole;
  double real;
};

HRESULT ReadNumber(const VARIANT* src, Number* out) {
  VARTYPE vt = src->vt;
  bool byref = (vt & VT_BYREF) != 0;
  if (byref && !src->byref) return E_POINTER;
  switch (vt & ~VT_BYREF) {
    case VT_EMPTY:
      // VT_EMPTY reads as the whole number 0; a by-reference empty is refused.
      if (byref) return DISP_E_BADVARTYPE;
      *out = {false, 0, 0.0};
      return S_OK;
    case VT_I2: *out = {false, byref ? *src->piVal : src->iVal, 0.0}; return S_OK;
    case VT_I4: *out = {false, byref ? *src->plVal : src->lVal, 0.0}; return S_OK;
    // VT_BOOL reads as -1 or 0, so true becomes -1 in any integer target.
    case VT_BOOL: *out = {false, (byref ? *src->pboolVal : src->boolVal) ? -1 : 0, 0.0}; return S_OK;
    case VT_R4: *out = {true, 0, byref ? *src->pfltVal : src->fltVal}; return S_OK;
    case VT_R8: *out = {true, 0, byref ? *src->pdblVal : src->dblVal}; return S_OK;
    default: return DISP_E_BADVARTYPE;
  }
}

// Rounds half to even, as automation's conversions do; NaN and values outside [lo, hi] fail.
HRESULT WholeFromNumber(const Number& n, int64_t lo, int64_t hi, int64_t* out) {
  if (!n.isReal) {
    if (n.whole < lo || n.whole > hi) return DISP_E_OVERFLOW;
    *out = n.whole;
    return S_OK;
  }
  if (std::isnan(n.real)) return DISP_E_OVERFLOW;
  // nearbyint follows the current rounding mode, half to even by default: 2.5 gives 2 and 3.5
  // gives 4.
  double r = std::nearbyint(n.real);
  // The range check applies to the rounded value: 32767.4 rounds to 32767 and fits VT_I2, while
  // 32767.5 rounds to 32768 and overflows.
  if (r < static_cast<double>(lo) || r > static_cast<double>(hi)) return DISP_E_OVERFLOW;
  *out = static_cast<int64_t>(r);
  return S_OK;
}

}  // namespace

HRESULT VariantChangeType(VARIANT* dest, const VARIANT* src, WORD, VARTYPE vtNew) {
  if (!dest || !src) return E_INVALIDARG;
  Number n;
  if (HRESULT hr = ReadNumber(src, &n); FAILED(hr)) return hr;
  // The result is built apart, so dest, which may be src, stays untouched when the conversion
  // fails.
  VARIANT result{};
  result.vt = vtNew;
  int64_t whole = 0;
  HRESULT hr = S_OK;
  switch (vtNew) {
    case VT_EMPTY:
      break;
    case VT_I2:
      hr = WholeFromNumber(n, INT16_MIN, INT16_MAX, &whole);
      result.iVal = static_cast<SHORT>(whole);
      break;
    case VT_I4:
      hr = WholeFromNumber(n, INT32_MIN, INT32_MAX, &whole);
      result.lVal = static_cast<LONG>(whole);
      break;
    case VT_R4: {
      double d = n.isReal ? n.real : static_cast<double>(n.whole);
      // Infinities and NaN pass to float unchanged; only finite values beyond FLT_MAX overflow.
      if (std::isfinite(d) && std::fabs(d) > FLT_MAX) hr = DISP_E_OVERFLOW;
      result.fltVal = static_cast<float>(d);
      break;
    }
    case VT_R8:
      result.dblVal = n.isReal ? n.real : static_cast<double>(n.whole);
      break;
    case VT_BOOL:
      result.boolVal = (n.isReal ? n.real != 0.0 : n.whole != 0) ? VARIANT_TRUE : VARIANT_FALSE;
      break;
    default:
      return (vtNew & VT_BYREF) ? DISP_E_TYPEMISMATCH : DISP_E_BADVARTYPE;
  }
  if (FAILED(hr)) return hr;
  *dest = result;
  return S_OK;
}

HRESULT DispGetParam(const DISPPARAMS* params, UINT position, VARTYPE vtTarg, VARIANT* result,
                     UINT* puArgErr) {
  if (!params || !result) return E_INVALIDARG;
  if (position >= params->cArgs || !params->rgvarg) return DISP_E_PARAMNOTFOUND;
  // rgvarg is last-first: with 3 arguments, position 0 is rgvarg[2].
  UINT index = params->cArgs - 1 - position;
  HRESULT hr = VariantChangeType(result, &params->rgvarg[index], 0, vtTarg);
  if (FAILED(hr)) {
    if (puArgErr) *puArgErr = index;
    // Every coercion error except overflow is reported as a type mismatch.
    if (hr != DISP_E_OVERFLOW) hr = DISP_E_TYPEMISMATCH;
  }
  return hr;
}
