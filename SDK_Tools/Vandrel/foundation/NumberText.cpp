#include "SDK_Tools/Vandrel/foundation/NumberText.h"

#include <QLocale>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <string>

namespace {

// A number written with a "." (never the C library's locale) with its zeros after the decimal
// point dropped (before any exponent), "-0" made "0" and the point made the locale's separator.
WString Shown(std::string text) {
  const size_t exponent = std::min(text.find_first_of("eE"), text.size());
  std::string mantissa = text.substr(0, exponent);
  if (mantissa.find('.') != std::string::npos) {
    while (!mantissa.empty() && mantissa.back() == '0') mantissa.pop_back();
    if (!mantissa.empty() && mantissa.back() == '.') mantissa.pop_back();
  }
  text = mantissa + text.substr(exponent);
  if (text == "-0") text = "0";
  WString shown = FromAnsi(text.c_str());
  const char16_t separator = DecimalSeparator();
  std::replace(shown.begin(), shown.end(), u'.', separator);
  return shown;
}

WString NotFinite(double value) { return FromAnsi(std::isnan(value) ? "NaN" : (value > 0 ? "Inf" : "-Inf")); }

// The printf-style text of value in the given format and precision, always with a "." as its
// decimal point: the program runs under the user's C locale, whose printf may write a ",".
std::string PointText(double value, std::chars_format format, int precision) {
  char text[400];
  const auto [end, error] = std::to_chars(text, text + sizeof text, value, format, precision);
  return error == std::errc() ? std::string(text, end) : std::string("0");
}

}  // namespace

char16_t DecimalSeparator() { return static_cast<char16_t>(QLocale().decimalPoint().at(0).unicode()); }

WString SingleText(float value) {
  if (!std::isfinite(value)) return NotFinite(value);
  std::string text = PointText(static_cast<double>(value), std::chars_format::general, 7);
  std::replace(text.begin(), text.end(), 'e', 'E');
  return Shown(text);
}

WString RoundedText(double value, int decimals) {
  if (!std::isfinite(value)) return NotFinite(value);
  return Shown(PointText(value, std::chars_format::fixed, std::clamp(decimals, 0, 7)));
}

WString LocalDecimals(const char* text) {
  WString shown = FromAnsi(text);
  std::replace(shown.begin(), shown.end(), u'.', DecimalSeparator());
  return shown;
}

namespace {

// The characters of a typed number as from_chars reads them: "," made ".", the blanks around it
// and a leading "+" dropped; std::nullopt for a text that cannot be one.
std::optional<std::string> NumberChars(const WString& text) {
  std::string s;
  for (char16_t c : text) {
    if (c > 127) return std::nullopt;
    s.push_back(c == u',' ? '.' : static_cast<char>(c));
  }
  const size_t first = s.find_first_not_of(" \t"), last = s.find_last_not_of(" \t");
  if (first == std::string::npos) return std::nullopt;
  s = s.substr(first, last - first + 1);
  if (s[0] == '+') s.erase(0, 1);
  return s;
}

// Whether a number that a double cannot hold is too large (rather than too small): its mantissa's
// power of ten and its exponent add up above 0.
bool TooLargeForADouble(const std::string& s) {
  const size_t e = std::min(s.find_first_of("eE"), s.size());
  double mantissa = 0;
  std::from_chars(s.data(), s.data() + e, mantissa);
  long long exponent = 0;
  const char* from = s.data() + std::min(e + 1, s.size());
  if (from < s.data() + s.size() && *from == '+') ++from;
  if (std::from_chars(from, s.data() + s.size(), exponent).ec != std::errc())
    exponent = from < s.data() + s.size() && *from == '-' ? std::numeric_limits<long long>::min() / 2
                                                           : std::numeric_limits<long long>::max() / 2;
  return mantissa != 0 && std::log10(std::fabs(mantissa)) + double(exponent) > 0;
}

}  // namespace

std::optional<double> ParseDouble(const WString& text) {
  const std::optional<std::string> s = NumberChars(text);
  if (!s) return std::nullopt;
  double value = 0;
  const auto [end, error] = std::from_chars(s->data(), s->data() + s->size(), value);
  if (error != std::errc() || end != s->data() + s->size() || !std::isfinite(value)) return std::nullopt;
  return value;
}

bool IsBeyondTheFloatRange(const WString& text) {
  const std::optional<std::string> s = NumberChars(text);
  if (!s) return false;
  double value = 0;
  const auto [end, error] = std::from_chars(s->data(), s->data() + s->size(), value);
  if (end != s->data() + s->size()) return false;
  if (error == std::errc::result_out_of_range) return TooLargeForADouble(*s);
  return error == std::errc() && std::isfinite(value) && std::fabs(value) > double(std::numeric_limits<float>::max());
}

std::optional<float> ParseNumber(const WString& text) {
  const std::optional<double> value = ParseDouble(text);
  if (!value || std::fabs(*value) > double(std::numeric_limits<float>::max())) return std::nullopt;
  return static_cast<float>(*value);
}
