// A dispatch map: DISPIDs bound to member functions, with the argument coercion Invoke needs.
// Entries are made by DispThunk<&Class::Method>, which reads the arguments (reverse order in
// DISPPARAMS) into the member function's int, short and float parameters and stores its
// result. Nothing is allocated per call.
#pragma once
#include <cstddef>
#include <cstdint>
#include <tuple>
#include <type_traits>
#include <utility>

#include "platform/com/Dispatch.h"

struct DispatchEntry {
  DISPID dispid;
  HRESULT (*invoke)(void* object, const DISPPARAMS* params, VARIANT* result, EXCEPINFO* excepInfo,
                    UINT* puArgErr);
};

// A function kept out of line with its parameters as declared (GCC would otherwise drop or
// reorder the unused ones), so that a thunk passes a call on to it with one jump.
#if __has_cpp_attribute(gnu::noipa)
#define QUELM_COM_APART [[gnu::noipa]]
#else
#define QUELM_COM_APART [[gnu::noinline]]
#endif

namespace com_detail {

template <class T> struct DispKind;
template <> struct DispKind<int> {
  static constexpr VARTYPE vt = VT_I4;
  static int Get(const VARIANT& v) { return v.lVal; }
  static void Put(VARIANT* r, int x) { r->vt = VT_I4; r->lVal = x; }
};
template <> struct DispKind<short> {
  static constexpr VARTYPE vt = VT_I2;
  static short Get(const VARIANT& v) { return v.iVal; }
  static void Put(VARIANT* r, short x) { r->vt = VT_I2; r->iVal = x; }
};
template <> struct DispKind<float> {
  static constexpr VARTYPE vt = VT_R4;
  static float Get(const VARIANT& v) { return v.fltVal; }
  static void Put(VARIANT* r, float x) { r->vt = VT_R4; r->fltVal = x; }
};

// Called from a catch block: the result of the exception being handled, E_OUTOFMEMORY for an
// allocation failure and DISP_E_EXCEPTION (with excepInfo filled in) for any other.
HRESULT CaughtException(EXCEPINFO* excepInfo) noexcept;

// Reads argument `position` (0 = first parameter) into out: one already of the parameter's
// kind is read as it is, any other is coerced.
template <class T>
inline HRESULT ReadArg(const DISPPARAMS* p, UINT position, T& out, UINT* puArgErr) {
  const VARIANT& given = p->rgvarg[p->cArgs - 1 - position];
  if (given.vt == DispKind<T>::vt) {
    out = DispKind<T>::Get(given);
    return S_OK;
  }
  VARIANT coerced;
  const HRESULT hr = DispGetParam(p, position, DispKind<T>::vt, &coerced, puArgErr);
  if (SUCCEEDED(hr)) out = DispKind<T>::Get(coerced);
  return hr;
}

// The result variant was cleared before the thunk runs: a method without a result leaves it so.
template <class R, class F, class... A>
inline void CallAndPut(F& call, VARIANT* result, A... args) {
  if constexpr (std::is_void_v<R>) {
    call(args...);
  } else {
    R r = call(args...);
    if (result) DispKind<R>::Put(result, r);
  }
}

template <class R, class... A>
struct Thunk {
  // The checks of the call come first, each with its own result: the count and the named
  // arguments are read as the separate words a caller stores (one wider read of both would
  // wait for the caller's stores to reach the cache). Arguments of their parameter's kind are
  // then read in place, and a small method needs no frame of its own; a call with any other
  // argument goes on to the coercing way.
  template <class F>
  static HRESULT Call(F call, const DISPPARAMS* p, VARIANT* result, EXCEPINFO* excepInfo,
                      UINT* puArgErr) {
    constexpr UINT n = sizeof...(A);
    if ((p ? p->cArgs : 0) != n) return DISP_E_BADPARAMCOUNT;
    if (p && p->cNamedArgs != 0) return DISP_E_NONAMEDARGS;
    if (n > 0 && !p->rgvarg) return E_INVALIDARG;
    if (!InPlace(p, std::index_sequence_for<A...>{})) [[unlikely]]
      return Coerced(call, p, result, excepInfo, puArgErr);
    try {
      CallInPlace(call, p, result, std::index_sequence_for<A...>{});
      return S_OK;
    } catch (...) {
      return CaughtException(excepInfo);
    }
  }

 private:
  template <size_t... I>
  static bool InPlace([[maybe_unused]] const DISPPARAMS* p, std::index_sequence<I...>) {
    constexpr UINT n = sizeof...(A);
    return ((p->rgvarg[n - 1 - I].vt == DispKind<A>::vt) && ...);
  }
  template <class F, size_t... I>
  static void CallInPlace(F& call, [[maybe_unused]] const DISPPARAMS* p, VARIANT* result,
                          std::index_sequence<I...>) {
    constexpr UINT n = sizeof...(A);
    CallAndPut<R>(call, result, DispKind<A>::Get(p->rgvarg[n - 1 - I])...);
  }

