/*
 * Draws a camera's debug views as coloured line segments. DebugDraw binds the line pipeline: a
 * constant buffer with the world-to-image matrix, the line shaders, no geometry shader, a
 * double-faced raster state and a line-list topology. It then hands an EngineLineSink to
 * DebugDraw_Views. The world-axes and instance views send their lines to that sink, which forwards
 * each one to DrawLine. DrawLine fills the engine's two-vertex array, copies it to the GPU buffer
 * and draws two vertices. The physics views go instead through the world's debugDrawWorld, with a
 * debug mode and a bounding box set just before. Every GPU step runs inside QueueGuard, which
 * queues the given message when the step faults.
 */
#include "engine/render/DebugDraw.h"

#include <cmath>
#include <cstring>

#include "engine/core/EngineCore.h"
#include "engine/core/Guard.h"
#include "engine/core/VectorMath.h"
#include "engine/models/ModelStructs.h"
#include "engine/physics/ModifiedWorld.h"
#include "engine/render/RenderPasses.h"
#include "platform/gpu/Gpu.h"

namespace {

// Each axis colour has 0.7 only in its own channel, so x is red, y is green and z is blue;
// AxisLines uses them in that order.
constexpr float kAxisX[3] = {0.7f, 0.0f, 0.0f};
constexpr float kAxisY[3] = {0.0f, 0.7f, 0.0f};
constexpr float kAxisZ[3] = {0.0f, 0.0f, 0.7f};
constexpr float kWhite[3] = {1.0f, 1.0f, 1.0f};

// The debug view bits of a camera.
enum : unsigned {
  kViewWorldAxes = 1,
  kViewWireframes = 2,
  kViewConstraints = 4,
  kViewContactPoints = 8,
  kViewInstances = 16,
  // DrawPhysics runs when any one of these three bits is set.
  kViewsOfPhysics = kViewWireframes | kViewConstraints | kViewContactPoints,
};

// The physics library's debug mode bits each physics view adds.
struct PhysicsView {
  unsigned bit;
  int mode;
};
// DrawPhysics ORs together the modes of the bits that are set. For example, constraints plus
// contact points give DBG_DrawConstraints | DBG_DrawConstraintLimits | DBG_DrawContactPoints.
constexpr PhysicsView kPhysicsViews[] = {
    {kViewWireframes, btIDebugDraw::DBG_DrawWireframe},
    {kViewConstraints, btIDebugDraw::DBG_DrawConstraints | btIDebugDraw::DBG_DrawConstraintLimits},
    {kViewContactPoints, btIDebugDraw::DBG_DrawContactPoints},
};

// Box edges between the corners of GetInstanceBoxCorners: the face at the box's maximum z, the
// face at its minimum z, then the four edges between them.
constexpr int kBoxEdges[12][2] = {{0, 2}, {2, 6}, {6, 4}, {4, 0}, {1, 3}, {3, 7},
                                  {7, 5}, {5, 1}, {0, 1}, {2, 3}, {6, 7}, {4, 5}};

// Draws every line through DrawLine.
class EngineLineSink final : public DebugLineSink {
 public:
  // Holds only a reference, so the sink must not outlive the engine; DebugDraw keeps it on its own
  // stack.
  explicit EngineLineSink(EngineCore& engine) : m_Engine(engine) {}
  void Line(const float from[3], const float to[3], const float fromColor[3], const float toColor[3]) override {
    DrawLine(m_Engine, from[0], from[1], from[2], to[0], to[1], to[2], fromColor[0], fromColor[1], fromColor[2],
             toColor[0], toColor[1], toColor[2]);
  }

