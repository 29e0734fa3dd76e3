/*
 * Finds, in the Uniform Block at a given binding, an int field of an array-of-structures member
 * and an optional int length member, and replaces each load of them with a chain of selects driven
 * by specialisation constants. Scan collects ids and names in one pass, FindMember picks the block
 * and the member indexes, FindReads follows access chains to the loads that read those values, and
 * Rewrite rebuilds the word stream with new declarations and expanded reads. Every check runs
 * before Rewrite, the only step that changes the words, so a false result leaves the module as it
 * was.
 */
#include "platform/gpu/SpirvValueSet.h"

#include <glslang/SPIRV/spirv.hpp>

#include <cstring>
#include <map>
#include <set>
#include <string>

namespace gpu {
namespace {

// Count in the high 16 bits, opcode in the low 16.
uint32_t Word(uint32_t op, uint32_t count) { return count << 16 | op; }

// A literal string ends with a nul and is padded to whole words; strnlen keeps the read within the
// instruction's words if no nul is found.
std::string LiteralString(const uint32_t* w, uint32_t words) {
  const char* s = reinterpret_cast<const char*>(w);
  return std::string(s, strnlen(s, size_t(words) * 4));
}

class ValueSetPass {
 public:
  ValueSetPass(std::vector<uint32_t>& words, const ValueSetMember& m) : m_W(words), m_M(m) {}

  bool Run() {
    // The cap of 31 keeps each bit 1 << v inside 32 bits and keeps any single-bit mask from
    // equalling the all-ones default.
    if (m_W.size() < 5 || m_W[0] != spv::MagicNumber || !m_M.array || !m_M.member || m_M.count == 0 || m_M.count > 31)
      return false;
    if (!Scan() || !FindMember()) return false;
    // A matching block whose member and length are never read leaves nothing to rewrite and fails.
    if (!FindReads() || (m_Targets.empty() && m_LengthTargets.empty())) return false;
    Rewrite();
    return true;
  }

 private:
  template <class F>
  bool Walk(F&& visit) {
    // Visits each instruction after the header with its word index; a zero or overlong count stops
    // the walk and returns false.
    for (size_t i = 5; i < m_W.size();) {
      const uint32_t count = m_W[i] >> 16, op = m_W[i] & 0xffff;
      if (count == 0 || i + count > m_W.size()) return false;
      visit(i, op, count, &m_W[i]);
      i += count;
    }
    return true;
  }

  bool Scan() {
    return Walk([&](size_t i, uint32_t op, uint32_t count, const uint32_t* w) {
      switch (op) {
        case spv::OpMemberName:
          if (count >= 4) m_MemberNames[{w[1], w[2]}] = LiteralString(w + 3, count - 3);
          break;
        case spv::OpTypeBool:
          if (count >= 2) m_Bool = w[1];
          break;
        case spv::OpTypeInt:
          // Only 32-bit int types count, and OpConstant below is kept only for one of them, so
          // IsConstant compares 32-bit index values.
          if (count >= 4 && w[2] == 32) m_Ints.insert(w[1]);
          break;
        case spv::OpTypeArray:
          if (count >= 4) m_ArrayElement[w[1]] = w[2];
          break;
        case spv::OpTypeStruct:
          if (count >= 2) m_Structs[w[1]].assign(w + 2, w + count);
          break;
        case spv::OpTypePointer:
          if (count >= 4 && w[2] == spv::StorageClassUniform) m_PointerTarget[w[1]] = w[3];
          break;
        case spv::OpConstant:
          if (count >= 4 && m_Ints.count(w[1])) m_Constants[w[2]] = w[3];
          break;
        case spv::OpVariable:
          if (count >= 4 && w[3] == spv::StorageClassUniform && m_PointerTarget.count(w[1])) m_Variables[w[2]] = m_PointerTarget[w[1]];
          break;
        case spv::OpDecorate:
          if (count >= 3 && w[2] == spv::DecorationBlock) m_Blocks.insert(w[1]);
          if (count >= 4 && w[2] == spv::DecorationBinding) m_Bindings[w[1]] = w[3];
          // These positions are where Rewrite inserts the SpecId decorations and the new global
          // declarations; 0 means none, since the header takes words 0 to 4.
          if (!m_FirstDecorate) m_FirstDecorate = i;
          break;
        case spv::OpFunction:
          if (!m_FirstFunction) m_FirstFunction = i;
          break;
        default: break;
      }
    });
  }

