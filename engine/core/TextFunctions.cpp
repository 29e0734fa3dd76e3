#include "engine/core/TextFunctions.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <new>
#include <string>

#include "platform/os/ReadFile.h"
#include "platform/os/TextModeFile.h"
#include "platform/os/WideText.h"

namespace {

bool IsSeparator(char16_t c) { return c == u'\\' || c == u'/'; }

// Index just after the last separator (0 when there is none).
int FileNameStart(const char16_t* path, int length) {
  for (int i = length; i > 0; --i)
    if (IsSeparator(path[i - 1])) return i;
  return 0;
}

// Index of the "." that starts the extension, or -1 when the file-name part has none.
int ExtensionDot(const char16_t* path, int length) {
  const int nameStart = FileNameStart(path, length);
  for (int i = length - 1; i >= nameStart; --i)
    if (path[i] == u'.') return i;
  return -1;
}

// Writes the concatenation of up to three pieces; the callers have checked that it fits.
void Compose(char16_t* buffer, std::u16string_view a, std::u16string_view b = {}, std::u16string_view c = {}) {
  char16_t* out = std::copy(a.begin(), a.end(), buffer);
  out = std::copy(b.begin(), b.end(), out);
  out = std::copy(c.begin(), c.end(), out);
  *out = 0;
}

bool Refuse(char16_t* buffer) {
  buffer[0] = 0;
  return false;
}

const char16_t* Text(const char16_t* text) { return text ? text : u""; }

struct ByteOrderMark {
  unsigned char bytes[4];
  int length;
  const char16_t* name;
};
constexpr ByteOrderMark kByteOrderMarks[] = {
    {{0xEF, 0xBB, 0xBF}, 3, u"UTF-8"},
    {{0xFE, 0xFF}, 2, u"UTF-16 big endian"},
    {{0xFF, 0xFE}, 2, u"UTF-16 little endian"},
    {{0x00, 0x00, 0xFE, 0xFF}, 4, u"UTF-32 big endian"},
    {{0x2B, 0x2F, 0x76}, 3, u"UTF-7"},
    {{0xF7, 0x64, 0x4C}, 3, u"UTF-1"},
    {{0xDD, 0x73, 0x66, 0x73}, 4, u"UTF-EBCDIC"},
    {{0x0E, 0xFE, 0xFF}, 3, u"SCSU"},
    {{0xFB, 0xEE, 0x28}, 3, u"BOCU-1"},
    {{0x84, 0x31, 0x95, 0x33}, 4, u"GB-18030"},
};

// Compares element by element, so a text shorter than a mark ends the comparison at its zero
// (every mark but UTF-32's begins with a non-zero byte).
template <typename Char>
const char16_t* FindByteOrderMark(const Char* text) {
  if (!text) return nullptr;
  for (const ByteOrderMark& mark : kByteOrderMarks) {
    int i = 0;
    while (i < mark.length && (static_cast<unsigned>(text[i]) & 0xFF) == mark.bytes[i]) ++i;
    if (i == mark.length) return mark.name;
  }
  return nullptr;
}

// Whether the bytes read so far begin with a byte-order mark, which the readers of the text
// refuse whatever follows.
bool MarkRead(std::string_view bytes) {
  return bytes.size() >= kTextHeadBytes && FindByteOrderMark(ReadTextHead(bytes, true, false).Characters);
}

// Whether the bytes read so far decide what a reader sees of the file: all of its text, or a
// marked head.
bool TextOrMarkRead(std::string_view bytes, size_t from) { return ZeroTerminatedTextRead(bytes, from) || MarkRead(bytes); }

}  // namespace

int TextLength(const char16_t* text) {
  return static_cast<int>(std::min<size_t>(wcslen16(text), std::numeric_limits<int>::max()));
}

void CopyToFixedString(const char16_t* text, char16_t* buffer) {
  const int n = std::min(TextLength(text), kMaxPathLength);
  Compose(buffer, {Text(text), size_t(n)});
}

bool GetFileNameFromPath(const char16_t* path, char16_t* buffer) {
  path = Text(path);
  const int length = TextLength(path);
  if (length > kMaxPathLength) return Refuse(buffer);
  const int start = FileNameStart(path, length);
  Compose(buffer, {path + start, size_t(length - start)});
  return true;
}

