// The example program's own procedures beside the shared EngineShell: finding out whether the
// program's folder lost characters on its way to ANSI text, and pointing the engine's current
// folder at a folder beside the program.
#pragma once
#include "hosts/engineshell/EngineShell.h"

// True when any character of text is "?", which stands where ANSI text could not hold a
// character of the original.
bool HasLostCharacters(const WString& text);

// Makes the folder name (relative to the program's folder appPath, in ANSI as the form runtime
// reports it) the engine's current folder. When appPath lost characters the engine joins the
// name to its own process file name, which it reads in wide characters.
void SetMediaFolder(QUELMFacade& engine, EngineShell& shell, const WString& appPath, const WString& name);
