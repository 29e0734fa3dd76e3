// Build 11 of the control: build 12 in every behaviour, presenting version 11.0.
#include "engine/core/BuildInfo.h"

const BuildInfo& ThisBuild() { return *BuildInfoOf(11); }
