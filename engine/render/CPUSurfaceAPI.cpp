// The CPUSurface_ methods: CPU surfaces created with a colour, read clamped or with a border,
// written with or without a warning, filled, and given a rectangle from a draw surface.
#include "engine/core/CQUELMCtrl.h"
#include "engine/core/DispatchMap.h"
#include "engine/core/ListNode.h"
#include "engine/core/ResourceRelease.h"
#include "engine/render/CPUSurfacePixels.h"
#include "engine/render/DrawSurfaceLogic.h"
#include "engine/render/DrawSurfaces.h"

namespace {

// A surface that height fields use goes once onto the engine's list for the next physics step.
void CPUSurface_MarkAsModified(CPUSurface_Struct* surface, EngineCore& engine) {
  // A surface with no uses is never listed. The Linked test means that many writes between two
  // physics steps put the surface on the list only once.
  if (surface->Header.UseCount > 0 && !surface->m_ModifiedNode.Linked)
    ListNode_PushFront(&surface->m_ModifiedNode, surface, &engine.m_pModifiedCPUSurfaces);
}

// Resizes a surface and recreates its staging texture. A refused size keeps the old pixels and GPU
// resources. An accepted size releases them first and then allocates and fills new pixels.
void CPUSurface_SetSize(EngineCore& engine, CPUSurface_Struct* s, int width, int height, float red, float green,
                        float blue, float alpha) {
  MessageQueue& queue = *engine.m_pMessageQueue;
  // This repeats the size checks of SetPixelsSize so that a refused size never reaches the release
  // below. The call here only queues the refusal message.
  if (width < 1 || height < 1 || width > kMaxCPUSurfaceSize || height > kMaxCPUSurfaceSize) {
    CPUSurface_SetPixelsSize(*s, queue, width, height, red, green, blue, alpha);  // queues the refusal
    return;
  }
  // If the allocation then fails, the surface is left 0 x 0 without pixels. It is not marked and
  // no new staging texture is made.
  CPUSurface_Struct_Release(engine, s);
  if (!CPUSurface_SetPixelsSize(*s, queue, width, height, red, green, blue, alpha)) return;
  CPUSurface_MarkAsModified(s, engine);
  gpu::D3D11_TEXTURE2D_DESC desc;
  desc.Width = uint32_t(width);
  desc.Height = uint32_t(height);
  // Four 32-bit floats take 16 bytes a pixel, the same layout as the CPU pixels. Mapped rows can
  // therefore be copied into them byte for byte.
  desc.Format = gpu::DXGI_FORMAT_R32G32B32A32_FLOAT;
  desc.Usage = gpu::D3D11_USAGE_STAGING;
  desc.CPUAccessFlags = gpu::D3D11_CPU_ACCESS_READ;
  // Without the staging texture the surface keeps working; rectangle copies into it do nothing.
  if (engine.m_pd3dDevice && gpu::FAILED(engine.m_pd3dDevice->CreateTexture2D(&desc, nullptr, &s->m_pStagingBuffer)))
    s->m_pStagingBuffer = nullptr;
}

// Runs the checks first. A source without content clears the rectangle instead of reading the GPU.
// Otherwise the box goes into the staging texture's origin, is mapped, and is written row by row.
void CPUSurface_CopyRect(EngineCore& engine, DrawSurface_Struct* source, CPUSurface_Struct* destination,
                         const CPUSurfaceCopyRect& r) {
  MessageQueue& queue = *engine.m_pMessageQueue;
  if (!CPUSurface_CheckCopyRect(*destination, queue, source->m_IsFinalDrawSurface, source->m_Width, source->m_Height, r))
    return;
  // A draw surface that has never held content reads as zeros, so the GPU is not touched.
  if (!source->m_HasContent) {
    CPUSurface_WriteRect(*destination, r, nullptr, 0);
    CPUSurface_MarkAsModified(destination, engine);
    return;
  }
  if (!DrawSurface_HasResources(engine, *source, u"CPUSurface_CopyRectFromDrawSurface")) return;
  gpu::Texture2D* staging = destination->m_pStagingBuffer;
  // A zero or negative Width or Height passes the checks, because each sum stays within bounds,
  // and is stopped here. A missing staging texture also ends the copy without a message.
  if (!staging || r.Width <= 0 || r.Height <= 0) return;
  gpu::DeviceContext* context = engine.m_pImmediateContext;
  gpu::D3D11_BOX box;
  // The box's right and bottom are exclusive. For example, SourceLeft 2 with Width 3 gives left 2
  // and right 5.
  box.left = uint32_t(r.SourceLeft), box.top = uint32_t(r.SourceTop), box.front = 0;
  box.right = uint32_t(r.SourceLeft + r.Width), box.bottom = uint32_t(r.SourceTop + r.Height), box.back = 1;
  context->CopySubresourceRegion(staging, 0, 0, 0, 0, DrawSurface_LatestBuffer(*source), 0, &box);
  gpu::D3D11_MAPPED_SUBRESOURCE mapped;
  if (gpu::FAILED(context->Map(staging, 0, gpu::D3D11_MAP_READ, 0, &mapped))) {
    queue.Insert(u"CPUSurface_CopyRectFromDrawSurface: Mapping from staging buffer failed.");
  } else if (!mapped.pData) {
    queue.Insert(u"CPUSurface_CopyRectFromDrawSurface: Could not read the texture because the mapped subresource returned NULL.");
  } else {
    // The staging texture has the destination's full size, so its rows may be wider than Width
    // times 16 bytes. The rectangle starts at byte 0 of the mapped data, and WriteRect steps from
    // row to row by RowPitch.
    CPUSurface_WriteRect(*destination, r, static_cast<const uint8_t*>(mapped.pData), mapped.RowPitch);
  }
  context->Unmap(staging, 0);
  CPUSurface_MarkAsModified(destination, engine);
}

}  // namespace

