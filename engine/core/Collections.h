// The reference table that maps the host's reference numbers to engine records, and the
// per-kind collection: a dense list of live records plus a free list of deleted ones that keep
// their numbers for the next record of the same kind.
#pragma once
#include <cstdint>

#include "engine/core/PointerArray.h"
#include "engine/core/StructHeader.h"

struct Model_Struct;
struct BoneFrame_Struct;
struct SoundBuffer_Struct;

struct ReferenceTableEntry {
  unsigned char InUse = 0;
  int32_t Type = 0;  // a ReferenceType
  void* pObject = nullptr;
};

struct ReferenceTable {
  ReferenceTableEntry* m_pEntries = nullptr;  // entry [n] describes number n
  int32_t m_Capacity = 0;
  int32_t m_Count = 0;  // numbers 0 .. count - 1 exist; the next new number is count
};

struct StructCollection {
  PointerArray m_List;          // live records in slots 0 .. count - 1
  void* m_pFreeList = nullptr;  // stack of deleted records, linked through the header's next
  int32_t m_Count = 0;

  StructHeader* At(int index) { return static_cast<StructHeader*>(m_List.m_Pointers[index]); }
  template <class Record> Record* Get(int index) { return static_cast<Record*>(m_List.m_Pointers[index]); }
};

// Every record begins with its StructHeader.
inline StructHeader& HeaderOf(void* record) { return *static_cast<StructHeader*>(record); }
