// The camera render pipeline: Camera_RenderScene and Camera_RenderInstance check their arguments
// and run Camera_Render, whose 21 steps bind the constant buffers, update geometry, size and
// clear the output, prepare the camera, render missing shadow maps, fill and upload the
// per-render constant buffer, draw the sky, the solid and the filtered instances, draw the debug
// views, unbind everything, present and swap a double-buffered output.
#include "engine/render/RenderPipeline.h"

#include <cmath>
#include <cstring>

#include "engine/core/CQUELMCtrl.h"
#include "engine/core/DispatchMap.h"
#include "engine/core/Guard.h"
#include "engine/core/VectorMath.h"
#include "engine/models/ModelStructs.h"
#include "engine/render/ConstantBuffers.h"
#include "engine/render/DrawSurfaceLogic.h"
#include "engine/render/DrawSurfaces.h"
#include "engine/render/LightSource.h"
#include "engine/render/RenderPasses.h"
#include "engine/render/ShaderTexts.h"

// The build fails if the constant-buffer struct's size drifts from kSizeCBEveryRender, so the
// image uploaded by UploadEveryRender keeps the size that constant stands for.
static_assert(sizeof(CBEveryRender) == kSizeCBEveryRender);

namespace {

// Valid shader channels are 0 to 15; Camera_RenderScene rejects any other value before a render
// starts.
constexpr int kShaderChannelCount = 16;
// LoadGlobalTextures binds its three views from this slot on, so they occupy pixel-stage slots 16,
// 17 and 18.
constexpr int kGlobalTextureSlot = 16;
constexpr int kDepthCopySlot = kGlobalTextureSlot + 2;  // the output's depth, as LoadGlobalTextures binds it
// Slots 0 to 18, which ends at kDepthCopySlot, so ClearResources also unbinds the global textures,
// including the output's depth copy.
constexpr int kBoundTextureSlots = 19;

// Writes element (r, c) of the row-major source to position 4*c + r. For example, source index 3
// (row 0, column 3) lands at out.m[12].
void ToTransposed(const float rowMajor[16], CBMatrix& out) {
  for (int r = 0; r < 4; r++)
    for (int c = 0; c < 4; c++) out.m[4 * c + r] = rowMajor[4 * r + c];
}

// Copies sizeof(result.m) bytes, so the source must hold at least as many floats as Matrix4::m
// does.
Matrix4 ToMatrix(const float m[16]) {
  Matrix4 result;
  std::memcpy(result.m, m, sizeof(result.m));
  return result;
}

// Returns null for a null instance and for an instance without a model, so callers use a null
// result to mean "nothing to draw".
ModelClass* ModelOf(const Instance_Struct* instance) {
  return instance && instance->m_pModel ? &instance->m_pModel->Model : nullptr;
}

// True when a material shader's pixel stage samples the output's depth. Only then is the copy
// in the extra depth buffer read while instances are drawn, and must be taken as they are.
bool MaterialShadersReadDepthCopy(EngineCore& e) {
  // Scans the whole shader collection on every call. A render can call it up to three times: from
  // StepClear, LoadGlobalTextures and RenderTwoSteps.
  for (int i = 0; i < e.m_Shaders.m_Count; i++) {
    const Shader_Struct* shader = e.m_Shaders.Get<Shader_Struct>(i);
    // Null slots, non-material shaders and shaders without a pixel stage cannot sample the copy,
    // so they are skipped.
    if (!shader || shader->m_ShaderType != ShaderKind_Material || !shader->m_pPS) continue;
    for (const gpu::ShaderReflection::SamplerPair& pair : shader->m_pPS->Reflection().samplers)
      if (pair.texSlot == kDepthCopySlot) return true;
  }
  return false;
}

// One render in progress: the request and the constant-buffer image built on the stack.
struct RenderState {
  // The three references are valid only inside Camera_Render, where the image lives on the stack.
  EngineCore& engine;
  const CameraRenderRequest& request;
  CBEveryRender& image;
  // A request with no instance is a scene render. Most steps branch on this: some do work only for
  // scenes, others behave differently for the two kinds.
  bool scene() const { return request.instance == nullptr; }
};

void StepAssignDefaultResources(RenderState& s) { AssignDefaultResources(s.engine); }

// A scene render updates every model. An instance render updates only that instance's model, or
// nothing if it has none.
void StepUpdateGeometry(RenderState& s) {
  if (s.scene()) {
    s.engine.UpdateModels();
  } else if (ModelClass* model = ModelOf(s.request.instance)) {
    model->UpdateGeometry();
  }
}

// Resizing comes before the clear and before PrepareCamera, which reads the output's width and
// height.
void StepResize(RenderState& s) { ResizeResultSurface(s.engine, s.request.output); }

// Only scene renders clear, so an instance render draws over what the surface already holds.
void StepClear(RenderState& s) {
  if (!s.scene()) return;
  // An owed copy of the last scene's depth is replaced by this render's before anything but this
  // render's own shaders could read it.
  DrawSurface_Struct& out = *s.request.output;
  // The owed flag is reset even when no copy is taken, because the clear below replaces the depth
  // the copy would have come from.
  if (MaterialShadersReadDepthCopy(s.engine)) DrawSurface_TakeOwedDepthCopy(s.engine, out);
  out.m_DepthCopyOwed = 0;
  ClearDrawSurface(s.engine, &out);
}

void StepPrepareCamera(RenderState& s) {
  const DrawSurface_Struct& out = *s.request.output;
  // The aspect ratio is width over height; a 192 by 128 surface gives 1.5.
  PrepareCamera(s.engine, s.request.camera, float(out.m_Width) / float(out.m_Height));
}

// Every light's visibility for this render, and the shadow pass of each visible light that
// needs a shadow map.
void StepRenderDepthMaps(RenderState& s) {
  // Instance renders skip this pass, which is consistent with StepLightSources giving them an
  // empty light list.
  if (!s.scene()) return;
  StructCollection& lights = s.engine.m_LightSources;
  for (int i = 0; i < lights.m_Count; i++) {
    LightSource_Struct* light = lights.Get<LightSource_Struct>(i);
    // The && means visibility is updated for every non-null light. A shadow pass runs only for
    // lights that are visible and need a map.
    if (light && UpdateLightVisibility(s.request.camera, *light) && NeedsShadowMap(*light))
      RenderLightShadow(s.engine, light);
  }
}

void StepGlobalSettings(RenderState& s) {
  const EngineCore& e = s.engine;
  // The background colour is also the fog colour, so fog fades geometry toward whatever the clear
  // fills the surface with.
  const float* fog = e.m_BackgroundColor;
  s.image.FogColor = {fog[0], fog[1], fog[2], fog[3]};
  // The components go in as far plane, maximum fog intensity, near plane, then zero in the fourth.
  s.image.SceneSettingsA = {e.m_FarClipPlane, e.m_MaxFogIntensity, e.m_NearClipPlane, 0.0f};
  // An instance render gets white ambient light and no lights, so the instance is lit by ambient
  // alone, at full strength.
  s.image.AmbientLight = s.scene() ? CBFloat3{e.m_AmbientLight[0], e.m_AmbientLight[1], e.m_AmbientLight[2]}
                                   : CBFloat3{1.0f, 1.0f, 1.0f};
  s.image.GlobalTime = e.m_GlobalTime;
  s.image.Padding_EveryRender = 0.0f;
}

void StepSurfaceSettings(RenderState& s) {
  // The output's size in pixels, as floats.
  s.image.Dimensions = {float(s.request.output->m_Width), float(s.request.output->m_Height)};
}

void StepCameraSettings(RenderState& s) { FillCameraBlock(*s.request.camera, s.image); }

// The first 64 visible lights in collection order; a shadow caster without a depth map goes in
// as its shadowless kind. Lights past the 64th are not looked at and count as culled.
void StepLightSources(RenderState& s) {
  // Instance renders upload no lights. Their Lights array keeps the zeros written by the memset in
  // Camera_Render.
  if (!s.scene()) {
    s.image.NumberOfLights = 0;
    return;
  }
  StructCollection& lights = s.engine.m_LightSources;
  int n = 0;
  // The loop stops once n reaches kMaxNumberOfLights. With 70 lights of which 50 are visible, n is
  // 50 and 20 count as culled. With all 70 visible, n is 64 and the 6 lights never examined also
  // count as culled. Null slots count as culled too.
  for (int i = 0; i < lights.m_Count && n < kMaxNumberOfLights; i++) {
    const LightSource_Struct* light = lights.Get<LightSource_Struct>(i);
    if (!light || !light->VisibleInLastRender) continue;
    LightSource_CopyShaderBlock(*light, &s.image.Lights[n]);
    n++;
  }
  s.image.NumberOfLights = n;
  s.engine.m_LastNumberOfVisibleLightSources = n;
  s.engine.m_LastNumberOfCulledLightSources = lights.m_Count - n;
}

// The upload has to follow all four fill steps and precede any drawing that reads the buffer.
void StepUploadConstants(RenderState& s) { UploadEveryRender(s.engine, s.image); }

void StepChooseRenderTarget(RenderState& s) {
  DrawSurface_Struct& out = *s.request.output;
  // Scene renders draw into the current colour input. Instance renders draw into the latest one,
  // which holds the last swapped-in scene. Without useDepthBuffer, no depth view is bound at all.
  if (!s.scene() && s.request.useDepthBuffer) DrawSurface_TakeOwedDepthCopy(s.engine, out);
  gpu::RenderTargetView* target = s.scene() ? out.m_pCurrentColorInput : out.m_pLatestColorInput;
  s.engine.m_pImmediateContext->OMSetRenderTargets(1, &target,
                                                   s.request.useDepthBuffer ? out.m_pDepthStencilView : nullptr);
}

void StepViewport(RenderState& s) {
  // The viewport spans the whole output.
  DefineViewport(s.engine, 0.0f, 0.0f, float(s.request.output->m_Width), float(s.request.output->m_Height));
}

void StepSortInstances(RenderState& s) {
  // Only scene renders reorder m_Instances. RenderInstanceClass then walks that order forward for
  // solid instances and backward for filtered ones.
  if (s.scene()) SortInstancesByDistance(s.engine, s.request.camera);
}

void StepGlobalTextures(RenderState& s) { LoadGlobalTextures(s.engine, s.request.output); }

void StepRenderInstances(RenderState& s) {
  const CameraRenderRequest& r = s.request;
  if (s.scene()) {
    // A scene render draws the sky, the solid instances and the filtered instances through
    // RenderTwoSteps.
    s.engine.RenderTwoSteps(r.camera, r.shaderChannel, r.output);
    return;
  }
  EngineCore& e = s.engine;
  // Filter index 1 turns off depth writes, so the instance does not hide what is drawn later.
  // Filter index 0 uses the default depth state.
  e.m_pImmediateContext->OMSetDepthStencilState(
      r.filterIndex != 0 ? e.m_pDepthStencilDisableDepthWrite : e.m_pDepthStencilDefault, 0);
  DrawInstance(e, r.instance,
               {.shaderChannel = r.shaderChannel,
                .shaderOverride = r.shaderOverride,
                .filterIndex = r.filterIndex,
                .renderingMethod = r.renderingMethod,
                .part = r.part,
                .color = {r.color[0], r.color[1], r.color[2], r.color[3]}});
}

void StepDebugDraw(RenderState& s) {
  // Debug views are drawn only in scene renders whose camera has a nonzero debug visibility. Depth
  // is unbound so the debug drawing is not depth-tested against the scene.
  if (!s.scene() || s.request.camera->m_DebugViewVisibility == 0) return;
  gpu::RenderTargetView* target = s.request.output->m_pCurrentColorInput;
  s.engine.m_pImmediateContext->OMSetRenderTargets(1, &target, nullptr);
  DebugDraw(s.engine, s.request.camera);
}

// Unbinding targets and textures before present and swap means the output's buffers are no longer
// bound when a later pass reads them.
void StepClearResources(RenderState& s) { s.engine.ClearResources(); }

void StepOutputStatus(RenderState& s) {
  DrawSurface_Struct& out = *s.request.output;
  out.m_HasContent = 1;
  out.m_HasDepthContent = 1;
  const float* projection = s.request.camera->m_CameraToImage;
  // Row-major entries (2,2) and (3,2) of the camera's projection, the terms that map camera depth
  // to stored depth. They are stored with the surface beside its depth content.
  out.m_DepthProjection33 = projection[4 * 2 + 2];
  out.m_DepthProjection43 = projection[4 * 3 + 2];
}

void StepSwapChain(RenderState& s) {
  // Presents only when the output is the final surface and the engine swaps the chain
  // automatically.
  if (s.request.output->m_IsFinalDrawSurface && s.engine.m_AutomaticSwapChain) PresentSwapChain(s.engine);
}

void StepSwapColorBuffers(RenderState& s) {
  // Only scene renders swap, so successive instance renders keep adding to the same latest colour
  // buffer.
  if (s.scene()) DrawSurface_Swap(*s.request.output);
}

struct PipelineStep {
  const char16_t* failure;
  void (*run)(RenderState&);
};

// The array order is the execution order. Resizing precedes the clear and the camera, the four
// fills precede the upload, and ClearResources precedes the present and swap.
constexpr PipelineStep kSteps[] = {
    {u"Camera_Render: Access violation was detected when assigning default resources.", StepAssignDefaultResources},
    {u"Camera_Render: Access violation was detected when updating geometry.", StepUpdateGeometry},
    {u"Camera_Render: Access violation was detected when resizing the result surface.", StepResize},
    {u"Camera_Render: Access violation was detected when clearing the draw surface.", StepClear},
    {u"Camera_Render: Access violation was detected when preparing the camera.", StepPrepareCamera},
    {u"Camera_Render: Access violation was detected when rendering depth maps for light sources.", StepRenderDepthMaps},
    {u"Camera_Render: Access violation was detected when filling the constant buffer with global settings.",
     StepGlobalSettings},
    {u"Camera_Render: Access violation was detected when filling the constant buffer with surface settings.",
     StepSurfaceSettings},
    {u"Camera_Render: Access violation was detected when filling the constant buffer with camera settings.",
     StepCameraSettings},
    {u"Camera_Render: Access violation was detected when filling the constant buffer with light sources.",
     StepLightSources},
    {u"Camera_Render: Access violation was detected when updating the constant buffer.", StepUploadConstants},
    {u"Camera_Render: Access violation was detected when choosing render target.", StepChooseRenderTarget},
    {u"Camera_Render: Access violation was detected when defining the viewport.", StepViewport},
    {u"Camera_Render: Access violation was detected when sorting instances by distance.", StepSortInstances},
    {u"Camera_Render: Access violation was detected when loading global textures.", StepGlobalTextures},
    {u"Camera_Render: Access violation was detected when rendering instances in 2 steps.", StepRenderInstances},
    {u"Camera_Render: Access violation was detected when debug drawing.", StepDebugDraw},
    {u"Camera_Render: Access violation was detected when clearing old resources.", StepClearResources},
    {u"Camera_Render: Access violation was detected when updating the output surface's status.", StepOutputStatus},
    {u"Camera_Render: Access violation was detected when updating the swap chain.", StepSwapChain},
    {u"Camera_Render: Access violation was detected when swapping color buffers in the output surface.",
     StepSwapColorBuffers},
};
// Pins the step count at 21.
static_assert(std::size(kSteps) == 21);

}  // namespace

