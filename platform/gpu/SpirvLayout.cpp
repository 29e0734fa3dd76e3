/*
 * Rewrites the member offsets, array strides and matrix strides of the uniform blocks in a SPIR-V
 * word stream in place, and returns for each block a list of byte copies from the HLSL
 * constant-buffer layout to the std140 one. Repacker scans every instruction once into id-keyed
 * maps, keeping the word index of each literal it may overwrite. For each Uniform variable whose
 * pointee is a Block struct, D3d and Std140 walk the type tree and fill their own offset and
 * stride maps. Plan then walks the same tree with both maps to emit copy runs, which Merge
 * coalesces. The words are written only at the end of Run, so a false result leaves them
 * untouched.
 */
#include "platform/gpu/SpirvLayout.h"

#include <glslang/SPIRV/spirv.hpp>

#include <algorithm>
#include <functional>

namespace gpu {
namespace {

// A type as read from its declaring instruction; op is the SPIR-V opcode, and scalars keep only
// op.
struct Type {
  uint32_t op = 0;
  uint32_t a = 0, b = 0;           // vector: component type, count; matrix: column type, count; array: element, length id
  std::vector<uint32_t> members;   // struct
};

// Bytes; D3d reports align 16 for what must start a new register and 0 for scalars and vectors.
struct Layout {
  uint32_t align = 0, size = 0;
};

// Rounds v up to a multiple of a, e.g. RoundUp(28, 8) = 32; a must be nonzero.
uint32_t RoundUp(uint32_t v, uint32_t a) { return (v + a - 1) / a * a; }

class Repacker {
 public:
  // Holds a reference to the words, so the vector must outlive the Repacker, and Run edits it
  // directly.
  explicit Repacker(std::vector<uint32_t>& words) : m_W(words) {}

  bool Run(std::map<uint32_t, BlockPlan>& plans) {
    // Word 0 is the magic number and words 1 to 4 are the rest of the header, so a module shorter
    // than five words is rejected.
    if (m_W.size() < 5 || m_W[0] != spv::MagicNumber) return false;
    if (!Scan()) return false;
    for (uint32_t var : m_UniformPointers) {
      auto p = m_Pointee.find(var);
      if (p == m_Pointee.end() || !m_Blocks.count(p->second)) continue;
      const uint32_t block = p->second;
      // A block type already in plans, from an earlier variable of the same type or from the
      // caller, keeps that plan and is not recomputed.
      if (plans.count(block)) continue;
      BlockPlan plan;
      Layout d3d;
      if (!D3d(block, d3d, 0)) return false;
      Layout gl;
      if (!Std140(block, gl, 0)) return false;
      // Both sizes are whole 16-byte registers, e.g. a last member ending at byte 36 gives 48.
      plan.d3dSize = RoundUp(d3d.size, 16);
      plan.glSize = RoundUp(gl.size, 16);
      if (!Plan(block, 0, 0, plan.runs, 0)) return false;
      Merge(plan.runs);
      // True when every merged run keeps its offset; an empty run list, from a struct with no
      // members, also counts.
      plan.identity = std::all_of(plan.runs.begin(), plan.runs.end(), [](auto& r) { return r.src == r.dst; });
      plans[block] = std::move(plan);
    }
    // Write the new decorations only after every plan was made from the old ones.
    for (auto& [key, value] : m_NewOffsets) m_W[m_OffsetWord[key]] = value;
    for (auto& [id, value] : m_NewArrayStride) m_W[m_ArrayStrideWord[id]] = value;
    for (auto& [key, value] : m_NewMatrixStride) m_W[m_MatrixStrideWord[key]] = value;
    return true;
  }

 private:
  using MemberKey = uint64_t;
  // Struct id in the high 32 bits, member index in the low 32.
  static MemberKey Key(uint32_t s, uint32_t m) { return uint64_t(s) << 32 | m; }

