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

// The names of the threads other than the main one, each after a space.
std::string OtherThreads() {
  DIR* tasks = opendir("/proc/self/task");
  if (!tasks) return {};
  const std::string self = std::to_string(getpid());
  std::string others;
  while (dirent* e = readdir(tasks))
    if (e->d_name[0] != '.' && self != e->d_name) others.append(" ").append(ThreadName(e->d_name));
  closedir(tasks);
  return others;
}

void CheckNoThreadLeft() {
  // A thread that a library's exit handler told to stop, and even one it joined, may still be on
  // its way out (a join can return before the thread itself is gone): such a thread is given a
  // moment to end. One still running after that was left behind.
  std::string others = OtherThreads();
  for (int waited = 0; !others.empty() && waited < 2000; waited += 10) {
    usleep(10'000);
    others = OtherThreads();
  }
  if (others.empty()) return;
  std::fprintf(stderr, "Threads still running at exit:%s\n", others.c_str());
  std::fflush(stderr);
  _exit(3);
}

// Registered before main runs, so it runs after every handler and static destructor that the
// program's own code adds later.
const int g_Registered = std::atexit(CheckNoThreadLeft);

}  // namespace