void Camera_Render(EngineCore& engine, const CameraRenderRequest& request) {
  // Fields a pass does not write (the plane without a cutting plane, the lights of an instance
  // render) read as zeros rather than as whatever the stack held.
  CBEveryRender image;
  std::memset(&image, 0, sizeof(image));
  RenderState state{engine, request, image};
  // One guard is built here and reused for every step.
  const CallGuards guard{engine.m_pStepFault, engine.m_pMessageQueue, nullptr};
  // Each step runs under the guard with its own message. If a fill step faults, the upload still
  // sends what was written, and the rest of the image stays zero from the memset.
  for (const PipelineStep& step : kSteps) guard(step.failure, [&] { step.run(state); });
}

// The camera keeps row-major matrices, and each is transposed before it enters the block.
void FillCameraBlock(const Camera_Struct& c, CBEveryRender& block) {
  ToTransposed(c.m_WorldToCamera_NoRefraction, block.WorldToCamera_NoRefraction);
  ToTransposed(c.m_WorldToCamera, block.WorldToCamera);
  ToTransposed(c.m_CameraToImage, block.CameraToImage);
  // World-to-camera is applied first, then camera-to-image, matching the row-vector mul(world,
  // WorldToImage) form the material shaders use.
  const Matrix4 worldToImage = MultiplyMatrices(ToMatrix(c.m_WorldToCamera), ToMatrix(c.m_CameraToImage));
  ToTransposed(worldToImage.m, block.WorldToImage);
  block.CameraPos_WorldSpace = {c.m_Position[0], c.m_Position[1], c.m_Position[2]};
  // When there is no cutting plane, CuttingPlane keeps the zeros it was given in Camera_Render.
  block.EnableCuttingPlane = c.m_HasCuttingPlane ? 1.0f : 0.0f;
  if (c.m_HasCuttingPlane)
    block.CuttingPlane = {c.m_CuttingPlane[0], c.m_CuttingPlane[1], c.m_CuttingPlane[2], c.m_CuttingPlane[3]};
}

