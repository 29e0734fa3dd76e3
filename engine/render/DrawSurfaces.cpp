/*
 * Sizes draw surfaces and serves them once sized. DrawSurface_SetSize checks the request, copies
 * it into a Sizing and walks kSizingSteps in order. Each row's predicate decides, from the final
 * flag, the extra colour buffer and the depth count, whether its step runs. The steps release the
 * old resources, then build the colour buffer with its shader and render-target views (the final
 * surface renders into the swap chain's back buffer), then the depth buffers and their views.
 * ResizeResultSurface fits final and auto-sized surfaces to the window before use, and the fill,
 * pixel and save functions first check DrawSurface_HasResources.
 */
#include "engine/render/DrawSurfaces.h"

#include "engine/core/BuildInfo.h"

#include <cstring>

#include "engine/core/EngineCore.h"
#include "engine/core/Guard.h"
#include "engine/core/Limits.h"
#include "engine/core/MessageQueue.h"
#include "engine/core/ResourceRelease.h"
#include "engine/render/DeviceRef.h"
#include "engine/render/DrawSurfaceLogic.h"
#include "platform/gpu/Gpu.h"
#include "platform/gpu/ImageFiles.h"
#include "platform/gpu/SwapChain.h"
#include "platform/os/Paths.h"
#include "platform/os/Window.h"

namespace {

using namespace gpu;

// Four 32-bit floats per texel, 16 bytes: the pixel read and write copy exactly 4 floats to and
// from the one-texel CPU textures, so they depend on this format.
constexpr DXGI_FORMAT kColor = DXGI_FORMAT_R32G32B32A32_FLOAT;
// A colour buffer is drawn into through its render-target view and read through its
// shader-resource view.
constexpr uint32_t kColorBind = D3D11_BIND_RENDER_TARGET | D3D11_BIND_SHADER_RESOURCE;

// Width and height arrive here only after DrawSurface_SetSize has checked them to be at least 1
// and at most the texture side limit, so the unsigned casts cannot wrap.
D3D11_TEXTURE2D_DESC SurfaceTexture(int width, int height, DXGI_FORMAT format, uint32_t bind) {
  D3D11_TEXTURE2D_DESC desc;
  desc.Width = uint32_t(width);
  desc.Height = uint32_t(height);
  desc.Format = format;
  desc.BindFlags = bind;
  return desc;
}

// Views only mip 0, as a single level.
D3D11_SHADER_RESOURCE_VIEW_DESC SingleMipView(DXGI_FORMAT format) {
  D3D11_SHADER_RESOURCE_VIEW_DESC desc;
  desc.Format = format;
  desc.ViewDimension = D3D11_SRV_DIMENSION_TEXTURE2D;
  desc.MostDetailedMip = 0;
  desc.MipLevels = 1;
  return desc;
}

// The buffer a reader by resource takes: the one holding the latest content.
Texture2D* LatestTexture(const DrawSurface_Struct& s) {
  return DrawSurface_LatestBuffer(s);
}

// One sizing in progress: the request and the swap chain's back buffer while it is held.
struct Sizing {
  EngineCore& engine;
  DrawSurface_Struct& s;
  int width, height;
  // A copy of the request, so RefuseFinalExtra can clear useExtraColorBuffer for the later
  // predicates without touching the caller's struct.
  DrawSurfaceBuffers buffers;
  // May be null; each helper tests it before any device call, so every creating step then fails
  // with its own message.
  Device* device;
  // Held only from GetBackBuffer until ReleaseBackBuffer, because the next ResizeBuffers on the
  // swap chain needs every reference to its buffers dropped.
  Ref<Texture2D> backBuffer;

