// Linked into every test program: when the program exits, after its static objects are gone and
// before the leak checker runs, no thread but the main one may still be running. A thread left
// behind (an engine never released, a GL context or sound device never closed) races the leak
// checker's stop of the world, which then fails the program now and then; this check fails it
// every time instead, naming the threads.
#include <dirent.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace {

std::string ThreadName(const char* task) {
  std::string name;
  if (std::FILE* f = std::fopen((std::string("/proc/self/task/") + task + "/comm").c_str(), "r")) {
    char text[64] = {};
    if (std::fgets(text, sizeof text, f)) name = text;
    std::fclose(f);
  }
  while (!name.empty() && name.back() == '\n') name.pop_back();
  return name;
}

void CheckNoThreadLeft() {
  DIR* tasks = opendir("/proc/self/task");
  if (!tasks) return;
  const std::string self = std::to_string(getpid());
  std::string others;
  while (dirent* e = readdir(tasks))
    if (e->d_name[0] != '.' && self != e->d_name) others += " " + ThreadName(e->d_name);
  closedir(tasks);
  if (others.empty()) return;
  std::fprintf(stderr, "Threads still running at exit:%s\n", others.c_str());
  std::fflush(stderr);
  _exit(3);
}

// Registered before main runs, so it runs after every handler and static destructor that the
// program's own code adds later.
const int g_Registered = std::atexit(CheckNoThreadLeft);

}  // namespace
