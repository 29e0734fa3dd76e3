// Build 12 of the control: the engine's own behaviour and version 12.0; also the build of the
// test programs and tools that link the engine directly.
#include "engine/core/BuildInfo.h"

const BuildInfo& ThisBuild() { return *BuildInfoOf(12); }
