// Draw-shader quads: one parallelogram drawn with a draw shader over the latest content of a
// draw surface, with a colour, two source rectangles, 16 input surfaces or textures and 16
// vectors that are given beforehand and reset after each completed draw; and the Draw_ methods.
#include <cstring>

#include "engine/core/CQUELMCtrl.h"
#include "engine/core/DispatchMap.h"
#include "engine/render/ConstantBuffers.h"
#include "engine/render/PostEffectInputs.h"
#include "engine/render/ShaderTexts.h"

namespace {

// The method name passed to every guarded step, so each guard text is prefixed with it.
constexpr char16_t kMethod[] = u"Draw_RenderQuad";

// The order is min U, max U, min V, max V. Nothing checks min < max, so a reversed pair gives a
// mirrored source rectangle.
void SetRectangle(float rectangle[4], float minU, float maxU, float minV, float maxV) {
  rectangle[0] = minU, rectangle[1] = maxU, rectangle[2] = minV, rectangle[3] = maxV;
}

// True when the quad reaches into the output on both axes; the corners are c ± x ± y.
bool ReachesIntoOutput(const float center[2], const float xAxis[2], const float yAxis[2]) {
  for (int axis = 0; axis < 2; axis++) {
    bool aboveLow = false, belowHigh = false;
    for (float a : {1.0f, -1.0f})
      for (float b : {1.0f, -1.0f}) {
        const float corner = center[axis] + a * xAxis[axis] + b * yAxis[axis];
        aboveLow = aboveLow || corner > -1.0f;
        belowHigh = belowHigh || corner < 1.0f;
      }
    if (!aboveLow || !belowHigh) return false;
  }
  return true;
}

CBFloat4 ToFloat4(const float v[4]) { return {v[0], v[1], v[2], v[3]}; }

}  // namespace

// Clears all 16 input references and vectors, and sets the colour to white and both source
// rectangles to the full 0..1 range. Callers use this after a completed draw and after the two
// silent early exits.
void EngineCore::Draw_ResetInputs() {
  std::memset(m_DrawInputs, 0, sizeof m_DrawInputs);
  std::memset(m_DrawInputVectors, 0, sizeof m_DrawInputVectors);
  for (float& c : m_DrawInputColor) c = 1.0f;
  SetRectangle(m_DrawSourceRectangleUV1, 0.0f, 1.0f, 0.0f, 1.0f);
  SetRectangle(m_DrawSourceRectangleUV2, 0.0f, 1.0f, 0.0f, 1.0f);
}

// Inputs are reset only after a successful draw and after the two early exits. A step failure or a
// refusal from the output check onwards returns with the given inputs kept.
void EngineCore::Draw_RenderQuad(DrawSurface_Struct* output, Shader_Struct* shader, int filterType,
                                 const float center[2], const float xAxis[2], const float yAxis[2]) {
  MessageQueue& queue = *m_pMessageQueue;
  auto step = [&](const char16_t* what, auto&& work) { return EffectStep(*this, kMethod, what, work); };

  // This is refused because the draw would go straight to the image the automatic swap chain
  // shows. The inputs are still reset, as after a completed draw.
  if (output->m_IsFinalDrawSurface && m_AutomaticSwapChain) {
    queue.Insert(
        u"EngineCore::Draw_RenderQuad: You can not draw directly on the final draw surface with automatic swap chain enabled because that might show the final image before it is complete.\nTurn it off using Engine_SetAutomaticSwapChain and update the swap chain manually using Engine_UpdateSwapChain.\n");
    Draw_ResetInputs();
    return;
  }
  // A quad wholly outside the output queues nothing, but still consumes the given inputs.
  if (!ReachesIntoOutput(center, xAxis, yAxis)) {
    Draw_ResetInputs();
    return;
  }

  EffectInput inputs[kNumberOfEffectInputs];
  // Turns the stored reference numbers into surface or texture pointers; a failed step returns
  // with the inputs kept.
  if (!step(u"converting reference numbers to pointers",
            [&] { EffectInput_Resolve(*this, kMethod, m_DrawInputs, nullptr, u"surface", inputs); }))
    return;
  // The output is the background the quad is drawn over, whatever buffers it has.
  bool sameSurface = false;
  // sameSurface is set inside the guarded step, so a step that fails and an output found among the
  // inputs both end the draw here.
  if (!step(u"checking if the output is used as input", [&] {
        const int index = EffectInput_FindSurface(inputs, output);
        if (index < 0) return;
        sameSurface = true;
        queue.InsertFormatted(
            u"Draw_RenderQuad: Input surface at index %i is the same draw surface as OutputSurface. This is not possible to do with resonable performance because the output is already seen as the background and would force the entire color buffer to be duplicated. Use post effects if you want to treat the background as just another input surface.",
            index);
      }) ||
      sameSurface)
    return;

  // The packet is zero-filled, so any field that is not set below starts at 0.
  CBDraw packet = {};
  if (!step(u"giving built in arguments to the constant buffer's packet", [&] {
        packet.Color = ToFloat4(m_DrawInputColor);
        packet.SrcRectUV1 = ToFloat4(m_DrawSourceRectangleUV1);
        packet.SrcRectUV2 = ToFloat4(m_DrawSourceRectangleUV2);
        packet.GlobalTime = m_GlobalTime;
        packet.XAxis = {xAxis[0], xAxis[1]};
        packet.YAxis = {yAxis[0], yAxis[1]};
        packet.Center = {center[0], center[1]};
      }) ||
      !step(u"giving input arguments to the constant buffer's packet",
            [&] { for (int i = 0; i < kNumberOfEffectInputs; i++) packet.Arg[i] = ToFloat4(m_DrawInputVectors[i]); }))
    return;
  // The quad is drawn onto the output's latest colour input, so the earlier content stays as the
  // background. The dimensions pointer aims into the packet, so the pass writes them before the
  // packet is sent.
  const EffectQuadPass pass{
      .Method = kMethod,
      .Target = &DrawSurface_Struct::m_pLatestColorInput,
      .pShader = shader,
      .ShaderNoun = u"draw",
      .NotCompiled = u"Draw_RenderQuad: The shader is not compiled and can not be used for drawing.",
      .pVS = &m_DrawVS,
      .pInputs = inputs,
      .pConstantBuffer = m_pCBDraw,
      .ConstantBufferInVertexShader = true,
      .pPacket = &packet,
      .pDimensions = &packet.Dimensions,
      .FilterType = filterType,
      .RasterStateStep = u"disabling face culling",
  };
  // Returns without resetting if the pass fails, so the caller's inputs survive a refused or
  // broken draw.
  if (!EffectInput_DrawQuad(*this, output, pass)) return;
  step(u"cleaning up the input", [&] { Draw_ResetInputs(); });
}

