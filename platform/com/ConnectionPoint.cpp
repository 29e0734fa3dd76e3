/*
 * Keeps the advised sinks of one outgoing interface and calls each of them by DISPID. Advise
 * stores the IDispatch pointer got from the sink together with its reference and hands back a
 * cookie; Unadvise and UnadviseAll release it. While Fire runs, m_FireDepth is above zero and
 * Unadvise only nulls the entry, which the outermost Fire then erases, so indexes stay valid
 * during the loop.
 */
#include "platform/com/ConnectionPoint.h"

#include <algorithm>

ConnectionPoint::ConnectionPoint(IConnectionPointContainer* container, REFIID iid)
    : m_Container(container), m_IID(iid) {}

ConnectionPoint::~ConnectionPoint() { UnadviseAll(); }

HRESULT ConnectionPoint::QueryInterface(REFIID riid, void** ppv) {
  if (!ppv) return E_POINTER;
  if (riid == IID_IUnknown || riid == IID_IConnectionPoint) {
    *ppv = static_cast<IConnectionPoint*>(this);
    AddRef();
    return S_OK;
  }
  *ppv = nullptr;
  return E_NOINTERFACE;
}

void ConnectionPoint::SetInterface(REFIID iid) { m_IID = iid; }

// No count of its own: the point lives in its container, so references go to the container.
ULONG ConnectionPoint::AddRef() { return m_Container->AddRef(); }
ULONG ConnectionPoint::Release() { return m_Container->Release(); }

HRESULT ConnectionPoint::GetConnectionInterface(IID* pIID) {
  if (!pIID) return E_POINTER;
  *pIID = m_IID;
  return S_OK;
}

HRESULT ConnectionPoint::GetConnectionPointContainer(IConnectionPointContainer** ppCPC) {
  if (!ppCPC) return E_POINTER;
  *ppCPC = m_Container;
  m_Container->AddRef();
  return S_OK;
}

HRESULT ConnectionPoint::Advise(IUnknown* pUnkSink, DWORD* pdwCookie) {
  if (!pdwCookie) return E_POINTER;
  *pdwCookie = 0;
  if (!pUnkSink) return E_POINTER;
  void* sink = nullptr;
  // A sink that lacks the outgoing interface is still taken if it answers IDispatch.
  if (FAILED(pUnkSink->QueryInterface(m_IID, &sink)) || !sink) {
    sink = nullptr;
    if (FAILED(pUnkSink->QueryInterface(IID_IDispatch, &sink)) || !sink)
      return CONNECT_E_CANNOTCONNECT;
  }
  if (m_NextCookie == 0) m_NextCookie = 1;  // 0 is never a valid cookie
  m_Sinks.push_back({m_NextCookie, static_cast<IDispatch*>(sink)});
  *pdwCookie = m_NextCookie++;
  return S_OK;
}

HRESULT ConnectionPoint::Unadvise(DWORD dwCookie) {
  auto it = std::find_if(m_Sinks.begin(), m_Sinks.end(),
                         [dwCookie](const Sink& s) { return s.cookie == dwCookie && s.dispatch; });
  if (dwCookie == 0 || it == m_Sinks.end()) return CONNECT_E_NOCONNECTION;
  IDispatch* sink = it->dispatch;
  if (m_FireDepth > 0) it->dispatch = nullptr;  // erased when the outermost Fire ends
  else m_Sinks.erase(it);
  sink->Release();
  return S_OK;
}

void ConnectionPoint::Fire(DISPID dispid, VARIANT* args, UINT count) {
  DISPPARAMS params{args, nullptr, count, 0};
  ++m_FireDepth;
  // By index: a sink may advise more sinks while it is called; they join after this event.
  for (size_t i = 0, n = m_Sinks.size(); i < n && i < m_Sinks.size(); ++i) {
    IDispatch* sink = m_Sinks[i].dispatch;
    if (!sink) continue;
    sink->AddRef();  // the sink may unadvise itself during the call
    sink->Invoke(dispid, GUID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &params, nullptr,
                 nullptr, nullptr);
    sink->Release();
  }
  if (--m_FireDepth == 0)
    std::erase_if(m_Sinks, [](const Sink& s) { return s.dispatch == nullptr; });
}

void ConnectionPoint::UnadviseAll() {
  std::vector<Sink> sinks;
  // The list is emptied before any Release, so a sink that calls back while being released finds
  // no sinks.
  sinks.swap(m_Sinks);
  for (Sink& s : sinks)
    if (s.dispatch) s.dispatch->Release();
}
