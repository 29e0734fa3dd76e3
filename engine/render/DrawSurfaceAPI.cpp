// The DrawSurface_ methods: creation, deletion, sizes, single pixels, fills, depth clears and
// saving of draw surfaces.
#include "engine/core/CQUELMCtrl.h"
#include "engine/core/DispatchMap.h"
#include "engine/render/DrawSurfaceLogic.h"
#include "engine/render/DrawSurfaces.h"

namespace {

// A new record in the collection, initialised; null when none could be had.
DrawSurface_Struct* NewDrawSurface(EngineCore& engine, const char16_t* addFailure) {
  DrawSurface_Struct* surface = engine.DrawSurface_GetMemory();
  if (!surface) return nullptr;
  if (!engine.DrawSurface_Append(surface)) engine.m_pMessageQueue->Insert(addFailure);
  DrawSurface_Init(surface);
  return surface;
}

// The number of a new surface, or 0 (the record given back) when its size was refused.
int KeepIfSized(EngineCore& engine, DrawSurface_Struct* surface) {
  if (!surface) return 0;
  if (surface->m_Width < 1 || surface->m_Height < 1) {
    engine.DrawSurface_Delete(surface);
    return 0;
  }
  return engine.IDFromPointer(surface);
}

}  // namespace

// Gives the number of the engine's screen record, or 0 when NotRunning refuses the call.
int CQUELMCtrl::DrawSurface_GetFinalOutput() {
  if (NotRunning(u"DrawSurface_GetFinalOutput")) return 0;
  return m_EngineCore.IDFromPointer(&m_EngineCore.m_SurfaceScreen);
}

// Both checks run before any record is taken, so refused arguments leave the collection untouched:
// the depth-buffer count must be 0 to 2 and each side 1 to 8192.
int CQUELMCtrl::DrawSurface_CreateFixed(int newWidth, int newHeight, int numberOfDepthBuffers, BOOL useExtraColorBuffer) {
  if (NotRunning(u"DrawSurface_CreateFixed")) return 0;
  if (!DrawSurface_CheckCreateFixed(Queue(), newWidth, newHeight, numberOfDepthBuffers)) return 0;
  DrawSurface_Struct* surface =
      NewDrawSurface(m_EngineCore, u"EngineCore::DrawSurface_CreateFixed: Access violation while adding to the collection.");
  // Past this line the record is in use. Only the low byte of useExtraColorBuffer counts, so 0x100
  // reads as false and 0x101 as true.
  if (!surface) return 0;
  ::DrawSurface_SetSize(m_EngineCore, surface, newWidth, newHeight,
                        {.numberOfDepthBuffers = numberOfDepthBuffers,
                         .useExtraColorBuffer = (useExtraColorBuffer & 0xFF) != 0});
  // Set explicitly after sizing: a fixed record is neither the final surface nor auto-sized, so
  // Delete and SaveToFile_InSB accept it and it is not resized from the window.
  surface->m_IsFinalDrawSurface = 0;
  surface->m_IsAutoSized = 0;
  return KeepIfSized(m_EngineCore, surface);
}

// Only the adders (0 to 8192) and the depth count are checked; the multipliers may be any float,
// including negative ones.
int CQUELMCtrl::DrawSurface_CreateAutoSized(float widthMultiplier, float heightMultiplier, int widthAdder, int heightAdder,
                                            int numberOfDepthBuffers, BOOL useExtraColorBuffer) {
  if (NotRunning(u"DrawSurface_CreateAutoSized")) return 0;
  if (!DrawSurface_CheckCreateAutoSized(Queue(), widthAdder, heightAdder, numberOfDepthBuffers)) return 0;
  DrawSurface_Struct* surface = NewDrawSurface(
      m_EngineCore, u"EngineCore::DrawSurface_CreateAutoSized: Access violation while adding to the collection.");
  if (!surface) return 0;
  // The multipliers and adders go into the record before sizing, because DrawSurface_ComputedWidth
  // and DrawSurface_ComputedHeight receive the record itself.
  surface->m_IsAutoSized = 1;
  surface->m_WidthMultiplier = widthMultiplier;
  surface->m_HeightMultiplier = heightMultiplier;
  surface->m_WidthAdder = widthAdder;
  surface->m_HeightAdder = heightAdder;
  ::DrawSurface_SetSize(m_EngineCore, surface, DrawSurface_ComputedWidth(m_EngineCore, *surface),
                        DrawSurface_ComputedHeight(m_EngineCore, *surface),
                        {.numberOfDepthBuffers = numberOfDepthBuffers,
                         .useExtraColorBuffer = (useExtraColorBuffer & 0xFF) != 0});
  // A computed size under 1, such as 0 from a zero multiplier and zero adder, deletes the record
  // and returns 0.
  return KeepIfSized(m_EngineCore, surface);
}

