// The registration store: what the system registry holds for COM servers (class identifiers,
// ProgIDs, server library paths, type libraries, misc status), kept in a plain text file.
// Keys are backslash-separated paths compared without regard to ASCII case; each key holds
// named text values ("" is the default value). A key prefix can be marked read-only ("deny"),
// as a registry key's permissions can be: writes and deletes under it fail with
// E_ACCESSDENIED.
//
// File format (UTF-8, one record per line, fields separated by a tab; tab, CR, LF and % inside
// a field are written %09, %0D, %0A, %25):
//   key<TAB>path
//   value<TAB>path<TAB>name<TAB>data
//   deny<TAB>path
// Lines starting with '#' and unknown records are ignored.
#pragma once
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/com/ComBase.h"

class RegistryStore {
 public:
  // QUELM_REGISTRY when set and not empty, else $XDG_CONFIG_HOME/quelm/registry.txt, else
  // $HOME/.config/quelm/registry.txt.
  static std::string DefaultPath();

  explicit RegistryStore(std::string path);

  // Reads the file; a missing file is an empty store. REGDB_E_READREGDB when it cannot be
  // read. Replaces what the store held.
  HRESULT Load();
  // Writes to a temporary file beside it and renames it over the old one, creating the
  // folder when needed; REGDB_E_WRITEREGDB on failure (the old file is kept).
  HRESULT Save() const;

  // The file's text, read and written without the file (Load and Save use these).
  void Parse(std::string_view text);
  std::string ToText() const;

  const std::string& Path() const { return m_Path; }

  bool KeyExists(std::string_view key) const;
  // Creates the key and every parent key.
  HRESULT CreateKey(std::string_view key);
  HRESULT SetValue(std::string_view key, std::string_view name, std::string_view data);
  std::optional<std::string> GetValue(std::string_view key, std::string_view name = {}) const;
  // The key and everything below it. S_FALSE when there was no such key.
  HRESULT DeleteTree(std::string_view key);
  // Names of the direct subkeys of key (their last path component), in order; "" is the root.
  std::vector<std::string> SubKeys(std::string_view key) const;
  size_t KeyCount() const { return m_Keys.size(); }
  void Deny(std::string_view keyPrefix);
  bool IsDenied(std::string_view key) const;

 private:
  struct NoCase {
    using is_transparent = void;
    bool operator()(std::string_view a, std::string_view b) const;
  };
  using Values = std::map<std::string, std::string, NoCase>;

  static std::string Normalize(std::string_view key);
  // A key implies its parents, whether set through the interface or read from a file.
  Values& AddKeyAndParents(const std::string& key);

  std::string m_Path;
  std::map<std::string, Values, NoCase> m_Keys;
  std::vector<std::string> m_Denied;
};

// Holds an exclusive lock on "<store>.lock" while one process reads, changes and saves the
// store, so that two registrations at once do not lose each other's entries.
class RegistryStoreLock {
 public:
  explicit RegistryStoreLock(const std::string& storePath);
  ~RegistryStoreLock();
  RegistryStoreLock(const RegistryStoreLock&) = delete;
  RegistryStoreLock& operator=(const RegistryStoreLock&) = delete;

 private:
  int m_Fd = -1;
};

// Reads the store at RegistryStore::DefaultPath(), lets `change` modify it and saves it when
// change succeeded. The store's own failures come back as REGDB_E_READREGDB/WRITEREGDB.
template <class F>
HRESULT UpdateRegistryStore(F&& change) {
  RegistryStore store(RegistryStore::DefaultPath());
  RegistryStoreLock lock(store.Path());
  if (HRESULT hr = store.Load(); FAILED(hr)) return hr;
  HRESULT hr = change(store);
  if (FAILED(hr)) return hr;
  if (HRESULT saved = store.Save(); FAILED(saved)) return saved;
  return hr;
}