  // Each instruction's first word holds its word count in the high 16 bits and its opcode in the
  // low 16. A zero count would never advance and a count past the end would read beyond the
  // vector, so both reject the module.
  bool Scan() {
    size_t i = 5;
    while (i < m_W.size()) {
      const uint32_t count = m_W[i] >> 16, op = m_W[i] & 0xffff;
      if (count == 0 || i + count > m_W.size()) return false;
      const uint32_t* w = &m_W[i];
      switch (op) {
        case spv::OpTypeBool: case spv::OpTypeInt: case spv::OpTypeFloat:
          if (count >= 2) m_Types[w[1]].op = op;
          break;
        case spv::OpTypeVector: case spv::OpTypeMatrix: case spv::OpTypeArray:
          if (count >= 4) m_Types[w[1]] = Type{op, w[2], w[3], {}};
          break;
        case spv::OpTypeStruct:
          if (count >= 2) m_Types[w[1]] = Type{op, 0, 0, std::vector<uint32_t>(w + 2, w + count)};
          break;
        case spv::OpTypePointer:
          // Operands are result id, storage class and pointee; only the pointee is kept.
          if (count >= 4) m_PointerTarget[w[1]] = w[3];
          break;
        case spv::OpConstant:
          if (count >= 4) m_Constants[w[2]] = w[3];
          break;
        case spv::OpVariable:
          // The pointer type is looked up among what has been scanned so far; SPIR-V declares
          // types before the variables that use them.
          if (count >= 4 && w[3] == spv::StorageClassUniform) {
            auto t = m_PointerTarget.find(w[1]);
            if (t != m_PointerTarget.end()) { m_Pointee[w[2]] = t->second; m_UniformPointers.push_back(w[2]); }
          }
          break;
        case spv::OpDecorate:
          if (count >= 3 && w[2] == spv::DecorationBlock) m_Blocks.insert({w[1], true});
          // i + 3 here and i + 4 below are the word indexes of the decoration's literal value,
          // kept so Run can overwrite it.
          if (count >= 4 && w[2] == spv::DecorationArrayStride) m_ArrayStrideWord[w[1]] = i + 3;
          break;
        case spv::OpMemberDecorate:
          if (count >= 4 && w[3] == spv::DecorationRowMajor) m_RowMajor[Key(w[1], w[2])] = true;
          if (count >= 5 && w[3] == spv::DecorationOffset) m_OffsetWord[Key(w[1], w[2])] = i + 4;
          if (count >= 5 && w[3] == spv::DecorationMatrixStride) m_MatrixStrideWord[Key(w[1], w[2])] = i + 4;
          break;
        default: break;
      }
      i += count;
    }
    return true;
  }

