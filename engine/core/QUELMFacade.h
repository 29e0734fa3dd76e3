// The host's typed view of the engine control: one inline method per entry of the method
// table, each an IDispatch::Invoke by DISPID with the arguments in reverse order, as COM passes
// them, and the result converted to the method's type. A failed Invoke gives the type's zero
// (nothing is invented beyond that) and is kept in LastResult() for the host to check.
#pragma once
#include <utility>

#include "engine/core/MethodTable.h"

class QUELMFacade {
 public:
  QUELMFacade() = default;
  // Holds a reference to the control for the facade's life.
  explicit QUELMFacade(IDispatch* control) : m_Control(control) {
    if (m_Control) m_Control->AddRef();
  }
  ~QUELMFacade() {
    if (m_Control) m_Control->Release();
  }
  QUELMFacade(const QUELMFacade&) = delete;
  QUELMFacade& operator=(const QUELMFacade&) = delete;
  QUELMFacade(QUELMFacade&& other) noexcept
      : m_Control(std::exchange(other.m_Control, nullptr)), m_LastResult(other.m_LastResult) {}
  QUELMFacade& operator=(QUELMFacade&& other) noexcept {
    std::swap(m_Control, other.m_Control);
    m_LastResult = other.m_LastResult;
    return *this;
  }

  IDispatch* Control() const { return m_Control; }
  // The HRESULT of the last call (E_POINTER when there is no control).
  HRESULT LastResult() const { return m_LastResult; }

#define QUELM_METHOD(id, name, result, ...)                                   \
  result name(QUELM_PARAM_DECLS(__VA_ARGS__)) {                               \
    return Call<result>(id __VA_OPT__(, QUELM_PARAM_NAMES(__VA_ARGS__)));     \
  }
#include "engine/core/MethodTable.inc"

 private:
  template <class T> static VARIANT ToVariant(T value);

  template <class R, class... A>
  R Call(DISPID id, A... args) {
    constexpr UINT n = sizeof...(A);
    VARIANT argv[n > 0 ? n : 1];
    UINT slot = n;
    ((argv[--slot] = ToVariant(args)), ...);  // the first parameter goes last
    DISPPARAMS params{n > 0 ? argv : nullptr, nullptr, n, 0};
    VARIANT out{};
    if (!m_Control) {
      m_LastResult = E_POINTER;
    } else {
      UINT argErr = 0;
      m_LastResult = m_Control->Invoke(id, GUID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &params,
                                       std::is_void_v<R> ? nullptr : &out, nullptr, &argErr);
    }
    if constexpr (!std::is_void_v<R>) {
      if (FAILED(m_LastResult)) return R{};
      // The control answers with the method's own type; only another type is converted.
      VARIANT typed = out;
      if (out.vt != quelm_methods::VtOf<R>::value &&
          FAILED(VariantChangeType(&typed, &out, 0, quelm_methods::VtOf<R>::value)))
        return R{};
      if constexpr (std::is_same_v<R, float>) return typed.fltVal;
      else if constexpr (std::is_same_v<R, short>) return typed.iVal;
      else return typed.lVal;
    }
  }

  IDispatch* m_Control = nullptr;
  HRESULT m_LastResult = S_OK;
};

template <> inline VARIANT QUELMFacade::ToVariant<int>(int value) { return VariantI4(value); }
template <> inline VARIANT QUELMFacade::ToVariant<float>(float value) { return VariantR4(value); }
template <> inline VARIANT QUELMFacade::ToVariant<short>(short value) { return VariantI2(value); }
