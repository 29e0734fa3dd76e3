// The two path helpers the file commands need: a path's folder and its extension, scanned from
// the end (so the "." search runs across folder separators).
#pragma once
#include "platform/os/WideText.h"

// The text before the last "/" or "\"; empty when the path has neither.
WString GetFolder(const WString& path);
// The text after the last "."; the whole path when it has none.
WString GetExtension(const WString& path);
