// Connection points: how a host hands an object its event sink. The object keeps one
// ConnectionPoint per outgoing interface and fires events into every advised sink by DISPID.
#pragma once
#include <vector>

#include "platform/com/Dispatch.h"

class IConnectionPointContainer;

class IConnectionPoint : public IUnknown {
 public:
  virtual HRESULT GetConnectionInterface(IID* pIID) = 0;
  virtual HRESULT GetConnectionPointContainer(IConnectionPointContainer** ppCPC) = 0;
  // The sink must answer QueryInterface for the outgoing interface or for IDispatch.
  virtual HRESULT Advise(IUnknown* pUnkSink, DWORD* pdwCookie) = 0;
  virtual HRESULT Unadvise(DWORD dwCookie) = 0;

 protected:
  ~IConnectionPoint() = default;
};

class IConnectionPointContainer : public IUnknown {
 public:
  virtual HRESULT FindConnectionPoint(REFIID riid, IConnectionPoint** ppCP) = 0;

 protected:
  ~IConnectionPointContainer() = default;
};

// One outgoing interface of an object. It lives inside its container and shares the
// container's reference count. Sinks are held (AddRef) until unadvised or until the point is
// destroyed.
class ConnectionPoint final : public IConnectionPoint {
 public:
  ConnectionPoint(IConnectionPointContainer* container, REFIID iid);
  ~ConnectionPoint();
  ConnectionPoint(const ConnectionPoint&) = delete;
  ConnectionPoint& operator=(const ConnectionPoint&) = delete;

  HRESULT QueryInterface(REFIID riid, void** ppv) override;
  ULONG AddRef() override;
  ULONG Release() override;
  HRESULT GetConnectionInterface(IID* pIID) override;
  HRESULT GetConnectionPointContainer(IConnectionPointContainer** ppCPC) override;
  HRESULT Advise(IUnknown* pUnkSink, DWORD* pdwCookie) override;
  HRESULT Unadvise(DWORD dwCookie) override;

  REFIID Interface() const { return m_IID; }
  void SetInterface(REFIID iid);
  size_t SinkCount() const { return m_Sinks.size(); }
  // Invokes dispid on every sink with the arguments (reverse order, as Invoke takes them).
  // A sink that unadvises itself or others while being called is handled; failures of sinks
  // are ignored, as an event has no result.
  void Fire(DISPID dispid, VARIANT* args, UINT count);
  // Drops every sink (the object is going away).
  void UnadviseAll();

 private:
  struct Sink {
    DWORD cookie;
    IDispatch* dispatch;
  };
  IConnectionPointContainer* m_Container;
  IID m_IID;
  std::vector<Sink> m_Sinks;
  DWORD m_NextCookie = 1;
  unsigned m_FireDepth = 0;  // sinks are removed lazily while firing
};
