// Post effects: a post-effect shader run once over a whole draw surface with up to 16 input
// surfaces or textures and 16 vectors, given beforehand and forgotten after each completed
// render; and the PostEffect_ methods.
#include <cstring>

#include "engine/core/CQUELMCtrl.h"
#include "engine/core/DispatchMap.h"
#include "engine/render/ConstantBuffers.h"
#include "engine/render/DrawSurfaceLogic.h"
#include "engine/render/PostEffectInputs.h"
#include "engine/render/RenderPasses.h"
#include "engine/render/ShaderTexts.h"

namespace {

constexpr char16_t kMethod[] = u"PostEffect_RenderShader";

// Without an extra colour buffer the output cannot read the colour it is drawing into. A slot
// that asks for that colour is refused here, before the output is sized, so that a refused call
// changes nothing; a slot that only falls back to it (its depth missing, empty, dropped by the
// sizing, or an unknown subresource) is bound empty once the views are taken. The final surface
// gives no view; it is refused when asked for its colour.
bool RefuseOwnColorWithoutExtraBuffer(EngineCore& engine, const DrawSurface_Struct& output,
                                      const EffectInput in[kNumberOfEffectInputs]) {
  if (output.m_HasExtraColorBuffer) return false;
  for (int i = 0; i < kNumberOfEffectInputs; i++) {
    if (in[i].pSurface != &output || in[i].Subresource != 0) continue;
    if (output.m_IsFinalDrawSurface)
      engine.m_pMessageQueue->Insert(
          u"PostEffect_RenderShader: The final draw surface is used as both input and output. The final draw surface does not have an extra color buffer because the ability would make it harder to use the engine. Use the final draw surface to store the result from the last post effect.");
    else
      engine.m_pMessageQueue->InsertFormatted(
          u"PostEffect_RenderShader: Input surface at index %i is the same draw surface as OutputSurface. Accept the extra memory cost by creating the output draw surface with an extra color buffer.",
          i);
    return true;
  }
  return false;
}

}  // namespace

void EngineCore::PostEffect_ResetInputs() {
  std::memset(m_PostEffectInputs, 0, sizeof m_PostEffectInputs);
  std::memset(m_PostEffectInputSubresources, 0, sizeof m_PostEffectInputSubresources);
  std::memset(m_PostEffectInputVectors, 0, sizeof m_PostEffectInputVectors);
}

void EngineCore::PostEffect_RenderShader(DrawSurface_Struct* output, Shader_Struct* shader) {
  auto step = [&](const char16_t* what, auto&& work) { return EffectStep(*this, kMethod, what, work); };

  EffectInput inputs[kNumberOfEffectInputs];
  if (!step(u"converting reference numbers to pointers", [&] {
        EffectInput_Resolve(*this, kMethod, m_PostEffectInputs, m_PostEffectInputSubresources, u"texture", inputs);
      }))
    return;
  bool refused = false;
  if (!step(u"checking if double buffering is used without an extra buffer",
            [&] { refused = RefuseOwnColorWithoutExtraBuffer(*this, *output, inputs); }) ||
      refused)
    return;

  CBPostEffect packet = {};
  if (!step(u"giving built in arguments to the constant buffer's packet", [&] {
        packet.GlobalTime = m_GlobalTime;
        packet.PaddingA = 0.0f;
      }) ||
      !step(u"giving input arguments to the constant buffer's packet", [&] {
        for (int i = 0; i < kNumberOfEffectInputs; i++)
          packet.Arg[i] = {m_PostEffectInputVectors[i][0], m_PostEffectInputVectors[i][1],
                           m_PostEffectInputVectors[i][2], m_PostEffectInputVectors[i][3]};
      }))
    return;
  const EffectQuadPass pass{
      .Method = kMethod,
      .Target = &DrawSurface_Struct::m_pCurrentColorInput,
      .pShader = shader,
      .ShaderNoun = u"post effect",
      .NotCompiled = u"PostEffect_RenderShader: The shader is not compiled and can not be used for a post effect.",
      .pVS = &m_PostEffectVS,
      .pInputs = inputs,
      .pConstantBuffer = m_pCBPostEffect,
      .pPacket = &packet,
      .pDimensions = &packet.Dimensions,
      .pZWCorrection = packet.ZWCorrection,
      .RasterStateStep = u"selecting front face culling",
  };
  if (!EffectInput_DrawQuad(*this, output, pass)) return;

  if (!step(u"showing the final result", [&] {
        if (output->m_IsFinalDrawSurface && m_AutomaticSwapChain) PresentSwapChain(*this);
      }) ||
      !step(u"cleaning up the input", [&] { PostEffect_ResetInputs(); }))
    return;
  step(u"setting the swap state for the output surface", [&] { DrawSurface_Swap(*output); });
}

void CQUELMCtrl::PostEffect_RenderShader(int OutputSurface, int PostEffect) {
  RefParam<DrawSurface_Struct> output{u"OutputSurface", OutputSurface};
  RefParam<Shader_Struct> shader{u"PostEffect", PostEffect};
  if (!LookUp(kMethod, output, shader)) return;
  if (shader.p->m_ShaderType != ShaderKind_PostEffect) {
    Queue().Insert(u"PostEffect_RenderShader: PostEffect is a shader but not a post effect shader.");
    return;
  }
  m_EngineCore.PostEffect_RenderShader(output.p, shader.p);
}

void CQUELMCtrl::PostEffect_GiveInputSurface(int Index, int DrawSurfaceOrTexture, int SubresourceType) {
  if (SubresourceType < 0) {
    Queue().Insert(
        u"PostEffect_GiveInputSurface: SubresourceType must be 0 for reading the color or 1 for reading the depth.");
    return;
  }
  if (!EffectInput_CheckSurface(m_EngineCore, u"PostEffect_GiveInputSurface", Index, DrawSurfaceOrTexture)) return;
  m_EngineCore.m_PostEffectInputs[Index] = DrawSurfaceOrTexture;
  m_EngineCore.m_PostEffectInputSubresources[Index] = SubresourceType;
}

void CQUELMCtrl::PostEffect_GiveInputVector(int Index, float X, float Y, float Z, float W) {
  if (!EffectInput_CheckVector(m_EngineCore, u"PostEffect_GiveInputVector", Index)) return;
  float* v = m_EngineCore.m_PostEffectInputVectors[Index];
  v[0] = X, v[1] = Y, v[2] = Z, v[3] = W;
}

QUELM_DISPATCH_FAMILY(PostEffect, PostEffect_RenderShader, PostEffect_GiveInputSurface, PostEffect_GiveInputVector)
