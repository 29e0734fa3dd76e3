// The reference table and the operations every kind shares: GetMemory, Delete, the typed lookup
// and the creators' append, expanded for the thirteen kinds of Kinds.inc.
#include <climits>
#include <new>

#include "engine/core/EngineCore.h"
#include "engine/core/ExternalRecords.h"
#include "engine/core/MessageQueue.h"
#include "engine/core/ResourceRelease.h"

// Appends one entry and returns its number, which is the old count, or returns 0 when it cannot;
// callers treat 0 as failure. The table is never created here, so it must already hold storage.
// When the table is full, capacity doubles, or becomes INT_MAX once it is past INT_MAX / 2. For
// example, count 3 of capacity 3 grows to 6, the three entries are copied, and the new object gets
// number 3. A failed allocation leaves the old table untouched.
int EngineCore::InsertToPointerTable(void* object, int typeCode) {
  ReferenceTable& t = m_ReferenceTable;
  if (!t.m_pEntries || t.m_Count == INT_MAX) return 0;
  if (t.m_Capacity < t.m_Count + 1) {
    int capacity = t.m_Capacity > INT_MAX / 2 ? INT_MAX : t.m_Capacity * 2;
    auto* grown = new (std::nothrow) ReferenceTableEntry[capacity];
    if (!grown) {
      if (m_pMessageQueue)
        m_pMessageQueue->Insert(
            u"InsertToPointerTable: Memory allocation was denied when creating a reference table.");
      return 0;
    }
    for (int i = 0; i < t.m_Count; ++i) grown[i] = t.m_pEntries[i];
    delete[] t.m_pEntries;
    t.m_pEntries = grown;
    t.m_Capacity = capacity;
  }
  // Numbers only ever grow here; a deleted record's number comes back only through its kind's free
  // list.
  int id = t.m_Count++;
  t.m_pEntries[id] = {1, typeCode, object};
  return id;
}

// Reports and returns null for a number that is out of range or not in use, but does not check the
// kind; LookupOf is the typed form.
void* EngineCore::VoidPointerFromID(int id) {
  if (id < 0 || id >= m_ReferenceTable.m_Count) {
    m_pMessageQueue->InsertFormatted(u"VoidPointerFromID: %i is out of bound for the reference numbers!", id);
    return nullptr;
  }
  const ReferenceTableEntry& e = m_ReferenceTable.m_pEntries[id];
  if (!e.InUse) {
    m_pMessageQueue->InsertFormatted(u"VoidPointerFromID: %i is not a valid reference number!", id);
    return nullptr;
  }
  return e.pObject;
}

// The silent counterpart: an unknown or unused number answers RefType_None without queuing a
// message.
int EngineCore::TypeFromID(int id) const {
  if (id < 0 || id >= m_ReferenceTable.m_Count) return RefType_None;
  const ReferenceTableEntry& e = m_ReferenceTable.m_pEntries[id];
  return e.InUse ? e.Type : RefType_None;
}

// Reads the number from the header that every record begins with. Null gives 0, and a number
// outside the table is reported and also gives 0. Whether the entry is in use is not checked.
int EngineCore::IDFromPointer(const void* record) {
  if (!record) return 0;
  int id = static_cast<const StructHeader*>(record)->ID;
  if (id >= 0 && id < m_ReferenceTable.m_Count) return id;
  m_pMessageQueue->InsertFormatted(
      u"%i is out of bound for the reference numbers but was returned from the engine as a result! "
      u"You should report how you got this error so that I can add more safety.",
      id);
  return 0;
}

// The checks run in this order: 0 is the null reference and is reported only when null is not
// allowed; then range, use and kind each queue their own message and give null. The kind's name
// fills the message's %s.
void* EngineCore::LookupOf(int id, int typeCode, const char16_t* kind, bool allowNull) {
  if (id == 0) {
    if (!allowNull) m_pMessageQueue->Insert(u"A NULL reference was given to a method that don't allow null.");
    return nullptr;
  }
  if (id < 0 || id >= m_ReferenceTable.m_Count) {
    m_pMessageQueue->InsertFormatted(u"%i is out of bound for the reference numbers.", id);
    return nullptr;
  }
  const ReferenceTableEntry& e = m_ReferenceTable.m_pEntries[id];
  if (!e.InUse) {
    m_pMessageQueue->InsertFormatted(u"%i is not a valid reference number.", id);
    return nullptr;
  }
  if (e.Type != typeCode) {
    m_pMessageQueue->InsertFormatted(u"%i does not refer to a %s.", id, kind);
    return nullptr;
  }
  return e.pObject;
}