  // ok is false when there is no device or CreateTexture2D fails; t, still null then, is passed to
  // ReplaceDeviceObject either way.
  bool Texture(Texture2D*& member, DXGI_FORMAT format, uint32_t bind) {
    Texture2D* t = nullptr;
    const auto desc = SurfaceTexture(width, height, format, bind);
    const bool ok = device && gpu::SUCCEEDED(device->CreateTexture2D(&desc, nullptr, &t));
    ReplaceDeviceObject(member, t);
    return ok;
  }
  // Also fails without a device call when buffer is null, so a colour buffer that could not be
  // created makes its view step fail too and queue its own text.
  bool ShaderView(ShaderResourceView*& member, Texture2D* buffer, DXGI_FORMAT format) {
    ShaderResourceView* v = nullptr;
    const auto desc = SingleMipView(format);
    const bool ok = device && buffer && gpu::SUCCEEDED(device->CreateShaderResourceView(buffer, &desc, &v));
    ReplaceDeviceObject(member, v);
    return ok;
  }
  // A render-target view of buffer; the default description for the swap chain's buffer.
  bool ColorInput(RenderTargetView*& member, Texture2D* buffer, const D3D11_RENDER_TARGET_VIEW_DESC* desc) {
    RenderTargetView* v = nullptr;
    const bool ok = device && buffer && gpu::SUCCEEDED(device->CreateRenderTargetView(buffer, desc, &v));
    ReplaceDeviceObject(member, v);
    return ok;
  }
  // Only the format is filled in; this view targets the surface's own float colour buffer, not the
  // back buffer.
  bool ColorInput(RenderTargetView*& member, Texture2D* buffer) {
    D3D11_RENDER_TARGET_VIEW_DESC desc;
    desc.Format = kColor;
    return ColorInput(member, buffer, &desc);
  }
};

// ---- when a step runs ----
bool Always(const Sizing&) { return true; }
// Predicates read the Sizing's copy of the request, so a change an earlier step makes
// (RefuseFinalExtra) is seen by every later row.
bool Final(const Sizing& z) { return z.buffers.isFinalDrawSurface; }
bool NotFinal(const Sizing& z) { return !z.buffers.isFinalDrawSurface; }
bool Extra(const Sizing& z) { return z.buffers.useExtraColorBuffer; }
bool NotFinalExtra(const Sizing& z) { return NotFinal(z) && Extra(z); }
// Example: a count of 2 runs the AnyDepth and TwoDepths steps, 1 runs the AnyDepth and OneDepth
// steps, 0 runs none of them.
bool AnyDepth(const Sizing& z) { return z.buffers.numberOfDepthBuffers >= 1; }
bool OneDepth(const Sizing& z) { return z.buffers.numberOfDepthBuffers == 1; }
bool TwoDepths(const Sizing& z) { return z.buffers.numberOfDepthBuffers == 2; }

// ---- the steps; false when a device call refused ----
bool ReleaseOldMemory(Sizing& z) { return DrawSurface_Struct_Release(&z.s, z.engine.m_pStepFault), true; }
// New textures hold no drawn content, so the content flags and any owed depth copy are cleared;
// GetPixelColor returns zeros until something is drawn or set.
bool MarkEmpty(Sizing& z) { return z.s.m_HasContent = 0, z.s.m_HasDepthContent = 0, z.s.m_DepthCopyOwed = 0, true; }
// Stored before any creation, so once this has run, a sizing that fails later still records the
// new size and a repeat call with it returns early in DrawSurface_SetSize.
bool GiveDimensions(Sizing& z) { return z.s.m_Width = z.width, z.s.m_Height = z.height, true; }
bool ResizeSwapChain(Sizing& z) {
  SwapChain* swapChain = z.engine.m_pSwapChain;
  // The buffers are replaced only when nothing holds them: a render target that a refused draw
  // left bound is let go first.
  if (DeviceContext* context = z.engine.m_pImmediateContext) context->OMSetRenderTargets(0, nullptr, nullptr);
  // One buffer of 8-bit RGBA, not the float format of kColor; a missing swap chain counts as a
  // refusal.
  return swapChain && gpu::SUCCEEDED(swapChain->ResizeBuffers(1, z.width, z.height, DXGI_FORMAT_R8G8B8A8_UNORM, 0));
}
// The final surface draws into the swap chain's one buffer: an extra colour buffer asked for it
// is refused, and it is sized without one.
bool FinalExtra(const Sizing& z) { return Final(z) && Extra(z); }
// The assignment yields false, so this step always reports a refusal and its failure text is
// queued; it has no guard text and runs unguarded.
bool RefuseFinalExtra(Sizing& z) { return z.buffers.useExtraColorBuffer = false; }
// Runs after RefuseFinalExtra, so a final surface always records that it has no extra colour
// buffer.
bool TellExtraColorBuffer(Sizing& z) { return z.s.m_HasExtraColorBuffer = z.buffers.useExtraColorBuffer, true; }
bool CreateColorBuffer(Sizing& z) { return z.Texture(z.s.m_pColorBuffer, kColor, kColorBind); }
bool CreateExtraColorBuffer(Sizing& z) { return z.Texture(z.s.m_pExtraColorBuffer, kColor, kColorBind); }
// Runs for the final surface too: the output reads the surface's own colour buffer, not the back
// buffer.
bool CreateColorOutput(Sizing& z) { return z.ShaderView(z.s.m_pColorOutput, z.s.m_pColorBuffer, kColor); }
bool CreateExtraColorOutput(Sizing& z) {
  return z.ShaderView(z.s.m_pExtraColorOutput, z.s.m_pExtraColorBuffer, kColor);
}
// Buffer 0 is the only buffer, since ResizeSwapChain asked for one.
bool GetBackBuffer(Sizing& z) {
  SwapChain* swapChain = z.engine.m_pSwapChain;
  return swapChain && gpu::SUCCEEDED(swapChain->GetBuffer(0, z.backBuffer.put()));
}
// The null description gives a view in the back buffer's own format.
bool CreateFinalColorInput(Sizing& z) { return z.ColorInput(z.s.m_pColorInput, z.backBuffer.get(), nullptr); }
// Assigning an empty Ref drops the held buffer; the render-target view made from it stays in
// m_pColorInput.
bool ReleaseBackBuffer(Sizing& z) { return z.backBuffer = Ref<Texture2D>(), true; }
bool CreateColorInput(Sizing& z) { return z.ColorInput(z.s.m_pColorInput, z.s.m_pColorBuffer); }
bool CreateExtraColorInput(Sizing& z) { return z.ColorInput(z.s.m_pExtraColorInput, z.s.m_pExtraColorBuffer); }
bool SetNumberOfDepthBuffers(Sizing& z) { return z.s.m_NumberOfDepthBuffers = z.buffers.numberOfDepthBuffers, true; }
// Typeless 32-bit, so the same texture can be bound as D32_FLOAT depth and read as R32_FLOAT
// through a shader view.
bool CreateDepthBuffer(Sizing& z) {
  return z.Texture(z.s.m_pDepthBuffer, DXGI_FORMAT_R32_TYPELESS, D3D11_BIND_DEPTH_STENCIL | D3D11_BIND_SHADER_RESOURCE);
}
// Fails without a device call when CreateDepthBuffer left no texture.
bool CreateDepthStencilView(Sizing& z) {
  DepthStencilView* v = nullptr;
  D3D11_DEPTH_STENCIL_VIEW_DESC desc;
  desc.Format = DXGI_FORMAT_D32_FLOAT;
  Texture2D* t = z.s.m_pDepthBuffer;
  const bool ok = z.device && t && gpu::SUCCEEDED(z.device->CreateDepthStencilView(t, &desc, &v));
  ReplaceDeviceObject(z.s.m_pDepthStencilView, v);
  return ok;
}
// Shader-resource only: DrawSurface_TakeOwedDepthCopy fills it by copying the depth buffer, and
// nothing draws into it.
bool CreateExtraDepthBuffer(Sizing& z) {
  return z.Texture(z.s.m_pExtraDepthBuffer, DXGI_FORMAT_R32_TYPELESS, D3D11_BIND_SHADER_RESOURCE);
}
// With two depth buffers m_pDepthOutput reads this copy; with one, CreateOnlyDepthOutput points it
// at the depth buffer itself.
bool CreateExtraDepthOutput(Sizing& z) {
  return z.ShaderView(z.s.m_pDepthOutput, z.s.m_pExtraDepthBuffer, DXGI_FORMAT_R32_FLOAT);
}
bool CreateOnlyDepthOutput(Sizing& z) {
  return z.ShaderView(z.s.m_pDepthOutput, z.s.m_pDepthBuffer, DXGI_FORMAT_R32_FLOAT);
}
// Last, once every buffer exists; it passes 0 as the starting swap state.
bool SetInitialSwapState(Sizing& z) { return DrawSurface_SetSwapState(z.s, 0), true; }

// A failure text for a device call that refused (the sizing goes on after those; null for a
// step that cannot refuse) and a guard text that ends the sizing when the step throws.
struct SizingTexts {
  const char16_t* failure;
  const char16_t* guard;
};
// One row of kSizingSteps: when decides from the Sizing whether run is called, and run returns
// false for a refused device call.
struct SizingStep {
  bool (*when)(const Sizing&);
  bool (*run)(Sizing&);
  SizingTexts texts;
  SizingTexts build10 = {};  // build 10's own wording, where it has one
};

#define SET_SIZE u"DrawSurface_SetSize: "
// Order matters: the release comes before creation, RefuseFinalExtra before the Extra rows read
// the flag, each buffer before its views, and the back buffer is taken, viewed and released in
// three consecutive rows.
constexpr SizingStep kSizingSteps[] = {
    {Always, ReleaseOldMemory, {nullptr, SET_SIZE u"Access violation was detected while releasing old memory.\n"}},
    {Always, MarkEmpty,
     {nullptr, SET_SIZE u"Access violation was detected while telling the draw surface that it is empty.\n"}},
    {Always, GiveDimensions,
     {nullptr, SET_SIZE u"Access violation was detected while giving the draw surface it's new dimensions.\n"}},
    {Final, ResizeSwapChain,
     {SET_SIZE u"Could not resize the swap chain buffers.",
      SET_SIZE u"Access violation was detected while resizing the swap chain's buffers.\n"}},
    {FinalExtra, RefuseFinalExtra, {SET_SIZE u"The final draw surface may not have an extra color buffer.", nullptr}},
    {Always, TellExtraColorBuffer,
     {nullptr,
      SET_SIZE u"Access violation was detected while telling the draw surface if it has an extra color buffer.\n"}},
    {Always, CreateColorBuffer,
     {SET_SIZE u"Could not create the color buffer.",
      SET_SIZE u"Access violation was detected while creating the color buffer.\n"}},
    {Extra, CreateExtraColorBuffer,
     {SET_SIZE u"Could not create the extra color buffer.",
      SET_SIZE u"Access violation was detected while creating the extra color buffer.\n"}},
    {Always, CreateColorOutput,
     {SET_SIZE u"Could not create the color output.",
      SET_SIZE u"Access violation was detected while creating the color output.\n"}},
    {Extra, CreateExtraColorOutput,
     {SET_SIZE u"Could not create the extra color output.",
      SET_SIZE u"Access violation was detected while creating the extra color output.\n"}},
    // Build 10 names the swap chain's buffer and leaves the final surface out of these texts.
    {Final, GetBackBuffer,
     {SET_SIZE u"Could not get the back buffer.",
      SET_SIZE u"Access violation was detected while getting the back buffer.\n"},
     {SET_SIZE u"Could not get the swap chain buffer.",
      SET_SIZE u"Access violation was detected while getting the swap chain buffer.\n"}},
    {Final, CreateFinalColorInput,
     {SET_SIZE u"Could not create the color input for the final draw surface.",
      SET_SIZE u"Access violation was detected while creating the color input for the final draw surface.\n"},
     {SET_SIZE u"Could not create the color input.",
      SET_SIZE u"Access violation was detected while create the color input.\n"}},
    {Final, ReleaseBackBuffer,
     {nullptr, SET_SIZE u"Access violation was detected while releasing the back buffer.\n"}},
    {NotFinal, CreateColorInput,
     {SET_SIZE u"Could not create the color input.",
      SET_SIZE u"Access violation was detected while creating the color input.\n"}},
    {NotFinalExtra, CreateExtraColorInput,
     {SET_SIZE u"Could not create the extra color input.",
      SET_SIZE u"Access violation was detected while creating the extra color input.\n"}},
    {Always, SetNumberOfDepthBuffers,
     {nullptr, SET_SIZE u"Access violation was detected while setting the number of depth buffers.\n"}},
    {AnyDepth, CreateDepthBuffer,
     {SET_SIZE u"Could not create the depth buffer.",
      SET_SIZE u"Access violation was detected while creating the depth buffer.\n"}},
    {AnyDepth, CreateDepthStencilView,
     {SET_SIZE u"Could not create the depth stencil view.",
      SET_SIZE u"Access violation was detected while creating the depth stencil view.\n"}},
    {TwoDepths, CreateExtraDepthBuffer,
     {SET_SIZE u"Could not create the extra depth buffer.",
      SET_SIZE u"Access violation was detected while creating the extra depth buffer.\n"}},
    {TwoDepths, CreateExtraDepthOutput,
     {SET_SIZE u"Could not create the depth output for the extra depth buffer.",
      SET_SIZE u"Access violation was detected while creating the depth output for the extra depth buffer.\n"}},
    {OneDepth, CreateOnlyDepthOutput,
     {SET_SIZE u"Could not create the depth output for the only depth buffer.",
      SET_SIZE u"Access violation was detected while creating the depth output for the only depth buffer.\n"}},
    {Always, SetInitialSwapState,
     {nullptr, SET_SIZE u"Access violation was detected while setting the initial swap state.\n"}},
};
#undef SET_SIZE

}  // namespace

