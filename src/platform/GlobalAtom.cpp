#include "platform/GlobalAtom.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace tudien {
namespace {

std::string& ConfiguredFolder() {
  static std::string folder;
  return folder;
}

// The folder must be ours and closed to others, or another user could fake or
// remove our instances' marks.
bool PrivateFolder(const std::string& folder) {
  ::mkdir(folder.c_str(), 0700);
  struct stat st {};
  if (::lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;
  return st.st_uid == ::getuid() && (st.st_mode & 0077) == 0;
}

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
    if (!PrivateFolder(AtomFolder())) return;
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

std::string AtomFolder() {
  if (!ConfiguredFolder().empty()) return ConfiguredFolder();
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (runtime && *runtime) return std::string(runtime) + "/tudien-atoms";
  return "/tmp/tudien-atoms-" + std::to_string(::getuid());
}

void SetAtomFolder(std::string folder) { ConfiguredFolder() = std::move(folder); }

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
