// The physics world's debug drawer: it keeps the engine it draws for and the debug mode the
// renderer sets while it draws a camera's physics overlay (0 at all other times). Its lines go
// through the engine's debug line drawing; warnings and texts of the physics library are dropped.
#pragma once
#include <btBulletDynamicsCommon.h>

class EngineCore;

class DebugDrawer : public btIDebugDraw {
 public:
  DebugDrawer(EngineCore* pEngineCore, int debugMode) : m_pEngineCore(pEngineCore), m_DebugMode(debugMode) {}

  void drawLine(const btVector3& from, const btVector3& to, const btVector3& fromColor,
                const btVector3& toColor) override;
  void drawLine(const btVector3& from, const btVector3& to, const btVector3& color) override;
  // A line from the point along the normal, fading from the colour to black.
  void drawContactPoint(const btVector3& pointOnB, const btVector3& normalOnB, btScalar distance, int lifeTime,
                        const btVector3& color) override;
  void reportErrorWarning(const char* warningString) override;
  void draw3dText(const btVector3& location, const char* textString) override;

  void setDebugMode(int debugMode) override { m_DebugMode = debugMode; }
  int getDebugMode() const override { return m_DebugMode; }

  EngineCore* m_pEngineCore;
  int m_DebugMode;
};
