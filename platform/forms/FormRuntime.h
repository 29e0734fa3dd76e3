// The services of the form runtime that host code calls besides its controls: message boxes,
// timers, the clock, processing of waiting events from inside a running procedure, the
// program's folder and the screen size. Message boxes go through the os layer's replaceable
// sink and the clock through an interface, so tests drive hosts off-screen without blocking.
#pragma once
#include <QObject>
#include <QTimer>
#include <functional>

#include "platform/forms/FileDialogs.h"
#include "platform/os/MessageBox.h"
#include "platform/os/WideText.h"

// MsgBox: shows text with the type's buttons and icon (MB_ flags) and answers the button pressed.
int MsgBox(const WString& text, unsigned type, const WString& title);

// Lets waiting window events run (key presses, resizes, timers, repaints), then returns.
void DoEvents();

// The clock host code reads: seconds since midnight, starting again from 0 every day.
class FormClock {
 public:
  virtual ~FormClock() = default;
  virtual float Timer() const = 0;
};

// The local time of day, counted on by the monotonic clock: the local time is read only once a
// minute (each read may consult the time zone's file), so that a host reading the clock on every
// tick pays next to nothing, while a change of the wall clock or of the time zone still shows
// within a minute.
class SystemClock final : public FormClock {
 public:
  float Timer() const override;

 private:
  mutable long long m_AnchorNanoseconds = 0;  // the monotonic clock when the local time was read
  mutable double m_AnchorSeconds = -1;        // the local time then, seconds since midnight
};

// A clock that stands still, for runs that must give the same picture every time.
class FixedClock final : public FormClock {
 public:
  explicit FixedClock(float seconds) : m_Seconds(seconds) {}
  float Timer() const override { return m_Seconds; }
  void Set(float seconds) { m_Seconds = seconds; }

 private:
  float m_Seconds;
};

// A timer control: while Enabled and Interval is above 0 it calls OnTimer every Interval
// milliseconds; changing either setting starts the interval again.
class FormTimer final : public QObject {
 public:
  explicit FormTimer(QObject* parent = nullptr);
  void SetInterval(int milliseconds);
  void SetEnabled(bool enabled);
  int Interval() const { return m_Interval; }
  bool Enabled() const { return m_Enabled; }
  std::function<void()> OnTimer;

 private:
  void Restart();
  QTimer m_Timer;
  int m_Interval = 0;
  bool m_Enabled = true;
};

// The program's folder as the form runtime reports it: ANSI text, so a character the ANSI code
// page cannot hold comes back as "?".
WString AppPath();

// The primary screen's size in twips (800 x 600 pixels when there is no screen).
int ScreenWidthTwips();
int ScreenHeightTwips();

// The real mouse cursor, in screen pixels.
class QtCursorProvider final : public CursorProvider {
 public:
  bool GetCursorPos(POINT* point) override;
  bool SetCursorPos(int x, int y) override;
};

// While it lives, message boxes and file dialogs are shown as modal Qt dialogs and the cursor
// calls of the os layer move the real mouse cursor. Interactive hosts create one in main; tests
// and off-screen runs do not, so boxes are recorded or written to standard error instead and
// file dialogs choose nothing.
class QtFormServices {
 public:
  QtFormServices();
  ~QtFormServices();
  QtFormServices(const QtFormServices&) = delete;
  QtFormServices& operator=(const QtFormServices&) = delete;

 private:
  QtCursorProvider m_Cursor;
  FileDialogProvider m_PreviousDialogs;
  MessageBoxSink m_PreviousSink;
  CursorProvider* m_PreviousCursor;
};