 private:
  EngineCore& m_Engine;
};

// Draws three solid-coloured segments from origin to origin plus each axis vector, so a line's
// length is its vector's length. For example, origin (1, 2, 3) and x (1, 0, 0) give a red line
// ending at (2, 2, 3).
void AxisLines(DebugLineSink& sink, const float origin[3], const float x[3], const float y[3], const float z[3]) {
  const float* axes[3] = {x, y, z};
  const float* colors[3] = {kAxisX, kAxisY, kAxisZ};
  for (int a = 0; a < 3; a++) {
    const float end[3] = {origin[0] + axes[a][0], origin[1] + axes[a][1], origin[2] + axes[a][2]};
    sink.Line(origin, end, colors[a], colors[a]);
  }
}

// Axes and bounds of every instance that lies in the camera's side planes.
void DrawInstances(EngineCore& engine, const Camera_Struct* camera, DebugLineSink& sink) {
  PointerArray& list = engine.m_Instances.m_List;
  // Walks the first m_Count slots, skipping empty slots and instances that IsInstanceVisible
  // rejects.
  for (int i = 0; i < engine.m_Instances.m_Count; i++) {
    auto* instance = static_cast<Instance_Struct*>(list.getValue_warning(i));
    if (!instance || !IsInstanceVisible(camera, instance, false, false)) continue;
    const float* system = instance->m_System;
    // Elements 12 to 14 of m_System are the position, and the rows starting at 0, 4 and 8 are
    // drawn as the x, y and z axes.
    AxisLines(sink, system + 12, system, system + 4, system + 8);
    // A missing model counts as culling type 0, so only the axes are drawn; the same holds for any
    // type other than 1 or 2.
    const int culling = instance->m_pModel ? instance->m_pModel->Model.m_CullingType : 0;
    if (culling == 1) {
      float corners[8][3];
      GetInstanceBoxCorners(instance, corners);
      for (const auto& edge : kBoxEdges) sink.Line(corners[edge[0]], corners[edge[1]], kWhite, kWhite);
    } else if (culling == 2) {
      const float radius = GetInstanceRadius(instance);
      // The slot's sort value serves as the camera distance that sets the sphere's segment count.
      const int n = SphereSegmentFactor(camera, radius, list.getSortValue_warning(i));
      DrawSphereCircles(sink, n, system + 12, radius, kWhite);
    }
  }
}

// The physics world draws what lies near the camera: its debug-draw box is the view volume
// up to R, cut to the cube of half size R around the camera. A world that keeps the box alone
// (build 10) takes neither the camera's position nor R.
void DrawPhysics(EngineCore& engine, const Camera_Struct* camera) {
  // A world of another type, or no world at all, makes dynamic_cast yield null, so nothing is
  // drawn and the mode is left untouched.
  auto* world = dynamic_cast<ModifiedWorldBase*>(engine.m_pDynamicsWorld);
  btIDebugDraw* drawer = engine.m_pDebugDrawer;
  if (!world || !drawer) return;
  int mode = 0;
  for (const PhysicsView& view : kPhysicsViews)
    if (camera->m_DebugViewVisibility & view.bit) mode |= view.mode;
  drawer->setDebugMode(mode);

  const float r = engine.m_DebugDrawRadius;
  float corners[8][3], lo[3], hi[3];
  // An orthogonal camera's volume runs from -r to r along the view axis, so the box also covers
  // what lies behind the camera. A perspective camera's volume starts at its apex.
  GetFrustumCorners(camera, camera->m_Orthogonal ? -r : 0.0f, r, corners);
  GetCornerBounds(corners, lo, hi);
  const float* p = camera->m_Position;
  // The cube's centre and half size are stored separately from the clipped box built below.
  world->StoreDebugDrawCube(btVector4(p[0], p[1], p[2], 0.0f), r);
  float boxMin[3], boxMax[3];
  // The clipped box is the intersection of the frustum bounds with [p - r, p + r]. Take a camera
  // at the origin looking along +z, half tangents 2 and 0.5, and r = 10. The frustum spans x ±20,
  // y ±5 and z 0..10, and the cube cuts x to ±10, giving (-10, -5, 0)..(10, 5, 10).
  for (int a = 0; a < 3; a++) {
    boxMin[a] = MaxValue(lo[a], p[a] - r);
    boxMax[a] = hi[a] < p[a] + r ? hi[a] : p[a] + r;
  }
  world->m_DebugDrawBoxMin = btVector4(boxMin[0], boxMin[1], boxMin[2], 0.0f);
  world->m_DebugDrawBoxMax = btVector4(boxMax[0], boxMax[1], boxMax[2], 0.0f);
  world->debugDrawWorld();
  // Resetting to 0 leaves the drawer with no mode outside this call.
  drawer->setDebugMode(0);
}

}  // namespace

