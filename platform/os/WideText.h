// Wide text as the engine keeps it: 16-bit characters, zero-terminated or std::u16string,
// and a bounded formatter for message texts that never writes past its buffer.
#pragma once
#include <cstdarg>
#include <cstddef>
#include <string>
#include <string_view>

using WCHAR16 = char16_t;
using WString = std::u16string;

// Number of characters before the terminating zero (0 for null).
size_t wcslen16(const char16_t* text);

// printf-style formatting into buf (capacity count characters, count >= 1), always
// zero-terminated. Supports %s (const char16_t*), %S (const char*), %i/%d (int), %u (unsigned),
// %x/%X, %c (int character), %f/%e/%g (double) with flags, width and precision, %l/%ll/%z length
// modifiers and %%. Output that does not fit is cut; the result is the number of characters
// written (without the zero). A null %s argument prints "(null)". Numbers are formatted as the
// "C" locale has them whatever locale the process runs under ("1.5", never "1,5").
int swprintf_s(char16_t* buf, size_t count, const char16_t* format, ...);
int vswprintf_s(char16_t* buf, size_t count, const char16_t* format, va_list args);

// Upper-casing for comparisons that ignore case: ASCII and the Latin-1 letters, the same in
// every locale (the C library's towupper follows the process locale, which a host may change).
char16_t ToUpper16(char16_t c);
// Upper-cases the ASCII letters of a narrow text in place, alike under every locale (the C
// library's toupper leaves 'i' as it is under a Turkish one).
void AsciiUpper(std::string& text);

// Conversions used at the edges (stdout, file names, tests).
std::string ToUtf8(std::u16string_view text);
WString FromUtf8(std::string_view text);
// Windows-1252 ("ANSI") <-> 16-bit text. Characters that have no ANSI code become '?'.
WString FromAnsi(std::string_view bytes);
char16_t FromAnsi(char byte);
std::string ToAnsi(std::u16string_view text);