void CQUELMCtrl::DrawSurface_Delete(int DrawSurface) {
  RefParam<DrawSurface_Struct> s{u"DrawSurface", DrawSurface};
  if (!LookUp(u"DrawSurface_Delete", s)) return;
  // The final draw surface is refused with a message, so the engine's screen record is never
  // handed to the engine's delete.
  if (s.p->m_IsFinalDrawSurface) {
    Queue().Insert(u"DrawSurface_Delete: You can not delete the final draw surface.");
    return;
  }
  m_EngineCore.DrawSurface_Delete(s.p);
}

int CQUELMCtrl::DrawSurface_GetWidth(int DrawSurface) {
  RefParam<DrawSurface_Struct> s{u"DrawSurface", DrawSurface};
  if (!LookUp(u"DrawSurface_GetWidth", s)) return 0;
  // Reports the width from DrawSurface_ComputedWidth, not the stored m_Width.
  return DrawSurface_ComputedWidth(m_EngineCore, *s.p);
}

int CQUELMCtrl::DrawSurface_GetHeight(int DrawSurface) {
  RefParam<DrawSurface_Struct> s{u"DrawSurface", DrawSurface};
  if (!LookUp(u"DrawSurface_GetHeight", s)) return 0;
  return DrawSurface_ComputedHeight(m_EngineCore, *s.p);
}

int CQUELMCtrl::DrawSurface_IsAutoSized(int DrawSurface) {
  RefParam<DrawSurface_Struct> s{u"DrawSurface", DrawSurface};
  if (!LookUp(u"DrawSurface_IsAutoSized", s)) return 0;
  // Any nonzero flag is reported as 1.
  return s.p->m_IsAutoSized ? 1 : 0;
}

int CQUELMCtrl::DrawSurface_GetNumberOfDepthBuffers(int DrawSurface) {
  RefParam<DrawSurface_Struct> s{u"DrawSurface", DrawSurface};
  if (!LookUp(u"DrawSurface_GetNumberOfDepthBuffers", s)) return 0;
  return s.p->m_NumberOfDepthBuffers;
}

int CQUELMCtrl::DrawSurface_HasExtraColorBuffer(int DrawSurface) {
  RefParam<DrawSurface_Struct> s{u"DrawSurface", DrawSurface};
  if (!LookUp(u"DrawSurface_HasExtraColorBuffer", s)) return 0;
  return s.p->m_HasExtraColorBuffer ? 1 : 0;
}

void CQUELMCtrl::DrawSurface_GetPixelColor_OutV4(int DrawSurface, int X, int Y) {
  RefParam<DrawSurface_Struct> s{u"DrawSurface", DrawSurface};
  const bool found = LookUp(u"DrawSurface_GetPixelColor_OutV4", s);
  // The registers are cleared before the found check, so a failed lookup leaves zeros rather than
  // the previous call's colour.
  ClearRegisters();
  if (!found) return;
  float color[4];
  ::DrawSurface_GetPixelColor(m_EngineCore, s.p, X, Y, color);
  // The four channels go into register 1 in red, green, blue, alpha order.
  SetRegister1(color[0], color[1], color[2], color[3]);
}