void DrawSurface_SetSize(EngineCore& engine, DrawSurface_Struct* s, int width, int height,
                         const DrawSurfaceBuffers& buffers) {
  MessageQueue* queue = engine.m_pMessageQueue;
  // Checked before anything is touched, so a refused size leaves the surface as it was.
  if (width < 1 || height < 1) {
    queue->Insert(u"DrawSurface_SetSize: A draw surface can't have non positive dimensions.");
    return;
  }
  // The device's own limit, checked before anything is released: the surface keeps what it had.
  if (width > quelm_limits::kMaxTextureSide || height > quelm_limits::kMaxTextureSide) {
    queue->InsertFormatted(u"DrawSurface_SetSize: A draw surface can't have dimensions larger than %i.",
                           quelm_limits::kMaxTextureSide);
    return;
  }
  // Only the size is compared: asking for 800x600 again returns here even with a different depth
  // count or extra-buffer choice.
  if (width == s->m_Width && height == s->m_Height) return;
  Sizing sizing{engine, *s, width, height, buffers, engine.m_pd3dDevice, {}};
  // Build 10 uses a row's build10 texts only where that row has them, which are the GetBackBuffer
  // and CreateFinalColorInput rows.
  const bool build10 = ThisBuild().Number == 10;
  StepFault* fault = engine.m_pStepFault;
  // A refused call queues its failure text; a thrown one the guard text, and ends the sizing.
  StepGuard(fault, queue, u"DrawSurface_SetSize: Access violation was detected.\n", nullptr, [&] {
    for (const SizingStep& step : kSizingSteps) {
      if (!step.when(sizing)) continue;
      // Whether build10 has a guard text decides which pair of texts is used.
      const SizingTexts& texts = build10 && step.build10.guard ? step.build10 : step.texts;
      bool ok = true;
      // When RefusedByTest returns true the step is skipped and ok is false, so its failure text
      // is queued as for a real refusal.
      auto run = [&] { ok = !RefusedByTest(fault, texts.failure) && step.run(sizing); };
      // A step that throws ends the whole sizing here and leaves later resources uncreated, while
      // a refusal does not. Example on a non-final surface: a refused colour buffer queues its
      // text, then the colour output and colour input rows find no buffer and queue theirs.
      if (texts.guard && !StepGuard(fault, queue, texts.guard, nullptr, run)) return;
      // Only RefuseFinalExtra has no guard text, so it alone runs unguarded.
      if (!texts.guard) run();
      if (!ok && texts.failure) queue->Insert(texts.failure);
    }
  });
}

