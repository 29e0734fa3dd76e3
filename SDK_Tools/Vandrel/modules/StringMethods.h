// The editor's StringMethods module: a whole text file read at once or line by line as it is
// read, a path taken apart into folder and extension, blanks trimmed, one character by position
// and decimal points made commas. A blank is the space character alone; tabs are ordinary characters here.
#pragma once
#include <functional>
#include <new>
#include <optional>
#include <stdexcept>
#include <string_view>

#include "platform/os/WideText.h"

// The program's own title, which the box of ReadWholeFile carries.
inline constexpr const char16_t* kEditorTitle = u"Vandrel";

// Runs work, which says whether it was done; false too when the process has no room for it
// (memory runs out, or a text would be longer than a text can be).
template <class Work>
bool DoneInRoom(Work&& work) {
  try {
    return work();
  } catch (const std::bad_alloc&) {
  } catch (const std::length_error&) {
  }
  return false;
}

// A file's text from its bytes and holes as its reading hands them over: each byte an ANSI
// character (FromAnsi), a NUL one like any other, but a run of NULs is one NUL, and so is every
// hole the file system keeps in the file (zeros of a sparse file, never read), whatever lies
// around it. A NUL is neither a blank nor a line end, and a number stops at it, so one NUL means
// to a text what the run meant.
class FileTextBytes {
 public:
  // Hands the bytes that stand in the text to put, in pieces (a piece ends after each NUL kept).
  template <class Put>
  void Bytes(std::string_view bytes, Put&& put) {
    for (size_t at = m_InNulRun ? PastNuls(bytes, 0) : 0; at < bytes.size();) {
      const size_t nul = bytes.find('\0', at);
      m_InNulRun = nul != std::string_view::npos;
      const size_t end = m_InNulRun ? nul + 1 : bytes.size();
      put(bytes.substr(at, end - at));
      at = PastNuls(bytes, end);
    }
  }
  template <class Put>
  void Hole(Put&& put) {
    if (!m_InNulRun) put(std::string_view("\0", 1));
    m_InNulRun = true;
  }
  // The next bytes start a text of their own.
  void Restart() { m_InNulRun = false; }

 private:
  // Where the NULs of bytes from at on end.
  static size_t PastNuls(std::string_view bytes, size_t at);
  bool m_InNulRun = false;
};

// The file's text as FileTextBytes gives it, widened. An empty text for an empty file, and for
// one that cannot be read (or held) after a box "An error occured while reading " and the name.
WString ReadWholeFile(const WString& FileName);
// The same, telling an unreadable file (false, after the box) from an empty one.
bool ReadWholeFile(const WString& FileName, WString& text);
// The text of that box, for a caller that tells of an unreadable file with its other messages.
WString ReadErrorText(const WString& FileName);

// Cuts a file's text, handed over in pieces and holes as it is read, into lines, so that no
// reader holds more than the line it is at: the text as FileTextBytes gives it, a line feed
// ending a line and a carriage return dropped wherever it stands. Each line is widened on its own
// and handed to the callback as it ends, an empty one too; End hands the last one, which no line
// feed ended.
class LineCutter {
 public:
  using Line = std::function<void(std::u16string_view line)>;
  explicit LineCutter(Line line) : m_Line(std::move(line)) {}
  void Bytes(std::string_view bytes);
  void Hole();
  void End();

 private:
  void Take(std::string_view piece);  // a piece of the text
  Line m_Line;
  FileTextBytes m_Text;
  WString m_Current;  // keeps its room from line to line
};
// The file's lines as a LineCutter cuts them from its blocks and holes as they are read; false
// when the file cannot be read (the lines before a failed read were handed over).
bool ReadFileLines(const WString& FileName, const LineCutter::Line& line);

WString GetFolder(const WString& Path);
WString GetExtension(const WString& Path);
WString TrimLeft(const WString& Text);
WString TrimRight(const WString& Text);
WString TrimBlanks(const WString& Text);
// TrimBlanks without a copy: the part of Text it keeps.
std::u16string_view BlanksTrimmed(std::u16string_view Text);
// 1-based; a single blank outside the text.
WString CharAt(const WString& Text, int Index);
WString DotToComma(const WString& Text);
// The number at the start of a text as the form runtime's Val reads it: leading spaces and tabs
// skipped, an optional sign, digits with one decimal point "." and an optional exponent, up to
// the first character that does not fit; 0 when the text does not start with a number. Beyond
// the range of a double it is an infinity of its sign, below it 0.
double LeadingNumber(std::u16string_view text);
// The same number, or none when the text does not start with one.
std::optional<double> NumberAtStart(std::u16string_view text);
