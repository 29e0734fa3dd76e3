#include "engine/physics/DebugDrawer.h"

void DebugDrawer::drawLine(const btVector3&, const btVector3&, const btVector3&) {}

void DebugDrawer::drawContactPoint(const btVector3&, const btVector3&, btScalar, int, const btVector3&) {}

void DebugDrawer::reportErrorWarning(const char*) {}

void DebugDrawer::draw3dText(const btVector3&, const char*) {}
