// The editor's StringMethods module: a whole text file read at once, a path taken apart into
// folder and extension, blanks trimmed, one character by position and decimal points made
// commas. A blank is the space character alone; tabs are ordinary characters here.
#pragma once
#include <optional>

#include "platform/os/WideText.h"

// The program's own title, which the box of ReadWholeFile carries.
inline constexpr const char16_t* kEditorTitle = u"Vandrel";

// The file's bytes as ANSI text, a NUL as a character like any other (zeros at the end that the
// file system keeps as a hole, never read, stand as one NUL); an empty text for an empty file,
// and for one that cannot be read after a box "An error occured while reading " and the name.
WString ReadWholeFile(const WString& FileName);
// The same, telling an unreadable file (false, after the box) from an empty one.
bool ReadWholeFile(const WString& FileName, WString& text);
// The same without the box, for a caller that tells of it with its other messages; the box's text.
bool ReadWholeFileQuietly(const WString& FileName, WString& text);
WString ReadErrorText(const WString& FileName);
WString GetFolder(const WString& Path);
WString GetExtension(const WString& Path);
WString TrimLeft(const WString& Text);
WString TrimRight(const WString& Text);
WString TrimBlanks(const WString& Text);
// 1-based; a single blank outside the text.
WString CharAt(const WString& Text, int Index);
WString DotToComma(const WString& Text);
// The number at the start of a text as the form runtime's Val reads it: leading spaces and tabs
// skipped, an optional sign, digits with one decimal point "." and an optional exponent, up to
// the first character that does not fit; 0 when the text does not start with a number. Beyond
// the range of a double it is an infinity of its sign, below it 0.
double LeadingNumber(const WString& text);
// The same number, or none when the text does not start with one.
std::optional<double> NumberAtStart(const WString& text);
