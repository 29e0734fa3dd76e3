// The shadow pass of one light: its region of the depth atlas, its camera, its per-render
// constants, and the shadow casters drawn into the region.
#include "engine/render/ShadowPass.h"

#include <cmath>
#include <cstring>

#include "engine/core/EngineCore.h"
#include "engine/core/Guard.h"
#include "engine/core/VectorMath.h"
#include "engine/models/ModelStructs.h"
#include "engine/render/ConstantBuffers.h"
#include "engine/render/DepthAtlasQuadAllocator.h"
#include "engine/render/InstanceDrawing.h"
#include "engine/render/RenderPasses.h"

namespace {

Float3 ToFloat3(const float v[3]) { return {v[0], v[1], v[2]}; }
// A byte copy, so each float[16] keeps Matrix4's element order.
void CopyMatrix(float to[16], const Matrix4& from) { std::memcpy(to, from.m, sizeof from.m); }
// The light camera's cbEveryRender; the light list is left empty.
void FillEveryRender(EngineCore& engine, const LightSource_Struct& light, const Camera_Struct& camera,
                     float width, float height, CBEveryRender& cb) {
  FillCameraBlock(camera, cb);
  const float* fog = engine.m_BackgroundColor;
  cb.FogColor = {fog[0], fog[1], fog[2], fog[3]};
  // x holds the far distance and z the near one, the same values MakeLightCamera gives the light
  // camera's range.
  cb.SceneSettingsA = {light.Radius, 0.0f, light.NearClip, 0.0f};
  cb.AmbientLight = {1.0f, 1.0f, 1.0f};
  cb.NumberOfLights = 0;
  cb.Dimensions = {width, height};
  cb.GlobalTime = engine.m_GlobalTime;
}

}  // namespace

Camera_Struct MakeLightCamera(const LightSource_Struct& light) {
  Camera_Struct c;
  const Float3 position = ToFloat3(light.Pos);
  for (int i = 0; i < 3; ++i) {
    c.m_Position[i] = light.Pos[i];
    // The target is one ZAxis step ahead, so the view looks along ZAxis with YAxis as up.
    c.m_Target[i] = light.Pos[i] + light.ZAxis[i];
    c.m_Up[i] = light.YAxis[i];
  }
  const Matrix4 view = LookAtSystem(position, ToFloat3(c.m_Target), ToFloat3(c.m_Up));
  CopyMatrix(c.m_WorldToCamera_NoRefraction, view);
  CopyMatrix(c.m_WorldToCamera, view);
  c.m_Orthogonal = light.Orthogonal;
  c.m_FieldOfViewIsVertical = 1;
  c.m_HasCuttingPlane = 0;
  for (float& p : c.m_CuttingPlane) p = 0.0f;
  c.m_RefractiveMultiplier = 1.0f;
  const float n = light.NearClip, f = light.Radius;
  c.m_Near = n;
  c.m_Far = f;
  Matrix4 projection{};
  if (light.Orthogonal) {
    c.m_FieldOfView = 0.0f;
    c.m_HorizontalHalfTangent = c.m_VerticalHalfTangent = 0.0f;
    c.m_HalfWidth = light.WidthSlope;
    c.m_HalfHeight = light.HeightSlope;
    // x from -HalfWidth to HalfWidth maps to -1 to 1; the doubled form equals 1 / HalfWidth.
    projection(0, 0) = 2.0f / (2.0f * c.m_HalfWidth);
    projection(1, 1) = 2.0f / (2.0f * c.m_HalfHeight);
    // Depth is (z - n) / (f - n): with near 0 and far 20, a point 8.5 in front of the sun lands at
    // 0.425.
    projection(2, 2) = 1.0f / (f - n);
    projection(3, 2) = -n / (f - n);
    projection(3, 3) = 1.0f;
  } else {
    // The vertical field of view comes from the height slope: a slope of 1 gives 90 degrees, and
    // slopes 0.5 and 1 an aspect of 0.5.
    c.m_FieldOfView = 2.0f * std::atan(light.HeightSlope);
    c.m_HorizontalHalfTangent = light.WidthSlope;
    c.m_VerticalHalfTangent = light.HeightSlope;
    c.m_HalfWidth = c.m_HalfHeight = 0.0f;
    projection = PerspectiveProjection(c.m_FieldOfView, light.WidthSlope / light.HeightSlope, n, f);
  }
  CopyMatrix(c.m_CameraToImage, projection);
  return c;
}

bool NeedsShadowMap(const LightSource_Struct& light) {
  // Transparency 0.999 or more means no map; a light already holding a region is skipped, so its
  // map stays as drawn until HasShadowAllocation is reset.
  return light.ShadowTransparency < 0.999f && light.CanCastShadows == 1 && light.HasShadowAllocation == 0;
}

