// The engine's one physics world: built when the device starts, released by EngineCore.
#pragma once

class EngineCore;

// Builds the collision configuration, dispatcher, broadphase, solver, the world and its debug
// drawer, with the library's defaults throughout.
void InitPhysicsWorld(EngineCore& engine);
