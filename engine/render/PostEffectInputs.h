// What post effects and draw quads have in common: the 16 input slots a host fills with
// textures and draw surfaces (the give methods' checks, their resolution into shader views for
// one draw) and the drawing of the effect quad with a built-in vertex shader and a host's pixel
// shader over one render target.
#pragma once
#include <cstdint>

#include "engine/render/ConstantBuffers.h"
#include "engine/render/RenderRecords.h"

class EngineCore;
struct BuiltInVertexShader;

constexpr int kNumberOfEffectInputs = 16;

enum class EffectInputKind { Nothing, DefaultTexture, Resource };

// One slot as a draw reads it.
struct EffectInput {
  EffectInputKind Kind = EffectInputKind::Nothing;
  // A draw surface's view is taken by EffectInput_TakeViews, once the output is sized.
  gpu::ShaderResourceView* pView = nullptr;
  // The draw surface behind the slot (the final one included), for the same-surface tests.
  DrawSurface_Struct* pSurface = nullptr;
  // The subresource type the slot was given with (0 colour, 1 depth, others as given).
  int32_t Subresource = 0;
  // The slot reads the draw surface's depth (it has one, with content).
  bool ReadsDepth = false;
  // (projection _33, _43) of a depth input, (0, 0) otherwise.
  float ZWCorrection[2] = {0.0f, 0.0f};
};

// The give methods' checks, in their order after what each method tests first: the engine
// runs, Index is 0..15, and the number names a texture or a draw surface. False with
// "<method>: ..." queued.
bool EffectInput_CheckSurface(EngineCore& engine, const char16_t* method, int index, int id);
bool EffectInput_CheckVector(EngineCore& engine, const char16_t* method, int index);

// Resolves the slots for one draw. subresources null reads the colour of every draw surface
// (draw quads); unlockedNoun is the word the unlocked-texture message uses ("texture" or
// "surface"). Bad slots queue their message and resolve to nothing or to the colour.
void EffectInput_Resolve(EngineCore& engine, const char16_t* method, const int32_t ids[kNumberOfEffectInputs],
                         const int32_t* subresources, const char16_t* unlockedNoun,
                         EffectInput out[kNumberOfEffectInputs]);
// Takes the views of the slots' draw surfaces as they are now. Sizing the output replaces its
// views, so this runs after it: a depth slot whose content the sizing dropped (the output read
// as its own input) reads the colour, with the message of a depth without content. A slot that
// would read the colour of an output without an extra colour buffer, the colour being drawn
// into, is bound empty (only post effects get here with such slots: draw quads refuse every slot
// on their output before).
void EffectInput_TakeViews(EngineCore& engine, const char16_t* method, const DrawSurface_Struct& output,
                           EffectInput in[kNumberOfEffectInputs]);

// The index of the first slot that reads the given surface, whatever its subresource, or -1.
int EffectInput_FindSurface(const EffectInput in[kNumberOfEffectInputs], const DrawSurface_Struct* surface);

// Runs one step of a draw; when it throws, queues "EngineCore::<method>: Access violation while
// <what>.\n" and is false.
void EffectInput_ReportStep(EngineCore& engine, const char16_t* method, const char16_t* what);
// Throws when a test's StepFault (Guard.h) names the step by its whole text; nothing otherwise.
void EffectInput_InjectStepFault(EngineCore& engine, const char16_t* method, const char16_t* what);
template <class Step>
bool EffectStep(EngineCore& engine, const char16_t* method, const char16_t* what, Step&& step) {
  try {
    EffectInput_InjectStepFault(engine, method, what);
    step();
    return true;
  } catch (...) {
    EffectInput_ReportStep(engine, method, what);
    return false;
  }
}

// Everything after the checks of the inputs: the output resized, the slots' views taken, its
// render target, the shader's lock and compile checks, pipeline, inputs, quad, constant buffer,
// viewport, blending, raster state, the draw, the unbinding, and the output marked as written.
// Callers name the fields they set; the rest stay empty.
struct EffectQuadPass {
  const char16_t* Method = nullptr;      // the operation's name in its messages
  gpu::RenderTargetView* DrawSurface_Struct::*Target = nullptr;  // the output's view drawn into
  const Shader_Struct* pShader = nullptr;
  const char16_t* ShaderNoun = nullptr;  // "post effect" or "draw": the shader checks' wording
  const char16_t* NotCompiled = nullptr; // the refusal of a shader that did not compile
  const BuiltInVertexShader* pVS = nullptr;
  EffectInput* pInputs = nullptr;        // kNumberOfEffectInputs slots, their views taken here
  gpu::Buffer* pConstantBuffer = nullptr;
  bool ConstantBufferInVertexShader = false;     // b0 of the vertex stage too (draw quads)
  const void* pPacket = nullptr;         // the whole constant-buffer packet, filled but for
  CBFloat2* pDimensions = nullptr;       // its output size, set here after the resize,
  CBFloat2InRegister* pZWCorrection = nullptr;   // and the slots' depth corrections (null: none)
  int FilterType = 0;                    // 0 none, 1 alpha; others queue the filter message
  const char16_t* RasterStateStep = nullptr;     // the raster state step's wording
};
// False when a step refused or failed (its message queued) and the draw ended there.
bool EffectInput_DrawQuad(EngineCore& engine, DrawSurface_Struct* output, const EffectQuadPass& pass);
