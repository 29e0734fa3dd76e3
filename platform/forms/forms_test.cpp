// The form runtime off-screen: Qt input becomes stock events with the form runtime's bits,
// codes and twips; events the control fires reach the same handlers; presented frames are
// painted; the host's server registration never touches the store it found.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <QCursor>
#include <QMouseEvent>
#include <QTest>
#include <QTime>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "platform/com/Client.h"
#include "platform/com/ContainerInterfaces.h"
#include "platform/com/testing/FakeServerIds.h"
#include "platform/com/testing/TempRegistry.h"
#include "platform/forms/ControlSite.h"
#include "platform/forms/FileDialogs.h"
#include "platform/forms/FormControls.h"
#include "platform/forms/FormRuntime.h"
#include "platform/forms/ServerRegistration.h"
#include "platform/forms/StockEvents.h"
#include "platform/forms/testing/OffscreenApp.h"

namespace {

TEST(StockEvents, KeysButtonsAndShiftFollowTheFormRuntime) {
  struct KeyCase {
    int key;
    Qt::KeyboardModifiers modifiers;
    short virtualKey;
  } keys[] = {
      {Qt::Key_Escape, Qt::NoModifier, 27},   {Qt::Key_A, Qt::ShiftModifier, 65},
      {Qt::Key_Z, Qt::NoModifier, 90},        {Qt::Key_5, Qt::NoModifier, 53},
      {Qt::Key_5, Qt::KeypadModifier, 101},   {Qt::Key_Plus, Qt::KeypadModifier, 0x6B},
      {Qt::Key_F1, Qt::NoModifier, 112},      {Qt::Key_F12, Qt::NoModifier, 123},
      {Qt::Key_Left, Qt::NoModifier, 37},     {Qt::Key_Down, Qt::NoModifier, 40},
      {Qt::Key_Return, Qt::NoModifier, 13},   {Qt::Key_Enter, Qt::KeypadModifier, 13},
      {Qt::Key_Delete, Qt::NoModifier, 46},   {Qt::Key_Shift, Qt::ShiftModifier, 16},
      {Qt::Key_Control, Qt::NoModifier, 17},  {Qt::Key_Space, Qt::NoModifier, 32},
      {Qt::Key_Comma, Qt::NoModifier, 0xBC},  {Qt::Key_VolumeUp, Qt::NoModifier, 0},
  };
  for (const KeyCase& c : keys) EXPECT_EQ(VirtualKeyFromQt(c.key, c.modifiers), c.virtualKey) << c.key;

  EXPECT_EQ(ButtonBits(Qt::LeftButton | Qt::RightButton | Qt::MiddleButton), 7);
  EXPECT_EQ(ButtonBit(Qt::MiddleButton), 4);
  EXPECT_EQ(ButtonBit(Qt::BackButton), 0);
  EXPECT_EQ(ShiftBits(Qt::ShiftModifier | Qt::AltModifier), 5);
  EXPECT_EQ(ShiftBits(Qt::ControlModifier | Qt::KeypadModifier), 2);

  EXPECT_EQ(AnsiFromKeyText(QStringLiteral("a")), 97);
  EXPECT_EQ(AnsiFromKeyText(QString(QChar(0xE9))), 233);   // e acute
  EXPECT_EQ(AnsiFromKeyText(QString(QChar(0x20AC))), 128);  // euro sign
  EXPECT_EQ(AnsiFromKeyText(QStringLiteral("?")), 63);
  EXPECT_EQ(AnsiFromKeyText(QString(QChar(0x0416))), 0);  // no ANSI code
  EXPECT_EQ(AnsiFromKeyText(QString()), 0);
}

// Writes every event down as one line, and can change the key code KeyDown receives.
class EventLog final : public ControlEvents {
 public:
  void Click() override { m_Lines.push_back("Click"); }
  void DblClick() override { m_Lines.push_back("DblClick"); }
  void KeyDown(short& keyCode, short shift) override {
    Key("KeyDown", keyCode, shift);
    if (m_ReplaceKey >= 0) keyCode = m_ReplaceKey;
  }
  void KeyPress(short& keyAscii) override { m_Lines.push_back("KeyPress " + std::to_string(keyAscii)); }
  void KeyUp(short& keyCode, short shift) override { Key("KeyUp", keyCode, shift); }
  void MouseDown(short b, short s, float x, float y) override { Mouse("MouseDown", b, s, x, y); }
  void MouseMove(short b, short s, float x, float y) override { Mouse("MouseMove", b, s, x, y); }
  void MouseUp(short b, short s, float x, float y) override { Mouse("MouseUp", b, s, x, y); }

