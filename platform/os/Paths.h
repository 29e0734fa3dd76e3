// File paths as the engine and its media files write them, mapped onto this file system:
// "\" and "/" both separate folders, and a name that does not exist as written is matched
// without regard to case, component by component, since media are authored on case-insensitive
// file systems. Also the process's current folder and the file name of a loaded module.
#pragma once
#include <string>
#include <string_view>

#include "platform/os/WideText.h"

// The native (UTF-8) path for a wide path. Each component that does not exist as written is
// replaced by the entry of its folder that matches it ignoring case (the first in name order
// when several do); from the first component that matches nothing on, the rest stays as written,
// so the result of a missing file names the file that would be created.
std::string ResolvePath(std::u16string_view path);

// The current folder, with "/" separators; empty when it cannot be read.
WString GetCurrentDirectoryW();
// Changes the current folder (resolved as above); false when it does not exist.
bool SetCurrentDirectoryW(const char16_t* path);

// Full path of the shared library or program that contains the given address (of a function or
// object of that module); empty when it cannot be found.
WString GetModuleFileNameW(const void* addressInModule);
