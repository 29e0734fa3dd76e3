// The type information of _DQUELM, built from the method table.
#include "engine/core/Identifiers.h"
#include "engine/core/MethodTable.h"

HRESULT CreateQUELMTypeInfo(LCID lcid, ITypeInfo** ppTInfo) {
  static const INTERFACEDATA kInterface{quelm_methods::kMethods,
                                        static_cast<UINT>(quelm_methods::kMethodCount),
                                        IID__DQUELM,
                                        kDispatchName,
                                        kDispatchHelp,
                                        kTypeLibMajor,
                                        kTypeLibMinor};
  return CreateDispTypeInfo(&kInterface, lcid, ppTInfo);
}

