// Makes sure a host can create a control by its ProgID: when the registration store does not
// lead to a working server, the host registers the server library it was built with into a
// private store of its own for as long as this object lives, as an installer would have
// registered it. The user's own store is never written.
#pragma once
#include <string>

class ServerRegistration {
 public:
  // Leaves a store whose ProgID entry creates an object as it is; otherwise registers
  // libraryPath (absolute) into a temporary store selected through QUELM_REGISTRY.
  ServerRegistration(const char16_t* progId, const std::string& libraryPath);
  ~ServerRegistration();
  ServerRegistration(const ServerRegistration&) = delete;
  ServerRegistration& operator=(const ServerRegistration&) = delete;

  // True when the ProgID leads to a server (registered before or by this object).
  bool Ready() const { return m_Ready; }
  // The private store in use, empty when the existing one served.
  const std::string& PrivateStore() const { return m_Dir; }
  // Why the registration failed, for the host's error output.
  const std::string& Error() const { return m_Error; }

 private:
  std::string m_Dir, m_Error, m_PreviousStore;
  bool m_HadStore = false;
  bool m_Ready = false;
};
