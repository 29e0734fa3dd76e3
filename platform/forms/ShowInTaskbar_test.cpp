// A form kept out of the task bar, on a real X server under a window manager (run through
// testing/WithWindowManager.sh): the window state the window manager keeps for the form's window,
// read on a connection of the test's own as any other client (a task bar) reads it.
#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <QApplication>
#include <QLabel>
#include <QTest>
#include <QWidget>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/forms/ShowInTaskbar.h"

namespace {

constexpr int kWaitMilliseconds = 20000;

bool OnX11() { return getenv("DISPLAY") && qgetenv("QT_QPA_PLATFORM") == "xcb"; }

class ShowInTaskbarOnX11 : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!OnX11()) GTEST_SKIP() << "needs an X server and a window manager: run through testing/WithWindowManager.sh";
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
    m_Connection.reset(xcb_connect(nullptr, nullptr));
    ASSERT_EQ(xcb_connection_has_error(m_Connection.get()), 0);
    m_Form = std::make_unique<QWidget>();
    m_Form->setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    m_Form->resize(200, 150);
    new QLabel(QStringLiteral("A control"), m_Form.get());  // a form holds controls
  }

  xcb_window_t Window() { return xcb_window_t(m_Form->winId()); }

  std::string AtomName(xcb_atom_t atom) {
    xcb_connection_t* c = m_Connection.get();
    xcb_get_atom_name_reply_t* reply = xcb_get_atom_name_reply(c, xcb_get_atom_name(c, atom), nullptr);
    std::string name = reply ? std::string(xcb_get_atom_name_name(reply), xcb_get_atom_name_name_length(reply)) : "";
    free(reply);
    return name;
  }

  xcb_atom_t Atom(const char* name) {
    xcb_connection_t* c = m_Connection.get();
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, strlen(name), name), nullptr);
    const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    free(reply);
    return atom;
  }

  // The 32-bit values of one of the window's properties; nothing when it has none.
  std::vector<uint32_t> Property(const char* name) {
    xcb_connection_t* c = m_Connection.get();
    xcb_get_property_reply_t* reply =
        xcb_get_property_reply(c, xcb_get_property(c, 0, Window(), Atom(name), XCB_ATOM_ANY, 0, 64), nullptr);
    std::vector<uint32_t> values;
    if (reply && reply->format == 32) {
      const auto* data = static_cast<const uint32_t*>(xcb_get_property_value(reply));
      values.assign(data, data + xcb_get_property_value_length(reply) / 4);
    }
    free(reply);
    return values;
  }

  bool Viewable() {
    xcb_connection_t* c = m_Connection.get();
    xcb_get_window_attributes_reply_t* attributes =
        xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, Window()), nullptr);
    const bool viewable = attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
    free(attributes);
    return viewable;
  }

  // The window's _NET_WM_STATE by atom name, or nothing while the window manager has not taken
  // the window on (it is not viewable yet).
  std::set<std::string> ManagedState() {
    if (!Viewable()) return {};
    std::set<std::string> states{"(managed)"};
    for (uint32_t atom : Property("_NET_WM_STATE")) states.insert(AtomName(atom));
    return states;
  }

  // After a hide, until the window manager has let the window go (WM_STATE withdrawn, the
  // window state dropped), a window shown again may lose what it brings to the window manager.
  bool Withdrawn() {
    const std::vector<uint32_t> wmState = Property("WM_STATE");
    return !Viewable() && (wmState.empty() || wmState[0] == 0) && Property("_NET_WM_STATE").empty();
  }

  // Waits until the managed window's state holds the states of `with` and none of `without`;
  // what it was, when it never did.
  ::testing::AssertionResult StateBecomes(std::set<std::string> with, const std::set<std::string>& without) {
    with.insert("(managed)");
    std::set<std::string> state;
    const auto matches = [&] {
      state = ManagedState();
      for (const std::string& s : with)
        if (!state.count(s)) return false;
      for (const std::string& s : without)
        if (state.count(s)) return false;
      return true;
    };
    if (QTest::qWaitFor(matches, kWaitMilliseconds)) return ::testing::AssertionSuccess();
    std::string text;
    for (const std::string& s : state) text += " " + s;
    return ::testing::AssertionFailure() << "the window's state stayed:" << text;
  }

  struct Disconnect {
    void operator()(xcb_connection_t* c) const { xcb_disconnect(c); }
  };
  std::unique_ptr<xcb_connection_t, Disconnect> m_Connection;
  std::unique_ptr<QWidget> m_Form;
};

const std::string kSkipTaskbar = "_NET_WM_STATE_SKIP_TASKBAR", kFullScreen = "_NET_WM_STATE_FULLSCREEN";

// Set before the window exists: it goes with the window when Qt shows it, and Qt's own changes
// of the state afterwards (full screen and back) keep it.
TEST_F(ShowInTaskbarOnX11, SetBeforeTheFirstShowItHoldsThroughQtsStateChanges) {
  SetShowInTaskbar(*m_Form, false);
  m_Form->show();
  EXPECT_TRUE(StateBecomes({kSkipTaskbar}, {kFullScreen}));
  m_Form->showFullScreen();
  EXPECT_TRUE(StateBecomes({kSkipTaskbar, kFullScreen}, {}));
  m_Form->showNormal();
  EXPECT_TRUE(StateBecomes({kSkipTaskbar}, {kFullScreen}));
}

// Shown full screen at once, as a program's main form is, and shown again after a hide (the
// window manager drops the state of a withdrawn window).
TEST_F(ShowInTaskbarOnX11, AFormShownFullScreenAndShownAgainStaysOut) {
  SetShowInTaskbar(*m_Form, false);
  m_Form->showFullScreen();
  EXPECT_TRUE(StateBecomes({kSkipTaskbar, kFullScreen}, {}));
  // A normal window, not a tool window: the window manager gives it the keyboard.
  EXPECT_TRUE(QTest::qWaitForWindowActive(m_Form.get(), kWaitMilliseconds));
  m_Form->hide();
  ASSERT_TRUE(QTest::qWaitFor([&] { return Withdrawn(); }, kWaitMilliseconds));
  m_Form->showFullScreen();
  EXPECT_TRUE(StateBecomes({kSkipTaskbar, kFullScreen}, {}));
}

// Changed while the window is shown: the window manager takes the change from a message.
TEST_F(ShowInTaskbarOnX11, ChangedOnAShownFormTheWindowManagerFollows) {
  m_Form->showFullScreen();
  EXPECT_TRUE(StateBecomes({kFullScreen}, {kSkipTaskbar}));
  SetShowInTaskbar(*m_Form, false);
  EXPECT_TRUE(StateBecomes({kSkipTaskbar, kFullScreen}, {}));
  SetShowInTaskbar(*m_Form, true);
  EXPECT_TRUE(StateBecomes({kFullScreen}, {kSkipTaskbar}));
}

}  // namespace

// The application object lives in main, so that Qt's event thread ends with it before the
// program exits.
int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  std::optional<QApplication> app;
  if (OnX11()) app.emplace(argc, argv);
  return RUN_ALL_TESTS();
}