  std::vector<std::string> Take() { return std::exchange(m_Lines, {}); }
  short m_ReplaceKey = -1;

 private:
  void Key(const char* name, short code, short shift) {
    m_Lines.push_back(std::string(name) + " " + std::to_string(code) + " " + std::to_string(shift));
  }
  void Mouse(const char* name, short b, short s, float x, float y) {
    m_Lines.push_back(std::string(name) + " " + std::to_string(b) + " " + std::to_string(s) + " " +
                      std::to_string(static_cast<int>(x)) + " " + std::to_string(static_cast<int>(y)));
  }
  std::vector<std::string> m_Lines;
};

class ControlSiteTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_Library = dlopen(FAKE_SERVER_PATH, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(m_Library, nullptr);
    auto registerServer = reinterpret_cast<PFN_DllRegisterServer>(dlsym(m_Library, "DllRegisterServer"));
    ASSERT_EQ(registerServer(), S_OK);
    m_Site.resize(200, 100);
    m_Site.SetEventHandler(&m_Log);
    ASSERT_EQ(m_Site.Create(kFakeProgID, kFakeEventsIID), S_OK);
  }
  void TearDown() override { m_Site.Destroy(); }

  void Send(QEvent::Type type, Qt::MouseButton button, Qt::MouseButtons held,
            Qt::KeyboardModifiers modifiers, QPointF at) {
    QMouseEvent event(type, at, m_Site.mapToGlobal(at), button, held, modifiers);
    QCoreApplication::sendEvent(&m_Site, &event);
  }

  OffscreenAppFirst m_AppFirst;
  TempRegistry m_Registry;
  void* m_Library = nullptr;
  ControlSite m_Site;
  EventLog m_Log;
};

