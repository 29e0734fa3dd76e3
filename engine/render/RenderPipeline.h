// The camera render pipeline: one function of 21 guarded steps that renders a whole scene or a
// single instance from a camera into a draw surface, and the steps other passes share.
#pragma once
#include "engine/render/RenderRecords.h"

class EngineCore;

// What one render draws: a scene (instance null) or one instance with its own settings.
struct CameraRenderRequest {
  Camera_Struct* camera = nullptr;
  DrawSurface_Struct* output = nullptr;
  int shaderChannel = 0;
  Instance_Struct* instance = nullptr;  // null renders the scene
  Shader_Struct* shaderOverride = nullptr;
  int filterIndex = 0;
  int renderingMethod = 0;
  bool useDepthBuffer = true;
  int part = -1;
  float color[4] = {0.0f, 0.0f, 0.0f, 0.0f};
};

// The 21 steps, each in its own guard: a step that fails queues its message and the next runs.
void Camera_Render(EngineCore& engine, const CameraRenderRequest& request);

// Binds the material constant buffers to the vertex, geometry and pixel stages.
void AssignDefaultResources(EngineCore& engine);
// Clears the surface's current colour target to the background colour and its depth to 1.
void ClearDrawSurface(EngineCore& engine, DrawSurface_Struct* surface);
// Orders the instance collection by the distance of each bounding centre from the camera,
// nearest first, and writes every instance's new index into its header.
void SortInstancesByDistance(EngineCore& engine, const Camera_Struct* camera);
// Pixel-stage t16 (light projection atlas), t17 (depth atlas), t18 (the output's depth copy).
void LoadGlobalTextures(EngineCore& engine, DrawSurface_Struct* output);
