// Reference counting shared by every object of the device layer and its blobs.
#pragma once
#include <cstdint>
#include <utility>

namespace gpu {

// Intrusive reference count, as the platform's objects have.
class Unknown {
 public:
  uint32_t AddRef() { return ++m_RefCount; }
  uint32_t Release() {
    const uint32_t n = --m_RefCount;
    if (n == 0) OnFinalRelease();
    return n;
  }
 protected:
  virtual void OnFinalRelease() { delete this; }
  Unknown() = default;
  virtual ~Unknown() = default;
  Unknown(const Unknown&) = delete;
  Unknown& operator=(const Unknown&) = delete;
 private:
  uint32_t m_RefCount = 1;
};

// Holds one reference; used by the layer for bound state and by callers that want RAII.
template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(T* p) : m_p(p) { if (m_p) m_p->AddRef(); }
  Ref(const Ref& o) : Ref(o.m_p) {}
  Ref(Ref&& o) noexcept : m_p(o.m_p) { o.m_p = nullptr; }
  ~Ref() { if (m_p) m_p->Release(); }
  Ref& operator=(const Ref& o) { Ref t(o); std::swap(m_p, t.m_p); return *this; }
  Ref& operator=(Ref&& o) noexcept { std::swap(m_p, o.m_p); return *this; }
  // Binding the object already held (state set again unchanged) touches no count.
  Ref& operator=(T* p) {
    if (p != m_p) Ref(p).Swap(*this);
    return *this;
  }
  // Takes over a reference the caller already owns (a Create* result).
  static Ref Adopt(T* p) { Ref r; r.m_p = p; return r; }
  T* get() const { return m_p; }
  T* operator->() const { return m_p; }
  explicit operator bool() const { return m_p != nullptr; }
  T** put() { *this = Ref(); return &m_p; }
  void Swap(Ref& o) noexcept { std::swap(m_p, o.m_p); }
 private:
  T* m_p = nullptr;
};

}  // namespace gpu
