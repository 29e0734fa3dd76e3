// Part drawing: for each visible part, its shader, its vertex buffer and sixteen texture views
// bound on the immediate context, then one draw of its triangles.
#include "engine/core/EngineCore.h"
#include "engine/core/Guard.h"
#include "engine/core/MessageQueue.h"
#include "engine/models/ModelStructs.h"
#include "engine/render/InstanceRecords.h"
#include "engine/render/ModelVertexBuffers.h"
#include "engine/render/RenderRecords.h"

namespace {

// Highest valid index for texture slots, override channels and shader channels: 16 channels give
// 15.
constexpr int kLastChannel = ModelClass::kChannels - 1;

// The view of texture slot i of a part; false when the slot is to be left as it was (an
// override of an unknown kind, reported).
bool ChooseView(const ModelPart& part, int slot, const TextureOverride* overrides,
                Texture_Struct* defaultTexture, MessageQueue* queue, gpu::ShaderResourceView*& view) {
  // The part's slot entry names an override channel of the instance; -1 or any value outside 0..15
  // falls through to the part's own texture.
  const int channel = part.TextureOverride[slot];
  // An override is used only when the caller passed a table and that channel's entry has a nonzero
  // kind and a resource; otherwise the part's texture applies.
  if (overrides && channel >= 0 && channel <= kLastChannel && overrides[channel].Kind != 0 &&
      overrides[channel].pResource) {
    const TextureOverride& o = overrides[channel];
    // Kind 1 is a texture record, so its colour view is bound.
    if (o.Kind == 1) {
      view = static_cast<Texture_Struct*>(o.pResource)->m_pColorOutput;
      return true;
    }
    // Kind 2 is a draw surface, so its current colour output is bound.
    if (o.Kind == 2) {
      view = static_cast<DrawSurface_Struct*>(o.pResource)->m_pCurrentColorOutput;
      return true;
    }
    // Any other kind is reported once for each slot that refers to it, on every draw of the part,
    // and that slot keeps whatever view was bound before.
    if (queue) queue->Insert(u"ModelClass::Render: Invalid SurfaceType");
    return false;
  }
  // Without an override, the part's texture is used, else the caller's default texture, else a
  // null view, which clears the slot.
  if (part.Texture[slot])
    view = part.Texture[slot]->m_pColorOutput;
  else
    view = defaultTexture ? defaultTexture->m_pColorOutput : nullptr;
  return true;
}

// Binds the chosen views to slots 0..15 of the pixel, vertex and geometry stages alike.
void BindTextures(gpu::DeviceContext& context, const ModelPart& part, const TextureOverride* overrides,
                  Texture_Struct* defaultTexture, MessageQueue* queue) {
  gpu::ShaderResourceView* views[ModelClass::kChannels] = {};
  bool chosen[ModelClass::kChannels];
  // all stays true only when no slot hit an unknown override kind.
  bool all = true;
  for (int slot = 0; slot < ModelClass::kChannels; ++slot) {
    chosen[slot] = ChooseView(part, slot, overrides, defaultTexture, queue, views[slot]);
    all = all && chosen[slot];
  }
  // In the common case one call per stage covers all sixteen slots.
  if (all) {
    context.PSSetShaderResources(0, ModelClass::kChannels, views);
    context.VSSetShaderResources(0, ModelClass::kChannels, views);
    context.GSSetShaderResources(0, ModelClass::kChannels, views);
    return;
  }
  // Otherwise each chosen slot is set alone, so that skipped slots keep their earlier views; e.g.
  // if only slot 5 failed, slots 0..4 and 6..15 are set one by one.
  for (uint32_t slot = 0; slot < ModelClass::kChannels; ++slot) {
    if (!chosen[slot]) continue;
    context.PSSetShaderResources(slot, 1, &views[slot]);
    context.VSSetShaderResources(slot, 1, &views[slot]);
    context.GSSetShaderResources(slot, 1, &views[slot]);
  }
}

}  // namespace

