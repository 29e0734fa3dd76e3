// Windows text mode: on reading each CR LF pair becomes one LF and a byte 26 (Ctrl+Z) ends the
// file; on writing each LF is stored as CR LF. Paths are resolved as ResolvePath does.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>
#include <type_traits>

// The characters at a text's start that its readers test before anything else: a byte-order
// mark has at most four, and so has a model file's magic.
constexpr size_t kTextHeadLength = 4;
// The bytes at a file's start that always hold those characters as text mode reads them: each
// may come from a CR LF pair, and one byte more tells whether a CR in the last pair's place is
// followed by an LF (and so dropped).
constexpr size_t kTextHeadBytes = 2 * kTextHeadLength + 1;

// The first (up to) kTextHeadLength characters of a text, zeros after the Length found.
struct TextHead {
  char16_t Characters[kTextHeadLength] = {};
  size_t Length = 0;
};

// The head of text as its reader sees it. In text mode a CR before an LF is dropped and a byte
// 26 ends the text; with toNul a NUL ends it too, as it does for a reader of zero-terminated
// text. Bytes are characters 0..255.
template <typename Char>
TextHead ReadTextHead(std::basic_string_view<Char> text, bool textMode, bool toNul) {
  TextHead head;
  for (size_t i = 0; i < text.size() && head.Length < kTextHeadLength; ++i) {
    const auto c = std::make_unsigned_t<Char>(text[i]);
    if ((textMode && c == 26) || (toNul && c == 0)) break;
    if (textMode && c == '\r' && i + 1 < text.size() && text[i + 1] == Char('\n')) continue;
    head.Characters[head.Length++] = char16_t(c);
  }
  return head;
}

// Whether bytes, the start of a file read in text mode, already hold all that a reader of
// zero-terminated text sees of it (from: where the bytes not yet looked at begin): its text has
// ended, at a byte 26 or at a NUL, and its head, which a byte-order-mark test reads also past a
// NUL, is there.
bool ZeroTerminatedTextRead(std::string_view bytes, size_t from);

// Creates or empties the file and writes text with LF as CR LF. False when the file cannot be
// opened (or is a folder or a pipe) or the bytes did not all reach it.
bool WriteTextModeFile(const char16_t* path, std::string_view text);

// The text-mode translations themselves, on bytes already in memory; reading in place (the text
// is never longer than its bytes).
void FromTextModeInPlace(std::string& bytes);
std::string ToTextMode(std::string_view text);
