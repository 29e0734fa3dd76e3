/*
 * UTF-16 text helpers: length, upper-casing that ignores the locale, a bounded printf-style
 * formatter, and conversions to and from UTF-8 and Windows-1252. The formatter parses each
 * conversion itself and writes text and characters straight into a Sink. For numbers it rebuilds a
 * narrow spec from the parsed flags, width and precision and lets snprintf format them, with
 * floats formatted under ClassicNumbers. The ANSI conversions in both directions share one table
 * for the codes 0x80..0x9F.
 */
#include "platform/os/WideText.h"

#include <locale.h>

#include <cstdio>
#include <cstring>

size_t wcslen16(const char16_t* text) {
  if (!text) return 0;
  size_t n = 0;
  while (text[n]) ++n;
  return n;
}

char16_t ToUpper16(char16_t c) {
  if (c >= u'a' && c <= u'z') return c - 32;
  // The Latin-1 small letters 0xE0..0xFE sit 32 above their capitals; 0xF7, the division sign, has
  // no case.
  if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return c - 32;
  if (c == 0xFF) return 0x178;
  return c;
}

void AsciiUpper(std::string& text) {
  for (char& c : text)
    if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
}

namespace {

// Appends into a fixed buffer, dropping what does not fit.
struct Sink {
  char16_t* buf;
  size_t cap;  // characters available for text (capacity - 1 for the zero)
  size_t len = 0;
  // len counts every character offered, including those dropped past cap, and the formatter's
  // result takes the smaller of len and cap.
  void put(char16_t c) {
    if (len < cap) buf[len] = c;
    ++len;
  }
  void putAscii(const char* s) {
    for (; *s; ++s) put(static_cast<unsigned char>(*s));
  }
};

// The pad is how far width exceeds the body's length: a width of 5 and a length of 2 give 3.
// Right-justified text puts fill before the body; left-justified text always pads after it with
// spaces.
void padTo(Sink& out, size_t have, int width, bool left, char16_t fill, const auto& body) {
  size_t pad = width > 0 && static_cast<size_t>(width) > have ? width - have : 0;
  if (!left)
    for (size_t i = 0; i < pad; ++i) out.put(fill);
  body();
  if (left)
    for (size_t i = 0; i < pad; ++i) out.put(u' ');
}

// The C library formats numbers by the calling thread's locale, which a host takes from its
// environment (a German one writes "1,5"). The engine's texts read the same everywhere, so while
// it lives this thread formats under the "C" locale; other threads and the host keep theirs.
// Only the decimal point depends on it: integers are formatted without it. The "C" locale is
// made once for the process and never freed.
class ClassicNumbers {
 public:
  ClassicNumbers() {
    // The locale is made once per process; if newlocale fails, nothing is switched and numbers
    // follow the thread's own locale.
    static const locale_t classic = newlocale(LC_ALL_MASK, "C", locale_t(0));
    // uselocale returns the locale it replaces, which the destructor puts back; m_Previous stays
    // zero when no switch was made, so the destructor then does nothing.
    if (classic) m_Previous = uselocale(classic);
  }
  ~ClassicNumbers() {
    if (m_Previous) uselocale(m_Previous);
  }
  ClassicNumbers(const ClassicNumbers&) = delete;
  ClassicNumbers& operator=(const ClassicNumbers&) = delete;

 private:
  locale_t m_Previous = locale_t(0);
};

}  // namespace