TEST_F(ControlSiteTest, TheControlDrawsIntoTheSitesWindow) {
  IOleInPlaceObject* inPlace = nullptr;
  ASSERT_EQ(m_Site.Control()->QueryInterface(IID_IOleInPlaceObject, reinterpret_cast<void**>(&inPlace)), S_OK);
  void* window = nullptr;
  inPlace->GetContainerWindow(&window);
  inPlace->Release();
  EXPECT_EQ(window, m_Site.Window());
  RECT client;
  ASSERT_TRUE(GetClientRect(m_Site.Window(), &client));
  EXPECT_EQ(client.right, 200);
  EXPECT_EQ(client.bottom, 100);
  m_Site.resize(64, 48);
  ASSERT_TRUE(GetClientRect(m_Site.Window(), &client));
  EXPECT_EQ(client.right, 64);

  // A presented frame (rows of red, green, blue, alpha with a padded pitch) is what the site
  // paints, opaque whatever its alpha; the part of the site the frame does not cover stays black.
  const uint8_t pixels[2 * 12] = {255, 0, 0, 255, 0, 255, 0, 0, 9, 9, 9, 9,
                                  0, 0, 255, 128, 255, 255, 255, 255, 9, 9, 9, 9};
  m_Site.Window()->Present(pixels, 2, 2, 12);
  EXPECT_EQ(m_Site.PresentCount(), 1);
  const QImage shown = m_Site.grab().toImage();
  EXPECT_EQ(shown.pixelColor(0, 0), QColor(255, 0, 0));
  EXPECT_EQ(shown.pixelColor(1, 0), QColor(0, 255, 0));
  EXPECT_EQ(shown.pixelColor(0, 1), QColor(0, 0, 255));
  EXPECT_EQ(shown.pixelColor(40, 30), QColor(0, 0, 0));
  EXPECT_EQ(m_Site.LastFrame().pixelColor(1, 0), QColor(0, 255, 0, 255));
  EXPECT_EQ(m_Site.LastFrame().pixelColor(0, 1), QColor(0, 0, 255, 255));
  // The frame is kept in the format of the surfaces Qt paints the site on, so that painting it
  // is a copy of its rows; every word of it is opaque.
  EXPECT_EQ(m_Site.LastFrame().format(), shown.format());
  auto word = [&](int x, int y) { return reinterpret_cast<const QRgb*>(m_Site.LastFrame().constScanLine(y))[x]; };
  EXPECT_EQ(word(1, 0), qRgb(0, 255, 0));  // alpha 0
  EXPECT_EQ(word(0, 1), qRgb(0, 0, 255));  // alpha 128
  m_Site.Window()->Present(nullptr, 2, 2, 12);  // refused: nothing to show
  EXPECT_EQ(m_Site.PresentCount(), 1);

  // A frame written into the memory the site hands out is presented where it is, made opaque.
  int pitch = 0;
  uint8_t* memory = m_Site.Window()->FrameMemory(3, 1, pitch);
  ASSERT_NE(memory, nullptr);
  ASSERT_GE(pitch, 12);
  const uint8_t row[12] = {10, 20, 30, 0, 40, 50, 60, 7, 70, 80, 90, 255};
  std::memcpy(memory, row, sizeof row);
  m_Site.Window()->Present(memory, 3, 1, pitch);
  EXPECT_EQ(m_Site.PresentCount(), 2);
  EXPECT_EQ(m_Site.LastFrame().size(), QSize(3, 1));
  for (int x = 0; x < 3; ++x)
    EXPECT_EQ(word(x, 0), qRgb(row[x * 4], row[x * 4 + 1], row[x * 4 + 2])) << x;
}

TEST_F(ControlSiteTest, MouseInputBecomesStockEventsInTwips) {
  Send(QEvent::MouseButtonPress, Qt::RightButton, Qt::RightButton,
       Qt::ShiftModifier | Qt::ControlModifier, QPointF(10.6, 20));
  Send(QEvent::MouseMove, Qt::NoButton, Qt::RightButton | Qt::LeftButton, Qt::AltModifier, QPointF(11, 21));
  Send(QEvent::MouseButtonRelease, Qt::RightButton, Qt::NoButton, Qt::NoModifier, QPointF(12, 22));
  Send(QEvent::MouseMove, Qt::NoButton, Qt::NoButton, Qt::NoModifier, QPointF(0, 99));
  EXPECT_EQ(m_Log.Take(), (std::vector<std::string>{"MouseDown 2 3 150 300", "MouseMove 3 4 165 315",
                                                     "MouseUp 2 0 180 330", "Click",
                                                     "MouseMove 0 0 0 1485"}));

  // A double click: the second press fires MouseDown again and its release DblClick.
  const QPointF at(5, 5);
  Send(QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier, at);
  Send(QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, Qt::NoModifier, at);
  Send(QEvent::MouseButtonDblClick, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier, at);
  Send(QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, Qt::NoModifier, at);
  EXPECT_EQ(m_Log.Take(), (std::vector<std::string>{"MouseDown 1 0 75 75", "MouseUp 1 0 75 75", "Click",
                                                     "MouseDown 1 0 75 75", "MouseUp 1 0 75 75", "DblClick"}));

  // Releasing outside the control, or with another button still held, is no click.
  Send(QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier, at);
  Send(QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, Qt::NoModifier, QPointF(500, 5));
  Send(QEvent::MouseButtonPress, Qt::MiddleButton, Qt::MiddleButton | Qt::RightButton, Qt::NoModifier, at);
  Send(QEvent::MouseButtonRelease, Qt::MiddleButton, Qt::RightButton, Qt::NoModifier, at);
  EXPECT_EQ(m_Log.Take(), (std::vector<std::string>{"MouseDown 1 0 75 75", "MouseUp 1 0 7500 75",
                                                     "MouseDown 4 0 75 75", "MouseUp 4 0 75 75"}));
}

