// What tells the three builds of the control apart where they present themselves: the version of
// the type library and of the property exchange and the property page's text, and the build
// number that the few behaviours of build 10 ask for. A shared object carries no version block
// or module name, so the library's file name alone tells the builds' files apart.
// Each control library links the definition of ThisBuild for its own build
// (engine/builds/Build<N>.cpp); an engine linked without one does not link.
#pragma once
#include "platform/com/Dispatch.h"

struct BuildInfo {
  int Number;                       // 12, 11 or 10
  WORD TypeLibMajor;
  WORD TypeLibMinor;
  DWORD PropExchangeVersion;        // major in the high word
  const char16_t* PropertyPageText; // the property page's one text
};

// The build of the library this code is linked into.
const BuildInfo& ThisBuild();
// The values of build 12, 11 or 10; null for any other number.
const BuildInfo* BuildInfoOf(int number);
