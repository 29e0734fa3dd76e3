/*
 * Holds the registration store in memory as a map from normalized key paths to maps of named
 * values, both ordered by NoCase, together with a list of denied prefixes. Load and Parse fill
 * them from the text file, and ToText and Save write them back. The order places '\' before every
 * other byte, so a key and all its descendants form one contiguous range, which DeleteTree and
 * SubKeys walk from lower_bound. Every public accessor normalizes its key first, and each change
 * checks IsDenied before touching the map. RegistryStoreLock serializes updates across processes
 * through flock on a side file.
 */
#include "platform/com/RegistryStore.h"

#include "platform/os/ReplacingFile.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/os/ReadFile.h"

namespace {

// Folds only ASCII letters; every other byte, UTF-8 included, compares unchanged.
char FoldCase(char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; }

// The separator sorts before every other character (any byte may stand in a key read from a
// file), so that a key's subtree follows it directly in the store's order: "a", "a\b", "a0"
// rather than "a", "a0", "a\b".
int SortKey(char c) { return c == '\\' ? -1 : static_cast<unsigned char>(FoldCase(c)); }

bool EqualNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (FoldCase(a[i]) != FoldCase(b[i])) return false;
  return true;
}

// True when key is prefix itself or lies below it.
bool IsUnder(std::string_view key, std::string_view prefix) {
  if (prefix.empty()) return true;  // the root holds every key
  // "AB\c" lies under "ab", but "abc" does not, because the byte after the prefix must be the
  // separator.
  if (key.size() < prefix.size() || !EqualNoCase(key.substr(0, prefix.size()), prefix)) return false;
  return key.size() == prefix.size() || key[prefix.size()] == '\\';
}

// "50%<TAB>" becomes "50%25%09". Escaping '%' itself lets Unescape restore the field exactly, and
// no field can break a line or a record apart.
std::string Escape(std::string_view field) {
  std::string out;
  out.reserve(field.size());
  for (char c : field) {
    switch (c) {
      case '\t': out += "%09"; break;
      case '\n': out += "%0A"; break;
      case '\r': out += "%0D"; break;
      case '%': out += "%25"; break;
      default: out += c;
    }
  }
  return out;
}

std::string Unescape(std::string_view field) {
  std::string out;
  out.reserve(field.size());
  for (size_t i = 0; i < field.size(); ++i) {
    // A '%' needs two more characters after it. An unknown code or a trailing '%' is kept
    // literally. Lower-case a and d are accepted.
    if (field[i] == '%' && i + 2 < field.size()) {
      std::string_view code = field.substr(i + 1, 2);
      char c = 0;
      if (code == "09") c = '\t';
      else if (code == "0A" || code == "0a") c = '\n';
      else if (code == "0D" || code == "0d") c = '\r';
      else if (code == "25") c = '%';
      if (c) {
        out += c;
        i += 2;
        continue;
      }
    }
    out += field[i];
  }
  return out;
}

// Always returns at least one field, and "a<TAB>" gives "a" and "". This keeps the field counts
// exact, and Parse relies on f[0] being present.
std::vector<std::string_view> SplitTabs(std::string_view line) {
  std::vector<std::string_view> fields;
  size_t start = 0;
  for (;;) {
    size_t tab = line.find('\t', start);
    fields.push_back(line.substr(start, tab == std::string_view::npos ? std::string_view::npos
                                                                       : tab - start));
    if (tab == std::string_view::npos) return fields;
    start = tab + 1;
  }
}

}  // namespace

// "a" < "a\b" < "a0": at index 1, '\' maps to -1, below '0'. When one key is a prefix of the
// other, the shorter sorts first.
bool RegistryStore::NoCase::operator()(std::string_view a, std::string_view b) const {
  size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    int x = SortKey(a[i]), y = SortKey(b[i]);
    if (x != y) return x < y;
  }
  return a.size() < b.size();
}