TEST_F(ControlSiteTest, KeyInputBecomesKeyDownKeyPressAndKeyUp) {
  QTest::keyClick(&m_Site, Qt::Key_Escape);
  QTest::keyClick(&m_Site, Qt::Key_F5, Qt::ControlModifier);
  QTest::keyClick(&m_Site, Qt::Key_Tab);
  EXPECT_EQ(m_Log.Take(), (std::vector<std::string>{"KeyDown 27 0", "KeyPress 27", "KeyUp 27 0",
                                                     "KeyDown 17 2", "KeyDown 116 2", "KeyUp 116 2",
                                                     "KeyUp 17 0", "KeyDown 9 0",
                                                     "KeyPress 9", "KeyUp 9 0"}));
  QKeyEvent typed(QEvent::KeyPress, Qt::Key_A, Qt::ShiftModifier, QStringLiteral("A"));
  QKeyEvent repeatUp(QEvent::KeyRelease, Qt::Key_A, Qt::ShiftModifier, QStringLiteral("A"), true);
  QCoreApplication::sendEvent(&m_Site, &typed);
  QCoreApplication::sendEvent(&m_Site, &repeatUp);
  EXPECT_EQ(m_Log.Take(), (std::vector<std::string>{"KeyDown 65 1", "KeyPress 65"}));
}

TEST_F(ControlSiteTest, EventsTheControlFiresReachTheSameHandlers) {
  m_Log.m_ReplaceKey = 0;  // the handler swallows the key, as host code may
  VARIANT arg = VariantI2(65);
  DISPPARAMS params{&arg, nullptr, 1, 0};
  VARIANT result{};
  ASSERT_EQ(m_Site.Control()->Invoke(kFakeDispFireKeys, GUID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD,
                                     &params, &result, nullptr, nullptr),
            S_OK);
  EXPECT_EQ(m_Log.Take(), (std::vector<std::string>{"Click", "KeyDown 65 1"}));
  EXPECT_EQ(result.iVal, 0);  // the change came back through the by-reference argument
}

TEST_F(ControlSiteTest, AnUnknownProgIDPlacesNothing) {
  EXPECT_EQ(m_Site.Create(u"No.Such.Control", kFakeEventsIID), CO_E_CLASSSTRING);
  EXPECT_EQ(m_Site.Control(), nullptr);
}

// A second timer that runs all along is the clock: the one under test must stay still while the
// clock ticks a few times, and must tick within a generous deadline once it may, however busy
// the machine is.
TEST(FormTimer, FiresOnlyWhileEnabledWithAnInterval) {
  OffscreenApp();
  FormTimer clock;
  int clockTicks = 0;
  clock.OnTimer = [&] { ++clockTicks; };
  clock.SetInterval(5);
  const auto clockTicksFurther = [&](int n) {
    const int until = clockTicks + n;
    return QTest::qWaitFor([&] { return clockTicks >= until; }, 10000);
  };
  FormTimer timer;
  int ticks = 0;
  timer.OnTimer = [&] { ++ticks; };
  timer.SetEnabled(false);
  timer.SetInterval(5);
  ASSERT_TRUE(clockTicksFurther(4));
  EXPECT_EQ(ticks, 0);
  timer.SetEnabled(true);
  EXPECT_TRUE(QTest::qWaitFor([&] { return ticks > 0; }, 10000));
  timer.SetInterval(0);
  const int stopped = ticks;
  ASSERT_TRUE(clockTicksFurther(4));
  EXPECT_EQ(ticks, stopped);
}

