// The registration tool's work: load a server library and call its DllRegisterServer, or its
// DllUnregisterServer with /u, reporting as a registration tool does.
#pragma once
#include <string>
#include <vector>

// Process exit codes, one per way the tool can end.
enum RegisterServerResult : int {
  kRegisterOk = 0,
  kRegisterUsage = 1,
  kRegisterLoadFailed = 3,
  kRegisterEntryMissing = 4,
  kRegisterCallFailed = 5,
};

// args without the program name: [/u] [/s] library. Flags may also be written -u, -s, either
// case. Messages go to *out unless /s (silent) is given.
int RegisterServerMain(const std::vector<std::string>& args, std::string* out);