bool replaceAfterDot(const char16_t* path, char16_t* buffer, const char16_t* extension) {
  path = Text(path);
  extension = Text(extension);
  const int length = TextLength(path), extensionLength = TextLength(extension);
  if (static_cast<long long>(length) + extensionLength + 1 > kMaxPathLength) return Refuse(buffer);
  const int dot = ExtensionDot(path, length);
  if (dot < 0) Compose(buffer, {path, size_t(length)}, u".", extension);
  else Compose(buffer, {path, size_t(dot + 1)}, extension);
  return true;
}

bool RemoveExtension(const char16_t* path, char16_t* buffer) {
  path = Text(path);
  const int length = TextLength(path);
  if (length > kMaxPathLength) return Refuse(buffer);
  const int dot = ExtensionDot(path, length);
  Compose(buffer, {path, size_t(dot < 0 ? length : dot)});
  return true;
}

bool AddSubDir(const char16_t* path, char16_t* buffer) {
  path = Text(path);
  const int length = TextLength(path);
  if (length + 12 > kMaxPathLength) return Refuse(buffer);
  const int start = FileNameStart(path, length);
  Compose(buffer, {path, size_t(start)}, u"Precompiled\\", {path + start, size_t(length - start)});
  return true;
}

void GetFolderFromPath(char16_t* path) {
  if (!path) return;
  int end = FileNameStart(path, TextLength(path));
  while (end > 0 && IsSeparator(path[end - 1])) --end;
  path[end] = 0;
}

bool EqualsIgnoreCase(const char16_t* a, const char16_t* b) {
  a = Text(a);
  b = Text(b);
  for (; *a && *b; ++a, ++b)
    if (ToUpper16(*a) != ToUpper16(*b)) return false;
  return *a == *b;
}

bool IsSameFileName(const char16_t* a, const char16_t* b) {
  a = Text(a);
  b = Text(b);
  const int lengthA = TextLength(a), lengthB = TextLength(b);
  const char16_t* nameA = a + FileNameStart(a, lengthA);
  const char16_t* nameB = b + FileNameStart(b, lengthB);
  return *nameA && EqualsIgnoreCase(nameA, nameB);
}

bool IsLegalName(const char16_t* text) {
  static constexpr char16_t kRefused[] = u"\"()*<>?[]{|}";
  for (text = Text(text); *text; ++text)
    if (std::char_traits<char16_t>::find(kRefused, 12, *text)) return false;
  return true;
}

const char16_t* GetByteOrderMarkName(const char16_t* text) { return FindByteOrderMark(text); }
const char16_t* GetByteOrderMarkName_Bytes(const char* text) { return FindByteOrderMark(text); }

float ParseFloat(const char16_t* text, int first, int last) {
  if (!text || last < first) return 0.0f;
  first = std::max(first, 0);
  // The value is kept exactly as decimal digits times a power of ten and rounded once, so that
  // any number of digits is read and a written float reads back as itself. Digits beyond the
  // kept ones only matter as "something non-zero follows", which one extra digit 1 preserves.
  constexpr int kKeptDigits = 120;
  char digits[kKeptDigits + 16];
  int kept = 0;
  long long exponent = 0;
  bool fraction = false, negative = false, dropped = false;
  for (int i = first; i <= last; ++i) {
    const char16_t c = text[i];
    if (c == u'.' || c == u',') {
      fraction = true;
    } else if (c == u'-' || c == u'~') {
      negative = !negative;
    } else if (c >= u'0' && c <= u'9') {
      if (kept == 0 && c == u'0') {
        if (fraction) --exponent;
      } else if (kept < kKeptDigits) {
        digits[kept++] = static_cast<char>(c);
        if (fraction) --exponent;
      } else {
        if (!fraction) ++exponent;
        dropped |= c != u'0';
      }
    }
  }
  float value = 0.0f;
  if (kept > 0) {
    if (dropped) {
      digits[kept++] = '1';
      --exponent;
    }
    // Short numbers, as model files hold them: the digits and the power of ten are exact in
    // double, so one double product or quotient rounded to float is the correctly rounded float
    // (double carries more than twice float's precision plus two bits).
    if (kept <= 15 && exponent >= -22 && exponent <= 22) {
      static constexpr double kPowers[23] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                             1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                             1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
      uint64_t mantissa = 0;
      for (int i = 0; i < kept; ++i) mantissa = mantissa * 10 + uint64_t(digits[i] - '0');
      const double m = double(mantissa);
      value = float(exponent >= 0 ? m * kPowers[exponent] : m / kPowers[-exponent]);
      return negative ? -value : value;
    }
    // Beyond these bounds every float is infinite or zero; clamping keeps the text short.
    exponent = std::clamp(exponent, -100000LL, 100000LL);
    digits[kept] = 'e';
    char* end = std::to_chars(digits + kept + 1, std::end(digits), exponent).ptr;
    const std::errc error = std::from_chars(digits, end, value, std::chars_format::scientific).ec;
    if (error == std::errc::result_out_of_range)
      value = exponent + kept > 0 ? std::numeric_limits<float>::infinity() : 0.0f;
  }
  return negative ? -value : value;
}

