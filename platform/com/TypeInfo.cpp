// The type information object CreateDispTypeInfo builds: lookups by DISPID and by name over
// an interface description that the caller keeps alive.
#include <algorithm>
#include <atomic>
#include <new>
#include <vector>

#include "platform/com/Dispatch.h"

namespace {

// Folds only ASCII A to Z; every other code unit, including non-ASCII letters, compares as it is.
char16_t FoldCase(char16_t c) { return (c >= u'A' && c <= u'Z') ? char16_t(c - u'A' + u'a') : c; }

// <0, 0, >0 like strcmp, without regard to ASCII case.
int CompareNoCase(const char16_t* a, const char16_t* b) {
  // Stops at the first difference or at a shared terminator. A prefix compares less because its 0
  // is below any other unit: "Ab" against "abc" meets 0 against 'c' and gives -1.
  for (;; ++a, ++b) {
    char16_t x = FoldCase(*a), y = FoldCase(*b);
    if (x != y) return x < y ? -1 : 1;
    if (x == 0) return 0;
  }
}

// Wraps the caller's INTERFACEDATA without copying its method table or strings. It keeps two index
// arrays, sorted by DISPID and by folded name, so both lookups are binary searches.
class DispTypeInfo final : public ITypeInfo {
 public:
  // Both index arrays start as 0 to cMembers-1 and are sorted separately; DISPIDs 5, 1, 3 give
  // m_ById {1, 2, 0}. std::sort is not stable, so names differing only in case have no fixed order
  // in m_ByName.
  DispTypeInfo(const INTERFACEDATA& data, LCID lcid) : m_Data(data) {
    m_Attr = TYPEATTR{data.guid, lcid, TKIND_DISPATCH, static_cast<WORD>(data.cMembers),
                      data.wMajorVerNum, data.wMinorVerNum};
    m_ById.resize(data.cMembers);
    for (UINT i = 0; i < data.cMembers; ++i) m_ById[i] = i;
    m_ByName = m_ById;
    const METHODDATA* m = data.pmethdata;
    std::sort(m_ById.begin(), m_ById.end(), [m](UINT a, UINT b) { return m[a].dispid < m[b].dispid; });
    std::sort(m_ByName.begin(), m_ByName.end(),
              [m](UINT a, UINT b) { return CompareNoCase(m[a].szName, m[b].szName) < 0; });
  }

  // Duplicates in DISPID, and missing names, make the description unusable.
  bool Valid() const {
    const METHODDATA* m = m_Data.pmethdata;
    for (UINT i = 0; i < m_Data.cMembers; ++i) {
      // GetNames and GetIDsOfNames read every parameter name, so a method with arguments needs a
      // parameter array and each parameter needs a name.
      if (!m[i].szName || (m[i].cArgs > 0 && !m[i].ppdata)) return false;
      for (UINT k = 0; k < m[i].cArgs; ++k)
        if (!m[i].ppdata[k].szName) return false;
    }
    // After the sort, equal DISPIDs are neighbours, so comparing adjacent entries finds any
    // duplicate.
    for (size_t i = 1; i < m_ById.size(); ++i)
      if (m[m_ById[i - 1]].dispid == m[m_ById[i]].dispid) return false;
    return true;
  }

  HRESULT QueryInterface(REFIID riid, void** ppv) override {
    if (!ppv) return E_POINTER;
    if (riid == IID_IUnknown || riid == IID_ITypeInfo) {
      *ppv = static_cast<ITypeInfo*>(this);
      AddRef();
      return S_OK;
    }
    *ppv = nullptr;
    return E_NOINTERFACE;
  }
  ULONG AddRef() override { return ++m_Refs; }
  // The object deletes itself on the last Release, which is why the destructor is private and the
  // count atomic.
  ULONG Release() override {
    ULONG left = --m_Refs;
    if (left == 0) delete this;
    return left;
  }

  HRESULT GetTypeAttr(const TYPEATTR** ppTypeAttr) override {
    if (!ppTypeAttr) return E_POINTER;
    *ppTypeAttr = &m_Attr;
    return S_OK;
  }

  HRESULT GetFuncDesc(UINT index, const METHODDATA** ppFuncDesc) override {
    if (!ppFuncDesc) return E_POINTER;
    *ppFuncDesc = nullptr;
    // The index is a position in the caller's method array, not a DISPID.
    if (index >= m_Data.cMembers) return TYPE_E_ELEMENTNOTFOUND;
    *ppFuncDesc = &m_Data.pmethdata[index];
    return S_OK;
  }

  HRESULT GetFuncIndexOfMemId(DISPID memid, UINT* pIndex) override {
    if (!pIndex) return E_POINTER;
    const METHODDATA* m = m_Data.pmethdata;
    auto it = std::lower_bound(m_ById.begin(), m_ById.end(), memid,
                               [m](UINT i, DISPID id) { return m[i].dispid < id; });
    if (it == m_ById.end() || m[*it].dispid != memid) return TYPE_E_ELEMENTNOTFOUND;
    *pIndex = *it;
    return S_OK;
  }

