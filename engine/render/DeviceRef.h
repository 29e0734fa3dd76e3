// Engine members hold device objects by plain pointer with one reference each.
#pragma once

// Stores a newly created object (whose reference the caller owns, or null) in a member,
// releasing the object the member held.
template <class T>
void ReplaceDeviceObject(T*& member, T* adopted) {
  T* old = member;
  member = adopted;
  if (old) old->Release();
}
