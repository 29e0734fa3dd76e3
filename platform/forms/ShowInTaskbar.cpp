#include "platform/forms/ShowInTaskbar.h"

#include <xcb/xcb.h>

#include <QEvent>
#include <QGuiApplication>
#include <QWidget>
#include <QWindow>
#include <QtGui/qguiapplication_platform.h>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// The window manager owns _NET_WM_STATE while it manages a window (and drops it when the window
// is withdrawn): an unmapped window carries the state in the property, which the window manager
// reads when it takes the window on; a mapped one is changed by a message to the root window.
constexpr uint32_t kNetWmStateRemove = 0, kNetWmStateAdd = 1;
constexpr uint32_t kSourceApplication = 1;

xcb_atom_t Atom(xcb_connection_t* connection, const char* name) {
  const xcb_intern_atom_cookie_t cookie = xcb_intern_atom(connection, 0, uint16_t(strlen(name)), name);
  xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(connection, cookie, nullptr);
  const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
  free(reply);
  return atom;
}

bool IsUnmapped(xcb_connection_t* connection, xcb_window_t window) {
  xcb_get_window_attributes_reply_t* reply =
      xcb_get_window_attributes_reply(connection, xcb_get_window_attributes(connection, window), nullptr);
  const bool unmapped = reply && reply->map_state == XCB_MAP_STATE_UNMAPPED;
  free(reply);
  return unmapped;
}

// Adds the state to the window's property or takes it out, keeping every other state there
// (Qt merges its own states into the property when it maps the window).
void ChangeProperty(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t netWmState,
                    xcb_atom_t state, bool add) {
  std::vector<xcb_atom_t> states;
  xcb_get_property_reply_t* reply = xcb_get_property_reply(
      connection, xcb_get_property(connection, 0, window, netWmState, XCB_ATOM_ATOM, 0, 1024), nullptr);
  if (reply && reply->type == XCB_ATOM_ATOM && reply->format == 32) {
    const auto* values = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply));
    states.assign(values, values + xcb_get_property_value_length(reply) / sizeof(xcb_atom_t));
  }
  free(reply);
  std::erase(states, state);
  if (add) states.push_back(state);
  xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, netWmState, XCB_ATOM_ATOM, 32,
                      uint32_t(states.size()), states.data());
}

void SendStateMessage(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t netWmState,
                      xcb_atom_t state, bool add) {
  xcb_get_geometry_reply_t* geometry =
      xcb_get_geometry_reply(connection, xcb_get_geometry(connection, window), nullptr);
  if (!geometry) return;
  const xcb_window_t root = geometry->root;
  free(geometry);
  xcb_client_message_event_t message{};
  message.response_type = XCB_CLIENT_MESSAGE;
  message.format = 32;
  message.window = window;
  message.type = netWmState;
  message.data.data32[0] = add ? kNetWmStateAdd : kNetWmStateRemove;
  message.data.data32[1] = state;
  message.data.data32[3] = kSourceApplication;
  xcb_send_event(connection, 0, root,
                 XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                 reinterpret_cast<const char*>(&message));
}

// The setting, a child of its form, applying it whenever the form is shown: a window shown
// again after a hide was withdrawn and so lost its state.
class TaskbarSetting final : public QObject {
 public:
  explicit TaskbarSetting(QWidget& form) : QObject(&form), m_Form(form) { form.installEventFilter(this); }

  void Set(bool show) {
    m_Show = show;
    Apply();
  }

 protected:
  // The show event comes before Qt maps the window, so the state goes into the property.
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == &m_Form && event->type() == QEvent::Show) Apply();
    return false;
  }

 private:
  void Apply() {
    const QWindow* handle = m_Form.windowHandle();
    if (!handle || !m_Form.testAttribute(Qt::WA_WState_Created)) return;  // made when shown
    if (QGuiApplication::platformName() != QLatin1String("xcb")) return;
    const auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
    if (!connection) return;
    const auto window = xcb_window_t(handle->winId());
    const xcb_atom_t netWmState = Atom(connection, "_NET_WM_STATE");
    const xcb_atom_t skipTaskbar = Atom(connection, "_NET_WM_STATE_SKIP_TASKBAR");
    if (netWmState == XCB_ATOM_NONE || skipTaskbar == XCB_ATOM_NONE) return;
    const bool add = !m_Show;
    if (IsUnmapped(connection, window)) ChangeProperty(connection, window, netWmState, skipTaskbar, add);
    // A window Qt has asked to map may not be managed yet: then the property reaches the window
    // manager, and the message, which it reads after it took the window on, does too.
    if (m_Form.isVisible()) SendStateMessage(connection, window, netWmState, skipTaskbar, add);
    xcb_flush(connection);
  }

  QWidget& m_Form;
  bool m_Show = true;
};

}  // namespace

void SetShowInTaskbar(QWidget& form, bool show) {
  // By the C++ type: without Qt's meta-object code for the class, Qt's own casts would take any
  // child of the form (its controls) for the setting.
  TaskbarSetting* setting = nullptr;
  for (QObject* child : form.children())
    if (auto* found = dynamic_cast<TaskbarSetting*>(child)) setting = found;
  if (!setting) setting = new TaskbarSetting(form);
  setting->Set(show);
}