// Reads the window's client area on every call; the final surface takes it as is, an auto-sized
// one passes it with its multiplier and adder to DrawSurface_AutoSize, and any other returns its
// stored width.
int DrawSurface_ComputedWidth(EngineCore& engine, const DrawSurface_Struct& s) {
  RECT client;
  GetClientRect(engine.m_hWnd, &client);
  const int width = client.right - client.left;
  if (s.m_IsFinalDrawSurface) return width;
  return s.m_IsAutoSized ? DrawSurface_AutoSize(width, s.m_WidthMultiplier, s.m_WidthAdder) : s.m_Width;
}

// As for the width, using the client height and the height multiplier and adder.
int DrawSurface_ComputedHeight(EngineCore& engine, const DrawSurface_Struct& s) {
  RECT client;
  GetClientRect(engine.m_hWnd, &client);
  const int height = client.bottom - client.top;
  if (s.m_IsFinalDrawSurface) return height;
  return s.m_IsAutoSized ? DrawSurface_AutoSize(height, s.m_HeightMultiplier, s.m_HeightAdder) : s.m_Height;
}

// The final surface is always sized with two depth buffers and no extra colour buffer; an
// auto-sized one keeps its depth count and extra flag. Since DrawSurface_SetSize returns early on
// an unchanged size, a client area going from 800x600 to 1024x768 rebuilds and empties the
// surface, while 800x600 again does nothing.
void ResizeResultSurface(EngineCore& engine, DrawSurface_Struct* s) {
  if (s->m_IsFinalDrawSurface) {
    DrawSurface_SetSize(engine, s, DrawSurface_ComputedWidth(engine, *s), DrawSurface_ComputedHeight(engine, *s),
                        {.isFinalDrawSurface = true, .numberOfDepthBuffers = 2});
  } else if (s->m_IsAutoSized) {
    DrawSurface_SetSize(engine, s, DrawSurface_ComputedWidth(engine, *s), DrawSurface_ComputedHeight(engine, *s),
                        {.numberOfDepthBuffers = s->m_NumberOfDepthBuffers,
                         .useExtraColorBuffer = s->m_HasExtraColorBuffer != 0});
  }
}