// The vertex and geometry stages get all seven buffers at slots 0 to 6. The pixel stage gets only
// the first two at slots 0 and 1, plus the argument buffer at slot 6; its slots 2 to 5 are left as
// they were.
void AssignDefaultResources(EngineCore& e) {
  gpu::DeviceContext* context = e.m_pImmediateContext;
  gpu::Buffer* const material[7] = {e.m_pCBEveryRender,   e.m_pCBEveryObject,   e.m_pCBBoneFrame_8, e.m_pCBBoneFrame_16,
                                    e.m_pCBBoneFrame_32, e.m_pCBBoneFrame_64, e.m_pCBArgBuffer};
  context->VSSetConstantBuffers(0, 7, material);
  context->GSSetConstantBuffers(0, 7, material);
  context->PSSetConstantBuffers(0, 2, material);
  context->PSSetConstantBuffers(6, 1, &e.m_pCBArgBuffer);
}

void ClearDrawSurface(EngineCore& engine, DrawSurface_Struct* surface) {
  gpu::DeviceContext* context = engine.m_pImmediateContext;
  // Either view may be missing, and each clear is skipped on its own. Depth resets to 1.0, and the
  // stencil is not cleared because only the depth flag is passed.
  if (surface->m_pCurrentColorInput) context->ClearRenderTargetView(surface->m_pCurrentColorInput, engine.m_BackgroundColor);
  if (surface->m_pDepthStencilView)
    context->ClearDepthStencilView(surface->m_pDepthStencilView, gpu::D3D11_CLEAR_DEPTH, 1.0f, 0);
}

