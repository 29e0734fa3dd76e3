// The control framework a server library builds its objects on: the module (live-object count,
// class factories, string table, registration of every factory), object factories that
// register themselves with their module, the control base class (IDispatch through a dispatch
// map, type information, stock events through a connection point, window, drawing, property
// exchange version, misc status, property pages) and the property page record.
//
// A server library holds one static module object, then one static factory per class (in
// that order, in one file, so they are built in that order), and exports the four entry points
// with QUELM_COM_EXPORT: DllGetClassObject and DllCanUnloadNow forward to the module,
// DllRegisterServer registers the type library and calls UpdateRegistryAll(TRUE). Its CMake
// target calls quelm_com_server(). platform/com/testing/FakeServer.cpp is a small example.
#pragma once
#include <atomic>
#include <string>
#include <vector>

#include "platform/com/ConnectionPoint.h"
#include "platform/com/ContainerInterfaces.h"
#include "platform/com/DispatchMap.h"

// The four entry points of a server library: C linkage, exported even when the library hides
// everything else (see quelm_com_server in platform/com/CMakeLists.txt).
#define QUELM_COM_EXPORT extern "C" __attribute__((visibility("default")))

struct StringResource {
  UINT id;
  const char16_t* text;
};

class COleObjectFactory;

// One per server library, a static object of the library. Every live object and every
// LockServer lock counts; DllCanUnloadNow answers S_OK only at zero.
class COleControlModule {
 public:
  COleControlModule() = default;
  virtual ~COleControlModule() = default;
  COleControlModule(const COleControlModule&) = delete;
  COleControlModule& operator=(const COleControlModule&) = delete;

  // Called once, before the first class object is handed out or the first registration.
  virtual BOOL InitInstance() { return TRUE; }
  virtual int ExitInstance() { return 0; }

  void SetStringTable(const StringResource* table, size_t count);
  // The string with that id, or null.
  const char16_t* LoadString(UINT id) const;

  void Lock() { ++m_Locks; }
  void Unlock() { --m_Locks; }
  LONG LockCount() const { return m_Locks; }

  HRESULT DllGetClassObject(REFCLSID clsid, REFIID riid, void** ppv);
  HRESULT DllCanUnloadNow() const { return m_Locks == 0 ? S_OK : S_FALSE; }
  // UpdateRegistry of every factory in the order they were built; FALSE at the first failure.
  BOOL UpdateRegistryAll(BOOL bRegister);
  // The absolute file name of the library this module object lives in.
  std::string ModulePath() const;

 private:
  friend class COleObjectFactory;
  void AddFactory(COleObjectFactory* factory) { m_Factories.push_back(factory); }
  void RemoveFactory(COleObjectFactory* factory);
  BOOL EnsureInitialized();

  std::vector<COleObjectFactory*> m_Factories;
  const StringResource* m_Strings = nullptr;
  size_t m_StringCount = 0;
  std::atomic<LONG> m_Locks{0};
  bool m_Initialized = false;
};

// A class factory, a static object of the server library that adds itself to its module when
// built and removes itself when destroyed. Its references do not free it.
class COleObjectFactory : public IClassFactory {
 public:
  // Makes one object with one reference, or null when it cannot be allocated.
  using CreateFunction = IUnknown* (*)(COleControlModule& module);

  COleObjectFactory(COleControlModule& module, REFCLSID clsid, std::u16string progId,
                    CreateFunction create, BOOL bMultiInstance);
  virtual ~COleObjectFactory();

  HRESULT QueryInterface(REFIID riid, void** ppv) override;
  ULONG AddRef() override { return ++m_Refs; }
  ULONG Release() override { return --m_Refs; }
  // CLASS_E_NOAGGREGATION with an outer object; E_OUTOFMEMORY when no object was made.
  HRESULT CreateInstance(IUnknown* pUnkOuter, REFIID riid, void** ppv) override;
  HRESULT LockServer(BOOL fLock) override;

  // Writes (or removes) the class's entries. The base registers a plain class under its
  // ProgID; controls and property pages override it.
  virtual BOOL UpdateRegistry(BOOL bRegister);

  REFCLSID GetClassID() const { return m_Clsid; }
  const std::u16string& GetProgID() const { return m_ProgId; }
  BOOL IsMultiInstance() const { return m_MultiInstance; }
  COleControlModule& Module() const { return m_Module; }

