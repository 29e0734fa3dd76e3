// The renderer's part of the engine start: the device and swap chain on the window, the final
// draw surface, the built-in shaders, constant buffers, states, samplers, the depth-atlas
// allocator, the single-pixel textures, the effect quad and the debug line buffer.
#pragma once
#include "engine/core/EngineCore.h"

// A built-in vertex shader of kind 1, 2 or 3 with its input layout; both null on failure.
BuiltInVertexShader Shader_CreateVSFromString(EngineCore& engine, const char* source, int kind);
// The line pixel shader; null on failure.
gpu::PixelShader* Shader_CreatePSFromString(EngineCore& engine);
// Creates the one-line dynamic vertex buffer; the result is the creation's outcome code.
int DebugLine_Init(EngineCore& engine);
