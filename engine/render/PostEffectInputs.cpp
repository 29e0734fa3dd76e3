/*
 * Checks the numbers given to the effect input slots and, when a render runs, turns the stored
 * numbers into slot descriptions and draws a quad over the whole output with them. The give checks
 * refuse bad indices and, outside build 10, bad references. EffectInput_Resolve sets each slot's
 * kind, view or draw surface, depth flag and depth correction, and warns about unlocked, final or
 * depth-less inputs. EffectInput_DrawQuad runs PrepareTarget, which sizes the output before
 * EffectInput_TakeViews picks the draw surfaces' views, then BindQuadPipeline, the constant upload
 * and the draw. Every device call runs as a named step through EffectStep, and the first step that
 * fails stops the pass.
 */
#include "engine/render/PostEffectInputs.h"

#include "engine/core/BuildInfo.h"
#include "engine/core/Guard.h"
#include "engine/core/EngineCore.h"
#include "engine/core/MessageQueue.h"
#include "engine/render/DrawSurfaces.h"
#include "engine/render/InputLayouts.h"
#include "platform/os/WideText.h"
#include "platform/gpu/Gpu.h"

namespace {
// One format serves both the queued report and the injected fault, so an injected failure carries
// the text that a real one would queue.
constexpr char16_t kStepFailure[] = u"EngineCore::%s: Access violation while %s.\n";
}

void EffectInput_ReportStep(EngineCore& engine, const char16_t* method, const char16_t* what) {
  engine.m_pMessageQueue->InsertFormatted(kStepFailure, method, what);
}

void EffectInput_InjectStepFault(EngineCore& engine, const char16_t* method, const char16_t* what) {
  // Does nothing unless a step fault is set; otherwise it formats the same text into a
  // 256-character buffer for ThrowIfInjected.
  if (!engine.m_pStepFault) return;
  char16_t text[256];
  swprintf_s(text, 256, kStepFailure, method, what);
  ThrowIfInjected(engine.m_pStepFault, text);
}

// Checks run in a fixed order and stop at the first failure with one queued message: running
// engine, index, then (outside build 10) zero, table range, entry in use and type. For example, a
// number of m_Count or more, or one below zero, is outside the table.
bool EffectInput_CheckSurface(EngineCore& engine, const char16_t* method, int index, int id) {
  MessageQueue& queue = *engine.m_pMessageQueue;
  if (!engine.m_Running) {
    queue.InsertFormatted(u"%s: The engine is not running.", method);
    return false;
  }
  if (index < 0 || index >= kNumberOfEffectInputs) {
    queue.InsertFormatted(u"%s: Index %i was out of bound [0..15].", method, index);
    return false;
  }
  // Build 10 stores the number unchecked; the render reports what it cannot read.
  if (ThisBuild().Number == 10) return true;
  if (id == 0) {
    queue.InsertFormatted(u"%s: DrawSurfaceOrTexture is 0.", method);
    return false;
  }
  if (id < 0 || id >= engine.m_ReferenceTable.m_Count) {
    queue.InsertFormatted(u"%s: DrawSurfaceOrTexture is %i and outside of the ID table.", method, id);
    return false;
  }
  // The range check above keeps id within the table's m_Count entries.
  const ReferenceTableEntry& entry = engine.m_ReferenceTable.m_pEntries[id];
  if (!entry.InUse) {
    queue.InsertFormatted(u"%s: DrawSurfaceOrTexture is %i and not a valid ID.", method, id);
    return false;
  }
  if (entry.Type != RefType_Texture && entry.Type != RefType_DrawSurface) {
    queue.InsertFormatted(u"%s: DrawSurfaceOrTexture is %i and not texture or drawsurface.", method, id);
    return false;
  }
  return true;
}

