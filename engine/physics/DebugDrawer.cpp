/*
 * Forwards the physics library's debug lines, with their colours, to the engine's line drawing.
 * Each contact becomes a line along its normal, and the library's warnings and texts are ignored.
 */
#include "engine/physics/DebugDrawer.h"

#include "engine/render/DebugDraw.h"

void DebugDrawer::drawLine(const btVector3& from, const btVector3& to, const btVector3& fromColor,
                           const btVector3& toColor) {
  // With no engine, lines are dropped.
  if (!m_pEngineCore) return;
  DrawLine(*m_pEngineCore, from.x(), from.y(), from.z(), to.x(), to.y(), to.z(), fromColor.x(), fromColor.y(),
           fromColor.z(), toColor.x(), toColor.y(), toColor.z());
}

void DebugDrawer::drawLine(const btVector3& from, const btVector3& to, const btVector3& color) {
  drawLine(from, to, color, color);
}

void DebugDrawer::drawContactPoint(const btVector3& pointOnB, const btVector3& normalOnB, btScalar, int,
                                   const btVector3& color) {
  // The line's length is the length of normalOnB.
  drawLine(pointOnB, pointOnB + normalOnB, color, btVector3(0.0f, 0.0f, 0.0f));
}

void DebugDrawer::reportErrorWarning(const char*) {}

void DebugDrawer::draw3dText(const btVector3&, const char*) {}
