// A library's thread-local block that lands 16 bytes past the start of a page. The leak
// checker, when it watches __tls_get_addr, takes the 16 bytes in front of such a block for a
// header of an old C library and scans from the garbage it reads there: its tracer crashes at
// exit though nothing leaked. This program sets the block there on purpose and must end
// cleanly under the test scripts' sanitizer settings.
#include <dlfcn.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#ifdef QUELM_TLS_LIBRARY
thread_local char g_Block[100];
extern "C" char* TouchBlock() {
  g_Block[0] = 1;
  return g_Block;
}
#else
int main(int argc, char** argv) {
  if (argc < 2) return 2;
  // Allocations of the block's size come one after another from one size class; take them
  // until the next one would begin 16 bytes past a page start, then let the library's block be it.
  std::vector<void*> taken;
  uintptr_t previous = 0, stride = 0;
  for (int i = 0; i < 4096; ++i) {
    void* p = std::malloc(100);
    taken.push_back(p);
    const uintptr_t at = reinterpret_cast<uintptr_t>(p);
    if (previous) stride = at - previous;
    previous = at;
    if (stride && (at + stride) % 4096 == 16) break;
  }
  void* library = dlopen(argv[1], RTLD_NOW);
  if (!library) return 3;
  auto touch = reinterpret_cast<char* (*)()>(dlsym(library, "TouchBlock"));
  if (!touch) return 4;
  const uintptr_t block = reinterpret_cast<uintptr_t>(touch());
  std::printf("thread-local block at %#lx (%lu past a page)\n", static_cast<unsigned long>(block),
              static_cast<unsigned long>(block % 4096));
  for (void* p : taken) std::free(p);
  return 0;
}
#endif
