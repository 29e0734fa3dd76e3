// Holds the package manager's locks as another package run would: a write lock (fcntl, as
// apt and dpkg take theirs) on each file named, for the given number of seconds. Prints
// "held" once every lock is taken, so a caller knows when to start. A lock that a real package
// run holds is waited for.
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s SECONDS LOCKFILE...\n", argv[0]);
    return 2;
  }
  for (int i = 2; i < argc; ++i) {
    const int fd = open(argv[i], O_RDWR | O_CREAT, 0640);
    struct flock lock = {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    if (fd < 0 || fcntl(fd, F_SETLKW, &lock) != 0) {
      std::perror(argv[i]);
      return 1;
    }
  }
  std::puts("held");
  std::fflush(stdout);
  sleep(static_cast<unsigned>(std::atoi(argv[1])));
  return 0;
}