int vswprintf_s(char16_t* buf, size_t count, const char16_t* format, va_list args) {
  // A null buffer or a count of zero leaves no room even for the terminator, so nothing is written
  // and the result is 0.
  if (!buf || count == 0) return 0;
  // One slot is held back for the terminating zero.
  Sink out{buf, count - 1};
  if (!format) format = u"";
  for (const char16_t* p = format; *p; ++p) {
    if (*p != u'%') {
      out.put(*p);
      continue;
    }
    const char16_t* start = p;
    ++p;
    std::string flags;
    while (*p == u'-' || *p == u'+' || *p == u' ' || *p == u'#' || *p == u'0')
      flags += static_cast<char>(*p++);
    int width = -1;
    if (*p == u'*') {
      width = va_arg(args, int);
      ++p;
    } else if (*p >= u'0' && *p <= u'9') {
      // Digits are taken only while the width is below 100000, so the int cannot overflow;
      // "%999999999i" stops at 999999 and skips the rest, and the width is later capped at 4096.
      width = 0;
      while (*p >= u'0' && *p <= u'9' && width < 100000) width = width * 10 + (*p++ - u'0');
      while (*p >= u'0' && *p <= u'9') ++p;
    }
    int precision = -1;
    if (*p == u'.') {
      ++p;
      precision = 0;
      if (*p == u'*') {
        precision = va_arg(args, int);
        ++p;
      } else {
        while (*p >= u'0' && *p <= u'9' && precision < 100000) precision = precision * 10 + (*p++ - u'0');
        while (*p >= u'0' && *p <= u'9') ++p;
      }
    }
    // Only a '*' argument can make the width lower than -1.
    if (width < -1) {
      // A negative width from '*' means left-justified, as printf has it.
      flags += '-';
      // The lowest int cannot be negated, so it goes straight to the 4096 cap.
      width = width == -2147483647 - 1 ? 4096 : -width;
    }
    // The caps keep the rebuilt spec within reason for snprintf, which is also given sizeof tmp,
    // so longer output is cut there.
    if (width > 4096) width = 4096;
    if (precision > 4096) precision = 4096;
    int longs = 0;
    bool sizeT = false;
    // 'h' and 'L' are skipped and have no effect; 'l' is counted and 'z' is recorded for the
    // integer conversions.
    while (*p == u'l' || *p == u'h' || *p == u'z' || *p == u'L') {
      if (*p == u'l') ++longs;
      if (*p == u'z') sizeT = true;
      ++p;
    }
    bool left = flags.find('-') != std::string::npos;
    char16_t conv = *p;
    switch (conv) {
      case u'%': out.put(u'%'); break;
      case u's': {
        const char16_t* s = va_arg(args, const char16_t*);
        if (!s) s = u"(null)";
        size_t n = 0;
        while (s[n] && (precision < 0 || n < static_cast<size_t>(precision))) ++n;
        padTo(out, n, width, left, u' ', [&] { for (size_t i = 0; i < n; ++i) out.put(s[i]); });
        break;
      }
      case u'S': {
        const char* s = va_arg(args, const char*);
        if (!s) s = "(null)";
        size_t n = 0;
        while (s[n] && (precision < 0 || n < static_cast<size_t>(precision))) ++n;
        padTo(out, n, width, left, u' ',
              [&] { for (size_t i = 0; i < n; ++i) out.put(static_cast<unsigned char>(s[i])); });
        break;
      }
      case u'c': {
        char16_t c = static_cast<char16_t>(va_arg(args, int));
        padTo(out, 1, width, left, u' ', [&] { out.put(c); });
        break;
      }
      case u'd': case u'i': case u'u': case u'x': case u'X': case u'f': case u'F':
      case u'e': case u'E': case u'g': case u'G': {
        // Build a narrow conversion spec and let the C library format the number.
        std::string spec = "%" + flags;
        if (width >= 0) spec += std::to_string(width);
        if (precision >= 0) spec.append(".").append(std::to_string(precision));
        char tmp[4200 + 400];
        bool isFloat = conv == u'f' || conv == u'F' || conv == u'e' || conv == u'E' ||
                       conv == u'g' || conv == u'G';
        if (isFloat) {
          spec += static_cast<char>(conv);
          // The "C" locale is in force only for this one call and is restored when classic goes
          // out of scope.
          const ClassicNumbers classic;
          std::snprintf(tmp, sizeof tmp, spec.c_str(), va_arg(args, double));
        } else if (sizeT) {
          spec += "z";
          spec += static_cast<char>(conv);
          std::snprintf(tmp, sizeof tmp, spec.c_str(), va_arg(args, size_t));
        } else if (longs >= 2) {
          spec += "ll";
          spec += static_cast<char>(conv);
          std::snprintf(tmp, sizeof tmp, spec.c_str(), va_arg(args, long long));
        } else if (longs == 1) {
          spec += "l";
          spec += static_cast<char>(conv);
          std::snprintf(tmp, sizeof tmp, spec.c_str(), va_arg(args, long));
        } else {
          spec += static_cast<char>(conv);
          std::snprintf(tmp, sizeof tmp, spec.c_str(), va_arg(args, int));
        }
        // snprintf's output is ASCII here and is widened byte by byte, so cutting still follows
        // the Sink's capacity.
        out.putAscii(tmp);
        break;
      }
      case 0:
        // A lone '%' at the end: print what was there.
        for (const char16_t* q = start; q < p; ++q) out.put(*q);
        --p;
        break;
      default:
        // An unknown conversion is copied as written, its own character included, and no argument
        // is taken for it.
        for (const char16_t* q = start; q <= p; ++q) out.put(*q);
        break;
    }
  }
  // written is at most count - 1, so the zero always falls inside buf.
  size_t written = out.len < out.cap ? out.len : out.cap;
  buf[written] = 0;
  return static_cast<int>(written);
}

