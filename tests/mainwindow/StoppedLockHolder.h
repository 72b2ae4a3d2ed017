// A process that takes a file's lock and is stopped while it holds it, as a start is
// that the user stops with Ctrl+Z or a debugger holds. Killed when this goes.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

namespace tudien::test {

class TStoppedLockHolder {
 public:
  explicit TStoppedLockHolder(const std::string& file) {
    Pid = ::fork();
    if (Pid == 0) {
      // Only async-signal-safe calls: the test has threads.
      const int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
      if (fd < 0 || ::flock(fd, LOCK_EX) != 0) ::_exit(1);
      ::kill(::getpid(), SIGSTOP);
      ::_exit(0);
    }
    int status = 0;
    Stopped = Pid > 0 && ::waitpid(Pid, &status, WUNTRACED) == Pid && WIFSTOPPED(status);
  }
  ~TStoppedLockHolder() {
    if (Pid <= 0) return;
    ::kill(Pid, SIGKILL);
    ::waitpid(Pid, nullptr, 0);
  }
  TStoppedLockHolder(const TStoppedLockHolder&) = delete;
  TStoppedLockHolder& operator=(const TStoppedLockHolder&) = delete;

  // True once it holds the lock and is stopped.
  bool Stopped = false;
  pid_t Pid = -1;
};

}  // namespace tudien::test