// The sort key is the distance from the camera position to the model's bounding centre,
// transformed by the instance's system matrix.
void SortInstancesByDistance(EngineCore& engine, const Camera_Struct* camera) {
  StructCollection& instances = engine.m_Instances;
  PointerArray& list = instances.m_List;
  const Float3 eye{camera->m_Position[0], camera->m_Position[1], camera->m_Position[2]};
  for (int i = 0; i < instances.m_Count; i++) {
    const Instance_Struct* instance = instances.Get<Instance_Struct>(i);
    Float3 centre{0.0f, 0.0f, 0.0f};
    if (const ModelClass* model = ModelOf(instance)) {
      const ModelFloat3& c = model->m_BoundCentre;
      centre = TransformPoint({c.X, c.Y, c.Z}, ToMatrix(instance->m_System));
    } else if (instance) {
      // An instance without a model uses its system's translation row, elements 12 to 14. A null
      // slot sorts at the origin.
      centre = {instance->m_System[12], instance->m_System[13], instance->m_System[14]};
    }
    list.setSortValue_warning(i, PointDistance(eye, centre));
  }
  // The list's count is set to the collection's count before sorting, so heapSort covers exactly
  // the keys written above.
  list.m_Count = instances.m_Count;
  if (instances.m_Count > 1) list.heapSort();
  // After the sort, each header's Index is rewritten to its new position; null slots keep theirs.
  for (int i = 0; i < instances.m_Count; i++)
    if (StructHeader* header = instances.At(i)) header->Index = i;
}

