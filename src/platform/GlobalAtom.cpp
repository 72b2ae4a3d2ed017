#include "platform/GlobalAtom.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "platform/PrivateFolder.h"

namespace tudien {
namespace {

// Names may hold any byte: the file is named by their hex digits.
std::string CounterFile(const std::string& name) {
  static const char Hex[] = "0123456789abcdef";
  std::string file = AtomFolder() + "/";
  for (unsigned char c : name) {
    file.push_back(Hex[c >> 4]);
    file.push_back(Hex[c & 15]);
  }
  return file + ".atom";
}

class TLockedCounter {
 public:
  TLockedCounter(const std::string& name, bool create) {
    // Another user who could enter the folder could fake or remove our instances' marks.
    if (!MakePrivateFolder(AtomFolder())) return;
    Fd = ::open(CounterFile(name).c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW | (create ? O_CREAT : 0), 0600);
    if (Fd >= 0 && ::flock(Fd, LOCK_EX) != 0) Close();
  }
  ~TLockedCounter() { Close(); }
  bool Ok() const { return Fd >= 0; }

  int Read() const {
    char buffer[32] = {};
    ssize_t n = ::pread(Fd, buffer, sizeof buffer - 1, 0);
    return n > 0 ? std::atoi(buffer) : 0;
  }
  bool Write(int count) const {
    char buffer[32];
    int n = std::snprintf(buffer, sizeof buffer, "%d\n", count);
    return ::ftruncate(Fd, 0) == 0 && ::pwrite(Fd, buffer, static_cast<size_t>(n), 0) == n;
  }

 private:
  void Close() {
    if (Fd >= 0) ::close(Fd);
    Fd = -1;
  }
  int Fd = -1;
};

}  // namespace

std::string AtomFolder() { return RuntimeFolder(); }

void SetAtomFolder(std::string folder) { SetRuntimeFolder(std::move(folder)); }

int GlobalAtomCount(const std::string& name) {
  TLockedCounter c(name, false);
  return c.Ok() ? c.Read() : 0;
}

bool GlobalFindAtom(const std::string& name) { return GlobalAtomCount(name) > 0; }

bool GlobalAddAtom(const std::string& name) {
  TLockedCounter c(name, true);
  return c.Ok() && c.Write(c.Read() + 1);
}

bool GlobalDeleteAtom(const std::string& name) {
  TLockedCounter c(name, false);
  if (!c.Ok()) return false;
  int count = c.Read();
  if (count <= 0) return false;
  // At zero the name is gone; the empty file stays harmlessly for the next add.
  return c.Write(count - 1);
}

}  // namespace tudien
