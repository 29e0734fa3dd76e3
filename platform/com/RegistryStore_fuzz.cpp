// The registration store's reader on arbitrary bytes: it never fails hard, and what it keeps
// is written back in a form that reads as the same store.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/com/RegistryStore.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  RegistryStore store("/nonexistent/registry.txt");
  store.Parse(std::string_view(reinterpret_cast<const char*>(data), size));
  std::string text = store.ToText();
  RegistryStore again("/nonexistent/registry.txt");
  again.Parse(text);
  if (again.ToText() != text) std::abort();
  for (const std::string& key : store.SubKeys("CLSID")) store.DeleteTree("CLSID\\" + key);
  store.SetValue("CLSID\\{X}\\InprocServer32", "", "/x.so");
  return 0;
}
