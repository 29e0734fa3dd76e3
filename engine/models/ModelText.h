// Small text helpers the model code shares: case-insensitive comparison of the names that
// model files and setting methods use.
#pragma once

// Upper case of the Latin-1 letters, the only ones ANSI model text can hold.
constexpr char16_t UpperLatin1(char16_t c) {
  if (c >= u'a' && c <= u'z') return char16_t(c - 32);
  if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return char16_t(c - 32);
  return c;
}

inline bool EqualsIgnoreCase16(const char16_t* a, const char16_t* b) {
  for (;; ++a, ++b) {
    if (UpperLatin1(*a) != UpperLatin1(*b)) return false;
    if (!*a) return true;
  }
}