int ParseInt(const char* text, int first, int last) {
  if (!text || last < first) return 0;
  // Wraps around past the 32-bit range instead of overflowing.
  unsigned value = 0;
  bool negative = false;
  for (int i = std::max(first, 0); i <= last; ++i) {
    const char c = text[i];
    if (c == '-' || c == '~') negative = !negative;
    else if (c >= '0' && c <= '9') value = value * 10u + unsigned(c - '0');
  }
  return static_cast<int>(negative ? 0u - value : value);
}

void RemoveTrailingZeros(char* text) {
  if (!text) return;
  const char* dot = std::strchr(text, '.');
  if (!dot) return;
  const size_t firstDot = dot - text;
  size_t length = std::strlen(text);
  while (length > firstDot && (text[length - 1] == '0' || text[length - 1] == '.')) --length;
  text[length] = 0;
}

bool IsErrorX3501(const char* text, int first, int last) {
  static constexpr char kError[] = "ERROR X3501:";
  if (!text || first < 0 || last - first + 1 != 12) return false;
  for (int i = 0; i < 12; ++i)
    if (ToUpper16(static_cast<unsigned char>(text[first + i])) != char16_t(kError[i])) return false;
  return true;
}

uint64_t HashTexts64(std::initializer_list<const char*> texts) {
  uint8_t s[8] = {0x11, 0xD4, 0x20, 0x44, 0x0B, 0xF8, 0x0C, 0xDF};
  unsigned p = 5, a = 1, b = 6, c = 4;
  auto at = [&](unsigned i) -> uint8_t& { return s[i & 7]; };
  for (const char* text : texts) {
    for (const unsigned char* x = reinterpret_cast<const unsigned char*>(text ? text : ""); *x; ++x) {
      at(p) = at(p) + *x;
      at(p + 1) = at(p + 1) ^ *x;
      at(p + 2) = at(p + 2) + *x;
      at(p + 3) = at(b) ^ at(p + 3);
      at(p + 4) = at(a) + at(p + 4);
      at(p + 5) = at(c) + at(p + 5);
      at(p + 6) = at(b) ^ at(p + 6);
      at(p + 7) = at(p + 7) ^ at(c);
      p = (p + 1) & 7;
      a = (a + (s[1] & 7)) & 7;
      b = (b + (s[3] & 7)) & 7;
      c = (c + (s[6] & 7)) & 7;
    }
  }
  uint64_t hash = 0;
  for (int i = 7; i >= 0; --i) hash = (hash << 8) | s[i];
  return hash;
}

// The file's text in text mode, as far as a zero-terminated text shows it (or as far as its head
// when that is marked), into a zero-filled array of max(bytes read, 4) + 2 elements. What follows
// is not read.
char* LoadFileAsBytes(const char16_t* path) {
  if (!path || !*path) return nullptr;
  std::string text;
  if (!ReadFileBytesUntil(path, text, TextOrMarkRead, MarkRead)) return nullptr;
  const size_t size = std::max<size_t>(text.size(), 4);
  FromTextModeInPlace(text);
  char* result = new (std::nothrow) char[size + 2]();
  if (!result) return nullptr;
  std::copy(text.begin(), text.begin() + std::min(text.size(), size), result);
  return result;
}

bool SaveTextToFile(const char16_t* path, const char* text) {
  return WriteTextModeFile(path, text ? text : "");
}