// The clock counts on from the local time it read: it tells the time of day and never runs back
// between two reads (each of a new clock reads the local time afresh).
TEST(SystemClock, TellsTheLocalTimeOfDayAndRunsOn) {
  const SystemClock clock;
  const double local = QTime::currentTime().msecsSinceStartOfDay() / 1000.0;
  const float first = clock.Timer();
  // A read across midnight wraps; every other one is within a tenth of a second.
  EXPECT_LT(std::fabs(std::remainder(double(first) - local, 86400)), 0.1);
  float last = first;
  for (int i = 0; i < 1000; ++i) {
    const float now = clock.Timer();
    if (now < 1 && last > 86399) last = now;  // midnight
    EXPECT_GE(now, last);
    last = now;
  }
  EXPECT_LT(std::fabs(std::remainder(double(SystemClock().Timer()) - double(last), 86400)), 0.1);
}

TEST(FileDialogs, FiltersBecomeQtsAndScriptedAnswersNeverBlock) {
  const WString filter = u"Orlen's Model Format (*.vqt)|*.vqt|Wavefront OBJ (*.obj)|*.obj";
  EXPECT_EQ(QtFilterFromFormFilter(filter),
            QStringLiteral("Orlen's Model Format (*.vqt);;Wavefront OBJ (*.obj)"));
  EXPECT_EQ(QtFilterFromFormFilter(u"Pictures|*.bmp;*.jpg;*.png|Broken"), QStringLiteral("Pictures (*.bmp *.jpg *.png)"));
  EXPECT_EQ(QtFilterEntry(filter, 2), QStringLiteral("Wavefront OBJ (*.obj)"));
  // A description that shows other patterns than its entry's gets the entry's appended.
  EXPECT_EQ(QtFilterFromFormFilter(u"Models (*.vqt)|*.vqt;*.obj"), QStringLiteral("Models (*.vqt) (*.vqt *.obj)"));
  EXPECT_EQ(QtFilterEntry(filter, 3), QString());

  FileDialogRequest request;
  request.Filter = filter;
  EXPECT_EQ(ShowOpen(request), u"");  // no provider: nothing is chosen, nothing waits
  {
    FileDialogScript script({u"/models/Car.vqt", WString(300, u'x')});
    EXPECT_EQ(ShowOpen(request), u"/models/Car.vqt");
    EXPECT_EQ(ShowSave(request), u"");  // longer than the dialog's maximum: none
    EXPECT_EQ(ShowSave(request), u"");  // the script ran out
    ASSERT_EQ(script.Requests().size(), 3u);
    EXPECT_EQ(script.Requests()[0].Kind, FileDialogKind::Open);
    EXPECT_EQ(script.Requests()[2].Kind, FileDialogKind::Save);
    EXPECT_EQ(script.Requests()[0].Request.Filter, filter);
  }
  EXPECT_EQ(ShowOpen(request), u"");
}

