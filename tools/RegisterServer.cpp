/*
 * Parses the arguments, loads the named library, calls its register or unregister entry, and maps
 * each way of ending to its own exit code and message.
 */
#include "tools/RegisterServer.h"

#include <dlfcn.h>

#include <cstdio>

#include "platform/com/ComBase.h"

namespace {

bool IsFlag(const std::string& arg, char letter) {
  // OR with 0x20 lowers an ASCII capital ('U', 0x55, becomes 'u', 0x75); the length check rejects
  // longer arguments such as "/us".
  return arg.size() == 2 && (arg[0] == '/' || arg[0] == '-') && (arg[1] | 0x20) == letter;
}

std::string Hex(HRESULT hr) {
  char text[16];
  // 16 bytes fit "0x", eight hex digits and the terminating null.
  std::snprintf(text, sizeof text, "0x%08X", static_cast<unsigned>(hr));
  return text;
}

}  // namespace

int RegisterServerMain(const std::vector<std::string>& args, std::string* out) {
  bool unregister = false, silent = false;
  std::string library;
  for (const std::string& arg : args) {
    if (IsFlag(arg, 'u')) {
      unregister = true;
    } else if (IsFlag(arg, 's')) {
      silent = true;
    } else if (library.empty() && !arg.empty()) {
      library = arg;
    } else {
      library.clear();
      break;
    }
  }
  auto say = [&](const std::string& text) {
    if (out && !silent) *out += text + "\n";
  };
  if (library.empty()) {
    // Usage is written even under /s, since it does not go through say.
    if (out) *out += "Usage: quelm_regsvr [/u] [/s] library\n";
    return kRegisterUsage;
  }
  // A name without a folder would be searched for along the library path: load it from the
  // current folder instead, which is what the user named.
  std::string path = library.find('/') == std::string::npos ? "./" + library : library;
  void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    const char* why = dlerror();
    say("The module \"" + library + "\" failed to load.\n" + (why ? why : ""));
    return kRegisterLoadFailed;
  }
  const char* entry = unregister ? "DllUnregisterServer" : "DllRegisterServer";
  // Both entries share one signature, so one pointer type serves either name.
  auto call = reinterpret_cast<PFN_DllRegisterServer>(dlsym(handle, entry));
  if (!call) {
    say("The module \"" + library + "\" was loaded but the entry-point " + entry +
        " was not found.");
    dlclose(handle);
    return kRegisterEntryMissing;
  }
  HRESULT hr = call();
  // The library is closed before the result is checked; the HRESULT is already in hand.
  dlclose(handle);
  if (FAILED(hr)) {
    say("The module \"" + library + "\" was loaded but the call to " + entry +
        " failed with error code " + Hex(hr) + ".");
    return kRegisterCallFailed;
  }
  say(std::string(entry) + " in " + library + " succeeded.");
  return kRegisterOk;
}
