// Weak stand-ins for the operations of RenderPasses.h: each family's own definition replaces
// its stand-in when the family is linked in (the control links the whole engine archive). A
// family that lands its definition deletes its stand-in here.
#include "engine/render/RenderPasses.h"

#include "engine/core/EngineCore.h"
