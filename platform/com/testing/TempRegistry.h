// A registration store in a fresh temporary folder, selected through QUELM_REGISTRY for as long
// as the object lives; tests register servers into it and read the entries back.
#pragma once
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "platform/com/RegistryStore.h"

class TempRegistry {
 public:
  TempRegistry() {
    char pattern[] = "/tmp/quelm_registry_XXXXXX";
    if (mkdtemp(pattern)) m_Dir = pattern;
    m_Path = m_Dir + "/registry.txt";
    setenv("QUELM_REGISTRY", m_Path.c_str(), 1);
  }
  ~TempRegistry() {
    unsetenv("QUELM_REGISTRY");
    if (!m_Dir.empty()) std::filesystem::remove_all(m_Dir);
  }
  TempRegistry(const TempRegistry&) = delete;
  TempRegistry& operator=(const TempRegistry&) = delete;

  const std::string& Path() const { return m_Path; }
  RegistryStore Read() const {
    RegistryStore store(m_Path);
    store.Load();
    return store;
  }
  // Makes every later write under prefix fail, as a registry key without write access would.
  void Deny(const char* prefix) const {
    RegistryStore store = Read();
    store.Deny(prefix);
    store.Save();
  }

 private:
  std::string m_Dir, m_Path;
};
