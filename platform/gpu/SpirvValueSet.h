// Lets a shader be compiled for the values that one int member of a constant-buffer array can
// take in a draw. Shaders that branch on such a value (a kind or type field) pay on a software
// rasterizer for every branch, taken or not, since all lanes run every branch under masks; told
// which values occur, the driver folds the branches of the others away.
//
// The pass replaces every read of the member by an expression of the read value and a
// specialisation constant, the value set: a mask with bit v set for each value v (0 <= v < count)
// that can occur. With the mask -1 (the default) the read value is used as it is; with one bit
// set the read is that value, a constant; otherwise a value in the set is itself and any other
// value becomes -1, which the caller's code must treat as it treats any value outside 0..count-1.
//
// The block's int member that says how many elements of the array are in use (`length`) is
// specialised too, by a second constant: -1 (the default) leaves its reads as they are, any other
// value replaces them, so that loops over the used elements have a known trip count.
#pragma once
#include <cstdint>
#include <vector>

namespace gpu {

struct ValueSetMember {
  uint32_t slot = 0;            // constant buffer register b#
  const char* array = nullptr;  // the block's member that is an array of structures
  const char* member = nullptr; // the int member of the structure
  uint32_t count = 0;           // values 0..count-1 (at most 31)
  const char* length = nullptr; // the block's int member that counts the used elements
};

// The specialisation ids of the value-set mask and of the length; SPIRV-Cross writes each as a
// macro of its number.
constexpr uint32_t kValueSetSpecId = 0;
constexpr uint32_t kValueLengthSpecId = 1;

// Rewrites the module; true when it read the member or the length at least once (the shader has
// the constant of each it read).
// False also for a module it cannot parse, which it leaves as it was.
bool SpecializeValueSet(std::vector<uint32_t>& spirv, const ValueSetMember& member);

}  // namespace gpu
