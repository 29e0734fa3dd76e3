// The release of each kind's contents, run by its delete before the record is recycled or
// freed, and the release of the final draw surface and the depth atlas at shutdown.
#pragma once
#include "engine/physics/PhysicsRecords.h"
#include "engine/render/RenderRecords.h"

class EngineCore;
struct SoundBuffer_Struct;
struct StepFault;

void Instance_Struct_Release(EngineCore& engine, Instance_Struct* instance);
void Model_Struct_Release(EngineCore& engine, Model_Struct* model);
void Texture_Struct_Release(EngineCore& engine, Texture_Struct* texture);
void DrawSurface_Struct_Release(EngineCore& engine, DrawSurface_Struct* surface);
void DrawSurface_Struct_Release(DrawSurface_Struct* surface, StepFault* fault = nullptr);
void Shader_Struct_Release(EngineCore& engine, Shader_Struct* shader);
void SoundBuffer_Struct_Release(EngineCore& engine, SoundBuffer_Struct* sound);
void Constraint_Struct_Release(EngineCore& engine, Constraint_Struct* constraint);
void RigidBody_Struct_Release(EngineCore& engine, RigidBody_Struct* body);
void CollisionShape_RemoveChildReferences(EngineCore& engine, CollisionShape_Struct* shape);
void CollisionShape_Struct_Release(EngineCore& engine, CollisionShape_Struct* shape);
void CPUSurface_Struct_Release(EngineCore& engine, CPUSurface_Struct* surface);
// Each of the three objects under its own guard; fault is the guards' test interface (Guard.h).
void DepthBuffer_Release(DepthBuffer* buffer, StepFault* fault = nullptr);
