// The message boxes the editor's modules show beyond the engine's messages, with the editor's
// Yes/No buttons and answers.
#pragma once
#include "SDK_Tools/Vandrel/modules/EditorMessages.h"

// A box with only an OK button, no icon and no title of its own (the box shows the program's).
inline void ShowPlainBox(const WString& text) { MsgBox(text, MB_OK, WString()); }
