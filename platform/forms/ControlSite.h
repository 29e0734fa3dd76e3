// A widget that hosts an in-process control created through COM, as a form hosts an ActiveX
// control: it gives the control its window (the widget's size, a present target whose frames the
// widget paints), and turns Qt's mouse and key input into the control's stock events, which
// reach the host's handlers with the form runtime's conventions (StockEvents.h). Events the
// control fires itself reach the same handlers through its event interface.
#pragma once
#include <QImage>
#include <QWidget>
#include <atomic>

#include "platform/com/ConnectionPoint.h"
#include "platform/os/Window.h"

// The host's event handlers of a control; positions are twips from the control's top left.
// A handler may change the key code or character it is given, as the form runtime allows.
class ControlEvents {
 public:
  virtual void Click() {}
  virtual void DblClick() {}
  virtual void KeyDown(short& /*keyCode*/, short /*shift*/) {}
  virtual void KeyPress(short& /*keyAscii*/) {}
  virtual void KeyUp(short& /*keyCode*/, short /*shift*/) {}
  virtual void MouseDown(short /*button*/, short /*shift*/, float /*x*/, float /*y*/) {}
  virtual void MouseMove(short /*button*/, short /*shift*/, float /*x*/, float /*y*/) {}
  virtual void MouseUp(short /*button*/, short /*shift*/, float /*x*/, float /*y*/) {}

 protected:
  ~ControlEvents() = default;
};

class ControlSite : public QWidget {
 public:
  explicit ControlSite(QWidget* parent = nullptr);
  ~ControlSite() override;
  ControlSite(const ControlSite&) = delete;
  ControlSite& operator=(const ControlSite&) = delete;

  // Creates the control registered under progId, places it on this site's window and advises
  // the site's sink on the control's event interface eventsIID. The HRESULT of the creation
  // (CO_E_CLASSSTRING for an unknown ProgID, ...); S_OK when the control is placed. A control
  // already placed is released first.
  HRESULT Create(const char16_t* progId, REFIID eventsIID);
  // Unadvises, takes the window away from the control and releases it.
  void Destroy();
  // The placed control (no extra reference), or null.
  IDispatch* Control() const { return m_pControl; }
  void SetEventHandler(ControlEvents* handler) { m_pHandler = handler; }

  // The window the control draws into.
  HWND Window() { return &m_Window; }
  // The last frame the control presented (null before the first), in Qt's opaque 32-bit format
  // (QImage::Format_RGB32), and how many came.
  const QImage& LastFrame() const { return m_Frame; }
  int PresentCount() const { return m_PresentCount; }

  // Delivers a stock event as the control's event interface does: DISPID and arguments in
  // reverse order (positions in pixels). Qt's input comes through here.
  void FireStockEvent(DISPID dispid, VARIANT* args, UINT count);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;
  bool event(QEvent* event) override;

 private:
  class SiteWindow final : public PlatformWindow {
   public:
    explicit SiteWindow(ControlSite& site) : m_Site(site) {}
    int ClientWidth() const override { return m_Site.width(); }
    int ClientHeight() const override { return m_Site.height(); }
    void Present(const uint8_t* pixels, int width, int height, int rowPitch) override;
    // The site's frame image at that size: a swap chain reads the frame straight into it.
    uint8_t* FrameMemory(int width, int height, int& rowPitch) override;

   private:
    // The frame image at the size (its memory kept while the size stays), or false.
    bool SizeFrame(int width, int height);
    ControlSite& m_Site;
  };

  // The site's sink on the control's event interface; it lives inside the site, so its
  // reference count only tracks the connection.
  class EventSink final : public IDispatch {
   public:
    explicit EventSink(ControlSite& site) : m_Site(site) {}
    HRESULT QueryInterface(REFIID riid, void** ppv) override;
    ULONG AddRef() override { return ++m_Refs; }
    ULONG Release() override { return --m_Refs; }
    HRESULT GetTypeInfoCount(UINT* pctinfo) override;
    HRESULT GetTypeInfo(UINT, LCID, ITypeInfo** ppTInfo) override;
    HRESULT GetIDsOfNames(REFIID, const LPCOLESTR*, UINT, LCID, DISPID*) override;
    HRESULT Invoke(DISPID dispid, REFIID, LCID, WORD, DISPPARAMS* params, VARIANT*, EXCEPINFO*,
                   UINT*) override;

   private:
    ControlSite& m_Site;
    std::atomic<ULONG> m_Refs{0};
  };

  void MouseEvent(DISPID dispid, short button, QMouseEvent* event);
  void KeyEvent(DISPID dispid, QKeyEvent* event);

  SiteWindow m_Window{*this};
  EventSink m_Sink{*this};
  IDispatch* m_pControl = nullptr;
  IConnectionPoint* m_pEventPoint = nullptr;
  IID m_EventsIID = GUID_NULL;
  DWORD m_Cookie = 0;
  ControlEvents* m_pHandler = nullptr;
  QImage m_Frame;
  int m_PresentCount = 0;
  short m_DoubleClicked = 0;  // buttons whose release ends a double click
};
