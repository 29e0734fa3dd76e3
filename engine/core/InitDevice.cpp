// The start of the engine up to the device: the checks that come before the renderer's part.
#include "engine/core/InitDevice.h"

#include "engine/core/EngineCore.h"
#include "engine/core/MessageQueue.h"
#include "engine/sound/SoundDevice.h"

bool InitDevice_Checks(EngineCore& engine, HWND window) {
  if (engine.m_Running) {
    engine.m_pMessageQueue->Insert(u"InitDevice: The engine is already running.");
    return false;
  }
  engine.m_hWnd = window;
  if (!InitSound(engine)) {
    engine.m_pMessageQueue->Insert(u"InitDevice: The sound engine could not be initiated.");
    return false;
  }
  if (!engine.m_hWnd) {
    engine.m_pMessageQueue->Insert(u"The window handle is NULL.");
    return false;
  }
  if (!IsWindow(engine.m_hWnd)) {
    engine.m_pMessageQueue->Insert(u"The window handle is invalid.");
    return false;
  }
  return true;
}