void RenderLightShadow(EngineCore& engine, LightSource_Struct* light) {
  if (!light || !NeedsShadowMap(*light)) return;
  DepthBuffer& atlas = engine.m_DepthAtlas;
  // Without an atlas to draw into, a region would be a map that does not exist: the light stays
  // shadowless rather than reading an empty atlas as full shadow.
  if (!atlas.pDepthStencilView || !engine.m_pDepthAltasQuadAllocator) return;

  // A MaxU below -0.5 marks a refusal; the light keeps HasShadowAllocation 0, so NeedsShadowMap
  // lets it try again on the next render.
  const DepthAtlasRegion region = engine.m_pDepthAltasQuadAllocator->AllocateRegion(light->ResolutionGroup);
  if (region.MaxU < -0.5f) {
    engine.m_DepthAtlasAllocationDenied = 1;
    return;
  }
  // The fraction of the atlas taken, e.g. 0.0625 for resolution group 2.
  engine.m_PartAllocatedOfDepthAtlas += DepthAtlasAreaOfLevel(light->ResolutionGroup);
  // Stored as MinU, MaxU, MinV, MaxV in atlas coordinates 0 to 1.
  light->DepthAtlasRect[0] = region.MinU;
  light->DepthAtlasRect[1] = region.MaxU;
  light->DepthAtlasRect[2] = region.MinV;
  light->DepthAtlasRect[3] = region.MaxV;
  light->HasShadowAllocation = 1;

  const Camera_Struct lightCamera = MakeLightCamera(*light);
  // A sun's ZWCorrection carries its OutsideIntensity and FadeSize; a perspective light's carries
  // the projection's depth scale and offset, 10/9.5 and -5/9.5 for near 0.5 and far 10.
  if (light->Orthogonal) {
    light->ZWCorrection[0] = light->OutsideIntensity;
    light->ZWCorrection[1] = light->FadeSize;
  } else {
    light->ZWCorrection[0] = lightCamera.m_CameraToImage[4 * 2 + 2];
    light->ZWCorrection[1] = lightCamera.m_CameraToImage[4 * 3 + 2];
  }
  const float atlasWidth = float(atlas.Width), atlasHeight = float(atlas.Height);
  CBEveryRender everyRender = {};
  FillEveryRender(engine, *light, lightCamera, (region.MaxU - region.MinU) * atlasWidth,
                  (region.MaxV - region.MinV) * atlasHeight, everyRender);
  gpu::DeviceContext* context = engine.m_pImmediateContext;
  UploadEveryRender(engine, everyRender);

  // The viewport is square and sized from the width alone: a 0.75 to 1 region of a 2048 atlas
  // gives 512, and slopes 0.5 and 1 give 1 * 7.5 / 512 = 0.0146484375.
  const float size = atlasWidth * (region.MaxU - region.MinU);
  light->ShadowOffset = MaxValue(light->WidthSlope, light->HeightSlope) * 7.5f / size;
  // A single null colour target, so only depth is written, into the atlas's depth view.
  gpu::RenderTargetView* noColor = nullptr;
  context->OMSetRenderTargets(1, &noColor, atlas.pDepthStencilView);
  // The region's top-left corner in texels, e.g. (1536, 1536) for the 0.75 to 1 region of a 2048
  // atlas.
  DefineViewport(engine, atlasWidth * region.MinU, atlasHeight * region.MinV, size, size);
  RenderOneStep(engine, lightCamera);
}

void RenderOneStep(EngineCore& engine, const Camera_Struct& lightCamera) {
  // Each guard runs its step and, when the step faults, queues the step's text and lets the caller
  // go on.
  const CallGuards guard{engine.m_pStepFault, engine.m_pMessageQueue, nullptr};
  guard(u"RenderOneStep: Access violation was detected when choosing the filter.", [&] { SetAlphaBlending(engine, 0); });
  guard(u"RenderOneStep: Access violation was detected when rendering shadows.", [&] {
    engine.m_pImmediateContext->OMSetDepthStencilState(engine.m_pDepthStencilDefault, 0);
    StructCollection& instances = engine.m_Instances;
    for (int i = 0; i < instances.m_Count; ++i) {
      Instance_Struct* instance = instances.Get<Instance_Struct>(i);
      // Skips empty slots, instances hidden in channel 1 and those the light camera cannot see.
      if (!instance || !instance->m_Visibility[1] || !IsInstanceVisible(&lightCamera, instance, true, true)) continue;
      // Guarded per instance, so a fault in one caster is reported and the loop moves on to the
      // next.
      guard(u"RenderOneStep: Access violation was detected when rendering a shadow.",
            [&] { RenderShadow(engine, instance); });
    }
  });
}

// Steps 2 and 3 go on to the next step when they fail; the render in the model class is the last.
void RenderShadow(EngineCore& engine, Instance_Struct* instance) {
  const CallGuards guard{engine.m_pStepFault, engine.m_pMessageQueue, nullptr};
  Model_Struct* model = nullptr;
  // Reading the model is guarded on its own; after a fault model stays null and nothing is drawn.
  guard(u"RenderShadow: Access violation was detected when getting the current model.",
        [&] { model = instance->m_pModel; });
  if (!model) return;
  guard(u"RenderShadow: Access violation was detected after getting the current model.", [&] {
    const float* color = instance->m_Color;
    guard(u"RenderShadow: Access violation was detected when updating per object constant buffer.", [&] {
      engine.FillInstanceConstantBuffers(instance, model->Model, color[0], color[1], color[2], color[3]);
    });
    guard(u"RenderShadow: Access violation was detected when flipping faces on mirrored objects.", [&] {
      // Mirrored instances take the back-face state, so they cast with their other side: a
      // one-sided box's shadow then starts at the inside of its bottom, not the outside of its
      // top.
      engine.m_pImmediateContext->RSSetState(instance->m_Mirrored ? engine.m_StateBackFace : engine.m_StateFrontFace);
    });
    guard(u"RenderShadow: Access violation was detected when rendering in the model class.", [&] {
      // Channel 1 is the shadow channel; skipPartsWithoutShader leaves out parts with no channel-1
      // shader, so such an instance casts nothing.
      model->Model.Render(engine, {.shaderChannel = 1,
                                   .defaultMaterialShader = engine.m_pDefaultMaterialShader,
                                   .defaultTexture = engine.m_pDefaultTexture,
                                   .overrides = instance->m_TextureOverrides,
                                   .detailLevel = instance->m_DetailLevel,
                                   .skipPartsWithoutShader = true});
    });
  });
}
