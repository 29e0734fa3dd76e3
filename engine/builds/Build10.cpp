// Build 10 of the control: version 10.0, and the behaviours that ask for ThisBuild().Number.
#include "engine/core/BuildInfo.h"

const BuildInfo& ThisBuild() { return *BuildInfoOf(10); }
