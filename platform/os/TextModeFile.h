// Windows text mode: on reading each CR LF pair becomes one LF and a byte 26 (Ctrl+Z) ends the
// file; on writing each LF is stored as CR LF. Paths are resolved as ResolvePath does.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>

// Whether bytes, the start of a file read in text mode, already hold all that a reader of
// zero-terminated text sees of it (from: where the bytes not yet looked at begin): its text has
// ended, at a byte 26 or at a NUL, and its first four characters, which a byte-order-mark test
// reads also past a NUL, are there (nine bytes hold them: a CR before an LF is dropped).
bool ZeroTerminatedTextRead(std::string_view bytes, size_t from);

// Creates or empties the file and writes text with LF as CR LF. False when the file cannot be
// opened (or is a folder or a pipe) or the bytes did not all reach it.
bool WriteTextModeFile(const char16_t* path, std::string_view text);

// The text-mode translations themselves, on bytes already in memory.
std::string FromTextMode(std::string_view bytes);
std::string ToTextMode(std::string_view text);