  // Index of the member named `name` in struct `type`, or false.
  bool MemberIndex(uint32_t type, const char* name, uint32_t& index) const {
    // Linear over every recorded name; the first match in (struct, member) order wins.
    for (const auto& [key, text] : m_MemberNames)
      if (key.first == type && text == name) { index = key.second; return true; }
    return false;
  }

  // The block at the slot with the array's int field or the length member (or both).
  bool FindMember() {
    // Variables are tried in id order; the first Block at the slot where the array field or the
    // length is found is used, and later ones are not looked at.
    for (const auto& [var, block] : m_Variables) {
      auto b = m_Bindings.find(var);
      if (b == m_Bindings.end() || b->second != m_M.slot || !m_Blocks.count(block)) continue;
      auto members = m_Structs.find(block);
      if (members == m_Structs.end()) continue;
      uint32_t a = 0, t = 0, n = 0;
      bool array = false, length = false;
      if (MemberIndex(block, m_M.array, a) && a < members->second.size()) {
        auto element = m_ArrayElement.find(members->second[a]);
        auto fields = element == m_ArrayElement.end() ? m_Structs.end() : m_Structs.find(element->second);
        array = fields != m_Structs.end() && MemberIndex(element->second, m_M.member, t) && t < fields->second.size() &&
                m_Ints.count(fields->second[t]);
      }
      // Both are rewritten with constants of one type.
      length = m_M.length && MemberIndex(block, m_M.length, n) && n < members->second.size() &&
               m_Ints.count(members->second[n]) &&
               (!array || members->second[n] == m_Structs[m_ArrayElement[members->second[a]]][t]);
      if (!array && !length) continue;
      m_Variable = var;
      // a, t and n are member indexes as they appear in access chain constants and extract
      // literals.
      if (array) m_ArrayIndex = a, m_FieldIndex = t, m_HasArray = true;
      if (length) m_LengthIndex = n, m_HasLength = true;
      // Fails even on a match when the module has no OpDecorate or no OpFunction to insert before.
      return m_FirstFunction != 0 && m_FirstDecorate != 0;
    }
    return false;
  }

  // True only for an id of a recorded 32-bit int OpConstant with that value; a dynamic index never
  // matches.
  bool IsConstant(uint32_t id, uint32_t value) const {
    auto c = m_Constants.find(id);
    return c != m_Constants.end() && c->second == value;
  }

