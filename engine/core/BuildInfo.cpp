#include "engine/core/BuildInfo.h"

namespace {
constexpr BuildInfo kBuilds[] = {
    {12, 12, 0, 0x000C0000, u"12.0.0.1", u"QUELM12.ocx", u"QUELM12.OCX",
     u"Orlen Tessek's graphics engine 12.0."},
    {11, 11, 0, 0x000B0000, u"11.0.0.1", u"QUELM11.ocx", u"QUELM11.OCX",
     u"Orlen Tessek's graphics engine 11.0."},
    {10, 10, 0, 0x000A0000, u"10.0.0.1", u"QUELM10.ocx", u"QUELM10.OCX",
     u"Orlen Tessek's graphics engine 10.0."},
};
}  // namespace

const BuildInfo* BuildInfoOf(int number) {
  for (const BuildInfo& build : kBuilds)
    if (build.Number == number) return &build;
  return nullptr;
}