// An extra colour input is required only for a non-final surface, matching the rows that create
// one.
bool DrawSurface_HasResources(EngineCore& engine, const DrawSurface_Struct& s, const char16_t* method) {
  const bool complete = s.m_pColorBuffer && s.m_pColorInput && s.m_pColorOutput &&
                        (!s.m_HasExtraColorBuffer || (s.m_pExtraColorBuffer && s.m_pExtraColorOutput &&
                                                      (s.m_IsFinalDrawSurface || s.m_pExtraColorInput)));
  if (!complete) {
    engine.m_pMessageQueue->InsertFormatted(
        u"%s: The draw surface can not be used because its buffers could not be created.", method);
  }
  return complete;
}

void DrawSurface_TakeOwedDepthCopy(EngineCore& engine, DrawSurface_Struct& s) {
  // The flag is cleared before the copy, so an owed copy is dropped, not kept for later, when a
  // buffer or the context is missing.
  if (!s.m_DepthCopyOwed) return;
  s.m_DepthCopyOwed = 0;
  // The extra buffer is the destination and the depth buffer the source; both were created at the
  // same size and in the same typeless format.
  if (s.m_pExtraDepthBuffer && s.m_pDepthBuffer && engine.m_pImmediateContext)
    engine.m_pImmediateContext->CopyResource(s.m_pExtraDepthBuffer, s.m_pDepthBuffer);
}