bool EffectInput_CheckVector(EngineCore& engine, const char16_t* method, int index) {
  if (!engine.m_Running) {
    engine.m_pMessageQueue->InsertFormatted(u"%s: The engine is not running.", method);
    return false;
  }
  if (index < 0 || index >= kNumberOfEffectInputs) {
    // Vector slots need only a running engine and an index in range; the bound in the text comes
    // from kNumberOfEffectInputs, e.g. [0..15] when it is 16.
    engine.m_pMessageQueue->InsertFormatted(u"%s: Index %i was out of bound [0..%i].", method, index,
                                            kNumberOfEffectInputs - 1);
    return false;
  }
  return true;
}

namespace {

// Shared with EffectInput_TakeViews, which queues it again when depth content is lost between
// resolving and drawing.
constexpr char16_t kNoDepthContent[] =
    u"%s: The draw surface at index %i does not have valid content in it's depth buffer. You must render a scene to it to fill it with depth. Resizing will make it invalid again.";

// A draw surface's slot: its colour, or its depth when asked for and valid.
void ResolveDrawSurface(EngineCore& engine, const char16_t* method, int index, int subresource,
                        const DrawSurface_Struct& surface, EffectInput& slot) {
  MessageQueue& queue = *engine.m_pMessageQueue;
  // Subresource 0 is the colour and needs no warning; the slot stays as EffectInput_Resolve reset
  // it.
  if (subresource == 0) return;
  // Each case that fails leaves ReadsDepth false and the correction zero, so the slot reads the
  // colour.
  if (subresource != 1) {
    queue.InsertFormatted(
        u"%s: The draw surface at index %i was given with the unknown subresource type %i. The color will be used instead.",
        method, index, subresource);
  } else if (!surface.m_pDepthOutput) {
    queue.InsertFormatted(
        u"%s: The draw surface at index %i does not have a depth buffer to read from. The color buffer is used instead.",
        method, index);
  } else if (!surface.m_HasDepthContent) {
    queue.InsertFormatted(kNoDepthContent, method, index);
  } else {
    // Only here does a slot read depth; e.g. a surface rendered with _33 = 1.25 and _43 = -0.5
    // gives the slot a ZWCorrection of (1.25, -0.5).
    slot.ReadsDepth = true;
    slot.ZWCorrection[0] = surface.m_DepthProjection33;
    slot.ZWCorrection[1] = surface.m_DepthProjection43;
  }
}

}  // namespace

void EffectInput_Resolve(EngineCore& engine, const char16_t* method, const int32_t ids[kNumberOfEffectInputs],
                         const int32_t* subresources, const char16_t* unlockedNoun,
                         EffectInput out[kNumberOfEffectInputs]) {
  MessageQueue& queue = *engine.m_pMessageQueue;
  for (int i = 0; i < kNumberOfEffectInputs; i++) {
    EffectInput& slot = out[i];
    // Every slot is reset first, so nothing from an earlier render survives; a null subresources
    // array reads as all colour.
    slot = EffectInput{};
    const int id = ids[i];
    slot.Subresource = subresources ? subresources[i] : 0;
    // Number 0 takes the default texture's colour view if one is set; otherwise the slot stays
    // reset and binds nothing.
    if (id == 0) {
      if (engine.m_pDefaultTexture) {
        slot.Kind = EffectInputKind::DefaultTexture;
        slot.pView = engine.m_pDefaultTexture->m_pColorOutput;
      }
      continue;
    }
    void* object = engine.VoidPointerFromID(id);
    // A number that no longer resolves, such as that of a deleted surface, leaves the slot empty
    // after a message.
    if (!object) {
      queue.InsertFormatted(u"%s: Input surface at index %i recieved ID %i that not is a valid reference.", method, i,
                            id);
      continue;
    }
    // Only build 10 stores numbers of other kinds; they leave the slot empty.
    const int type = engine.TypeFromID(id);
    if (type != RefType_Texture && type != RefType_DrawSurface) continue;
    // Textures ignore the subresource; an unlocked texture is still bound, after a warning that
    // names it with unlockedNoun.
    if (type == RefType_Texture) {
      const Texture_Struct& texture = *static_cast<Texture_Struct*>(object);
      if (!texture.m_Locked)
        queue.InsertFormatted(
            u"%s: Input %s at index %i was not locked and can be deleted by the engine. Only unlock resources when you are done with using them. Using unlocked resources is as bad as writing to unallocated memory.",
            method, unlockedNoun, i);
      slot.Kind = EffectInputKind::Resource;
      slot.pView = texture.m_pColorOutput;
      continue;
    }
    DrawSurface_Struct& surface = *static_cast<DrawSurface_Struct*>(object);
    // pSurface is set even for the final surface, so EffectInput_FindSurface still matches it.
    slot.pSurface = &surface;
    slot.Kind = EffectInputKind::Resource;
    // The final surface keeps a null view here and EffectInput_TakeViews skips it, so its slot
    // reads zeros.
    if (surface.m_IsFinalDrawSurface) {
      queue.InsertFormatted(u"%s: Input texture at index %i is the final draw surface that only can be written to.",
                            method, i);
      continue;
    }
    // A draw surface's view is not chosen here: EffectInput_TakeViews chooses it after the output
    // is resized.
    ResolveDrawSurface(engine, method, i, slot.Subresource, surface, slot);
  }
}

