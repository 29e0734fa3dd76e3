// Numbers as the editor shows and reads them, one rule for every panel, view and table: shown in
// the short decimal form with the user's locale's decimal separator (no trailing zeros, no
// "-0"), read back with either "." or "," as the separator, as typed numbers are.
#pragma once
#include <optional>

#include "platform/os/WideText.h"

// The locale's decimal separator.
char16_t DecimalSeparator();
// Value in its shortest form of at most 7 significant digits: 2.5 gives "2.5" (or "2,5").
WString SingleText(float value);
// Value rounded to the given number of decimals (0..7), trailing zeros dropped: 0.123456 with 4
// gives "0.1235", 2 gives "2", -0.00001 gives "0".
WString RoundedText(double value, int decimals);
// A caption written with a "." as its decimal point ("2.0"), shown with the locale's separator.
WString LocalDecimals(const char* text);
// A typed number: blanks around it, a leading "+", "." or "," before the decimals and an
// exponent are allowed; anything else, or a value beyond the float range, is no number.
std::optional<float> ParseNumber(const WString& text);
std::optional<double> ParseDouble(const WString& text);
// Whether the text is a number as typed numbers are written whose value lies beyond the float
// range ("1e39", "-4e38", "1e400"); "inf", "nan" and text that is no number are not.
bool IsBeyondTheFloatRange(const WString& text);