void LoadGlobalTextures(EngineCore& e, DrawSurface_Struct* output) {
  // In instance renders, StepClear does nothing, so this is where an owed depth copy is taken
  // before slot 18 is bound.
  if (MaterialShadersReadDepthCopy(e)) DrawSurface_TakeOwedDepthCopy(e, *output);
  gpu::ShaderResourceView* views[3] = {nullptr, nullptr, nullptr};
  // Slot 16 falls back to the default texture and stays null if neither texture exists.
  if (e.m_pLightProjectionAtlas)
    views[0] = e.m_pLightProjectionAtlas->m_pColorOutput;
  else if (e.m_pDefaultTexture)
    views[0] = e.m_pDefaultTexture->m_pColorOutput;
  // Slots 17 and 18 are bound only when a depth atlas texture exists. Without one, the output's
  // depth copy is unbound as well.
  if (e.m_DepthAtlas.pTexture) {
    views[1] = e.m_DepthAtlas.pShaderResourceView;
    views[2] = output->m_pDepthOutput;
  }
  e.m_pImmediateContext->PSSetShaderResources(kGlobalTextureSlot, 3, views);
}

void EngineCore::ClearResources() {
  gpu::DeviceContext* context = m_pImmediateContext;
  gpu::RenderTargetView* noTarget = nullptr;
  // Binds a single null target with no depth view, releasing the output.
  context->OMSetRenderTargets(1, &noTarget, nullptr);
  gpu::ShaderResourceView* const noViews[kBoundTextureSlots] = {};
  context->VSSetShaderResources(0, kBoundTextureSlots, noViews);
  context->PSSetShaderResources(0, kBoundTextureSlots, noViews);
  context->GSSetShaderResources(0, kBoundTextureSlots, noViews);
  const float blendFactor[4] = {1.0f, 1.0f, 1.0f, 1.0f};
  // A null blend state restores default blending, with a factor of all ones and mask 0xFFF.
  context->OMSetBlendState(nullptr, blendFactor, 0xFFF);
}

