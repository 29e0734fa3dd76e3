/*
 * Looks up the values each build presents by its number in a fixed table of builds 12, 11 and 10;
 * any other number gets null.
 */
#include "engine/core/BuildInfo.h"

namespace {
// The property exchange version keeps the major number in its high word, so 0x000C0000 is 12.0.
constexpr BuildInfo kBuilds[] = {
    {12, 12, 0, 0x000C0000, u"Orlen Tessek's graphics engine 12.0."},
    {11, 11, 0, 0x000B0000, u"Orlen Tessek's graphics engine 11.0."},
    {10, 10, 0, 0x000A0000, u"Orlen Tessek's graphics engine 10.0."},
};
}  // namespace

const BuildInfo* BuildInfoOf(int number) {
  for (const BuildInfo& build : kBuilds)
    if (build.Number == number) return &build;
  return nullptr;
}