  // A call whose count and named arguments were checked, with an argument to coerce.
  template <class F>
  QUELM_COM_APART static HRESULT Coerced(F call, const DISPPARAMS* p, VARIANT* result,
                                         EXCEPINFO* excepInfo, UINT* puArgErr) {
    try {
      return ReadAndCall(call, p, result, puArgErr, std::index_sequence_for<A...>{});
    } catch (...) {
      return CaughtException(excepInfo);
    }
  }
  template <class F, size_t... I>
  static HRESULT ReadAndCall(F& call, [[maybe_unused]] const DISPPARAMS* p, VARIANT* result,
                             [[maybe_unused]] UINT* puArgErr, std::index_sequence<I...>) {
    [[maybe_unused]] std::tuple<A...> values;
    HRESULT hr = S_OK;
    // Left to right, stopping at the first argument that does not convert.
    ((SUCCEEDED(hr) ? (hr = ReadArg(p, I, std::get<I>(values), puArgErr)) : hr), ...);
    if (FAILED(hr)) return hr;
    CallAndPut<R>(call, result, std::get<I>(values)...);
    return S_OK;
  }
};

}  // namespace com_detail

template <auto Method> struct DispThunk;

template <class C, class R, class... A, R (C::*Method)(A...)>
struct DispThunk<Method> {
  static HRESULT Invoke(void* object, const DISPPARAMS* p, VARIANT* result, EXCEPINFO* excepInfo,
                        UINT* puArgErr) {
    C* self = static_cast<C*>(object);
    return com_detail::Thunk<R, A...>::Call(
        [self](A... args) -> R { return (self->*Method)(args...); }, p, result, excepInfo,
        puArgErr);
  }
  static constexpr DispatchEntry Entry(DISPID id) { return {id, &Invoke}; }
};

template <class C, class R, class... A, R (C::*Method)(A...) const>
struct DispThunk<Method> {
  static HRESULT Invoke(void* object, const DISPPARAMS* p, VARIANT* result, EXCEPINFO* excepInfo,
                        UINT* puArgErr) {
    const C* self = static_cast<const C*>(object);
    return com_detail::Thunk<R, A...>::Call(
        [self](A... args) -> R { return (self->*Method)(args...); }, p, result, excepInfo,
        puArgErr);
  }
  static constexpr DispatchEntry Entry(DISPID id) { return {id, &Invoke}; }
};

// For a map whose DISPIDs are small numbers: a copy of each entry at the place of its DISPID,
// from 0 to count - 1, with a null invoke where the map has none. It covers every entry of its
// map, and a lookup is one load of the function to call.
struct DispatchIndex {
  const DispatchEntry* byDispid = nullptr;
  size_t count = 0;
};

// The entries of one object's dispatch interface, in strictly increasing DISPID order. With an
// index a lookup is one load; without one it is a binary search.
class DispatchMap {
 public:
  constexpr DispatchMap(const DispatchEntry* entries, size_t count, DispatchIndex index = {})
      : m_Entries(entries), m_Count(count), m_Index(index) {}
  template <size_t N>
  constexpr explicit DispatchMap(const DispatchEntry (&entries)[N]) : DispatchMap(entries, N) {}

  constexpr bool IsSorted() const {
    for (size_t i = 1; i < m_Count; ++i)
      if (m_Entries[i - 1].dispid >= m_Entries[i].dispid) return false;
    return true;
  }
  constexpr size_t Count() const { return m_Count; }

  constexpr const DispatchEntry* Find(DISPID id) const {
    return m_Index.byDispid ? FindInIndex(id) : Search(id);
  }

  // IDispatch::Invoke for `object`: the result is cleared first; DISP_E_MEMBERNOTFOUND for a
  // DISPID not in the map or a property put (the interface has methods only). An exception that
  // escapes the member function becomes E_OUTOFMEMORY (allocation) or DISP_E_EXCEPTION, never a
  // crash of the host: the thunk catches it, so that an indexed map passes the call straight on
  // to the thunk, with no frame of its own.
  HRESULT Invoke(void* object, DISPID id, WORD wFlags, const DISPPARAMS* params,
                 VARIANT* result, EXCEPINFO* excepInfo, UINT* puArgErr) const {
    if (result) *result = VARIANT{};
    if (!(wFlags & (DISPATCH_METHOD | DISPATCH_PROPERTYGET))) return DISP_E_MEMBERNOTFOUND;
    if (!m_Index.byDispid) return InvokeSearched(object, id, params, result, excepInfo, puArgErr);
    const DispatchEntry* entry = FindInIndex(id);
    if (!entry) return DISP_E_MEMBERNOTFOUND;
    return entry->invoke(object, params, result, excepInfo, puArgErr);
  }

 private:
  constexpr const DispatchEntry* FindInIndex(DISPID id) const {
    if (static_cast<size_t>(id) >= m_Index.count) return nullptr;  // negative ones too
    const DispatchEntry* entry = &m_Index.byDispid[id];
    return entry->invoke ? entry : nullptr;
  }
  constexpr const DispatchEntry* Search(DISPID id) const {
    size_t lo = 0, hi = m_Count;
    while (lo < hi) {
      size_t mid = lo + (hi - lo) / 2;
      if (m_Entries[mid].dispid < id) lo = mid + 1;
      else hi = mid;
    }
    return lo < m_Count && m_Entries[lo].dispid == id ? &m_Entries[lo] : nullptr;
  }
  [[gnu::noinline]] HRESULT InvokeSearched(void* object, DISPID id, const DISPPARAMS* params,
                                           VARIANT* result, EXCEPINFO* excepInfo,
                                           UINT* puArgErr) const {
    const DispatchEntry* entry = Search(id);
    if (!entry) return DISP_E_MEMBERNOTFOUND;
    return entry->invoke(object, params, result, excepInfo, puArgErr);
  }

  const DispatchEntry* m_Entries;
  size_t m_Count;
  DispatchIndex m_Index;
};
