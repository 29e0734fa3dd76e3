// The registration store's reader on arbitrary bytes: it never fails hard, and what it keeps
// is written back in a form that reads as the same store.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/com/RegistryStore.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  RegistryStore store("/nonexistent/registry.txt");
  store.Parse(std::string_view(reinterpret_cast<const char*>(data), size));
  std::string text = store.ToText();
  RegistryStore again("/nonexistent/registry.txt");
  again.Parse(text);
  if (again.ToText() != text) std::abort();
  // Every key is reachable from the root, and deleting one tree removes exactly that tree.
  std::vector<std::string> all, pending{""};
  while (!pending.empty()) {
    std::string parent = pending.back();
    pending.pop_back();
    for (const std::string& name : store.SubKeys(parent)) {
      std::string key = parent.empty() ? name : parent + "\\" + name;
      all.push_back(key);
      pending.push_back(key);
    }
  }
  if (all.size() != store.KeyCount()) std::abort();
  if (all.empty()) return 0;
  const std::string& victim = all[size % all.size()];
  auto fold = [](char c) { return c >= 'A' && c <= 'Z' ? char(c + 32) : c; };
  auto under = [&](const std::string& key) {
    if (key.size() < victim.size()) return false;
    for (size_t i = 0; i < victim.size(); ++i)
      if (fold(key[i]) != fold(victim[i])) return false;
    return key.size() == victim.size() || key[victim.size()] == '\\';
  };
  if (store.IsDenied(victim)) return 0;
  bool denied = false;
  for (const std::string& key : all) denied = denied || (under(key) && store.IsDenied(key));
  if (denied) return 0;
  if (FAILED(store.DeleteTree(victim))) std::abort();
  for (const std::string& key : all)
    if (store.KeyExists(key) == under(key)) std::abort();
  return 0;
}
