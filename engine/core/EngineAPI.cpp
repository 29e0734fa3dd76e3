// The Engine_ and Windows_ methods: engine start, current folder, unused resources, reference
// types, swap chain control and the cursor.
#include <climits>
#include <cstdlib>

#include "engine/core/CQUELMCtrl.h"
#include "engine/core/DispatchMap.h"
#include "engine/core/InitDevice.h"
#include "engine/core/TextFunctions.h"
#include "platform/os/Paths.h"
#include "platform/os/Window.h"

// Returns 1 or 0 from InitDevice's result. The release step is skipped while m_Running is set, so
// it never touches the objects of an engine that is already running.
int CQUELMCtrl::Engine_Initiate() {
  // What a failed start created goes before the next attempt makes it again.
  if (!m_EngineCore.m_Running) m_EngineCore.ReleaseFailedStart();
  return InitDevice(m_EngineCore, GetWindow()) ? 1 : 0;
}

// The folder is taken as it stands from the string buffer. When SetCurrentDirectoryW refuses it,
// the refusal is only reported to the message queue.
void CQUELMCtrl::Engine_SetCurrentDirectory_InSB() {
  const char16_t* folder = m_StringBuffer.m_pCharacters;
  if (!SetCurrentDirectoryW(folder))
    m_pMessageQueue->InsertFormatted(u"Engine_SetCurrentDirectory_InSB: Invalid application path. \"%s\"",
                                     folder);
}

// Joins the folder of the running executable, found through /proc/self/exe, with the relative path
// in the string buffer, with a backslash between them. Each failure is reported and returns before
// SetCurrentDirectoryW is called.
void CQUELMCtrl::Engine_SetCurrentDirectoryRelativeToApplicationPath_InSB() {
  char16_t folder[260] = {};
  char executable[PATH_MAX];
  WString name;
  if (::realpath("/proc/self/exe", executable)) name = FromUtf8(executable);
  // An empty name also covers a failed realpath. With the limit of 260, a name of 259 characters
  // fits and one of 260 is refused, so the zeroed buffer keeps a terminator after the copy.
  if (name.empty() || name.size() >= 260) {
    m_pMessageQueue->Insert(
        u"Engine_SetCurrentDirectoryRelativeToApplicationPath_InSB: The path to the application is too long.");
    return;
  }
  // copy writes no terminator; the zero-filled folder array supplies it.
  name.copy(folder, name.size());
  GetFolderFromPath(folder);
  const char16_t* relative = m_StringBuffer.m_pCharacters;
  // Both lengths are measured after GetFolderFromPath has worked on the buffer, so folderLength is
  // that of the text it left.
  size_t folderLength = wcslen16(folder);
  size_t relativeLength = wcslen16(relative);
  // Joined before the length check so that the error message can show the complete path.
  WString joined = WString(folder) + u"\\" + relative;
  // The 1 counts the backslash. A folder of 200 and a relative path of 58 give 259 and pass. A
  // relative path of 59 gives 260 and is refused, because no room would be left for the
  // terminator.
  if (folderLength + relativeLength + 1 >= 260) {
    m_pMessageQueue->InsertFormatted(
        u"Engine_SetCurrentDirectoryRelativeToApplicationPath_InSB: The application path concatunated "
        u"with the relative path is longer than Windows allow. Application path = \"%s\" Relative "
        u"path = \"%s\" Complete path = \"%s\"",
        folder, relative, joined.c_str());
    return;
  }
  if (!SetCurrentDirectoryW(joined.c_str()))
    m_pMessageQueue->InsertFormatted(
        u"Engine_SetCurrentDirectoryRelativeToApplicationPath_InSB: Invalid application path. "
        u"Application path = \"%s\" Relative path = \"%s\" Complete path = \"%s\"",
        folder, relative, joined.c_str());
}

void CQUELMCtrl::Engine_RemoveUnusedResources() { m_EngineCore.RemoveUnusedResources(); }

int CQUELMCtrl::Engine_GetTypeFromID(int ID) { return m_EngineCore.TypeFromID(ID); }

// Any nonzero BOOL is stored as 1, so Engine_GetAutomaticSwapChain answers only 0 or 1.
void CQUELMCtrl::Engine_SetAutomaticSwapChain(BOOL Automatic) {
  m_EngineCore.m_AutomaticSwapChain = Automatic ? 1 : 0;
}

int CQUELMCtrl::Engine_GetAutomaticSwapChain() { return m_EngineCore.m_AutomaticSwapChain ? 1 : 0; }

void CQUELMCtrl::Engine_UpdateSwapChain() {
  // The automatic check comes before NotRunning, so this message appears even when the engine is
  // not running.
  if (m_EngineCore.m_AutomaticSwapChain) {
    m_pMessageQueue->Insert(
        u"Engine_UpdateSwapChain: It is pointless to update the SwapChain manually when the swap "
        u"chain is automatic.\nUse Engine_SetAutomaticSwapChain to turn it off.");
    return;
  }
  if (NotRunning(u"Engine_UpdateSwapChain")) return;
  if (m_EngineCore.m_pSwapChain) m_EngineCore.m_pSwapChain->Present(0, 0);
  // The flag is set even when there is no swap chain to present.
  m_EngineCore.m_SwapChainPresented = 1;
}

int CQUELMCtrl::Windows_GetCursorPos_X() {
  POINT p;
  // When GetCursorPos fails, the position last given to Windows_SetCursorPos is answered instead.
  return GetCursorPos(&p) ? p.x : m_LastCursorX;
}

int CQUELMCtrl::Windows_GetCursorPos_Y() {
  POINT p;
  return GetCursorPos(&p) ? p.y : m_LastCursorY;
}

void CQUELMCtrl::Windows_SetCursorPos(int X, int Y) {
  SetCursorPos(X, Y);
  // Stored whatever SetCursorPos returns, as the fallback of the two getters.
  m_LastCursorX = X;
  m_LastCursorY = Y;
}

// Each DISPID comes from the method table by name, so the names may stand in any order; Map sorts
// the entries by DISPID.
QUELM_DISPATCH_FAMILY(Engine, Engine_Initiate, Engine_SetCurrentDirectory_InSB,
                      Engine_RemoveUnusedResources, Engine_GetTypeFromID,
                      Engine_SetAutomaticSwapChain, Engine_GetAutomaticSwapChain,
                      Engine_UpdateSwapChain,
                      Engine_SetCurrentDirectoryRelativeToApplicationPath_InSB)
QUELM_DISPATCH_FAMILY(Windows, Windows_GetCursorPos_X, Windows_GetCursorPos_Y, Windows_SetCursorPos)
