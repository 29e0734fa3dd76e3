// Invoke with arbitrary DISPIDs and arguments: every call must come back with a result code,
// never crash, and leave the control usable. Input: a sequence of calls, each two method bytes
// (a method of the table, or a raw DISPID in four more bytes when both are 255), an argument
// count, then per argument a kind byte and four value bytes.
#include <cstdint>
#include <cstring>
#include <vector>

#include "engine/core/CQUELMCtrl.h"
#include "engine/core/DispatchMap.h"
#include "engine/core/Module.h"

namespace {

// Calls whose effects reach past the control (sound device, the process's current folder) or
// whose legal sizes are too large to allocate in a fuzzing run.
bool Skipped(DISPID id) {
  using Id = quelm_dispatch::Id;
  return id == static_cast<DISPID>(Id::Engine_Initiate) ||
         id == static_cast<DISPID>(Id::Engine_SetCurrentDirectory_InSB) ||
         id == static_cast<DISPID>(Id::Engine_SetCurrentDirectoryRelativeToApplicationPath_InSB);
}

struct Reader {
  const uint8_t* data;
  size_t size;
  uint8_t Byte() {
    if (!size) return 0;
    --size;
    return *data++;
  }
  int32_t Int() {
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v = v << 8 | Byte();
    return static_cast<int32_t>(v);
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto* ctrl = new CQUELMCtrl(TheQUELMApp());
  Reader in{data, size};
  for (int call = 0; call < 64 && in.size > 0; ++call) {
    unsigned method = in.Byte() << 8;
    method |= in.Byte();
    DISPID id = method == 0xFFFF ? in.Int() : quelm_methods::kMethods[method % quelm_methods::kMethodCount].dispid;
    if (Skipped(id)) continue;
    std::vector<VARIANT> args(in.Byte() % 6);
    for (VARIANT& v : args) {
      static constexpr VARTYPE kKinds[] = {VT_I4, VT_R4, VT_I2, VT_BOOL, VT_R8, VT_EMPTY, 99};
      v = VARIANT{};
      v.vt = kKinds[in.Byte() % std::size(kKinds)];
      int32_t bits = in.Int();
      if (v.vt == VT_R8) v.dblVal = static_cast<double>(bits) * 0.25;
      else if (v.vt == VT_R4) std::memcpy(&v.fltVal, &bits, 4);
      else v.lVal = bits;
      // A text as long as the largest legal buffer would take gigabytes.
      if (id == static_cast<DISPID>(quelm_dispatch::Id::SetLengthOfStringBuffer)) v.lVal %= 1 << 16;
    }
    DISPPARAMS params{args.data(), nullptr, static_cast<UINT>(args.size()), 0};
    VARIANT result{};
    UINT argErr = 0;
    ctrl->Invoke(id, GUID_NULL, 0, DISPATCH_METHOD, &params, &result, nullptr, &argErr);
  }
  ctrl->Release();
  return 0;
}
