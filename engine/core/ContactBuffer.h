// The contact buffer: the physics library's contact-result callback that collects one entry per
// contact point of the last contact query; the host reads it through the contact-buffer methods.
#pragma once
#include <btBulletDynamicsCommon.h>

struct ContactBufferEntry {
  int BodyA = 0;               // reference number of the first object's record, 0 when none
  int BodyB = 0;               // the same for the second object
  float PositionOnB[4] = {};   // world position on body B
  float NormalOnB[4] = {};     // world normal on body B
  float Impulse = 0.0f;        // applied impulse
};

// A collision object's user pointer is the StructHeader of the engine record that owns it (or
// null); that is how an entry learns the two bodies' reference numbers.
class ContactBuffer : public btCollisionWorld::ContactResultCallback {
 public:
  ContactBuffer();  // empty, filter group 1, mask -1
  ~ContactBuffer() override;
  ContactBuffer(const ContactBuffer&) = delete;
  ContactBuffer& operator=(const ContactBuffer&) = delete;

  // Empties the buffer and keeps the storage for the next query.
  void Clear() { m_Count = 0; }
  // Frees owned storage; count and capacity become 0.
  void Release();
  // Appends one entry (capacity doubles from 1); an entry that cannot be stored is dropped.
  void Append(const ContactBufferEntry& entry);

  btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* colObj0Wrap,
                           int partId0, int index0, const btCollisionObjectWrapper* colObj1Wrap,
                           int partId1, int index1) override;

  int Count() const { return m_Count; }
  const ContactBufferEntry& Entry(int i) const { return m_pEntries[i]; }

 private:
  int m_Count = 0;
  int m_Capacity = 0;
  ContactBufferEntry* m_pEntries = nullptr;
  bool m_OwnsStorage = false;
};