void DrawLine(EngineCore& engine, float startX, float startY, float startZ, float endX, float endY, float endZ,
              float startRed, float startGreen, float startBlue, float endRed, float endGreen, float endBlue) {
  MessageQueue* queue = engine.m_pMessageQueue;
  gpu::DeviceContext* context = engine.m_pImmediateContext;
  QueueGuard(engine.m_pStepFault, queue,
             u"Access violation in DrawLine while filling the CPU vertex buffer. Report how you got this error if you found it in the latest version of the graphics engine.",
             [&] {
               // Only the CPU copy changes here; the GPU sees it after the map step below.
               engine.m_DebugLineVertices[0] = {{startX, startY, startZ}, {startRed, startGreen, startBlue}};
               engine.m_DebugLineVertices[1] = {{endX, endY, endZ}, {endRed, endGreen, endBlue}};
             });
  // A buffer that cannot be mapped (or a missing device) draws no line rather than a stale one.
  bool mapped = false;
  QueueGuard(engine.m_pStepFault, queue,
             u"Access violation in DrawLine while moving the vertex buffer to the graphics card. Report how you got this error if you found it in the latest version of the graphics engine.",
             [&] {
               gpu::Buffer* buffer = engine.m_pDebugLineVertexBuffer;
               if (!context || !buffer) return;
               gpu::D3D11_MAPPED_SUBRESOURCE target;
               // WRITE_DISCARD replaces the whole buffer, so the full two-vertex array is copied
               // each time.
               if (gpu::FAILED(context->Map(buffer, 0, gpu::D3D11_MAP_WRITE_DISCARD, 0, &target)) || !target.pData)
                 return;
               std::memcpy(target.pData, engine.m_DebugLineVertices, sizeof engine.m_DebugLineVertices);
               context->Unmap(buffer, 0);
               mapped = true;
             });
  // Binding and drawing are skipped unless the copy completed, so a failed map never draws the
  // previous line.
  if (!mapped) return;
  QueueGuard(engine.m_pStepFault, queue,
             u"Access violation in DrawLine while assigning the vertex buffer. Report how you got this error if you found it in the latest version of the graphics engine.",
             [&] {
               // The buffer is rebound for every line; DrawLine relies on the shaders and
               // line-list topology that DebugDraw bound.
               context->IASetVertexBuffers(0, 1, &engine.m_pDebugLineVertexBuffer, &engine.m_DebugLineStride,
                                           &engine.m_DebugLineOffset);
             });
  QueueGuard(engine.m_pStepFault, queue,
             u"Access violation in DrawLine while drawing the line. Report how you got this error if you found it in the latest version of the graphics engine.",
             [&] { context->Draw(2, 0); });
}

