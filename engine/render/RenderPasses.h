// The operations the renderer's families call across one another while a scene is drawn: the
// camera's matrices and viewport, the visibility tests, the drawing of one instance, the shadow
// pass of one light and the debug views. Each family defines its own.
#pragma once

class EngineCore;
struct CBEveryRender;
struct Camera_Struct;
struct Instance_Struct;
struct LightSource_Struct;
struct Shader_Struct;
struct CBEveryRender;

// ---- cameras and the render pipeline (ResizeResultSurface is in DrawSurfaces.h) ----
// Fills the camera's matrices, half tangents, near and far for an output of the given aspect
// ratio (width / height).
void PrepareCamera(EngineCore& engine, Camera_Struct* camera, float aspect);
// One viewport (x, y, width, height) with depth range 0 to 1.
void DefineViewport(EngineCore& engine, float x, float y, float width, float height);
// Writes cbEveryRender and tells the device which light types its light list holds, so that the
// material shaders are compiled for those types only.
void UploadEveryRender(EngineCore& engine, const CBEveryRender& cb);
// Presents the swap chain and marks it presented.
void PresentSwapChain(EngineCore& engine);
// The camera's part of the per-render constants: its matrices (transposed for the shaders'
// row vectors), world-to-image, position and cutting plane. The scene's camera and a light's
// camera both fill it here.
void FillCameraBlock(const Camera_Struct& camera, CBEveryRender& block);

// ---- visibility ----
// True when the light (its shader block) can affect the camera's view.
bool IsBoundingShapeVisible(const Camera_Struct* camera, const LightSource_Struct* light);
// Keeps the light's VisibleInLastRender for the camera being rendered (enabled and its bounding
// shape visible) and answers it.
bool UpdateLightVisibility(const Camera_Struct* camera, LightSource_Struct& light);
// True when the instance may be visible to the camera.
bool IsInstanceVisible(const Camera_Struct* camera, const Instance_Struct* instance,
                       bool testFarPlane, bool testCuttingPlane);
// The instance's world-space bounding sphere radius and its eight world-space box corners
// (x, y, z each).
float GetInstanceRadius(const Instance_Struct* instance);
void GetInstanceBoxCorners(const Instance_Struct* instance, float corners[8][3]);

// ---- instance drawing ----
// How one instance is drawn: the shaders of the channel (or the override), the filter index
// (1 blends with the alpha filter), the rendering method (0 faces by the instance's winding,
// 1 wire frame, 2 both faces), the part (-1 for all parts) and the instance colour.
struct DrawInstanceOptions {
  int shaderChannel = 0;
  Shader_Struct* shaderOverride = nullptr;
  int filterIndex = 0;
  int renderingMethod = 0;
  int part = -1;
  float color[4] = {1.0f, 1.0f, 1.0f, 1.0f};
};
void DrawInstance(EngineCore& engine, Instance_Struct* instance, const DrawInstanceOptions& options);

// ---- light sources and shadows ----
// Whether the light, visible in this render, casts shadows that have no depth map yet (maps are
// kept until the shadows are cleared).
bool NeedsShadowMap(const LightSource_Struct& light);
// The shadow pass of one light that needs a shadow map: its region of the depth atlas and the
// shadow casters drawn into it.
void RenderLightShadow(EngineCore& engine, LightSource_Struct* light);

// ---- debug drawing ----
// Draws the camera's debug views into the bound render target.
void DebugDraw(EngineCore& engine, Camera_Struct* camera);