bool DrawSurface_FillWithColor(EngineCore& engine, DrawSurface_Struct* s, float red, float green, float blue,
                               float alpha) {
  // Resizes first so the clear reaches buffers of the current window size.
  ResizeResultSurface(engine, s);
  if (!DrawSurface_HasResources(engine, *s, u"DrawSurface_FillWithColor")) return false;
  DeviceContext* context = engine.m_pImmediateContext;
  const float color[4] = {red, green, blue, alpha};
  // For the final surface the colour input is the back buffer's view; an extra colour input, when
  // present, gets the same colour.
  if (RenderTargetView* v = s->m_pColorInput) context->ClearRenderTargetView(v, color);
  if (RenderTargetView* v = s->m_pExtraColorInput) context->ClearRenderTargetView(v, color);
  return true;
}

void DrawSurface_GetPixelColor(EngineCore& engine, DrawSurface_Struct* s, int x, int y, float out[4]) {
  MessageQueue* queue = engine.m_pMessageQueue;
  // Zeroed first, so every early return leaves four zeros.
  std::memset(out, 0, 4 * sizeof(float));
  if (s->m_IsFinalDrawSurface) {
    queue->Insert(u"DrawSurface_GetPixelColor: The final draw surface can not be used with this method because it does not work like a regular draw surface.");
    return;
  }
  // A surface never drawn into or set returns zeros without a message.
  if (!s->m_HasContent) return;
  // Valid x runs from 0 to m_Width - 1: on a 640-wide surface 639 is read and 640 refused. Unlike
  // SetPixelColor this does not resize first, so the stored size is used.
  if (x < 0 || x > s->m_Width - 1 || y < 0 || y > s->m_Height - 1) {
    queue->InsertFormatted(u"DrawSurface_GetPixelColor: The pixel coordinate is out of bound. X=%i, Y=%i, Width=%i, Height=%i",
                           x, y, s->m_Width, s->m_Height);
    return;
  }
  if (!DrawSurface_HasResources(engine, *s, u"DrawSurface_GetPixelColor")) return;
  DeviceContext* context = engine.m_pImmediateContext;
  Texture2D* staging = engine.m_pSinglePixelCPUOutput;
  Texture2D* source = LatestTexture(*s);
  if (!context || !staging || !source) {
    queue->Insert(u"DrawSurface_GetPixelColor: Could not map the output buffer.");
    return;
  }
  D3D11_BOX box;
  box.left = uint32_t(x), box.top = uint32_t(y), box.front = 0;
  box.right = uint32_t(x) + 1, box.bottom = uint32_t(y) + 1, box.back = 1;
  // The texel at (x, y) is copied to (0, 0) of the one-texel staging texture, which is then mapped
  // for reading.
  context->CopySubresourceRegion(staging, 0, 0, 0, 0, source, 0, &box);
  D3D11_MAPPED_SUBRESOURCE mapped;
  if (gpu::FAILED(context->Map(staging, 0, D3D11_MAP_READ, 0, &mapped))) {
    queue->Insert(u"DrawSurface_GetPixelColor: Could not map the output buffer.");
  } else if (!mapped.pData) {
    queue->Insert(u"DrawSurface_GetPixelColor: Could not read the pixel color because the mapped subresource returned NULL.");
  } else {
    // The 16 bytes of one R32G32B32A32_FLOAT texel, red first.
    std::memcpy(out, mapped.pData, 4 * sizeof(float));
  }
  context->Unmap(staging, 0);
}

