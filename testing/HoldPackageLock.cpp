// Holds the package manager's locks as another package run would: a write lock (fcntl, as
// apt and dpkg take theirs) on each file named, until its standard input ends (the caller
// closes it to free the locks) or, at the latest, for the given number of seconds. Prints
// "held" once every lock is taken, so a caller knows when to start. A lock that a real package
// run holds is waited for.
#include <fcntl.h>
#include <poll.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s MAX_SECONDS LOCKFILE... <RELEASE\n", argv[0]);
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
  timespec now, end;
  clock_gettime(CLOCK_MONOTONIC, &end);
  end.tv_sec += std::atoi(argv[1]);
  char buffer[256];
  for (;;) {
    clock_gettime(CLOCK_MONOTONIC, &now);
    const long left = (end.tv_sec - now.tv_sec) * 1000 + (end.tv_nsec - now.tv_nsec) / 1000000;
    if (left <= 0) return 0;
    pollfd in = {STDIN_FILENO, POLLIN, 0};
    const int ready = poll(&in, 1, int(left));
    if (ready < 0) continue;  // a signal: look again
    if (ready > 0 && read(STDIN_FILENO, buffer, sizeof buffer) <= 0) return 0;  // the input ended
  }
}
