// The type information of _DQUELM, built from the method table.
#include "engine/core/BuildInfo.h"
#include "engine/core/Identifiers.h"
#include "engine/core/MethodTable.h"

// Passes the kMethodCount entries of kMethods to CreateDispTypeInfo, which fills ppTInfo; its
// HRESULT goes straight back to the caller.
HRESULT CreateQUELMTypeInfo(LCID lcid, ITypeInfo** ppTInfo) {
  // The interface also carries the dispatch name, its help text and this build's type library
  // version.
  const INTERFACEDATA interfaceData{quelm_methods::kMethods,
                                    static_cast<UINT>(quelm_methods::kMethodCount),
                                    IID__DQUELM,
                                    kDispatchName,
                                    kDispatchHelp,
                                    ThisBuild().TypeLibMajor,
                                    ThisBuild().TypeLibMinor};
  return CreateDispTypeInfo(&interfaceData, lcid, ppTInfo);
}

