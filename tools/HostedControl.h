// The control as a small command-line host has it: the control library registered into a
// registration file of this process' own, the control created by its ProgID and sited on an
// off-screen window; and the string-buffer and message helpers such a host needs. The tools
// under tools/ share it.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "engine/core/QUELMFacade.h"
#include "platform/com/ContainerInterfaces.h"
#include "platform/os/Window.h"

class HostedControl {
 public:
  // libraryPath names the control library; name goes into the registration file's name.
  // Failures are told on stderr, and Engine() is null afterwards.
  HostedControl(const char* libraryPath, const std::string& name, int width, int height);
  // Unsites and releases the control, unregisters the library and removes the file.
  ~HostedControl();
  HostedControl(const HostedControl&) = delete;
  HostedControl& operator=(const HostedControl&) = delete;

  QUELMFacade* Engine() { return m_Engine.get(); }
  HeadlessWindow& Window() { return m_Window; }

 private:
  std::string m_Registry;
  void* m_Library = nullptr;
  IDispatch* m_Control = nullptr;
  IOleInPlaceObject* m_Site = nullptr;
  HeadlessWindow m_Window;
  std::unique_ptr<QUELMFacade> m_Engine;
};

// The string buffer as bytes.
void WriteText(QUELMFacade& engine, const std::string& text);
std::string ReadText(QUELMFacade& engine);
// Every waiting message, oldest first; the queue is empty afterwards.
std::vector<std::string> TakeMessages(QUELMFacade& engine);
