// Invoke through a dispatch map with whatever a host could pass: any DISPID, any count of
// arguments of any kind and value (by-reference ones point at real storage), named arguments.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "platform/com/DispatchMap.h"

namespace {
// The methods that the map dispatches to. Three adds all of its arguments to sum. None always
// returns 7, and the check after Invoke expects that value for DISPID 4.
struct Target {
  float sum = 0;
  void Three(int a, short b, float c) { sum += static_cast<float>(a) + b + c; }
  short Echo(short s) { return s; }
  float Half(float f) const { return f / 2; }
  int None() { return 7; }
};
// DISPIDs 1 to 4 are bound here. The draw `% 6` below also yields 0 and 5, which match no entry,
// so calls with unknown ids are made as well.
constexpr DispatchEntry kEntries[] = {DispThunk<&Target::Three>::Entry(1), DispThunk<&Target::Echo>::Entry(2),
                                      DispThunk<&Target::Half>::Entry(3), DispThunk<&Target::None>::Entry(4)};
constexpr DispatchMap kMap(kEntries);

struct Reader {
  const uint8_t* p;
  size_t left;
  // Copies at most sizeof(T) bytes and leaves the rest of v zero. Once the input runs out, every
  // Take returns a zeroed value, so any input length still builds a whole call. For example, with
  // 3 bytes left, Take<double>() fills 3 bytes and sets left to 0.
  template <class T> T Take() {
    T v{};
    size_t n = left < sizeof(T) ? left : sizeof(T);
    if (n == 0) return v;  // an empty input may come without a buffer
    std::memcpy(&v, p, n);
    p += n;
    left -= n;
    return v;
  }
};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Reader in{data, size};
  static constexpr VARTYPE kKinds[] = {VT_EMPTY, VT_I2, VT_I4, VT_R4, VT_R8, VT_BOOL, 8, 77,
                                       VT_BYREF | VT_I2, VT_BYREF | VT_I4, VT_BYREF | VT_R4,
                                       VT_BYREF | VT_R8, VT_BYREF | VT_BOOL, VT_BYREF | VT_EMPTY};
  DISPID id = static_cast<DISPID>(in.Take<uint8_t>() % 6);
  WORD flags = in.Take<uint8_t>() % 16;
  // 0 to 5 arguments, which always fits the five-element args array.
  UINT count = in.Take<uint8_t>() % 6;
  VARIANT args[5];
  // The bytes that by-reference arguments point at; they stay alive until Invoke returns.
  double storage[5];
  for (UINT i = 0; i < count; ++i) {
    args[i] = VARIANT{};
    args[i].vt = kKinds[in.Take<uint8_t>() % std::size(kKinds)];
    storage[i] = in.Take<double>();
    // A byte that is a multiple of 8 gives a null by-reference pointer; any other byte points at
    // this argument's slot in storage.
    if (args[i].vt & VT_BYREF) args[i].byref = in.Take<uint8_t>() % 8 ? &storage[i] : nullptr;
    else args[i].dblVal = storage[i];
  }
  DISPID named = 0;
  // With no arguments, rgvarg is null, as a host may pass it.
  DISPPARAMS params{count ? args : nullptr, nullptr, count, 0};
  // Only a byte equal to 1 adds one named argument, whose DISPID is 0.
  if (in.Take<uint8_t>() == 1) {
    params.rgdispidNamedArgs = &named;
    params.cNamedArgs = 1;
  }
  Target target;
  VARIANT result{};
  // 0xFFFF is kept to show that Invoke did not set argErr.
  UINT argErr = 0xFFFF;
  HRESULT hr = kMap.Invoke(&target, id, flags, &params, &result, nullptr, &argErr);
  // A failure that sets argErr must name an index from 0 to count - 1.
  if (FAILED(hr) && argErr != 0xFFFF && argErr >= count) std::abort();  // blames a real argument
  if (SUCCEEDED(hr) && id == 4 && (result.vt != VT_I4 || result.lVal != 7)) std::abort();
  return 0;
}
