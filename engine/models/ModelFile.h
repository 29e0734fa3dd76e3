// Model files on disk: a save goes to a temporary file beside the target that then replaces
// it, so a failed write never loses the old file.
#pragma once

// Writes text (LF line ends) in text mode to path; false, with path untouched, on failure.
bool SaveModelTextReplacing(const char16_t* path, const char* text);
