/*
 * Implements the runtime's services. MsgBox passes to the os layer's message box, whose installed
 * sink decides how it appears. The clock extrapolates from an occasional wall-clock reading.
 * Timers wrap a QTimer. QtFormServices installs Qt-backed message boxes, file dialogs and cursor
 * calls for its lifetime and restores the previous providers when it is destroyed.
 */
#include "platform/forms/FormRuntime.h"

#include <QApplication>
#include <QCoreApplication>
#include <QCursor>
#include <QMessageBox>
#include <QScreen>
#include <QTime>
#include <chrono>
#include <cmath>

#include "platform/forms/QtText.h"
#include "platform/forms/StockEvents.h"

int MsgBox(const WString& text, unsigned type, const WString& title) {
  // No owner window is passed; the installed sink, such as ShowQtBox below while QtFormServices
  // lives, decides how the box is shown.
  return MessageBoxW(nullptr, text.c_str(), title.c_str(), type);
}

void DoEvents() { QCoreApplication::processEvents(QEventLoop::AllEvents); }

float SystemClock::Timer() const {
  constexpr long long kReadEvery = 60'000'000'000;  // nanoseconds
  constexpr double kDay = 86400;
  const long long now =
      std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch()).count();
  // A negative anchor means the local time was never read; after that it is read again once
  // kReadEvery has passed on the monotonic clock.
  if (m_AnchorSeconds < 0 || now - m_AnchorNanoseconds >= kReadEvery) {
    m_AnchorNanoseconds = now;
    m_AnchorSeconds = QTime::currentTime().msecsSinceStartOfDay() / 1000.0;
  }
  // The elapsed monotonic time is added to the anchor and wrapped at one day: anchor 86399.5 s
  // plus 1.0 s elapsed gives 86400.5, which fmod turns into 0.5, just after midnight.
  return static_cast<float>(std::fmod(m_AnchorSeconds + double(now - m_AnchorNanoseconds) * 1e-9, kDay));
}

FormTimer::FormTimer(QObject* parent) : QObject(parent) {
  connect(&m_Timer, &QTimer::timeout, this, [this] {
    if (OnTimer) OnTimer();
  });
}

void FormTimer::SetInterval(int milliseconds) {
  m_Interval = milliseconds;
  Restart();
}

void FormTimer::SetEnabled(bool enabled) {
  m_Enabled = enabled;
  Restart();
}

void FormTimer::Restart() {
  // Stopping first makes any change count the interval from zero. An interval of 0 or below leaves
  // the timer stopped, since a QTimer started at 0 would fire on every pass of the event loop.
  m_Timer.stop();
  if (m_Enabled && m_Interval > 0) m_Timer.start(m_Interval);
}

WString AppPath() { return FromAnsi(ToAnsi(FromQString(QCoreApplication::applicationDirPath()))); }

namespace {

QSize ScreenPixels() {
  const QScreen* screen = QGuiApplication::primaryScreen();
  return screen ? screen->size() : QSize(800, 600);
}

// A null text becomes an empty QString rather than reaching fromUtf16.
QString TextOf(const char16_t* text) { return text ? QString::fromUtf16(text) : QString(); }

// Takes the os layer's box over: only the icon bits (mask 0xF0) of type are read, the box has a
// single OK button, and IDOK is answered whatever buttons the type asked for.
int ShowQtBox(HWND, const char16_t* text, const char16_t* caption, unsigned type) {
  QMessageBox box(QApplication::activeWindow());
  box.setWindowTitle(TextOf(caption));
  box.setText(TextOf(text));
  box.setStandardButtons(QMessageBox::Ok);
  switch (type & 0xF0) {
    case MB_ICONERROR: box.setIcon(QMessageBox::Critical); break;
    case MB_ICONWARNING: box.setIcon(QMessageBox::Warning); break;
    case MB_ICONINFORMATION: box.setIcon(QMessageBox::Information); break;
    default: break;
  }
  box.exec();
  return IDOK;
}

}  // namespace

bool QtCursorProvider::GetCursorPos(POINT* point) {
  const QPoint position = QCursor::pos();
  point->x = position.x();
  point->y = position.y();
  // Qt works in global screen pixels and reports no failure, so both calls answer true.
  return true;
}

bool QtCursorProvider::SetCursorPos(int x, int y) {
  QCursor::setPos(x, y);
  return true;
}

int ScreenWidthTwips() { return ScreenPixels().width() * kTwipsPerPixel; }
int ScreenHeightTwips() { return ScreenPixels().height() * kTwipsPerPixel; }

// Each initializer installs a Qt service and keeps what it replaced; m_Cursor is declared before
// the saved providers, so it is constructed before its address is installed.
QtFormServices::QtFormServices()
    : m_PreviousDialogs(SetFileDialogProvider(ShowQtFileDialog)),
      m_PreviousSink(SetMessageBoxSink(ShowQtBox)),
      m_PreviousCursor(SetCursorProvider(&m_Cursor)) {}

// Restoring runs in the destructor body, before m_Cursor is destroyed, so the cursor provider
// never points at a dead object.
QtFormServices::~QtFormServices() {
  SetFileDialogProvider(m_PreviousDialogs);
  SetMessageBoxSink(m_PreviousSink);
  SetCursorProvider(m_PreviousCursor);
}
