// What the instances give the physics subsystem: copying a physics transform into an
// instance's system.
#pragma once

class btTransform;
struct Instance_Struct;

// X, Y and Z axes = the basis columns 0, 1 and 2, position = the origin; w stays as it is.
void Instance_SetSystemFromTransform(const btTransform& transform, Instance_Struct* instance);