 private:
  COleControlModule& m_Module;
  CLSID m_Clsid;
  std::u16string m_ProgId;
  CreateFunction m_Create;
  BOOL m_MultiInstance;
  std::atomic<ULONG> m_Refs{0};
};

// A CreateFunction for any object class T with a constructor T(COleControlModule&) and
// GetControllingUnknown().
template <class T>
IUnknown* CreateObjectOf(COleControlModule& module) {
  T* object = new T(module);
  return object->GetControllingUnknown();
}

// The persistent state a container saves and loads; a control keeps only its version.
class CPropExchange {
 public:
  explicit CPropExchange(bool loading, DWORD version = 0) : m_Loading(loading), m_Version(version) {}
  bool IsLoading() const { return m_Loading; }
  DWORD GetVersion() const { return m_Version; }
  void SetVersion(DWORD version) { m_Version = version; }

 private:
  bool m_Loading;
  DWORD m_Version;
};

// The base of an in-process control. The control gives it its dispatch and event interface
// identifiers (InitializeIIDs), its dispatch map and type information; the framework answers
// QueryInterface, IDispatch, IConnectionPointContainer and the container's interfaces
// (ContainerInterfaces.h) and fires the stock events. A control object counts as a lock of its
// module while it lives.
class COleControl : public IDispatch, public IConnectionPointContainer {
 public:
  explicit COleControl(COleControlModule& module);
  virtual ~COleControl();
  COleControl(const COleControl&) = delete;
  COleControl& operator=(const COleControl&) = delete;

  IUnknown* GetControllingUnknown() { return static_cast<IDispatch*>(this); }

  HRESULT QueryInterface(REFIID riid, void** ppv) override;
  ULONG AddRef() override { return ++m_Refs; }
  ULONG Release() override;

  HRESULT GetTypeInfoCount(UINT* pctinfo) override;
  HRESULT GetTypeInfo(UINT iTInfo, LCID lcid, ITypeInfo** ppTInfo) override;
  HRESULT GetIDsOfNames(REFIID riid, const LPCOLESTR* rgszNames, UINT cNames, LCID lcid,
                        DISPID* rgDispId) override;
  // Through GetDispatchMap; DISP_E_MEMBERNOTFOUND for what the map does not hold.
  HRESULT Invoke(DISPID dispIdMember, REFIID riid, LCID lcid, WORD wFlags, DISPPARAMS* pDispParams,
                 VARIANT* pVarResult, EXCEPINFO* pExcepInfo, UINT* puArgErr) override;

  HRESULT FindConnectionPoint(REFIID riid, IConnectionPoint** ppCP) override;

  // What a control overrides.
  // The map's entries are bound to the most-derived class of the control.
  virtual const DispatchMap* GetDispatchMap() const { return nullptr; }
  // The type information of the dispatch interface, with one reference for the caller.
  virtual HRESULT GetDispatchTypeInfo(ITypeInfo** ppTInfo);
  virtual void OnDraw(DrawContext* pdc, const ControlRect& rcBounds, const ControlRect& rcInvalid);
  virtual void DoPropExchange(CPropExchange* pPX);
  virtual void OnResetState() {}
  virtual HRESULT GetClassID(CLSID* pClsid);
  // The class identifiers of the control's property pages.
  virtual const CLSID* GetPropPageIDs(ULONG& count);
  virtual UINT GetUserTypeNameID() { return 0; }
  virtual DWORD GetMiscStatus() { return 0; }

  // The container's side: the window it gives the control (an os window handle; null before
  // the control is placed), and drawing.
  void SetWindow(void* hWnd) { m_hWnd = hWnd; }
  void* GetHwnd() const { return m_hWnd; }

  // Saves the default version, or loads the stored one (0 stored means the default).
  void ExchangeVersion(CPropExchange* pPX, DWORD dwVersionDefault, BOOL bConvert = TRUE);
  DWORD GetVersionLoaded() const { return m_VersionLoaded; }

  // The stock events, fired into every sink advised on the event interface.
  void FireClick();
  void FireDblClick();
  void FireKeyDown(SHORT* pnChar, SHORT nShiftState);
  void FireKeyPress(SHORT* pnChar);
  void FireKeyUp(SHORT* pnChar, SHORT nShiftState);
  void FireMouseDown(SHORT nButton, SHORT nShiftState, LONG x, LONG y);
  void FireMouseMove(SHORT nButton, SHORT nShiftState, LONG x, LONG y);
  void FireMouseUp(SHORT nButton, SHORT nShiftState, LONG x, LONG y);
  // args in reverse order, as Invoke takes them.
  void FireEvent(DISPID dispid, VARIANT* args, UINT count);

