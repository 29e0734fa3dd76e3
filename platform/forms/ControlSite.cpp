#include "platform/forms/ControlSite.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <cmath>
#include <cstring>

#include "platform/com/Client.h"
#include "platform/com/ContainerInterfaces.h"
#include "platform/forms/OpaqueFrame.h"
#include "platform/forms/StockEvents.h"

namespace {

// What the control's OnDraw paints on before it has presented a frame.
class PainterContext final : public DrawContext {
 public:
  explicit PainterContext(QPainter& painter) : m_Painter(painter) {}
  void FillSolidRect(const ControlRect& r, DWORD colorRef) override {
    m_Painter.fillRect(QRect(r.left, r.top, r.right - r.left, r.bottom - r.top),
                       QColor(colorRef & 0xFF, (colorRef >> 8) & 0xFF, (colorRef >> 16) & 0xFF));
  }

 private:
  QPainter& m_Painter;
};

// Argument `position` (0 = first parameter) of an event as a short; a by-reference argument is
// read through its pointer.
short ShortArg(const DISPPARAMS* params, UINT position) {
  VARIANT value{};
  UINT argErr = 0;
  if (FAILED(DispGetParam(params, position, VT_I2, &value, &argErr))) return 0;
  return value.iVal;
}

LONG LongArg(const DISPPARAMS* params, UINT position) {
  VARIANT value{};
  UINT argErr = 0;
  if (FAILED(DispGetParam(params, position, VT_I4, &value, &argErr))) return 0;
  return value.lVal;
}

// The key code or character argument, which the handler may change: written back when the
// event passed it by reference.
class ShortRefArg {
 public:
  ShortRefArg(DISPPARAMS* params, UINT position) : m_Value(ShortArg(params, position)) {
    if (position < params->cArgs) {
      VARIANT& arg = params->rgvarg[params->cArgs - 1 - position];
      if (arg.vt == (VT_BYREF | VT_I2)) m_pTarget = arg.piVal;
    }
  }
  ~ShortRefArg() {
    if (m_pTarget) *m_pTarget = m_Value;
  }
  short& Value() { return m_Value; }

 private:
  short m_Value;
  SHORT* m_pTarget = nullptr;
};

float Twips(LONG pixels) { return static_cast<float>(pixels) * kTwipsPerPixel; }

}  // namespace

// ---- the window the control draws into

bool ControlSite::SiteWindow::SizeFrame(int width, int height) {
  // Frames of one size reuse the image's memory: a frame a few milliseconds apart is the rule.
  QImage& frame = m_Site.m_Frame;
  if (frame.width() == width && frame.height() == height) return true;
  // Qt's own opaque format: painting the frame is a copy of its rows (OpaqueFrame.h).
  QImage resized(width, height, QImage::Format_RGB32);
  if (resized.isNull()) return false;
  frame = std::move(resized);
  return true;
}

uint8_t* ControlSite::SiteWindow::FrameMemory(int width, int height, int& rowPitch) {
  if (width <= 0 || height <= 0 || !SizeFrame(width, height)) return nullptr;
  rowPitch = int(m_Site.m_Frame.bytesPerLine());
  return m_Site.m_Frame.bits();
}

void ControlSite::SiteWindow::Present(const uint8_t* pixels, int width, int height, int rowPitch) {
  if (!pixels || width <= 0 || height <= 0 || rowPitch < width * 4 || !SizeFrame(width, height)) return;
  QImage& frame = m_Site.m_Frame;
  // A frame read into the memory the site handed out is converted where it lies; any other is
  // copied in first.
  const bool inPlace = pixels == frame.constBits() && rowPitch == frame.bytesPerLine();
  if (!inPlace)
    for (int y = 0; y < height; ++y)
      std::memcpy(frame.scanLine(y), pixels + static_cast<size_t>(y) * rowPitch, static_cast<size_t>(width) * 4);
  OpaqueRgb32FromRgba(frame.bits(), width, height, int(frame.bytesPerLine()));
  ++m_Site.m_PresentCount;
  m_Site.update();
}

// ---- the event sink

HRESULT ControlSite::EventSink::QueryInterface(REFIID riid, void** ppv) {
  if (!ppv) return E_POINTER;
  // The control's event interface is a dispatch interface, so the sink answers for it too.
  if (!(riid == IID_IUnknown || riid == IID_IDispatch || riid == m_Site.m_EventsIID)) {
    *ppv = nullptr;
    return E_NOINTERFACE;
  }
  *ppv = static_cast<IDispatch*>(this);
  AddRef();
  return S_OK;
}

