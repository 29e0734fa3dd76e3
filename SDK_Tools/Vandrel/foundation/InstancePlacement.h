// Placing the editor's display instances: a position with three axes, and the line model between
// two points. The views' helpers and the bone display place their instances through these.
#pragma once
#include "hosts/engineshell/EngineShell.h"

// Position p and the axes x, y, z, each call followed by the message check.
void PlaceInstance(QUELMFacade& engine, EngineShell& shell, int instance, const Vector3& p, const Vector3& x,
                   const Vector3& y, const Vector3& z);
// The line model spans -1..1 along its Y axis: Y is half the segment a-b, X and Z are
// perpendicular to it with the length thickness (their direction from the default Y-axis hint).
void PlaceLineInstance(QUELMFacade& engine, EngineShell& shell, int instance, const Vector3& a, const Vector3& b,
                       float thickness);
