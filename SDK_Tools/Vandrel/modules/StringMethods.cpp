#include "SDK_Tools/Vandrel/modules/StringMethods.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <limits>
#include <memory>
#include <string>

#include "platform/os/MessageBox.h"
#include "platform/os/Paths.h"
#include "platform/os/ReadFile.h"

bool ReadWholeFileQuietly(const WString& FileName, WString& text) {
  // Every byte is a character of the text, a NUL too. Zeros at the file's end that the file
  // system keeps as a hole are not read: they stand in the text as one NUL, which the lines take
  // as they would the run of them (no NUL ends a line or a token, nor starts a number), so a file
  // of nothing but gigabytes of such zeros reads at once, as a text holding no line to carry out.
  std::string bytes;
  uint64_t zeros = 0;
  if (!ReadFileBytesBeforeHole(FileName, bytes, zeros)) {
    text.clear();
    return false;
  }
  if (zeros > 0) bytes.push_back('\0');
  text = FromAnsi(bytes);
  return true;
}

WString ReadErrorText(const WString& FileName) { return u"An error occured while reading " + FileName; }

bool ReadWholeFile(const WString& FileName, WString& text) {
  if (ReadWholeFileQuietly(FileName, text)) return true;
  MessageBoxW(nullptr, ReadErrorText(FileName).c_str(), kEditorTitle, MB_OK);
  return false;
}

WString ReadWholeFile(const WString& FileName) {
  WString text;
  ReadWholeFile(FileName, text);
  return text;
}

WString GetFolder(const WString& Path) {
  const size_t at = Path.find_last_of(u"/\\");
  return at == WString::npos ? WString() : Path.substr(0, at);
}

WString GetExtension(const WString& Path) {
  const size_t at = Path.rfind(u'.');
  return at == WString::npos ? Path : Path.substr(at + 1);
}

WString TrimLeft(const WString& Text) {
  const size_t first = Text.find_first_not_of(u' ');
  return first == WString::npos ? WString() : Text.substr(first);
}

WString TrimRight(const WString& Text) {
  const size_t last = Text.find_last_not_of(u' ');
  return last == WString::npos ? WString() : Text.substr(0, last + 1);
}

WString TrimBlanks(const WString& Text) { return TrimRight(TrimLeft(Text)); }

WString CharAt(const WString& Text, int Index) {
  if (Index < 1 || size_t(Index) > Text.size()) return u" ";
  return Text.substr(size_t(Index) - 1, 1);
}

WString DotToComma(const WString& Text) {
  WString out = Text;
  for (char16_t& c : out)
    if (c == u'.') c = u',';
  return out;
}

namespace {
bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }
}  // namespace

std::optional<double> NumberAtStart(const WString& text) {
  std::string number;
  size_t i = 0;
  while (i < text.size() && (text[i] == u' ' || text[i] == u'\t')) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) negative = text[i++] == u'-';
  // The decimal magnitude tells an overflow from an underflow when the value is out of range.
  long long magnitude = 0;
  bool digits = false, significant = false, fraction = false;
  for (; i < text.size(); ++i) {
    const char16_t c = text[i];
    if (IsDigit(c)) {
      digits = true;
      significant |= c != u'0';
      if (!fraction && significant) ++magnitude;
      if (fraction && !significant) --magnitude;
    } else if (c == u'.' && !fraction) {
      fraction = true;
    } else {
      break;
    }
    number.push_back(char(c));
  }
  if (!digits) return std::nullopt;
  if (i < text.size() && (text[i] == u'e' || text[i] == u'E')) {
    size_t j = i + 1;
    std::string exponent = "e";
    if (j < text.size() && (text[j] == u'+' || text[j] == u'-')) exponent.push_back(char(text[j++]));
    long long value = 0;
    for (; j < text.size() && IsDigit(text[j]); ++j) {
      exponent.push_back(char(text[j]));
      value = std::min(value * 10 + (text[j] - u'0'), 1000000000LL);
    }
    if (exponent.size() > 1 && IsDigit(exponent.back())) {
      number += exponent;
      magnitude += exponent[1] == '-' ? -value : value;
    }
  }
  double result = 0;
  const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), result);
  if (error == std::errc::result_out_of_range)
    result = magnitude > 0 ? std::numeric_limits<double>::infinity() : 0.0;
  return negative ? -result : result;
}

double LeadingNumber(const WString& text) { return NumberAtStart(text).value_or(0); }
