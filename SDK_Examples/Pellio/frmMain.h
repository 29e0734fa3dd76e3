// The example program's one form: the engine control Kiv, the start timer and the "Loading"
// label. It starts the engine, points the engine at the media folder beside the program, sets
// the example's scene up and renders it until Escape.
#pragma once
#include <QLabel>
#include <QSize>
#include <QString>
#include <QWidget>
#include <optional>

#include "SDK_Examples/Pellio/ExampleScene.h"
#include "hosts/engineshell/EngineShell.h"
#include "platform/forms/ControlSite.h"
#include "platform/forms/FormRuntime.h"

// How a run differs from the program's normal one (which renders until Escape).
struct PellioOptions {
  int Frames = -1;               // frames to render before the program ends; -1: no end
  QString SavePath;              // with Frames: the last frame shown is saved there
  std::optional<WString> AppPath;  // the program's folder in place of the runtime's (tests)
};

class frmMain : public QWidget, private ControlEvents {
 public:
  frmMain(const PellioOptions& options, const FormClock& clock);
  ~frmMain() override;

  // The Load event: engine start and media folder; enables the start timer when the engine ran.
  void Form_Load();
  // True once the program has ended (Escape, a failed model load, the last of Frames).
  bool Ended() const { return m_Ended; }
  int ExitCode() const { return m_ExitCode; }
  int FramesRendered() const { return m_FramesRendered; }

  ControlSite& Kiv() { return m_Kiv; }
  QUELMFacade& Engine() { return m_Engine; }
  QLabel& LoadingLabel() { return m_lblLoading; }

 protected:
  void resizeEvent(QResizeEvent* event) override;
  // Closing the window (by the window manager) ends the program as Escape does; without it the
  // render loop would go on behind a closed window.
  void closeEvent(QCloseEvent* event) override;

 private:
  bool StartEngine();
  void SetUpScene();
  void RenderFrame();
  void tmrStart_Timer();
  void KeyDown(short& keyCode, short shift) override;
  // Ends the program at once, engine objects and all (releasing the control releases them).
  void End(int exitCode);
  void SaveLastFrame();

  PellioOptions m_Options;
  const FormClock& m_Clock;
  ControlSite m_Kiv;
  FormTimer m_tmrStart;
  QLabel m_lblLoading;
  QUELMFacade m_Engine;
  EngineShell m_Shell{m_Engine};
  ExampleScene m_Scene{m_Engine, m_Shell};
  bool m_Ended = false;
  int m_ExitCode = 0;
  int m_FramesRendered = 0;
};