  const Type* Get(uint32_t id) const {
    auto t = m_Types.find(id);
    return t == m_Types.end() ? nullptr : &t->second;
  }
  // The length id must name an OpConstant seen in the scan; a value of 0 or above 65536 fails the
  // whole repack.
  bool Length(const Type& arr, uint32_t& n) const {
    auto c = m_Constants.find(arr.b);
    if (c == m_Constants.end() || c->second == 0 || c->second > 65536) return false;
    n = c->second;
    return true;
  }
  // Components of a scalar or vector, 0 for anything else.
  uint32_t Components(uint32_t id) const {
    const Type* t = Get(id);
    if (!t) return 0;
    if (t->op == spv::OpTypeInt || t->op == spv::OpTypeFloat || t->op == spv::OpTypeBool) return 1;
    // A vector counts only with 1 to 4 components of a scalar type; otherwise the result is 0.
    if (t->op == spv::OpTypeVector && t->b >= 1 && t->b <= 4) return Components(t->a) == 1 ? t->b : 0;
    return 0;
  }
  // Matrix of a struct member: the vectors stored one after another and their length.
  void MatrixShape(const Type& m, bool rowMajor, uint32_t& vectors, uint32_t& comps) const {
    // A column-major matrix of 3 vec4 columns gives vectors = 3 and comps = 4; RowMajor on the
    // member swaps them. A column type that is not a vector gives rows = 0, which D3d and Std140
    // reject.
    const uint32_t rows = Components(m.a), cols = m.b;
    vectors = rowMajor ? rows : cols;
    comps = rowMajor ? cols : rows;
  }
  // HLSL constant-buffer packing, computed from the types (the module's own offsets are not
  // trusted for arrays of structures): 16-byte registers; a scalar or vector never straddles one;
  // matrices, arrays, array elements and structures start a new one; the member after a
  // structure or array may share its last register.
  bool D3d(uint32_t id, Layout& out, int depth, uint32_t parent = 0, uint32_t member = 0) {
    const Type* t = Get(id);
    if (!t || depth > 16) return false;
    if (uint32_t c = Components(id)) { out = {0, 4 * c}; return true; }
    switch (t->op) {
      case spv::OpTypeMatrix: {
        uint32_t vectors, comps;
        MatrixShape(*t, m_RowMajor.count(Key(parent, member)) != 0, vectors, comps);
        if (!vectors || !comps) return false;
        // Every vector but the last takes a full register and the last only its components: two
        // vec3 columns are 16 + 12 = 28 bytes.
        out = {16, (vectors - 1) * 16 + 4 * comps};
        return true;
      }
      case spv::OpTypeArray: {
        uint32_t n;
        Layout elem;
        if (!Length(*t, n) || !D3d(t->a, elem, depth + 1, parent, member)) return false;
        // Each element starts a register but the last is not padded, so float[3] is 2 * 16 + 4 =
        // 36 bytes.
        const uint32_t stride = RoundUp(elem.size, 16);
        m_D3dArrayStride[id] = stride;
        out = {16, (n - 1) * stride + elem.size};
        return true;
      }
      case spv::OpTypeStruct: {
        uint32_t cur = 0;
        for (uint32_t m = 0; m < t->members.size(); ++m) {
          Layout ml;
          if (!D3d(t->members[m], ml, depth + 1, id, m)) return false;
          uint32_t off = cur;
          // float2 then float3: 8 + 12 would straddle the register, so the float3 moves to 16;
          // float then float3 fits, 4 + 12 = 16, and stays at 4.
          if (ml.align == 16 || (cur % 16) + ml.size > 16) off = RoundUp(cur, 16);
          m_D3dOffsets[Key(id, m)] = off;
          cur = off + ml.size;
        }
        // The size is the unpadded end, so a following member may share the struct's last
        // register.
        out = {16, cur};
        return true;
      }
      default: return false;
    }
  }
  uint32_t OldOffset(uint32_t s, uint32_t m) const {
    auto v = m_D3dOffsets.find(Key(s, m));
    return v == m_D3dOffsets.end() ? 0 : v->second;
  }
  uint32_t OldArrayStride(uint32_t id) const {
    auto v = m_D3dArrayStride.find(id);
    // The defaults are not reached by Plan, which only asks for entries D3d recorded on the same
    // type tree.
    return v == m_D3dArrayStride.end() ? 16 : v->second;
  }

  // std140 alignment and size; records the new decorations of structs, arrays and matrices.
  bool Std140(uint32_t id, Layout& out, int depth, uint32_t parent = 0, uint32_t member = 0) {
    const Type* t = Get(id);
    if (!t || depth > 16) return false;
    if (uint32_t c = Components(id)) {
      out.size = 4 * c;
      // A vec3 aligns like a vec4 but stays 12 bytes, so a float after it at 16 sits at 28.
      out.align = c == 1 ? 4 : c == 2 ? 8 : 16;
      return true;
    }
    switch (t->op) {
      case spv::OpTypeMatrix: {
        uint32_t vectors, comps;
        MatrixShape(*t, m_RowMajor.count(Key(parent, member)) != 0, vectors, comps);
        if (!vectors || !comps) return false;
        // Only an existing MatrixStride decoration is rewritten; each column, or row when
        // row-major, takes 16 bytes, so two vec3 columns are 32 bytes.
        if (m_MatrixStrideWord.count(Key(parent, member))) m_NewMatrixStride[Key(parent, member)] = 16;
        out = {16, vectors * 16};
        return true;
      }
      case spv::OpTypeArray: {
        uint32_t n;
        Layout elem;
        if (!Length(*t, n) || !Std140(t->a, elem, depth + 1, parent, member)) return false;
        // float[3] gets stride 16 and size 48, 12 more than in D3d.
        const uint32_t stride = RoundUp(std::max(elem.size, elem.align), 16);
        if (m_ArrayStrideWord.count(id)) m_NewArrayStride[id] = stride;
        out = {16, stride * n};
        return true;
      }
      case spv::OpTypeStruct: {
        uint32_t offset = 0, align = 16;
        for (uint32_t m = 0; m < t->members.size(); ++m) {
          Layout ml;
          if (!Std140(t->members[m], ml, depth + 1, id, m)) return false;
          offset = RoundUp(offset, ml.align);
          if (m_OffsetWord.count(Key(id, m))) m_NewOffsets[Key(id, m)] = offset;
          offset += ml.size;
          align = std::max(align, ml.align);
        }
        // Alignment at least 16 and size padded to 16, so the member after a struct always starts
        // a new register, unlike in D3d.
        out = {align, RoundUp(offset, 16)};
        return true;
      }
      default: return false;
    }
  }