void DrawSurface_SetPixelColor(EngineCore& engine, DrawSurface_Struct* s, int x, int y, const float color[4]) {
  MessageQueue* queue = engine.m_pMessageQueue;
  if (s->m_IsFinalDrawSurface) {
    queue->Insert(u"DrawSurface_SetPixelColor: The final draw surface can not be used with this method because it does not work like a regular draw surface.");
    return;
  }
  // Resizes before the bounds check, so coordinates are checked against the size that fits the
  // window now.
  ResizeResultSurface(engine, s);
  if (x < 0 || x > s->m_Width - 1 || y < 0 || y > s->m_Height - 1) {
    queue->InsertFormatted(u"DrawSurface_SetPixelColor: The pixel coordinate is out of bound. X=%i, Y=%i, Width=%i, Height=%i",
                           x, y, s->m_Width, s->m_Height);
    return;
  }
  if (!DrawSurface_HasResources(engine, *s, u"DrawSurface_SetPixelColor")) return;
  DeviceContext* context = engine.m_pImmediateContext;
  Texture2D* input = engine.m_pSinglePixelCPUInput;
  Texture2D* target = LatestTexture(*s);
  D3D11_MAPPED_SUBRESOURCE mapped;
  // WRITE_DISCARD asks for a fresh area for the whole one-texel input, which then holds only this
  // colour.
  if (!context || !input || !target || gpu::FAILED(context->Map(input, 0, D3D11_MAP_WRITE_DISCARD, 0, &mapped))) {
    queue->Insert(u"DrawSurface_SetPixelColor: Could not map the input buffer.");
    return;
  }
  if (mapped.pData) std::memcpy(mapped.pData, color, 4 * sizeof(float));
  context->Unmap(input, 0);
  D3D11_BOX box;
  box.right = 1, box.bottom = 1, box.back = 1;
  // Copies the one-texel box of input to (x, y) of the buffer holding the latest content.
  context->CopySubresourceRegion(target, 0, uint32_t(x), uint32_t(y), 0, input, 0, &box);
  // Marks content so GetPixelColor reads the buffer instead of returning zeros.
  s->m_HasContent = 1;
}

int DrawSurface_SaveToFile(EngineCore& engine, DrawSurface_Struct* s, const char16_t* fileName) {
  // 2 is returned before the resource check, and without a message, when the name's extension is
  // not recognised.
  const int format = DrawSurface_FileFormatFromName(fileName);
  if (format == DrawSurfaceFile_None) return 2;
  if (!DrawSurface_HasResources(engine, *s, u"DrawSurface_SaveToFile_InSB")) return 0;
  int result = 0;
  // result stays 0 when the save throws; QueueGuard queues the internal-error text.
  QueueGuard(engine.m_pMessageQueue, u"Internal error in DrawSurface_SaveToFile: Access violation was detected.", [&] {
    // The name goes through ResolvePath and FromUtf8 for the wide-character D3DX call, and the
    // format value is cast straight to D3DX's image file format.
    result = gpu::SUCCEEDED(D3DX11SaveTextureToFileW(engine.m_pImmediateContext, LatestTexture(*s),
                                                     D3DX11_IMAGE_FILE_FORMAT(format),
                                                     FromUtf8(ResolvePath(fileName)).c_str()))
                 ? 1
                 : 0;
  });
  return result;
}