// Returns 0 when the control is not running or no record is free. A failed append only queues a
// message. A refused size also queues its message, but the surface still exists and its ID is
// returned.
int CQUELMCtrl::CPUSurface_CreateFixed(int newWidth, int newHeight, float Red, float Green, float Blue, float Alpha) {
  if (NotRunning(u"CPUSurface_CreateFixed")) return 0;
  CPUSurface_Struct* surface = m_EngineCore.CPUSurface_GetMemory();
  if (!surface) return 0;
  if (!m_EngineCore.CPUSurface_Append(surface))
    Queue().Insert(u"EngineCore::CPUSurface_CreateFixed: Access violation while adding to the collection.");
  CPUSurface_SetSize(m_EngineCore, surface, newWidth, newHeight, Red, Green, Blue, Alpha);
  return m_EngineCore.IDFromPointer(surface);
}

void CQUELMCtrl::CPUSurface_Delete(int CPUSurface) {
  // The name given to RefParam is the parameter name used in LookUp's message for a wrong
  // reference. When LookUp returns false, s.p is never used.
  RefParam<CPUSurface_Struct> s{u"CPUSurface", CPUSurface};
  if (!LookUp(u"CPUSurface_Delete", s)) return;
  m_EngineCore.CPUSurface_Delete(s.p);
}

int CQUELMCtrl::CPUSurface_GetWidth(int CPUSurface) {
  RefParam<CPUSurface_Struct> s{u"CPUSurface", CPUSurface};
  // Gives 0 for a wrong reference, the same value as for a surface whose allocation failed.
  return LookUp(u"CPUSurface_GetWidth", s) ? s.p->m_Width : 0;
}

int CQUELMCtrl::CPUSurface_GetHeight(int CPUSurface) {
  RefParam<CPUSurface_Struct> s{u"CPUSurface", CPUSurface};
  return LookUp(u"CPUSurface_GetHeight", s) ? s.p->m_Height : 0;
}

void CQUELMCtrl::CPUSurface_GetPixelColor_Clamped_OutV4(int CPUSurface, int X, int Y) {
  RefParam<CPUSurface_Struct> s{u"CPUSurface", CPUSurface};
  const bool found = LookUp(u"CPUSurface_GetPixelColor_Clamped_OutV4", s);
  // Runs before the found test, so a wrong reference also clears the registers and no earlier
  // result is left in them.
  ClearRegisters();
  if (!found) return;
  float color[4];
  CPUSurface_GetPixelClamped(*s.p, X, Y, color);
  SetRegister1(color[0], color[1], color[2], color[3]);
}

