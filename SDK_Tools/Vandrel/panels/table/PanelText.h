// Numbers as the panels show them: the form's short decimal form under the editor's
// decimal-comma convention (no trailing zeros, a decimal comma).
#pragma once
#include "platform/os/WideText.h"

// Value rounded to the given number of decimals (0..7), trailing zeros dropped: 0.123456 with 4
// gives "0,1235", 2 gives "2", -0.00001 gives "0".
WString RoundedText(double value, int decimals);
// Value in its shortest form of at most 7 significant digits: 2.5 gives "2,5".
WString ShortText(float value);