  uint32_t NewOffset(uint32_t s, uint32_t m) const {
    auto v = m_NewOffsets.find(Key(s, m));
    return v == m_NewOffsets.end() ? 0 : v->second;
  }
  uint32_t NewArrayStride(uint32_t id) const {
    auto v = m_NewArrayStride.find(id);
    return v == m_NewArrayStride.end() ? 16 : v->second;
  }

  // Walks the type tree again with the D3D position src and the std140 position dst of the same
  // value, one run per scalar, vector or matrix vector. Both layouts keep matrix vectors 16 bytes
  // apart. For a block of float, float3, float2 the runs are {0,0,4}, {4,16,12}, {16,32,8}.
  bool Plan(uint32_t id, uint32_t src, uint32_t dst, std::vector<ShaderReflection::CopyRun>& runs, int depth,
            uint32_t parent = 0, uint32_t member = 0) const {
    const Type* t = Get(id);
    if (!t || depth > 16 || runs.size() > 65536) return false;
    if (uint32_t c = Components(id)) { runs.push_back({src, dst, 4 * c}); return true; }
    switch (t->op) {
      case spv::OpTypeMatrix: {
        uint32_t vectors, comps;
        MatrixShape(*t, m_RowMajor.count(Key(parent, member)) != 0, vectors, comps);
        for (uint32_t v = 0; v < vectors; ++v) runs.push_back({src + v * 16, dst + v * 16, 4 * comps});
        return true;
      }
      case spv::OpTypeArray: {
        uint32_t n;
        if (!Length(*t, n)) return false;
        const uint32_t s = OldArrayStride(id), d = NewArrayStride(id);
        for (uint32_t i = 0; i < n; ++i)
          if (!Plan(t->a, src + i * s, dst + i * d, runs, depth + 1, parent, member)) return false;
        return true;
      }
      case spv::OpTypeStruct:
        for (uint32_t m = 0; m < t->members.size(); ++m)
          if (!Plan(t->members[m], src + OldOffset(id, m), dst + NewOffset(id, m), runs, depth + 1, id, m)) return false;
        return true;
      default: return false;
    }
  }

  // Joins a run to the previous one when both source and destination continue it exactly, e.g.
  // {0,0,4} and {4,4,12} become {0,0,16}; runs keep Plan's order and are not sorted.
  static void Merge(std::vector<ShaderReflection::CopyRun>& runs) {
    std::vector<ShaderReflection::CopyRun> out;
    for (const auto& r : runs) {
      if (!out.empty() && out.back().src + out.back().size == r.src && out.back().dst + out.back().size == r.dst)
        out.back().size += r.size;
      else
        out.push_back(r);
    }
    runs = std::move(out);
  }

  std::vector<uint32_t>& m_W;
  std::map<uint32_t, Type> m_Types;
  std::map<uint32_t, uint32_t> m_PointerTarget, m_Pointee, m_Constants;
  std::vector<uint32_t> m_UniformPointers;
  std::map<uint32_t, bool> m_Blocks;
  std::map<MemberKey, bool> m_RowMajor;
  // Word indexes of the Offset and MatrixStride literals per struct member; m_ArrayStrideWord has
  // those of ArrayStride per array type.
  std::map<MemberKey, size_t> m_OffsetWord, m_MatrixStrideWord;
  std::map<uint32_t, size_t> m_ArrayStrideWord;
  // New values from Std140, written into the words only at the end of Run.
  std::map<MemberKey, uint32_t> m_NewOffsets, m_NewMatrixStride;
  std::map<uint32_t, uint32_t> m_NewArrayStride;
  // Filled by D3d and read by Plan as the source layout.
  std::map<MemberKey, uint32_t> m_D3dOffsets;
  std::map<uint32_t, uint32_t> m_D3dArrayStride;
};

}  // namespace

bool RepackUniformBlocks(std::vector<uint32_t>& spirv, std::map<uint32_t, BlockPlan>& plans) {
  // A fresh Repacker per call, so no map carries over from an earlier module.
  return Repacker(spirv).Run(plans);
}

}  // namespace gpu