void CQUELMCtrl::CPUSurface_GetPixelColor_Border_OutV4(int CPUSurface, int X, int Y, float DefaultRed, float DefaultGreen,
                                                       float DefaultBlue, float DefaultAlpha) {
  RefParam<CPUSurface_Struct> s{u"CPUSurface", CPUSurface};
  const bool found = LookUp(u"CPUSurface_GetPixelColor_Border_OutV4", s);
  ClearRegisters();
  if (!found) return;
  const float border[4] = {DefaultRed, DefaultGreen, DefaultBlue, DefaultAlpha};
  float color[4];
  CPUSurface_GetPixelBorder(*s.p, X, Y, border, color);
  SetRegister1(color[0], color[1], color[2], color[3]);
}

void CQUELMCtrl::CPUSurface_SetPixelColor_Ignore(int CPUSurface, int X, int Y, float Red, float Green, float Blue,
                                                 float Alpha) {
  RefParam<CPUSurface_Struct> s{u"CPUSurface", CPUSurface};
  if (!LookUp(u"CPUSurface_SetPixelColor_Ignore", s)) return;
  const float color[4] = {Red, Green, Blue, Alpha};
  // Only a write that lands inside the surface marks it. Passing false drops an outside coordinate
  // without any message.
  if (CPUSurface_SetPixel(*s.p, Queue(), X, Y, color, false)) CPUSurface_MarkAsModified(s.p, m_EngineCore);
}

void CQUELMCtrl::CPUSurface_SetPixelColor_Warning(int CPUSurface, int X, int Y, float Red, float Green, float Blue,
                                                  float Alpha) {
  RefParam<CPUSurface_Struct> s{u"CPUSurface", CPUSurface};
  if (!LookUp(u"CPUSurface_SetPixelColor_Warning", s)) return;
  const float color[4] = {Red, Green, Blue, Alpha};
  // Passing true queues the out-of-bounds message for a coordinate outside the surface.
  if (CPUSurface_SetPixel(*s.p, Queue(), X, Y, color, true)) CPUSurface_MarkAsModified(s.p, m_EngineCore);
}

void CQUELMCtrl::CPUSurface_FillWithColor(int CPUSurface, float Red, float Green, float Blue, float Alpha) {
  RefParam<CPUSurface_Struct> s{u"CPUSurface", CPUSurface};
  if (!LookUp(u"CPUSurface_FillWithColor", s)) return;
  CPUSurface_FillPixels(*s.p, Red, Green, Blue, Alpha);
  CPUSurface_MarkAsModified(s.p, m_EngineCore);
}

void CQUELMCtrl::CPUSurface_CopyRectFromDrawSurface(int Input_DrawSurface, int Output_CPUSurface, int SourceLeft,
                                                    int SourceTop, int DestLeft, int DestTop, int Width, int Height) {
  RefParam<DrawSurface_Struct> source{u"Input_DrawSurface", Input_DrawSurface};
  RefParam<CPUSurface_Struct> destination{u"Output_CPUSurface", Output_CPUSurface};
  // Both references are looked up in one call, and either one failing stops the copy.
  if (!LookUp(u"CPUSurface_CopyRectFromDrawSurface", source, destination)) return;
  CPUSurface_CopyRect(m_EngineCore, source.p, destination.p, {SourceLeft, SourceTop, DestLeft, DestTop, Width, Height});
}

QUELM_DISPATCH_FAMILY(CPUSurface, CPUSurface_CreateFixed, CPUSurface_Delete, CPUSurface_GetWidth, CPUSurface_GetHeight,
                      CPUSurface_GetPixelColor_Clamped_OutV4, CPUSurface_GetPixelColor_Border_OutV4,
                      CPUSurface_SetPixelColor_Ignore, CPUSurface_FillWithColor, CPUSurface_CopyRectFromDrawSurface,
                      CPUSurface_SetPixelColor_Warning)
