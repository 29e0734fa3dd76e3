/*
 * Formats numbers for the panels' text. Fixed-decimal or 7-significant-digit output from snprintf
 * goes through one shortening step, which strips trailing fractional zeros and a bare point, turns
 * "-0" into "0", and swaps the point for a comma before converting to wide text.
 */
#include "SDK_Tools/Vandrel/panels/table/PanelText.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

namespace {

// Drops the zeros after the decimal point and a point left alone, then makes the point a comma.
WString Shorten(std::string text) {
  // The 'e' test keeps exponent text whole. For example, stripping zeros from "1.5e+20" would turn
  // it into "1.5e+2".
  if (text.find('.') != std::string::npos && text.find('e') == std::string::npos) {
    while (!text.empty() && text.back() == '0') text.pop_back();
    if (!text.empty() && text.back() == '.') text.pop_back();
  }
  // With no decimals, -0.4 prints as "-0", which has no point, so this check stands apart from the
  // trimming.
  if (text == "-0") text = "0";
  std::replace(text.begin(), text.end(), '.', ',');
  return FromAnsi(text.c_str());
}

}  // namespace

WString RoundedText(double value, int decimals) {
  decimals = std::clamp(decimals, 0, 7);
  if (!std::isfinite(value)) return FromAnsi(std::isnan(value) ? "NaN" : (value > 0 ? "Inf" : "-Inf"));
  char text[64];
  std::snprintf(text, sizeof text, "%.*f", decimals, value);
  return Shorten(text);
}

WString ShortText(float value) {
  if (!std::isfinite(value)) return RoundedText(value, 0);
  char text[64];
  std::snprintf(text, sizeof text, "%.7g", static_cast<double>(value));
  return Shorten(text);
}