// A deleted record of the same kind is reused before new memory is asked for, so its number comes
// back with it. The record is not yet in the kind's dense list; its creator adds it with the
// kind's Append.
template <class Record>
Record* EngineCore::GetMemoryOf(StructCollection& c, int typeCode) {
  Record* record;
  int id;
  if (c.m_pFreeList) {
    record = static_cast<Record*>(c.m_pFreeList);
    // Pops the free list's head through the header's next link, keeping the number that record
    // held.
    c.m_pFreeList = HeaderOf(record).pNext;
    id = HeaderOf(record).ID;
    // Destroys the old contents and builds a fresh record in the same memory, then restores the
    // kept number whatever construction put in the header.
    record->~Record();
    ConstructRecord<Record>(record, *this);
    HeaderOf(record).ID = id;
  } else {
    void* memory = ::operator new(sizeof(Record), std::nothrow);
    if (!memory) {
      m_pMessageQueue->Insert(u"GetMemory: Memory allocation was denied.");
      return nullptr;
    }
    record = ConstructRecord<Record>(memory, *this);
    id = InsertToPointerTable(record, typeCode);
    // When the table cannot take the record, the record is destroyed and freed here, so nothing
    // stays allocated without a number.
    if (id == 0) {
      delete record;
      return nullptr;
    }
    HeaderOf(record).ID = id;
  }
  // A recycled record's entry was cleared by DeleteOf, so it must be marked in use again here.
  m_ReferenceTable.m_pEntries[id].InUse = 1;
  return record;
}

// Refuses while other records still use this one, except during termination. Otherwise it releases
// what the record owns, clears its number's entry, and recycles or frees the record.
template <class Record>
void EngineCore::DeleteOf(StructCollection& c, Record* record, const char16_t* kind,
                          void (*release)(EngineCore&, Record*)) {
  StructHeader& header = HeaderOf(record);
  if (header.UseCount != 0 && !m_Terminating) {
    m_pMessageQueue->InsertFormatted(
        u"You tried to delete a %s before deleting %i things that are using it!", kind,
        header.UseCount);
    return;
  }
  // Index and number are read before release and before the record is freed or pushed, since its
  // header may change or be gone afterwards.
  int index = header.Index;
  int id = header.ID;
  if (release) release(*this, record);
  // Number 0 and unknown numbers leave the table alone.
  if (id > 0 && id < m_ReferenceTable.m_Count) m_ReferenceTable.m_pEntries[id].InUse = 0;
  if (m_RecycleRecords) {
    header.pNext = c.m_pFreeList;
    c.m_pFreeList = record;
  } else {
    delete record;
  }
  // A record that never reached the dense list (its creator failed) leaves the list alone.
  int last = c.m_Count - 1;
  if (index < 0 || index > last || c.m_List.m_Pointers[index] != record) return;
  // Removal swaps the last record into the gap, so the list's order is not kept. For example, with
  // count 5, deleting index 1 moves the record at 4 to slot 1, sets its Index to 1, clears slot 4
  // and makes the count 4.
  if (index != last) {
    StructHeader* moved = c.At(last);
    c.m_List.setValue_warning(index, moved);
    moved->Index = index;
  }
  c.m_List.setValue_warning(last, nullptr);
  c.m_Count = last;
}

