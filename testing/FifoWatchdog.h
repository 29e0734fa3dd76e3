// A FIFO for tests of readers that must refuse one. Opening a FIFO that has no writer blocks, so
// a reader that does not refuse it would hang the test; the watchdog waits a few seconds and then
// opens the FIFO's write end and closes it, which ends the reader's wait with an empty file. The
// test then fails on Blocked() instead of never returning.
#pragma once
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

class FifoWatchdog {
 public:
  explicit FifoWatchdog(std::string path, std::chrono::milliseconds patience = std::chrono::seconds(3))
      : m_Path(std::move(path)) {
    m_Made = ::mkfifo(m_Path.c_str(), 0600) == 0;
    m_Thread = std::thread([this, patience] {
      std::unique_lock lock(m_Mutex);
      if (m_Wake.wait_for(lock, patience, [this] { return m_Done; })) return;
      // Still inside the call: release every reader that waits on the FIFO until the call ends.
      while (!m_Done) {
        const int fd = ::open(m_Path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd >= 0) {
          m_Blocked = true;
          ::close(fd);
        }
        m_Wake.wait_for(lock, std::chrono::milliseconds(10), [this] { return m_Done; });
      }
    });
  }
  ~FifoWatchdog() {
    Finish();
    ::unlink(m_Path.c_str());
  }
  bool Made() const { return m_Made; }
  // Call when the call under test has returned; true when a reader had to be released.
  bool Blocked() {
    Finish();
    return m_Blocked;
  }

 private:
  void Finish() {
    {
      std::lock_guard lock(m_Mutex);
      m_Done = true;
    }
    m_Wake.notify_all();
    if (m_Thread.joinable()) m_Thread.join();
  }
  std::string m_Path;
  bool m_Made = false;
  std::atomic<bool> m_Blocked{false};
  bool m_Done = false;
  std::mutex m_Mutex;
  std::condition_variable m_Wake;
  std::thread m_Thread;
};
