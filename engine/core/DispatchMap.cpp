// The dispatch map's storage and lookup by DISPID through a table of positions (names are
// looked up by the type information).
#include "engine/core/DispatchMap.h"

#include <algorithm>
#include <array>
#include <vector>

namespace quelm_dispatch {
namespace {

using quelm_methods::kMethodCount;
using quelm_methods::kMethods;

constexpr DISPID kMaxDispid = [] {
  DISPID m = 0;
  for (const METHODDATA& method : kMethods) m = method.dispid > m ? method.dispid : m;
  return m;
}();

// Position in kMethods of every DISPID from 0 to the largest, -1 where none.
constexpr auto kPositions = [] {
  std::array<int16_t, kMaxDispid + 1> positions{};
  for (auto& p : positions) p = -1;
  for (size_t i = 0; i < kMethodCount; ++i) positions[kMethods[i].dispid] = static_cast<int16_t>(i);
  return positions;
}();

std::array<Thunk, kMethodCount>& Thunks() {
  static std::array<Thunk, kMethodCount> thunks{};
  return thunks;
}

}  // namespace

void Register(DISPID dispid, Thunk thunk) {
  int position = PositionOf(dispid);
  if (position >= 0) Thunks()[position] = thunk;
}

int PositionOf(DISPID dispid) {
  if (dispid < 0 || dispid > kMaxDispid) return -1;
  return kPositions[dispid];
}

Thunk Find(DISPID dispid) {
  int position = PositionOf(dispid);
  return position < 0 ? nullptr : Thunks()[position];
}

const DispatchMap& Map() {
  static const std::vector<DispatchEntry> entries = [] {
    std::vector<DispatchEntry> sorted;
    for (size_t i = 0; i < kMethodCount; ++i)
      if (Thunks()[i]) sorted.push_back({kMethods[i].dispid, Thunks()[i]});
    std::sort(sorted.begin(), sorted.end(),
              [](const DispatchEntry& a, const DispatchEntry& b) { return a.dispid < b.dispid; });
    return sorted;
  }();
  // Every DISPID of the table is at most kMaxDispid: Invoke finds the function in one load.
  static const std::vector<DispatchEntry> byDispid = [] {
    std::vector<DispatchEntry> table(kMaxDispid + 1, DispatchEntry{0, nullptr});
    for (const DispatchEntry& entry : entries) table[size_t(entry.dispid)] = entry;
    return table;
  }();
  static const DispatchMap map(entries.data(), entries.size(), {byDispid.data(), byDispid.size()});
  return map;
}

}  // namespace quelm_dispatch