// Called after the output is resized, so the views belong to the sized surfaces.
void EffectInput_TakeViews(EngineCore& engine, const char16_t* method, const DrawSurface_Struct& output,
                           EffectInput in[kNumberOfEffectInputs]) {
  for (int i = 0; i < kNumberOfEffectInputs; i++) {
    EffectInput& slot = in[i];
    DrawSurface_Struct* surface = slot.pSurface;
    if (!surface || surface->m_IsFinalDrawSurface) continue;
    // Depth content can be lost after resolving, e.g. by resizing; the slot then repeats the
    // warning and falls back to its colour with no correction.
    if (slot.ReadsDepth && !(surface->m_HasDepthContent && surface->m_pDepthOutput)) {
      engine.m_pMessageQueue->InsertFormatted(kNoDepthContent, method, i);
      slot.ReadsDepth = false;
      slot.ZWCorrection[0] = slot.ZWCorrection[1] = 0.0f;
    }
    if (slot.ReadsDepth) {
      // An owed depth copy is taken before its view is bound, so the slot shows the last scene's
      // depth.
      DrawSurface_TakeOwedDepthCopy(engine, *surface);
      slot.pView = surface->m_pDepthOutput;
    } else {
      // Reading the texture being drawn into is undefined; an empty slot reads zeros.
      const bool drawnInto = surface == &output && !output.m_HasExtraColorBuffer;
      // With an extra colour buffer, the current colour output holds the latest content while the
      // draw goes to the other buffer.
      slot.pView = drawnInto ? nullptr : surface->m_pCurrentColorOutput;
    }
  }
}

// Returns the first slot whose draw surface is the given one, or -1; a null surface matches the
// first slot that holds no draw surface.
int EffectInput_FindSurface(const EffectInput in[kNumberOfEffectInputs], const DrawSurface_Struct* surface) {
  for (int i = 0; i < kNumberOfEffectInputs; i++)
    if (in[i].pSurface == surface) return i;
  return -1;
}

