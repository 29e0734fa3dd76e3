// quelm_regsvr [/u] [/s] library: registers (or unregisters) an in-process server library in
// the registration store named by QUELM_REGISTRY (or the user's default store).
#include <cstdio>

#include "tools/RegisterServer.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  std::string out;
  int result = RegisterServerMain(args, &out);
  std::fputs(out.c_str(), result == kRegisterOk ? stdout : stderr);
  return result;
}