// Both references are resolved and the shader kind checked before anything reaches the engine
// core; the checks run in that order.
void CQUELMCtrl::Draw_RenderQuad(int OutputSurface, int DrawShader, float Center_X, float Center_Y, float XAxis_X,
                                 float XAxis_Y, float YAxis_X, float YAxis_Y, int FilterType) {
  RefParam<DrawSurface_Struct> output{u"OutputSurface", OutputSurface};
  RefParam<Shader_Struct> shader{u"DrawShader", DrawShader};
  if (!LookUp(kMethod, output, shader)) return;
  if (shader.p->m_ShaderType != ShaderKind_Draw) {
    Queue().Insert(u"Draw_RenderQuad: DrawShader is a shader but not a draw shader.");
    return;
  }
  // The host's y runs down the output; the device's runs up.
  const float center[2] = {Center_X, -Center_Y};
  const float xAxis[2] = {XAxis_X, -XAxis_Y};
  const float yAxis[2] = {YAxis_X, -YAxis_Y};
  m_EngineCore.Draw_RenderQuad(output.p, shader.p, FilterType, center, xAxis, yAxis);
}

// Only the reference number is stored. It is turned into a pointer at draw time, so deleting the
// surface before drawing is caught then.
void CQUELMCtrl::Draw_GiveInputSurface(int Index, int DrawSurfaceOrTexture) {
  if (!EffectInput_CheckSurface(m_EngineCore, u"Draw_GiveInputSurface", Index, DrawSurfaceOrTexture)) return;
  m_EngineCore.m_DrawInputs[Index] = DrawSurfaceOrTexture;
}

// The index is checked before it is used to pick one of the 16 vectors.
void CQUELMCtrl::Draw_GiveInputVector(int Index, float X, float Y, float Z, float W) {
  if (!EffectInput_CheckVector(m_EngineCore, u"Draw_GiveInputVector", Index)) return;
  float* v = m_EngineCore.m_DrawInputVectors[Index];
  v[0] = X, v[1] = Y, v[2] = Z, v[3] = W;
}

// Refused while the engine is stopped, so the reset colour stays as it is.
void CQUELMCtrl::Draw_GiveInputColor(float R, float G, float B, float A) {
  if (NotRunning(u"Draw_GiveInputColor")) return;
  float* c = m_EngineCore.m_DrawInputColor;
  c[0] = R, c[1] = G, c[2] = B, c[3] = A;
}

void CQUELMCtrl::Draw_GiveInputSourceRectangleUV1(float MinU, float MaxU, float MinV, float MaxV) {
  if (NotRunning(u"Draw_GiveInputSourceRectangleUV1")) return;
  SetRectangle(m_EngineCore.m_DrawSourceRectangleUV1, MinU, MaxU, MinV, MaxV);
}

void CQUELMCtrl::Draw_GiveInputSourceRectangleUV2(float MinU, float MaxU, float MinV, float MaxV) {
  if (NotRunning(u"Draw_GiveInputSourceRectangleUV2")) return;
  SetRectangle(m_EngineCore.m_DrawSourceRectangleUV2, MinU, MaxU, MinV, MaxV);
}

// Registers the six Draw_ methods for dispatch under the Draw family.
QUELM_DISPATCH_FAMILY(Draw, Draw_RenderQuad, Draw_GiveInputSurface, Draw_GiveInputVector, Draw_GiveInputColor,
                      Draw_GiveInputSourceRectangleUV1, Draw_GiveInputSourceRectangleUV2)