  HRESULT GetNames(DISPID memid, const OLECHAR** rgNames, UINT cMaxNames, UINT* pcNames) override {
    if (!rgNames || !pcNames) return E_POINTER;
    *pcNames = 0;
    UINT index;
    // An unknown DISPID returns TYPE_E_ELEMENTNOTFOUND with *pcNames left at 0.
    if (HRESULT hr = GetFuncIndexOfMemId(memid, &index); FAILED(hr)) return hr;
    const METHODDATA& m = m_Data.pmethdata[index];
    UINT n = 0;
    // The method name comes first, then parameter names, cut at cMaxNames. With cMaxNames 2 and
    // three parameters, only the name and the first parameter are returned.
    if (n < cMaxNames) rgNames[n++] = m.szName;
    for (UINT k = 0; k < m.cArgs && n < cMaxNames; ++k) rgNames[n++] = m.ppdata[k].szName;
    *pcNames = n;
    return S_OK;
  }

  HRESULT GetIDsOfNames(const LPCOLESTR* rgszNames, UINT cNames, DISPID* pMemId) override {
    if (!rgszNames || !pMemId) return E_POINTER;
    if (cNames == 0) return E_INVALIDARG;
    // Every slot starts as DISPID_UNKNOWN, so an unmatched parameter name stays visible after the
    // call.
    for (UINT i = 0; i < cNames; ++i) pMemId[i] = DISPID_UNKNOWN;
    if (!rgszNames[0]) return DISP_E_UNKNOWNNAME;
    const METHODDATA* m = m_Data.pmethdata;
    auto it = std::lower_bound(
        m_ByName.begin(), m_ByName.end(), rgszNames[0],
        [m](UINT i, const char16_t* name) { return CompareNoCase(m[i].szName, name) < 0; });
    if (it == m_ByName.end() || CompareNoCase(m[*it].szName, rgszNames[0]) != 0)
      return DISP_E_UNKNOWNNAME;
    const METHODDATA& method = m[*it];
    pMemId[0] = method.dispid;
    HRESULT hr = S_OK;
    // Later names are parameters of the matched method, each getting its zero-based position. Any
    // unmatched or null name makes the result DISP_E_UNKNOWNNAME while matched slots keep their
    // values.
    for (UINT i = 1; i < cNames; ++i) {
      for (UINT k = 0; k < method.cArgs && rgszNames[i]; ++k)
        if (CompareNoCase(method.ppdata[k].szName, rgszNames[i]) == 0) pMemId[i] = DISPID(k);
      if (pMemId[i] == DISPID_UNKNOWN) hr = DISP_E_UNKNOWNNAME;
    }
    return hr;
  }

  HRESULT GetDocumentation(DISPID memid, const OLECHAR** pName, const OLECHAR** pDocString) override {
    const OLECHAR* name = m_Data.szName;
    const OLECHAR* doc = m_Data.szDoc;
    // MEMBERID_NIL asks about the interface itself; a member gives its own name and no doc string.
    if (memid != MEMBERID_NIL) {
      UINT index;
      if (HRESULT hr = GetFuncIndexOfMemId(memid, &index); FAILED(hr)) return hr;
      name = m_Data.pmethdata[index].szName;
      doc = nullptr;
    }
    if (pName) *pName = name;
    if (pDocString) *pDocString = doc;
    return S_OK;
  }

 private:
  ~DispTypeInfo() = default;

  INTERFACEDATA m_Data;
  TYPEATTR m_Attr;
  std::vector<UINT> m_ById;    // method indices in DISPID order
  std::vector<UINT> m_ByName;  // method indices in case-folded name order
  std::atomic<ULONG> m_Refs{1};
};

}  // namespace

HRESULT CreateDispTypeInfo(const INTERFACEDATA* pidata, LCID lcid, ITypeInfo** pptinfo) {
  if (!pptinfo) return E_POINTER;
  *pptinfo = nullptr;
  // cMembers is stored in TYPEATTR as a WORD, so it may not exceed 0xFFFF.
  if (!pidata || (pidata->cMembers > 0 && !pidata->pmethdata) || pidata->cMembers > 0xFFFF)
    return E_INVALIDARG;
  DispTypeInfo* info = nullptr;
  try {
    // Only allocation failure is caught. The INTERFACEDATA is copied shallowly, so its arrays and
    // strings must outlive the returned object.
    info = new DispTypeInfo(*pidata, lcid);
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
  // Releasing the initial and only reference deletes a description that fails Valid.
  if (!info->Valid()) {
    info->Release();
    return E_INVALIDARG;
  }
  *pptinfo = info;
  return S_OK;
}
