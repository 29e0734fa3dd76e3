/*
 * Loads the control library, registers it into a registration file of this process' own, creates
 * the control by its ProgID and sites it on a headless window; the destructor undoes these steps
 * in reverse. The free helpers move text through the facade's 1-based string buffer one byte per
 * call and drain the message queue through that buffer.
 */
#include "tools/HostedControl.h"

#include <dlfcn.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "platform/com/Client.h"

HostedControl::HostedControl(const char* libraryPath, const std::string& name, int width, int height)
    : m_Registry((std::filesystem::temp_directory_path() / (name + "_registry_" + std::to_string(getpid()) + ".txt"))
                     .string()),
      m_Window(width, height) {
  // Set before the library is loaded, so the environment already names this file when the library
  // and its registration run.
  setenv("QUELM_REGISTRY", m_Registry.c_str(), 1);
  m_Library = dlopen(libraryPath, RTLD_NOW | RTLD_LOCAL);
  if (!m_Library) {
    std::fprintf(stderr, "cannot load %s: %s\n", libraryPath, dlerror());
    // Each early return leaves m_Engine null, which is how Engine() reports the failure; the
    // destructor still removes the file.
    return;
  }
  auto registerServer = reinterpret_cast<PFN_DllRegisterServer>(dlsym(m_Library, "DllRegisterServer"));
  if (!registerServer || FAILED(registerServer())) {
    std::fprintf(stderr, "registering the control failed\n");
    return;
  }
  CLSID clsid{};
  if (FAILED(CLSIDFromProgID(u"QUELM.QUELMCtrl.1", &clsid)) ||
      FAILED(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IDispatch,
                              reinterpret_cast<void**>(&m_Control)))) {
    std::fprintf(stderr, "creating QUELM.QUELMCtrl.1 failed\n");
    // Cleared so the destructor never releases a pointer that a failed call may have left behind.
    m_Control = nullptr;
    return;
  }
  // Siting is optional: without IOleInPlaceObject the control stays unsited and m_Site is null, so
  // the destructor skips unsiting.
  if (SUCCEEDED(m_Control->QueryInterface(IID_IOleInPlaceObject, reinterpret_cast<void**>(&m_Site))))
    m_Site->SetContainerWindow(&m_Window);
  else
    m_Site = nullptr;
  m_Engine = std::make_unique<QUELMFacade>(m_Control);
}

HostedControl::~HostedControl() {
  // The facade was built on m_Control, so it goes first, before the control is released.
  m_Engine.reset();
  if (m_Site) {
    m_Site->SetContainerWindow(nullptr);
    m_Site->Release();
  }
  if (m_Control) m_Control->Release();
  if (m_Library)
    if (auto unregisterServer = reinterpret_cast<PFN_DllUnregisterServer>(dlsym(m_Library, "DllUnregisterServer")))
      unregisterServer();
  std::filesystem::remove(m_Registry);
}

void WriteText(QUELMFacade& engine, const std::string& text) {
  // The length comes first; bytes then go to positions 1 through size.
  engine.SetLengthOfStringBuffer(static_cast<int>(text.size()));
  for (size_t i = 0; i < text.size(); ++i)
    engine.WriteToStringBuffer(static_cast<int>(i + 1), static_cast<unsigned char>(text[i]));
}

std::string ReadText(QUELMFacade& engine) {
  std::string text;
  const int length = engine.GetLengthOfStringBuffer();
  // Only the low byte of each buffer cell becomes a character.
  for (int i = 1; i <= length; ++i) text += static_cast<char>(engine.ReadFromStringBuffer(i) & 0xFF);
  return text;
}

std::vector<std::string> TakeMessages(QUELMFacade& engine) {
  std::vector<std::string> messages;
  // The count is read once, and each fetch copies one message into the string buffer for ReadText.
  for (int n = engine.Message_GetCount(); n > 0; --n) {
    engine.Message_GetContent_OutSB();
    messages.push_back(ReadText(engine));
  }
  return messages;
}
