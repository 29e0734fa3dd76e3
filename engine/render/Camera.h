// The camera's own geometry, shared by its dispatch methods, the render pipeline and the views
// that draw a camera: its system in the world, the refraction of its cutting plane, and the
// per-render matrices (PrepareCamera in RenderPasses.h).
#pragma once
#include "engine/core/VectorMath.h"
#include "engine/render/CameraRecords.h"

// The camera-to-world system: rows (x axis, 0), (y axis, 0), (z axis, 0), (position, 1), the
// inverse of the camera's view.
Matrix4 GetCameraSystem(const Camera_Struct& camera);
// Scales every point's signed distance from the cutting plane by the refractive multiplier;
// points on the plane stay. The identity for a multiplier of 1.
Matrix4 CuttingPlaneMatrix(const Camera_Struct& camera);
