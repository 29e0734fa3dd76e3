// The editor's two-component value record comes with the Math module; the foundation's headers
// include it from here.
#pragma once
#include "SDK_Tools/Vandrel/modules/Math.h"