int swprintf_s(char16_t* buf, size_t count, const char16_t* format, ...) {
  va_list args;
  va_start(args, format);
  int n = vswprintf_s(buf, count, format, args);
  va_end(args);
  return n;
}

std::string ToUtf8(std::u16string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    char32_t c = text[i];
    // A high surrogate followed by a low one is joined into one code point: D83D DE00 gives
    // 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. A surrogate without its partner is encoded on its
    // own.
    if (c >= 0xD800 && c < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000) {
      c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
      ++i;
    }
    // The code point's range picks 1 to 4 UTF-8 bytes, the lead byte's top bits telling how many
    // follow.
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (c < 0x800) {
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      out += static_cast<char>(0xE0 | (c >> 12));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (c >> 18));
      out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

WString FromUtf8(std::string_view s) {
  WString out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size();) {
    unsigned char b = static_cast<unsigned char>(s[i]);
    char32_t c;
    int extra;
    // The lead byte tells how many continuation bytes follow and keeps its own payload bits; any
    // other lead byte becomes '?'.
    if (b < 0x80) { c = b; extra = 0; }
    else if ((b & 0xE0) == 0xC0) { c = b & 0x1F; extra = 1; }
    else if ((b & 0xF0) == 0xE0) { c = b & 0x0F; extra = 2; }
    else if ((b & 0xF8) == 0xF0) { c = b & 0x07; extra = 3; }
    else { out += u'?'; ++i; continue; }
    bool ok = true;
    for (int k = 1; k <= extra; ++k) {
      // A missing or wrong continuation byte turns only the lead byte into '?', and the bytes
      // after it are read again as leads, so "\xC3" gives "?".
      if (i + k >= s.size() || (static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) { ok = false; break; }
      c = (c << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
    }
    if (!ok) { out += u'?'; ++i; continue; }
    i += extra + 1;
    // Code points above the 16-bit range are split back into a surrogate pair.
    if (c >= 0x10000) {
      c -= 0x10000;
      out += static_cast<char16_t>(0xD800 + (c >> 10));
      out += static_cast<char16_t>(0xDC00 + (c & 0x3FF));
    } else {
      out += static_cast<char16_t>(c);
    }
  }
  return out;
}

namespace {
// Windows-1252 codes 0x80..0x9F; 0 marks the five undefined codes, which map to themselves.
constexpr char16_t kCp1252High[32] = {
    0x20AC, 0, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0, 0x017D, 0, 0, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0, 0x017E, 0x0178};
}  // namespace

char16_t FromAnsi(char byte) {
  const unsigned char b = static_cast<unsigned char>(byte);
  // Only 0x80..0x9F differ from Latin-1; codes with a zero entry, like every other byte, keep
  // their own value.
  if (b >= 0x80 && b < 0xA0 && kCp1252High[b - 0x80]) return kCp1252High[b - 0x80];
  return static_cast<char16_t>(b);
}

WString FromAnsi(std::string_view bytes) {
  WString out;
  out.reserve(bytes.size());
  for (char ch : bytes) out += FromAnsi(ch);
  return out;
}

std::string ToAnsi(std::u16string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char16_t c : text) {
    // ASCII and 0xA0..0xFF are the same in both encodings and map byte for byte.
    if (c < 0x80 || (c >= 0xA0 && c < 0x100)) { out += static_cast<char>(c); continue; }
    char mapped = '?';
    for (int k = 0; k < 32; ++k)
      if (kCp1252High[k] == c || (kCp1252High[k] == 0 && c == 0x80 + k)) { mapped = static_cast<char>(0x80 + k); break; }
    out += mapped;
  }
  return out;
}
