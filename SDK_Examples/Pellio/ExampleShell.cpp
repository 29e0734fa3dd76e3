/*
 * Sets the engine's current folder: appPath joined with the name when appPath is intact, otherwise
 * by the engine's application-path call.
 */
#include "SDK_Examples/Pellio/ExampleShell.h"

bool HasLostCharacters(const WString& text) { return text.find(u'?') != WString::npos; }

void SetMediaFolder(QUELMFacade& engine, EngineShell& shell, const WString& appPath, const WString& name) {
  if (HasLostCharacters(appPath)) {
    shell.SendString(name);
    engine.Engine_SetCurrentDirectoryRelativeToApplicationPath_InSB();
  } else {
    shell.SendString(appPath + u"\\" + name);
    engine.Engine_SetCurrentDirectory_InSB();
  }
  shell.CheckEngineMessages();
}