int CQUELMCtrl::DrawSurface_SaveToFile_InSB(int DrawSurface) {
  RefParam<DrawSurface_Struct> s{u"DrawSurface", DrawSurface};
  if (!LookUp(u"DrawSurface_SaveToFile_InSB", s)) return 0;
  if (s.p->m_IsFinalDrawSurface) {
    Queue().Insert(u"DrawSurface_SaveToFile_InSB: You can't save the content of the final draw surface because it does not work like other draw surfaces.");
    return 0;
  }
  // A null string buffer becomes an empty name, so the save call and the formatted messages always
  // get a string.
  const char16_t* fileName = m_StringBuffer.m_pCharacters ? m_StringBuffer.m_pCharacters : u"";
  const int result = ::DrawSurface_SaveToFile(m_EngineCore, s.p, fileName);
  // Result 0 means the write failed and 2 means an unsupported extension; only 1 returns success.
  // Any other value returns 0 with no message.
  if (result == 0) {
    Queue().InsertFormatted(u"DrawSurface_SaveToFile_InSB: \"%s\" could not be saved. Make sure that the filename is correct and that you may write to that location.",
                            fileName);
  } else if (result == 2) {
    Queue().InsertFormatted(u"DrawSurface_SaveToFile_InSB: The filename in the string buffer must end with \".DDS\", \".BMP\", \".PNG\" or \".JPG\". \"%s\" does not have a supported file extension.",
                            fileName);
  }
  return result == 1 ? 1 : 0;
}

void CQUELMCtrl::DrawSurface_FillWithColor(int DrawSurface, float Red, float Green, float Blue, float Alpha) {
  RefParam<DrawSurface_Struct> s{u"DrawSurface", DrawSurface};
  if (!LookUp(u"DrawSurface_FillWithColor", s)) return;
  // m_HasContent is set only when the fill reports success.
  if (::DrawSurface_FillWithColor(m_EngineCore, s.p, Red, Green, Blue, Alpha)) s.p->m_HasContent = 1;
}

void CQUELMCtrl::DrawSurface_SetPixelColor(int DrawSurface, int X, int Y, float Red, float Green, float Blue, float Alpha) {
  RefParam<DrawSurface_Struct> s{u"DrawSurface", DrawSurface};
  if (!LookUp(u"DrawSurface_SetPixelColor", s)) return;
  const float color[4] = {Red, Green, Blue, Alpha};
  ::DrawSurface_SetPixelColor(m_EngineCore, s.p, X, Y, color);
}

void CQUELMCtrl::DrawSurface_ClearDepthBuffer(int DrawSurface) {
  RefParam<DrawSurface_Struct> s{u"DrawSurface", DrawSurface};
  if (!LookUp(u"DrawSurface_ClearDepthBuffer", s)) return;
  // A surface that asked for depth buffers but has no depth stencil view was not sized
  // successfully. With zero depth buffers and no view, nothing is cleared but the surface is still
  // marked as having content.
  if (s.p->m_NumberOfDepthBuffers > 0 && !s.p->m_pDepthStencilView) {
    Queue().Insert(u"DrawSurface_ClearDepthBuffer: The draw surface can not be used because its buffers could not be created.");
    return;
  }
  // The owed depth copy is taken before the clear, so it sees the depth content as it was.
  DrawSurface_TakeOwedDepthCopy(m_EngineCore, *s.p);
  // Depth is cleared to 1.0 and stencil to 0. Only the depth flag is passed, so stencil is left as
  // it is.
  if (s.p->m_pDepthStencilView)
    m_EngineCore.m_pImmediateContext->ClearDepthStencilView(s.p->m_pDepthStencilView, gpu::D3D11_CLEAR_DEPTH, 1.0f, 0);
  s.p->m_HasContent = 1;
}

QUELM_DISPATCH_FAMILY(DrawSurface, DrawSurface_GetFinalOutput, DrawSurface_CreateFixed, DrawSurface_CreateAutoSized,
                      DrawSurface_Delete, DrawSurface_GetWidth, DrawSurface_GetHeight, DrawSurface_IsAutoSized,
                      DrawSurface_GetNumberOfDepthBuffers, DrawSurface_HasExtraColorBuffer,
                      DrawSurface_GetPixelColor_OutV4, DrawSurface_SaveToFile_InSB, DrawSurface_FillWithColor,
                      DrawSurface_SetPixelColor, DrawSurface_ClearDepthBuffer)
