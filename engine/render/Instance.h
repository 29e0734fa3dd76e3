// What the instances give other subsystems: copying a physics transform into an instance's
// system, and the placement of an instance at a rigid body (the body's current or extrapolated
// world transform, optionally scaled by the body's collision-shape scaling).
#pragma once

class btTransform;
struct Instance_Struct;
struct RigidBody_Struct;

// X, Y and Z axes = the basis columns 0, 1 and 2, position = the origin; w stays as it is.
void Instance_SetSystemFromTransform(const btTransform& transform, Instance_Struct* instance);

// The rigid bodies' placements of an instance (both records valid; no checks, no messages).
void RigidBody_PlaceInstance(RigidBody_Struct* body, Instance_Struct* instance, bool useLocalScaling);
void RigidBody_PlaceInstance_Interpolated(Instance_Struct* instance, RigidBody_Struct* body,
                                          float timeOffset, bool useLocalScaling);