void DebugDraw(EngineCore& engine, Camera_Struct* camera) {
  MessageQueue* queue = engine.m_pMessageQueue;
  gpu::DeviceContext* context = engine.m_pImmediateContext;
  // Without a camera or a device context nothing is bound or drawn.
  if (!camera || !context) return;
  QueueGuard(engine.m_pStepFault, queue,
             u"Access violation in DebugDraw while updating the every debug draw constant buffer. Report how you got this error if you found it in the latest version of the graphics engine.",
             [&] {
               Matrix4 view, projection;
               std::memcpy(view.m, camera->m_WorldToCamera_NoRefraction, sizeof view.m);
               std::memcpy(projection.m, camera->m_CameraToImage, sizeof projection.m);
               // The combined view-then-projection matrix goes through MatrixFromColumns before
               // upload, and the whole constant buffer is replaced.
               const Matrix4 worldToImage = MatrixFromColumns(MultiplyMatrices(view, projection).m);
               context->UpdateSubresource(engine.m_pCBEveryDebugRender, 0, nullptr, worldToImage.m, 0, 0);
             });
  // The same buffer sits in slot 0 of both the vertex and pixel stages.
  QueueGuard(engine.m_pStepFault, queue,
             u"Access violation in DebugDraw while assigning the every debug draw constant buffer to the vertex shader. Report how you got this error if you found it in the latest version of the graphics engine.",
             [&] { context->VSSetConstantBuffers(0, 1, &engine.m_pCBEveryDebugRender); });
  QueueGuard(engine.m_pStepFault, queue,
             u"Access violation in DebugDraw while assigning the every debug draw constant buffer to the pixel shader. Report how you got this error if you found it in the latest version of the graphics engine.",
             [&] { context->PSSetConstantBuffers(0, 1, &engine.m_pCBEveryDebugRender); });
  QueueGuard(engine.m_pStepFault, queue,
             u"Access violation in DebugDraw while selecting the input layout. Report how you got this error if you found it in the latest version of the graphics engine.",
             [&] { context->IASetInputLayout(engine.m_LineVS.pInputLayout); });
  QueueGuard(engine.m_pStepFault, queue,
             u"Access violation in DebugDraw while selecting the vertex shader. Report how you got this error if you found it in the latest version of the graphics engine.",
             [&] { context->VSSetShader(engine.m_LineVS.pVS, nullptr, 0); });
  QueueGuard(engine.m_pStepFault, queue,
             u"Access violation in DebugDraw while selecting the pixel shader. Report how you got this error if you found it in the latest version of the graphics engine.",
             [&] { context->PSSetShader(engine.m_LinePS, nullptr, 0); });
  // Only this step and the topology step end DebugDraw when they fail. A failure in any other step
  // queues its message and drawing goes on.
  if (!QueueGuard(engine.m_pStepFault, queue,
                  u"Access violation in DebugDraw while removing the geometry shader. Report how you got this error if you found it in the latest version of the graphics engine.\n",
                  [&] { context->GSSetShader(nullptr, nullptr, 0); }))
    return;
  QueueGuard(engine.m_pStepFault, queue,
             u"Access violation in DebugDraw while selecting the double face raster state. Report how you got this error if you found it in the latest version of the graphics engine.",
             [&] { context->RSSetState(engine.m_StateDoubleFaceNoDepthClip); });
  if (!QueueGuard(engine.m_pStepFault, queue,
                  u"Access violation while selecting a line list. Report how you got this error if you found it in the latest version of the graphics engine.\n",
                  [&] { context->IASetPrimitiveTopology(gpu::D3D11_PRIMITIVE_TOPOLOGY_LINELIST); }))
    return;
  EngineLineSink sink(engine);
  DebugDraw_Views(engine, camera, sink);
}

void DebugDraw_Views(EngineCore& engine, const Camera_Struct* camera, DebugLineSink& sink) {
  const unsigned views = camera->m_DebugViewVisibility;
  // View bit 1 draws unit axes at the world origin, independent of any instance.
  if (views & kViewWorldAxes) {
    constexpr float origin[3] = {0, 0, 0}, x[3] = {1, 0, 0}, y[3] = {0, 1, 0}, z[3] = {0, 0, 1};
    AxisLines(sink, origin, x, y, z);
  }
  // A fault while walking the instances is caught here with its own message; the physics step
  // below has no such guard at this level.
  if (views & kViewInstances)
    QueueGuard(engine.m_pStepFault, engine.m_pMessageQueue, u"DebugDraw: Access violation was detected when debug drawing instances.",
               [&] { DrawInstances(engine, camera, sink); });
  if (views & kViewsOfPhysics) DrawPhysics(engine, camera);
}

