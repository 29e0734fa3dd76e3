// Whole files read and written in Windows text mode: on reading each CR LF pair becomes one LF
// and a byte 26 (Ctrl+Z) ends the file; on writing each LF is stored as CR LF. Paths are
// resolved as ResolvePath does.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>

// Reads the whole file; false when it cannot be opened or is not a regular file. rawSize, when given,
// receives the file's length in bytes before translation.
bool ReadTextModeFile(const char16_t* path, std::string& text, size_t* rawSize = nullptr);

// Creates or empties the file and writes text with LF as CR LF. False when the file cannot be
// opened (or is a folder or a pipe) or the bytes did not all reach it.
bool WriteTextModeFile(const char16_t* path, std::string_view text);

// The text-mode translations themselves, on bytes already in memory.
std::string FromTextMode(std::string_view bytes);
std::string ToTextMode(std::string_view text);
