// The editor's unbounded mouse drag: while a capture is active it adds up how far the user moves
// the mouse and keeps putting the cursor back where the drag began, so a drag never stops at
// the edge of the screen. The cursor is read and set through the engine's Windows_ methods.
#pragma once
#include <functional>

#include "SDK_Tools/Vandrel/foundation/Vector2.h"
#include "engine/core/QUELMFacade.h"

class Mouse {
 public:
  // isKeyDown answers whether a virtual key is held (Escape, 27, ends a capture).
  using KeyDownTest = std::function<bool(int virtualKey)>;
  Mouse(QUELMFacade& engine, KeyDownTest isKeyDown)
      : m_Engine(engine), m_IsKeyDown(std::move(isKeyDown)) {}

  void BeginMouseCapture();
  void EndMouseCapture() { m_Capturing = false; }
  // The movement since the capture began, in screen pixels; (0, 0) without a capture. Polls
  // run in a cycle of three: take the position as reference, add the movement since then,
  // put the cursor back to the start.
  Vector2 GetMouseCaptureOffset();
  bool Capturing() const { return m_Capturing; }

 private:
  QUELMFacade& m_Engine;
  KeyDownTest m_IsKeyDown;
  bool m_Capturing = false;
  int m_StartX = 0, m_StartY = 0;
  int m_LastX = 0, m_LastY = 0;
  Vector2 m_Offset;
  int m_Phase = 0;
};
