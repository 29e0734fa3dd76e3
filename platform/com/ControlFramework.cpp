/*
 * Implements the control module, its class factories, the control base and the property page base.
 * Each factory adds itself to the module when built and removes itself when destroyed;
 * DllGetClassObject and UpdateRegistryAll first make sure InitInstance has succeeded, then walk
 * that list. A COleControl counts every pointer its QueryInterface hands out on the control
 * itself: IDispatch calls go through a DispatchMap fetched on the first Invoke, events go out
 * through its single ConnectionPoint, and a nested ContainerSide answers the container's
 * interfaces by calling the control's virtual members. Controls and pages hold a module lock for
 * as long as they live.
 */
#include "platform/com/ControlFramework.h"

#include <algorithm>
#include <new>

#include "platform/com/Registration.h"

// ---- COleControlModule

void COleControlModule::SetStringTable(const StringResource* table, size_t count) {
  m_Strings = table;
  // A null table forces the count to 0, so LoadString never reads through it.
  m_StringCount = table ? count : 0;
}

const char16_t* COleControlModule::LoadString(UINT id) const {
  // Linear search in table order: the first entry with the id wins, and an unknown id gives
  // nullptr.
  for (size_t i = 0; i < m_StringCount; ++i)
    if (m_Strings[i].id == id) return m_Strings[i].text;
  return nullptr;
}

void COleControlModule::RemoveFactory(COleObjectFactory* factory) {
  // std::erase drops every copy of the pointer, so a factory added twice is still fully removed.
  std::erase(m_Factories, factory);
}

BOOL COleControlModule::EnsureInitialized() {
  // InitInstance is tried again on each call until it succeeds; after that it is not called again.
  if (!m_Initialized) m_Initialized = InitInstance() != 0;
  return m_Initialized;
}

HRESULT COleControlModule::DllGetClassObject(REFCLSID clsid, REFIID riid, void** ppv) {
  if (!ppv) return E_POINTER;
  *ppv = nullptr;
  if (!EnsureInitialized()) return E_UNEXPECTED;
  // The first factory whose CLSID matches decides: if it lacks riid the caller gets its
  // E_NOINTERFACE, not CLASS_E_CLASSNOTAVAILABLE.
  for (COleObjectFactory* factory : m_Factories)
    if (factory->GetClassID() == clsid) return factory->QueryInterface(riid, ppv);
  return CLASS_E_CLASSNOTAVAILABLE;
}

BOOL COleControlModule::UpdateRegistryAll(BOOL bRegister) {
  if (!EnsureInitialized()) return FALSE;
  // Stops at the first factory that fails; the factories before it keep the change already made.
  for (COleObjectFactory* factory : m_Factories)
    if (!factory->UpdateRegistry(bRegister)) return FALSE;
  return TRUE;
}

std::string COleControlModule::ModulePath() const { return ModuleFileNameOf(this); }

// ---- COleObjectFactory

COleObjectFactory::COleObjectFactory(COleControlModule& module, REFCLSID clsid,
                                     std::u16string progId, CreateFunction create,
                                     BOOL bMultiInstance)
    : m_Module(module), m_Clsid(clsid), m_ProgId(std::move(progId)), m_Create(create),
      m_MultiInstance(bMultiInstance) {
  // The module must outlive the factory, since the destructor removes it from the same list.
  m_Module.AddFactory(this);
}

COleObjectFactory::~COleObjectFactory() { m_Module.RemoveFactory(this); }

HRESULT COleObjectFactory::QueryInterface(REFIID riid, void** ppv) {
  if (!ppv) return E_POINTER;
  if (riid == IID_IUnknown || riid == IID_IClassFactory) {
    *ppv = static_cast<IClassFactory*>(this);
    AddRef();
    return S_OK;
  }
  *ppv = nullptr;
  return E_NOINTERFACE;
}

HRESULT COleObjectFactory::CreateInstance(IUnknown* pUnkOuter, REFIID riid, void** ppv) {
  if (!ppv) return E_POINTER;
  *ppv = nullptr;
  // Aggregation is refused before anything is created.
  if (pUnkOuter) return CLASS_E_NOAGGREGATION;
  if (!m_Create) return E_UNEXPECTED;
  IUnknown* object = nullptr;
  // Exceptions from the create function become results here: std::bad_alloc gives E_OUTOFMEMORY,
  // anything else E_FAIL.
  try {
    object = m_Create(m_Module);
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  } catch (...) {
    return E_FAIL;
  }
  // A create function that returns null is taken as out of memory.
  if (!object) return E_OUTOFMEMORY;
  HRESULT hr = object->QueryInterface(riid, ppv);
  // The create function's reference is dropped only after QueryInterface has added the caller's,
  // so on success the caller holds the object and on failure the factory keeps nothing.
  object->Release();
  return hr;
}