namespace {
// The kinds whose records own nothing to release.
template <class Record> void (*ReleaseOf())(EngineCore&, Record*) { return nullptr; }
// Gives each of the ten listed kinds its Kind_Release function. Every other kind keeps the primary
// template's null, and DeleteOf then skips the release.
#define QUELM_RELEASE(Record) \
  template <> void (*ReleaseOf<Record>())(EngineCore&, Record*) { return &Record##_Release; }
QUELM_RELEASE(Instance_Struct)
QUELM_RELEASE(Model_Struct)
QUELM_RELEASE(Texture_Struct)
QUELM_RELEASE(DrawSurface_Struct)
QUELM_RELEASE(Shader_Struct)
QUELM_RELEASE(SoundBuffer_Struct)
QUELM_RELEASE(Constraint_Struct)
QUELM_RELEASE(RigidBody_Struct)
QUELM_RELEASE(CollisionShape_Struct)
QUELM_RELEASE(CPUSurface_Struct)
#undef QUELM_RELEASE
}  // namespace

// Expands, for each kind of Kinds.inc, its GetMemory, Delete, typed lookup and Append over its own
// collection, type code and names. AllowNull picks whether the lookup takes the caller's allowNull
// or always refuses null. Append grows the dense list by 100 slots when it is full, so size 100
// with count 100 becomes 200, and fails if growth did not happen. The appended record gets its
// slot as Index and a use count of 0.
#define QUELM_KIND(Kind, Record, Code, Name, Plural, Collection, AllowNull)             \
  Record* EngineCore::Kind##_GetMemory() { return GetMemoryOf<Record>(Collection, Code); } \
  void EngineCore::Kind##_Delete(Record* record) {                                       \
    DeleteOf<Record>(Collection, record, Name, ReleaseOf<Record>());                     \
  }                                                                                      \
  Record* EngineCore::Kind##PointerFromID(int id QUELM_KIND_ALLOW_NULL_##AllowNull) {    \
    return static_cast<Record*>(LookupOf(id, Code, Name, QUELM_KIND_ALLOW_##AllowNull)); \
  }                                                                                      \
  bool EngineCore::Kind##_Append(Record* record) {                                       \
    StructCollection& c = Collection;                                                    \
    if (c.m_List.m_Size < c.m_Count + 1) c.m_List.redim_preserve(c.m_List.m_Size + 100); \
    if (c.m_List.m_Size < c.m_Count + 1) return false;                                   \
    c.m_List.setValue_warning(c.m_Count, record);                                        \
    HeaderOf(record).Index = c.m_Count;                                                  \
    HeaderOf(record).UseCount = 0;                                                       \
    ++c.m_Count;                                                                         \
    return true;                                                                         \
  }
// With AllowNull 0 the lookup always treats 0 as an error; with 1 it passes on the caller's
// parameter.
#define QUELM_KIND_ALLOW_0 false
#define QUELM_KIND_ALLOW_1 allowNull
#include "engine/core/Kinds.inc"
#undef QUELM_KIND

// Deletes from the last slot down, so each Delete removes the last record, no record is moved, and
// each Delete lowers the count. Afterwards the list's storage and every record on the free list
// are freed, including those just pushed there by recycling.
template <class Record>
void EngineCore::TerminateCollection(StructCollection& c, void (EngineCore::*del)(Record*)) {
  while (c.m_Count > 0) {
    Record* record = c.Get<Record>(c.m_Count - 1);
    if (!record) {  // a hole can only come from a damaged list; skip it rather than loop
      --c.m_Count;
      continue;
    }
    HeaderOf(record).Index = c.m_Count - 1;  // it stands there, whatever its header says
    (this->*del)(record);
  }
  if (c.m_List.m_Allocated) c.m_List.deallocate();
  void* next = c.m_pFreeList;
  // The next link is read before the record holding it is freed.
  while (next) {
    void* record = next;
    next = HeaderOf(record).pNext;
    delete static_cast<Record*>(record);
  }
  c.m_pFreeList = nullptr;
}

// Empties every kind's collection, in Kinds.inc's order, through the kind's own Delete.
void EngineCore::ReleaseAllCollections() {
#define QUELM_KIND(Kind, Record, Code, Name, Plural, Collection, AllowNull) \
  TerminateCollection<Record>(Collection, &EngineCore::Kind##_Delete);
#include "engine/core/Kinds.inc"
#undef QUELM_KIND
}
