// The engine side of draw surfaces: their GPU resources, sizing (also to the window before each
// use as an output), fills, single pixels and saving.
#pragma once
#include "engine/render/RenderRecords.h"

class EngineCore;

// The buffers a surface is sized with: the final surface draws into the swap chain's back
// buffer; 0, 1 or 2 depth buffers; an extra colour buffer for surfaces read while drawn into.
struct DrawSurfaceBuffers {
  bool isFinalDrawSurface = false;
  int numberOfDepthBuffers = 0;
  bool useExtraColorBuffer = false;
};
// (Re)creates the surface's buffers and views for the size; a size equal to the current one
// does nothing, a non-positive one is refused with a message.
void DrawSurface_SetSize(EngineCore& engine, DrawSurface_Struct* surface, int width, int height,
                         const DrawSurfaceBuffers& buffers);
// Before a use as an output: the final surface takes the window's client size, an auto-sized
// surface its computed size; fixed surfaces stay as they are.
void ResizeResultSurface(EngineCore& engine, DrawSurface_Struct* surface);
// The size an auto-sized surface takes from the window now (client size for the final one).
int DrawSurface_ComputedWidth(EngineCore& engine, const DrawSurface_Struct& surface);
int DrawSurface_ComputedHeight(EngineCore& engine, const DrawSurface_Struct& surface);
// True when the surface's colour buffer exists; otherwise queues "<method>: ..." and is false.
bool DrawSurface_HasResources(EngineCore& engine, const DrawSurface_Struct& surface, const char16_t* method);

// The extra depth buffer of a two-depth surface shows its depth buffer as it was after the last
// scene's solid instances. A scene render whose shaders do not read that copy while it draws
// leaves it owed instead of copying; the copy is taken here, before anything reads the extra
// buffer or changes the depth buffer, so every reader sees what an immediate copy would show.
void DrawSurface_TakeOwedDepthCopy(EngineCore& engine, DrawSurface_Struct& surface);

// False (with a message) for a surface whose buffers could not be created.
bool DrawSurface_FillWithColor(EngineCore& engine, DrawSurface_Struct* surface, float red, float green,
                               float blue, float alpha);
void DrawSurface_GetPixelColor(EngineCore& engine, DrawSurface_Struct* surface, int x, int y, float out[4]);
void DrawSurface_SetPixelColor(EngineCore& engine, DrawSurface_Struct* surface, int x, int y, const float color[4]);
// 1 saved, 0 failed, 2 the name has none of the four extensions.
int DrawSurface_SaveToFile(EngineCore& engine, DrawSurface_Struct* surface, const char16_t* fileName);
