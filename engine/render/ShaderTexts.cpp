/*
 * Looks up a shader kind's header text in a table and counts the lines a header occupies before a
 * source.
 */
#include "engine/render/ShaderTexts.h"

namespace {
// Indexed by the kind's value, so the entries must keep ShaderKind's order.
const char* const kShaderHeaders[kNumberOfShaderKinds] = {
    kShaderText_MaterialHeader,
    kShaderText_PostEffectHeader,
    kShaderText_DrawHeader,
    kShaderText_LineHeader,
};
}  // namespace

const char* ShaderHeaderText(int kind) {
  if (kind < 0 || kind >= kNumberOfShaderKinds) return nullptr;
  return kShaderHeaders[kind];
}

int ShaderHeaderLineCount(const char* header) {
  int count = 1;
  for (const char* c = header; *c != 0; c++) {
    if (*c == '\n') count++;
  }
  return count;
}
