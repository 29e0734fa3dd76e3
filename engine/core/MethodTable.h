// The method table of _DQUELM (MethodTable.inc) expanded into a constexpr array of method
// descriptors, and the macros that let other expansions of the table spell out parameter
// lists. kMethods holds the 474 methods of the interface in DISPID order, then the methods
// beyond it.
#pragma once
#include <cstddef>
#include <string_view>

#include "platform/com/Dispatch.h"

// QUELM_FOR_EACH(m, a, b, c) gives m(a) m(b) m(c); QUELM_FOR_EACH_COMMA separates with commas.
// Each pass of QUELM_EXPAND rescans enough times for the longest parameter list (22) and more.
#define QUELM_PARENS ()
#define QUELM_EXPAND(...) QUELM_EXPAND3(QUELM_EXPAND3(QUELM_EXPAND3(__VA_ARGS__)))
#define QUELM_EXPAND3(...) QUELM_EXPAND2(QUELM_EXPAND2(QUELM_EXPAND2(__VA_ARGS__)))
#define QUELM_EXPAND2(...) QUELM_EXPAND1(QUELM_EXPAND1(QUELM_EXPAND1(__VA_ARGS__)))
#define QUELM_EXPAND1(...) __VA_ARGS__
#define QUELM_FOR_EACH(m, ...) __VA_OPT__(QUELM_EXPAND(QUELM_FOR_EACH_STEP(m, __VA_ARGS__)))
#define QUELM_FOR_EACH_STEP(m, a, ...) m(a) __VA_OPT__(QUELM_FOR_EACH_AGAIN QUELM_PARENS(m, __VA_ARGS__))
#define QUELM_FOR_EACH_AGAIN() QUELM_FOR_EACH_STEP
#define QUELM_FOR_EACH_COMMA(m, ...) \
  __VA_OPT__(QUELM_EXPAND(QUELM_FOR_EACH_COMMA_STEP(m, __VA_ARGS__)))
#define QUELM_FOR_EACH_COMMA_STEP(m, a, ...) \
  m(a) __VA_OPT__(, QUELM_FOR_EACH_COMMA_AGAIN QUELM_PARENS(m, __VA_ARGS__))
#define QUELM_FOR_EACH_COMMA_AGAIN() QUELM_FOR_EACH_COMMA_STEP

// Applied to one (Type, Name) pair.
#define QUELM_PARAM_TYPE(p) QUELM_PARAM_TYPE_ p
#define QUELM_PARAM_TYPE_(t, n) t
#define QUELM_PARAM_NAME(p) QUELM_PARAM_NAME_ p
#define QUELM_PARAM_NAME_(t, n) n
#define QUELM_PARAM_DECL(p) QUELM_PARAM_DECL_ p
#define QUELM_PARAM_DECL_(t, n) t n

// Applied to the whole parameter list of a QUELM_METHOD entry (possibly empty):
//   QUELM_PARAM_DECLS(...)  ->  int Index, short NewCharacter
//   QUELM_PARAM_NAMES(...)  ->  Index, NewCharacter
//   QUELM_PARAM_TYPES(...)  ->  int, short
#define QUELM_PARAM_DECLS(...) QUELM_FOR_EACH_COMMA(QUELM_PARAM_DECL, __VA_ARGS__)
#define QUELM_PARAM_NAMES(...) QUELM_FOR_EACH_COMMA(QUELM_PARAM_NAME, __VA_ARGS__)
#define QUELM_PARAM_TYPES(...) QUELM_FOR_EACH_COMMA(QUELM_PARAM_TYPE, __VA_ARGS__)

namespace quelm_methods {

// The variant kind of each type the table uses. A BOOL flag is declared long (VT_I4).
template <class T> struct VtOf;
template <> struct VtOf<void> { static constexpr VARTYPE value = VT_VOID; };
template <> struct VtOf<int> { static constexpr VARTYPE value = VT_I4; };
template <> struct VtOf<float> { static constexpr VARTYPE value = VT_R4; };
template <> struct VtOf<short> { static constexpr VARTYPE value = VT_I2; };

#define QUELM_PARAMDATA(p) QUELM_PARAMDATA_ p
#define QUELM_PARAMDATA_(t, n) PARAMDATA{u"" #n, VtOf<t>::value},
#define QUELM_PARAM_ISFLAG(p) QUELM_PARAM_ISFLAG_ p
#define QUELM_PARAM_ISFLAG_(t, n) std::string_view(#t) == "BOOL",

// Parameter arrays, one per method, closed by an empty entry so that no array is empty.
#define QUELM_METHOD(id, name, result, ...) \
  inline constexpr PARAMDATA kParams_##name[] = {QUELM_FOR_EACH(QUELM_PARAMDATA, __VA_ARGS__) \
                                                 PARAMDATA{nullptr, VT_EMPTY}};             \
  inline constexpr bool kFlags_##name[] = {QUELM_FOR_EACH(QUELM_PARAM_ISFLAG, __VA_ARGS__) false};
#include "engine/core/MethodTable.inc"

#define QUELM_METHODDATA(id, name, result, ...)                                      \
  METHODDATA{u"" #name, kParams_##name, id,                                          \
             static_cast<UINT>(sizeof(kParams_##name) / sizeof(PARAMDATA) - 1),      \
             VtOf<result>::value, DISPATCH_METHOD},
inline constexpr METHODDATA kMethods[] = {
#define QUELM_METHOD QUELM_METHODDATA
#define QUELM_METHOD_EXTRA(id, name, result, ...)
#include "engine/core/MethodTable.inc"
#define QUELM_METHOD(id, name, result, ...)
#define QUELM_METHOD_EXTRA QUELM_METHODDATA
#include "engine/core/MethodTable.inc"
};

#define QUELM_METHOD(id, name, result, ...) +1
#define QUELM_METHOD_EXTRA(id, name, result, ...)
inline constexpr size_t kInterfaceMethodCount = 0
#include "engine/core/MethodTable.inc"
    ;
inline constexpr size_t kMethodCount = std::size(kMethods);

// Which parameters are flags (declared long, received as BOOL): kParamIsFlag[i][k] for
// parameter k of kMethods[i].
#define QUELM_FLAGS(id, name, result, ...) kFlags_##name,
inline constexpr const bool* kParamIsFlag[] = {
#define QUELM_METHOD QUELM_FLAGS
#define QUELM_METHOD_EXTRA(id, name, result, ...)
#include "engine/core/MethodTable.inc"
#define QUELM_METHOD(id, name, result, ...)
#define QUELM_METHOD_EXTRA QUELM_FLAGS
#include "engine/core/MethodTable.inc"
};

#undef QUELM_PARAMDATA
#undef QUELM_PARAMDATA_
#undef QUELM_PARAM_ISFLAG
#undef QUELM_PARAM_ISFLAG_
#undef QUELM_METHODDATA
#undef QUELM_FLAGS

}  // namespace quelm_methods

