// The message boxes the editor's modules show beyond the engine's messages: the program's own
// title for boxes that name none, and the Yes/No buttons with their answer.
#pragma once
#include "platform/forms/FormRuntime.h"

inline constexpr const char16_t* kProgramTitle = u"Vandrel";
inline constexpr unsigned kBoxYesNo = 0x4;
inline constexpr int kAnswerYes = 6;

// A box with only an OK button, no icon and the program's title.
inline void ShowPlainBox(const WString& text) { MsgBox(text, MB_OK, kProgramTitle); }