HRESULT ControlSite::EventSink::GetTypeInfoCount(UINT* pctinfo) {
  if (!pctinfo) return E_POINTER;
  *pctinfo = 0;
  return S_OK;
}

HRESULT ControlSite::EventSink::GetTypeInfo(UINT, LCID, ITypeInfo** ppTInfo) {
  if (ppTInfo) *ppTInfo = nullptr;
  return E_NOTIMPL;
}

HRESULT ControlSite::EventSink::GetIDsOfNames(REFIID, const LPCOLESTR*, UINT, LCID, DISPID*) {
  return E_NOTIMPL;
}

HRESULT ControlSite::EventSink::Invoke(DISPID dispid, REFIID, LCID, WORD, DISPPARAMS* params,
                                       VARIANT*, EXCEPINFO*, UINT*) {
  ControlEvents* handler = m_Site.m_pHandler;
  if (!handler) return S_OK;
  DISPPARAMS none{nullptr, nullptr, 0, 0};
  if (!params) params = &none;
  switch (dispid) {
    case DISPID_CLICK: handler->Click(); break;
    case DISPID_DBLCLICK: handler->DblClick(); break;
    case DISPID_KEYDOWN: handler->KeyDown(ShortRefArg(params, 0).Value(), ShortArg(params, 1)); break;
    case DISPID_KEYUP: handler->KeyUp(ShortRefArg(params, 0).Value(), ShortArg(params, 1)); break;
    case DISPID_KEYPRESS: handler->KeyPress(ShortRefArg(params, 0).Value()); break;
    case DISPID_MOUSEDOWN:
    case DISPID_MOUSEMOVE:
    case DISPID_MOUSEUP: {
      const short button = ShortArg(params, 0), shift = ShortArg(params, 1);
      const float x = Twips(LongArg(params, 2)), y = Twips(LongArg(params, 3));
      if (dispid == DISPID_MOUSEDOWN) handler->MouseDown(button, shift, x, y);
      else if (dispid == DISPID_MOUSEMOVE) handler->MouseMove(button, shift, x, y);
      else handler->MouseUp(button, shift, x, y);
      break;
    }
    default: return DISP_E_MEMBERNOTFOUND;
  }
  return S_OK;
}

// ---- the site

ControlSite::ControlSite(QWidget* parent) : QWidget(parent) {
  setFocusPolicy(Qt::StrongFocus);
  setMouseTracking(true);
  setAttribute(Qt::WA_OpaquePaintEvent);
}

ControlSite::~ControlSite() { Destroy(); }

HRESULT ControlSite::Create(const char16_t* progId, REFIID eventsIID) {
  Destroy();
  m_EventsIID = eventsIID;
  CLSID clsid{};
  HRESULT hr = CLSIDFromProgID(progId, &clsid);
  if (FAILED(hr)) return hr;
  hr = CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IDispatch,
                        reinterpret_cast<void**>(&m_pControl));
  if (FAILED(hr)) {
    m_pControl = nullptr;
    return hr;
  }
  IOleInPlaceObject* inPlace = nullptr;
  if (SUCCEEDED(m_pControl->QueryInterface(IID_IOleInPlaceObject, reinterpret_cast<void**>(&inPlace)))) {
    inPlace->SetContainerWindow(&m_Window);
    inPlace->Release();
  }
  IConnectionPointContainer* container = nullptr;
  if (SUCCEEDED(m_pControl->QueryInterface(IID_IConnectionPointContainer,
                                           reinterpret_cast<void**>(&container)))) {
    if (SUCCEEDED(container->FindConnectionPoint(eventsIID, &m_pEventPoint)) &&
        FAILED(m_pEventPoint->Advise(&m_Sink, &m_Cookie))) {
      m_pEventPoint->Release();
      m_pEventPoint = nullptr;
    }
    container->Release();
  }
  update();
  return S_OK;
}

void ControlSite::Destroy() {
  if (m_pEventPoint) {
    m_pEventPoint->Unadvise(m_Cookie);
    m_pEventPoint->Release();
    m_pEventPoint = nullptr;
  }
  if (!m_pControl) return;
  IOleInPlaceObject* inPlace = nullptr;
  if (SUCCEEDED(m_pControl->QueryInterface(IID_IOleInPlaceObject, reinterpret_cast<void**>(&inPlace)))) {
    inPlace->SetContainerWindow(nullptr);
    inPlace->Release();
  }
  // Releasing the control releases the engine, which may still present a last frame.
  IDispatch* control = m_pControl;
  m_pControl = nullptr;
  control->Release();
}

