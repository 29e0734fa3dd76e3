// The real engine control on an off-screen control site, created by its ProgID from the engine
// library the program was built with (QUELM12_PATH), registered into a private store: what host
// tests and benchmarks that talk to the engine stand on.
#pragma once
#include <string>

#include "engine/core/Identifiers.h"
#include "engine/core/QUELMFacade.h"
#include "platform/com/testing/TempRegistry.h"
#include "platform/forms/ControlSite.h"
#include "platform/forms/ServerRegistration.h"
#include "platform/forms/testing/OffscreenApp.h"

class EngineOnSite {
 public:
  // Places the control on a site of width x height pixels; the reason when it cannot, else "".
  std::string Create(int width = 64, int height = 48) {
    if (!m_Registration.Ready()) return m_Registration.Error();
    m_Site.resize(width, height);
    if (FAILED(m_Site.Create(u"QUELM.QUELMCtrl.1", IID__DQUELMEvents))) return "the control could not be created";
    m_Engine = QUELMFacade(m_Site.Control());
    return {};
  }
  ControlSite& Site() { return m_Site; }
  QUELMFacade& Engine() { return m_Engine; }

 private:
  OffscreenAppFirst m_AppFirst;
  TempRegistry m_Registry;  // the user's own store is never read or written
  ServerRegistration m_Registration{u"QUELM.QUELMCtrl.1", QUELM12_PATH};
  ControlSite m_Site;
  QUELMFacade m_Engine;
};
