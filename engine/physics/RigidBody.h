// The rigid bodies' own operations below the dispatch methods: building a body record in the
// world, setting its transform, the pose extrapolated from its last step, and the placement of
// the instances that follow it. The instance methods that attach an instance to a body call the
// placement functions too.
#pragma once
#include <btBulletDynamicsCommon.h>

#include "engine/core/VectorMath.h"

class EngineCore;
struct CollisionShape_Struct;
struct Instance_Struct;
struct RigidBody_Struct;

// A new body on shape, added to the world and to the shape's list of bodies (holding one use of
// the shape); null when the engine is not running or the record cannot be had. Mass and the
// dynamic and kinematic flags are taken as given: the creators check them first.
RigidBody_Struct* RigidBody_CreateRecord(EngineCore& engine, CollisionShape_Struct* shape, float mass,
                                         Float3 position, Float3 xAxis, Float3 yAxis, bool dynamic,
                                         bool kinematic);

// The physics transform of a 16-float block made by MakeSystemFromAxes.
btTransform TransformFromBlock(const PhysicsTransformBlock& block);

// Sets the body's world transform; a static or kinematic body (Dynamic 0) gets it as its
// interpolation transform as well, since nothing steps it there.
void RigidBody_SetTransform(const btTransform& transform, RigidBody_Struct* body);

// The world transform moved on by timeOffset with the velocities of the last step (scaled by the
// part of that step that continuous collision detection allowed); unchanged for static,
// kinematic and island-sleeping bodies.
btTransform RigidBody_ExtrapolatedTransform(const RigidBody_Struct* body, float timeOffset);

// Writes the body's pose into the instance's axes and position (the fourth components stay);
// with useLocalScaling each axis is multiplied by the shape's local scaling.
void RigidBody_PlaceInstance(RigidBody_Struct* body, Instance_Struct* instance, bool useLocalScaling);
void RigidBody_PlaceInstance_Interpolated(Instance_Struct* instance, RigidBody_Struct* body, float timeOffset,
                                          bool useLocalScaling);

// Places every instance on the body's list of followers, each with its own scaling flag.
void RigidBody_MoveFollowers(RigidBody_Struct* body);
void RigidBody_MoveFollowers_Interpolated(RigidBody_Struct* body, float timeOffset);

// Detaches every follower, giving back the use each held of the body.
void RigidBody_DetachFollowers(EngineCore& engine, RigidBody_Struct* body);

// Island sleeping or out of the simulation: the states in which the world leaves an object be.
inline bool IsAsleep(const btCollisionObject* object) {
  const int state = object->getActivationState();
  return state == ISLAND_SLEEPING || state == DISABLE_SIMULATION;
}

// The body record whose library body is object, or null for any other collision object.
RigidBody_Struct* RigidBodyOfObject(const btCollisionObject* object);