  // The member's reads: loads through a pointer to it, and extractions from a loaded element;
  // the length's reads: loads through a pointer to it.
  bool FindReads() {
    // Three read shapes: one chain var[array][i][field]; a chain var[array][i] and then a chain
    // [field] off it; a loaded element followed by OpCompositeExtract of the field. The element
    // index i is never checked, so every element's field is covered. A chain counts as a base only
    // when it appears earlier in the word stream.
    std::set<uint32_t> elementPointers, fieldPointers, elementValues, lengthPointers;
    return Walk([&](size_t i, uint32_t op, uint32_t count, const uint32_t* w) {
      if ((op == spv::OpAccessChain || op == spv::OpInBoundsAccessChain) && count >= 5) {
        const uint32_t base = w[3], indexes = count - 4;
        const uint32_t* x = w + 4;
        // The length is read through a chain with exactly one constant index, equal to the length
        // member.
        if (m_HasLength && base == m_Variable && indexes == 1 && IsConstant(x[0], m_LengthIndex)) {
          lengthPointers.insert(w[2]);
        } else if (!m_HasArray) {
        } else if (base == m_Variable && indexes >= 2 && IsConstant(x[0], m_ArrayIndex)) {
          if (indexes == 2) elementPointers.insert(w[2]);
          else if (indexes == 3 && IsConstant(x[2], m_FieldIndex)) fieldPointers.insert(w[2]);
        } else if (elementPointers.count(base) && indexes == 1 && IsConstant(x[0], m_FieldIndex)) {
          fieldPointers.insert(w[2]);
        }
      } else if (op == spv::OpLoad && count >= 4) {
        // Keyed by the load's word index; the value is its result type, w[1].
        if (lengthPointers.count(w[3])) m_LengthTargets[i] = w[1];
        else if (fieldPointers.count(w[3])) m_Targets[i] = w[1];
        else if (elementPointers.count(w[3])) elementValues.insert(w[2]);
      } else if (op == spv::OpCompositeExtract && count == 5 && elementValues.count(w[3]) && w[4] == m_FieldIndex) {
        m_Targets[i] = w[1];
      }
    });
  }

  // Word 3 of the header is the id bound; each new id takes the current bound and raises it by
  // one.
  uint32_t NewId() { return m_W[3]++; }