// Always returns 0, whether parts were drawn, skipped or an error was queued.
int ModelClass::Render(EngineCore& engine, const RenderOptions& options) {
  const unsigned int shaderChannel = options.shaderChannel;
  const int part = options.part;
  // shaderChannel is unsigned, so a negative channel converted to it becomes a huge value and is
  // rejected here as well.
  if (shaderChannel > static_cast<unsigned>(kLastChannel)) {
    if (m_pMessageQueue)
      m_pMessageQueue->InsertFormatted(u"%s: Shader channel %i is out of bound. Use [0..%i].", u"Render",
                                       static_cast<int>(shaderChannel), kLastChannel);
    return 0;
  }
  gpu::DeviceContext* context = engine.m_pImmediateContext;
  // Without an immediate context nothing is drawn and no message is queued.
  if (!context) return 0;
  // All parts for -1; any other index outside the list draws nothing.
  int first = 0, end = m_PartCount;
  if (part != -1) {
    if (part < 0 || part >= m_PartCount) return 0;
    first = part;
    end = part + 1;
  }
  for (int index = first; index < end; ++index) {
    const ModelPart& p = m_Parts[index];
    const int detailLevel = options.detailLevel;
    // Empty parts are skipped, and so are parts whose inclusive MinDetailLevel..MaxDetailLevel
    // range excludes the requested level; e.g. level 1 with range 0..1 draws, level 2 does not.
    if (p.VertexCount <= 0 || detailLevel < p.MinDetailLevel || detailLevel > p.MaxDetailLevel) continue;
    // When given, the override shader replaces the channel shader of every part.
    Shader_Struct* shader = options.overrideShader ? options.overrideShader : p.Shader[shaderChannel];
    if (!shader && options.skipPartsWithoutShader) continue;
    // A missing or uncompiled shader falls back to the default material shader.
    if (!shader || !shader->m_Compiled) {
      shader = options.defaultMaterialShader;
      if (!shader) {
        if (m_pMessageQueue)
          m_pMessageQueue->InsertFormatted(
              u"ModelClass::Render: You tried to render a part called %s without a shader assigned to "
              u"shader channel %i. Use Shader_UseAsDefaultMaterialShader with a material shader when "
              u"starting your appilcation if you don't want to see this warning again.",
              p.Name ? p.Name : u"", static_cast<int>(shaderChannel));
        // With no default shader either, the message is queued and Render returns at once, so no
        // later part is drawn in this call.
        return 0;
      }
    }
    auto* buffer = static_cast<gpu::Buffer*>(ModelVertexBuffers_Prepare(engine, *this, index));
    // A part whose vertex buffer can't be had is skipped here without a message.
    if (!buffer) continue;
    // Each binding calls the device layer, so each runs under its guard; the choice of the
    // texture views reads records only and needs none.
    StepFault* fault = engine.m_pStepFault;
    QueueGuard(fault, m_pMessageQueue, u"ModelClass::Render: Access violation while selecting vertex buffer.\n", [&] {
      context->IASetInputLayout(shader->m_pInputLayout);
      context->VSSetShader(shader->m_pVS, nullptr, 0);
      context->GSSetShader(shader->m_pGS, nullptr, 0);
      context->PSSetShader(shader->m_pPS, nullptr, 0);
      // Stride and offset come from the model's fields; the stride defaults to 108, the size of
      // one ModelVertex.
      const uint32_t stride = static_cast<uint32_t>(m_VertexStride), offset = static_cast<uint32_t>(m_VertexOffset);
      context->IASetVertexBuffers(0, 1, &buffer, &stride, &offset);
    });
    QueueGuard(fault, m_pMessageQueue, u"ModelClass::Render: Access violation while setting primitive topology.\n",
               [&] { context->IASetPrimitiveTopology(gpu::D3D11_PRIMITIVE_TOPOLOGY_TRIANGLELIST); });
    QueueGuard(fault, m_pMessageQueue, u"ModelClass::Render: Access violation while assigning textures.\n",
               [&] { BindTextures(*context, p, options.overrides, options.defaultTexture, m_pMessageQueue); });
    // Drawing VertexCount vertices from vertex 0 as a triangle list gives VertexCount / 3
    // triangles; e.g. 36 vertices give 12.
    QueueGuard(fault, m_pMessageQueue, u"ModelClass::Render: Access violation while drawing the triangles.\n",
               [&] { context->Draw(static_cast<uint32_t>(p.VertexCount), 0); });
  }
  return 0;
}
