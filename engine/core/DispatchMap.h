// The control's dispatch map: DISPID -> a thunk that unpacks the Invoke arguments by the
// member function's own signature and calls it. Families register the methods they implement;
// a DISPID of the method table whose family is not built answers DISP_E_MEMBERNOTFOUND.
//
// How a family adds its methods (for example the models family):
//   1. CQUELMCtrl already declares every method of MethodTable.inc as a member with the table's
//      signature, so a family writes only definitions, in its own file beside its records:
//        // engine/models/ModelAPI.cpp
//        #include "engine/core/CQUELMCtrl.h"
//        #include "engine/core/DispatchMap.h"
//        int CQUELMCtrl::Model_CreateEmpty() { ... }
//        void CQUELMCtrl::Model_Delete(int Model) { ... }
//   2. In the same file, register them once (names only; the DISPID comes from the table and
//      the definition must match the table's declaration, so a mismatch does not compile):
//        QUELM_DISPATCH_FAMILY(Model, Model_CreateEmpty, Model_Delete)
//   3. Add the file to the engine, from the family's CMakeLists.txt or from an api.cmake beside
//      it (engine/CMakeLists.txt includes every engine/*/api.cmake):
//        target_sources(quelm_engine PRIVATE ${CMAKE_CURRENT_LIST_DIR}/ModelAPI.cpp)
//   quelm_engine is linked as a whole archive (QUELM12, and quelm_engine_all for tests), so every
//   family's registration is kept even when nothing else refers to its file.
// Each method follows the frame of CQUELMCtrl: clear the registers (vector results), the
// running check (NotRunning), the lookups and reference check of all reference parameters in
// one LookUp call, range checks, then the work; a creator returns m_EngineCore.IDFromPointer.
//        int CQUELMCtrl::Camera_RenderScene(int InputCamera, int OutputSurface, ...) {
//          RefParam<Camera_Struct> camera{u"InputCamera", InputCamera};
//          RefParam<DrawSurface_Struct> surface{u"OutputSurface", OutputSurface};
//          if (!LookUp(u"Camera_RenderScene", camera, surface)) return;
//          ...
// Tests that call through Invoke link quelm_engine_all; testing/EngineTestAccess.h starts an
// engine without a device.
#pragma once
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <type_traits>
#include <utility>

#include "engine/core/CQUELMCtrl.h"
#include "engine/core/MethodTable.h"
#include "platform/com/DispatchMap.h"

namespace quelm_dispatch {

// Unpacks the arguments by the member function's own signature (platform/com DispThunk).
using Thunk = decltype(DispatchEntry::invoke);

// The DISPID of every method, by name.
enum class Id : DISPID {
#define QUELM_METHOD(id, name, result, ...) name = id,
#include "engine/core/MethodTable.inc"
};

// Adds thunk for a DISPID of the table; called by the registrations below.
void Register(DISPID dispid, Thunk thunk);
// The thunk of a DISPID, or null when the DISPID is not in the table or its family is not built.
Thunk Find(DISPID dispid);
// The map of every registered method, sorted by DISPID; built on first use, after every
// family's registration has run.
const DispatchMap& Map();
// Position in kMethods of a DISPID, or -1.
int PositionOf(DISPID dispid);

struct Registration {
  Registration(std::initializer_list<std::pair<Id, Thunk>> entries) {
    for (const auto& [id, thunk] : entries) Register(static_cast<DISPID>(id), thunk);
  }
};

}  // namespace quelm_dispatch

#define QUELM_DISPATCH_ENTRY(name)                                      \
  std::pair<quelm_dispatch::Id, quelm_dispatch::Thunk>{                 \
      quelm_dispatch::Id::name,                                         \
      &DispThunk<&CQUELMCtrl::name>::Invoke}
#define QUELM_DISPATCH_FAMILY(family, ...)                              \
  namespace {                                                           \
  const quelm_dispatch::Registration kDispatch_##family{                \
      QUELM_FOR_EACH_COMMA(QUELM_DISPATCH_ENTRY, __VA_ARGS__)};         \
  }