  ConnectionPoint& EventConnectionPoint() { return m_EventPoint; }
  COleControlModule& Module() const { return m_Module; }

 protected:
  void InitializeIIDs(const IID* piidPrimary, const IID* piidEvents);

 private:
  void FireMouse(DISPID dispid, SHORT nButton, SHORT nShiftState, LONG x, LONG y);

  // Invoke while the map is not yet known: asks for it, then invokes.
  [[gnu::noinline]] HRESULT InvokeFirst(DISPID dispIdMember, WORD wFlags, DISPPARAMS* pDispParams,
                                        VARIANT* pVarResult, EXCEPINFO* pExcepInfo, UINT* puArgErr);

  // GetDispatchMap's answer, asked once at the first Invoke (a map never changes), and the
  // most-derived object its thunks cast back to.
  const DispatchMap* m_pDispatchMap = nullptr;
  void* m_pDispatchObject = nullptr;

  // The container's interfaces, answered for the control it lives in (and sharing its count).
  class ContainerSide final : public IOleObject,
                              public IOleInPlaceObject,
                              public IViewObject,
                              public IPersistPropertyBag,
                              public ISpecifyPropertyPages {
   public:
    explicit ContainerSide(COleControl& control) : m_Control(control) {}
    // Interfaces of this object by IID; null for others.
    IUnknown* Find(REFIID riid);
    HRESULT QueryInterface(REFIID riid, void** ppv) override { return m_Control.QueryInterface(riid, ppv); }
    ULONG AddRef() override { return m_Control.AddRef(); }
    ULONG Release() override { return m_Control.Release(); }
    HRESULT GetUserClassID(CLSID* pClsid) override { return m_Control.GetClassID(pClsid); }
    HRESULT GetMiscStatus(DWORD dwAspect, DWORD* pdwStatus) override;
    HRESULT SetContainerWindow(void* hWnd) override;
    HRESULT GetContainerWindow(void** phWnd) override;
    HRESULT Draw(DWORD dwDrawAspect, DrawContext* pdc, const ControlRect* prcBounds,
                 const ControlRect* prcInvalid) override;
    HRESULT GetClassID(CLSID* pClsid) override { return m_Control.GetClassID(pClsid); }
    HRESULT InitNew() override;
    HRESULT Load(CPropExchange* pPX) override;
    HRESULT Save(CPropExchange* pPX) override;
    HRESULT GetPages(CAUUID* pPages) override;

   private:
    COleControl& m_Control;
  };

  COleControlModule& m_Module;
  std::atomic<ULONG> m_Refs{1};
  IID m_PrimaryIID = GUID_NULL;
  ConnectionPoint m_EventPoint;
  ContainerSide m_ContainerSide{*this};
  void* m_hWnd = nullptr;
  DWORD m_VersionLoaded = 0;
};

struct CDataExchange {
  bool m_bSaveAndValidate;
};

// A property page object: its dialog and caption resources. It counts as a lock of its module.
class COlePropertyPage : public IUnknown {
 public:
  COlePropertyPage(COleControlModule& module, UINT idDlg, UINT idCaption);
  virtual ~COlePropertyPage();
  COlePropertyPage(const COlePropertyPage&) = delete;
  COlePropertyPage& operator=(const COlePropertyPage&) = delete;

  IUnknown* GetControllingUnknown() { return this; }
  HRESULT QueryInterface(REFIID riid, void** ppv) override;
  ULONG AddRef() override { return ++m_Refs; }
  ULONG Release() override;

  virtual void DoDataExchange(CDataExchange* pDX) { PostProcessing(pDX); }
  // The framework's closing step of a data exchange (nothing to write back here).
  void PostProcessing(CDataExchange*) {}

  UINT GetDialogID() const { return m_DialogId; }
  UINT GetCaptionID() const { return m_CaptionId; }
  // The text that the page's dialog shows.
  virtual const char16_t* Text() const = 0;
  const char16_t* GetCaption() const { return m_Module.LoadString(m_CaptionId); }

 private:
  COleControlModule& m_Module;
  UINT m_DialogId;
  UINT m_CaptionId;
  std::atomic<ULONG> m_Refs{1};
};