void GetFrustumCorners(const Camera_Struct* camera, float nearDistance, float farDistance, float corners[8][3]) {
  const float* view = camera->m_WorldToCamera_NoRefraction;
  const float* p = camera->m_Position;
  const bool orthogonal = camera->m_Orthogonal != 0;
  const float sx = camera->m_HorizontalHalfTangent, sy = camera->m_VerticalHalfTangent;
  int c = 0;
  // The first four corners are at nearDistance and the last four at farDistance, in the sign order
  // (+,+), (+,-), (-,+), (-,-).
  for (float t : {nearDistance, farDistance}) {
    // An orthogonal camera's spread stays at the half tangents at every distance; a perspective
    // camera's spread grows with t. For example, tangents 1 and 0.5 at t = 10 give offsets ±10 and
    // ±5.
    const float spreadX = orthogonal ? sx : t * sx, spreadY = orthogonal ? sy : t * sy;
    for (float a : {1.0f, -1.0f})
      for (float b : {1.0f, -1.0f}) {
        // Columns 0, 1 and 2 of the view's 3 x 3 block are the right, up and viewing axes.
        for (int k = 0; k < 3; k++)
          corners[c][k] = p[k] + t * view[4 * k + 2] + a * spreadX * view[4 * k] + b * spreadY * view[4 * k + 1];
        c++;
      }
  }
}

void GetCornerBounds(const float corners[8][3], float minimum[3], float maximum[3]) {
  // Both bounds start at the first corner, so min ≤ max always holds and the else-if can never
  // skip a needed update.
  for (int k = 0; k < 3; k++) minimum[k] = maximum[k] = corners[0][k];
  for (int i = 1; i < 8; i++)
    for (int k = 0; k < 3; k++) {
      if (corners[i][k] < minimum[k])
        minimum[k] = corners[i][k];
      else if (corners[i][k] > maximum[k])
        maximum[k] = corners[i][k];
    }
}

int SphereSegmentFactor(const Camera_Struct* camera, float radius, float distance) {
  if (camera->m_Orthogonal) return 4;
  // Distance is clamped to at least 0.001, so a zero or negative distance gives a huge ratio and
  // thus 8. For example, radius 1 at distance 10 gives trunc(4.0) = 4.
  const double ratio = std::trunc(double(radius) * 40.0 / double(MaxValue(0.001f, distance)));
  // Compared as a double first, so that a huge or undefined ratio never becomes an int.
  if (ratio > 8.0) return 8;
  if (ratio >= 2.0) return int(ratio);
  return 2;
}

void DrawSphereCircles(DebugLineSink& sink, int n, const float center[3], float radius, const float color[3]) {
  // For example, n = 1 gives 4 segments of 90 degrees each.
  const int segments = 4 * (n < 1 ? 1 : n);
  const double fullTurn = double(6.2831855f);
  const float cx = center[0], cy = center[1], cz = center[2], r = radius;
  for (int i = 0; i < segments; i++) {
    // Angles come from i / segments rather than by adding steps, so the last segment ends at the
    // full turn and the circle closes.
    const float a0 = float(double(i) / double(segments) * fullTurn);
    const float a1 = float(double(i + 1) / double(segments) * fullTurn);
    const float s0 = std::sin(a0), k0 = std::cos(a0), s1 = std::sin(a1), k1 = std::cos(a1);
    // All three circles begin at angle 0. The first, in plane z = c.z, starts at c + (0, r, 0);
    // the other two start at c + (0, 0, r).
    const float lines[3][2][3] = {
        {{cx + r * s0, cy + r * k0, cz}, {cx + r * s1, cy + r * k1, cz}},
        {{cx + r * s0, cy, cz + r * k0}, {cx + r * s1, cy, cz + r * k1}},
        {{cx, cy + r * s0, cz + r * k0}, {cx, cy + r * s1, cz + r * k1}},
    };
    for (const auto& line : lines) sink.Line(line[0], line[1], color, color);
  }
}