std::string RegistryStore::DefaultPath() {
  if (const char* path = std::getenv("QUELM_REGISTRY"); path && *path) return path;
  if (const char* config = std::getenv("XDG_CONFIG_HOME"); config && *config)
    return std::string(config) + "/quelm/registry.txt";
  const char* home = std::getenv("HOME");
  return std::string(home && *home ? home : ".") + "/.config/quelm/registry.txt";
}

RegistryStore::RegistryStore(std::string path) : m_Path(std::move(path)) {}

// Backslash-separated, without empty components or leading/trailing separators.
std::string RegistryStore::Normalize(std::string_view key) {
  std::string out;
  size_t start = 0;
  // Running while start <= size keeps the last component, and sep > start drops empty ones, so
  // "\a\\b\" gives "a\b".
  while (start <= key.size()) {
    size_t sep = key.find('\\', start);
    if (sep == std::string_view::npos) sep = key.size();
    if (sep > start) {
      if (!out.empty()) out += '\\';
      out.append(key.substr(start, sep - start));
    }
    start = sep + 1;
  }
  return out;
}

void RegistryStore::Parse(std::string_view text) {
  m_Keys.clear();
  m_Denied.clear();
  while (!text.empty()) {
    size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
    // Accepts CRLF line endings. A last line without a newline is still read, because text becomes
    // empty only after it.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.empty() || line[0] == '#') continue;
    std::vector<std::string_view> f = SplitTabs(line);
    // Records with the wrong field count are ignored. For duplicate value lines, the later one
    // wins. A value creates its key and the key's parents.
    if (f[0] == "key" && f.size() == 2) {
      std::string key = Normalize(Unescape(f[1]));
      if (!key.empty()) AddKeyAndParents(key);
    } else if (f[0] == "value" && f.size() == 4) {
      std::string key = Normalize(Unescape(f[1]));
      if (!key.empty()) AddKeyAndParents(key)[Unescape(f[2])] = Unescape(f[3]);
    } else if (f[0] == "deny" && f.size() == 2) {
      std::string key = Normalize(Unescape(f[1]));
      if (!key.empty()) m_Denied.push_back(key);
    }
  }
}

std::string RegistryStore::ToText() const {
  std::string out = "# QUELM registration store\n";
  // Parents are stored keys too, so every key gets its own line.
  for (const std::string& d : m_Denied) out += "deny\t" + Escape(d) + '\n';
  for (const auto& [key, values] : m_Keys) {
    out += "key\t" + Escape(key) + '\n';
    for (const auto& [name, data] : values)
      out += "value\t" + Escape(key) + '\t' + Escape(name) + '\t' + Escape(data) + '\n';
  }
  return out;
}

HRESULT RegistryStore::Load() {
  m_Keys.clear();
  m_Denied.clear();
  std::error_code ec;
  // A missing file is an empty store, but an error while checking for it is a read failure.
  if (!std::filesystem::exists(m_Path, ec)) return ec ? REGDB_E_READREGDB : S_OK;
  std::string text;
  if (!ReadNativeFileBytes(m_Path, text)) return REGDB_E_READREGDB;
  Parse(text);
  return S_OK;
}

HRESULT RegistryStore::Save() const {
  namespace fs = std::filesystem;
  std::error_code ec;
  fs::path path(m_Path);
  // A failure here is ignored; ReplaceFileContents then fails and reports REGDB_E_WRITEREGDB.
  if (path.has_parent_path()) fs::create_directories(path.parent_path(), ec);
  const std::string text = ToText();
  return ReplaceFileContents(m_Path, text.data(), text.size()) ? S_OK : REGDB_E_WRITEREGDB;
}

