// Drawing one instance: its per-object constant buffers, the rasterizer and blend states, then
// the model's part drawing. DrawInstance itself is declared with the other passes in
// RenderPasses.h.
#pragma once

class EngineCore;

// The alpha filter's blend state for filter type 1, blending off for any other value.
void SetAlphaBlending(EngineCore& engine, int filterType);
