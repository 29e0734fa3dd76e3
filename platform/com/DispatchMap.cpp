// What an exception that escapes a dispatched member function becomes.
#include "platform/com/DispatchMap.h"

#include <new>

namespace com_detail {

HRESULT CaughtException(EXCEPINFO* excepInfo) noexcept {
  try {
    throw;
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  } catch (...) {
    if (excepInfo) {
      *excepInfo = EXCEPINFO{};
      excepInfo->scode = E_FAIL;
      excepInfo->bstrDescription = u"Unexpected failure in the method.";
    }
    return DISP_E_EXCEPTION;
  }
}

}  // namespace com_detail