HRESULT COleObjectFactory::LockServer(BOOL fLock) {
  if (fLock) m_Module.Lock();
  else m_Module.Unlock();
  return S_OK;
}

BOOL COleObjectFactory::UpdateRegistry(BOOL bRegister) {
  if (!bRegister) return SUCCEEDED(UnregisterClass(m_Clsid, m_ProgId));
  return SUCCEEDED(RegisterServerClass(m_Clsid, m_ProgId, m_ProgId, m_Module.ModulePath()));
}

// ---- COleControl

COleControl::COleControl(COleControlModule& module) : m_Module(module), m_EventPoint(this, GUID_NULL) {
  // Paired with the Unlock in the destructor, so the module counts live controls.
  m_Module.Lock();
}

COleControl::~COleControl() {
  // Sinks are released while the module is still locked.
  m_EventPoint.UnadviseAll();
  m_Module.Unlock();
}

void COleControl::InitializeIIDs(const IID* piidPrimary, const IID* piidEvents) {
  // An absent IID becomes GUID_NULL, which QueryInterface and FindConnectionPoint treat as no
  // interface.
  m_PrimaryIID = piidPrimary ? *piidPrimary : GUID_NULL;
  m_EventPoint.SetInterface(piidEvents ? *piidEvents : GUID_NULL);
}

HRESULT COleControl::QueryInterface(REFIID riid, void** ppv) {
  if (!ppv) return E_POINTER;
  *ppv = nullptr;
  // A primary IID of GUID_NULL must not match, or a query for GUID_NULL would return IDispatch.
  if (riid == IID_IUnknown || riid == IID_IDispatch || (riid == m_PrimaryIID && !(riid == GUID_NULL)))
    *ppv = static_cast<IDispatch*>(this);
  else if (riid == IID_IConnectionPointContainer)
    *ppv = static_cast<IConnectionPointContainer*>(this);
  else if (IUnknown* side = m_ContainerSide.Find(riid))
    *ppv = side;
  else
    return E_NOINTERFACE;
  AddRef();
  return S_OK;
}

ULONG COleControl::Release() {
  ULONG left = --m_Refs;
  // Nothing may touch members after delete this, so the count is kept in a local.
  if (left == 0) delete this;
  return left;
}

HRESULT COleControl::GetTypeInfoCount(UINT* pctinfo) {
  if (!pctinfo) return E_POINTER;
  *pctinfo = 1;
  return S_OK;
}

HRESULT COleControl::GetTypeInfo(UINT iTInfo, LCID, ITypeInfo** ppTInfo) {
  if (!ppTInfo) return E_POINTER;
  *ppTInfo = nullptr;
  // Only one type info exists, at index 0.
  if (iTInfo != 0) return DISP_E_BADINDEX;
  return GetDispatchTypeInfo(ppTInfo);
}

HRESULT COleControl::GetIDsOfNames(REFIID riid, const LPCOLESTR* rgszNames, UINT cNames, LCID,
                                   DISPID* rgDispId) {
  // Only the default interface, GUID_NULL, is answered.
  if (!(riid == GUID_NULL)) return DISP_E_UNKNOWNINTERFACE;
  ITypeInfo* info = nullptr;
  HRESULT hr = GetDispatchTypeInfo(&info);
  if (FAILED(hr)) return hr;
  hr = info->GetIDsOfNames(rgszNames, cNames, rgDispId);
  info->Release();
  return hr;
}

HRESULT COleControl::Invoke(DISPID dispIdMember, REFIID riid, LCID, WORD wFlags,
                            DISPPARAMS* pDispParams, VARIANT* pVarResult, EXCEPINFO* pExcepInfo,
                            UINT* puArgErr) {
  if (!(riid == GUID_NULL)) return DISP_E_UNKNOWNINTERFACE;
  const DispatchMap* map = m_pDispatchMap;
  // Only the first call finds no map; InvokeFirst stores it and the object pointer, and later
  // calls go straight to map->Invoke.
  if (!map) [[unlikely]]
    return InvokeFirst(dispIdMember, wFlags, pDispParams, pVarResult, pExcepInfo, puArgErr);
  return map->Invoke(m_pDispatchObject, dispIdMember, wFlags, pDispParams, pVarResult, pExcepInfo,
                     puArgErr);
}

