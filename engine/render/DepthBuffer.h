// The shadow depth atlas: one square depth texture that holds the depth maps of every
// shadow-casting light, each in its own region handed out by the quad allocator.
#pragma once

class EngineCore;
struct DepthBuffer;

// (Re)creates the buffer's texture and views at the size. Without a device (the engine not
// started) only the size is kept; the device start then creates the atlas at that size. A call
// with the current size changes nothing, unless the texture is missing: then it is made again.
void DepthBuffer_SetSize(EngineCore& engine, DepthBuffer* buffer, int width, int height);

// Forgets every depth map: zeroes the allocation counters and, while the atlas texture exists,
// clears it to depth 1, resets the quad allocator and takes every light's allocation away.
void ClearShadows(EngineCore& engine);

// The device start's step: an atlas that was sized before the engine ran is created now, empty.
void DepthAtlas_CreateAtStart(EngineCore& engine);
