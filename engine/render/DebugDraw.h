// Debug drawing: coloured line segments over a camera's picture (the world axes, the axes and
// bounds of the instances in view, the physics world's own debug lines), each drawn on its own
// through the built-in line shaders and the engine's two-vertex line buffer. DebugDraw itself,
// which the render pipeline calls, is declared in RenderPasses.h.
#pragma once

class EngineCore;
struct Camera_Struct;

// Draws one segment with the line state that DebugDraw bound, the colour running from the
// start's to the end's. A step that fails queues its message; the next line is drawn as usual.
void DrawLine(EngineCore& engine, float startX, float startY, float startZ, float endX, float endY, float endZ,
              float startRed, float startGreen, float startBlue, float endRed, float endGreen, float endBlue);

// Where the lines of the views go: the engine draws each through DrawLine; tests record them.
class DebugLineSink {
 public:
  virtual void Line(const float from[3], const float to[3], const float fromColor[3], const float toColor[3]) = 0;

 protected:
  ~DebugLineSink() = default;
};

// The line-drawing steps of DebugDraw, after the pipeline is bound: the world axes (view 0),
// the instances (view 4) and the physics world's views (1 to 3). Lines of the world axes and
// instances go to sink; the physics world draws through the engine's DebugDrawer.
void DebugDraw_Views(EngineCore& engine, const Camera_Struct* camera, DebugLineSink& sink);

// The corners of the camera's view volume between two distances: near (+X, +Y), (+X, -Y),
// (-X, +Y), (-X, -Y), then the same at far, the signs being those of the offsets along the
// camera's right and up axes.
void GetFrustumCorners(const Camera_Struct* camera, float nearDistance, float farDistance, float corners[8][3]);
// The component-wise minimum and maximum of eight points.
void GetCornerBounds(const float corners[8][3], float minimum[3], float maximum[3]);
// Segments per quarter circle for a bounding sphere of radius r at distance d: 4 for an
// orthogonal camera, else r * 40 / d clamped to 2..8.
int SphereSegmentFactor(const Camera_Struct* camera, float radius, float distance);
// Three circles of the sphere, in the planes z = c.z, y = c.y and x = c.x, 4 n segments each
// (n below 1 counts as 1), drawn together segment by segment.
void DrawSphereCircles(DebugLineSink& sink, int n, const float center[3], float radius, const float color[3]);
