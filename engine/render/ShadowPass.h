// The shadow pass: a light's camera, and the drawing of the shadow casters it sees into the
// light's region of the depth atlas. RenderLightShadow (RenderPasses.h) runs it for one light.
#pragma once
#include "engine/render/CameraRecords.h"

class EngineCore;
struct Instance_Struct;
struct LightSource_Struct;

// The camera that looks from the light along its ZAxis: orthographic for the suns, otherwise a
// perspective whose half tangents are the light's slopes; near = NearClip, far = Radius.
Camera_Struct MakeLightCamera(const LightSource_Struct& light);

// Draws every instance visible in shader channel 1 and to the light camera into the bound depth
// target, in the instance collection's order, without blending.
void RenderOneStep(EngineCore& engine, const Camera_Struct& lightCamera);

// Draws one instance's parts that have a shader in channel 1 into the bound depth target.
void RenderShadow(EngineCore& engine, Instance_Struct* instance);