namespace {

constexpr float kBlendFactor[4] = {1.0f, 1.0f, 1.0f, 1.0f};
constexpr uint32_t kSampleMask = 0xFFF;

// The quad's steps between the render target and the draw, each in its own guard.
bool BindQuadPipeline(EngineCore& engine, DrawSurface_Struct* output, const EffectQuadPass& pass) {
  gpu::DeviceContext* context = engine.m_pImmediateContext;
  const char16_t* method = pass.Method;
  auto step = [&](const char16_t* what, auto&& work) { return EffectStep(engine, method, what, work); };
  // Steps run in order, and the chain stops at the first step for which EffectStep returns false.
  if (!step(u"setting the vertex input layout", [&] { context->IASetInputLayout(pass.pVS->pInputLayout); }) ||
      !step(u"setting the vertex shader", [&] { context->VSSetShader(pass.pVS->pVS, nullptr, 0); }) ||
      !step(u"setting the pixel shader", [&] { context->PSSetShader(pass.pShader->m_pPS, nullptr, 0); }) ||
      !step(u"removing the geometry shader", [&] { context->GSSetShader(nullptr, nullptr, 0); }))
    return false;

  // Indexed by int(slot.Kind), so the texts must stay in the order of EffectInputKind's values.
  static constexpr const char16_t* kGivingKind[] = {
      u"assigning the input surfaces. While giving a NULL surface",
      u"assigning the input surfaces. While giving a default texture",
      u"assigning the input surfaces. While giving a texture or draw surface"};
  // Holds the inner steps' results: a failed inner step stops the loop, and the pass fails even
  // though the outer step ran.
  bool assigned = true;
  if (!step(u"assigning the input surfaces", [&] {
        for (int i = 0; i < kNumberOfEffectInputs && assigned; i++) {
          const EffectInput& slot = pass.pInputs[i];
          // An empty slot binds a null view, so nothing that was bound on that register earlier
          // stays readable.
          gpu::ShaderResourceView* view = slot.Kind == EffectInputKind::Nothing ? nullptr : slot.pView;
          assigned = step(kGivingKind[int(slot.Kind)], [&] { context->PSSetShaderResources(uint32_t(i), 1, &view); });
        }
      }) ||
      !assigned)
    return false;

  gpu::Buffer* quad = engine.m_pQuad_VertexBuffer;
  const uint32_t stride = kQuadVertexStride, offset = 0;
  gpu::Buffer* constants = pass.pConstantBuffer;
  if (!step(u"assigning the vertex buffer", [&] { context->IASetVertexBuffers(0, 1, &quad, &stride, &offset); }) ||
      !step(u"selecting a triangle list",
            [&] { context->IASetPrimitiveTopology(gpu::D3D11_PRIMITIVE_TOPOLOGY_TRIANGLELIST); }) ||
      !step(u"assigning the constant buffer", [&] {
        // The vertex shader gets the constant buffer only when the pass asks for it; the pixel
        // shader always gets it.
        if (pass.ConstantBufferInVertexShader) context->VSSetConstantBuffers(0, 1, &constants);
        context->PSSetConstantBuffers(0, 1, &constants);
      }))
    return false;

  gpu::D3D11_VIEWPORT viewport;
  if (!step(u"calculating the viewport dimensions", [&] {
        viewport.TopLeftX = 0.0f;
        viewport.TopLeftY = 0.0f;
        // The viewport covers the whole output, e.g. 8 by 4 for an 8 by 4 surface, the same size
        // as the Dimensions constant.
        viewport.Width = float(output->m_Width);
        viewport.Height = float(output->m_Height);
        viewport.MinDepth = 0.0f;
        viewport.MaxDepth = 1.0f;
      }) ||
      !step(u"assigning the viewport dimensions", [&] { context->RSSetViewports(1, &viewport); }))
    return false;

  return step(u"choosing the default filter", [&] {
    int filter = pass.FilterType;
    // Any filter other than 0 or 1 is reported and drawn as 0; 1 selects the alpha filter blend
    // state, and 0 the device's default blend state.
    if (filter != 0 && filter != 1) {
      engine.m_pMessageQueue->InsertFormatted(
          u"EngineCore::%s: %i is not a valid filter type index. Use 0 for fully visible or 1 for alpha filtering.",
          method, filter);
      filter = 0;
    }
    context->OMSetBlendState(filter == 1 ? engine.m_pBS_AlphaFilter : nullptr, kBlendFactor, kSampleMask);
  });
}

// The output sized, its inputs' views taken, the output bound, and the shader usable:
// its lock warned about, its compile checked.
bool PrepareTarget(EngineCore& engine, DrawSurface_Struct* output, const EffectQuadPass& pass) {
  MessageQueue& queue = *engine.m_pMessageQueue;
  const char16_t* method = pass.Method;
  auto step = [&](const char16_t* what, auto&& work) { return EffectStep(engine, method, what, work); };
  // Resizing comes first, because the views and viewport taken afterwards must be those of the
  // sized surface.
  if (!step(u"resizing the output surface", [&] { ResizeResultSurface(engine, output); })) return false;
  // A surface whose buffers the device could not make is not drawn into.
  if (!DrawSurface_HasResources(engine, *output, method)) return false;
  // The views are those of the sized surfaces: what a slot reads is known only now.
  if (!step(u"taking the views of the input surfaces",
            [&] { EffectInput_TakeViews(engine, method, *output, pass.pInputs); }))
    return false;
  // pass.Target is a member pointer that selects which of the output's render target views is
  // drawn into.
  gpu::RenderTargetView* target = output->*pass.Target;
  if (!step(u"selecting the render target",
            [&] { engine.m_pImmediateContext->OMSetRenderTargets(1, &target, nullptr); }))
    return false;

  // One buffer holds both the lock and the compile texts, built from the pass's ShaderNoun.
  char16_t what[64];
  swprintf_s(what, 64, u"checking if the %s shader is locked", pass.ShaderNoun);
  if (!step(what, [&] {
        // An unlocked shader is only warned about, and the pass goes on.
        if (!pass.pShader->m_Locked)
          queue.InsertFormatted(
              u"%s: The shader is not locked and can be deleted by the engine. Only unlock resources when you are done with using them. Using unlocked resources is as bad as writing to unallocated memory.",
              method);
      }))
    return false;
  bool compiled = true;
  swprintf_s(what, 64, u"checking if the %s shader is compiled", pass.ShaderNoun);
  return step(what,
              [&] {
                // Both the compiled flag and a pixel shader are needed; otherwise pass.NotCompiled
                // is queued and nothing is drawn.
                compiled = pass.pShader->m_Compiled && pass.pShader->m_pPS;
                if (!compiled) queue.Insert(pass.NotCompiled);
              }) &&
         compiled;
}

}  // namespace