  void Rewrite() {
    // Declarations: the bool type when the module has none, the constants, the mask and the length.
    std::vector<uint32_t> decls;
    // New constants take the result type of the first read found; FindMember made the field and
    // the length one type when both exist.
    const uint32_t intType = m_Targets.empty() ? m_LengthTargets.begin()->second : m_Targets.begin()->second;
    if (!m_Bool) {
      m_Bool = NewId();
      decls.insert(decls.end(), {Word(spv::OpTypeBool, 2), m_Bool});
    }
    // One constant per value, so bits[0] = 1 and values[1] = 1 share an id.
    auto constant = [&](uint32_t value) {
      auto found = m_NewConstants.find(value);
      if (found != m_NewConstants.end()) return found->second;
      const uint32_t id = NewId();
      decls.insert(decls.end(), {Word(spv::OpConstant, 4), intType, id, value});
      return m_NewConstants[value] = id;
    };
    const uint32_t all = constant(0xFFFFFFFFu), zero = constant(0);
    std::vector<uint32_t> bits(m_M.count), values(m_M.count);
    for (uint32_t v = 0; v < m_M.count; ++v) bits[v] = constant(1u << v), values[v] = constant(v);
    const uint32_t mask = m_Targets.empty() ? 0 : NewId(), length = m_LengthTargets.empty() ? 0 : NewId();
    // Both default to all ones, which leaves each read unchanged until the driver sets another
    // value.
    if (mask) decls.insert(decls.end(), {Word(spv::OpSpecConstant, 4), intType, mask, 0xFFFFFFFFu});
    if (length) decls.insert(decls.end(), {Word(spv::OpSpecConstant, 4), intType, length, 0xFFFFFFFFu});

    std::vector<uint32_t> out(m_W.begin(), m_W.begin() + 5);
    for (size_t i = 5; i < m_W.size();) {
      const uint32_t count = m_W[i] >> 16;
      if (i == m_FirstDecorate) {
        // Placed just before the first existing OpDecorate, inside the annotation section.
        if (mask) out.insert(out.end(), {Word(spv::OpDecorate, 4), mask, spv::DecorationSpecId, kValueSetSpecId});
        if (length) out.insert(out.end(), {Word(spv::OpDecorate, 4), length, spv::DecorationSpecId, kValueLengthSpecId});
      }
      // Right before the first function, after every type and constant these declarations refer
      // to.
      if (i == m_FirstFunction) out.insert(out.end(), decls.begin(), decls.end());
      auto target = m_Targets.find(i);
      auto lengthTarget = m_LengthTargets.find(i);
      if (target == m_Targets.end() && lengthTarget == m_LengthTargets.end()) {
        out.insert(out.end(), m_W.begin() + long(i), m_W.begin() + long(i + count));
        i += count;
        continue;
      }
      const uint32_t type = target != m_Targets.end() ? target->second : lengthTarget->second;
      // The load is kept but gets a new result id, read; the last instruction emitted reuses
      // result, so later uses of the load see the rewritten value unchanged.
      const uint32_t result = m_W[i + 2], read = NewId();
      out.insert(out.end(), m_W.begin() + long(i), m_W.begin() + long(i + count));
      out[out.size() - count + 2] = read;
      auto op = [&](uint32_t code, uint32_t resultType, std::initializer_list<uint32_t> operands, uint32_t id = 0) {
        // An id of 0 asks for a fresh one; the final select passes result instead.
        if (!id) id = NewId();
        out.insert(out.end(), {Word(code, uint32_t(3 + operands.size())), resultType, id});
        out.insert(out.end(), operands);
        return id;
      };
      if (target == m_Targets.end()) {
        // A length of -1 leaves the read as it is; any other is the length.
        op(spv::OpSelect, type, {op(spv::OpIEqual, m_Bool, {length, all}), read, length}, result);
        i += count;
        continue;
      }
      // A value in the set stays itself, any other becomes -1 ...
      uint32_t inSet = all;
      // Each step needs bit v set in the mask and the read equal to v. With count 3 and mask
      // 0b101, a read of 2 stays 2, while a read of 1 becomes -1 because bit 1 is clear.
      for (uint32_t v = m_M.count; v-- > 0;) {
        const uint32_t has = op(spv::OpINotEqual, m_Bool, {op(spv::OpBitwiseAnd, type, {mask, bits[v]}), zero});
        const uint32_t is = op(spv::OpIEqual, m_Bool, {read, values[v]});
        inSet = op(spv::OpSelect, type, {op(spv::OpLogicalAnd, m_Bool, {has, is}), values[v], inSet});
      }
      // ... a set of one value makes the read that constant, and the full mask leaves it alone.
      for (uint32_t v = 0; v < m_M.count; ++v) inSet = op(spv::OpSelect, type, {op(spv::OpIEqual, m_Bool, {mask, bits[v]}), values[v], inSet});
      // Outermost test: mask -1 returns read itself. Below it, a mask of 0b010 has already made
      // the value 1 whatever was read.
      op(spv::OpSelect, type, {op(spv::OpIEqual, m_Bool, {mask, all}), read, inSet}, result);
      i += count;
    }
    out[3] = m_W[3];  // the bound, raised by the ids made above
    m_W = std::move(out);
  }

  std::vector<uint32_t>& m_W;
  const ValueSetMember& m_M;
  std::map<std::pair<uint32_t, uint32_t>, std::string> m_MemberNames;
  std::set<uint32_t> m_Ints, m_Blocks;
  std::map<uint32_t, uint32_t> m_ArrayElement, m_PointerTarget, m_Constants, m_Variables, m_Bindings, m_NewConstants;
  std::map<uint32_t, std::vector<uint32_t>> m_Structs;
  std::map<size_t, uint32_t> m_Targets, m_LengthTargets;  // word index of a read -> its result type
  // m_Variable is the chosen block variable; the index fields are member indexes compared with
  // chain constants and extract literals.
  uint32_t m_Bool = 0, m_Variable = 0, m_ArrayIndex = 0, m_FieldIndex = 0, m_LengthIndex = 0;
  bool m_HasArray = false, m_HasLength = false;
  // Word indexes into the original stream; 0 means not found.
  size_t m_FirstDecorate = 0, m_FirstFunction = 0;
};

}  // namespace

bool SpecializeValueSet(std::vector<uint32_t>& spirv, const ValueSetMember& member) {
  return ValueSetPass(spirv, member).Run();
}

}  // namespace gpu
