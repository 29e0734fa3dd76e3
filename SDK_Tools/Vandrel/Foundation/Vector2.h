// The editor's two-component value record (view positions, texture coordinates, mouse offsets),
// beside the three- and four-component records of the engine shell.
#pragma once
#include "SDK_Tools/Vandrel/EngineShell/ValueRecords.h"

struct Vector2 {
  float X = 0, Y = 0;
};