bool EffectInput_DrawQuad(EngineCore& engine, DrawSurface_Struct* output, const EffectQuadPass& pass) {
  // A failed preparation returns before any constant is written or anything is drawn.
  if (!PrepareTarget(engine, output, pass)) return false;
  const char16_t* method = pass.Method;
  auto step = [&](const char16_t* what, auto&& work) { return EffectStep(engine, method, what, work); };
  *pass.pDimensions = {float(output->m_Width), float(output->m_Height)};
  // Each slot's depth pair goes to its own entry, so a colour slot's stays zero; a pass without
  // that array skips this.
  if (pass.pZWCorrection)
    for (int i = 0; i < kNumberOfEffectInputs; i++)
      pass.pZWCorrection[i].v = {pass.pInputs[i].ZWCorrection[0], pass.pInputs[i].ZWCorrection[1]};
  gpu::DeviceContext* context = engine.m_pImmediateContext;
  // The packet is uploaded only after the dimensions and corrections above are set. Draw(6, 0)
  // draws the quad as two triangles from a six-vertex list, and m_HasContent is set last, so only
  // a pass whose every step succeeded marks the output as written.
  return BindQuadPipeline(engine, output, pass) &&
         step(u"sending the packet to the constant buffer",
              [&] { context->UpdateSubresource(pass.pConstantBuffer, 0, nullptr, pass.pPacket, 0, 0); }) &&
         step(pass.RasterStateStep, [&] { context->RSSetState(engine.m_StateDoubleFace); }) &&
         step(u"drawing the effect quad", [&] { context->Draw(6, 0); }) &&
         step(u"clearing resources", [&] { engine.ClearResources(); }) &&
         step(u"telling the output surface that it has been written to", [&] { output->m_HasContent = 1; });
}