void ControlSite::FireStockEvent(DISPID dispid, VARIANT* args, UINT count) {
  DISPPARAMS params{args, nullptr, count, 0};
  m_Sink.Invoke(dispid, GUID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &params, nullptr, nullptr,
                nullptr);
}

void ControlSite::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  if (!m_Frame.isNull()) {
    painter.drawImage(0, 0, m_Frame);
    // Whatever the frame does not cover (the window grew since it was presented) stays black.
    if (m_Frame.width() < width()) painter.fillRect(m_Frame.width(), 0, width() - m_Frame.width(), height(), Qt::black);
    if (m_Frame.height() < height()) painter.fillRect(0, m_Frame.height(), width(), height() - m_Frame.height(), Qt::black);
    return;
  }
  painter.fillRect(rect(), Qt::black);
  IViewObject* view = nullptr;
  if (m_pControl && SUCCEEDED(m_pControl->QueryInterface(IID_IViewObject, reinterpret_cast<void**>(&view)))) {
    PainterContext context(painter);
    const ControlRect bounds{0, 0, width(), height()};
    view->Draw(DVASPECT_CONTENT, &context, &bounds, nullptr);
    view->Release();
  }
}

void ControlSite::MouseEvent(DISPID dispid, short button, QMouseEvent* event) {
  const QPointF position = event->position();
  VARIANT args[4] = {VariantI4(static_cast<LONG>(std::floor(position.y()))),
                     VariantI4(static_cast<LONG>(std::floor(position.x()))),
                     VariantI2(ShiftBits(event->modifiers())), VariantI2(button)};
  FireStockEvent(dispid, args, 4);
}

void ControlSite::mousePressEvent(QMouseEvent* event) {
  const short button = ButtonBit(event->button());
  if (!button) return;
  MouseEvent(DISPID_MOUSEDOWN, button, event);
}

// The second press of a double click fires MouseDown as well; its release then fires DblClick
// in place of Click.
void ControlSite::mouseDoubleClickEvent(QMouseEvent* event) {
  const short button = ButtonBit(event->button());
  if (!button) return;
  m_DoubleClicked |= button;
  MouseEvent(DISPID_MOUSEDOWN, button, event);
}

void ControlSite::mouseReleaseEvent(QMouseEvent* event) {
  const short button = ButtonBit(event->button());
  if (!button) return;
  MouseEvent(DISPID_MOUSEUP, button, event);
  const bool doubleClick = (m_DoubleClicked & button) != 0;
  m_DoubleClicked &= ~button;
  if (doubleClick) {
    FireStockEvent(DISPID_DBLCLICK, nullptr, 0);
  } else if (ButtonBits(event->buttons()) == 0 && rect().contains(event->position().toPoint())) {
    FireStockEvent(DISPID_CLICK, nullptr, 0);
  }
}

void ControlSite::mouseMoveEvent(QMouseEvent* event) {
  MouseEvent(DISPID_MOUSEMOVE, ButtonBits(event->buttons()), event);
}

void ControlSite::KeyEvent(DISPID dispid, QKeyEvent* event) {
  SHORT keyCode = VirtualKeyFromQt(event->key(), event->modifiers());
  if (!keyCode) return;
  VARIANT args[2] = {VariantI2(ShiftBits(event->modifiers())), VariantI2Ref(&keyCode)};
  FireStockEvent(dispid, args, 2);
}

void ControlSite::keyPressEvent(QKeyEvent* event) {
  KeyEvent(DISPID_KEYDOWN, event);
  if (SHORT character = AnsiFromKeyText(event->text())) {
    VARIANT args[1] = {VariantI2Ref(&character)};
    FireStockEvent(DISPID_KEYPRESS, args, 1);
  }
}

// A held key repeats its KeyDown (and KeyPress) alone; KeyUp comes once, when it is let go.
void ControlSite::keyReleaseEvent(QKeyEvent* event) {
  if (event->isAutoRepeat()) return;
  KeyEvent(DISPID_KEYUP, event);
}

// Tab reaches the control as a key rather than moving the focus away.
bool ControlSite::event(QEvent* event) {
  if (event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) {
      keyPressEvent(key);
      return true;
    }
  }
  return QWidget::event(event);
}
