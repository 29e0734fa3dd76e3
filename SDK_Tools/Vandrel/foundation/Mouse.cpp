/*
 * Each poll advances m_Phase through 1, 2, 0. Phase 1 adds the movement since the last read, phase
 * 2 puts the cursor back at the start, and phase 0 only records a reference.
 */
#include "SDK_Tools/Vandrel/foundation/Mouse.h"

namespace {
constexpr int kEscape = 27;
}

void Mouse::BeginMouseCapture() {
  m_Capturing = true;
  m_StartX = m_Engine.Windows_GetCursorPos_X();
  m_StartY = m_Engine.Windows_GetCursorPos_Y();
  m_LastX = m_StartX;
  m_LastY = m_StartY;
  m_Phase = 0;
  m_Offset = Vector2{};
}

Vector2 Mouse::GetMouseCaptureOffset() {
  if (!m_Capturing) return Vector2{};
  if (m_IsKeyDown && m_IsKeyDown(kEscape)) {
    EndMouseCapture();
    return Vector2{};
  }
  // Phase 0 only records where phase 2's jump left the cursor, so the jump never counts as
  // movement.
  m_Phase = (m_Phase + 1) % 3;
  const int x = m_Engine.Windows_GetCursorPos_X();
  const int y = m_Engine.Windows_GetCursorPos_Y();
  if (m_Phase == 2) {
    m_Engine.Windows_SetCursorPos(m_StartX, m_StartY);
  } else if (m_Phase == 1) {
    m_Offset.X += static_cast<float>(x - m_LastX);
    m_Offset.Y += static_cast<float>(y - m_LastY);
  }
  m_LastX = x;
  m_LastY = y;
  return m_Offset;
}
