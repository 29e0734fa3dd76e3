// CQUELMCtrl: construction, destruction, the operations on the string buffer and the vector
// registers that every family uses, the frame helpers and drawing.
#include "engine/core/CQUELMCtrl.h"

#include "engine/core/BuildInfo.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <new>

#include "engine/core/DispatchMap.h"
#include "engine/core/Identifiers.h"
#include "platform/os/WideText.h"

CQUELMCtrl::CQUELMCtrl(COleControlModule& module) : COleControl(module) {
  InitializeIIDs(&IID__DQUELM, &IID__DQUELMEvents);
  m_pMessageQueue = new MessageQueue();
  m_EngineCore.SetMessageQueue(m_pMessageQueue);
  m_StringBuffer.m_pCharacters = new char16_t[1000]();
  m_StringBuffer.m_Capacity = 1000;
  m_StringBuffer.m_Length = 0;
}

CQUELMCtrl::~CQUELMCtrl() {
  delete[] m_StringBuffer.m_pCharacters;
  m_StringBuffer = StringBuffer{};
  m_ContactBuffer.Release();
  // The release may queue messages: the queue goes only after it.
  m_EngineCore.Release();
  delete m_pMessageQueue;
  m_pMessageQueue = nullptr;
  m_EngineCore.m_pMessageQueue = nullptr;
  if (m_pTypeInfo) m_pTypeInfo->Release();
}

// The longest text the buffer takes: 2^30 characters and more are refused, as the 32-bit
// engine could never allocate them.
constexpr int kMaxStringBufferLength = (1 << 30) - 1;

void CQUELMCtrl::ResizeStringBuffer(int newLength) {
  StringBuffer& b = m_StringBuffer;
  // Characters past the length are always 0 (writes stop at the length), so clearing up to the
  // longer of the old and new lengths leaves the whole capacity 0 without touching all of it.
  const int64_t oldLength = b.m_Length > 0 ? b.m_Length : 0;
  // A length whose storage (n + 1 characters) cannot be had is refused: the buffer never claims
  // more characters than it holds. The old text is dropped either way.
  if (newLength >= 0 && b.m_Capacity < newLength + 1LL) {
    char16_t* grown = nullptr;
    if (newLength < kMaxStringBufferLength)
      grown = new (std::nothrow) char16_t[static_cast<size_t>(newLength) + 1];
    if (!grown) {
      b.m_Length = 0;
      std::memset(b.m_pCharacters, 0, sizeof(char16_t) * std::min<int64_t>(oldLength + 1, b.m_Capacity));
      return;
    }
    delete[] b.m_pCharacters;
    b.m_pCharacters = grown;
    b.m_Capacity = newLength + 1;
    std::memset(b.m_pCharacters, 0, sizeof(char16_t) * b.m_Capacity);
  }
  const int64_t cleared = std::max<int64_t>(oldLength, newLength) + 1;
  b.m_Length = newLength;
  std::memset(b.m_pCharacters, 0, sizeof(char16_t) * std::min<int64_t>(cleared, b.m_Capacity));
}

void CQUELMCtrl::WriteTextToStringBuffer(const char16_t* text) {
  if (!text) text = u"";
  size_t n = wcslen16(text);
  if (n >= INT_MAX) n = INT_MAX - 1;
  // The text may live in the buffer itself, which the resize clears: copy it first.
  const char16_t* begin = m_StringBuffer.m_pCharacters;
  const char16_t* end = begin + m_StringBuffer.m_Capacity;
  WString copy;
  if (text >= begin && text < end) {
    copy.assign(text, n);
    text = copy.c_str();
  }
  ResizeStringBuffer(static_cast<int>(n));
  if (m_StringBuffer.m_Length == static_cast<int>(n))
    std::memcpy(m_StringBuffer.m_pCharacters, text, n * sizeof(char16_t));
}

void CQUELMCtrl::ClearRegisters() {
  for (float& r : m_Registers) r = 0.0f;
}

void CQUELMCtrl::SetRegister1(float x, float y, float z, float w) {
  m_Registers[0] = x;
  m_Registers[1] = y;
  m_Registers[2] = z;
  m_Registers[3] = w;
}

void CQUELMCtrl::SetRegistersFromTransform(const btTransform& t) {
  const btMatrix3x3& b = t.getBasis();
  for (int axis = 0; axis < 3; ++axis) {
    m_Registers[axis * 4 + 0] = b[0][axis];
    m_Registers[axis * 4 + 1] = b[1][axis];
    m_Registers[axis * 4 + 2] = b[2][axis];
    m_Registers[axis * 4 + 3] = 0.0f;
  }
  m_Registers[12] = t.getOrigin().x();
  m_Registers[13] = t.getOrigin().y();
  m_Registers[14] = t.getOrigin().z();
  m_Registers[15] = 1.0f;
}

bool CQUELMCtrl::NotRunning(const char16_t* method) {
  if (m_EngineCore.m_Running) return false;
  m_pMessageQueue->InsertFormatted(u"%s: The engine is not running.", method);
  return true;
}

bool CQUELMCtrl::CheckReference(const char16_t* method, bool valid, const char16_t* name, int id,
                                const char16_t* kind) {
  if (valid) return true;
  m_pMessageQueue->InsertFormatted(u"%s: %s equals %i and is not a valid %s reference.", method,
                                   name, id, kind);
  return false;
}

const DispatchMap* CQUELMCtrl::GetDispatchMap() const { return &quelm_dispatch::Map(); }

HRESULT CQUELMCtrl::GetDispatchTypeInfo(ITypeInfo** ppTInfo) {
  if (!ppTInfo) return E_POINTER;
  if (!m_pTypeInfo) {
    HRESULT hr = CreateQUELMTypeInfo(0, &m_pTypeInfo);
    if (FAILED(hr)) return hr;
  }
  m_pTypeInfo->AddRef();
  *ppTInfo = m_pTypeInfo;
  return S_OK;
}

void CQUELMCtrl::OnDraw(DrawContext* pdc, const ControlRect& rcBounds, const ControlRect&) {
  if (!pdc) return;
  if (m_EngineCore.m_SwapChainPresented) {
    if (m_EngineCore.m_pSwapChain) m_EngineCore.m_pSwapChain->Present(0, 0);
  } else {
    pdc->FillSolidRect(rcBounds, 0);  // the stock black brush
  }
}

void CQUELMCtrl::DoPropExchange(CPropExchange* pPX) {
  ExchangeVersion(pPX, ThisBuild().PropExchangeVersion);
  COleControl::DoPropExchange(pPX);
}

HRESULT CQUELMCtrl::GetClassID(CLSID* pClsid) {
  if (!pClsid) return E_POINTER;
  *pClsid = CLSID_QUELM;
  return S_OK;
}

const CLSID* CQUELMCtrl::GetPropPageIDs(ULONG& count) {
  count = 1;
  return &CLSID_QUELMPropPage;
}

UINT CQUELMCtrl::GetUserTypeNameID() { return IDS_QUELM; }

DWORD CQUELMCtrl::GetMiscStatus() { return kMiscStatus; }