void EngineCore::UpdateModels() {
  // The guard wraps the whole loop, so a fault in one model skips the remaining models in this
  // call.
  QueueGuard(m_pStepFault, m_pMessageQueue, u"EngineCore::UpdateModels: Access violation was detected when updating geometry for each model.",
             [&] {
               for (int i = 0; i < m_Models.m_Count; i++)
                 if (Model_Struct* model = m_Models.Get<Model_Struct>(i)) model->Model.UpdateGeometry();
             });
}

namespace {

bool IsVisibleInChannel(const Instance_Struct* instance, int channel) {
  // The channel indexes m_Visibility unchecked. Callers pass either a channel Camera_RenderScene
  // bounded to 0 to 15 or the one the request carries.
  return instance->m_Visibility[channel] != 0;
}

// Draws the instances of one filter class in the given order, counting the visible and culled.
void RenderInstanceClass(EngineCore& e, Camera_Struct* camera, int channel, bool filtered) {
  StructCollection& instances = e.m_Instances;
  const int count = instances.m_Count;
  for (int k = 0; k < count; k++) {
    // With filtered set, k = 0 reads the last slot, so filtered instances are visited in the
    // reverse of the sorted order that solid ones use.
    Instance_Struct* instance = instances.Get<Instance_Struct>(filtered ? count - 1 - k : k);
    const ModelClass* model = ModelOf(instance);
    if (!model || instance == e.m_pSkyInstance || !IsVisibleInChannel(instance, channel)) continue;
    // Solid means a filter type of exactly 0, and filtered means greater than 0. An instance with
    // a negative filter type is drawn in neither class.
    if (filtered ? model->m_FilterType <= 0 : model->m_FilterType != 0) continue;
    if (IsInstanceVisible(camera, instance, true, true)) {
      const float* color = instance->m_Color;
      DrawInstance(e, instance,
                   {.shaderChannel = channel,
                    .filterIndex = filtered ? model->m_FilterType : 0,
                    .color = {color[0], color[1], color[2], color[3]}});
      // These counters are reset in RenderTwoSteps. Instances skipped before the visibility test
      // count as neither visible nor culled.
      e.m_LastNumberOfVisibleInstances++;
    } else {
      e.m_LastNumberOfCulledInstances++;
    }
  }
}

}  // namespace