RegistryStoreLock::RegistryStoreLock(const std::string& storePath) {
  std::error_code ec;
  std::filesystem::path path(storePath);
  // Creates the folder so that the lock file can exist beside the store. LOCK_EX blocks until
  // every other holder closes its descriptor.
  if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path(), ec);
  m_Fd = ::open((storePath + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  // Without a lock file (a read-only folder) the update goes on unlocked and fails on saving.
  if (m_Fd >= 0) ::flock(m_Fd, LOCK_EX);
}

RegistryStoreLock::~RegistryStoreLock() {
  if (m_Fd >= 0) ::close(m_Fd);  // closing releases the lock
}

bool RegistryStore::KeyExists(std::string_view key) const {
  return m_Keys.find(Normalize(key)) != m_Keys.end();
}

bool RegistryStore::IsDenied(std::string_view key) const {
  std::string k = Normalize(key);
  for (const std::string& d : m_Denied)
    if (IsUnder(k, d)) return true;
  return false;
}

HRESULT RegistryStore::CreateKey(std::string_view key) {
  std::string k = Normalize(key);
  if (k.empty()) return E_INVALIDARG;
  // An existing key returns S_OK even under a denied prefix; only new keys are refused.
  if (KeyExists(k)) return S_OK;
  if (IsDenied(k)) return E_ACCESSDENIED;
  AddKeyAndParents(k);
  return S_OK;
}

RegistryStore::Values& RegistryStore::AddKeyAndParents(const std::string& key) {
  // For "a\b\c" this adds "a" and "a\b". try_emplace keeps any values they already hold. The key's
  // own value map is then returned, created if needed.
  for (size_t sep = key.find('\\'); sep != std::string::npos; sep = key.find('\\', sep + 1))
    m_Keys.try_emplace(key.substr(0, sep));
  return m_Keys[key];
}

HRESULT RegistryStore::SetValue(std::string_view key, std::string_view name, std::string_view data) {
  std::string k = Normalize(key);
  if (k.empty()) return E_INVALIDARG;
  // Checked before CreateKey, so an existing key under a denied prefix cannot take a value either.
  if (IsDenied(k)) return E_ACCESSDENIED;
  if (HRESULT hr = CreateKey(k); FAILED(hr)) return hr;
  m_Keys[k][std::string(name)] = std::string(data);
  return S_OK;
}

std::optional<std::string> RegistryStore::GetValue(std::string_view key, std::string_view name) const {
  auto it = m_Keys.find(Normalize(key));
  if (it == m_Keys.end()) return std::nullopt;
  // The value name is also looked up without regard to case, through the transparent comparator.
  auto v = it->second.find(name);
  if (v == it->second.end()) return std::nullopt;
  return v->second;
}

HRESULT RegistryStore::DeleteTree(std::string_view key) {
  std::string k = Normalize(key);
  if (k.empty()) return E_INVALIDARG;
  // Every key below k sorts directly after k, so one scan from lower_bound finds the whole
  // subtree.
  auto first = m_Keys.lower_bound(k);
  auto last = first;
  while (last != m_Keys.end() && IsUnder(last->first, k)) ++last;
  if (first == last) return S_FALSE;
  // A denied key anywhere in the tree protects the whole deletion.
  for (auto it = first; it != last; ++it)
    if (IsDenied(it->first)) return E_ACCESSDENIED;
  // The denial check runs before this erase, so a refused deletion leaves the store whole.
  m_Keys.erase(first, last);
  return S_OK;
}

std::vector<std::string> RegistryStore::SubKeys(std::string_view key) const {
  std::string k = Normalize(key);
  std::vector<std::string> names;
  // Over "a", "a\b", "a\b\c" and "a\d", SubKeys("a") gives "b" and "d". For the root, every key is
  // scanned and only top-level names are kept.
  for (auto it = m_Keys.lower_bound(k); it != m_Keys.end() && IsUnder(it->first, k); ++it) {
    if (it->first.size() == k.size()) continue;
    std::string_view rest = std::string_view(it->first).substr(k.empty() ? 0 : k.size() + 1);
    if (rest.find('\\') == std::string_view::npos) names.emplace_back(rest);
  }
  return names;
}

void RegistryStore::Deny(std::string_view keyPrefix) {
  std::string k = Normalize(keyPrefix);
  // Kept only in memory until the next Save. Duplicates are stored again, and an empty prefix is
  // ignored.
  if (!k.empty()) m_Denied.push_back(k);
}