// Apart from Invoke, so that the call every other time needs no frame of its own and passes
// straight on to the method's thunk.
HRESULT COleControl::InvokeFirst(DISPID dispIdMember, WORD wFlags, DISPPARAMS* pDispParams,
                                 VARIANT* pVarResult, EXCEPINFO* pExcepInfo, UINT* puArgErr) {
  m_pDispatchMap = GetDispatchMap();
  // The map's thunks cast back to the class that declared the members: the most-derived one.
  m_pDispatchObject = dynamic_cast<void*>(this);
  // Without a map the fields stay null, so the next Invoke asks GetDispatchMap again.
  if (!m_pDispatchMap) return DISP_E_MEMBERNOTFOUND;
  return m_pDispatchMap->Invoke(m_pDispatchObject, dispIdMember, wFlags, pDispParams, pVarResult,
                                pExcepInfo, puArgErr);
}

HRESULT COleControl::FindConnectionPoint(REFIID riid, IConnectionPoint** ppCP) {
  if (!ppCP) return E_POINTER;
  *ppCP = nullptr;
  // A point whose interface is still GUID_NULL has no events to offer.
  if (riid == GUID_NULL || !(riid == m_EventPoint.Interface())) return CONNECT_E_NOCONNECTION;
  *ppCP = &m_EventPoint;
  // The point shares the control's count, so the reference is taken on the control.
  AddRef();
  return S_OK;
}

HRESULT COleControl::GetDispatchTypeInfo(ITypeInfo** ppTInfo) {
  // With this default, GetTypeInfo and GetIDsOfNames fail with E_NOTIMPL.
  if (ppTInfo) *ppTInfo = nullptr;
  return E_NOTIMPL;
}

void COleControl::OnDraw(DrawContext*, const ControlRect&, const ControlRect&) {}

void COleControl::DoPropExchange(CPropExchange*) {}

HRESULT COleControl::GetClassID(CLSID* pClsid) {
  if (!pClsid) return E_POINTER;
  *pClsid = GUID_NULL;
  return E_NOTIMPL;
}

const CLSID* COleControl::GetPropPageIDs(ULONG& count) {
  count = 0;
  return nullptr;
}

void COleControl::ExchangeVersion(CPropExchange* pPX, DWORD dwVersionDefault, BOOL) {
  if (!pPX) return;
  if (pPX->IsLoading())
    m_VersionLoaded = pPX->GetVersion() != 0 ? pPX->GetVersion() : dwVersionDefault;
  else
    pPX->SetVersion(dwVersionDefault);
}

void COleControl::FireEvent(DISPID dispid, VARIANT* args, UINT count) {
  // A sink may release the control from inside its handler.
  AddRef();
  m_EventPoint.Fire(dispid, args, count);
  // Release may delete the control, so nothing follows it.
  Release();
}

void COleControl::FireClick() { FireEvent(DISPID_CLICK, nullptr, 0); }
void COleControl::FireDblClick() { FireEvent(DISPID_DBLCLICK, nullptr, 0); }

void COleControl::FireKeyDown(SHORT* pnChar, SHORT nShiftState) {
  // Arguments go in reverse: the sink sees the character first, by reference so a handler can
  // change it, then the shift state.
  VARIANT args[2] = {VariantI2(nShiftState), VariantI2Ref(pnChar)};
  FireEvent(DISPID_KEYDOWN, args, 2);
}

void COleControl::FireKeyPress(SHORT* pnChar) {
  VARIANT args[1] = {VariantI2Ref(pnChar)};
  FireEvent(DISPID_KEYPRESS, args, 1);
}

void COleControl::FireKeyUp(SHORT* pnChar, SHORT nShiftState) {
  VARIANT args[2] = {VariantI2(nShiftState), VariantI2Ref(pnChar)};
  FireEvent(DISPID_KEYUP, args, 2);
}

void COleControl::FireMouse(DISPID dispid, SHORT nButton, SHORT nShiftState, LONG x, LONG y) {
  // Read in reverse, the sink gets button, shift state, x, y.
  VARIANT args[4] = {VariantI4(y), VariantI4(x), VariantI2(nShiftState), VariantI2(nButton)};
  FireEvent(dispid, args, 4);
}