// Sky, solid instances, depth copy, then filtered instances: the copy sits between the two classes
// so that it holds only solid geometry's depth.
void EngineCore::RenderTwoSteps(Camera_Struct* camera, int shaderChannel, DrawSurface_Struct* output) {
  m_LastNumberOfVisibleInstances = 0;
  m_LastNumberOfCulledInstances = 0;
  gpu::DeviceContext* context = m_pImmediateContext;
  // The sky is drawn first with depth writes off and passes its own model's filter type. It is
  // left out of both classes and out of the counters.
  QueueGuard(m_pStepFault, m_pMessageQueue, u"RenderTwoSteps: Access violation was detected when rendering the sky instances.", [&] {
    Instance_Struct* sky = m_pSkyInstance;
    const ModelClass* model = ModelOf(sky);
    if (!model || !IsVisibleInChannel(sky, shaderChannel)) return;
    context->OMSetDepthStencilState(m_pDepthStencilDisableDepthWrite, 0);
    const float* color = sky->m_Color;
    DrawInstance(*this, sky,
                 {.shaderChannel = shaderChannel,
                  .filterIndex = model->m_FilterType,
                  .color = {color[0], color[1], color[2], color[3]}});
  });
  QueueGuard(m_pStepFault, m_pMessageQueue, u"RenderTwoSteps: Access violation was detected when rendering solid instances.", [&] {
    context->OMSetDepthStencilState(m_pDepthStencilDefault, 0);
    RenderInstanceClass(*this, camera, shaderChannel, false);
  });
  QueueGuard(m_pStepFault, m_pMessageQueue, u"RenderTwoSteps: Access violation was detected when duplicating the depth buffer.", [&] {
    if (!output->m_pExtraDepthBuffer || !output->m_pDepthBuffer) return;
    // When no material reads the copy, the copy is skipped and the surface is marked as owing one.
    // StepClear or LoadGlobalTextures takes it later, once some material does read it.
    if (!MaterialShadersReadDepthCopy(*this)) {
      output->m_DepthCopyOwed = 1;
      return;
    }
    // The nested guard gives a fault in the copy itself a message of its own.
    QueueGuard(m_pStepFault, m_pMessageQueue, u"EngineCore::RenderTwoSteps: Access violation while duplicating the depth buffer.\n",
               [&] { context->CopyResource(output->m_pExtraDepthBuffer, output->m_pDepthBuffer); });
  });
  QueueGuard(m_pStepFault, m_pMessageQueue, u"RenderTwoSteps: Access violation was detected when rendering filtered instances.", [&] {
    // Filtered instances are drawn without depth writes, so they do not hide one another by depth.
    context->OMSetDepthStencilState(m_pDepthStencilDisableDepthWrite, 0);
    RenderInstanceClass(*this, camera, shaderChannel, true);
  });
}

void UploadEveryRender(EngineCore& engine, const CBEveryRender& cb) {
  // The whole image is uploaded in one call.
  engine.m_pImmediateContext->UpdateSubresource(engine.m_pCBEveryRender, 0, nullptr, &cb, 0, 0);
  // A type outside the kinds adds no light, as it does in the shaders compiled for all types.
  int32_t types = 0;
  // Builds a bitmask of the light types present. For example, lights of types 0 and 2 give types =
  // 5.
  for (int i = 0; i < cb.NumberOfLights && i < kMaxNumberOfLights; i++)
    if (cb.Lights[i].Type >= 0 && cb.Lights[i].Type < kLightKindCount) types |= 1 << cb.Lights[i].Type;
  // Short light lists are given by their length too, so that the shaders' loop over the lights
  // has a known trip count; longer ones are read, which keeps the variants of a scene whose
  // visible lights come and go few.
  const int32_t length = cb.NumberOfLights <= kSpecializedLightCount ? cb.NumberOfLights : gpu::kAllValues;
  // A list of zero lights passes length 0.
  engine.m_pImmediateContext->SetShaderValueSet(types, length);
}

// ---- the two render methods ----

void CQUELMCtrl::Camera_RenderScene(int InputCamera, int OutputSurface, int ShaderChannel) {
  RefParam<Camera_Struct> camera{u"InputCamera", InputCamera};
  RefParam<DrawSurface_Struct> surface{u"OutputSurface", OutputSurface};
  // Without a valid camera and surface, nothing is rendered.
  if (!LookUp(u"Camera_RenderScene", camera, surface)) return;
  // Scene renders always bind depth, so unlike instance renders they cannot proceed without a
  // depth buffer.
  if (!surface.p->m_pDepthBuffer) {
    Queue().Insert(u"Camera_RenderScene: The draw surface reference OutputSurface does not have a depth buffer.");
    return;
  }
  // A surface used by a material may be rendered as a scene only if it has an extra colour buffer.
  if (surface.p->m_MaterialUseCount > 0 && !surface.p->m_HasExtraColorBuffer) {
    Queue().Insert(u"Camera_RenderScene: Rendering the world to a draw surface that is used in a material require the draw surface to be created with an extra color buffer.");
    return;
  }
  // The unsigned cast also catches negatives: -1 becomes a huge value and fails the check.
  if (static_cast<unsigned>(ShaderChannel) >= kShaderChannelCount) {
    Queue().InsertFormatted(u"Camera_RenderScene: ShaderChannel %i was out of bound [0..%i].", ShaderChannel,
                            kShaderChannelCount - 1);
    return;
  }
  // The other fields keep their defaults: no instance, so a scene render, with depth on and part
  // -1.
  CameraRenderRequest request;
  request.camera = camera.p;
  request.output = surface.p;
  request.shaderChannel = ShaderChannel;
  Camera_Render(m_EngineCore, request);
}

