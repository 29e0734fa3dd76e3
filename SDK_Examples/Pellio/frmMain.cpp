#include "SDK_Examples/Pellio/frmMain.h"

#include <QCoreApplication>
#include <QFont>
#include <QIcon>
#include <QPainter>
#include <QPixmap>
#include <QPalette>

#include "SDK_Examples/Pellio/ExampleShell.h"
#include "engine/core/Identifiers.h"
#include "platform/forms/QtText.h"
#include "platform/forms/ShowInTaskbar.h"
#include "platform/forms/StockEvents.h"

namespace {

constexpr int kEscape = 27;

// Design sizes and places, in twips.
constexpr int kKivWidth = 9915, kKivHeight = 7155;
constexpr int kLabelLeft = 120, kLabelTop = 7260;

int Pixels(int twips) { return twips / kTwipsPerPixel; }

// The form's icon: an orange box lit from the side, drawn rather than shipped as a file.
QIcon MakeIcon() {
  QPixmap pixmap(32, 32);
  pixmap.fill(Qt::black);
  QPainter painter(&pixmap);
  painter.fillRect(8, 12, 16, 14, QColor(255, 140, 50));
  painter.fillRect(8, 8, 16, 4, QColor(255, 200, 120));
  painter.fillRect(24, 12, 3, 14, QColor(110, 60, 20));
  return QIcon(pixmap);
}

}  // namespace

frmMain::frmMain(const PellioOptions& options, const FormClock& clock)
    : m_Options(options), m_Clock(clock), m_Kiv(this), m_tmrStart(this), m_lblLoading(this) {
  setWindowTitle(QStringLiteral("Pellio"));
  setWindowIcon(MakeIcon());
  // No border, and out of the task bar through the window state: a normal window, since some
  // window managers withhold the keyboard from a tool window, and Escape must reach the program.
  setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
  SetShowInTaskbar(*this, false);
  QPalette palette;
  palette.setColor(QPalette::Window, Qt::black);
  setPalette(palette);
  setAutoFillBackground(true);
  resize(Pixels(10590), Pixels(7755));

  m_Kiv.setGeometry(0, 0, Pixels(kKivWidth), Pixels(kKivHeight));
  m_Kiv.hide();
  m_Kiv.SetEventHandler(this);

  m_lblLoading.setText(QStringLiteral("Loading"));
  QFont font(QStringLiteral("Impact"));
  font.setPointSizeF(21.75);
  m_lblLoading.setFont(font);
  QPalette green;
  green.setColor(QPalette::WindowText, QColor(0, 255, 0));
  m_lblLoading.setPalette(green);
  m_lblLoading.setAttribute(Qt::WA_TranslucentBackground);
  m_lblLoading.adjustSize();
  m_lblLoading.move(Pixels(kLabelLeft), Pixels(kLabelTop));

  m_tmrStart.SetInterval(10);
  m_tmrStart.SetEnabled(false);
  m_tmrStart.OnTimer = [this] { tmrStart_Timer(); };

  const HRESULT created = m_Kiv.Create(u"QUELM.QUELMCtrl.1", IID__DQUELMEvents);
  if (FAILED(created)) {
    MsgBox(u"The graphics engine QUELM.QUELMCtrl.1 could not be created. Register the engine's "
           u"control library and start the program again.",
           MB_OK | MB_ICONERROR, u"Pellio");
    End(1);
    return;
  }
  m_Engine = QUELMFacade(m_Kiv.Control());
}

frmMain::~frmMain() { m_Kiv.Destroy(); }

void frmMain::Form_Load() {
  if (m_Ended) return;
  // The control covers the form before the engine starts on it, so that the engine makes its
  // final surface once, at the size of the frames it will render.
  m_Kiv.setGeometry(0, 0, width(), height());
  if (StartEngine()) {
    SetMediaFolder(m_Engine, m_Shell, m_Options.AppPath ? *m_Options.AppPath : AppPath(),
                   u"..\\CommonMediaFiles");
    m_tmrStart.SetEnabled(true);
  } else if (m_Options.Frames >= 0) {
    End(1);  // a counted run has nobody to look at the loading screen
  }
}

// The control fills the screen; the label stands in the middle of it.
void frmMain::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  m_Kiv.setGeometry(0, 0, width(), height());
  m_lblLoading.move((width() - m_lblLoading.width()) / 2, (height() - m_lblLoading.height()) / 2);
}

void frmMain::closeEvent(QCloseEvent* event) {
  End(m_ExitCode);
  QWidget::closeEvent(event);
}

bool frmMain::StartEngine() {
  const bool started = m_Engine.Engine_Initiate() != 0;
  m_Shell.CheckEngineMessages();
  return started;
}

// Builds the scene; a room model that cannot be read ends the program at once.
void frmMain::SetUpScene() {
  if (!m_Scene.SetUpScene()) {
    End(1);
    return;
  }
  m_lblLoading.hide();
  m_Kiv.show();
  m_Kiv.setFocus();
}

void frmMain::RenderFrame() {
  m_Scene.RenderFrame(m_Clock.Timer());
  ++m_FramesRendered;
}

// Fires once: sets the scene up, then renders until the program ends, letting waiting window
// events (Escape, resizes, repaints) run after every frame.
void frmMain::tmrStart_Timer() {
  m_tmrStart.SetEnabled(false);
  SetUpScene();
  while (!m_Ended) {
    RenderFrame();
    DoEvents();
    if (m_Options.Frames >= 0 && m_FramesRendered >= m_Options.Frames && !m_Ended) {
      SaveLastFrame();
      End(m_ExitCode);
    }
  }
}

void frmMain::KeyDown(short& keyCode, short) {
  if (keyCode == kEscape) End(0);
}

// The frame the window shows: the engine presents the final draw surface into Kiv's window.
void frmMain::SaveLastFrame() {
  if (m_Options.SavePath.isEmpty()) return;
  if (m_Kiv.LastFrame().isNull() || !m_Kiv.LastFrame().save(m_Options.SavePath)) {
    MsgBox(u"The last frame could not be saved to \"" + FromQString(m_Options.SavePath) +
               (m_Kiv.LastFrame().isNull() ? u"\": the engine presented no frame." : u"\"."),
           MB_OK | MB_ICONERROR, u"Pellio");
    m_ExitCode = 1;
  }
}

void frmMain::End(int exitCode) {
  if (m_Ended) return;
  m_Ended = true;
  m_ExitCode = exitCode;
  m_tmrStart.SetEnabled(false);
  QCoreApplication::exit(exitCode);
}