void COleControl::FireMouseDown(SHORT b, SHORT s, LONG x, LONG y) { FireMouse(DISPID_MOUSEDOWN, b, s, x, y); }
void COleControl::FireMouseMove(SHORT b, SHORT s, LONG x, LONG y) { FireMouse(DISPID_MOUSEMOVE, b, s, x, y); }
void COleControl::FireMouseUp(SHORT b, SHORT s, LONG x, LONG y) { FireMouse(DISPID_MOUSEUP, b, s, x, y); }

// ---- the container's interfaces of a control

IUnknown* COleControl::ContainerSide::Find(REFIID riid) {
  if (riid == IID_IOleObject) return static_cast<IOleObject*>(this);
  if (riid == IID_IOleInPlaceObject) return static_cast<IOleInPlaceObject*>(this);
  if (riid == IID_IViewObject) return static_cast<IViewObject*>(this);
  if (riid == IID_IPersistPropertyBag) return static_cast<IPersistPropertyBag*>(this);
  if (riid == IID_IPersist) return static_cast<IPersist*>(static_cast<IPersistPropertyBag*>(this));
  if (riid == IID_ISpecifyPropertyPages) return static_cast<ISpecifyPropertyPages*>(this);
  return nullptr;
}

HRESULT COleControl::ContainerSide::GetMiscStatus(DWORD, DWORD* pdwStatus) {
  if (!pdwStatus) return E_POINTER;
  *pdwStatus = m_Control.GetMiscStatus();
  return S_OK;
}

HRESULT COleControl::ContainerSide::SetContainerWindow(void* hWnd) {
  m_Control.SetWindow(hWnd);
  return S_OK;
}

HRESULT COleControl::ContainerSide::GetContainerWindow(void** phWnd) {
  if (!phWnd) return E_POINTER;
  *phWnd = m_Control.GetHwnd();
  return S_OK;
}

HRESULT COleControl::ContainerSide::Draw(DWORD, DrawContext* pdc, const ControlRect* prcBounds,
                                         const ControlRect* prcInvalid) {
  // Bounds are required; a missing invalid rectangle means the whole bounds.
  if (!prcBounds) return E_INVALIDARG;
  m_Control.OnDraw(pdc, *prcBounds, prcInvalid ? *prcInvalid : *prcBounds);
  return S_OK;
}

HRESULT COleControl::ContainerSide::InitNew() {
  m_Control.OnResetState();
  // A new control runs the same DoPropExchange that Load and Save use, on a freshly built exchange
  // after OnResetState, so one routine covers all three.
  CPropExchange defaults(true, 0);
  m_Control.DoPropExchange(&defaults);
  return S_OK;
}

HRESULT COleControl::ContainerSide::Load(CPropExchange* pPX) {
  // Load needs an exchange in loading mode and Save one that is not, so DoPropExchange's direction
  // always matches the call.
  if (!pPX || !pPX->IsLoading()) return E_INVALIDARG;
  m_Control.DoPropExchange(pPX);
  return S_OK;
}

HRESULT COleControl::ContainerSide::Save(CPropExchange* pPX) {
  if (!pPX || pPX->IsLoading()) return E_INVALIDARG;
  m_Control.DoPropExchange(pPX);
  return S_OK;
}

HRESULT COleControl::ContainerSide::GetPages(CAUUID* pPages) {
  if (!pPages) return E_POINTER;
  ULONG count = 0;
  const CLSID* pages = m_Control.GetPropPageIDs(count);
  *pPages = CAUUID{pages ? count : 0, pages};
  return S_OK;
}

// ---- COlePropertyPage

COlePropertyPage::COlePropertyPage(COleControlModule& module, UINT idDlg, UINT idCaption)
    : m_Module(module), m_DialogId(idDlg), m_CaptionId(idCaption) {
  // Paired with the Unlock in the destructor, like a control's lock.
  m_Module.Lock();
}

COlePropertyPage::~COlePropertyPage() { m_Module.Unlock(); }

HRESULT COlePropertyPage::QueryInterface(REFIID riid, void** ppv) {
  if (!ppv) return E_POINTER;
  *ppv = nullptr;
  // Pages answer only IUnknown.
  if (!(riid == IID_IUnknown)) return E_NOINTERFACE;
  *ppv = static_cast<IUnknown*>(this);
  AddRef();
  return S_OK;
}

ULONG COlePropertyPage::Release() {
  ULONG left = --m_Refs;
  if (left == 0) delete this;
  return left;
}