void CQUELMCtrl::Camera_RenderInstance(int InputCamera, int OutputSurface, int Instance, int MaterialShaderOverride,
                                       int FilterIndex, int RenderingMethod, BOOL UseDepthBuffer,
                                       float InstanceColor_Red, float InstanceColor_Green, float InstanceColor_Blue,
                                       float InstanceColor_Alpha, int Part) {
  constexpr const char16_t* kMethod = u"Camera_RenderInstance";
  // All four lookups run before any check; the override's failure has a message of its own.
  Camera_Struct* camera = m_EngineCore.PointerFromID<Camera_Struct>(InputCamera);
  DrawSurface_Struct* surface = m_EngineCore.PointerFromID<DrawSurface_Struct>(OutputSurface);
  Instance_Struct* instance = m_EngineCore.PointerFromID<Instance_Struct>(Instance);
  Shader_Struct* shaderOverride = m_EngineCore.PointerFromID<Shader_Struct>(MaterialShaderOverride, true);
  if (!CheckReference(kMethod, camera, u"InputCamera", InputCamera, u"Camera") ||
      !CheckReference(kMethod, surface, u"OutputSurface", OutputSurface, u"DrawSurface") ||
      !CheckReference(kMethod, instance, u"Instance", Instance, u"Instance"))
    return;
  // Only the low byte counts, so 1 is true while 256 is false.
  const bool useDepthBuffer = (UseDepthBuffer & 0xFF) != 0;
  if (useDepthBuffer && !surface->m_pDepthBuffer) {
    Queue().Insert(u"Camera_RenderInstance: The draw surface reference OutputSurface does not have a depth buffer.");
    return;
  }
  // Instance renders are refused on any surface that a material uses, whether or not it has an
  // extra colour buffer.
  if (surface->m_MaterialUseCount >= 1) {
    Queue().Insert(u"Camera_RenderInstance: Rendering an instance to a draw surface that is used in a material is not allowed.");
    return;
  }
  // The only valid filter indices are 0 and 1. Negatives fail through the unsigned cast.
  if (static_cast<unsigned>(FilterIndex) > 1) {
    Queue().InsertFormatted(u"Camera_RenderInstance: FilterIndex %i is not a valid filter index [0..%i].", FilterIndex, 1);
    return;
  }
  if (static_cast<unsigned>(RenderingMethod) > 2) {
    Queue().InsertFormatted(u"Camera_RenderInstance: RenderingMethod %i is not a valid rendering method [0..%i].",
                            RenderingMethod, 2);
    return;
  }
  ModelClass* model = ModelOf(instance);
  // Without a model, lastPart is -1, so only Part -1 passes. A model with 3 parts accepts -1 to 2.
  const int lastPart = model ? model->m_PartCount - 1 : -1;
  if (Part < -1 || Part > lastPart) {
    Queue().InsertFormatted(u"Camera_RenderInstance: Part %i is not -1 for all parts or a valid part index [0..%i].",
                            Part, lastPart);
    return;
  }
  // 0 means no override. Any other value must resolve to a material shader.
  if (MaterialShaderOverride != 0) {
    if (!shaderOverride) {
      Queue().Insert(u"Camera_RenderInstance: MaterialShaderOverride is not 0 or a valid shader reference.");
      return;
    }
    if (shaderOverride->m_ShaderType != ShaderKind_Material) {
      Queue().Insert(u"Camera_RenderInstance: MaterialShaderOverride is a valid shader but not a material shader.");
      return;
    }
  }
  // A model-less instance, or a part not visible at the instance's detail level, ends the call
  // with no message and no render: nothing is cleared, presented or swapped.
  if (!model || !model->IsPartVisibleAtDetailLevel(Part, instance->m_DetailLevel)) return;
  CameraRenderRequest request;
  request.camera = camera;
  request.output = surface;
  request.instance = instance;
  request.shaderOverride = shaderOverride;
  request.filterIndex = FilterIndex;
  request.renderingMethod = RenderingMethod;
  request.useDepthBuffer = useDepthBuffer;
  request.part = Part;
  request.color[0] = InstanceColor_Red;
  request.color[1] = InstanceColor_Green;
  request.color[2] = InstanceColor_Blue;
  request.color[3] = InstanceColor_Alpha;
  Camera_Render(m_EngineCore, request);
}

QUELM_DISPATCH_FAMILY(CameraRender, Camera_RenderScene, Camera_RenderInstance)
