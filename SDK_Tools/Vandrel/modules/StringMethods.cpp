/*
 * Reads text files into wide text, either whole or line by line, and supplies small text helpers
 * for paths, blanks, characters and leading numbers. ReadFileBlocks hands over data blocks and
 * holes. FileTextBytes collapses each run of NULs into one NUL, including holes and runs split
 * across blocks. Then either ReadWholeFile's put or LineCutter's Take widens each byte with
 * FromAnsi. LineCutter keeps only the current line and hands it to the callback at each line feed
 * and at End. NumberAtStart copies the accepted characters into a narrow string for
 * std::from_chars and tracks a decimal magnitude to settle results out of range.
 */
#include "SDK_Tools/Vandrel/modules/StringMethods.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>
#include <string>

#include "platform/os/MessageBox.h"
#include "platform/os/Paths.h"
#include "platform/os/ReadFile.h"

// Eight bytes at a time: a file's runs of real zeros may be gigabytes long.
size_t FileTextBytes::PastNuls(std::string_view bytes, size_t at) {
  // The word loop reads through memcpy, so data at any alignment can be read. It stops at the
  // first word holding a non-zero byte, and the byte loop then finds the exact end: a run of 21
  // NULs takes two words and five bytes.
  for (uint64_t eight = 0; at + sizeof eight <= bytes.size(); at += sizeof eight) {
    std::memcpy(&eight, bytes.data() + at, sizeof eight);
    if (eight != 0) break;
  }
  while (at < bytes.size() && bytes[at] == '\0') ++at;
  return at;
}

void LineCutter::Take(std::string_view piece) {
  for (const char byte : piece) {
    if (byte == '\r') continue;
    if (byte != '\n') {
      m_Current.push_back(FromAnsi(byte));
      continue;
    }
    // The callback gets a view of m_Current, which the clear then empties, so a callback that
    // keeps a line must copy it.
    m_Line(m_Current);
    m_Current.clear();
  }
}

void LineCutter::Bytes(std::string_view bytes) {
  m_Text.Bytes(bytes, [this](std::string_view piece) { Take(piece); });
}

void LineCutter::Hole() {
  m_Text.Hole([this](std::string_view piece) { Take(piece); });
}

// End hands over the last line even when it is empty, so "a\n" gives "a" and then "". Restart lets
// a new text begin without the NUL run carried over.
void LineCutter::End() {
  m_Line(m_Current);
  m_Current.clear();
  m_Text.Restart();
}

bool ReadFileLines(const WString& FileName, const LineCutter::Line& line) {
  LineCutter cutter(line);
  // On a failed read End is never called, so a last unfinished line is not handed over.
  if (!ReadFileBlocks(
          FileName, [&](std::string_view block) { cutter.Bytes(block); }, [&](uint64_t) { cutter.Hole(); }))
    return false;
  cutter.End();
  return true;
}

WString ReadErrorText(const WString& FileName) { return u"An error occured while reading " + FileName; }

// Holes of the file are not read, so a file of nothing but gigabytes of such zeros reads at once,
// as a text holding no line to carry out; a text longer than the process can hold is not read.
bool ReadWholeFile(const WString& FileName, WString& text) {
  text.clear();
  FileTextBytes bytes;
  const auto put = [&](std::string_view piece) {
    for (const char byte : piece) text.push_back(FromAnsi(byte));
  };
  // DoneInRoom turns running out of memory or an over-long text into false, which takes the same
  // path as a failed read.
  if (DoneInRoom([&] {
        return ReadFileBlocks(
            FileName, [&](std::string_view block) { bytes.Bytes(block, put); }, [&](uint64_t) { bytes.Hole(put); });
      }))
    return true;
  // The part read before a failure is dropped, so the caller sees an empty text.
  text = WString();
  MessageBoxW(nullptr, ReadErrorText(FileName).c_str(), kEditorTitle, MB_OK);
  return false;
}

