// The engine's small library for texts, file paths and whole files. None of these functions
// queues a message: each reports failure through its result and the caller words the message.
// Path buffers are caller-provided arrays of kPathBufferSize characters holding at most 259; the
// path functions refuse a result that would not fit (false, empty buffer) rather than cut it.
// DuplicateText, the bounded copy the message queue stores, lives with the queue.
#pragma once
#include <cstdint>
#include <initializer_list>

constexpr int kPathBufferSize = 260;
constexpr int kMaxPathLength = kPathBufferSize - 1;

int TextLength(const char16_t* text);
// Copies text into buffer, keeping at most its first 259 characters.
void CopyToFixedString(const char16_t* text, char16_t* buffer);

// Folder separators are "\" and "/"; the file-name part is the text after the last one, and the
// extension starts at the last "." of the file-name part.
bool GetFileNameFromPath(const char16_t* path, char16_t* buffer);
// The path with its extension replaced by extension (given without the "."), or with "." and the
// extension appended when the file-name part has none.
bool replaceAfterDot(const char16_t* path, char16_t* buffer, const char16_t* extension);
bool RemoveExtension(const char16_t* path, char16_t* buffer);
// Folder part, then "Precompiled\", then the file-name part.
bool AddSubDir(const char16_t* path, char16_t* buffer);
// Cuts path in place at its last separator, also removing the separators right before it.
void GetFolderFromPath(char16_t* path);

bool EqualsIgnoreCase(const char16_t* a, const char16_t* b);
// Compares only the file-name parts; an empty name never matches.
bool IsSameFileName(const char16_t* a, const char16_t* b);
// False when text holds one of " ( ) * < > ? [ ] { | }.
bool IsLegalName(const char16_t* text);

// The name of the byte-order mark that starts the text, or null; the wide form takes the low
// 8 bits of each character as the byte. The names are constant. A text that begins with a zero
// must have four readable elements (the file readers guarantee it), since the UTF-32 mark does.
const char16_t* GetByteOrderMarkName(const char16_t* text);
const char16_t* GetByteOrderMarkName_Bytes(const char* text);

// The engine's number syntax, read from the characters first..last: digits accumulate, the
// first "." or "," starts the fraction, every "-" or "~" toggles the sign, every other character
// is skipped. An empty range (last < first) gives 0.
float ParseFloat(const char16_t* text, int first, int last);
int ParseInt(const char* text, int first, int last);
// Removes trailing "0"s and then a trailing "." from a number text that holds a ".".
void RemoveTrailingZeros(char* text);
// True when the characters first..last are "error X3501:" ignoring case.
bool IsErrorX3501(const char* text, int first, int last);
// The 64-bit hash of the texts one after the other (each up to its first zero, its bytes
// unsigned), the same as of the texts joined, without joining them.
uint64_t HashTexts64(std::initializer_list<const char*> texts);

// A whole file read in text mode; the array belongs to the caller (delete[]). It holds the
// file's characters (one per byte) followed by zeros, with room for at least 4 characters and 2
// zeros. Null when the file cannot be opened. A text that begins with a byte-order mark, which
// its readers refuse, is read only as far as the mark shows.
char* LoadFileAsBytes(const char16_t* path);
// Creates or empties the file and writes text in text mode; false when the file could not be
// opened or the text did not all reach it.
bool SaveTextToFile(const char16_t* path, const char* text);
