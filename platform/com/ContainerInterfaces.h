// What a container (a form that hosts a control) asks of a control it has placed: the window
// the control lives in, drawing, its class, misc status, property pages and saved state. The
// control framework answers them for every control (COleControl).
#pragma once
#include "platform/com/ComBase.h"

struct ControlRect {
  LONG left, top, right, bottom;
};

// What the container gives a control to paint on.
class DrawContext {
 public:
  // colorRef is 0x00BBGGRR; 0 is the stock black brush.
  virtual void FillSolidRect(const ControlRect& rect, DWORD colorRef) = 0;

 protected:
  ~DrawContext() = default;
};

class CPropExchange;

constexpr IID IID_IOleObject = {0x00000112, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
constexpr IID IID_IOleInPlaceObject = {0x00000113, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
constexpr IID IID_IViewObject = {0x0000010D, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
constexpr IID IID_IPersistPropertyBag = {0x37D84F60, 0x42CB, 0x11CE, {0x81, 0x35, 0x00, 0xAA, 0x00, 0x4B, 0xB8, 0x51}};

constexpr DWORD DVASPECT_CONTENT = 1;

class IOleObject : public IUnknown {
 public:
  virtual HRESULT GetUserClassID(CLSID* pClsid) = 0;
  virtual HRESULT GetMiscStatus(DWORD dwAspect, DWORD* pdwStatus) = 0;

 protected:
  ~IOleObject() = default;
};

// The container's window for the control: hosts give it (a window handle of the os layer)
// when they place the control and take it away (null) before they close.
class IOleInPlaceObject : public IUnknown {
 public:
  virtual HRESULT SetContainerWindow(void* hWnd) = 0;
  virtual HRESULT GetContainerWindow(void** phWnd) = 0;

 protected:
  ~IOleInPlaceObject() = default;
};

class IViewObject : public IUnknown {
 public:
  // E_INVALIDARG without bounds; a null invalid rectangle means the bounds.
  virtual HRESULT Draw(DWORD dwDrawAspect, DrawContext* pdc, const ControlRect* prcBounds,
                       const ControlRect* prcInvalid) = 0;

 protected:
  ~IViewObject() = default;
};

class IPersist : public IUnknown {
 public:
  virtual HRESULT GetClassID(CLSID* pClsid) = 0;

 protected:
  ~IPersist() = default;
};

// The control's saved state: InitNew for a new control, Load and Save through a property
// exchange that holds the stored values.
class IPersistPropertyBag : public IPersist {
 public:
  virtual HRESULT InitNew() = 0;
  virtual HRESULT Load(CPropExchange* pPX) = 0;
  virtual HRESULT Save(CPropExchange* pPX) = 0;

 protected:
  ~IPersistPropertyBag() = default;
};

// A counted array of GUIDs that the callee keeps (static storage of the control's class).
struct CAUUID {
  ULONG cElems;
  const GUID* pElems;
};

class ISpecifyPropertyPages : public IUnknown {
 public:
  virtual HRESULT GetPages(CAUUID* pPages) = 0;

 protected:
  ~ISpecifyPropertyPages() = default;
};