TEST(FormControls, SettingAValueFiresClickAsTheUsersChangeDoes) {
  OffscreenApp();
  QWidget form;
  int clicks = 0;
  FormCheckBox check(QStringLiteral("Show bones"), &form);
  check.OnClick = [&] { ++clicks; };
  check.SetValue(1);
  check.SetValue(1);  // no change, no Click
  EXPECT_EQ(clicks, 1);
  check.SetValue(2);
  EXPECT_EQ(check.Value(), 2);
  check.click();  // a user's click on a grayed box checks it
  EXPECT_EQ(check.Value(), 1);
  check.click();
  EXPECT_EQ(check.Value(), 0);
  check.SetValue(3);
  EXPECT_EQ(check.Value(), 0);
  EXPECT_EQ(clicks, 4);

  std::vector<std::string> fired;
  FormOptionButton fan(QStringLiteral("Fan"), &form), strip(QStringLiteral("Strip"), &form);
  fan.OnClick = [&] { fired.push_back("fan"); };
  strip.OnClick = [&] { fired.push_back("strip"); };
  fan.SetValue(true);
  strip.SetValue(true);
  EXPECT_FALSE(fan.Value());
  strip.SetValue(false);
  EXPECT_FALSE(strip.Value());
  EXPECT_EQ(fired, (std::vector<std::string>{"fan", "strip"}));

  FormListBox parts(&form);
  int listClicks = 0;
  parts.OnClick = [&] { ++listClicks; };
  parts.AddItem(u"Floor");
  parts.AddItem(u"Wände");
  EXPECT_EQ(parts.ListIndex(), -1);
  parts.SetListIndex(1);
  parts.SetListIndex(1);
  parts.SetListIndex(5);  // refused
  EXPECT_EQ(parts.ListIndex(), 1);
  EXPECT_EQ(listClicks, 1);
  EXPECT_EQ(parts.List(1), u"Wände");
  EXPECT_EQ(parts.List(2), u"");
  parts.SetListIndex(-1);
  EXPECT_EQ(parts.ListIndex(), -1);
  EXPECT_EQ(listClicks, 2);
  parts.RemoveItem(0);
  EXPECT_EQ(parts.ListCount(), 1);

  FormScrollBar detail(Qt::Horizontal, &form);
  int changes = 0;
  detail.OnChange = [&] { ++changes; };
  detail.SetRange(0, 2);
  detail.SetValue(2);
  detail.SetValue(2);
  detail.SetValue(7);  // clamped to the maximum: no change
  EXPECT_EQ(detail.Value(), 2);
  detail.triggerAction(QAbstractSlider::SliderSingleStepSub);  // the user's arrow click
  EXPECT_EQ(detail.Value(), 1);
  EXPECT_EQ(changes, 2);

  FormTextBox name(&form);
  int edits = 0;
  name.OnChange = [&] { ++edits; };
  name.SetText(u"Paß");
  name.SetText(u"Paß");
  EXPECT_EQ(name.Text(), u"Paß");
  EXPECT_EQ(edits, 1);
}

TEST(QtFormServices, CursorCallsMoveTheRealCursorWhileTheyLive) {
  OffscreenApp();
  {
    QtFormServices services;
    ASSERT_TRUE(SetCursorPos(30, 40));
    EXPECT_EQ(QCursor::pos(), QPoint(30, 40));
    POINT point;
    ASSERT_TRUE(GetCursorPos(&point));
    EXPECT_EQ(point.x, 30);
    EXPECT_EQ(point.y, 40);
  }
  SetCursorPos(7, 8);  // the recording default is back: the real cursor stays
  EXPECT_EQ(QCursor::pos(), QPoint(30, 40));
}

TEST(ServerRegistration, RegistersPrivatelyAndRestoresTheStoreItFound) {
  TempRegistry registry;  // empty: the ProgID leads nowhere yet
  {
    ServerRegistration registration(kFakeProgID, FAKE_SERVER_PATH);
    ASSERT_TRUE(registration.Ready()) << registration.Error();
    EXPECT_FALSE(registration.PrivateStore().empty());
    EXPECT_NE(std::string(getenv("QUELM_REGISTRY")), registry.Path());
    CLSID clsid{};
    EXPECT_EQ(CLSIDFromProgID(kFakeProgID, &clsid), S_OK);
  }
  EXPECT_EQ(std::string(getenv("QUELM_REGISTRY")), registry.Path());
  EXPECT_EQ(registry.Read().KeyCount(), 0u);  // the store the host found was never written

  ServerRegistration missing(u"No.Such.Control", "/nonexistent/library.so");
  EXPECT_FALSE(missing.Ready());
  EXPECT_NE(missing.Error().find("/nonexistent/library.so"), std::string::npos);
}

}  // namespace
