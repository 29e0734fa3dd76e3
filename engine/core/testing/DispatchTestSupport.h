// Calls through IDispatch::Invoke as a host does: arguments given first to last, passed in
// reverse order.
#pragma once
#include <initializer_list>
#include <vector>

#include "platform/com/Dispatch.h"

struct InvokeResult {
  HRESULT hr;
  VARIANT value;
};

inline InvokeResult Call(IDispatch* object, DISPID dispid, std::initializer_list<VARIANT> args = {}) {
  std::vector<VARIANT> reversed(args.begin(), args.end());
  std::vector<VARIANT> rgvarg(reversed.rbegin(), reversed.rend());
  DISPPARAMS params{rgvarg.data(), nullptr, static_cast<UINT>(rgvarg.size()), 0};
  InvokeResult r{S_OK, VARIANT{}};
  UINT argErr = 0;
  r.hr = object->Invoke(dispid, GUID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &params,
                        &r.value, nullptr, &argErr);
  return r;
}