// An unreadable file and an empty one both give an empty text here; only the bool form tells them
// apart.
WString ReadWholeFile(const WString& FileName) {
  WString text;
  ReadWholeFile(FileName, text);
  return text;
}

WString GetFolder(const WString& Path) {
  // The last forward or back slash ends the folder. "/box.obj" gives an empty folder, and a path
  // with no slash gives an empty one too.
  const size_t at = Path.find_last_of(u"/\\");
  return at == WString::npos ? WString() : Path.substr(0, at);
}

WString GetExtension(const WString& Path) {
  // The dot is searched in the whole path, so "dir.x/file" gives "x/file", and a path with no dot
  // comes back whole.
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

std::u16string_view BlanksTrimmed(std::u16string_view Text) {
  const size_t first = Text.find_first_not_of(u' ');
  if (first == std::u16string_view::npos) return {};
  // first exists here, so find_last_not_of cannot return npos. For "  a b  ", first is 2, last is
  // 4 and the length is 3.
  return Text.substr(first, Text.find_last_not_of(u' ') - first + 1);
}

WString TrimBlanks(const WString& Text) { return WString(BlanksTrimmed(Text)); }

WString CharAt(const WString& Text, int Index) {
  // Index 2 of "abc" gives "b", while 0 or 4 give a single space.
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

std::optional<double> NumberAtStart(std::u16string_view text) {
  std::string number;
  size_t i = 0;
  while (i < text.size() && (text[i] == u' ' || text[i] == u'\t')) ++i;
  bool negative = false;
  // The sign is taken here and applied at the end, so from_chars only ever sees an unsigned
  // number, and "- 1" has no digits.
  if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) negative = text[i++] == u'-';
  // The decimal magnitude tells an overflow from an underflow when the value is out of range.
  long long magnitude = 0;
  bool digits = false, significant = false, fraction = false;
  for (; i < text.size(); ++i) {
    const char16_t c = text[i];
    if (IsDigit(c)) {
      digits = true;
      significant |= c != u'0';
      // Integer digits from the first non-zero one on raise the magnitude, and zeros after the
      // point before any non-zero digit lower it: "123.4" gives 3 and "0.001" gives −2.
      if (!fraction && significant) ++magnitude;
      if (fraction && !significant) --magnitude;
    } else if (c == u'.' && !fraction) {
      fraction = true;
    } else {
      break;
    }
    number.push_back(char(c));
  }
  // Neither ".", "-" nor an empty text holds a digit, so none of them gives a number.
  if (!digits) return std::nullopt;
  if (i < text.size() && (text[i] == u'e' || text[i] == u'E')) {
    size_t j = i + 1;
    std::string exponent = "e";
    if (j < text.size() && (text[j] == u'+' || text[j] == u'-')) exponent.push_back(char(text[j++]));
    long long value = 0;
    for (; j < text.size() && IsDigit(text[j]); ++j) {
      exponent.push_back(char(text[j]));
      // The cap of 10^9 keeps the sum from overflowing while staying far beyond any exponent a
      // double can hold.
      value = std::min(value * 10 + (text[j] - u'0'), 1000000000LL);
    }
    // An exponent counts only with at least one digit, so "1e" and "1e+" read as 1.
    if (exponent.size() > 1 && IsDigit(exponent.back())) {
      number += exponent;
      magnitude += exponent[1] == '-' ? -value : value;
    }
  }
  double result = 0;
  const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), result);
  // When the result is out of range, from_chars leaves result as it was, so the magnitude decides.
  // "1e999" has magnitude 1000 and becomes infinity; "1e-999" has −998 and becomes 0.
  if (error == std::errc::result_out_of_range)
    result = magnitude > 0 ? std::numeric_limits<double>::infinity() : 0.0;
  // The sign goes on last, so "-1e999" gives negative infinity.
  return negative ? -result : result;
}

double LeadingNumber(std::u16string_view text) { return NumberAtStart(text).value_or(0); }
